HST =
{
	basic =
	{
		{
			Type = "basic",
			x = 19,
			y = 6,
		},
		{
			Type = "basic",
			x = 24,
			y = 10,
		},
		{
			Type = "basic",
			x = 7,
			y = 17,
		},
	},
	queue_spot =
	{
		{
			Type = "queue_spot",
			x = 18,
			y = 13,
		},
		{
			Type = "queue_spot",
			x = 5,
			y = 16,
		},
	},
	exits =
	{
		{
			Type = "exits",
			x = 5,
			y = 19,
		},
	},
	cutscene =
	{
		{
			Type = "cutscene",
			x = 3,
			y = 7,
		},
		{
			Type = "cutscene",
			x = 12,
			y = 11,
		},
		{
			Type = "cutscene",
			x = 22,
			y = 14,
		},
		{
			Type = "cutscene",
			x = 13,
			y = 17,
		},
		{
			Type = "cutscene",
			x = 17,
			y = 17,
		},
		{
			Type = "cutscene",
			x = 21,
			y = 17,
		},
	},
}
