-- The mini-games: one record per service and difficulty ("_easy", "_med", "_hard"), or one under
-- the bare service name for a game that plays alike every day. Type picks the kind of game;
-- Parameters is a key[value] list the game reads, Timeout and RewardScore are appended after it.
-- RewardScore (three hearts) is a small bonus, half an item's worth or so: the stars are earned
-- by the clients who are served, so a day is never won by mini-games alone.
-- Every record of a kind names the kind's tip: a tip shows once per profile, at whichever
-- difficulty the player meets first.
Minigames =
{
	{ Name = "hair_wash_easy", Type = "hair_wash", UIPanel = "mg_hair_wash", Cursor = "mg_sponge",
	  TutorialTip = "tip_hair_wash", PartFX = "fx_water_bubbles", SoundFX = "mg_shampoo", Timeout = 30, RewardScore = 5,
	  Parameters = "FillLimit[70], BrushSize[4], CanSkip, AutoClose, PauseLevel" },
	{ Name = "hair_wash_med", Type = "hair_wash", UIPanel = "mg_hair_wash", Cursor = "mg_sponge",
	  TutorialTip = "tip_hair_wash", PartFX = "fx_water_bubbles", SoundFX = "mg_shampoo", Timeout = 25, RewardScore = 7,
	  Parameters = "FillLimit[80], BrushSize[3], CanSkip, AutoClose, PauseLevel" },
	{ Name = "hair_wash_hard", Type = "hair_wash", UIPanel = "mg_hair_wash", Cursor = "mg_sponge",
	  TutorialTip = "tip_hair_wash", PartFX = "fx_water_bubbles", SoundFX = "mg_shampoo", Timeout = 20, RewardScore = 8,
	  Parameters = "FillLimit[90], BrushSize[3], CanSkip, AutoClose, PauseLevel" },
	-- Lotion spread over the back; the picture shows where the brush passed. This game and the
	-- toe nails play alike on every day: one record under the bare service name, which
	-- "do_minigame" takes when no "_easy"/"_med"/"_hard" record of the name exists.
	{ Name = "fill_mask", Type = "fill_mask", UIPanel = "mg_fill_mask", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_fill_mask", SoundFX = "mg_brush", Timeout = 25, RewardScore = 7,
	  Parameters = "FillImage[mg_lotion], FillLimit[80], BrushSize[4], CanSkip, AutoClose, PauseLevel" },
	-- Polish on the customer's toe nails.
	{ Name = "toe_nails", Type = "toe_nails", UIPanel = "mg_toe_nails", Cursor = "mg_nail_brush",
	  TutorialTip = "tip_toe_nails", SoundFX = "mg_brush", Timeout = 25, RewardScore = 8,
	  Parameters = "FillImage[mg_toe_polish], FillLimit[80], BrushSize[2], CanSkip, AutoClose, PauseLevel" },
	{ Name = "haircut_easy", Type = "hair_cut", UIPanel = "mg_hair_cut", Cursor = "mg_scissors",
	  PartFX = "fx_hair_snip", SoundFX = "mg_snip", Parameters = "StrayCount[5], CanSkip, AutoClose, PauseLevel",
	  TutorialTip = "tip_haircut", Timeout = 30, RewardScore = 6 },
	{ Name = "haircut_med", Type = "hair_cut", UIPanel = "mg_hair_cut", Cursor = "mg_scissors",
	  TutorialTip = "tip_haircut", PartFX = "fx_hair_snip", SoundFX = "mg_snip", Parameters = "StrayCount[8], CanSkip, AutoClose, PauseLevel",
	  Timeout = 25, RewardScore = 8 },
	{ Name = "haircut_hard", Type = "hair_cut", UIPanel = "mg_hair_cut", Cursor = "mg_scissors",
	  TutorialTip = "tip_haircut", PartFX = "fx_hair_snip", SoundFX = "mg_snip", Parameters = "StrayCount[12], CanSkip, AutoClose, PauseLevel",
	  Timeout = 20, RewardScore = 9 },
	{ Name = "manicure_easy", Type = "manicure", UIPanel = "mg_manicure", Cursor = "mg_nail_file",
	  TutorialTip = "tip_manicure", PartFX = "fx_water_bubbles", SoundFX = "mg_brush", Timeout = 30, RewardScore = 6,
	  Parameters = "CanSkip, AutoClose, PauseLevel" },
	{ Name = "manicure_med", Type = "manicure", UIPanel = "mg_manicure", Cursor = "mg_nail_file",
	  TutorialTip = "tip_manicure", PartFX = "fx_water_bubbles", SoundFX = "mg_brush", Timeout = 25, RewardScore = 8,
	  Parameters = "CanSkip, AutoClose, PauseLevel" },
	{ Name = "manicure_hard", Type = "manicure", UIPanel = "mg_manicure", Cursor = "mg_nail_file",
	  TutorialTip = "tip_manicure", PartFX = "fx_water_bubbles", SoundFX = "mg_brush", Timeout = 20, RewardScore = 9,
	  Parameters = "CanSkip, AutoClose, PauseLevel" },
	-- Mud painted over the face, cucumber slices (or what the customer received) laid on the eyes.
	{ Name = "face_mask_easy", Type = "face_mask", UIPanel = "mg_face_mask", Cursor = "mg_spatula",
	  TutorialTip = "tip_face_mask", SoundFX = "mg_brush", Timeout = 30, RewardScore = 7,
	  Parameters = "ItemImage[mg02b_cucumber], MarkImage[mg02b_mark_cucumber], ItemCount[2], RotateItems, FillLimit[70], BrushSize[8], CanSkip, AutoClose, PauseLevel" },
	{ Name = "face_mask_med", Type = "face_mask", UIPanel = "mg_face_mask", Cursor = "mg_spatula",
	  TutorialTip = "tip_face_mask", SoundFX = "mg_brush", Timeout = 25, RewardScore = 8,
	  Parameters = "ItemImage[mg02b_cucumber], MarkImage[mg02b_mark_cucumber], ItemCount[2], RotateItems, FillLimit[80], BrushSize[7], CanSkip, AutoClose, PauseLevel" },
	{ Name = "face_mask_hard", Type = "face_mask", UIPanel = "mg_face_mask", Cursor = "mg_spatula",
	  TutorialTip = "tip_face_mask", SoundFX = "mg_brush", Timeout = 20, RewardScore = 10,
	  Parameters = "ItemImage[mg02b_cucumber], MarkImage[mg02b_mark_cucumber], ItemCount[2], ItemBorder[50], RotateItems, FillLimit[85], BrushSize[6], CanSkip, AutoClose, PauseLevel" },
	-- Every droplet falls its way down the flask before the next can drop (a click meanwhile
	-- drops nothing), up to nine for each of the three lines. The third heart goes once about a third
	-- of the clock has run: a player who clicks about three times a second, watching the water,
	-- needs some fourteen seconds on the deepest lines, so the clock gives her every heart.
	{ Name = "steam_easy", Type = "vials", UIPanel = "mg_vials", Cursor = "mg_pipette",
	  TutorialTip = "tip_steam", PartFX = "fx_water_bubbles", SoundFX = "mg_drop", Timeout = 60, RewardScore = 5,
	  Parameters = "AssetPrefix[mg_steam], CanSkip, AutoClose, PauseLevel" },
	{ Name = "steam_med", Type = "vials", UIPanel = "mg_vials", Cursor = "mg_pipette",
	  TutorialTip = "tip_steam", PartFX = "fx_water_bubbles", SoundFX = "mg_drop", Timeout = 55, RewardScore = 7,
	  Parameters = "AssetPrefix[mg_steam], CanSkip, AutoClose, PauseLevel" },
	{ Name = "steam_hard", Type = "vials", UIPanel = "mg_vials", Cursor = "mg_pipette",
	  TutorialTip = "tip_steam", PartFX = "fx_water_bubbles", SoundFX = "mg_drop", Timeout = 50, RewardScore = 8,
	  Parameters = "AssetPrefix[mg_steam], CanSkip, AutoClose, PauseLevel" },
	{ Name = "makeup_easy", Type = "makeup", UIPanel = "mg_makeup", Cursor = "mg_makeup_brush",
	  PartFX = "fx_makeup_sparkle", SoundFX = "mg_pick",
	  Parameters = "AssetPrefix[mg_makeup], ItemsToFind[3], CanSkip, AutoClose, PauseLevel",
	  TutorialTip = "tip_makeup", Timeout = 35, RewardScore = 8 },
	{ Name = "makeup_med", Type = "makeup", UIPanel = "mg_makeup", Cursor = "mg_makeup_brush",
	  TutorialTip = "tip_makeup", PartFX = "fx_makeup_sparkle", SoundFX = "mg_pick",
	  Parameters = "AssetPrefix[mg_makeup], ItemsToFind[4], CanSkip, AutoClose, PauseLevel",
	  Timeout = 30, RewardScore = 9 },
	{ Name = "makeup_hard", Type = "makeup", UIPanel = "mg_makeup", Cursor = "mg_makeup_brush",
	  TutorialTip = "tip_makeup", PartFX = "fx_makeup_sparkle", SoundFX = "mg_pick",
	  Parameters = "AssetPrefix[mg_makeup], ItemsToFind[5], CanSkip, AutoClose, PauseLevel",
	  Timeout = 25, RewardScore = 11 },
	-- Dragged from the tray: hair clips onto their own outlines on a cloth (the make-up mirror's
	-- clips), or hot stones onto any mark on the customer's back (the facial bed's stones).
	{ Name = "arrange_easy", Type = "arrange", UIPanel = "mg_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_arrange", SoundFX = "mg_stone", Timeout = 30, RewardScore = 5,
	  Parameters = "ItemImage[mg_clip], ItemCount[3], ItemBorder[50], CanSkip, AutoClose, PauseLevel" },
	{ Name = "arrange_med", Type = "arrange", UIPanel = "mg_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_arrange", SoundFX = "mg_stone", Timeout = 25, RewardScore = 7,
	  Parameters = "ItemImage[mg_clip], ItemCount[5], ItemBorder[50], RotateItems, CanSkip, AutoClose, PauseLevel" },
	{ Name = "arrange_hard", Type = "arrange", UIPanel = "mg_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_arrange", SoundFX = "mg_stone", Timeout = 20, RewardScore = 8,
	  Parameters = "ItemImage[mg_clip], ItemCount[6], ItemScale[90], ItemBorder[50], RotateItems, CanSkip, AutoClose, PauseLevel" },
	{ Name = "back_arrange_easy", Type = "back_arrange", UIPanel = "mg_back_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_back_arrange", SoundFX = "mg_stone", Timeout = 30, RewardScore = 5,
	  Parameters = "ItemImage[mg_stone], MarkImage[mg_stone_mark], ItemCount[3], ItemBorder[50], CanSkip, AutoClose, PauseLevel" },
	{ Name = "back_arrange_med", Type = "back_arrange", UIPanel = "mg_back_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_back_arrange", SoundFX = "mg_stone", Timeout = 25, RewardScore = 7,
	  Parameters = "ItemImage[mg_stone], MarkImage[mg_stone_mark], ItemCount[4], ItemBorder[50], CanSkip, AutoClose, PauseLevel" },
	{ Name = "back_arrange_hard", Type = "back_arrange", UIPanel = "mg_back_arrange", PartFX = "fx_water_bubbles",
	  TutorialTip = "tip_back_arrange", SoundFX = "mg_stone", Timeout = 20, RewardScore = 8,
	  Parameters = "ItemImage[mg_stone], MarkImage[mg_stone_mark], ItemCount[6], ItemScale[90], ItemBorder[50], CanSkip, AutoClose, PauseLevel" },
	-- Mud mixed for the mud treatment: pour water until the meter stands in its middle third;
	-- Speed (percent) makes the jug tip, pour and the meter rise faster.
	{ Name = "make_mud_easy", Type = "make_mud", UIPanel = "mg_make_mud", SoundFX = "mg_pour",
	  TutorialTip = "tip_make_mud", Timeout = 30, RewardScore = 5, Parameters = "Speed[100], CanSkip, AutoClose, PauseLevel" },
	{ Name = "make_mud_med", Type = "make_mud", UIPanel = "mg_make_mud", SoundFX = "mg_pour",
	  TutorialTip = "tip_make_mud", Timeout = 25, RewardScore = 7, Parameters = "Speed[140], CanSkip, AutoClose, PauseLevel" },
	{ Name = "make_mud_hard", Type = "make_mud", UIPanel = "mg_make_mud", SoundFX = "mg_pour",
	  TutorialTip = "tip_make_mud", Timeout = 20, RewardScore = 8, Parameters = "Speed[180], CanSkip, AutoClose, PauseLevel" },
}
