Img = "fonts/digits.png"
AltImg = "fonts/digits_alt.png"
Offset = 2
PreOffset = 1
Font = {
	{ Glyph = "0", x = 0, y = 0, w = 14, h = 24, Offset = 1 },
	{ Glyph = "1", x = 16, y = 0, w = 14, h = 24, Offset = 1, PreOffset = -1 },
	{ GlyphID = 43, x = 32, y = 0, w = 14, h = 24 },
	{ Glyph = "é", x = 48, y = 0, w = 10, h = 20, u1 = 1, v1 = 2, u2 = 3, v2 = 4 },
}
