-- What the player can buy between stages.
Upgrades =
{
	{ Name = "soft_towels", AvailableFromIndex = 1, AvailableUntilIndex = 4, Cost = 150,
	  UpgradeDesc = "UPGRADE_SOFT_TOWELS", UpgradeImage = "ui_img/coin.png", LocalEffect = "patience_up" },
	{ Name = "faster_shoes", AvailableFromIndex = 3, AvailableUntilIndex = 4, Cost = 300,
	  UpgradeDesc = "UPGRADE_FASTER_SHOES", UpgradeImage = "ui_img/coin.png", GlobalEffect = "walk_faster" },
}
