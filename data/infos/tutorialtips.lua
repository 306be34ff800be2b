-- Tutorial tips: title, text, the dialog style they show in and what they point at.
TutorialTips =
{
	{ Name = "tip_wash", DialogStyle = "tipbubble", PromptTitle = "TIP_WASH_TITLE",
	  PromptText = "TIP_WASH_TEXT", AttentionObj = "wash_table" },
}
