-- Scripted reactions of events: the trigger, and which actor runs what, step by step. A step's
-- own parameters are parted by "|": a comma ends the step. A list names only actors its stage
-- has (a missing one is made on the spot and walks into the salon), and it empties the queue of
-- each actor it names: one for the stylist in the middle of a day drops what the player asked.
EventActions =
{
	-- The greeting opens beside the stylist, on her left ("L"): over her head it would cover the
	-- event's card, which slides in at the top right at the same moment.
	{ Name = "towel_rush_start", Trigger = "levelstart", Actor1 = "self",
	  Actions1 = "play_anim[wave], dialog[SALON_DAY_GREETING|dialog|3|L]" },
}
