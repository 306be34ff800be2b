-- The states a prop passes through, with what runs on entering, using, clicking and vacating
-- them. A click runs the state's OnClick list and sends the Target actor ("self", the player's
-- stylist) to run the OnUse list at the prop.
PropStates =
{
	{ Name = "idle", WaitAnim = "idle" },
	{ Name = "busy", ActivationTime = 3.0, ActivationAnim = "work", ServiceAnim = "work", OnVacate = "" },
	-- A used basin or station: it shows its suds, the player wipes it and it is free again. The
	-- first one ever explains why nobody sits down at it.
	{ Name = "dirty", PropAnim = "dirty", CanInterrupt = true, ActivationTime = 1.5, ActivationAnim = "work",
	  Target = "self", OnEnterState = "trigger_tip[tip_wipe]", OnUse = "go_here, activate_obj, set_prop_state[idle]" },
	-- A shelf hands its item to the player. With her hands full the stylist shrugs at it instead,
	-- and the first time a tip says why.
	{ Name = "stocked", WaitAnim = "idle", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self", OnUse = "go_here, if_then_else[!inventory_full, [activate_obj, give_item], [play_anim[frontface_shrug], trigger_tip[tip_inventory_full]]]" },
	-- A supply that runs out (a "refillable_pickup" shelf) hands nothing over once it is empty:
	-- the stylist shrugs and the supply points at the cart that refills it; the first time, a
	-- tip pointing at that cart says so, or the player never finds out why the shelf is dead.
	{ Name = "supply_stocked", WaitAnim = "idle", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self",
	  OnUse = "go_here, if_then_else[refill_hasitems, if_then_else[!inventory_full, [activate_obj, give_item], [play_anim[frontface_shrug], trigger_tip[tip_inventory_full]]], [activate_obj, play_anim[frontface_shrug], trigger_tip[tip_refill]]]" },
	-- The towel shelf: a supply whose first click ever explains towels in a tip.
	{ Name = "towel_stocked", WaitAnim = "idle", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self", OnClick = "trigger_tip[tip_towel]",
	  OnUse = "go_here, if_then_else[refill_hasitems, if_then_else[!inventory_full, [activate_obj, give_item], [play_anim[frontface_shrug], trigger_tip[tip_inventory_full]]], [activate_obj, play_anim[frontface_shrug], trigger_tip[tip_refill]]]" },
	-- The shampoo supply, whose first click ever explains the hands, and the chapter's register
	-- (its takings are explained as the first client waits there: customerlogic.lua OnPay).
	{ Name = "shampoo_stocked", WaitAnim = "idle", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self", OnClick = "trigger_tip[tip_hands]",
	  OnUse = "go_here, if_then_else[refill_hasitems, if_then_else[!inventory_full, [activate_obj, give_item], [play_anim[frontface_shrug], trigger_tip[tip_inventory_full]]], [activate_obj, play_anim[frontface_shrug], trigger_tip[tip_refill]]]" },
	{ Name = "env1_till", WaitAnim = "idle", ActivationTime = 1.0, ActivationAnim = "work", ActivationSFX = "till",
	  Target = "self", OnUse = "go_here, activate_obj" },
	-- The coffee machine: a cup keeps every client patient for ten seconds.
	{ Name = "coffee_ready", WaitAnim = "idle", ActivationTime = 1.0, ActivationAnim = "work",
	  Target = "self", OnUse = "go_here, activate_obj", OnActivateComplete = "stop_patience_loss[10]" },
	-- A gift box holds a prop-menu slot's place until the player chooses what to unpack.
	{ Name = "closed" },
	-- The register: the player takes the payments of the groups waiting to pay.
	{ Name = "till", WaitAnim = "idle", ActivationTime = 1.0, ActivationAnim = "work", ActivationSFX = "till",
	  Target = "self", OnUse = "go_here, activate_obj" },
	-- The laundry basket: a trip to it stocks the towel shelf up.
	{ Name = "restock", WaitAnim = "idle", ActivationTime = 1.5, ActivationAnim = "work",
	  Target = "self", OnUse = "go_here, activate_obj" },
	-- The dryer: worked on in the idle states, running in the "on" ones; done pays a bonus once.
	{ Name = "dryer_idle_low", ActivationTime = 2.0, ActivationAnim = "work", CanInterrupt = true,
	  Target = "self", OnUse = "go_here, activate_obj" },
	{ Name = "dryer_idle_high", ActivationTime = 2.0, ActivationAnim = "work", CanInterrupt = true,
	  Target = "self", OnUse = "go_here, activate_obj" },
	{ Name = "dryer_on_low", PropAnim = "on", ActivationTime = 2.0, ActivationAnim = "work" },
	{ Name = "dryer_on_high", PropAnim = "on", ActivationTime = 2.0, ActivationAnim = "work" },
	{ Name = "dryer_done", PropAnim = "done", OnEnterState = "add_score[40, 1], play_sound[EventItemCompleted]" },
	-- A tube of the colour bar: squeezed into the bowl. The first click ever shows the bowl, where
	-- the parts mix and the dye is taken.
	{ Name = "tube", ActivationTime = 0.5, ActivationAnim = "work", Target = "self",
	  OnClick = "trigger_tip[tip_colour_bowl]", OnUse = "go_here, activate_obj" },
	-- The bowl takes the tubes' parts; once mixed, the stylist takes the dye.
	{ Name = "bowl_mixing" },
	{ Name = "bowl_ready", PropAnim = "ready", ActivationTime = 0.5, ActivationAnim = "work", Target = "self",
	  OnUse = "go_here, activate_obj, give_item, set_prop_state[bowl_mixing]" },
	-- The hair steamer at rest: the player drags it, the stylist switches it on at a station.
	{ Name = "hair_steamer", ActivationTime = 1.0, ActivationAnim = "work", Target = "self",
	  OnActivateComplete = "set_state[hair_steamer_active]" },
	-- Steaming: drawn by the station's hood; after a while it is back at rest and the client done.
	{ Name = "hair_steamer_active", OnEnterState = "wait[5], set_state[hair_steamer]" },
	-- The mouse hole: empty for a while, then the mouse shows and waits for what it asked for.
	-- Its first showing ever is explained by a tip opened before the mouse can be clicked. The
	-- player's click on the showing mouse is what the end card's "Did you see the mouse?" asks
	-- about (the level flag "mouse_found"): it counts as it is made, even when the stylist is
	-- busy and the mouse hides again before she gets there.
	{ Name = "mouse_hidden", OnEnterState = "wait[20], trigger_tip[tip_mouse], set_state[mouse_showing]" },
	{ Name = "mouse_showing", PropAnim = "showing", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self", OnClick = "set_flag[mouse_found]", OnUse = "go_here, activate_obj" },
	-- The fireplace: the stylist lights it; it burns out after half a minute.
	{ Name = "fireplace_out", ActivationTime = 1.5, ActivationAnim = "work", Target = "self",
	  OnClick = "trigger_tip[tip_fireplace]", OnUse = "go_here, activate_obj, set_prop_state[fireplace_burning]" },
	{ Name = "fireplace_burning", PropAnim = "burning", OnEnterState = "wait[30], set_state[fireplace_out]" },
}
