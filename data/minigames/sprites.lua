-- The mini-games' pictures: the customers' hair from behind (both styles) and feet, the fill
-- pictures with their "_mask" shapes, and the cursors. Drawn from tools/uiart/data/minigames/;
-- the sizes stand in for the pictures' own until they are loaded, and the hit masks come from
-- "precache/mask_minigames.bin".
Sprites =
{
	{ Name = "mg_anna_foot", ImageFile = "minigames/mg_anna_foot.png", SpriteC = 1, Width = 320, Height = 200 },
	{ Name = "mg_anna_hairback1", ImageFile = "minigames/mg_anna_hairback1.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_anna_hairback2", ImageFile = "minigames/mg_anna_hairback2.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_back", ImageFile = "minigames/mg_back.png", SpriteC = 1, Width = 320, Height = 320 },
	{ Name = "mg_ben_foot", ImageFile = "minigames/mg_ben_foot.png", SpriteC = 1, Width = 320, Height = 200 },
	{ Name = "mg_ben_hairback1", ImageFile = "minigames/mg_ben_hairback1.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_ben_hairback2", ImageFile = "minigames/mg_ben_hairback2.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_cleo_foot", ImageFile = "minigames/mg_cleo_foot.png", SpriteC = 1, Width = 320, Height = 200 },
	{ Name = "mg_cleo_hairback1", ImageFile = "minigames/mg_cleo_hairback1.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_cleo_hairback2", ImageFile = "minigames/mg_cleo_hairback2.png", SpriteC = 1, Width = 300, Height = 360 },
	{ Name = "mg_lotion", ImageFile = "minigames/mg_lotion.png", SpriteC = 1, Width = 320, Height = 320 },
	{ Name = "mg_lotion_mask", ImageFile = "minigames/mg_lotion_mask.png", SpriteC = 1, Width = 320, Height = 320 },
	{ Name = "mg_nail_brush", ImageFile = "minigames/mg_nail_brush.png", SpriteC = 1, Width = 64, Height = 64 },
	{ Name = "mg_sponge", ImageFile = "minigames/mg_sponge.png", SpriteC = 1, Width = 64, Height = 64 },
	{ Name = "mg_sponge1", ImageFile = "minigames/mg_sponge1.png", SpriteC = 1, Width = 64, Height = 64 },
	{ Name = "mg_sponge2", ImageFile = "minigames/mg_sponge2.png", SpriteC = 1, Width = 64, Height = 64 },
	{ Name = "mg_toe_polish", ImageFile = "minigames/mg_toe_polish.png", SpriteC = 1, Width = 320, Height = 200 },
	{ Name = "mg_toe_polish_mask", ImageFile = "minigames/mg_toe_polish_mask.png", SpriteC = 1, Width = 320, Height = 200 },
}
