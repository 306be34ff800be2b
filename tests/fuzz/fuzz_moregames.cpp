// Feeds arbitrary bytes to the more-games tables, run as "game_links.lua" and "urls.lua" in
// the data layer's sandboxed states. Whatever the bytes, the tables load or stay empty, every
// entry has a name, its panel files stay inside the data folder, and the tree is consistent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/vfs.h"
#include "fuzz_setup.h"
#include "gameflow/screens/more_games_data.h"

namespace {

void FuzzMoreGamesCheck()
{
    const gameflow::GameLinkData& table = gameflow::GameLinkData::Instance();
    if (table.GetEntries().size() != table.GetCount()) std::abort();
    for (const gameflow::GameLinkInfo* entry : table.GetEntries()) {
        if (entry->Name.empty()) std::abort();
        if (!entry->UIFile.empty() && !vfs::IsDataRelative("ui/" + entry->UIFile + ".ui")) std::abort();
        if (!entry->ScreenshotPopup.empty() && !vfs::IsDataRelative("ui/" + entry->ScreenshotPopup + ".ui")) std::abort();
        if (entry->ScreenshotCount > 99) std::abort();
        int32_t last = -1;
        for (const gameflow::GameLinkInfo* child : entry->children) {
            if (std::find(table.GetEntries().begin(), table.GetEntries().end(), child) == table.GetEntries().end()) {
                std::abort();
            }
            if (child->order < last) std::abort();
            last = child->order;
        }
    }
    (void)gameflow::GameUrlData::Instance().FindUrl("x");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("moregames");
    folder.WriteDataFile("distro/game_links.lua", data, size);
    folder.WriteDataFile("distro/urls.lua", data, size);

    gameflow::GameLinkManager::ResetForTests();
    FuzzMoreGamesCheck();
    gameflow::GameLinkManager::ResetForTests();
    return 0;
}
