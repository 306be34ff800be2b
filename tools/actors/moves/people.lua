-- The moves the actor rigs share: the animations an actor asks for and the moods that tint and
-- quicken them. A rig names this file as its Motions and may still bring its own.
Motions =
{
	-- Facing frontface and backface use Keys; rightface uses SideKeys when it has them. Every
	-- animation loops: the last key runs back into the first. A Pose goes last in the full name,
	-- after the mood, as a seated actor asks for it: idle1 with Pose "sitting" under the mood happy
	-- is frontface_idle1_happy_sitting. The hair moves with the head, whether a rig names its part
	-- "hair" or, tinted and restyled by the game, "hair01".
	Animations =
	{
		-- Breathing: the chest swells and the head and arms rise with it.
		{ Name = "idle1", Frames = 12, Fps = 8, Keys = {
			{ Frame = 0 },
			{ Frame = 6, torso = { SY = 1.05 }, head = { Y = -2 }, hair = { Y = -2 }, hair01 = { Y = -2 },
			  arm_l = { Y = -1.5, Rot = 3 }, arm_r = { Y = -1.5, Rot = -3 } },
		} },
		-- Seen from the front or back the feet lift in turn; from the side the legs swing.
		{ Name = "walk", Frames = 8, Fps = 12, Keys = {
			{ Frame = 0, leg_l = { Y = -6, SY = 0.88 }, arm_l = { Rot = 12 }, arm_r = { Rot = 4 } },
			{ Frame = 2, Lift = -2 },
			{ Frame = 4, leg_r = { Y = -6, SY = 0.88 }, arm_l = { Rot = -4 }, arm_r = { Rot = -12 } },
			{ Frame = 6, Lift = -2 },
		}, SideKeys = {
			{ Frame = 0, leg_l = { Rot = 28 }, leg_r = { Rot = -28 }, arm_l = { Rot = -24 }, arm_r = { Rot = 24 } },
			{ Frame = 2, Lift = -2.5 },
			{ Frame = 4, leg_l = { Rot = -28 }, leg_r = { Rot = 28 }, arm_l = { Rot = 24 }, arm_r = { Rot = -24 } },
			{ Frame = 6, Lift = -2.5 },
		} },
		-- Nodding while a hand makes the point.
		{ Name = "talk", Frames = 8, Fps = 10, Keys = {
			{ Frame = 0, arm_r = { Rot = -10 } },
			{ Frame = 2, head = { Rot = 5, Y = -1 }, hair = { Rot = 5, Y = -1 }, hair01 = { Rot = 5, Y = -1 }, arm_r = { Rot = -35 } },
			{ Frame = 4, head = { Rot = -3 }, hair = { Rot = -3 }, hair01 = { Rot = -3 }, arm_r = { Rot = -15 } },
			{ Frame = 6, head = { Rot = 4, Y = -1 }, hair = { Rot = 4, Y = -1 }, hair01 = { Rot = 4, Y = -1 }, arm_r = { Rot = -40 } },
		} },
		-- The right arm up, the hand swinging to and fro.
		{ Name = "wave", Frames = 12, Fps = 10, Keys = {
			{ Frame = 0, arm_r = { Rot = -140 }, head = { Rot = 2 }, hair = { Rot = 2 }, hair01 = { Rot = 2 } },
			{ Frame = 3, arm_r = { Rot = -168 }, head = { Rot = 5 }, hair = { Rot = 5 }, hair01 = { Rot = 5 }, Lift = -1 },
			{ Frame = 6, arm_r = { Rot = -140 }, head = { Rot = 2 }, hair = { Rot = 2 }, hair01 = { Rot = 2 } },
			{ Frame = 9, arm_r = { Rot = -168 }, head = { Rot = 5 }, hair = { Rot = 5 }, hair01 = { Rot = 5 }, Lift = -1 },
		} },
		-- Work over a customer or a station: both hands busy in turn at chest height.
		{ Name = "work", Frames = 8, Fps = 10, Keys = {
			{ Frame = 0, arm_l = { Rot = 70 }, arm_r = { Rot = -50 } },
			{ Frame = 2, arm_l = { Rot = 55, Y = -2 }, arm_r = { Rot = -70, Y = -1 }, Lift = -1 },
			{ Frame = 4, arm_l = { Rot = 50 }, arm_r = { Rot = -75 } },
			{ Frame = 6, arm_l = { Rot = 70, Y = -1 }, arm_r = { Rot = -55, Y = -2 }, Lift = -1 },
		} },
		-- Hands full: both arms open out at the sides and the head tips, then back.
		{ Name = "shrug", Frames = 10, Fps = 10, Keys = {
			{ Frame = 0 },
			{ Frame = 3, arm_l = { Rot = 38, Y = -2 }, arm_r = { Rot = -38, Y = -2 }, head = { Rot = 7, Y = 1 },
			  hair = { Rot = 7, Y = 1 }, hair01 = { Rot = 7, Y = 1 }, torso = { SY = 0.97 } },
			{ Frame = 7, arm_l = { Rot = 38, Y = -2 }, arm_r = { Rot = -38, Y = -2 }, head = { Rot = 7, Y = 1 },
			  hair = { Rot = 7, Y = 1 }, hair01 = { Rot = 7, Y = 1 }, torso = { SY = 0.97 } },
		} },
		-- Seated (a seat's "sitting" pose): the body sinks onto the chair over folded legs.
		{ Name = "idle1", Pose = "sitting", Frames = 12, Fps = 8, Keys = {
			{ Frame = 0, Lift = 18, leg_l = { SY = 0.55 }, leg_r = { SY = 0.55 } },
			{ Frame = 6, Lift = 18, leg_l = { SY = 0.55 }, leg_r = { SY = 0.55 }, torso = { SY = 1.04 },
			  head = { Y = -1.5 }, hair = { Y = -1.5 }, hair01 = { Y = -1.5 } },
		} },
		-- Seated while worked on: the head tips back over the basin.
		{ Name = "work", Pose = "sitting", Frames = 12, Fps = 8, Keys = {
			{ Frame = 0, Lift = 18, leg_l = { SY = 0.55 }, leg_r = { SY = 0.55 }, head = { Rot = -8 }, hair = { Rot = -8 },
			  hair01 = { Rot = -8 } },
			{ Frame = 6, Lift = 18, leg_l = { SY = 0.55 }, leg_r = { SY = 0.55 }, head = { Rot = -12 },
			  hair = { Rot = -12 }, hair01 = { Rot = -12 }, arm_l = { Rot = 6 }, arm_r = { Rot = -6 } },
		} },
	},
	-- The moods: a tint over the face, and livelier or quicker moves.
	States =
	{
		{ Name = "" },
		{ Name = "happy", Tint = "mood_happy", Amp = 1.15, Speed = 1.1 },
		{ Name = "agitated", Tint = "mood_agitated", Speed = 1.5 },
		{ Name = "angry", Tint = "mood_angry", Amp = 1.2, Speed = 1.25 },
	},
}
