-- The achievement icons, named as the achievement table's Icon entries (a level above 1 adds
-- "_<level>" to the name).
Sprites = {
    { Name = "ach_menu_clicker", ImageFile = "ui_img/ach_menu_clicker.png", SpriteC = 1 },
    { Name = "ach_menu_clicker_2", ImageFile = "ui_img/ach_menu_clicker_2.png", SpriteC = 1 },
    { Name = "ach_secret_fan", ImageFile = "ui_img/ach_secret_fan.png", SpriteC = 1 },
    { Name = "ach_patient_guest", ImageFile = "ui_img/ach_patient_guest.png", SpriteC = 1 },
}
