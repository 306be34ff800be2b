-- The salon chapter's map: one screen high, its picture as a single tile, and the nodes of
-- stages 1 to 3 along the pavement.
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
			Img = "level/map_salon.png",
			x = 0,
			y = 0,
			Rot = 0,
		},
	},
}
Waypoints =
{
	{
		Pos = { 0.120000, 0.800000 },
		ID = 1,
		Type = "Level",
	},
	{
		Pos = { 0.420000, 0.820000 },
		ID = 2,
		Type = "Level",
	},
	{
		Pos = { 0.720000, 0.650000 },
		ID = 3,
		Type = "Level",
	},
}
