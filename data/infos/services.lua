-- The services customers order: the items worked through one at a time (ItemSequence), the
-- first stage that offers the service (MinLevel), the station it is done at (ServiceProp) and
-- the customer logic that runs it (NewLogic). A service with a mini-game has records
-- "<Name>_easy", "_med" and "_hard" in minigames.lua.
Services =
{
	-- Level 1's only service: shampoo, then a towel, at a wash chair; no mini-game.
	{ Name = "quick_wash", Tag = "wash", ItemSequence = "env1_shampoo, env1_towel", MinLevel = 1,
	  ServiceProp = "env1_wash_chair", NewLogic = "env1_wash", WaitSprite = "wait_wash" },
	{ Name = "hair_wash", ItemSequence = "env1_shampoo, env1_wash_hair, env1_towel", MinLevel = 1,
	  ServiceProp = "wash_table", NewLogic = "basic", WaitSprite = "wait_wash" },
	{ Name = "haircut", ItemSequence = "env1_scissors, env1_cut_hair", MinLevel = 2,
	  ServiceProp = "styling_table", NewLogic = "basic", WaitSprite = "wait_styling" },
	{ Name = "manicure", ItemSequence = "env1_nail_file, env1_manicure", MinLevel = 3,
	  ServiceProp = "styling_table", NewLogic = "basic", WaitSprite = "wait_styling" },
	-- Blanks separate the candidates: a comma would end the item.
	{ Name = "face_mask", ItemSequence = "one_of[env1_cucumber env1_avocado], env1_face_mask", MinLevel = 4,
	  ServiceProp = "styling_table", NewLogic = "basic", WaitSprite = "wait_styling" },
	{ Name = "steam", ItemSequence = "env1_steam", MinLevel = 4,
	  ServiceProp = "wash_table", NewLogic = "basic", WaitSprite = "wait_wash" },
	{ Name = "makeup", ItemSequence = "env1_makeup_kit, env1_makeup", MinLevel = 5,
	  ServiceProp = "styling_table", NewLogic = "basic", WaitSprite = "wait_styling" },
}
