-- Help pages, chained by their page number (intro_001 leads to intro_002 ...). Their pictures
-- are drawn at the size the help card shows them (tools/uiart/data/hud/help_*.svg).
Help =
{
	{ Name = "intro_001", Text = "HELP_INTRO_1", Image = "hud/help_stations.png" },
	{ Name = "intro_002", Text = "HELP_INTRO_2" },
	{ Name = "intro_003", Text = "HELP_INTRO_3" },
	{ Name = "help_001", Text = "HELP_PAGE_1_TXT", Image = "hud/help_stations.png" },
	{ Name = "help_002", Text = "HELP_PAGE_2_TXT", Image = "hud/help_hearts.png" },
	{ Name = "help_003", Text = "HELP_PAGE_3_TXT", Image = "hud/help_stars.png" },
}
