-- The "intro_flourish" effect of infos/specialfx.lua: the intro clip shown once in the middle of
-- the screen for three seconds at half its size, then gone. Positions are screen fractions.
VideoSettings = {
	Looping = 0,
	CanSkip = 1,
	ContainAudio = 0,
}

VideoObjects = {
	{ Type = "ogv", Name = "clip", ID = 0, CanMask = 0, Vis = "ogv", VisImage = "video/intro.ogv",
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.5 }, Scale = 0.5, Image = "video/intro.ogv" },
		{ Frame = 89, Pos = { 0.5, 0.5 }, Scale = 0.5, Image = "video/intro.ogv" },
	  } },
}
