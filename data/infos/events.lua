-- A stage's special event: its goal and what runs when it is complete.
Events =
{
	{ Name = "rush_hour", GoalText = "EVENT_RUSH_HOUR", InternalLogic = "serve_count[5]", GoalParts = 5,
	  CompletionAction = "rush_hour_done", EventActions = "rush_hour_done", ProgressProps = "register" },
}
