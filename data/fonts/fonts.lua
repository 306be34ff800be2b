-- Fonts of each language. A key is a language (or a language followed by a variant suffix);
-- its value is either { MapTo = "<other key>" } or a list of font descriptions. "Default" names
-- the font used where no other is asked for. The font files themselves live in fonts/.
FONTS =
{
	default = { MapTo = "english" },

	english =
	{
		{ Name = "Default", Face = "DejaVu Sans", File = "fonts/dejavusans.ttf", Height = 20, Weight = 500,
		  Color = { 1, 1, 1, 1 }, Highlight = { 1, 0.85, 0.3, 1 } },
		{ Name = "Title", Face = "DejaVu Sans", File = "fonts/dejavusans-bold.ttf", Height = 34, Weight = 700,
		  Border = true, BorderColor = { 0.35, 0.1, 0.25, 1 }, BorderThickness = 2, HasDropShadow = true,
		  Color = { 1, 0.92, 0.96, 1 } },
		{ Name = "Small", Face = "DejaVu Sans", File = "fonts/dejavusans.ttf", Height = 15, Hinting = 1 },
		{ Name = "verdana", MapTo = "Default" },
	},

	english_small =
	{
		{ Name = "Default", Face = "DejaVu Sans", File = "fonts/dejavusans.ttf", Height = 16 },
		{ Name = "Title", Face = "DejaVu Sans", File = "fonts/dejavusans-bold.ttf", Height = 26, Weight = 700 },
		{ Name = "Small", Face = "DejaVu Sans", File = "fonts/dejavusans.ttf", Height = 12, Hinting = 1 },
		{ Name = "verdana", MapTo = "Default" },
	},

	french = { MapTo = "english" },
	german = { MapTo = "english" },
	spanish = { MapTo = "english" },
}
