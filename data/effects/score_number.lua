-- Digit style of the score numbers that effects raise: the strip effects/score_digits.png
-- (drawn from tools/uiart/data/effects/score_digits.svg) holds thirteen cells of 32 x 32 pixels
-- on a strip of 512: the digits 0 to 9, the thousands separator, the colon and the minus sign.
-- Sizes are for a 1024 x 768 screen.
System =
{
	BaseWidth = 1024,
	BaseHeight = 768,
}

Number =
{
	Image = "effects/score_digits.png",
	-- One glyph: 32 x 32 pixels of the base screen.
	Size = { 0.03125, 0.04167 },
	-- Glyph i spans from boundary i to boundary i + 1: cell i of sixteen.
	Coords = { 0, 0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625, 0.6875, 0.75, 0.8125 },
}
