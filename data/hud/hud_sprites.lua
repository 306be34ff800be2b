-- The level HUD's pictures: the bottom band, the inventory and its slots, the score bar with its
-- stars, the clock's face, fill and hand, the pause button, the mouse's marks and the shop's.
-- Drawn from tools/uiart/data/hud/.
Sprites =
{
	{ Name = "hud_panel", ImageFile = "hud/hud_panel.png", SpriteC = 1 },
	{ Name = "hud_star", ImageFile = "hud/hud_star.png", SpriteC = 1 },
	{ Name = "hud_star_slot", ImageFile = "hud/hud_star_slot.png", SpriteC = 1 },
	{ Name = "hud_marker_bar", ImageFile = "hud/hud_marker_bar.png", SpriteC = 1 },
	{ Name = "hud_pause", ImageFile = "hud/hud_pause.png", SpriteC = 1 },
	{ Name = "hud_pause_over", ImageFile = "hud/hud_pause_over.png", SpriteC = 1 },
	{ Name = "hud_mouse", ImageFile = "hud/hud_mouse.png", SpriteC = 1 },
	{ Name = "hud_mouse_grey", ImageFile = "hud/hud_mouse_grey.png", SpriteC = 1 },
	{ Name = "timer_empty", ImageFile = "hud/hud_timer_empty.png", SpriteC = 1 },
	{ Name = "timer_full", ImageFile = "hud/hud_timer_full.png", SpriteC = 1 },
	{ Name = "timer_hand", ImageFile = "hud/hud_timer_hand.png", SpriteC = 1 },
	{ Name = "progress_bar_full_gold", ImageFile = "hud/hud_bar_full_gold.png", SpriteC = 1 },
	{ Name = "progress_bar_horz_full_gold", ImageFile = "hud/hud_bar_full_gold.png", SpriteC = 1 },
	-- One frame for every capacity: the slots the inventory does not have are hidden.
	{ Name = "ui_panel_inventory1", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory2", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory3", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory4", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory5", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory6", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory1_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory2_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory3_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory4_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory5_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	{ Name = "ui_panel_inventory6_horz", ImageFile = "hud/hud_inventory.png", SpriteC = 1 },
	-- The shop's markers: a price tag over what an upgrade changes, the switch over a station the
	-- prop menu offers; the prop menu's two choices, chosen and not.
	{ Name = "tag", ImageFile = "hud/shop_tag.png", SpriteC = 1 },
	{ Name = "ui_menu_switch", ImageFile = "hud/menu_switch.png", SpriteC = 1 },
	{ Name = "ui_menu_choice1_slot_selected", ImageFile = "hud/menu_choice_selected.png", SpriteC = 1 },
	{ Name = "ui_menu_choice1_slot_unselected", ImageFile = "hud/menu_choice_unselected.png", SpriteC = 1 },
	{ Name = "ui_menu_choice2_slot_selected", ImageFile = "hud/menu_choice_selected.png", SpriteC = 1 },
	{ Name = "ui_menu_choice2_slot_unselected", ImageFile = "hud/menu_choice_unselected.png", SpriteC = 1 },
	-- The shop's product options: free to pick, picked (with a tick), each with its hover state.
	{ Name = "itemupgrade_unlocked", ImageFile = "hud/itemupgrade_unlocked.png", SpriteC = 1 },
	{ Name = "itemupgrade_selected", ImageFile = "hud/itemupgrade_selected.png", SpriteC = 1 },
	{ Name = "itemupgrade_equipped", ImageFile = "hud/itemupgrade_equipped.png", SpriteC = 1 },
	{ Name = "itemupgrade_equipped_hover", ImageFile = "hud/itemupgrade_equipped_hover.png", SpriteC = 1 },
	-- The start popup's stars and trophies by difficulty; the HUD's side panel, taller than wide.
	{ Name = "star_bronze_big", ImageFile = "hud/star_big_bronze.png", SpriteC = 1 },
	{ Name = "star_silver_big", ImageFile = "hud/star_big_silver.png", SpriteC = 1 },
	{ Name = "star_gold_big", ImageFile = "hud/star_big_gold.png", SpriteC = 1 },
	{ Name = "ui_trophy_bronze", ImageFile = "hud/trophy_bronze.png", SpriteC = 1 },
	{ Name = "ui_trophy_silver", ImageFile = "hud/trophy_silver.png", SpriteC = 1 },
	{ Name = "ui_trophy_gold", ImageFile = "hud/trophy_gold.png", SpriteC = 1 },
	{ Name = "hud_side_panel", ImageFile = "hud/side_panel.png", SpriteC = 1 },
}

