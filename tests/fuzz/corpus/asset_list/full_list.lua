Config = { FindSprites = true }
Sprites = { "a/sprites.lua", "A/SPRITES.LUA" }
SpritesBonus = { "bonus/sprites.lua" }
Skins = { "ui/skin.lua" }
Bipeds = { LoadMegaPak = true }
SpriteBin = { "cache/sprites.bin" }
Scripts = { "ai[*.lua]", "/ai[.luac]", "ai/lua", "ai", "../x[lua]" }
Particles = { "sparks.p2d" }
Masks = { LoadAll = false, "hud" }
SoftbodyCache = {}
