GameLinks = {
    { Name = "more_games", ParentUI = "main_menu", UIFile = "more_games", CloseBtn = "close" },
    { Name = "garden", Parent = "more_games", UIFile = "mg_garden", Trailer = "a.ogv;b.ogv|c.ogv",
      ScreenshotList = "shots", ScreenshotPopup = "mg_shots", ScreenshotBaseName = "mg/garden_", ScreenshotCount = 3 },
    { Name = "garden_site", Parent = "garden", Win32Url = "https://example.com/garden" },
    { Name = "orphan", Parent = "missing", Win32Url = "https://example.com/o" },
    { Name = "loop_a", Parent = "loop_b" }, { Name = "loop_b", Parent = "loop_a" },
    { Name = "GARDEN", Text_classic = "dup" },
}
Urls = {
    { Name = "garden_site", Platform = "Win32Url", Version = "classic", Language = "english", URL = "https://example.com/en" },
}
