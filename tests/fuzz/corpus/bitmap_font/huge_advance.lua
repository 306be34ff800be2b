Img = "x"
Font = { { Glyph = "A", w = 2147483647, Offset = 2147483647 } }
