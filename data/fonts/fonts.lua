-- Fonts of each language. A key is a language (or a language followed by a variant suffix);
-- its value is either { MapTo = "<other key>" } or a list of font descriptions, with the
-- language's font settings beside them. "Default" names the font used where no other is asked
-- for. "Face" and "File" are base names of the faces in fonts/ ("dejavusans" opens
-- fonts/dejavusans.ttf); "Bitmap" names a bitmap font description.
local title = {
	Name = "Title", Face = "dejavusans-bold", Height = 44, Weight = 700,
	Color = { 1, 0.92, 0.96, 1 }, Border = true, BorderColor = { 0.35, 0.1, 0.25, 1 }, BorderThickness = 3,
	FillShader = { ShaderPackage = "DefaultFontFill", gradient_from = { 1, 1, 1, 1 }, gradient_to = { 1, 0.75, 0.88, 1 } },
	OutlineShader = { ShaderPackage = "DefaultFontOutline", outline_color = { 0.35, 0.1, 0.25, 1 } },
}
-- Large counts over the stations (stock left, a machine's percentage).
local bigfont = {
	Name = "BigFont", Face = "dejavusans-bold", File = "dejavusans-bold", Height = 32, Weight = 700,
	Color = { 1, 1, 1, 1 }, Border = true, BorderColor = { 0.2, 0.1, 0.15, 1 }, BorderThickness = 2,
}

FONTS =
{
	default = { MapTo = "english" },

	english =
	{
		{ Name = "Default", Face = "dejavusans", File = "dejavusans", Height = 24,
		  Color = { 1, 1, 1, 1 }, Highlight = { 1, 0.85, 0.3, 1 } },
		{ Name = "SmallFont", Face = "dejavusans", File = "dejavusans", Height = 15, Hinting = 1 },
		{ Name = "TinyFont", Face = "dejavusans", File = "dejavusans", Height = 10, Hinting = 1 },
		{ Name = "gamefont", Face = "dejavusans-bold", File = "dejavusans-bold", Height = 20, Weight = 700,
		  Highlights = { { 1, 0.4, 0.6, 1 }, { 0.5, 0.9, 1, 1 } } },
		title,
		bigfont,
		{ Name = "Score", Bitmap = "fonts/digits.lua" },
		{ Name = "Console", Face = "dejavusansmono", File = "dejavusansmono", Height = 14, IsLocFont = true },
		{ Name = "verdana", MapTo = "Default" },
		-- Floating texts, dialog answers and the tip's OK label.
		{ Name = "storyfont2", MapTo = "gamefont" },
		{ Name = "mediumfont4", MapTo = "gamefont" },
		{ Name = "FloatingNumber", MapTo = "BigFont" },
		{ Name = "FloatingText", MapTo = "gamefont" },
	},

	german =
	{
		{ Name = "Default", Face = "dejavusans", File = "dejavusans", Height = 22,
		  Color = { 1, 1, 1, 1 }, Highlight = { 0.55, 0.95, 0.6, 1 } },
		{ Name = "SmallFont", Face = "dejavusans", File = "dejavusans", Height = 14, Hinting = 1 },
		{ Name = "TinyFont", Face = "dejavusans", File = "dejavusans", Height = 10, Hinting = 1 },
		{ Name = "gamefont", Face = "dejavusans-bold", File = "dejavusans-bold", Height = 19, Weight = 700,
		  Highlights = { { 1, 0.4, 0.6, 1 }, { 0.5, 0.9, 1, 1 } } },
		title,
		bigfont,
		{ Name = "Score", Bitmap = "fonts/digits.lua" },
		{ Name = "Console", Face = "dejavusansmono", File = "dejavusansmono", Height = 14, IsLocFont = true },
		{ Name = "verdana", MapTo = "Default" },
		-- Floating texts, dialog answers and the tip's OK label.
		{ Name = "storyfont2", MapTo = "gamefont" },
		{ Name = "mediumfont4", MapTo = "gamefont" },
		{ Name = "FloatingNumber", MapTo = "BigFont" },
		{ Name = "FloatingText", MapTo = "gamefont" },
	},
}
