-- When cutscenes start: the intro plays as the first stage begins.
CutsceneTriggers =
{
	{ Name = "intro_trigger", Level = "salon_1", Logic = "LevelStart", TriggerCutscene = "intro_1" },
}
