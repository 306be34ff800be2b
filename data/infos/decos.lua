-- Decorations: a picture, a vertex animation and a video.
Decos =
{
	{ Name = "poster", Sprite = "pictures/title.png", SortOffset = -1.0 },
	{ Name = "fountain", VAnim = "vanim/menu_fountain.va1", Scale = 0.5 },
	{ Name = "tv", OGV = "video/intro.ogv", Scale = 0.25 },
}
