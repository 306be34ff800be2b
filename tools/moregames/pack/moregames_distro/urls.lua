-- Links of the catalogue by entry, platform column, edition and language.
Urls =
{
	{ Name = "garden_rush_site", Platform = "Win32Url", Version = "classic", Language = "english",
	  URL = "https://example.com/games/garden-rush?lang=en" },
	{ Name = "garden_rush_site", Platform = "Win32Url", Version = "classic", Language = "german",
	  URL = "https://example.com/games/garden-rush?lang=de" },
	{ Name = "tower_of_tea", Platform = "Win32Url", Version = "classic", Language = "english",
	  URL = "https://example.org/tower-of-tea/en/" },
	{ Name = "tower_of_tea", Platform = "Win32Url", Version = "classic", Language = "german",
	  URL = "https://example.org/tower-of-tea/de/" },
}
