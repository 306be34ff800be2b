-- Tutorial tips: title, text, the dialog style they show in and what they point at.
TutorialTips =
{
	{ Name = "tip_wash", DialogStyle = "tipbubble", PromptTitle = "TIP_WASH_TITLE",
	  PromptText = "TIP_WASH_TEXT", AttentionObj = "wash_table" },
	-- The demo salon's first towel click (propstates.lua "towel_stocked"): over the dimmed salon,
	-- pointing at the shelf that raised it.
	{ Name = "tip_towel", DialogStyle = "tipbubble", PromptTitle = "TIP_TOWEL_TITLE",
	  PromptText = "TIP_TOWEL_TEXT", AttentionObj = "me" },
	-- The demo salon's first shampoo click: what the hands hold and how to put a wrong item away.
	{ Name = "tip_hands", DialogStyle = "tipbubble", PromptTitle = "TIP_HANDS_TITLE",
	  PromptText = "TIP_HANDS_TEXT", AttentionObj = "me" },
	-- A shelf clicked with full hands (propstates.lua "stocked"): the stylist shrugs, and the
	-- first time this points at her and says how to free a hand.
	{ Name = "tip_inventory_full", DialogStyle = "tipbubble", PromptTitle = "TIP_INVENTORY_FULL_TITLE",
	  PromptText = "TIP_INVENTORY_FULL_TEXT", AttentionObj = "me" },
	-- The first click ever on an empty supply (propstates.lua, the stocked shelves' empty branch):
	-- "refiller" points at the cart that stocks that shelf up.
	{ Name = "tip_refill", DialogStyle = "tipbubble", PromptTitle = "TIP_REFILL_TITLE",
	  PromptText = "TIP_REFILL_TEXT", AttentionObj = "refiller" },
	-- The first client ever waiting to pay (customerlogic.lua OnPay) raises it: it points at the
	-- register she waits at, where a click takes her money.
	{ Name = "tip_money", DialogStyle = "tipbubble", PromptTitle = "TIP_MONEY_TITLE",
	  PromptText = "TIP_MONEY_TEXT", AttentionObj = "env1_cashier" },
	-- The first client who sits down on the sofa (customerlogic.lua "waitlogic"), pointing at her:
	-- she waits for the station her bubble shows and goes there by herself once it is free.
	{ Name = "tip_sofa", DialogStyle = "tipbubble", PromptTitle = "TIP_SOFA_TITLE",
	  PromptText = "TIP_SOFA_TEXT", AttentionObj = "me" },
	-- The first station ever left dirty (propstates.lua "dirty"), pointing at it.
	{ Name = "tip_wipe", DialogStyle = "tipbubble", PromptTitle = "TIP_WIPE_TITLE",
	  PromptText = "TIP_WIPE_TEXT", AttentionObj = "me" },
	-- The first client ever to sit down for a hair cut (customerlogic.lua "env1_haircut"), before
	-- her bubble asks for scissors: they come from the box on the wall, pointed at.
	{ Name = "tip_scissors", DialogStyle = "tipbubble", PromptTitle = "TIP_SCISSORS_TITLE",
	  PromptText = "TIP_SCISSORS_TEXT", AttentionObj = "env1_scissors_tray" },
	-- The first click ever on a tube of the colour bar (propstates.lua "tube"): its part goes into
	-- the bowl, pointed at, where the dye is mixed and taken from.
	{ Name = "tip_colour_bowl", DialogStyle = "tipbubble", PromptTitle = "TIP_COLOUR_BOWL_TITLE",
	  PromptText = "TIP_COLOUR_BOWL_TEXT", AttentionObj = "colour_bowl" },
	-- Play in the prop menu while a gift box still waits for its choice.
	{ Name = "tip_unselected_prop", DialogStyle = "tipbubble", PromptTitle = "TIP_UNSELECTED_PROP_TITLE",
	  PromptText = "TIP_UNSELECTED_PROP_TEXT", AttentionObj = "me" },
	-- The shop on the second day: first the product that can be switched for free, then the
	-- chairs that cost money. The shop itself points its arrows at them.
	{ Name = "tip_freeupgrade", DialogStyle = "tipbubble", PromptTitle = "TIP_FREEUPGRADE_TITLE",
	  PromptText = "TIP_FREEUPGRADE_TEXT" },
	{ Name = "tip_paidupgrade", DialogStyle = "tipbubble", PromptTitle = "TIP_PAIDUPGRADE_TITLE",
	  PromptText = "TIP_PAIDUPGRADE_TEXT" },
	-- The first client ever waiting for steam (customerlogic.lua "env1_getHairsteamer"), pointing
	-- at the hair steamer: it is dragged onto her station, never clicked.
	{ Name = "tip_steamer", DialogStyle = "tipbubble", PromptTitle = "TIP_STEAMER_TITLE",
	  PromptText = "TIP_STEAMER_TEXT", AttentionObj = "env1_hair_steamer" },
	-- The first click on the mouse and on the cold fireplace (propstates.lua), pointing at them.
	{ Name = "tip_mouse", DialogStyle = "tipbubble", PromptTitle = "TIP_MOUSE_TITLE",
	  PromptText = "TIP_MOUSE_TEXT", AttentionObj = "me" },
	{ Name = "tip_fireplace", DialogStyle = "tipbubble", PromptTitle = "TIP_FIREPLACE_TITLE",
	  PromptText = "TIP_FIREPLACE_TEXT", AttentionObj = "me" },
	-- The mini-games' first plays: shown over the game's popup before its timer starts.
	{ Name = "tip_hair_wash", DialogStyle = "tipbubble", PromptTitle = "TIP_HAIR_WASH_TITLE",
	  PromptText = "TIP_HAIR_WASH_TEXT" },
	{ Name = "tip_haircut", DialogStyle = "tipbubble", PromptTitle = "TIP_HAIRCUT_TITLE",
	  PromptText = "TIP_HAIRCUT_TEXT" },
	{ Name = "tip_manicure", DialogStyle = "tipbubble", PromptTitle = "TIP_MANICURE_TITLE",
	  PromptText = "TIP_MANICURE_TEXT" },
	{ Name = "tip_face_mask", DialogStyle = "tipbubble", PromptTitle = "TIP_FACE_MASK_TITLE",
	  PromptText = "TIP_FACE_MASK_TEXT" },
	{ Name = "tip_steam", DialogStyle = "tipbubble", PromptTitle = "TIP_STEAM_TITLE",
	  PromptText = "TIP_STEAM_TEXT" },
	{ Name = "tip_makeup", DialogStyle = "tipbubble", PromptTitle = "TIP_MAKEUP_TITLE",
	  PromptText = "TIP_MAKEUP_TEXT" },
	{ Name = "tip_arrange", DialogStyle = "tipbubble", PromptTitle = "TIP_ARRANGE_TITLE",
	  PromptText = "TIP_ARRANGE_TEXT" },
	{ Name = "tip_back_arrange", DialogStyle = "tipbubble", PromptTitle = "TIP_BACK_ARRANGE_TITLE",
	  PromptText = "TIP_BACK_ARRANGE_TEXT" },
	{ Name = "tip_fill_mask", DialogStyle = "tipbubble", PromptTitle = "TIP_FILL_MASK_TITLE",
	  PromptText = "TIP_FILL_MASK_TEXT" },
	{ Name = "tip_toe_nails", DialogStyle = "tipbubble", PromptTitle = "TIP_TOE_NAILS_TITLE",
	  PromptText = "TIP_TOE_NAILS_TEXT" },
	{ Name = "tip_make_mud", DialogStyle = "tipbubble", PromptTitle = "TIP_MAKE_MUD_TITLE",
	  PromptText = "TIP_MAKE_MUD_TEXT" },
}
