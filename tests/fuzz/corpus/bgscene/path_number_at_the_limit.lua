BGScene = {
    Info = { BackgroundImg = "", Min = { 0, 0 }, Max = { 2, 1 }, Width = 2, Height = 0, TileSize = { 1, 1 }, OrigWidth = 800, OrigHeight = 600 },
    BackgroundTiles = { { Img = "scenes/a.png", x = 0, y = 0, Rot = 0 }, { Img = "scenes/b.png", Rot = 1 } },
    Background = {
        { Type = "decal", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.2 }, SpriteImg = "scbdecal", Dir = { 0, 0.1 } },
        { Type = "rotdecal", Dir = { 1, 0 }, Rotation = 45 },
        { Type},
        { Type = "softbody", Softbody = "jelly" },
        { Type = "tree" },
    },
    Paths = { { ID = 200000000000000000000000000000000000000000000000000000000000000000000000000000000000000, Nodes = { { 0.1, 0.1 }, { 0.5, 0.5 }, { 0.9, 0.1 } } }, { Nodes = { { 0, 0 } } } },
    Waypoints = { { Pos = { 0.25, 0.5 }, ID = 3 }, { Pos = { 0.75, 0.5 } } },
}
