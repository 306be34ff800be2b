-- Software cursors: the picture the game draws at the pointer for each cursor of this folder.
-- Name is a cursor file's name (arrow.cur -> "arrow"); Image an image file or a sprite of
-- cursors/sprites.lua; OffsetX/OffsetY the hotspot in pixels; ClipX/ClipY cut the picture
-- (0: uncut). The drawn pointer is preferred; AllowToggle lets the player take the system one.
Cursors =
{
	{ Name = "arrow", Image = "cursors/arrow.png", OffsetX = 0, OffsetY = 0 },
}

Settings =
{
	ForceCursors = false,
	PreferCursors = true,
	AllowToggle = true,
}
