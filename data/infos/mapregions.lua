-- The regions of the map: one, holding all four stages.
MapRegions =
{
	{ Name = "downtown", MapFile = "maps/downtown.lvl", RegionID = 1, MapMusicTheme = "main_theme",
	  IngameMusicTheme = "second_theme", FirstLevelID = 1, LastLevelID = 4 },
}
