-- The intro cutscene: lines chained by Next; skipping jumps to the last line. A line names only
-- actors its stage has: a missing one would be made on the spot and stand in the salon. Before
-- the day starts its actors are not there yet: the first line that names the stylist makes her,
-- on the first tile (the wall's top-left corner) unless it puts her on her own tile, where the
-- day starts her (the salons' basic waypoint, 21, 11).
Cutscenes =
{
	{ Name = "intro_1", Next = "intro_2", OnSkip = "intro_3", TriggerLogic = "cam_focus[bottom]",
	  Music = "main_theme", Actor1 = "self", Actions1 = "spawn_pos[21,11]" },
	{ Name = "intro_2", Next = "intro_3", OnSkip = "intro_3", Actor1 = "self", Actions1 = "" },
	{ Name = "intro_3", TriggerLogic = "cam_focus[top]" },

	-- The test salon's intro: the stylist greets the first guest at the door while the camera
	-- follows the guest; skipping goes straight to the last line, which looks back up.
	{ Name = "salon_intro_1", Next = "salon_intro_2", OnSkip = "salon_intro_end",
	  TriggerLogic = "cam_focus[customer_anna]",
	  Actor1 = "self", Actions1 = "dialog[SALON_INTRO_GREET, dialog, 3]" },
	{ Name = "salon_intro_2", Next = "salon_intro_3", OnSkip = "salon_intro_end",
	  Actor1 = "customer_anna", Actions1 = "dialog[SALON_INTRO_REPLY, dialog, 3]" },
	{ Name = "salon_intro_3", Next = "salon_intro_end", OnSkip = "salon_intro_end",
	  Actor1 = "self", Actions1 = "dialog[SALON_INTRO_START, dialog, 2]" },
	{ Name = "salon_intro_end", TriggerLogic = "cam_focus[top]" },

	-- The second stage's word once the shop is done, and the fifth stage's look back at the end
	-- of the day, which closes the chapter; skipping goes to the last line, which looks back up.
	-- A line stays up long enough to be read: a second for about ten characters.
	{ Name = "shop_done_1", Next = "shop_done_2", OnSkip = "shop_done_2", TriggerLogic = "cam_focus[bottom]",
	  Actor1 = "self", Actions1 = "spawn_pos[21,11], dialog[CS_SHOP_DONE, dialog, 2]" },
	{ Name = "shop_done_2", TriggerLogic = "cam_focus[top]" },
	{ Name = "day_end_1", Next = "day_end_2", OnSkip = "day_end_3", TriggerLogic = "cam_focus[bottom]",
	  Actor1 = "self", Actions1 = "dialog[CS_DAY_END, dialog, 3]" },
	{ Name = "day_end_2", Next = "day_end_3", OnSkip = "day_end_3",
	  Actor1 = "self", Actions1 = "dialog[CS_CHAPTER_END, dialog, 6]" },
	{ Name = "day_end_3", TriggerLogic = "cam_focus[top]" },
}
