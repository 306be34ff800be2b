-- The named visual effects. Each row is one effect: "Type" picks the part kind (P2D particles,
-- VIDEO, SPRITE, SOUND), "Layer" the drawing pass (BG and BACK behind the objects, none in the
-- main pass, UI over the interface, CUSTOM, CUSTOM_ABOVE and CUSTOM_BELOW drawn by the object
-- that keeps the part). Every kind plays its "Sound" when it starts.
SpecialFX = {
	-- The main menu's click: a burst of sparkles with its sound, and a flash that opens over it.
	{ Name = "sparkle_click", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 24, Sound = "sparkle" },
	{ Name = "sparkle_click_flash", Type = "SPRITE", File = "effects/sparkle_flash.png", SpriteScale = 1.5,
	  SpriteAdditive = true },

	-- Particles in each pass.
	{ Name = "smoke_puff_bg", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "BG" },
	{ Name = "smoke_puff_back", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "BACK" },
	{ Name = "sparkle_ui", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 12, Layer = "UI",
	  IgnoreScale = true },

	-- Flashes kept and drawn by their owner, below or above it.
	{ Name = "flash_below", Type = "SPRITE", File = "effects/sparkle_flash.png", SpriteScale = 2.0, Layer = "CUSTOM_BELOW" },
	{ Name = "flash_above", Type = "SPRITE", File = "effects/sparkle_flash.png", Layer = "CUSTOM_ABOVE",
	  SpriteAdditive = true },
	-- Sparkles on named parts of a vertex animation; an animation without them gets one at its origin.
	{ Name = "fountain_glint", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 8, Layer = "CUSTOM",
	  Target = "BONE[water, basin]" },

	-- A sound alone.
	{ Name = "sparkle_chime", Type = "SOUND", Sound = "sparkle" },

	-- A video entry of the cutscene cache, with a delay the caller may use.
	{ Name = "intro_flourish", Type = "VIDEO", File = "intro_flourish", Delay = 0.5 },

	-- The customer bubble's hearts, drawn over the interface at a heart's screen position: a puff
	-- where a heart is lost, a sparkle where one comes back.
	{ Name = "heartbreak", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "UI", IgnoreScale = true },
	{ Name = "addheart", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 10, Layer = "UI", IgnoreScale = true },
	-- The coffee machine's pause, at the machine's screen position: a sparkle as the cup is
	-- served and every client stops losing patience, a puff when the pause is over.
	{ Name = "fx_coffeeup", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 16, Layer = "UI", IgnoreScale = true },
	{ Name = "fx_coffeedown", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "UI", IgnoreScale = true },
	-- The HUD: a burst on the star marker the score reaches, a shower in the middle of the
	-- screen for each star, bigger each time, and a puff where an item is thrown out of the inventory.
	{ Name = "fx_achievestar", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 16, Layer = "UI", IgnoreScale = true,
	  Sound = "sparkle" },
	{ Name = "fx_1star", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 20, Layer = "UI", IgnoreScale = true },
	{ Name = "fx_2star", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 30, Layer = "UI", IgnoreScale = true },
	{ Name = "fx_3star", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 40, Layer = "UI", IgnoreScale = true },
	{ Name = "fx_discard", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "UI", IgnoreScale = true },
	-- The upgrade shop: the glow the shop draws itself under a "new!" product, the burst over
	-- what a bought upgrade changed (screen position), and the developer's unlock burst on a prop.
	{ Name = "fx_newitem_small", Type = "SPRITE", File = "effects/sparkle_flash.png", SpriteScale = 1.2,
	  SpriteAdditive = true, Layer = "CUSTOM" },
	{ Name = "fx_upgrade", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 24, Layer = "UI", IgnoreScale = true,
	  Sound = "sparkle" },
	{ Name = "fx_starburst", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 30 },
	-- The mini-games' close: hearts rising over the play area, one burst for each heart earned
	-- (none for a game without), and the puff where a heart on the countdown bar breaks.
	{ Name = "fx_0heart", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "UI", IgnoreScale = true },
	{ Name = "fx_1heart", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 12, Layer = "UI", IgnoreScale = true,
	  Sound = "sparkle" },
	{ Name = "fx_2heart", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 24, Layer = "UI", IgnoreScale = true,
	  Sound = "sparkle" },
	{ Name = "fx_3heart", Type = "P2D", File = "particles/sparkle.p2d", P2DCount = 40, Layer = "UI", IgnoreScale = true,
	  Sound = "sparkle" },
	{ Name = "fx_heartbreak", Type = "P2D", File = "particles/smoke.p2d", P2DCount = 6, Layer = "UI", IgnoreScale = true },
}
