-- The effects upgrades give: where (actors, customers, propstates), to whom (empty: all of
-- them), which field and how ("add ", "sub ", "scale " or a new value). An upgrade names the
-- effects by a stem; its entries are the stem numbered from 1.
UpgradeEffects =
{
	{ Name = "calm1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 1.25" },
	{ Name = "patience_up1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "add 5" },
	{ Name = "walk_faster1", AffectsWho = "self", AffectsWhere = "actors", AffectsWhat = "WalkSpeed",
	  AffectsHow = "scale 1.2" },
	-- The tidy cart: a trip to the supply cart restocks the shelves in half the time.
	{ Name = "quick_restock1", AffectsWho = "restock", AffectsWhere = "propstates", AffectsWhat = "ActivationTime",
	  AffectsHow = "scale 0.5" },
	-- The log basket: a lit fireplace burns 45 s where it burned 30.
	{ Name = "long_fire1", AffectsWho = "fireplace_burning", AffectsWhere = "propstates", AffectsWhat = "OnEnterState",
	  AffectsHow = "wait[45], set_state[fireplace_out]" },
	-- The shampoo levels: clients wait a little longer for the better products.
	{ Name = "fresh_scent1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "add 1" },
	{ Name = "pampered1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "add 2" },
}
