-- The cutscene stage's badge under the pointer: a golden glow turns behind the rosette, which
-- stands a little larger and rocks, one second a round.
VideoSettings = {
	Looping = 1,
}

VideoObjects = {
	{ Type = "sprite", Name = "glow", ID = 0, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_badge_glow.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.5 }, Rotation = 0, Color = { 1, 1, 1, 0.7 }, Image = "cutscene_img/stage_badge_glow.png", IsAdditive = 1 },
		{ Frame = 15, Pos = { 0.5, 0.5 }, Rotation = 45, Color = { 1, 1, 1, 1 }, Image = "cutscene_img/stage_badge_glow.png", IsAdditive = 1 },
		{ Frame = 29, Pos = { 0.5, 0.5 }, Rotation = 90, Color = { 1, 1, 1, 0.7 }, Image = "cutscene_img/stage_badge_glow.png", IsAdditive = 1 },
	  } },
	{ Type = "sprite", Name = "badge", ID = 1, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_badge.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.5 }, Scale = 1.12, Rotation = -6, Image = "cutscene_img/stage_badge.png", Easing2 = "sine[inout]" },
		{ Frame = 15, Pos = { 0.5, 0.5 }, Scale = 1.12, Rotation = 6, Image = "cutscene_img/stage_badge.png", Easing2 = "sine[inout]" },
		{ Frame = 29, Pos = { 0.5, 0.5 }, Scale = 1.12, Rotation = -6, Image = "cutscene_img/stage_badge.png" },
	  } },
}
