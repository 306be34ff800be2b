// The demo level read by the level (Load: tiles, objects with their records, waypoints) beside
// a bare walk of the same file through the Lua reader that reads the same keys and builds
// nothing; the difference is what making the level costs over reading its text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/vfs.h"
#include "core/write_lua.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst_bench_level.h"

namespace {

constexpr const char* kDemoStage = "salon_test";
constexpr const char* kDemoLevelFile = "levels/salon_test.lua";
constexpr const char* kDemoWaypointsFile = "levels/salon_test_wp.lua";

// Setup runs first because it sets the data root that the table lookups and the file check depend
// on. The static result is worked out once per process, so a level file written after the first
// call is not noticed.
bool DemoLevelReady()
{
    SetUpHSTBenchActors();
    static const bool ready = [] {
        // Touched here, ahead of the timed loops, so that their first use is not charged to an
        // iteration.
        hst::HSTPropData::Instance();
        hst::HSTPropStateData::Instance();
        hst::HSTDecoData::Instance();
        hst::HSTTileData::Instance();
        return vfs::VFS::GetInstance().FileExists(kDemoLevelFile);
    }();
    return ready;
}

// Adds text lengths to read without resetting it, so successive calls accumulate. Each successful
// push is matched by a pop, which leaves the reader in the table where the caller had it.
void ReadEntries(script::ReadLua& reader, const char* table, const char* const* keys, int keyCount, int64_t& read)
{
    if (!reader.PushTable(table)) return;
    const int count = reader.GetTableSize();
    for (int i = 0; i < count; ++i) {
        // A failed push is skipped without a pop, since there is no entry to leave.
        if (!reader.PushTableIndex(i)) continue;
        std::string text;
        for (int k = 0; k < keyCount; ++k) {
            reader.GetString(keys[k], text, "");
            read += static_cast<int64_t>(text.size());
        }
        reader.PopTable();
    }
    reader.PopTable();
}

void BM_LevelLoadDemo(benchmark::State& state)
{
    if (!DemoLevelReady()) {
        state.SkipWithError("the demo level has not been written (build demo_levels)");
        return;
    }
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(std::string(kDemoStage));
    size_t objects = 0;
    for (auto _ : state) {
        // Built and destroyed inside the loop, so both are part of the measured time.
        hst::HSTLevel level;
        level.SetStage(stage);
        const bool loaded = level.Load(kDemoLevelFile, kDemoWaypointsFile, false, false, std::string());
        benchmark::DoNotOptimize(loaded);
        // Assigned, not added: the counter shows one level's objects, visible and hidden, however
        // many iterations run.
        objects = level.GetObjects().Size() + level.GetHiddenObjects().Size();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LevelLoadDemo)->Unit(benchmark::kMillisecond);

// Walks the level file alone; the waypoints file that BM_LevelLoadDemo also passes to Load is not
// read here.
void BM_ReadLuaWalkDemo(benchmark::State& state)
{
    if (!DemoLevelReady()) {
        state.SkipWithError("the demo level has not been written (build demo_levels)");
        return;
    }
    // ReadEntries sees just a pointer, so the 3 and 7 passed below must follow these arrays'
    // lengths.
    static const char* const kTileKeys[] = {"x", "y", "Data"};
    static const char* const kObjectKeys[] = {"Type", "Data", "Group", "x", "y", "XOffset", "YOffset"};
    int64_t entries = 0;
    for (auto _ : state) {
        script::ReadLua reader;
        int64_t read = 0;
        if (reader.Open(kDemoLevelFile) && reader.PushTable("HST")) {
            ReadEntries(reader, "Tiles", kTileKeys, 3, read);
            ReadEntries(reader, "Objs", kObjectKeys, 7, read);
        }
        benchmark::DoNotOptimize(read);
        entries = read;
    }
    state.counters["chars"] = static_cast<double>(entries);
}
BENCHMARK(BM_ReadLuaWalkDemo)->Unit(benchmark::kMillisecond);

} // namespace
