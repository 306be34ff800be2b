-- When cutscenes start: the intro plays as the first stage begins, a short word once the second
-- stage's shop is done, and a look back at the end of the fifth stage's day (only when its goal
-- was reached); the test salon opens with a short talk at the door. The salon keeps its props
-- and actors as they are after its talk.
CutsceneTriggers =
{
	{ Name = "intro_trigger", Level = "STAGE_1", Logic = "LevelStart", TriggerCutscene = "intro_1" },
	{ Name = "shop_done_trigger", Level = "STAGE_2", Logic = "EndPropMenuMode", TriggerCutscene = "shop_done_1" },
	{ Name = "day_end_trigger", Level = "STAGE_5", Logic = "LevelEnd", TriggerCutscene = "day_end_1" },
	{ Name = "salon_test_intro", Level = "salon_test", Logic = "LevelStart", TriggerCutscene = "salon_intro_1",
	  ShouldHideProps = false, ShouldResetActors = false },
}
