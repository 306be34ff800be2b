-- The pictures the editors offer as backgrounds: the level editor's background sprite (B) lists
-- these names. A sprite set of its own, loaded at start-up (infos/spritelist.lua), so the names
-- are known when the list is built.
Sprites = {
    { Name = "bg_menu_wall", ImageFile = "scenes/menu_wall.png", SpriteC = 1 },
    { Name = "bg_menu_floor", ImageFile = "scenes/menu_floor.png", SpriteC = 1 },
    { Name = "bg_salon_floor", ImageFile = "level/salon_01_floor.png", SpriteC = 1 },
}
