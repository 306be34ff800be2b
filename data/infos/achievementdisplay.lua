-- The sprite layers shown for each achievement of achievements.lua, earned and not yet earned.
AchievementDisplay =
{
	{ Name = "menu_clicker", SpriteLayerComplete = "ach_menu_clicker", SpriteLayerIncomplete = "ach_menu_clicker_locked" },
	{ Name = "secret_fan", SpriteLayerComplete = "ach_secret_fan", SpriteLayerIncomplete = "ach_secret_fan_locked" },
	{ Name = "patient_guest", SpriteLayerComplete = "ach_patient_guest", SpriteLayerIncomplete = "ach_patient_guest_locked" },
}
