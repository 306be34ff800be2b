BGScene = {
    Info = { Width = 2147483647, Height = 2147483647, TileSize = { 0, 0 }, OrigWidth = -1 },
    Background = { { Type = "partsys", StartTime = 1e30, Pos = { 1e38, -1e38 }, Size = { 0/0, 1/0 } } },
    Paths = { { ID = -2147483648, Nodes = { { 1/0, 0/0 } } } },
    Waypoints = { { ID = 2147483647 }, 5, "x" },
}
