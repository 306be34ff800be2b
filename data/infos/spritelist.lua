-- What the loading screen loads before the main menu, one asset per frame. Each entry counts
-- one step of the progress bar; a "Scripts" entry counts one step per script of its folder.
Config =
{
	-- Sprite files are named below; no search for sprites.lua files in folders.
	FindSprites = false,
}

-- Sprite-set files. The mini-games' pictures (minigames/sprites.lua) and the background
-- editor's (backgrounds/sprites.lua, decals/sprites.lua, decals/sprites2.lua) are not here: the
-- game makes their sprites at the end of loading, and each picture loads when first shown.
Sprites =
{
	"ui_img/loadingsprites.lua",
	"ui_img/achievementsprites.lua",
	"cursors/sprites.lua",
	"effects/sprites.lua",
	"hst/sprites.lua",
	"hud/mg_sprites.lua",
	"hud/hud_sprites.lua",
	"vanim/sprites.lua",
	"props/sprites.lua",
	"hud/map_sprites.lua",
	"character/sprites.lua",
}

-- UI themes.
Skins =
{
	"ui/theme.lua",
}

-- Binary sprite records (tools/spritecache writes ui_img/sprites.bin): none. A cache read
-- replaces the whole sprite set, and this list loads its sprites from the files above.
SpriteBin =
{
}

-- Folders of data scripts to keep ready: a folder with the extension in square brackets.
Scripts =
{
	"scripts[*.lua]",
}

-- The animation packs: the demo has none.
Bipeds =
{
	LoadMegaPak = false,
}

-- Hit masks and soft-body caches: only those named (none here).
Masks =
{
	LoadAll = false,
}

SoftbodyCache =
{
	LoadAll = false,
}
