-- The cutscene stage arrives: its frame grows out of the middle with a quarter turn while the
-- tabs drop in from above, over a whoosh. Positions and sizes are fractions of the screen where
-- "ui/cutscene_stage.ui" places its widgets on the game's 16:9 screen (the panel, laid out for
-- 4:3, narrows about the middle); on other shapes the panel takes over a little off at the end.
-- Everything settles by frame 16 and holds to frame 20, the length: a panel gives its animation
-- back a frame or two before the last key, so the last keys only hold.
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
					{ Frame = 0, Value = { 0.06, 0.092 }, Easing = "back[out]", EasingParam1 = 1.2 },
					{ Frame = 16, Value = { 0.6, 0.92 } },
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
					{ Frame = 0, Value = { 0.4475, -0.05 } },
					{ Frame = 4, Value = { 0.4475, -0.05 }, Easing = "bounce[out]" },
					{ Frame = 16, Value = { 0.4475, 0.085 } },
					{ Frame = 20, Value = { 0.4475, 0.085 } },
				} },
			},
		},
	},
}
