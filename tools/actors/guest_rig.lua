-- The customers' body (guest_rig): rounder and a little shorter than the stylist, about 112
-- pixels tall.
-- Pixels from the feet, y down. Each part is one picture on a quad that turns about its pivot
-- (pixels from the picture's top left corner); At is where the pivot rests. Upper parts ride on
-- a key's Lift, the body bobbing over the legs. The hair turns about the head's pivot, so the
-- two move as one.
Rig =
{
	Base = "guest_base",
	Parts =
	{
		{ Name = "leg_l", Texture = "guest_leg", Size = { 14, 44 }, Pivot = { 7, 3 }, At = { -8, -40 }, Sort = 1 },
		{ Name = "leg_r", Texture = "guest_leg", Size = { 14, 44 }, Pivot = { 7, 3 }, At = { 8, -40 }, Sort = 1 },
		{ Name = "torso", Texture = "guest_torso", Size = { 40, 36 }, Pivot = { 20, 36 }, At = { 0, -36 }, Sort = 2, Upper = true },
		{ Name = "arm_l", Texture = "guest_arm", Size = { 10, 32 }, Pivot = { 5, 4 }, At = { -22, -68 }, Sort = 3, Upper = true },
		{ Name = "arm_r", Texture = "guest_arm", Size = { 10, 32 }, Pivot = { 5, 4 }, At = { 22, -68 }, Sort = 3, Upper = true },
		{ Name = "head", Texture = "guest_head_front", Size = { 38, 38 }, Pivot = { 19, 36 }, At = { 0, -70 }, Sort = 4, Upper = true },
		{ Name = "hair", Texture = "guest_hair_front", Size = { 44, 26 }, Pivot = { 22, 42 }, At = { 0, -70 }, Sort = 5, Upper = true },
	},
	-- What changes with the facing: from behind the arms pass behind the body; from the side
	-- the limbs sit close together, the far ones behind, and the body is narrower.
	Facings =
	{
		backface = { Textures = { head = "guest_head_back", hair = "guest_hair_back" }, Sort = { arm_l = 1.5, arm_r = 1.5 } },
		rightface = {
			Textures = { head = "guest_head_side", hair = "guest_hair_side" },
			At = { arm_l = { -3, -68 }, arm_r = { 3, -68 }, leg_l = { -3, -40 }, leg_r = { 3, -40 } },
			Sort = { arm_l = 0.5, leg_l = 0.8 },
			Width = { torso = 0.7 },
		},
	},
	-- The animations and moods: moves/people.lua.
	Motions = "moves/people.lua",
}
