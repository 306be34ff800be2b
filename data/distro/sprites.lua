-- Sprites of the boot splash pages, added to the global sprite set before the splash starts.
Sprites =
{
	{ Name = "distro_logo", ImageFile = "distro/logo.png", SpriteC = 1 },
}
