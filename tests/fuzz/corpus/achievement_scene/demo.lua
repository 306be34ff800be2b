-- The trophy room: the room picture at the back, then for each trophy its earned and its locked
-- layer (names as in infos/achievementdisplay.lua). Positions in pixels of a 1366 x 768 scene;
-- images under img/.
Info = { Width = 1366, Height = 768 }

Layers =
{
	{ Name = "room", Image = "hud/trophy_room.png", LayerID = 100, X = 0, Y = 0, Width = 1366, Height = 768,
	  ImageWidth = 1366, ImageHeight = 768 },
	{ Name = "ach_menu_clicker", Image = "hud/trophy_cup.png", LayerID = 10, X = 300, Y = 212, Width = 128,
	  Height = 128, ImageWidth = 128, ImageHeight = 128 },
	{ Name = "ach_menu_clicker_locked", Image = "hud/trophy_locked.png", LayerID = 10, X = 300, Y = 212,
	  Width = 128, Height = 128, ImageWidth = 128, ImageHeight = 128 },
	{ Name = "ach_secret_fan", Image = "hud/trophy_star.png", LayerID = 10, X = 619, Y = 212, Width = 128,
	  Height = 128, ImageWidth = 128, ImageHeight = 128 },
	{ Name = "ach_secret_fan_locked", Image = "hud/trophy_locked.png", LayerID = 10, X = 619, Y = 212,
	  Width = 128, Height = 128, ImageWidth = 128, ImageHeight = 128 },
	{ Name = "ach_patient_guest", Image = "hud/trophy_ribbon.png", LayerID = 10, X = 938, Y = 472, Width = 128,
	  Height = 128, ImageWidth = 128, ImageHeight = 128 },
	{ Name = "ach_patient_guest_locked", Image = "hud/trophy_locked.png", LayerID = 10, X = 938, Y = 472,
	  Width = 128, Height = 128, ImageWidth = 128, ImageHeight = 128 },
}
