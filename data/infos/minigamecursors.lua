-- The mini-games' cursors: the hot spot's offset from the picture's corner, in pixels.
MinigameCursors =
{
	{ Name = "sponge", OffsetX = 12, OffsetY = 12 },
	{ Name = "scissors", OffsetX = 4, OffsetY = 30 },
	{ Name = "brush", OffsetX = 2, OffsetY = 28 },
	{ Name = "spatula", OffsetX = 6, OffsetY = 26 },
	{ Name = "hand" },
	-- The sponge idle and rubbing, the nail brush: the hot spot is the picture's centre.
	{ Name = "mg_sponge" },
	{ Name = "mg_sponge1" },
	{ Name = "mg_sponge2" },
	{ Name = "mg_nail_brush", OffsetX = 0, OffsetY = -24 },
	-- The hair cut's scissors, open and snapping shut: the hot spot is the blades' pivot.
	{ Name = "mg_scissors" },
	{ Name = "mg_scissors1" },
	{ Name = "mg_scissors2" },
}
