Minigames = { { Name = "a", Type = "fill_mask", Timeout = -4, RewardScore = 2147483647, Parameters = "FillImage[f_fill], FillLimit[-99999999999], BrushSize[99999999999999]" } }
