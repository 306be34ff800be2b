-- The pack's sprites, loaded by the loading screen after the game's own lists.
Config =
{
	FindSprites = false,
}

Sprites =
{
	"moregames/sprites.lua",
}
