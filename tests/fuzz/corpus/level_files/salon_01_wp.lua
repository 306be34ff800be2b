HST =
{
	basic =
	{
		{
			Type = "basic",
			x = 21,
			y = 10,
		},
	},
	queue_spot =
	{
		{
			Type = "queue_spot",
			x = 27,
			y = 16,
		},
		{
			Type = "queue_spot",
			x = 6,
			y = 20,
		},
		{
			Type = "queue_spot",
			x = 36,
			y = 20,
		},
	},
	exits =
	{
		{
			Type = "exits",
			x = 6,
			y = 23,
		},
		{
			Type = "exits",
			x = 36,
			y = 23,
		},
	},
	cutscene =
	{
	},
}
