HST =
{
	basic =
	{
		{
			Type = "basic",
			x = 7,
			y = 2,
		},
		{
			Type = "basic",
			x = 3,
			y = 5,
		},
	},
	queue_spot =
	{
	},
	exits =
	{
		{
			Type = "exits",
			x = 5,
			y = 7,
		},
	},
	cutscene =
	{
	},
}
