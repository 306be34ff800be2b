-- Digit style of the score numbers that effects raise: the strip effects/score_digits.png
-- (drawn from tools/uiart/data/effects/score_digits.svg) holds the digits 0 to 9 in cells of
-- 20 x 32 pixels, then the thousands separator and the colon (10 pixels each) and the minus
-- sign (20 pixels), on a strip of 512. A digit's quad is as wide as its cell, so the cells are
-- as narrow as the digits: wider cells would space the digits apart.
-- Sizes are for a 1024 x 768 screen.
System =
{
	BaseWidth = 1024,
	BaseHeight = 768,
}

Number =
{
	Image = "effects/score_digits.png",
	-- One glyph: 20 x 32 pixels of the base screen, the size of a digit's cell.
	Size = { 0.01953125, 0.04166667 },
	-- Glyph i spans from boundary i to boundary i + 1 (cell edges in pixels / 512).
	Coords = { 0, 0.0390625, 0.078125, 0.1171875, 0.15625, 0.1953125, 0.234375, 0.2734375, 0.3125,
	           0.3515625, 0.390625, 0.41015625, 0.4296875, 0.46875 },
}
