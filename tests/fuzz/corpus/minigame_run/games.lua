Minigames = {
  { Name = "paint_easy", Type = "fill_mask", UIPanel = "mg_f", Timeout = 5, RewardScore = 90,
    Parameters = "FillImage[f_fill], FillLimit[50], BrushSize[15], CanSkip, AutoClose, PauseLevel" },
  { Name = "paint_inverse", Type = "fill_mask", UIPanel = "mg_f", Timeout = 0, RewardScore = 30,
    Parameters = "FillImage[f_fill], InverseFill, BrushSize[1], Timeout[3]" },
  { Name = "toes", Type = "toe_nails", UIPanel = "mg_f", Cursor = "f_fill", Timeout = 2, Parameters = "FillImage[f_fill]" },
  { Name = "wash", Type = "hair_wash", UIPanel = "mg_f", Timeout = 2 },
  { Name = "flat", Type = "fill_mask", UIPanel = "mg_f", Parameters = "FillImage[f_flat]" },
  { Name = "away", Type = "fill_mask", UIPanel = "../../etc/passwd", PartFX = "../x", Parameters = "FillImage[/abs]" },
  { Name = "nobody", Type = "nobody" },
}
