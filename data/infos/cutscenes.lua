-- The intro cutscene: lines chained by Next; skipping jumps to the last line.
Cutscenes =
{
	{ Name = "intro_1", Next = "intro_2", OnSkip = "intro_3", TriggerLogic = "cam_focus[bottom]",
	  Music = "main_theme", Actor1 = "self", Actions1 = "" },
	{ Name = "intro_2", Next = "intro_3", OnSkip = "intro_3", Actor1 = "assistant", Actions1 = "",
	  Actor2 = "self", Actions2 = "" },
	{ Name = "intro_3", TriggerLogic = "cam_focus[top]" },
}
