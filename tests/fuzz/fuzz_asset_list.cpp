// Feeds arbitrary bytes to the asset-list reader: first as an asset-list file run into a data
// state and read into records, then as one "Scripts" entry. Every entry that parses names a
// folder and an extension that stay inside the data folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "fuzz_setup.h"
#include "gameflow/loading_assets.h"

namespace {

void FuzzAssetListCheckEntry(const std::string& entry)
{
    std::string folder;
    std::string extension;
    if (!gameflow::ParseScriptsEntry(entry, folder, extension)) {
        if (!folder.empty() || !extension.empty()) std::abort();
        return;
    }
    if (folder.empty() || extension.empty()) std::abort();
    if (!vfs::IsDataRelative(folder)) std::abort();
    if (extension.find_first_of("/\\") != std::string::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;

    gameflow::LoadingAssetList list;
    {
        const FuzzLuaRun run("spritelist.lua", data, size, false);
        if (!run.State()) return 0;
        if (run.Ran()) gameflow::ReadAssetListTables(run.State(), list, nullptr, nullptr, true);
    }
    for (const gameflow::LoadingAssetRecord& record : list) {
        if (record.kind < 0 || record.kind >= gameflow::LoadingAssetRecord::KIND_COUNT) std::abort();
        if (record.kind == gameflow::LoadingAssetRecord::KIND_SCRIPTS) FuzzAssetListCheckEntry(record.name);
    }

    FuzzAssetListCheckEntry(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
