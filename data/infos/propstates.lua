-- The states a prop passes through, with what runs on entering, using and vacating them.
PropStates =
{
	{ Name = "idle", WaitAnim = "idle" },
	{ Name = "busy", ActivationTime = 3.0, ActivationAnim = "work", ServiceAnim = "work", OnVacate = "" },
	{ Name = "dirty", PropAnim = "dirty", OnClick = "", CanInterrupt = true },
}
