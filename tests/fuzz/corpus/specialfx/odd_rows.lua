SpecialFX = {
  { Name = "a", Type = "SPRITE", File = "/etc/passwd" },
  { Name = "b", Type = "VIDEO", File = "../x" },
  { Name = "a", Type = "P2D", File = "x.p2d", P2DCount = 2147483647 },
  { Name = "", Type = "SOUND" },
  { Name = "c", Type = "P2D", P2DCount = -5, Target = "BONE[" },
}
