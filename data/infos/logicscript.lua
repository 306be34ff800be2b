-- The action sets of the assistant's "tidy" logic: _start loops while it has nothing else to do
-- (a round of the salon past the shelves and back to its spot), _onclick answers the player's
-- click on the assistant.
LogicScript =
{
	{ Name = "tidy_start", ActionSet = "go_wp[2], wait[2], go_prop[shelf_shampoo], play_anim[work], go_spawn, wait[3]" },
	{ Name = "tidy_onclick", ActionSet = "emote[happy, 1], wait[1]" },
}
