WHST = {
	basic = {
		{ Type = "basic", x = 4, y = 30, },
		{ Type = "basic", x = 12, y = 30, },
	},
	queue_spot = {
		{ Type = "queue_spot", x = 10, y = 20, },
		{ Type = "queue_spot", x = 30, y = 20, },
	},
	exits = {
		{ Type = "exits", x = 0, y = 44, },
	},
	cutscene = {
		{ Type = "cutscene", x = 20, y = 10, },
		{ Type = "cutscene", x = 22, y = 10, },
		{ Type = "cutscene", x = 24, y = 10, },
	},
}
