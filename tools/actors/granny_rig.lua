-- The elderly client's body (granny_rig): a little shorter and rounder than the guests, in a
-- cardigan, her hair in a bun. Pixels from the feet, y down (guest_rig.lua explains the parts).
-- The hair is one part, "hair01", tinted with her hair colour and swapped for the "hair02"
-- pictures (a set of curls) when her hair is restyled; its pictures are drawn in greys.
Rig =
{
	Base = "granny_base",
	Parts =
	{
		{ Name = "leg_l", Texture = "guest_leg", Size = { 14, 40 }, Pivot = { 7, 3 }, At = { -8, -36 }, Sort = 1 },
		{ Name = "leg_r", Texture = "guest_leg", Size = { 14, 40 }, Pivot = { 7, 3 }, At = { 8, -36 }, Sort = 1 },
		{ Name = "torso", Texture = "granny_torso", Size = { 44, 36 }, Pivot = { 22, 36 }, At = { 0, -32 }, Sort = 2, Upper = true },
		{ Name = "arm_l", Texture = "guest_arm", Size = { 10, 30 }, Pivot = { 5, 4 }, At = { -23, -64 }, Sort = 3, Upper = true },
		{ Name = "arm_r", Texture = "guest_arm", Size = { 10, 30 }, Pivot = { 5, 4 }, At = { 23, -64 }, Sort = 3, Upper = true },
		{ Name = "head", Texture = "guest_head_front", Size = { 38, 38 }, Pivot = { 19, 36 }, At = { 0, -66 }, Sort = 4, Upper = true },
		{ Name = "hair01", Texture = "granny_hair01_front", Size = { 44, 40 }, Pivot = { 22, 44 }, At = { 0, -66 }, Sort = 5, Upper = true },
	},
	Facings =
	{
		backface = { Textures = { head = "guest_head_back", hair01 = "granny_hair01_back" }, Sort = { arm_l = 1.5, arm_r = 1.5 } },
		rightface = {
			Textures = { head = "guest_head_side", hair01 = "granny_hair01_side" },
			At = { arm_l = { -3, -64 }, arm_r = { 3, -64 }, leg_l = { -3, -36 }, leg_r = { 3, -36 } },
			Sort = { arm_l = 0.5, leg_l = 0.8 },
			Width = { torso = 0.7 },
		},
	},
	Motions = "moves/people.lua",
}
