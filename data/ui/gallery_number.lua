-- Number style of the widget gallery's counter: the glyph strip ui_img/gallery/digits.png
-- (drawn from tools/uiart/gallery/digits.svg) holds thirteen cells of 24 x 32 pixels: the digits
-- 0 to 9, the thousands separator, the colon and the minus sign. Sizes are for a 1024 x 768
-- screen, so a glyph keeps its pixel size on other screens.
System =
{
	BaseWidth = 1024,
	BaseHeight = 768,
}

Number =
{
	Image = "ui_img/gallery/digits.png",
	-- One glyph cell: 24 x 32 pixels of the base screen.
	Size = { 0.02344, 0.04167 },
	-- Glyph i spans from boundary i to boundary i + 1: thirteen equal cells.
	Coords = { 0.00000, 0.07692, 0.15385, 0.23077, 0.30769, 0.38462, 0.46154, 0.53846, 0.61538, 0.69231, 0.76923, 0.84615, 0.92308, 1.00000 },
}
