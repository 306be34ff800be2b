-- The rules that award achievements. Each entry: Name (the achievement, its level in brackets,
-- 1 without), then the conditions that must all hold: Achievement (needed at this level),
-- KeywordsInc (all set), KeywordsEx (none set), CounterAbove (counter >= bound), CounterBelow
-- (counter <= bound), TimerAbove (running timer > bound seconds), TimerBelow; and what firing
-- does: TriggerIncCounter, TriggerDecCounter, TriggerSetKeyword. Lists are split at "," and "|".
AchievementTriggers =
{
	{ Name = "menu_clicker", CounterAbove = "menu_clicks[3]" },
	{ Name = "menu_clicker[2]", CounterAbove = "menu_clicks[10]", TriggerSetKeyword = "menu_fan" },
	{ Name = "secret_fan", KeywordsInc = "menu_fan", Achievement = "menu_clicker" },
	{ Name = "patient_guest", TimerAbove = "menu_time[60]" },
}
