-- The salon chapter "env1", in play order: opening day first, then four that reuse its level.
Stages =
{
	{ Name = "STAGE_1", Index = 1, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 120, SpawnInterval = 15, MaxItems = 3, MaxItemsPerOrder = 2, MaxQueue = 3,
	  Score1Star = 30, Score2Star = 60, Score3Star = 100, Score4Star = 140, Score5Star = 180,
	  Customers = "single[1]", Actors = "self[0]", ServiceProps = "env1_wash_chair,env1_cashier", Event = "towel_rush" },
	{ Name = "STAGE_2", Index = 2, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 90.0, Customers = "single[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_cashier" },
	{ Name = "STAGE_3", Index = 3, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Customers = "single[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_cashier", HideDecos = "salon_tv" },
	{ Name = "STAGE_4", Index = 4, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 120.0, MaxQueue = 4, Customers = "single[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_cashier", Event = "rush_hour" },
	{ Name = "STAGE_5", Index = 5, LevelFile = "level/salon_01.lua", WaypointsFile = "level/salon_01_wp.lua",
	  Time = 120.0, MaxQueue = 4, Customers = "single[1]", Actors = "self[0]",
	  ServiceProps = "env1_wash_chair,env1_cashier" },
	-- The walking test: no index, so it is never part of the play order.
	{ Name = "salon_test", LevelFile = "levels/salon_test.lua", WaypointsFile = "levels/salon_test_wp.lua",
	  QueueDir = "up", MaxQueue = 4, Customers = "walkin[3],takeout[1]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register,takeout_counter", Time = 180, SpawnInterval = 20, MaxItems = 4,
	  MaxItemsPerOrder = 2, Score1Star = 50 },
}
