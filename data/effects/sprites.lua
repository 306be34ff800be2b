-- Sprites of the effect table's SPRITE parts. A sprite part is shown until its animation has
-- run through once, so its sprites are animated.
Sprites = {
    -- Six frames in a 3 x 2 grid, twenty frames a second.
    { Name = "sparkle_flash", ImageFile = "effects/sparkle_flash.png", SpriteC = 6, FrameTime = 20, GridU = 3, GridV = 2 },
    -- The main menu's drops: a water drop falling (looping) and its splash on the floor (shown
    -- for one run through its frames).
    { Name = "menu_drop", ImageFile = "effects/drop.png", SpriteC = 4, FrameTime = 8, GridU = 4, GridV = 1 },
    { Name = "menu_drop_splash", ImageFile = "effects/drop_splash.png", SpriteC = 4, FrameTime = 12, GridU = 4, GridV = 1 },
    -- Single pictures the particle editors offer for a group (the sprite picker lists this file).
    { Name = "default_part", ImageFile = "effects/default_part.png", SpriteC = 1 },
    { Name = "effect_foam", ImageFile = "effects/foam.png", SpriteC = 1 },
    { Name = "effect_hair_bit", ImageFile = "effects/hair_bit.png", SpriteC = 1 },
    { Name = "effect_snowflake", ImageFile = "effects/snowflake.png", SpriteC = 1 },
}
