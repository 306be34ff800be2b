BGScene = {
    Info = { BackgroundImg = "", Min = { 0, 0 }, Max = { 2, 1 }, Width = 2, Height = 1, TileSize = { 1, 1 }, OrigWidth = 800, OrigHeight = 600 },
    BackgroundTiles = { { Img = "scenes/a.png", x = 0, y = 0, Rot = 0 }, { Img = "scenes/b.png", Rot = 1 } },
    Background = {
        { Type = "decal", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.2 }, SpriteImg = "scenes/a.png", Sort = -1 },
        { Type = "pandecal", Pos = { 0.5, 0.2 }, Size = { 0.1, 0.1 }, Dir = { 0.1, 0 }, ID = "cloud" },
        { Type = "uvdecal", Pos = { 0.2, 0.8 }, Size = { 0.5, 0.1 }, Dir = { -1, 0 }, Additive = 1 },
        { Type = "bobdecal", Dir = { 0, 0.1 } },
        { Type = "rotdecal", Dir = { 1, 0 }, Rotation = 45 },
        { Type = "glowdecal", Alpha = 0.5 },
        { Type = "partsys", PartSys = "particles/smoke.p2d", StartTime = 0.5 },
        { Type = "vanim", AnimName = "menu_fountain", Scale = { 1, 1 }, Flipped = 1 },
        { Type = "biped", Biped = "menu_waver", Flipped = 0 },
        { Type = "softbody", Softbody = "jelly" },
        { Type = "tree" },
    },
    Paths = { { ID = 2, Nodes = { { 0.1, 0.1 }, { 0.5, 0.5 }, { 0.9, 0.1 } } }, { Nodes = { { 0, 0 } } } },
    Waypoints = { { Pos = { 0.25, 0.5 }, ID = 3 }, { Pos = { 0.75, 0.5 } } },
}
