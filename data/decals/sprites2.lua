-- The background editor's first decal pictures (key 1), shown before those of decals/sprites.lua.
-- A sprite set of its own, loaded at start-up (infos/spritelist.lua).
Sprites = {
    { Name = "decal_shimmer", ImageFile = "scenes/shimmer.png", SpriteC = 1 },
    { Name = "decal_salon_poster", ImageFile = "decos/salon_poster.png", SpriteC = 1 },
}
