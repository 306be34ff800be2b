-- The achievements. Each entry: Name, then optional Levels, Header and Body (text keys; a level
-- above 1 appends "_<level>"), Icon (image name, the same suffix before any ending), Sound
-- (played when its award popup shows), Priority (higher shows first), Hidden (listed only once
-- achieved), Group, Reward, Loot, Points.
Achievements =
{
	-- Clicking the menu scene: two levels.
	{ Name = "menu_clicker", Levels = 2, Header = "ACH_MENU_CLICKER", Body = "ACH_MENU_CLICKER_TXT",
	  Icon = "ach_menu_clicker", Sound = "button_press", Priority = 2, Group = "menu", Points = 10 },

	-- Listed only once earned: awarded when the clicker reaches its second level.
	{ Name = "secret_fan", Header = "ACH_SECRET_FAN", Body = "ACH_SECRET_FAN_TXT",
	  Icon = "ach_secret_fan", Sound = "button_press", Priority = 5, Hidden = true, Group = "menu", Points = 25 },

	-- A timer the game runs while the player stays in the menu.
	{ Name = "patient_guest", Header = "ACH_PATIENT_GUEST", Body = "ACH_PATIENT_GUEST_TXT",
	  Icon = "ach_patient_guest", Priority = 1, Group = "menu", Points = 5 },
}
