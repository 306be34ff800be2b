SoftbodyCache = { Width = 800, Height = 600, Entries = {
  { Name = "flag.lua",
    FixedData = { { x = 1, y = 0, LastPos = { 0.02, 0 }, Pos = { 0.03, 0.01 }, Speed = { 0.1, 0 } }, { x = 3, y = 2 } },
    FixedForces = { "Force[2]|Progress[(0.1,0.5)]", "" },
    UnfixedData = { { x = 2, y = 1, Pos = { 1, 1 } } }, UnfixedForces = { "Force[1]" } },
  { Name = "a", FixedData = { { x = 99, y = -5 }, 3 } },
  { Name = "FLAG.LUA", FixedData = { { x = 0, y = 0 } } },
} }
