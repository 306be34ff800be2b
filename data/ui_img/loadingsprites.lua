-- The demo's named sprites. tools/spritecache writes the same set into ui_img/sprites.bin.
Sprites = {
    -- A single picture.
    { Name = "icon_coin", ImageFile = "ui_img/coin.png", SpriteC = 1 },
    -- Eight frames in a 4 x 2 grid, eight frames a second.
    { Name = "anim_spinner", ImageFile = "ui_img/spinner_grid.png", SpriteC = 8, FrameTime = 8, GridU = 4, GridV = 2 },
    -- One picture per language: <language>/menu_badge.png, english/ when the language has none.
    { Name = "badge_language", ImageFile = "ui_img/menu_badge.png", SpriteC = 1, Localized = true },
    -- The language screen's flags, "flag_" and the language's name.
    { Name = "flag_english", ImageFile = "ui_img/flag_english.png", SpriteC = 1 },
    { Name = "flag_german", ImageFile = "ui_img/flag_german.png", SpriteC = 1 },
    -- The main menu's free profile slot: plain, under the pointer, pressed.
    { Name = "profile_off", ImageFile = "ui_img/profile_off.png", SpriteC = 1 },
    { Name = "profile_on", ImageFile = "ui_img/profile_on.png", SpriteC = 1 },
    { Name = "profile_click", ImageFile = "ui_img/profile_click.png", SpriteC = 1 },
}
