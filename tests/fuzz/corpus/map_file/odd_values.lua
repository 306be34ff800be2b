BG = { Info = { Max = { 0, 0 }, OrigWidth = -5, OrigHeight = 1e12 } }
Waypoints = { { Pos = { 0/0, 1 }, ID = 3 }, { Pos = { 0.5 }, ID = "4" } }
