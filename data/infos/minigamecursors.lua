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
	-- The face mask: the spatula while painting (its blade under the pointer), the hand over a slice.
	{ Name = "mg_spatula" },
	{ Name = "mg_spatula1", OffsetX = 0, OffsetY = 11 },
	{ Name = "mg_spatula2" },
	-- The nail file touches with its top, the vials' pipette (one frame per flask) drips from its tip.
	{ Name = "mg_nail_file", OffsetX = 0, OffsetY = 30 },
	{ Name = "mg_pipette", OffsetX = 0, OffsetY = -30 },
	{ Name = "mg_pipette1", OffsetX = 0, OffsetY = -30 },
	{ Name = "mg_pipette2", OffsetX = 0, OffsetY = -30 },
	{ Name = "mg_pipette3", OffsetX = 0, OffsetY = -30 },
	-- The make-up table's powder brush touches with its bristles' tip.
	{ Name = "mg_makeup_brush", OffsetX = 0, OffsetY = 29 },
	-- The hair cut's scissors, open and snapping shut: the hot spot is the blades' pivot.
	{ Name = "mg_scissors" },
	{ Name = "mg_scissors1" },
	{ Name = "mg_scissors2" },
}
