GameLinks = {
    { Name = "up", ParentUI = "m", UIFile = "../../x", Win32Url = "https://example.com/" },
    { Name = "abs", ParentUI = "m", ScreenshotPopup = "/etc/passwd" },
    { Name = "many", ParentUI = "m", ScreenshotCount = 100000, Parent = 5, Text = {} },
    "text", 42,
}
