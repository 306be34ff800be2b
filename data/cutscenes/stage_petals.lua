-- Petals drift across the stage in a light wind from the left: small pale petals far back and
-- whole blossoms near the front, the near layer drifting and falling faster.
SnowVFX =
{
	Speed = 0.300000,
	PreInit = 1,
	WindDir = { 0.220000, 0.040000 },
	WindRand = 0.250000,
	WindBaseForce = 0.111803,
	Layers =
	{
		{
			Max = 28,
			Texture = "cutscene_img/part_petal.png",
			Distance = { 0.300000, 0.600000 },
		},
		{
			Max = 14,
			Texture = "cutscene_img/part_blossom.png",
			Distance = { 0.750000, 1.000000 },
		},
	},
}
