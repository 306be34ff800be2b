Minigames = {
  { Name = "mud_easy", Type = "make_mud", UIPanel = "mg_f", Timeout = 5, RewardScore = 60,
    Parameters = "Speed[100], CanSkip, AutoClose, PauseLevel" },
  { Name = "mud_fast", Type = "make_mud", UIPanel = "mg_f", Timeout = 0, Parameters = "Speed[99999999999], AutoClose" },
  { Name = "mud_slow", Type = "make_mud", Timeout = 3, Parameters = "Speed[-5]" },
  { Name = "nails", Type = "manicure", UIPanel = "mg_f", Cursor = "f_fill", Timeout = 4, RewardScore = 70 },
  { Name = "vials_easy", Type = "vials", UIPanel = "mg_f", Cursor = "f_fill", PartFX = "nothing", Timeout = 6,
    RewardScore = 60, Parameters = "AssetPrefix[f], CanSkip, AutoClose" },
  { Name = "vials_bare", Type = "vials", Timeout = -1, Parameters = "AssetPrefix[../../x], AssetPrefix[]" },
}
