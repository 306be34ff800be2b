-- The cutscene stage arrives: its frame grows out of the middle with a quarter turn while the
-- tabs drop in from above, over a whoosh. Positions and sizes are fractions of the screen, laid
-- out as "ui/cutscene_stage.ui" places its widgets; the file names no native size, so they hold
-- at any window size. Everything settles by frame 16 and holds to frame 20, the length: a panel
-- gives its animation back a frame or two before the last key, so the last keys only hold.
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
					{ Frame = 0, Value = { 0.075, 0.075 }, Easing = "back[out]", EasingParam1 = 1.2 },
					{ Frame = 16, Value = { 0.75, 0.75 } },
				} },
				{ Name = "Rotation", Values = {
					{ Frame = 0, Value = 90, Easing = "quad[out]" },
					{ Frame = 16, Value = 0 },
				} },
				{ Name = "Color", Values = {
					{ Frame = 0, Value = { 1, 1, 1, 0 } },
					{ Frame = 6, Value = { 1, 1, 1, 1 } },
					{ Frame = 20, Value = { 1, 1, 1, 1 } },
				} },
				{ Name = "Sound", Values = { { Frame = 1, Value = "sounds/cutscene_whoosh.wav" } } },
			},
		},
		{
			Name = "tabs", Widget = "tabs", WithChildren = 1, Additive = 0, Movable = 0,
			Timeline = {
				{ Name = "Pos", Values = {
					{ Frame = 0, Value = { 0.375, -0.0625 } },
					{ Frame = 4, Value = { 0.375, -0.0625 }, Easing = "bounce[out]" },
					{ Frame = 16, Value = { 0.375, 0.0625 } },
					{ Frame = 20, Value = { 0.375, 0.0625 } },
				} },
			},
		},
	},
}
