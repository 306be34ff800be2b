-- The items the salon hands out; "hair_care" forms by itself from its components.
Items =
{
	{ Name = "shampoo", Sprite = "item_shampoo", ScoreValue = 10 },
	-- The shampoo group's better products (upgradeprogression.lua, upgrades.lua).
	{ Name = "shampoo_plus", Sprite = "item_shampoo_plus", ScoreValue = 12 },
	{ Name = "shampoo_gold", Sprite = "item_shampoo_gold", ScoreValue = 15 },
	{ Name = "towel", Sprite = "item_towel", ScoreValue = 5 },
	{ Name = "conditioner", Sprite = "item_conditioner", ScoreValue = 15 },
	{ Name = "hair_care", Sprite = "item_hair_care", AutoForm = "shampoo,conditioner",
	  ScoreValue = 30, AutoFormBubbleOffsetX = 4, AutoFormBubbleOffsetY = -8 },
	-- The colour bar's parts and what they mix into in its bowl.
	-- The bowl stands against the top wall: its combination bubble opens below it.
	{ Name = "tint", Sprite = "item_tint", ScoreValue = 0, AutoFormBubbleOffsetY = 4 },
	{ Name = "developer", Sprite = "item_developer", ScoreValue = 0 },
	{ Name = "hair_dye", Sprite = "item_hair_dye", AutoForm = "tint,developer", ScoreValue = 25 },
	-- The chapter's: what a quick wash takes, one after the other. The first shampoo ordered
	-- points the player at the shelf and then at the client's chair (once per profile).
	{ Name = "env1_shampoo", Sprite = "item_shampoo", ScoreValue = 10, SequenceHelper = "env1_shampoo_shelf, table" },
	{ Name = "env1_towel", Sprite = "item_towel", ScoreValue = 5 },
	-- The shampoo group's better products, handed out by the plus and gold shelves.
	{ Name = "env1_shampoo_plus", Sprite = "item_shampoo_plus", ScoreValue = 12 },
	{ Name = "env1_shampoo_gold", Sprite = "item_shampoo_gold", ScoreValue = 15 },
	-- Fetched for the treatments of days 2 to 5; the steamer's is given by the hair steamer itself.
	{ Name = "env1_scissors", Sprite = "item_scissors", ScoreValue = 15 },
	{ Name = "env1_nail_polish", Sprite = "item_nail_polish", ScoreValue = 15 },
	{ Name = "env1_cucumber", Sprite = "item_cucumber", ScoreValue = 15 },
	{ Name = "env1_avocado", Sprite = "item_avocado", ScoreValue = 15 },
	{ Name = "env1_hair_steamer", Sprite = "item_hair_steamer", ScoreValue = 20 },
	{ Name = "env1_makeup_kit", Sprite = "item_makeup_kit", ScoreValue = 20 },
	-- The supplies of the later treatments (props.lua's supply fixtures).
	{ Name = "env1_lotion", Sprite = "item_lotion", ScoreValue = 15 },
	{ Name = "env1_clay", Sprite = "item_clay", ScoreValue = 15 },
	{ Name = "env1_hot_stones", Sprite = "item_hot_stones", ScoreValue = 15 },
	{ Name = "env1_hair_clips", Sprite = "item_hair_clips", ScoreValue = 15 },
}
