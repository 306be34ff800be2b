LHST = { Config = { Width = 4, Height = 4 }, Tiles = { { x = 1, y = 1, Data = "rug" } } }
