-- How often a product group must be used before its next level unlocks. Each level names the
-- props it upgrades (BaseProps), the uses it needs on top of the level before (UsesRequired)
-- and the profile keyword set once it is unlocked. The shelves the levels bring (upgrades.lua)
-- are named too, so that uses keep counting while one of them stands in the salon. A use is a
-- client's order drawn for the shelf's item: level 1's four or five clients open the first level.
UpgradeProgression =
{
	{ Name = "shampoo_1", Group = "shampoo", UpgradeLevel = 1, UsesRequired = 3, Keyword = "shampoo_level_1",
	  BaseProps = "env1_shampoo_shelf[1], env1_shampoo_shelf_plus[1], env1_shampoo_shelf_gold[1]" },
	{ Name = "shampoo_2", Group = "shampoo", UpgradeLevel = 2, UsesRequired = 10, Keyword = "shampoo_level_2",
	  BaseProps = "env1_shampoo_shelf[2], env1_shampoo_shelf_plus[2], env1_shampoo_shelf_gold[2]" },
}
