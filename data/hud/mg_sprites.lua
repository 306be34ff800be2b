-- The event panel's pictures: the badge and its ring segments, the time bar under it, the
-- sliding description card, the event icons and the diamond a completed event sends from the
-- badge to the HUD. Drawn from tools/uiart/data/hud/.
Sprites =
{
	{ Name = "minigame_bar_empty", ImageFile = "hud/mg_bar_empty.png", SpriteC = 1 },
	{ Name = "minigame_bar_full", ImageFile = "hud/mg_bar_full.png", SpriteC = 1 },
	{ Name = "minigametimer_empty", ImageFile = "hud/mg_timer_empty.png", SpriteC = 1 },
	{ Name = "minigametimer_full", ImageFile = "hud/mg_timer_full.png", SpriteC = 1 },
	{ Name = "mg_badge", ImageFile = "hud/mg_badge.png", SpriteC = 1 },
	{ Name = "mg_panel", ImageFile = "hud/mg_panel.png", SpriteC = 1 },
	{ Name = "event_towel_rush", ImageFile = "hud/event_towel_rush.png", SpriteC = 1 },
	{ Name = "event_complete", ImageFile = "hud/event_complete.png", SpriteC = 1 },
	{ Name = "event_incomplete", ImageFile = "hud/event_incomplete.png", SpriteC = 1 },
	{ Name = "diamond_icon", ImageFile = "hud/diamond_icon.png", SpriteC = 1 },
}
