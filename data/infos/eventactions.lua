-- Scripted reactions of events: the trigger, and which actor runs what, step by step.
EventActions =
{
	{ Name = "towel_rush_start", Trigger = "levelstart", Actor1 = "self", Actions1 = "play_anim[wave]" },
	{ Name = "rush_hour_done", Trigger = "event_complete[rush_hour]",
	  Actor1 = "self", Actions1 = "", Actor2 = "assistant", Actions2 = "" },
}
