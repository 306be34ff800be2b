Img = "fonts/digits.png"
AltImg = "fonts/digits_alt.png"
Offset = 2
PreOffset = 1
Font = {
	{ Glyph = "1", x = 0, y = 0, w = 14, h = 24, Offset = 1 },
	{ Glyph = "1", x = 16, y = 0, w = 14, h = 222222222222222222222222222222222222222222222222222222222222224, Offset = 1, PreOffset = -1 },
	{ GlyphID = 43, x  },
}
