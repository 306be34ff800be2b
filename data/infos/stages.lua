-- The three demo stages, in play order.
Stages =
{
	{ Name = "salon_1", Index = 1, LevelFile = "levels/salon.lvl", WaypointsFile = "levels/salon.wp",
	  Time = 90.0, Customers = "walkin[1]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register" },
	{ Name = "salon_2", Index = 2, LevelFile = "levels/salon.lvl", WaypointsFile = "levels/salon.wp",
	  Customers = "walkin[3],takeout[1]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register,takeout_counter", HideDecos = "tv" },
	{ Name = "salon_3", Index = 3, LevelFile = "levels/salon.lvl", WaypointsFile = "levels/salon.wp",
	  Time = 120.0, MaxQueue = 4, Customers = "walkin[2],takeout[2]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register,takeout_counter", Event = "rush_hour" },
	-- The walking test: no index, so it is never part of the play order.
	{ Name = "salon_test", LevelFile = "levels/salon_test.lua", WaypointsFile = "levels/salon_test_wp.lua",
	  QueueDir = "up", MaxQueue = 4, Customers = "walkin[3],takeout[1]", Actors = "self[1],assistant[2]",
	  ServiceProps = "wash_table,register,takeout_counter", Time = 180, SpawnInterval = 20, MaxItems = 4,
	  MaxItemsPerOrder = 2, Score1Star = 50 },
}
