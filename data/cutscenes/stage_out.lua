-- The cutscene stage leaves: the tabs rise away and the frame shrinks into the middle with a
-- quarter turn back, fading, over a whoosh; the intro ("stage_in.lua") played backwards. The
-- same layout as the intro; gone by frame 16, held to frame 20.
UICutscene = {
	Settings = {
		UIFile = "ui/cutscene_stage.ui",
	},
	Elements = {
		{
			Name = "frame", Widget = "stage_frame", WithChildren = 0, Additive = 0, Movable = 0,
			Timeline = {
				{ Name = "Pos", Values = { { Frame = 0, Value = { 0.5, 0.5 } } } },
				{ Name = "Size", Values = {
					{ Frame = 4, Value = { 0.6, 0.92 }, Easing = "back[in]", EasingParam1 = 1.2 },
					{ Frame = 16, Value = { 0.06, 0.092 } },
				} },
				{ Name = "Rotation", Values = {
					{ Frame = 4, Value = 0, Easing = "quad[in]" },
					{ Frame = 16, Value = 90 },
				} },
				{ Name = "Color", Values = {
					{ Frame = 10, Value = { 1, 1, 1, 1 } },
					{ Frame = 16, Value = { 1, 1, 1, 0 } },
					{ Frame = 20, Value = { 1, 1, 1, 0 } },
				} },
				{ Name = "Sound", Values = { { Frame = 1, Value = "sounds/cutscene_whoosh.wav" } } },
			},
		},
		{
			Name = "tabs", Widget = "tabs", WithChildren = 1, Additive = 0, Movable = 0,
			Timeline = {
				{ Name = "Pos", Values = {
					{ Frame = 0, Value = { 0.4475, 0.085 }, Easing = "quad[in]" },
					{ Frame = 12, Value = { 0.4475, -0.05 } },
				} },
			},
		},
	},
}
