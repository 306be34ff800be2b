-- The salon chapter "env1", in play order: opening day first, then four days in a growing salon.
Stages =
{
	{ Name = "STAGE_1", Index = 1, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 120, SpawnInterval = 15, MaxItems = 3, MaxItemsPerOrder = 2, MaxQueue = 3,
	  Score1Star = 30, Score2Star = 60, Score3Star = 100, Score4Star = 140, Score5Star = 180,
	  Customers = "single[1]", Actors = "self[0]", ServiceProps = "env1_wash_chair,env1_cashier", Event = "towel_rush" },
	-- Each later day adds to the salon: a hair-cut station (day 2), a nail table, the mouse and a
	-- double basin where pairs of friends are washed (day 3), a facial bed and the hair steamer
	-- (day 4), a make-up mirror and the fireplace (day 5).
	{ Name = "STAGE_2", Index = 2, LevelFile = "level/salon_02.lua", WaypointsFile = "level/salon_02_wp.lua",
	  Time = 90.0, Customers = "single[2]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_cashier" },
	{ Name = "STAGE_3", Index = 3, LevelFile = "level/salon_03.lua", WaypointsFile = "level/salon_03_wp.lua",
	  Customers = "single[2],granny[1],pair[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_cashier", HideDecos = "salon_tv" },
	{ Name = "STAGE_4", Index = 4, LevelFile = "level/salon_04.lua", WaypointsFile = "level/salon_04_wp.lua",
	  Time = 120.0, MaxQueue = 4, Customers = "single[2],granny[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_facial_bed,env1_cashier",
	  Event = "rush_hour" },
	{ Name = "STAGE_5", Index = 5, LevelFile = "level/salon_05.lua", WaypointsFile = "level/salon_05_wp.lua",
	  Time = 120.0, MaxQueue = 4, Customers = "single[2],granny[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_facilitator_haircut,env1_nail_table,env1_facial_bed,env1_makeup_mirror,env1_cashier" },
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
