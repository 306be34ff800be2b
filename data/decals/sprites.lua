-- The background editor's decal pictures (key 1), after those of decals/sprites2.lua. A sprite
-- set of its own, loaded at start-up (infos/spritelist.lua), so the names are known when the
-- picker is built.
Sprites = {
    { Name = "decal_window", ImageFile = "scenes/window.png", SpriteC = 1 },
    { Name = "decal_cloud", ImageFile = "scenes/cloud.png", SpriteC = 1 },
    { Name = "decal_wall_lamp", ImageFile = "scenes/wall_lamp.png", SpriteC = 1 },
    { Name = "decal_lamp_glow", ImageFile = "scenes/lamp_glow.png", SpriteC = 1 },
    { Name = "decal_balloon", ImageFile = "scenes/balloon.png", SpriteC = 1 },
    { Name = "decal_fan", ImageFile = "scenes/fan.png", SpriteC = 1 },
}
