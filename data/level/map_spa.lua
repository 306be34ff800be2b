-- The spa chapter's map: the node of stage 4 at the end of the garden path.
BG =
{
	Info =
	{
		BackgroundImg = "",
		Min = { 0.000000, 0.000000 },
		Max = { 1.000000, 1.000000 },
		Width = 1,
		Height = 1,
		TileSize = { 1.000000, 1.000000 },
		OrigWidth = 1366,
		OrigHeight = 768,
	},
	Background =
	{
	},
	Paths =
	{
	},
	BackgroundTiles =
	{
		{
			Img = "level/map_spa.png",
			x = 0,
			y = 0,
			Rot = 0,
		},
	},
}
Waypoints =
{
	{
		Pos = { 0.300000, 0.780000 },
		ID = 4,
		Type = "Level",
	},
	{
		Pos = { 0.620000, 0.700000 },
		ID = 5,
		Type = "Level",
	},
}
