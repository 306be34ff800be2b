-- Sprites of the character cutscenes' characters.
Sprites = {
    -- The stylist's blink: seven open frames and a shut one, three frames a second.
    { Name = "stylist_eyes_blink", ImageFile = "character/stylist_eyes.png", SpriteC = 8, FrameTime = 3, GridU = 8, GridV = 1 },
}
