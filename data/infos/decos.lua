-- Decorations: a picture, a vertex animation and a video.
Decos =
{
	{ Name = "poster", Sprite = "pictures/title.png", SortOffset = -1.0 },
	{ Name = "fountain", VAnim = "menu_fountain", Scale = 0.5 },
	{ Name = "tv", OGV = "video/intro.ogv", Scale = 0.125 },
	-- The test salon's: a swaying plant, a poster on the wall and a television playing a loop.
	{ Name = "salon_plant", VAnim = "salon_plant" },
	{ Name = "salon_poster", Sprite = "decos/salon_poster.png", SortOffset = -1.0 },
	{ Name = "salon_tv", OGV = "video/salon_tv.ogv", Scale = 0.3, SortOffset = -1.0 },
	-- The stylist's shoes by the wall from day 3: the shop's price tag for faster shoes hangs on it.
	{ Name = "shoe_rack", Sprite = "decos/shoe_rack.png" },
}
