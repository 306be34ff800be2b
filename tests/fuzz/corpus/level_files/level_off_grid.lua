LHST = {
  Config = { Width = -5, Height = 5000, BG = 7 },
  Tiles = { { x = 70, y = -1, Data = "wall" }, "tile", { x = "a", y = {}, Data = 3 } },
  Objs = { 4, { Type = "robot", Data = "x" }, { Type = "base", Data = "far", x = 2147483647, y = -2147483648 } },
}
