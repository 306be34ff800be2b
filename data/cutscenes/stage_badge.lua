-- The cutscene stage's badge at rest: the rosette breathes, two seconds a round. Its widget
-- draws it about its own centre, so the badge stands at the screen's middle here.
VideoSettings = {
	Looping = 1,
}

VideoObjects = {
	{ Type = "sprite", Name = "badge", ID = 0, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_badge.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.5 }, Scale = 1, Image = "cutscene_img/stage_badge.png", Easing3 = "sine[inout]" },
		{ Frame = 30, Pos = { 0.5, 0.5 }, Scale = 1.06, Image = "cutscene_img/stage_badge.png", Easing3 = "sine[inout]" },
		{ Frame = 59, Pos = { 0.5, 0.5 }, Scale = 1, Image = "cutscene_img/stage_badge.png" },
	  } },
}
