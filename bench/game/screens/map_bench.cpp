// The game's chapter map at its full size: 60 level nodes over the six pages, half of them
// played with stars, on a copy of the demo data whose stage table, region and map file are
// replaced by the bench's own. Figures: the map's load (file, nodes, stars) and one frame of it
// (tick and draw through a recording device), in microseconds, beside the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "core/keywords.h"
#include "core/log.h"
#include "core/vfs.h"
#include "game/rules/zel_config.h"
#include "game/screens/zel_map.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"

namespace {

// Lays out a private data folder in which stage names, waypoint IDs, the region's range and the
// profile's records agree on levels 1 to 60, then times the map on it. SetUpMapBench prepares the
// shared singletons once, so either benchmark can run first or alone. The load benchmark makes a
// new map in each iteration, while the frame benchmark keeps one map and ticks and renders it
// repeatedly.
constexpr int32_t kNodes = 60;
// Stages 1 to 30 get records; stage 31 becomes the current one and the highest unlocked.
constexpr int32_t kPlayed = 30;
constexpr float kTickSeconds = 1.0f / 60.0f;
// Only published as a counter beside the measured time; going over it fails nothing.
constexpr double kFrameBudgetMicros = 16700.0;
using MapClock = std::chrono::steady_clock;

// Fixed answers for the keyword store. Index 0 matches the slot that SetUpMapBench puts its
// profile in.
class BenchKeywords : public ::Keywords::ProfileSource {
public:
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // Truncation replaces a file that came with the copied data. The stream does not create
    // folders, so the parent has to exist already.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The demo data copied once into a folder of the bench's own, with 60 stages on one region's map.
class MapBenchData {
public:
    MapBenchData()
    {
        // mkdtemp fills in the X characters in place, so this must be a writable array. On failure
        // it returns null and root_ stays empty, which marks the data as unusable.
        char pattern[] = "/tmp/zel_map_bench_XXXXXX";
        if (const char* made = mkdtemp(pattern)) root_ = made;
        if (root_.empty()) return;
        std::error_code error;
        std::filesystem::copy(std::string(ZEL_SOURCE_DIR) + "/data", root_,
                              std::filesystem::copy_options::recursive, error);
        if (error) {
            root_.clear();
            return;
        }
        std::string stages = "Stages = {\n";
        std::string waypoints = "Waypoints = {\n";
        // Both row formats fit with room to spare; snprintf would cut a longer row at 255
        // characters without stopping the loop.
        char row[256];
        for (int32_t i = 1; i <= kNodes; ++i) {
            std::snprintf(row, sizeof(row),
                          "\t{ Name = \"BENCH_%d\", Index = %d, Score1Star = 100, Score2Star = 200, Score3Star = 300, "
                          "Score4Star = 400, Score5Star = 500 },\n",
                          i, i);
            stages += row;
            // Ten nodes a page, in a wave along each page.
            const float x = 0.1f + static_cast<float>(i - 1) * (10.6f / kNodes);
            // The height steps through 0.45, 0.525, 0.6 and 0.675 as i % 4 goes from 0 to 3, so
            // node 5 sits at 0.525. Node 60 has x of about 10.52, still inside the map's 10.7.
            const float y = 0.45f + 0.3f * static_cast<float>((i % 4)) / 4.0f;
            std::snprintf(row, sizeof(row), "\t{ Pos = { %.4f, %.4f }, ID = %d, Type = \"Level\" },\n", x, y, i);
            waypoints += row;
        }
        WriteText(root_ + "/" + hst::HSTStageData::kFile, stages + "}\n");
        // LastLevelID is written out as 60, so it has to change together with kNodes.
        WriteText(root_ + "/" + hst::HSTMapRegionData::kFile,
                  "MapRegions = { { Name = \"bench\", MapFile = \"level/map_bench.lua\", RegionID = 1, "
                  "FirstLevelID = 1, LastLevelID = 60 } }\n");
        // Six tiles of 1.7833 span the 10.7 width. The same file carries the waypoints, whose
        // table is closed only at the end here.
        WriteText(root_ + "/level/map_bench.lua",
                  "BG = { Info = { Min = { 0, 0 }, Max = { 10.7, 1 }, Width = 6, Height = 1, TileSize = { 1.7833, 1 } },\n"
                  "  BackgroundTiles = {\n"
                  "    { Img = \"level/map_salon.png\", x = 0, y = 0 }, { Img = \"level/map_spa.png\", x = 1, y = 0 },\n"
                  "    { Img = \"level/map_salon.png\", x = 2, y = 0 }, { Img = \"level/map_spa.png\", x = 3, y = 0 },\n"
                  "    { Img = \"level/map_salon.png\", x = 4, y = 0 }, { Img = \"level/map_spa.png\", x = 5, y = 0 },\n"
                  "  } }\n" +
                      waypoints + "}\n");
    }
    ~MapBenchData()
    {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    // The destructor deletes the folder, so a copy would remove it while the other object still
    // uses it.
    MapBenchData(const MapBenchData&) = delete;
    MapBenchData& operator=(const MapBenchData&) = delete;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

// The data, the device, the tables and a profile that has played the first half; false when
// the data could not be laid out.
bool SetUpMapBench()
{
    // These are static because the singletons are handed pointers to them and both benchmarks use
    // the same folder.
    static BenchKeywords keywords;
    static ZELConfig config;
    static MapBenchData data;
    // Runs once and keeps its result, so after a failed layout both benchmarks are skipped.
    static const bool ready = [] {
        if (data.Root().empty()) return false;
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        gfx::SetScreenSize(1366, 768);
        // Has to come before the table loads below, which would otherwise not see the bench's
        // files.
        vfs::VFS::GetInstance().SetDataRoot(data.Root());
        Graphics::Create(std::make_unique<RecordingGraphics>());
        hst::HSTConfig::SetInstance(&config);
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        ::Keywords::SetProfileSource(&keywords);
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        // The profile goes into slot 0 and is then selected, so that GetCurrentProfile returns it
        // for the records below.
        save.SetProfile(hst::HSTSaveData::CreateProfile("bench"), 0);
        save.SelectProfile(0);
        hst::HSTProfile* profile = save.GetCurrentProfile();
        for (int32_t i = 1; i <= kPlayed; ++i) {
            // Scores cycle from 0 to 500 against the stage table's thresholds: stage 5 gets 500,
            // its Score5Star value, and stage 6 gets 0.
            profile->SetLevelRecord("BENCH_" + std::to_string(i), 100 * (i % 6), 5, 0, i % 3);
        }
        profile->SetHighestStageUnlocked(kPlayed + 1);
        profile->SetCurrentStage("BENCH_" + std::to_string(kPlayed + 1));
        return true;
    }();
    return ready;
}

void BM_MapLoad60Nodes(benchmark::State& state)
{
    if (!SetUpMapBench()) {
        state.SkipWithError("the bench's data folder could not be laid out");
        return;
    }
    size_t nodes = 0;
    for (auto _ : state) {
        // The map is made and destroyed inside the loop, so its destruction counts in the load
        // figure too.
        ZELMap map;
        map.Init();
        nodes = map.GetObjects().Size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_MapLoad60Nodes)->Unit(benchmark::kMillisecond);

void BM_MapFrame60Nodes(benchmark::State& state)
{
    if (!SetUpMapBench()) {
        state.SkipWithError("the bench's data folder could not be laid out");
        return;
    }
    auto* recording = dynamic_cast<RecordingGraphics*>(Graphics::GetInstance());
    ZELMap map;
    map.Init();
    // Checks for fewer, not for a different number, so a map holding further objects beside its
    // nodes still passes.
    if (map.GetObjects().Size() < static_cast<size_t>(kNodes)) {
        state.SkipWithError("the map did not make its 60 nodes");
        return;
    }
    int64_t frames = 0;
    double seconds = 0.0;
    size_t calls = 0;
    for (auto _ : state) {
        // This clock covers the tick and the render alone. The call counting below stays out of
        // us_per_frame, though the benchmark's own time includes it.
        const auto start = MapClock::now();
        map.Tick(kTickSeconds);
        map.Render();
        seconds += std::chrono::duration<double>(MapClock::now() - start).count();
        ++frames;
        if (recording) {
            calls += recording->GetCalls().size();
            // Without clearing, each frame would count the earlier ones again: at 10 calls a
            // frame, three frames would add 10 + 20 + 30 instead of 30.
            recording->ClearCalls();
        }
    }
    const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["us_per_frame"] = seconds * 1e6 / count;
    state.counters["device_calls_per_frame"] = static_cast<double>(calls) / count;
    state.counters["frame_budget_us"] = kFrameBudgetMicros;
    state.counters["nodes"] = static_cast<double>(map.GetObjects().Size());
}
BENCHMARK(BM_MapFrame60Nodes)->Unit(benchmark::kMicrosecond);

} // namespace
