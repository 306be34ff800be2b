-- The action sets of the scripted actor logic (name + "_start" loops whenever its actor has
-- nothing else to do, "_onclick_oneshot" answers the first click on it): the assistant's "tidy"
-- logic, and the stylist's, who after her opening round keeps meeting the assistant at the
-- third cutscene mark and greets whoever clicks her first.
LogicScript =
{
	{ Name = "tidy_start", ActionSet = "go_wp[2], wait[2], go_prop[shelf_shampoo], play_anim[work], go_spawn, wait[3]" },
	{ Name = "tidy_onclick", ActionSet = "emote[happy, 1], wait[1]" },
	{ Name = "stylist_start", ActionSet = "go_wp[2], sync[salon_meeting, 2], emote[happy, 2], go_wp[0], wait[2]" },
	{ Name = "stylist_onclick_oneshot", ActionSet = "dialog[SALON_STYLIST_HELLO, dialog, 2]" },
}
