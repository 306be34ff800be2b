-- A stage's special event: its goal and what runs when it is complete. A goal counted in served
-- items names no progress props: a prop's ring would show how full its shelf is, not the count,
-- and the first served item would mark nothing.
Events =
{
	-- The demo salon's: three towels handed to clients; the stylist waves and greets as the day
	-- opens.
	{ Name = "towel_rush", GoalText = "EVENT_TOWEL_RUSH", InternalLogic = "SERVE_ITEM[env1_towel, 3]", GoalParts = 3,
	  EventActions = "towel_rush_start", Icon = "event_towel_rush" },
	-- Days 2, 3 and 5: the day's new treatment, a few times over. With day 1's and day 4's they
	-- give five diamonds, one more than the back room's pieces cost together. The card shows the
	-- asked-for item's own picture.
	{ Name = "first_cuts", GoalText = "EVENT_FIRST_CUTS", InternalLogic = "SERVE_ITEM[env1_scissors, 3]", GoalParts = 3,
	  Icon = "item_scissors" },
	{ Name = "nail_day", GoalText = "EVENT_NAIL_DAY", InternalLogic = "SERVE_ITEM[env1_nail_polish, 3]", GoalParts = 3,
	  Icon = "item_nail_polish" },
	-- Every washed client of the busy day starts with a shampoo (a better one once the shelf is
	-- upgraded: the goal's item follows the orders' replacement); about two in three of the day's
	-- clients come for a wash, but the draw can bring as few as two of them to a player who serves
	-- everyone (the salon turns clients away while it is full): two, so every day can give it.
	{ Name = "rush_hour", GoalText = "EVENT_RUSH_HOUR", InternalLogic = "SERVE_ITEM[env1_shampoo, 2]", GoalParts = 2,
	  Icon = "item_shampoo" },
	-- Day 5: the towel after a wash, which dries the client's hair (the hood dryer is a bonus
	-- machine, no client's service). The salon seats only so many at once and turns the rest
	-- away, so a day brings eight to eleven clients, five or so of them for a wash: three towels.
	{ Name = "full_house", GoalText = "EVENT_FULL_HOUSE", InternalLogic = "SERVE_ITEM[env1_towel, 3]", GoalParts = 3,
	  Icon = "item_towel" },
}
