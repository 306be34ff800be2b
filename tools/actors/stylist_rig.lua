-- The stylist's body (stylist_rig): a slim figure about 125 pixels tall.
-- Pixels from the feet, y down. Each part is one picture on a quad that turns about its pivot
-- (pixels from the picture's top left corner); At is where the pivot rests. Upper parts ride on
-- a key's Lift, the body bobbing over the legs. The hair turns about the head's pivot, so the
-- two move as one.
Rig =
{
	Base = "stylist_base",
	Parts =
	{
		{ Name = "leg_l", Texture = "stylist_leg", Size = { 14, 50 }, Pivot = { 7, 3 }, At = { -7, -46 }, Sort = 1 },
		{ Name = "leg_r", Texture = "stylist_leg", Size = { 14, 50 }, Pivot = { 7, 3 }, At = { 7, -46 }, Sort = 1 },
		{ Name = "torso", Texture = "stylist_torso", Size = { 36, 44 }, Pivot = { 18, 44 }, At = { 0, -42 }, Sort = 2, Upper = true },
		{ Name = "arm_l", Texture = "stylist_arm", Size = { 10, 38 }, Pivot = { 5, 4 }, At = { -20, -82 }, Sort = 3, Upper = true },
		{ Name = "arm_r", Texture = "stylist_arm", Size = { 10, 38 }, Pivot = { 5, 4 }, At = { 20, -82 }, Sort = 3, Upper = true },
		{ Name = "head", Texture = "stylist_head_front", Size = { 34, 36 }, Pivot = { 17, 34 }, At = { 0, -84 }, Sort = 4, Upper = true },
		{ Name = "hair", Texture = "stylist_hair_front", Size = { 40, 26 }, Pivot = { 20, 40 }, At = { 0, -84 }, Sort = 5, Upper = true },
	},
	-- What changes with the facing: from behind the arms pass behind the body; from the side
	-- the limbs sit close together, the far ones behind, and the body is narrower.
	Facings =
	{
		backface = { Textures = { head = "stylist_head_back", hair = "stylist_hair_back" }, Sort = { arm_l = 1.5, arm_r = 1.5 } },
		rightface = {
			Textures = { head = "stylist_head_side", hair = "stylist_hair_side" },
			At = { arm_l = { -3, -82 }, arm_r = { 3, -82 }, leg_l = { -3, -46 }, leg_r = { 3, -46 } },
			Sort = { arm_l = 0.5, leg_l = 0.8 },
			Width = { torso = 0.7 },
		},
	},
	-- The animations and moods: moves/people.lua.
	Motions = "moves/people.lua",
}
