-- The salon's greeting, a character cutscene. Points are pixels of the screen it plays on,
-- laid out for 1366 x 768: the sign hangs at the top, the stylist stands on the left, and the
-- waver (the main menu's waving biped) walks in from the right. When he has arrived, she greets
-- him: the host's "say" action plays the voice line named by the target and keeps her talking
-- while it lasts.
Cutscene = {
	Actors = { "sign", "waver", "stylist" },
}

-- A decal: one picture, made first, so it draws behind the others.
sign = {
	Type = "decal",
	FromData = "cutscene_img/greeting_sign.png",
	Frames = {
		{ From = { 583, 40 } },
	},
}

-- A biped: he walks in waving, faces the stylist and tells her he is there.
waver = {
	Type = "biped",
	FromData = "menu_waver",
	Frames = {
		{ From = { 1300, 640 }, To = { 900, 640 }, MoveSpeed = 0.15, Flip = 1,
		  SetAnimation = "menu_waver", TriggerEvent = "arrived" },
	},
}

-- A character of character/stylist.lua: she blinks (her "Idle" set) until he has arrived,
-- then greets him aloud.
stylist = {
	Type = "character",
	FromData = "stylist",
	Frames = {
		{ From = { 300, 440 } },
		{ DelayEvent = "arrived", CustomAction = "say", CustomTarget = "hello" },
	},
}
