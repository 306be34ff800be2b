LHST =
{
	Config =
	{
		Width = 20,
		Height = 12,
		BG = "salon_bg",
	},
	Tiles =
	{
		{
			x = 3,
			y = 4,
			Data = "wall",
		},
		{
			x = 19,
			y = 11,
			Data = "floor",
		},
	},
	Objs =
	{
		{
			Group = "window",
			Type = "PROP",
			Data = "table",
			x = 5,
			y = 6,
			YOffset = 0.000000,
			XOffset = 0.010000,
		},
		{
			Type = "base",
			Data = "plant",
			x = 1,
			y = 1,
		},
	},
}
