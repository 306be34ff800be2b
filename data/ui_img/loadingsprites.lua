-- The demo's named sprites. tools/spritecache writes the same set into ui_img/sprites.bin.
Sprites = {
    -- A single picture.
    { Name = "icon_coin", ImageFile = "ui_img/coin.png", SpriteC = 1 },
    -- Four frames in a 2 x 2 grid, eight frames a second.
    { Name = "anim_spinner", ImageFile = "ui_img/spinner.png", SpriteC = 4, FrameTime = 8, GridU = 2, GridV = 2 },
    -- One picture per language: <language>/ui_badge.png, english/ when the language has none.
    { Name = "badge_language", ImageFile = "ui_img/ui_badge.png", SpriteC = 1, Localized = true },
}
