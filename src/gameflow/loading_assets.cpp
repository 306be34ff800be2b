#include "gameflow/loading_assets.h"

namespace gameflow {

bool LoadAssetListFile(LoadingAssetList&, const std::string&, LoadingAssetFilter, void*, bool)
{
    return false;
}

void ReadAssetListTables(lua_State*, LoadingAssetList&, LoadingAssetFilter, void*, bool) {}

std::vector<std::string> FindSpriteFiles()
{
    return {};
}

bool ParseScriptsEntry(const std::string&, std::string&, std::string&)
{
    return false;
}

} // namespace gameflow
