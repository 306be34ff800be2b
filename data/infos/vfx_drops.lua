-- The drops effects the background editor's Drops brush (key 7) places: each entry is one
-- template, with the keys a scene's "VFXDrop" element holds. From and To are where a new
-- effect starts; the brush moves both to where it is placed. Positions are screen fractions.
VFXDropCollection = {
	-- A steady drip from a sill or a tap, splashing where it lands.
	{ VFXName = "drip", DropSprite = "menu_drop", SplashSprite = "menu_drop_splash",
	  SplashPart = "particles/splash.p2d", From = { 0.5, 0.0 }, To = { 0.5, 0.5 },
	  Acceleration = 1.2, Frequency = 1.6, RandomDelay = 1.2, WiggleZone = { 0.01, 0 } },
	-- A leaking ceiling: faster and more often, over a wider strip.
	{ VFXName = "leak", DropSprite = "menu_drop", SplashSprite = "menu_drop_splash",
	  SplashPart = "particles/splash.p2d", From = { 0.5, 0.0 }, To = { 0.5, 0.9 },
	  Acceleration = 1.5, Frequency = 0.8, RandomDelay = 0.6, WiggleZone = { 0.03, 0 } },
	-- Sparkles drifting down, trailed by glitter and without a splash picture.
	{ VFXName = "sparkle_fall", DropSprite = "menu_drop", DropPart = "particles/sparkle.p2d",
	  SplashPart = "particles/sparkle.p2d", From = { 0.5, 0.0 }, To = { 0.5, 0.6 },
	  Acceleration = 0.4, Frequency = 2.5, RandomDelay = 1.0, WiggleZone = { 0.05, 0.01 } },
}
