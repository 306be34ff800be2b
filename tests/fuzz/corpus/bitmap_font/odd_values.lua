Img = "x"
Font = { { Glyph = "A", w = 1e30, h = -5 }, { GlyphID = -1 }, { GlyphID = 65535, x = 2147483647, w = 3 }, { Glyph = "" }, 7, { Glyph = "\255" } }
