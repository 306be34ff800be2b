SpecialFX = { 1, "x", { Name = 3, Type = {}, IgnoreScale = 1, Layer = "UI" }, { Name = "d", Target = "BONE[,|,]" } }
