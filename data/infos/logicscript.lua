-- The action sets of the scripted actor logic (name + "_start" loops whenever its actor has
-- nothing else to do, "_onclick_oneshot" answers the first click on it): the assistant's "tidy"
-- logic, who tidies the shelves and greets whoever clicks her first.
LogicScript =
{
	{ Name = "tidy_start", ActionSet = "go_wp[2], wait[2], go_prop[shelf_shampoo], play_anim[work], go_spawn, wait[3]" },
	{ Name = "tidy_onclick", ActionSet = "emote[happy, 1], wait[1]" },
	{ Name = "tidy_onclick_oneshot", ActionSet = "dialog[SALON_STYLIST_HELLO, dialog, 2]" },
	-- The mini-game lab's client stays seated.
	{ Name = "lab_client_start", ActionSet = "loop_anim[frontface_idle1_sitting]" },
}
