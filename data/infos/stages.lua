-- The salon chapter "env1", in play order: opening day first, then four days in a growing salon.
-- The goals: easy plays Score1Star to Score3Star, normal Score2Star to Score4Star, hard
-- Score3Star to Score5Star; the first of them wins the day and opens the next. Each day asks a
-- little more than the one before. From day 2 on the first goals lie above what the hair
-- washes' mini-games give alone (minigames.lua): a star needs clients served. Normal's third
-- goal (Score4Star) asks for a quick, attentive player from day 2 on.
Stages =
{
	{ Name = "STAGE_1", Index = 1, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 120, SpawnInterval = 15, MaxItems = 3, MaxItemsPerOrder = 2, MaxQueue = 3,
	  Score1Star = 20, Score2Star = 30, Score3Star = 80, Score4Star = 170, Score5Star = 220,
	  Customers = "single[1]", Actors = "self[0]", ServiceProps = "env1_wash_chair,env1_cashier", Event = "towel_rush" },
	-- The mouse lives in the salon from day 1. Each later day adds to the salon: a hair-cut
	-- station (day 2), a nail table and a double basin where pairs of friends are washed (day 3),
	-- a facial bed and the hair steamer (day 4), a make-up mirror and the fireplace (day 5).
	-- From day 3 the supply shelves fill the wall under the television, so it is hidden; on day 5
	-- the fireplace hangs in the top left corner, where the plant stood, clear of the shelves.
	-- Every day has an event; each completed one gives a diamond for the back room. From day 3
	-- a "regular" may come straight for a treatment, mostly at the day's newest station; on days
	-- 4 and 5 about a third of the clients are regulars and they come every eight seconds (a
	-- regular's visit is a single treatment, so the day's work stays about what it was). The
	-- rest come for a wash, which both days' events count: enough of them come on every day for
	-- a player who serves everyone to complete the event.
	{ Name = "STAGE_2", Index = 2, LevelFile = "level/salon_02.lua", WaypointsFile = "level/salon_02_wp.lua",
	  Time = 120.0, SpawnInterval = 12, Customers = "single[2]", Actors = "self[0]",
	  Score1Star = 55, Score2Star = 65, Score3Star = 90, Score4Star = 200, Score5Star = 230,
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_cashier", Event = "first_cuts" },
	{ Name = "STAGE_3", Index = 3, LevelFile = "level/salon_03.lua", WaypointsFile = "level/salon_03_wp.lua",
	  Time = 120.0, SpawnInterval = 9, Customers = "single[2],granny[1],pair[1],regular[2]", Actors = "self[0]",
	  Score1Star = 60, Score2Star = 70, Score3Star = 100, Score4Star = 215, Score5Star = 240,
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_cashier", HideDecos = "salon_tv",
	  Event = "nail_day" },
	{ Name = "STAGE_4", Index = 4, LevelFile = "level/salon_04.lua", WaypointsFile = "level/salon_04_wp.lua",
	  Time = 120.0, SpawnInterval = 8, MaxQueue = 4, Customers = "single[4],granny[1],regular[2]", Actors = "self[0]",
	  Score1Star = 65, Score2Star = 75, Score3Star = 110, Score4Star = 220, Score5Star = 250,
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_facial_bed,env1_cashier",
	  HideDecos = "salon_tv", Event = "rush_hour" },
	{ Name = "STAGE_5", Index = 5, LevelFile = "level/salon_05.lua", WaypointsFile = "level/salon_05_wp.lua",
	  Time = 120.0, SpawnInterval = 8, MaxQueue = 4, Customers = "single[4],granny[1],regular[2]", Actors = "self[0]",
	  Score1Star = 75, Score2Star = 85, Score3Star = 120, Score4Star = 225, Score5Star = 260,
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_facial_bed,env1_makeup_mirror,env1_cashier",
	  HideDecos = "salon_tv", Event = "full_house" },
	-- The walking test: no index, so it is never part of the play order.
	{ Name = "salon_test", LevelFile = "levels/salon_test.lua", WaypointsFile = "levels/salon_test_wp.lua",
	  QueueDir = "up", MaxQueue = 4, Customers = "walkin[3],takeout[1]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register,takeout_counter", Time = 180, SpawnInterval = 20, MaxItems = 4,
	  MaxItemsPerOrder = 2, Score1Star = 50 },
	-- The developers' mini-game lab (cheat panel "Minigames", F8): one client seated at a table,
	-- nobody coming in, an hour on the clock; no index and no map node.
	{ Name = "minigame_lab", LevelFile = "level/minigame_lab.lua", WaypointsFile = "level/minigame_lab_wp.lua",
	  Time = 3600, NoSpawn = true, Actors = "self[0],customer[1]" },
}
