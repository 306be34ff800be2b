-- The main menu's flag: a sheet of 10 x 6 points pinned along its left edge to the pole. Gusts
-- of wind blow it out and a small wave ripples it; a click throws it up for a second.
Softbody =
{
	Image = "softbody/flag.png",
	Type = "paper",
	Clamping = "left",
	Width = 10,
	Height = 6,
	Mass = 1,
	SpringStrength = 4,
	SpringTension = { 0.5, 1.1 },
	Gravity = 0.4,
	Friction = 0.4,
	CanOverlap = true,
	HasFloor = false,
	Forces =
	{
		{ Type = "wind", Duration = { 0.8, 2.5 }, Delay = { 0.2, 1.2 }, Acceleration = { 1.5, 4 }, Smoothening = 0.3 },
		{ Type = "wave", Amplitude = 0.003, HorzScale = 8, TimeScale = 1.5 },
	},
	ClickForces =
	{
		{ Type = "wind", Duration = { 0.25, 0.4 }, Delay = { 0.1, 0.2 }, Acceleration = { 6, 9 } },
		{ Type = "wave", Amplitude = 0.015, HorzScale = 6, TimeScale = 3 },
	},
	-- Waving already when the menu first shows.
	StartTime = { 1, 2 },
}
