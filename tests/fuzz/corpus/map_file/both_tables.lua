BGScene = { Info = { Width = 2, Height = 1, OrigWidth = 800, OrigHeight = 600 } }
BG = { Info = { Width = 3 } }
Waypoints = { { Pos = { 0.1, 0.5 }, ID = 1 }, { ID = 2, Type = "" }, { ID = 61, Type = "level" }, 7,
              { Pos = { 1e30, -1e30 }, ID = 2147483647 }, { Pos = "x", ID = -2147483647 } }
