-- When cutscenes start: the intro plays as the first stage begins, and the test salon opens
-- with a short talk at the door. The salon keeps its props and actors as they are afterwards.
CutsceneTriggers =
{
	{ Name = "intro_trigger", Level = "STAGE_2", Logic = "LevelStart", TriggerCutscene = "intro_1" },
	{ Name = "salon_test_intro", Level = "salon_test", Logic = "LevelStart", TriggerCutscene = "salon_intro_1",
	  ShouldHideProps = false, ShouldResetActors = false },
}
