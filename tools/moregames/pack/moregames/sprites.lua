-- Icons and screenshots of the catalogue; screenshots are named base name + two digits.
Sprites =
{
	{ Name = "mg_icon_garden", ImageFile = "moregames/icon_garden.png", SpriteC = 1 },
	{ Name = "mg_icon_tower", ImageFile = "moregames/icon_tower.png", SpriteC = 1 },
	{ Name = "mg_garden_01", ImageFile = "moregames/garden_01.png", SpriteC = 1 },
	{ Name = "mg_garden_02", ImageFile = "moregames/garden_02.png", SpriteC = 1 },
	{ Name = "mg_garden_03", ImageFile = "moregames/garden_03.png", SpriteC = 1 },
}
