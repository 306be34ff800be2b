-- A stage's special event: its goal and what runs when it is complete.
Events =
{
	-- The demo salon's: three towels handed to clients; the stylist waves and greets as the day
	-- opens.
	{ Name = "towel_rush", GoalText = "EVENT_TOWEL_RUSH", InternalLogic = "SERVE_ITEM[env1_towel, 3]", GoalParts = 3,
	  EventActions = "towel_rush_start", ProgressProps = "env1_towel_shelf", Icon = "event_towel_rush" },
	{ Name = "rush_hour", GoalText = "EVENT_RUSH_HOUR", InternalLogic = "SERVE_ITEM[hair_dye, 5]", GoalParts = 5,
	  CompletionAction = "rush_hour_done", EventActions = "rush_hour_done", ProgressProps = "env1_cashier" },
}
