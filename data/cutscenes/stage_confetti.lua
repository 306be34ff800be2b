-- Confetti bursts from a strip below the stage's middle every two seconds: two groups of paper
-- strips, pink-and-white and gold-and-mint, thrown up and falling back spinning.
Part2D =
{
	{
		Image = "cutscene_img/part_confetti.png",
		MaxC = 50,
		Additive = 0,
		LockRect = 0,
		LockSize = 1,
		FuzzyBirth = { 0.010000, 0.010000 },
		SizeFromMin = { 0.010000, 0.006000 },
		SizeFromMax = { 0.016000, 0.009000 },
		Lifespan = { 1.400000, 1.900000 },
		MinSpeed = { -0.320000, -0.750000 },
		MaxSpeed = { 0.320000, -0.420000 },
		Offset = { 0.000000, 0.000000 },
		StretchSpeed = 0.000000,
		MinSpeedMag = -1.000000,
		GenRate = 0.016667,
		IsSecondary = 0,
		TriggerIndex = -1,
		Color =
		{
			{ 1.000000, 0.450000, 0.700000, 1.000000 },
			{ 1.000000, 0.800000, 0.900000, 1.000000 },
			{ 1.000000, 1.000000, 1.000000, 0.000000 },
		},
		Forces =
		{
			{
				Type = "linear",
				Force = { 0.000000, 0.650000 },
			},
		},
	},
	{
		Image = "cutscene_img/part_confetti.png",
		MaxC = 40,
		Additive = 0,
		LockRect = 0,
		LockSize = 1,
		FuzzyBirth = { 0.010000, 0.010000 },
		SizeFromMin = { 0.008000, 0.005000 },
		SizeFromMax = { 0.013000, 0.008000 },
		Lifespan = { 1.200000, 1.700000 },
		MinSpeed = { -0.260000, -0.680000 },
		MaxSpeed = { 0.260000, -0.380000 },
		Offset = { 0.000000, 0.000000 },
		StretchSpeed = 0.000000,
		MinSpeedMag = -1.000000,
		GenRate = 0.016667,
		IsSecondary = 0,
		TriggerIndex = -1,
		Color =
		{
			{ 1.000000, 0.850000, 0.300000, 1.000000 },
			{ 0.550000, 0.950000, 0.800000, 1.000000 },
			{ 0.550000, 0.950000, 0.800000, 0.000000 },
		},
		Forces =
		{
			{
				Type = "linear",
				Force = { 0.000000, 0.600000 },
			},
		},
	},
}
VFXP2DEmitter =
{
	Type = "burst",
	GenTimeLim = 2.000000,
	GenMin = { 0.420000, 0.620000 },
	GenMax = { 0.580000, 0.660000 },
}
