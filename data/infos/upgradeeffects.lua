-- The effects upgrades give: whom, where, what and how.
UpgradeEffects =
{
	{ Name = "patience_up", AffectsWho = "customers", AffectsWhere = "wash_table",
	  AffectsWhat = "patience", AffectsHow = "+1" },
	{ Name = "walk_faster", AffectsWho = "self", AffectsWhat = "walkspeed", AffectsHow = "*1.2" },
}
