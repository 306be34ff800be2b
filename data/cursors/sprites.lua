-- Sprites of the cursor pictures, added to the global sprite set at start-up.
Sprites =
{
	{ Name = "cursor_arrow", ImageFile = "cursors/arrow.png", SpriteC = 1 },
}
