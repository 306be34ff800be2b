-- Game-balance numbers. Each entry: Name, Data (the number the game reads), optional ValueStr.
-- Colours are packed 0xAARRGGBB numbers: without the alpha byte they would draw transparent.
Constants =
{
	-- Mini-games
	{ Name = "MINIGAME_START_DELAY", Data = 0.1 },

	-- Level rewards
	{ Name = "CASH_REWARD_1STAR", Data = 100 },
	{ Name = "CASH_REWARD_2STAR", Data = 200 },
	{ Name = "CASH_REWARD_3STAR", Data = 300 },

	-- Difficulty
	{ Name = "DIFFICULTY_NORMAL_STARTING_PATIENCE", Data = 0.79 },
	{ Name = "DIFFICULTY_EASY_SCALE_SPAWNINTERVAL", Data = 0.8 },
	{ Name = "DIFFICULTY_NORMAL_SCALE_SPAWNINTERVAL", Data = 1 },
	{ Name = "DIFFICULTY_HARD_SCALE_SPAWNINTERVAL", Data = 1.2 },
	{ Name = "DIFFICULTY_EASY_SCALE_PATIENCE", Data = 1.2 },
	{ Name = "DIFFICULTY_NORMAL_SCALE_PATIENCE", Data = 1 },
	{ Name = "DIFFICULTY_HARD_SCALE_PATIENCE", Data = 0.8 },

	-- Score bonuses
	{ Name = "ORDER_IN_A_ROW_BONUS", Data = 10 },
	{ Name = "QUICK_DELIVERY_BONUS", Data = 15 },
	{ Name = "QUICK_DELIVERY_TIME", Data = 8, ValueStr = "seconds" },
	{ Name = "PREFERRED_ITEM_BONUS", Data = 12 },
	{ Name = "FULL_ORDER_BONUS", Data = 5 },
	{ Name = "CASHIER_COMBO_BONUS", Data = 10 },
	{ Name = "FIREPLACE_AURA_SCORE", Data = 1.1 },
	{ Name = "FIREPLACE_AURA_PATIENCE", Data = 0.9 },

	-- Map screen
	{ Name = "MAP_NUM_TILES_X", Data = 3 },
	{ Name = "MAP_NUM_TILES_Y", Data = 3 },
	{ Name = "MAP_TILE_SIZE", Data = 512 },
	{ Name = "MAP_PLAYER_ANIM_SCALE", Data = 1 },
	{ Name = "MAP_PLAYER_ANIM_YOFFSET", Data = 0 },

	-- Text colours
	{ Name = "STAR_MARQUEE_COLOR", Data = 0xFFFFFFFF },
	{ Name = "TEXT_COLOR_ORDER_SCORE", Data = 0xFFFFFFFF },
	{ Name = "TEXT_COLOR_ORDER_SCORE_OUTLINE", Data = 0xFF7A2E5C },
	{ Name = "TEXT_COLOR_QUICK", Data = 0xFFFFF2A0 },
	{ Name = "TEXT_COLOR_QUICK_OUTLINE", Data = 0xFF8A5A00 },
	{ Name = "COMBO_TEXT_COLOR_IN_A_ROW", Data = 0xFFFFFFFF },
	{ Name = "COMBO_TEXT_COLOR_IN_A_ROW_OUTLINE", Data = 0xFFC2185B },
	{ Name = "COMBO_TEXT_COLOR_PREFERRED_ITEM", Data = 0xFFFFFFFF },
	{ Name = "COMBO_TEXT_COLOR_PREFERRED_ITEM_OUTLINE", Data = 0xFF2E7D32 },
	{ Name = "COMBO_TEXT_COLOR_FULL_ORDER", Data = 0xFFFFFFFF },
	{ Name = "COMBO_TEXT_COLOR_FULL_ORDER_OUTLINE", Data = 0xFF1565C0 },
	{ Name = "COMBO_TEXT_COLOR_MULTIPLE_PAY", Data = 0xFFFFFFFF },
	{ Name = "COMBO_TEXT_COLOR_MULTIPLE_PAY_OUTLINE", Data = 0xFF6A1B9A },
}
