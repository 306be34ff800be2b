-- Hearts burst from the middle of the stage, pink when they are born and white as they fade,
-- while a ring of sparkles circles them and turns into stars at frame 60. Positions are
-- relative to the screen centre; the entry loops, and every property keeps its last key.
ParticleCutscene =
{
	Settings =
	{
		Looping = 1,
	},
	Particles =
	{
		{
			Name = "hearts",
			MaxC = 60,
			Lifespan = { 0.900000, 1.500000 },
			UniformSize = 0,
			SquareSize = 1,
			IsAdditive = 0,
			Rotating = 1,
			Timeline =
			{
				{ Name = "Pos", Values = { { Frame = 0, Value = { 0.000000, 0.030000 } } } },
				{ Name = "Size", Values = { { Frame = 0, Value = { 0.040000, 0.040000 } } } },
				{ Name = "Texture", Values = { { Frame = 0, Value = "cutscene_img/part_heart.png" } } },
				{ Name = "PartSize", Values = { { Frame = 0, Value = { 0.700000, 1.300000 } } } },
				{ Name = "InitialForce", Values = {
					{ Frame = 0, Value = 0.320000, Easing = "quad[out]" },
					{ Frame = 45, Value = 0.180000 },
				} },
				{ Name = "DirRandom", Values = { { Frame = 0, Value = 180.000000 } } },
				{ Name = "Gravity", Values = { { Frame = 0, Value = { 0.000000, 0.120000 } } } },
				{ Name = "ColorStart", Values = { { Frame = 0, Value = { 1.000000, 0.420000, 0.680000, 1.000000 } } } },
				{ Name = "ColorMid", Values = { { Frame = 0, Value = { 1.000000, 0.720000, 0.860000, 0.950000 } } } },
				{ Name = "ColorEnd", Values = { { Frame = 0, Value = { 1.000000, 1.000000, 1.000000, 0.000000 } } } },
			},
			Source =
			{
				Type = "burst_sphere",
			},
		},
		{
			Name = "sparkles",
			MaxC = 40,
			Lifespan = { 0.500000, 0.800000 },
			UniformSize = 0,
			SquareSize = 1,
			IsAdditive = 1,
			Rotating = 1,
			Timeline =
			{
				{ Name = "Pos", Values = { { Frame = 0, Value = { 0.000000, 0.030000 } } } },
				{ Name = "Size", Values = {
					{ Frame = 0, Value = { 0.180000, 0.180000 }, Easing = "sine[inout]" },
					{ Frame = 60, Value = { 0.240000, 0.240000 } },
				} },
				{ Name = "Texture", Values = {
					{ Frame = 0, Value = "cutscene_img/part_sparkle.png" },
					{ Frame = 60, Value = "cutscene_img/part_star.png" },
				} },
				{ Name = "PartSize", Values = { { Frame = 0, Value = { 0.900000, 0.200000 } } } },
				{ Name = "InitialForce", Values = { { Frame = 0, Value = 0.020000 } } },
				{ Name = "DirRandom", Values = { { Frame = 0, Value = 180.000000 } } },
				{ Name = "ColorStart", Values = {
					{ Frame = 0, Value = { 1.000000, 0.850000, 0.950000, 1.000000 } },
					{ Frame = 60, Value = { 1.000000, 0.950000, 0.700000, 1.000000 } },
				} },
				{ Name = "ColorEnd", Values = { { Frame = 0, Value = { 1.000000, 1.000000, 1.000000, 0.000000 } } } },
			},
			Source =
			{
				Type = "unit_sphere",
			},
		},
	},
}
