Minigames = {
  { Name = "stones_easy", Type = "arrange", UIPanel = "mg_f", PartFX = "f_fx", Timeout = 5, RewardScore = 60,
    Parameters = "ItemImage[f_item], ItemCount[3], ItemBorder[50], RotateItems, CanSkip, AutoClose, PauseLevel" },
  { Name = "stones_many", Type = "arrange", UIPanel = "mg_f", Timeout = 2,
    Parameters = "ItemImage[f_item], MarkImage[f_fill], ItemCount[2147483647], ItemScale[-5], ItemBorder[99999]" },
  { Name = "back_one", Type = "back_arrange", UIPanel = "mg_f", Timeout = 2,
    Parameters = "ItemImage[f_item2], MarkImage[f_nothing], ItemCount[1], ItemScale[300]" },
  { Name = "back_none", Type = "back_arrange", UIPanel = "mg_f", Parameters = "ItemImage[f_nothing], ItemCount[4]" },
  { Name = "face_easy", Type = "face_mask", UIPanel = "mg_f", Cursor = "f_item", Timeout = 3, RewardScore = 80,
    Parameters = "ItemImage[f_item1], MarkImage[f_item2], ItemCount[25], RotateItems, FillLimit[50], BrushSize[15], AutoClose" },
  { Name = "face_plain", Type = "face_mask", UIPanel = "mg_f", Timeout = 2, Parameters = "InverseFill, FillLimit[5], BrushSize[0]" },
  { Name = "face_bare", Type = "face_mask", Timeout = 2, Parameters = "ItemImage[f_item1], ItemCount[2]" },
}
