-- The entries of the stories panel.
OurStories =
{
	{ Name = "salon_story", Description = "STORY_SALON", Icon = "ui_img/coin.png", GameID = "zel_demo" },
}
