-- The services customers order: the items worked through one at a time (ItemSequence), the
-- first stage that offers the service (MinLevel), the station it is done at (ServiceProp) and
-- the customer logic that runs it (NewLogic). A service with a mini-game has records
-- "<Name>_easy", "_med" and "_hard" in minigames.lua. WaitSprite is what a client waiting on
-- the sofa for the station shows: the first thing she will ask for there, or a picture of the
-- service where that first thing is drawn at random.
Services =
{
	-- Level 1's only service: shampoo, then a towel, at a wash chair; no mini-game.
	{ Name = "quick_wash", Tag = "wash", ItemSequence = "env1_shampoo, env1_towel", MinLevel = 1,
	  ServiceProp = "env1_wash_chair", NewLogic = "env1_wash", WaitSprite = "wait_wash" },
	-- From day 2: a wash with its mini-game between the shampoo and the towel; a client washed
	-- this way may go on to one of the treatments below.
	{ Name = "hair_wash", Tag = "wash", ItemSequence = "env1_shampoo, env1_towel", MinLevel = 2,
	  ServiceProp = "env1_wash_chair", NewLogic = "env1_hair_wash", WaitSprite = "wait_wash" },
	-- The treatments ("treat"), each at its own station with the tool fetched from the wall.
	{ Name = "haircut", Tag = "treat", ItemSequence = "env1_scissors", MinLevel = 2,
	  ServiceProp = "env1_facilitator_haircut", NewLogic = "env1_haircut", WaitSprite = "wait_styling" },
	{ Name = "manicure", Tag = "treat", ItemSequence = "env1_nail_polish", MinLevel = 3,
	  ServiceProp = "env1_nail_table", NewLogic = "env1_manicure", WaitSprite = "item_nail_polish" },
	-- Blanks separate the candidates: a comma would end the item.
	{ Name = "face_mask", Tag = "treat", ItemSequence = "one_of[env1_cucumber env1_avocado]", MinLevel = 4,
	  ServiceProp = "env1_facial_bed", NewLogic = "env1_face_mask", WaitSprite = "wait_facial" },
	-- Served by dragging the hair steamer onto the client's hair-cut station.
	{ Name = "steam", Tag = "treat", ItemSequence = "env1_hair_steamer", MinLevel = 4,
	  ServiceProp = "env1_facilitator_haircut", NewLogic = "env1_getHairsteamer", WaitSprite = "item_hair_steamer" },
	{ Name = "makeup", Tag = "treat", ItemSequence = "env1_makeup_kit", MinLevel = 5,
	  ServiceProp = "env1_makeup_mirror", NewLogic = "env1_makeup", WaitSprite = "item_makeup_kit" },
	-- The later treatments, each with its mini-game of the same name: polish on the toes at the
	-- nail table (day 3); lotion on the back and a mud mix at the facial bed (day 4); warm stones
	-- on the back at the facial bed and clips in the hair at the make-up mirror (day 5).
	{ Name = "toe_nails", Tag = "treat", ItemSequence = "env1_nail_polish", MinLevel = 3,
	  ServiceProp = "env1_nail_table", NewLogic = "env1_toe_nails", WaitSprite = "item_nail_polish" },
	{ Name = "fill_mask", Tag = "treat", ItemSequence = "env1_lotion", MinLevel = 4,
	  ServiceProp = "env1_facial_bed", NewLogic = "env1_fill_mask", WaitSprite = "item_lotion" },
	{ Name = "make_mud", Tag = "treat", ItemSequence = "env1_clay", MinLevel = 4,
	  ServiceProp = "env1_facial_bed", NewLogic = "env1_make_mud", WaitSprite = "item_clay" },
	{ Name = "back_arrange", Tag = "treat", ItemSequence = "env1_hot_stones", MinLevel = 5,
	  ServiceProp = "env1_facial_bed", NewLogic = "env1_back_arrange", WaitSprite = "item_hot_stones" },
	{ Name = "arrange", Tag = "treat", ItemSequence = "env1_hair_clips", MinLevel = 5,
	  ServiceProp = "env1_makeup_mirror", NewLogic = "env1_arrange", WaitSprite = "item_hair_clips" },
}
