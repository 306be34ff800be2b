-- The catalogue of the demo's "More games" pack. "more_games" is the panel the main menu's
-- button opens; its list shows the other entries. Links come from urls.lua.
GameLinks =
{
	{ Name = "more_games", ParentUI = "main_menu", UIFile = "more_games", CloseBtn = "mg_close" },
	{
		Name = "garden_rush", Parent = "more_games", UIFile = "mg_garden", CloseBtn = "mg_close",
		ImageWidgetName = "mg_icon", TextWidgetName = "mg_label",
		ImageOff = "mg_icon_garden", ImageOver = "mg_icon_garden",
		Text_classic = "Garden Rush", Text_bonus = "Garden Rush Deluxe",
		ScreenshotList = "mg_shots", ScreenshotPopup = "mg_shots_popup",
		ScreenshotBaseName = "mg_garden_", ScreenshotCount = 3,
	},
	{
		Name = "garden_rush_site", Parent = "garden_rush",
		ImageWidgetName = "mg_site", TextWidgetName = "mg_site_label", Text = "example.com",
	},
	{
		Name = "tower_of_tea", Parent = "more_games",
		ImageWidgetName = "mg_icon", TextWidgetName = "mg_label",
		ImageOff = "mg_icon_tower", ImageOver = "mg_icon_tower", Text = "Tower of Tea",
	},
}
