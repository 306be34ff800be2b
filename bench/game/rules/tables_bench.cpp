// The game's nine data tables read from the demo data, each a new object as at start-up,
// beside the floor they stand on: a bare luaL_loadbuffer + lua_pcall of the same texts, each
// in a fresh state. A second pair does the same for a generated services and modifiers file
// of 2000 records each, where the per-record reading shows.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/vfs.h"
#include "game/rules/zel_data.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Times two ways of reading the same Lua texts: through the game's table classes, and through
// plain Lua calls on strings already in memory. LoadOne and LoadAllNine build new table objects on
// each call and return record counts, which the benchmarks publish as a counter. The VFS data root
// is shared state that the demo and large benchmarks point at different folders, so each sets it
// before its own loop. LargeData writes the generated files once and keeps their texts for the
// bare run.
template <class Table>
size_t LoadOne()
{
    Table table;
    table.Load();
    return table.GetCount();
}

size_t LoadAllNine()
{
    size_t records = LoadOne<ZELServiceData>() + LoadOne<ZELUpgradeProgressData>() + LoadOne<ZELHairColorData>() +
                     LoadOne<ZELMinigameData>() + LoadOne<ZELMinigameActorData>() +
                     LoadOne<ZELMinigameCursorData>() + LoadOne<ZELMetagameData>() + LoadOne<ZELAnimModData>();
    // The anchor offsets are counted through their list, so they cannot go through LoadOne.
    ZELAnchorOffsets offsets;
    offsets.Load();
    return records + offsets.GetList().size();
}

// Has to name the same tables as LoadAllNine, or the two demo figures stop being about the same
// texts.
const char* const kNineFiles[] = {ZELServiceData::kFile,        ZELUpgradeProgressData::kFile,
                                  ZELHairColorData::kFile,      ZELMinigameData::kFile,
                                  ZELMinigameActorData::kFile,  ZELMinigameCursorData::kFile,
                                  ZELMetagameData::kFile,       ZELAnimModData::kFile,
                                  ZELAnchorOffsets::kFile};

std::string ReadWhole(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Silence()
{
    // The static's initialiser runs once, however many benchmarks call this, and keeps log output
    // out of the timings.
    static const bool quiet = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        return true;
    }();
    (void)quiet;
}

const std::string& DemoRoot()
{
    static const std::string root = std::string(ZEL_SOURCE_DIR) + "/data";
    return root;
}

// A data root of its own holding the two large files; removed at exit.
struct LargeData {
    LargeData()
    {
        root = (std::filesystem::temp_directory_path() / "zel-bench-game-tables").string();
        std::filesystem::create_directories(root + "/infos");
        std::ostringstream services, mods;
        services << "Services = {\n";
        mods << "AnimationModifiers = {\n";
        // MinLevel cycles through 1 to 60: record 59 gets 60, record 60 gets 1 again. The list
        // strings have commas both between entries and inside brackets, so cutting at every comma
        // would split an entry.
        for (int i = 0; i < 2000; ++i) {
            services << "{ Name = \"service_" << i << "\", ItemSequence = \"item_a" << i
                     << ", one_of[x y z], item_b\", MinLevel = " << (i % 60) + 1
                     << ", ServiceProp = \"station\", NewLogic = \"basic\", WaitSprite = \"wait\" },\n";
            mods << "{ Animation = \"anim_" << i
                 << "\", Modifier = \"hair[a,b], hair[c,d], face[e,f]\", Override = \"idle[x], blink[y]\" },\n";
        }
        services << "}\n";
        mods << "}\n";
        texts = {services.str(), mods.str()};
        // Each temporary stream closes at the end of its statement, so both files are complete
        // before a table loads them.
        std::ofstream(root + "/" + ZELServiceData::kFile) << texts[0];
        std::ofstream(root + "/" + ZELAnimModData::kFile) << texts[1];
    }
    ~LargeData()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::vector<std::string> texts;
};

LargeData& Large()
{
    // Built on first use, so the files are written only when a large benchmark runs.
    static LargeData data;
    return data;
}

void RunBare(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        lua_State* L = luaL_newstate();
        // Compiling and running are separate steps: the chunk is called only if it compiled, with
        // no arguments and no results kept. Opening and closing the state count in the time.
        if (luaL_loadbuffer(L, text.data(), text.size(), "table") == 0) lua_pcall(L, 0, 0, 0);
        lua_close(L);
    }
}

void BM_GameTablesDemo(benchmark::State& state)
{
    Silence();
    vfs::VFS::GetInstance().SetDataRoot(DemoRoot());
    size_t records = 0;
    for (auto _ : state) benchmark::DoNotOptimize(records = LoadAllNine());
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_GameTablesDemo)->Unit(benchmark::kMicrosecond);

void BM_GameTablesDemoBareLua(benchmark::State& state)
{
    std::vector<std::string> texts;
    // Read before the loop, so the bare figure holds no disk reads.
    for (const char* file : kNineFiles) texts.push_back(ReadWhole(DemoRoot() + "/" + file));
    for (auto _ : state) RunBare(texts);
}
BENCHMARK(BM_GameTablesDemoBareLua)->Unit(benchmark::kMicrosecond);

void BM_GameTablesLarge(benchmark::State& state)
{
    Silence();
    // The first call to Large() writes the files, so it has to come before the first load.
    vfs::VFS::GetInstance().SetDataRoot(Large().root);
    size_t records = 0;
    for (auto _ : state) benchmark::DoNotOptimize(records = LoadOne<ZELServiceData>() + LoadOne<ZELAnimModData>());
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_GameTablesLarge)->Unit(benchmark::kMillisecond);

void BM_GameTablesLargeBareLua(benchmark::State& state)
{
    const std::vector<std::string>& texts = Large().texts;
    for (auto _ : state) RunBare(texts);
}
BENCHMARK(BM_GameTablesLargeBareLua)->Unit(benchmark::kMillisecond);

} // namespace
