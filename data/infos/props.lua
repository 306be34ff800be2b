-- The salon's stations and fixtures. Every prop names at least one state (propstates.lua).
-- A "table" and its "seat"s share the Group the level file gives them; a seat shows its
-- customer in the seated pose ("sitting" animations) on its own tile. The take-out counter is
-- a table without seats ("table_takeout"): take-out customers queue below it and are served there.
Props =
{
	{ Name = "wash_table", BaseAnim = "wash_table", States = "idle[seat_1]|busy[seat_1]|dirty[seat_1]",
	  AccessDir = "down", GrantItem = "towel", ActiveLogic = "table" },
	{ Name = "wash_seat_1", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5,
	  ActiveLogic = "seat[frontface, sitting]" },
	{ Name = "wash_seat_2", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5, IsFlipped = true,
	  ActiveLogic = "seat[frontface, sitting]" },
	{ Name = "shelf_shampoo", BaseAnim = "shelf", States = "stocked[]", GrantItem = "shampoo", AccessDir = "down" },
	{ Name = "shelf_conditioner", BaseAnim = "shelf", States = "stocked[]", GrantItem = "conditioner",
	  AccessDir = "down" },
	{ Name = "register", BaseAnim = "register", States = "till[]|busy[]", ClickPriority = 3.0, AccessDir = "down",
	  ActiveLogic = "cashier" },
	-- The chapter's register, where served customers queue to pay.
	{ Name = "env1_cashier", BaseAnim = "register", States = "env1_till[]|busy[]", ClickPriority = 3.0, AccessDir = "down",
	  ActiveLogic = "cashier" },
	{ Name = "takeout_counter", BaseAnim = "counter", States = "idle[]|busy[]", AccessDir = "down",
	  ActiveLogic = "table_takeout" },
	{ Name = "salon_counter", BaseAnim = "counter", States = "idle[]" },
	-- The salon's own plants: part of the room, shown in its scenes and behind its results too.
	{ Name = "plant", BaseAnim = "plant", States = "idle[]" },
	-- The demo salon's stations: a styling table with one chair each; the deluxe chair comes
	-- with the "deluxe_chairs" upgrade in the plain chair's place.
	{ Name = "styling_table", BaseAnim = "styling_table", States = "idle[]|busy[]|dirty[]",
	  AccessDir = "down", ActiveLogic = "table" },
	{ Name = "chair", BaseAnim = "chair", States = "idle[]|busy[]", SortOffset = -0.3,
	  ActiveLogic = "seat[frontface, sitting]" },
	{ Name = "chair_deluxe", BaseAnim = "chair_deluxe", States = "idle[]|busy[]", SortOffset = -0.3,
	  ActiveLogic = "seat[frontface, sitting]" },
	-- The till's counter: paying clients face it; nobody is served there.
	{ Name = "till_counter", BaseAnim = "counter", States = "idle[]", ActiveLogic = "table_takeout" },
	-- Towels and shampoo run out after five; the supply cart stocks both shelves up again.
	{ Name = "env1_towel_shelf", BaseAnim = "towel_shelf", States = "towel_stocked[]", GrantItem = "env1_towel",
	  AccessDir = "down", ActiveLogic = "refillable_pickup[5]" },
	{ Name = "env1_shampoo_shelf", BaseAnim = "shampoo_shelf", States = "shampoo_stocked[]", GrantItem = "env1_shampoo",
	  AccessDir = "down", ActiveLogic = "refillable_pickup[5]" },
	{ Name = "env1_supply_cart", BaseAnim = "laundry_basket", States = "restock[]", AccessDir = "down",
	  ActiveLogic = "refiller[env1_towel_shelf, env1_shampoo_shelf]" },
	-- The chapter's wash basins: a basin is the table, the chair in front of it (same group)
	-- the seat, so the deluxe chairs upgrade still finds its chairs.
	{ Name = "env1_wash_chair", BaseAnim = "wash_chair", States = "idle[]|busy[]|dirty[]",
	  AccessDir = "down", ActiveLogic = "table" },
	-- Where a client waits while both basins are taken; the low table beside it holds the group.
	{ Name = "env1_waiting_sofa", BaseAnim = "waiting_sofa", States = "idle[]|busy[]", SortOffset = -0.3,
	  ActiveLogic = "waiting_spot[frontface, sitting]" },
	{ Name = "env1_sofa_table", BaseAnim = "sofa_table", States = "idle[]|busy[]", ActiveLogic = "table" },
	-- A cup of coffee for the waiting: nobody loses patience for ten seconds.
	{ Name = "coffee_machine", BaseAnim = "coffee_machine", States = "coffee_ready[]", AccessDir = "down" },
	-- The entrance: opens for whoever steps on the mat in front of it.
	{ Name = "env1_sliding_door", BaseAnim = "sliding_door", States = "idle[]", ActiveLogic = "sliding_door[2, 1, 1]" },
	-- The dryer needs six seconds of work, over as many visits as it takes, for its bonus.
	{ Name = "dryer", BaseAnim = "dryer", States = "dryer_idle_low[]|dryer_on_low[]|dryer_on_high[]|dryer_idle_high[]|dryer_done[]",
	  AccessDir = "down",
	  ActiveLogic = "progressive_state_changer[dryer_on_low, dryer_on_high, dryer_idle_low, dryer_idle_high, dryer_done, 6]" },
	-- The colour bar: each tube hands its part to the bowl; tint then developer make a dye.
	{ Name = "tube_tint", BaseAnim = "tube_tint", States = "tube[]", GrantItem = "tint", AccessDir = "down",
	  SortOffset = 0.1, ActiveLogic = "prop_item_provider[colour_bowl]" },
	{ Name = "tube_developer", BaseAnim = "tube_developer", States = "tube[]", GrantItem = "developer",
	  AccessDir = "down", SortOffset = 0.1, ActiveLogic = "prop_item_provider[colour_bowl]" },
	{ Name = "colour_bowl", BaseAnim = "colour_bar", States = "bowl_mixing[]|bowl_ready[]", AccessDir = "down",
	  ActiveLogic = "autoform_combo_completor[bowl_mixing, bowl_ready]" },
	-- Day 2's choice (propmenu.lua, slot 2): a stand of shampoo or of conditioner by the wall.
	-- Until the player chooses, a gift box stands in its place.
	{ Name = "shampoo_stand", BaseAnim = "shelf", States = "stocked[]", GrantItem = "shampoo", AccessDir = "down",
	  Slot = 2 },
	{ Name = "conditioner_stand", BaseAnim = "shelf", States = "stocked[]", GrantItem = "conditioner",
	  AccessDir = "down", Slot = 2 },
	{ Name = "hst_gift_box", BaseAnim = "gift_box", States = "closed[]" },
	-- The shampoo group's product levels (upgradeprogression.lua), put in the shelf's place by
	-- the "select" upgrades: the same shelf, refilled by the same cart, handing out a better
	-- shampoo, which the clients' shampoo orders turn into while it stands.
	{ Name = "env1_shampoo_shelf_plus", BaseAnim = "shampoo_shelf_plus", States = "supply_stocked[]",
	  GrantItem = "env1_shampoo_plus", AccessDir = "down", ActiveLogic = "refillable_pickup[5]" },
	{ Name = "env1_shampoo_shelf_gold", BaseAnim = "shampoo_shelf_gold", States = "supply_stocked[]",
	  GrantItem = "env1_shampoo_gold", AccessDir = "down", ActiveLogic = "refillable_pickup[5]" },
	-- Days 2 to 5: the treatment stations, each a table with its chair in one group, and the
	-- wall fixtures that hand out their tools.
	{ Name = "env1_facilitator_haircut", BaseAnim = "facilitator_haircut", States = "idle[]|busy[]|dirty[]",
	  AccessDir = "down", ActiveLogic = "table" },
	{ Name = "env1_nail_table", BaseAnim = "nail_table", States = "idle[]|busy[]|dirty[]", AccessDir = "down",
	  ActiveLogic = "table" },
	{ Name = "env1_facial_bed", BaseAnim = "facial_bed", States = "idle[]|busy[]|dirty[]", AccessDir = "down",
	  ActiveLogic = "table" },
	{ Name = "env1_makeup_mirror", BaseAnim = "makeup_mirror", States = "idle[]|busy[]|dirty[]", AccessDir = "down",
	  ActiveLogic = "table" },
	{ Name = "env1_scissors_tray", BaseAnim = "scissors_tray", States = "stocked[]", GrantItem = "env1_scissors",
	  AccessDir = "down" },
	{ Name = "env1_polish_rack", BaseAnim = "polish_rack", States = "stocked[]", GrantItem = "env1_nail_polish",
	  AccessDir = "down" },
	{ Name = "env1_cucumber_bowl", BaseAnim = "cucumber_bowl", States = "stocked[]", GrantItem = "env1_cucumber",
	  AccessDir = "down" },
	{ Name = "env1_avocado_bowl", BaseAnim = "avocado_bowl", States = "stocked[]", GrantItem = "env1_avocado",
	  AccessDir = "down" },
	-- The case's palette is wider than its tile: it sorts in front of a prop on its row; the days
	-- keep a free tile between it and the next shelf.
	{ Name = "env1_makeup_case", BaseAnim = "makeup_case", States = "stocked[]", GrantItem = "env1_makeup_kit",
	  AccessDir = "down", SortOffset = 0.1 },
	-- The hair steamer: at home in the top right corner (tile 38, 2), dragged onto the hair-cut
	-- station (tile 36, 4) for a client who asked for steam. Levels 4 and 5 keep both tiles.
	{ Name = "env1_hair_steamer", BaseAnim = "hair_steamer", States = "hair_steamer[]|hair_steamer_active[]",
	  AccessDir = "down", ActiveLogic = "hair_steamer_mechanic[38, 2, 0, 36, 4, 0]" },
	-- A mouse peeks out of its hole now and then and asks for one or two of the salon's supplies;
	-- handing them over pays their worth.
	{ Name = "env1_mouse_hole", BaseAnim = "mouse_hole", States = "mouse_hidden[]|mouse_showing[]",
	  AccessDir = "down", ActiveLogic = "brannocthemouse[1, 3, 15, mouse_showing, mouse_hidden, env1_shampoo, env1_towel]" },
	-- Lit, the fireplace raises every client's payment for as long as it burns.
	{ Name = "env1_fireplace", BaseAnim = "fireplace", States = "fireplace_out[]|fireplace_burning[]",
	  AccessDir = "down", ActiveLogic = "fireplace_score[fireplace_out]" },
	-- The supplies of the later treatments, each handed out from the wall like the nail polish:
	-- lotion for the back treatment and clay for the mud mix (days 4 and 5), warm stones for the
	-- back and clips for the hair (day 5). The wall is full on day 5: the stones stand beside the
	-- facial bed and the clips beside the hair-cut station.
	{ Name = "env1_lotion_shelf", BaseAnim = "lotion_shelf", States = "stocked[]", GrantItem = "env1_lotion",
	  AccessDir = "down" },
	{ Name = "env1_clay_jar", BaseAnim = "clay_jar", States = "stocked[]", GrantItem = "env1_clay",
	  AccessDir = "down" },
	{ Name = "env1_stone_basket", BaseAnim = "stone_basket", States = "stocked[]", GrantItem = "env1_hot_stones",
	  AccessDir = "down" },
	{ Name = "env1_clip_box", BaseAnim = "clip_box", States = "stocked[]", GrantItem = "env1_hair_clips",
	  AccessDir = "down" },
}
