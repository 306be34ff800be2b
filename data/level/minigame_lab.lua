HST =
{
	Config =
	{
		Width = 12,
		Height = 8,
		BG = "level/salon_01_floor.png",
	},
	Tiles =
	{
		{
			x = 0,
			y = 0,
			Data = "wall",
		},
		{
			x = 1,
			y = 0,
			Data = "wall",
		},
		{
			x = 2,
			y = 0,
			Data = "wall",
		},
		{
			x = 3,
			y = 0,
			Data = "wall",
		},
		{
			x = 4,
			y = 0,
			Data = "wall",
		},
		{
			x = 5,
			y = 0,
			Data = "wall",
		},
		{
			x = 6,
			y = 0,
			Data = "wall",
		},
		{
			x = 7,
			y = 0,
			Data = "wall",
		},
		{
			x = 8,
			y = 0,
			Data = "wall",
		},
		{
			x = 9,
			y = 0,
			Data = "wall",
		},
		{
			x = 10,
			y = 0,
			Data = "wall",
		},
		{
			x = 11,
			y = 0,
			Data = "wall",
		},
		{
			x = 0,
			y = 1,
			Data = "wall",
		},
		{
			x = 1,
			y = 1,
			Data = "floor",
		},
		{
			x = 2,
			y = 1,
			Data = "floor",
		},
		{
			x = 3,
			y = 1,
			Data = "floor",
		},
		{
			x = 4,
			y = 1,
			Data = "floor",
		},
		{
			x = 5,
			y = 1,
			Data = "floor",
		},
		{
			x = 6,
			y = 1,
			Data = "floor",
		},
		{
			x = 7,
			y = 1,
			Data = "floor",
		},
		{
			x = 8,
			y = 1,
			Data = "floor",
		},
		{
			x = 9,
			y = 1,
			Data = "floor",
		},
		{
			x = 10,
			y = 1,
			Data = "floor",
		},
		{
			x = 11,
			y = 1,
			Data = "wall",
		},
		{
			x = 0,
			y = 2,
			Data = "wall",
		},
		{
			x = 1,
			y = 2,
			Data = "floor",
		},
		{
			x = 2,
			y = 2,
			Data = "floor",
		},
		{
			x = 3,
			y = 2,
			Data = "floor",
		},
		{
			x = 4,
			y = 2,
			Data = "floor",
		},
		{
			x = 5,
			y = 2,
			Data = "floor",
		},
		{
			x = 6,
			y = 2,
			Data = "floor",
		},
		{
			x = 7,
			y = 2,
			Data = "floor",
		},
		{
			x = 8,
			y = 2,
			Data = "floor",
		},
		{
			x = 9,
			y = 2,
			Data = "floor",
		},
		{
			x = 10,
			y = 2,
			Data = "floor",
		},
		{
			x = 11,
			y = 2,
			Data = "wall",
		},
		{
			x = 0,
			y = 3,
			Data = "wall",
		},
		{
			x = 1,
			y = 3,
			Data = "floor",
		},
		{
			x = 2,
			y = 3,
			Data = "floor",
		},
		{
			x = 3,
			y = 3,
			Data = "floor",
		},
		{
			x = 4,
			y = 3,
			Data = "blocked",
		},
		{
			x = 5,
			y = 3,
			Data = "floor",
		},
		{
			x = 6,
			y = 3,
			Data = "floor",
		},
		{
			x = 7,
			y = 3,
			Data = "floor",
		},
		{
			x = 8,
			y = 3,
			Data = "floor",
		},
		{
			x = 9,
			y = 3,
			Data = "floor",
		},
		{
			x = 10,
			y = 3,
			Data = "floor",
		},
		{
			x = 11,
			y = 3,
			Data = "wall",
		},
		{
			x = 0,
			y = 4,
			Data = "wall",
		},
		{
			x = 1,
			y = 4,
			Data = "floor",
		},
		{
			x = 2,
			y = 4,
			Data = "floor",
		},
		{
			x = 3,
			y = 4,
			Data = "floor",
		},
		{
			x = 4,
			y = 4,
			Data = "floor",
		},
		{
			x = 5,
			y = 4,
			Data = "floor",
		},
		{
			x = 6,
			y = 4,
			Data = "floor",
		},
		{
			x = 7,
			y = 4,
			Data = "floor",
		},
		{
			x = 8,
			y = 4,
			Data = "floor",
		},
		{
			x = 9,
			y = 4,
			Data = "floor",
		},
		{
			x = 10,
			y = 4,
			Data = "floor",
		},
		{
			x = 11,
			y = 4,
			Data = "wall",
		},
		{
			x = 0,
			y = 5,
			Data = "wall",
		},
		{
			x = 1,
			y = 5,
			Data = "floor",
		},
		{
			x = 2,
			y = 5,
			Data = "floor",
		},
		{
			x = 3,
			y = 5,
			Data = "floor",
		},
		{
			x = 4,
			y = 5,
			Data = "floor",
		},
		{
			x = 5,
			y = 5,
			Data = "floor",
		},
		{
			x = 6,
			y = 5,
			Data = "floor",
		},
		{
			x = 7,
			y = 5,
			Data = "floor",
		},
		{
			x = 8,
			y = 5,
			Data = "floor",
		},
		{
			x = 9,
			y = 5,
			Data = "floor",
		},
		{
			x = 10,
			y = 5,
			Data = "floor",
		},
		{
			x = 11,
			y = 5,
			Data = "wall",
		},
		{
			x = 0,
			y = 6,
			Data = "wall",
		},
		{
			x = 1,
			y = 6,
			Data = "floor",
		},
		{
			x = 2,
			y = 6,
			Data = "floor",
		},
		{
			x = 3,
			y = 6,
			Data = "floor",
		},
		{
			x = 4,
			y = 6,
			Data = "floor",
		},
		{
			x = 5,
			y = 6,
			Data = "floor",
		},
		{
			x = 6,
			y = 6,
			Data = "floor",
		},
		{
			x = 7,
			y = 6,
			Data = "floor",
		},
		{
			x = 8,
			y = 6,
			Data = "floor",
		},
		{
			x = 9,
			y = 6,
			Data = "floor",
		},
		{
			x = 10,
			y = 6,
			Data = "floor",
		},
		{
			x = 11,
			y = 6,
			Data = "wall",
		},
		{
			x = 0,
			y = 7,
			Data = "wall",
		},
		{
			x = 1,
			y = 7,
			Data = "wall",
		},
		{
			x = 2,
			y = 7,
			Data = "wall",
		},
		{
			x = 3,
			y = 7,
			Data = "wall",
		},
		{
			x = 4,
			y = 7,
			Data = "wall",
		},
		{
			x = 5,
			y = 7,
			Data = "floor",
		},
		{
			x = 6,
			y = 7,
			Data = "wall",
		},
		{
			x = 7,
			y = 7,
			Data = "wall",
		},
		{
			x = 8,
			y = 7,
			Data = "wall",
		},
		{
			x = 9,
			y = 7,
			Data = "wall",
		},
		{
			x = 10,
			y = 7,
			Data = "wall",
		},
		{
			x = 11,
			y = 7,
			Data = "wall",
		},
	},
	Objs =
	{
		{
			Group = "GroupA",
			Type = "PROP",
			Data = "env1_facial_bed",
			x = 4,
			y = 3,
			YOffset = 0.000000,
			XOffset = 0.000000,
		},
		{
			Group = "GroupA",
			Type = "PROP",
			Data = "chair",
			x = 4,
			y = 5,
			YOffset = 0.000000,
			XOffset = 0.000000,
		},
	},
}
