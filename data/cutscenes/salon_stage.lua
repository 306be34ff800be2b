-- The cutscene stage's scene, twelve seconds that loop: the curtains open on a little salon
-- stage, the stylist glides in and waves, the fountain plays, sparkles circle the stage, the
-- flag waves on its pole, the intro clip runs in its gilt frame, a hand mirror shows a sliding
-- reflection only inside its glass, a second stylist fades in and out, chimes ring as the
-- curtains open and at the bow, the audience murmurs for the first seconds, and at frame 240
-- the scene raises the event "applause". No native size: positions are the screen fractions
-- panels use at any window size. Objects other than the reflection keep out of the mask.
VideoSettings = {
	Looping = 1,
	CanSkip = 0,
	ContainAudio = 1,
}

VideoObjects = {
	-- The back wall and floor, drawn at twice the picture's size; the murmur starts with it.
	{ Type = "sprite", Name = "backdrop", ID = 0, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_backdrop.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.5 }, Scale = 2, Image = "cutscene_img/stage_backdrop.png" },
		{ Frame = 1, Pos = { 0.5, 0.5 }, Scale = 2, Image = "cutscene_img/stage_backdrop.png", TriggerSound = "stage_murmur" },
		{ Frame = 359, Pos = { 0.5, 0.5 }, Scale = 2, Image = "cutscene_img/stage_backdrop.png" },
	  } },
	-- The flag's pole, and the flag pinned to its top.
	{ Type = "sprite", Name = "flag pole", ID = 1, CanMask = 0, Vis = "sprite", VisImage = "softbody/flag_pole.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.82, 0.4 }, Image = "softbody/flag_pole.png" },
		{ Frame = 359, Pos = { 0.82, 0.4 }, Image = "softbody/flag_pole.png" },
	  } },
	{ Type = "softbody", Name = "flag", ID = 2, CanMask = 0, Vis = "softbody", VisImage = "softbody/flag.lua",
	  Timeline = {
		{ Frame = 0, Pos = { 0.824, 0.27 }, Image = "softbody/flag.lua" },
		{ Frame = 359, Pos = { 0.824, 0.27 }, Image = "softbody/flag.lua" },
	  } },
	-- The fountain in the left corner.
	{ Type = "vanim", Name = "fountain", ID = 3, CanMask = 0, Vis = "vanim", VisImage = "menu_fountain",
	  Timeline = {
		{ Frame = 0, Pos = { 0.12, 0.78 }, Image = "menu_fountain" },
		{ Frame = 359, Pos = { 0.12, 0.78 }, Image = "menu_fountain" },
	  } },
	-- The intro clip (640 x 360) at half its size in its gilt frame, high on the wall.
	{ Type = "ogv", Name = "clip", ID = 4, CanMask = 0, Vis = "ogv", VisImage = "video/intro.ogv",
	  Timeline = {
		{ Frame = 0, Pos = { 0.36, 0.3 }, Scale = 0.5, Image = "video/intro.ogv" },
		{ Frame = 359, Pos = { 0.36, 0.3 }, Scale = 0.5, Image = "video/intro.ogv" },
	  } },
	{ Type = "sprite", Name = "clip frame", ID = 5, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_screen.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.36, 0.3 }, Image = "cutscene_img/stage_screen.png" },
		{ Frame = 359, Pos = { 0.36, 0.3 }, Image = "cutscene_img/stage_screen.png" },
	  } },
	-- The hand mirror: its glass is the mask, the reflection slides behind it and shows only
	-- inside it, then the rim and the handle go over.
	{ Type = "sprite", Name = "mirror glass", ID = 6, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_mirror_oval.png", Mask = 1,
	  Timeline = {
		{ Frame = 0, Pos = { 0.66, 0.5 }, Image = "cutscene_img/stage_mirror_oval.png" },
		{ Frame = 359, Pos = { 0.66, 0.5 }, Image = "cutscene_img/stage_mirror_oval.png" },
	  } },
	{ Type = "sprite", Name = "reflection", ID = 7, CanMask = 1, Vis = "sprite", VisImage = "cutscene_img/stage_mirror_view.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.6, 0.5 }, Image = "cutscene_img/stage_mirror_view.png", Easing1 = "sine[inout]" },
		{ Frame = 180, Pos = { 0.72, 0.5 }, Image = "cutscene_img/stage_mirror_view.png", Easing1 = "sine[inout]" },
		{ Frame = 359, Pos = { 0.6, 0.5 }, Image = "cutscene_img/stage_mirror_view.png" },
	  } },
	{ Type = "sprite", Name = "mirror rim", ID = 8, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_mirror_frame.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.66, 0.5 }, Image = "cutscene_img/stage_mirror_frame.png" },
		{ Frame = 359, Pos = { 0.66, 0.5 }, Image = "cutscene_img/stage_mirror_frame.png" },
	  } },
	{ Type = "sprite", Name = "mirror handle", ID = 9, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_mirror_handle.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.66, 0.69 }, Image = "cutscene_img/stage_mirror_handle.png" },
		{ Frame = 359, Pos = { 0.66, 0.69 }, Image = "cutscene_img/stage_mirror_handle.png" },
	  } },
	-- A second stylist at the back, drawn as one picture so she fades as a whole.
	{ Type = "alpha_biped", Name = "fading stylist", ID = 10, CanMask = 0, Vis = "alpha_biped", VisImage = "menu_waver",
	  Timeline = {
		{ Frame = 0, Pos = { 0.26, 0.82 }, Color = { 1, 1, 1, 0 }, Image = "menu_waver" },
		{ Frame = 60, Pos = { 0.26, 0.82 }, Color = { 1, 1, 1, 1 }, Image = "menu_waver" },
		{ Frame = 200, Pos = { 0.26, 0.82 }, Color = { 1, 1, 1, 1 }, Image = "menu_waver" },
		{ Frame = 290, Pos = { 0.26, 0.82 }, Color = { 1, 1, 1, 0 }, Image = "menu_waver" },
		{ Frame = 359, Pos = { 0.26, 0.82 }, Color = { 1, 1, 1, 0 }, Image = "menu_waver" },
	  } },
	-- The stylist glides in from the right side, waves, and takes the applause at frame 240.
	{ Type = "biped", Name = "stylist", ID = 11, CanMask = 0, Vis = "biped", VisImage = "menu_waver",
	  Timeline = {
		{ Frame = 0, Pos = { 0.92, 0.86 }, Image = "menu_waver", IsFlipped = 1, Easing1 = "quad[out]" },
		{ Frame = 90, Pos = { 0.5, 0.86 }, Image = "menu_waver", IsFlipped = 1 },
		{ Frame = 240, Pos = { 0.5, 0.86 }, Image = "menu_waver", IsFlipped = 1, TriggerEvent = "applause", TriggerSound = "chime" },
		{ Frame = 300, Pos = { 0.5, 0.86 }, Image = "menu_waver", IsFlipped = 1, Easing1 = "quad[in]" },
		{ Frame = 359, Pos = { 0.92, 0.86 }, Image = "menu_waver", IsFlipped = 1 },
	  } },
	-- Sparkles circling the stage on a closed spline through six keys.
	{ Type = "partsys", Name = "sparkles", ID = 12, CanMask = 0, Vis = "p2d", VisImage = "particles/sparkle.p2d", Size = { 0.04, 0.04 }, UseSpline = 2,
	  Timeline = {
		{ Frame = 0, Pos = { 0.5, 0.25 }, Image = "particles/sparkle.p2d" },
		{ Frame = 60, Pos = { 0.78, 0.4 }, Image = "particles/sparkle.p2d" },
		{ Frame = 120, Pos = { 0.72, 0.7 }, Image = "particles/sparkle.p2d" },
		{ Frame = 180, Pos = { 0.5, 0.78 }, Image = "particles/sparkle.p2d" },
		{ Frame = 240, Pos = { 0.28, 0.7 }, Image = "particles/sparkle.p2d" },
		{ Frame = 300, Pos = { 0.22, 0.4 }, Image = "particles/sparkle.p2d" },
		{ Frame = 359, Pos = { 0.5, 0.25 }, Image = "particles/sparkle.p2d" },
	  } },
	-- The curtains, over everything: closed, gathering to the sides on "quad[out]" with a chime,
	-- and closing again for the next round.
	{ Type = "sprite", Name = "left curtain", ID = 13, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_curtain.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.25, 0.5 }, Scale = { 3.8, 2 }, Image = "cutscene_img/stage_curtain.png", Easing1 = "quad[out]", Easing3 = "quad[out]" },
		{ Frame = 60, Pos = { 0.04, 0.5 }, Scale = { 0.6, 2 }, Image = "cutscene_img/stage_curtain.png", TriggerSound = "chime" },
		{ Frame = 320, Pos = { 0.04, 0.5 }, Scale = { 0.6, 2 }, Image = "cutscene_img/stage_curtain.png", Easing1 = "quad[out]", Easing3 = "quad[out]" },
		{ Frame = 359, Pos = { 0.25, 0.5 }, Scale = { 3.8, 2 }, Image = "cutscene_img/stage_curtain.png" },
	  } },
	{ Type = "sprite", Name = "right curtain", ID = 14, CanMask = 0, Vis = "sprite", VisImage = "cutscene_img/stage_curtain.png",
	  Timeline = {
		{ Frame = 0, Pos = { 0.75, 0.5 }, Scale = { 3.8, 2 }, Image = "cutscene_img/stage_curtain.png", IsFlipped = 1, Easing1 = "quad[out]", Easing3 = "quad[out]" },
		{ Frame = 60, Pos = { 0.96, 0.5 }, Scale = { 0.6, 2 }, Image = "cutscene_img/stage_curtain.png", IsFlipped = 1 },
		{ Frame = 320, Pos = { 0.96, 0.5 }, Scale = { 0.6, 2 }, Image = "cutscene_img/stage_curtain.png", IsFlipped = 1, Easing1 = "quad[out]", Easing3 = "quad[out]" },
		{ Frame = 359, Pos = { 0.75, 0.5 }, Scale = { 3.8, 2 }, Image = "cutscene_img/stage_curtain.png", IsFlipped = 1 },
	  } },
}
