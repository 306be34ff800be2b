-- The states a prop passes through, with what runs on entering, using, clicking and vacating
-- them. A click runs the state's OnClick list and sends the Target actor ("self", the player's
-- stylist) to run the OnUse list at the prop.
PropStates =
{
	{ Name = "idle", WaitAnim = "idle" },
	{ Name = "busy", ActivationTime = 3.0, ActivationAnim = "work", ServiceAnim = "work", OnVacate = "" },
	-- A used basin: the player wipes it and it is free again.
	{ Name = "dirty", PropAnim = "dirty", CanInterrupt = true, ActivationTime = 1.5, ActivationAnim = "work",
	  Target = "self", OnUse = "go_here, activate_obj, set_prop_state[idle]" },
	-- A shelf hands its item to the player.
	{ Name = "stocked", WaitAnim = "idle", ActivationTime = 0.5, ActivationAnim = "work",
	  Target = "self", OnUse = "go_here, activate_obj, give_item" },
	-- The register: the player takes the payments of the groups waiting to pay.
	{ Name = "till", WaitAnim = "idle", ActivationTime = 1.0, ActivationAnim = "work", ActivationSFX = "till",
	  Target = "self", OnUse = "go_here, activate_obj" },
}
