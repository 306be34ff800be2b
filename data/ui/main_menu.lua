-- The main menu's background scene, loaded beside ui/main_menu.ui. Positions and sizes are
-- fractions of the 1024 x 768 screen it was laid out for; the menu card covers the middle
-- (x 0.21 .. 0.79, y 0.09 .. 0.91), so the moving pieces live in the strips around it.
-- Elements with a negative Sort are drawn behind the menu, the others in front of it.
BGScene =
{
	Info =
	{
		BackgroundImg = "",
		Min = { 0, 0 },
		Max = { 1, 1 },
		-- Two rows of two tiles: wallpaper above, the salon floor below.
		Width = 2,
		Height = 2,
		TileSize = { 0.5, 0.5 },
		OrigWidth = 1024,
		OrigHeight = 768,
	},

	BackgroundTiles =
	{
		{ Img = "scenes/menu_wall.png", x = 0, y = 0, Rot = 0 },
		{ Img = "scenes/menu_wall.png", x = 1, y = 0, Rot = 1 },
		{ Img = "scenes/menu_floor.png", x = 0, y = 1, Rot = 0 },
		{ Img = "scenes/menu_floor.png", x = 1, y = 1, Rot = 1 },
	},

	Background =
	{
		-- The salon window: a plain decal.
		{ Type = "decal", ID = "window", Pos = { 0.02, 0.12 }, Size = { 0.15625, 0.26042 }, Sort = -10,
		  SpriteImg = "scenes/window.png", Alpha = 1 },
		-- A cloud drifting right past the window, back in from the left once it is out.
		{ Type = "pandecal", ID = "cloud", Pos = { 0.0, 0.14 }, Size = { 0.15625, 0.10417 }, Dir = { 0.03, 0 },
		  Sort = -9, SpriteImg = "scenes/cloud.png", Alpha = 0.9 },
		-- The wall lamp, and its glow pulsing over it, centred on the bulb: the glow alone
		-- lit a bare wall.
		{ Type = "decal", ID = "lamp_body", Pos = { 0.06125, 0.44865 }, Size = { 0.0625, 0.125 }, Sort = -9,
		  SpriteImg = "scenes/wall_lamp.png", Alpha = 1 },
		{ Type = "glowdecal", ID = "lamp", Pos = { 0.03, 0.42 }, Size = { 0.125, 0.16667 }, Sort = -8,
		  SpriteImg = "scenes/lamp_glow.png", Additive = 1 },
		-- A balloon bobbing on the right.
		{ Type = "bobdecal", ID = "balloon", Pos = { 0.85, 0.12 }, Size = { 0.07813, 0.18229 }, Dir = { 0.05, 0.3 },
		  Sort = -7, SpriteImg = "scenes/balloon.png" },
		-- The ceiling fan turning.
		{ Type = "rotdecal", ID = "fan", Pos = { 0.85, 0.36 }, Size = { 0.125, 0.16667 }, Dir = { 0.15, 0 },
		  Sort = -6, SpriteImg = "scenes/fan.png" },
		-- The shop sign's light stripes along the bottom edge, under the menu (the card stops
		-- above them), so a popup's dim covers them as it covers the rest. Sizes keep
		-- their 1024-wide pixels on another screen and the element keeps its centre: 2560 pixels
		-- wide, centred, it spans any screen up to 2560 wide; 64 high and centred on the bottom
		-- edge, its upper 32 pixels show on a screen of any height.
		{ Type = "uvdecal", ID = "sign", Pos = { -0.75, 0.95833 }, Size = { 2.5, 0.08333 }, Dir = { 0.25, 0 },
		  Sort = -11, SpriteImg = "scenes/shimmer.png" },
		-- The fountain and the stylist waving by it, right of the card, are the menu panel's
		-- (ui/main_menu.ui, "Fountain" and "Waver"): a second fountain here, in the left
		-- corner, showed two on every screen.
		-- The salon's flag on its pole right of the menu: a soft body that waves in gusts and
		-- jumps when clicked.
		{ Type = "decal", ID = "flag_pole", Pos = { 0.8, 0.02 }, Size = { 0.01172, 0.28646 }, Sort = -2,
		  SpriteImg = "softbody/flag_pole.png" },
		{ Type = "softbody", ID = "flag", Pos = { 0.7904, 0.035 }, Size = { 0.125, 0.10417 }, Sort = -1,
		  Softbody = "softbody/flag.lua" },
		-- Drops dripping from the window sill and from the ceiling on the right, splashing on
		-- the floor (the drop keys are screen fractions as they stand).
		{ Type = "VFXDrop", ID = "drip_window", Sort = -2, VFXName = "drip_window",
		  DropSprite = "menu_drop", SplashSprite = "menu_drop_splash", SplashPart = "particles/splash.p2d",
		  From = { 0.08, 0.33 }, To = { 0.08, 0.93 }, Acceleration = 1.2, Frequency = 1.6, RandomDelay = 1.2,
		  WiggleZone = { 0.012, 0 } },
		{ Type = "VFXDrop", ID = "drip_ceiling", Sort = -2, VFXName = "drip_ceiling",
		  DropSprite = "menu_drop", SplashSprite = "menu_drop_splash", SplashPart = "particles/splash.p2d",
		  From = { 0.955, 0.0 }, To = { 0.955, 0.95 }, Acceleration = 1.5, Frequency = 2.3, RandomDelay = 1.5,
		  WiggleZone = { 0.008, 0 } },
	},

	-- The cloud's way round the room, for the game code that follows a path.
	Paths =
	{
		{ ID = 1, Nodes = { { 0.05, 0.1 }, { 0.5, 0.04 }, { 0.95, 0.1 }, { 0.9, 0.5 }, { 0.5, 0.95 }, { 0.1, 0.5 } } },
	},

	-- Places a visitor may stop at, left of, below and right of the menu.
	Waypoints =
	{
		{ Pos = { 0.1, 0.5 }, ID = 1 },
		{ Pos = { 0.5, 0.96 }, ID = 2 },
		{ Pos = { 0.9, 0.5 }, ID = 3 },
	},
}
