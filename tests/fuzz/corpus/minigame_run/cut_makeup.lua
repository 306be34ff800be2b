Minigames = {
  { Name = "cut_easy", Type = "hair_cut", UIPanel = "mg_f", Timeout = 3, RewardScore = 70,
    Parameters = "StrayCount[25], CanSkip, AutoClose, PauseLevel" },
  { Name = "cut_bare", Type = "hair_cut", UIPanel = "mg_f", Parameters = "StrayCount[-3], StrayCount[x]" },
  { Name = "cut_nopanel", Type = "hair_cut", Timeout = 1, Parameters = "StrayCount[2]" },
  { Name = "makeup_hard", Type = "makeup", UIPanel = "mg_f", Timeout = 2, RewardScore = 130,
    Parameters = "AssetPrefix[f], ItemsToFind[99], AutoClose" },
  { Name = "makeup_none", Type = "makeup", UIPanel = "mg_f", Parameters = "AssetPrefix[../x]" },
  { Name = "makeup_nopanel", Type = "makeup", Parameters = "ItemsToFind[2]" },
}
