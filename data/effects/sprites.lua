-- Sprites of the effect table's SPRITE parts. A sprite part is shown until its animation has
-- run through once, so its sprites are animated.
Sprites = {
    -- Six frames in a 3 x 2 grid, twenty frames a second.
    { Name = "sparkle_flash", ImageFile = "effects/sparkle_flash.png", SpriteC = 6, FrameTime = 20, GridU = 3, GridV = 2 },
}
