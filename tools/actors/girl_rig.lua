-- The young clients' body (girl_rig): the guests' build with a blouse and longer hair.
-- Pixels from the feet, y down (guest_rig.lua explains the parts). The hair is one part,
-- "hair01": the game tints it with the client's hair colour and swaps its pictures for the
-- "hair02" ones when her hair is restyled, so every hair picture comes in both styles and
-- is drawn in greys.
Rig =
{
	Base = "girl_base",
	Parts =
	{
		{ Name = "leg_l", Texture = "guest_leg", Size = { 14, 44 }, Pivot = { 7, 3 }, At = { -7, -40 }, Sort = 1 },
		{ Name = "leg_r", Texture = "guest_leg", Size = { 14, 44 }, Pivot = { 7, 3 }, At = { 7, -40 }, Sort = 1 },
		{ Name = "torso", Texture = "girl_torso", Size = { 38, 36 }, Pivot = { 19, 36 }, At = { 0, -36 }, Sort = 2, Upper = true },
		{ Name = "arm_l", Texture = "guest_arm", Size = { 10, 32 }, Pivot = { 5, 4 }, At = { -21, -68 }, Sort = 3, Upper = true },
		{ Name = "arm_r", Texture = "guest_arm", Size = { 10, 32 }, Pivot = { 5, 4 }, At = { 21, -68 }, Sort = 3, Upper = true },
		{ Name = "head", Texture = "guest_head_front", Size = { 38, 38 }, Pivot = { 19, 36 }, At = { 0, -70 }, Sort = 4, Upper = true },
		{ Name = "hair01", Texture = "girl_hair01_front", Size = { 44, 40 }, Pivot = { 22, 42 }, At = { 0, -70 }, Sort = 5, Upper = true },
	},
	Facings =
	{
		backface = { Textures = { head = "guest_head_back", hair01 = "girl_hair01_back" }, Sort = { arm_l = 1.5, arm_r = 1.5 } },
		rightface = {
			Textures = { head = "guest_head_side", hair01 = "girl_hair01_side" },
			At = { arm_l = { -3, -68 }, arm_r = { 3, -68 }, leg_l = { -3, -40 }, leg_r = { 3, -40 } },
			Sort = { arm_l = 0.5, leg_l = 0.8 },
			Width = { torso = 0.7 },
		},
	},
	Motions = "moves/people.lua",
}
