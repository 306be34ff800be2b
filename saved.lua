BGScene =
{
	Info =
	{
		BackgroundImg = "",
		Min = { 0.000000, 0.000000 },
		Max = { 0.600000, 0.700000 },
		Width = 2,
		Height = 1,
		TileSize = { 0.300000, 0.700000 },
		OrigWidth = 1000,
		OrigHeight = 500,
	},
	Background =
	{
		{
			Type = "softbody",
			Pos = { 0.400000, 0.400000 },
			Size = { 0.100000, 0.100000 },
			Dir = { 0.000000, 0.000000 },
			Sort = 0.000000,
			Rotation = 0.000000,
			ID = "jelly",
			Softbody = "jelly",
			Alpha = 0.500000,
			Additive = 0,
		},
		{
			Type = "pandecal",
			Pos = { 0.123456, 0.300000 },
			Size = { 0.200000, 0.100000 },
			Dir = { 0.050000, 0.000000 },
			Sort = -2.000000,
			Rotation = 12.500000,
			ID = "cloud",
			SpriteImg = "scenes/tile.png",
			Additive = 1,
			Alpha = 0.250000,
		},
	},
	Paths =
	{
		{
			ID = 7,
			Nodes =
			{
				{ 0.125000, 0.250000 }, 

				{ 0.500000, 0.750000 }, 

			},
		},
	},
	BackgroundTiles =
	{
		{
			Img = "scenes/tile.png",
			x = 0,
			y = 0,
			Rot = 1,
		},
		{
			Img = "scenes/tile.png",
			x = 1,
			y = 0,
			Rot = 0,
		},
	},
	Waypoints =
	{
		{
			Pos = { 0.300000, 0.600000 },
			ID = 5,
		},
	},
}
