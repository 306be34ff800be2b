-- The salon's furniture and colour-bar pictures, by the names their animations (data/vanim/)
-- give: styling table, chairs, towel and shampoo shelves (with the better
-- shampoos' shelves), wash chair, waiting sofa and its table,
-- coffee machine, sliding door, laundry basket, hood dryer with its running glow,
-- colour bar, tubes and bowls, and the gift box of an open prop-menu slot. Drawn from
-- tools/uiart/data/props/.
Sprites =
{
	{ Name = "prop_chair", ImageFile = "props/prop_chair.png", SpriteC = 1 },
	{ Name = "prop_chair_deluxe", ImageFile = "props/prop_chair_deluxe.png", SpriteC = 1 },
	{ Name = "prop_colour_bar", ImageFile = "props/prop_colour_bar.png", SpriteC = 1 },
	{ Name = "prop_colour_bowl", ImageFile = "props/prop_colour_bowl.png", SpriteC = 1 },
	{ Name = "prop_colour_bowl_ready", ImageFile = "props/prop_colour_bowl_ready.png", SpriteC = 1 },
	{ Name = "prop_dryer", ImageFile = "props/prop_dryer.png", SpriteC = 1 },
	{ Name = "prop_dryer_done", ImageFile = "props/prop_dryer_done.png", SpriteC = 1 },
	{ Name = "prop_dryer_glow", ImageFile = "props/prop_dryer_glow.png", SpriteC = 1 },
	{ Name = "prop_dryer_on", ImageFile = "props/prop_dryer_on.png", SpriteC = 1 },
	{ Name = "prop_gift_box", ImageFile = "props/prop_gift_box.png", SpriteC = 1 },
	{ Name = "prop_laundry_basket", ImageFile = "props/prop_laundry_basket.png", SpriteC = 1 },
	{ Name = "prop_styling_table", ImageFile = "props/prop_styling_table.png", SpriteC = 1 },
	{ Name = "prop_towel_shelf", ImageFile = "props/prop_towel_shelf.png", SpriteC = 1 },
	{ Name = "prop_tube_developer", ImageFile = "props/prop_tube_developer.png", SpriteC = 1 },
	{ Name = "prop_tube_tint", ImageFile = "props/prop_tube_tint.png", SpriteC = 1 },
	{ Name = "prop_coffee_machine", ImageFile = "props/prop_coffee_machine.png", SpriteC = 1 },
	{ Name = "prop_shampoo_shelf", ImageFile = "props/prop_shampoo_shelf.png", SpriteC = 1 },
	{ Name = "prop_shampoo_shelf_plus", ImageFile = "props/prop_shampoo_shelf_plus.png", SpriteC = 1 },
	{ Name = "prop_shampoo_shelf_gold", ImageFile = "props/prop_shampoo_shelf_gold.png", SpriteC = 1 },
	{ Name = "prop_sliding_door", ImageFile = "props/prop_sliding_door.png", SpriteC = 1 },
	{ Name = "prop_sofa_table", ImageFile = "props/prop_sofa_table.png", SpriteC = 1 },
	{ Name = "prop_waiting_sofa", ImageFile = "props/prop_waiting_sofa.png", SpriteC = 1 },
	{ Name = "prop_wash_chair", ImageFile = "props/prop_wash_chair.png", SpriteC = 1 },
}
