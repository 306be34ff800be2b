PHST = {
	Objs = {
		{
			Group = "extra",
			Type = "PROP",
			Data = "plant",
			x = 5,
			y = 6,
			YOffset = 0.000000,
			XOffset = 0.000000,
		},
		{
			Type = "prop",
			Data = "plant",
		},
	},
	Tiles = {
		{
			x = 3,
			y = 4,
			Data = "rug",
		},
		{
			x = 66,
			y = -1,
			Data = "wall",
		},
	}
}
