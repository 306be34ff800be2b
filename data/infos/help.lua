-- Help pages, chained by their page number (intro_001 leads to intro_002 ...).
Help =
{
	{ Name = "intro_001", Text = "HELP_INTRO_1", Image = "pictures/title.png" },
	{ Name = "intro_002", Text = "HELP_INTRO_2" },
	{ Name = "intro_003", Text = "HELP_INTRO_3" },
	{ Name = "help_001", Text = "HELP_PAGE_1_TXT", Image = "pictures/title.png" },
	{ Name = "help_002", Text = "HELP_PAGE_2_TXT" },
	{ Name = "help_003", Text = "HELP_PAGE_3_TXT" },
}
