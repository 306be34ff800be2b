-- The mini-games' cursors: the hot spot's offset from the picture's corner, in pixels.
MinigameCursors =
{
	{ Name = "sponge", OffsetX = 12, OffsetY = 12 },
	{ Name = "scissors", OffsetX = 4, OffsetY = 30 },
	{ Name = "brush", OffsetX = 2, OffsetY = 28 },
	{ Name = "spatula", OffsetX = 6, OffsetY = 26 },
	{ Name = "hand" },
}
