-- Named target resolutions. Start-up takes an entry's name on the command line as a request
-- for its size; the play-area setup picks the entry that best fits the window (aspect ratio
-- first, then the nearest size, then the earlier entry) and takes its play-area offset and
-- scale (pixels) and its panel variant words ("UIPostCat", separated by "," or "|").
-- "Platform" limits an entry to builds for those platforms; without it every build may use it.
Resolutions =
{
	{ Name = "1024x768", Width = 1024, Height = 768, UIPostCat = "" },
	{ Name = "800x600", Width = 800, Height = 600, UIPostCat = "small", PlayspaceScale = 0.78125 },
	{ Name = "1280x720", Width = 1280, Height = 720, UIPostCat = "wide", PlayspaceOffsetX = 128 },
	{ Name = "1366x768", Width = 1366, Height = 768, UIPostCat = "wide", PlayspaceOffsetX = 171 },
	{ Name = "1920x1080", Width = 1920, Height = 1080, UIPostCat = "wide|large",
	  PlayspaceOffsetX = 192, PlayspaceOffsetY = 0, PlayspaceScale = 1.40625, Platform = "pc" },
	{ Name = "1280x800", Width = 1280, Height = 800, UIPostCat = "wide", PlayspaceOffsetX = 128,
	  PlayspaceOffsetY = 16 },
}
