HST =
{
	basic =
	{
		{
			Type = "basic",
			x = 21,
			y = 11,
		},
	},
	queue_spot =
	{
		{
			Type = "queue_spot",
			x = 12,
			y = 19,
		},
		{
			Type = "queue_spot",
			x = 18,
			y = 19,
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
			x = 37,
			y = 23,
		},
	},
	cutscene =
	{
	},
}
