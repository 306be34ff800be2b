-- What the player can buy between stages.
Upgrades =
{
	-- Bought in the salon: its chairs become deluxe ones and every client waits longer.
	{ Name = "deluxe_chairs", AvailableFromIndex = 1, AvailableUntilIndex = 4, Cost = 100,
	  UpgradeDesc = "UPGRADE_DELUXE_CHAIRS", UpgradeImage = "ui_img/shop_coin.png", ReplaceProp = "chair[chair_deluxe]",
	  GlobalEffect = "calm" },
	{ Name = "soft_towels", AvailableFromIndex = 2, AvailableUntilIndex = 4, Cost = 150,
	  UpgradeDesc = "UPGRADE_SOFT_TOWELS", UpgradeImage = "ui_img/shop_coin.png", ReplaceProp = "env1_towel_shelf[env1_towel_shelf]",
	  LocalEffect = "patience_up" },
	{ Name = "faster_shoes", AvailableFromIndex = 3, AvailableUntilIndex = 4, Cost = 300,
	  UpgradeDesc = "UPGRADE_FASTER_SHOES", UpgradeImage = "ui_img/shop_coin.png", GlobalEffect = "walk_faster" },
}
