Font = { { Glyph = "A" } }
