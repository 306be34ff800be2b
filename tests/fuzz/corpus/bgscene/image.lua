BGScene = { Info = { BackgroundImg = "../../etc/passwd", Width = 1, Height = 1 }, BackgroundTiles = { "x", { Img = "/abs.png" } } }
