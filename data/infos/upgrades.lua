-- What the player can buy between stages. AvailableFromIndex..AvailableUntilIndex is both when the
-- shop offers an upgrade and the days on which a bought one stands in the salon: a day past
-- AvailableUntilIndex shows the plain object again, so a chapter's upgrades run to its last day.
Upgrades =
{
	-- Bought in the salon: the chairs in front of the wash basins become deluxe ones and every
	-- client waits longer. The shop marks the chairs with a price tag; level 1's stars pay it.
	-- The basins themselves stay: clients are sent to a station by its name.
	{ Name = "deluxe_chairs", AvailableFromIndex = 1, AvailableUntilIndex = 5, Cost = 100,
	  UpgradeDesc = "UPGRADE_DELUXE_CHAIRS", UpgradeImage = "ui_img/upgrade_chairs.png", ReplaceProp = "chair[chair_deluxe]",
	  ShowTagObjects = "chair", GlobalEffect = "calm" },
	-- The shop offers only what carries a price tag: the towel shelf carries this one. Every
	-- client waits a little longer (a local effect would reach only clients seated at the shelf,
	-- and none ever is).
	{ Name = "soft_towels", AvailableFromIndex = 2, AvailableUntilIndex = 5, Cost = 200,
	  UpgradeDesc = "UPGRADE_SOFT_TOWELS", UpgradeImage = "ui_img/upgrade_towels.png", ReplaceProp = "env1_towel_shelf[env1_towel_shelf]",
	  ShowTagObjects = "env1_towel_shelf", GlobalEffect = "patience_up" },
	-- The shoe rack by the wall (days 3 to 5) carries this one's tag.
	{ Name = "faster_shoes", AvailableFromIndex = 3, AvailableUntilIndex = 5, Cost = 300,
	  UpgradeDesc = "UPGRADE_FASTER_SHOES", UpgradeImage = "ui_img/upgrade_shoes.png", ShowTagObjects = "shoe_rack",
	  GlobalEffect = "walk_faster" },
	-- Days 4 and 5 bring something new to buy for a player who bought everything before: the
	-- supply cart restocks the shelves in half the time (day 4 on), and a bigger log
	-- basket keeps the fireplace burning half as long again (day 5). The prices take what two
	-- stars a day bring in, so a three-star player's bank still has a use in every shop, and a
	-- player with fewer stars chooses what to buy first.
	{ Name = "tidy_cart", AvailableFromIndex = 4, AvailableUntilIndex = 5, Cost = 300,
	  UpgradeDesc = "UPGRADE_TIDY_CART", UpgradeImage = "ui_img/upgrade_cart.png", ShowTagObjects = "env1_supply_cart",
	  GlobalEffect = "quick_restock" },
	{ Name = "log_basket", AvailableFromIndex = 5, AvailableUntilIndex = 5, Cost = 300,
	  UpgradeDesc = "UPGRADE_LOG_BASKET", UpgradeImage = "ui_img/upgrade_fire.png", ShowTagObjects = "env1_fireplace",
	  GlobalEffect = "long_fire" },
	-- The shampoo group's product levels (upgradeprogression.lua): free to equip in the shop
	-- once the level is unlocked ("select"); "has_keyword" names the level's keyword. Clients
	-- then ask for the better shampoo, and one waiting on the sofa shows it too.
	{ Name = "shampoo_plus", AvailableFromIndex = 2, AvailableUntilIndex = 60, Cost = 0,
	  UpgradeDesc = "UPGRADE_SHAMPOO_PLUS", ReplaceProp = "env1_shampoo_shelf[env1_shampoo_shelf_plus]",
	  GlobalEffect = "fresh_scent", Logic = "select, has_keyword[shampoo_level_1], change_wait_sprite[wait_wash wait_wash_plus]" },
	{ Name = "shampoo_gold", AvailableFromIndex = 2, AvailableUntilIndex = 60, Cost = 0,
	  UpgradeDesc = "UPGRADE_SHAMPOO_GOLD", ReplaceProp = "env1_shampoo_shelf[env1_shampoo_shelf_gold]",
	  GlobalEffect = "pampered", Logic = "select, has_keyword[shampoo_level_2], change_wait_sprite[wait_wash wait_wash_gold]" },
}
