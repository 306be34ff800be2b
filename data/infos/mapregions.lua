-- The regions of the map: the salon's chapter (stages 1 to 3) and the spa (stages 4 and 5).
MapRegions =
{
	{ Name = "salon", MapFile = "level/map_salon.lua", RegionID = 1, MapMusicTheme = "main_theme",
	  IngameMusicTheme = "second_theme", FirstLevelID = 1, LastLevelID = 3 },
	{ Name = "spa", MapFile = "level/map_spa.lua", RegionID = 2, MapMusicTheme = "main_theme",
	  IngameMusicTheme = "second_theme", FirstLevelID = 4, LastLevelID = 5 },
}
