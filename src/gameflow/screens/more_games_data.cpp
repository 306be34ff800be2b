#include "gameflow/screens/more_games_data.h"

namespace gameflow {

GameLinkData& GameLinkData::Instance()
{
    static GameLinkData table;
    return table;
}
void GameLinkData::ResetForTests() {}
void GameLinkData::Load() {}
bool GameLinkData::LoadFile(const std::string&, bool) { return false; }
void GameLinkData::AddChildren() {}
void GameLinkData::LoadEntry(const script::LuaObject&) {}

GameUrlData& GameUrlData::Instance()
{
    static GameUrlData table;
    return table;
}
void GameUrlData::ResetForTests() {}
void GameUrlData::Load() {}
bool GameUrlData::LoadFile(const std::string&, bool) { return false; }
std::string GameUrlData::FindUrl(const std::string&) const { return {}; }
void GameUrlData::LoadEntry(const script::LuaObject&) {}

GameLinkManagerData& GameLinkManager::Instance()
{
    static GameLinkManagerData data;
    return data;
}
void GameLinkManager::Init(bool) {}
void GameLinkManager::LoadFonts() {}
const std::string& GameLinkManager::GetFirstFolder()
{
    static const std::string folder = kFirstFolder;
    return folder;
}
const std::string& GameLinkManager::GetSecondFolder()
{
    static const std::string folder;
    return folder;
}
void GameLinkManager::ResetForTests() {}

} // namespace gameflow
