// The world's texts and windows, the HUD, the customer bubbles and the map, on a recording graphics device with off-screen
// targets kept in memory (the glow's blur runs on their pixels) and the demo's real FreeType fonts: one floating "+25" drawn (two passes and the glow's
// blur into its own target), 12 floaters ticked and drawn each frame, one dialog bubble laid out
// again, and a map of 60 level nodes ticked and drawn. Figures: microseconds per operation or per
// frame beside the 16.7 ms frame budget, and device calls per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/font_list.h"
#include "app/game_script.h"
#include "core/archive.h"
#include "core/hashed_name.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/font_texture.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/interface/hst_dialog_bubble.h"
#include "hst/interface/hst_floater.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_map.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "../level/hst_bench_level.h"
#include "scene/background/bg_scene.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "../../ui/memory_targets.h"
#include "../../ui/no_card_surface.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kFrameBudget = 16700.0;
constexpr int32_t kFloaters = 12;
constexpr int32_t kMapNodes = 60;
constexpr int32_t kMapPassed = 44;
using FrameClock = std::chrono::steady_clock;

double Seconds(FrameClock::time_point from, FrameClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A frame benchmark's figures: time ticking and drawing, and the device calls, over its frames.
struct FrameFigures {
    int64_t frames = 0;
    double tickSeconds = 0.0;
    double renderSeconds = 0.0;
    size_t calls = 0;

    // One frame: its tick from start to ticked, its drawing from drawn to done.
    void Add(FrameClock::time_point start, FrameClock::time_point ticked, FrameClock::time_point drawn,
             FrameClock::time_point done, RecordingGraphics& graphics)
    {
        tickSeconds += Seconds(start, ticked);
        renderSeconds += Seconds(drawn, done);
        ++frames;
        calls += graphics.GetCalls().size();
        graphics.ClearCalls();
    }
    void Report(benchmark::State& state) const
    {
        const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
        state.counters["us_per_tick"] = tickSeconds * 1e6 / count;
        state.counters["us_per_render"] = renderSeconds * 1e6 / count;
        state.counters["device_calls_per_frame"] = static_cast<double>(calls) / count;
        state.counters["frame_budget_us"] = kFrameBudget;
    }
};

// The recording device with pictures and glyph textures that need no card.
class InterfaceBenchGraphics : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        return benchui::NoCardImage(path, 64, 64);
    }
    FontTexture* CreateFreetypeFont(const std::string& fontName) override
    {
        return new benchgfx::MemoryFontTexture(fontName);
    }
};

// A recording device with targets and the demo's fonts as the game loads them; both go with it,
// fonts first, since their glyph pages live on the device.
class InterfaceBenchWorld {
public:
    InterfaceBenchWorld()
    {
        SetUpHSTBenchActors();
        Graphics::Create(std::make_unique<InterfaceBenchGraphics>());
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
        graphics->SetImageCachePool(std::make_unique<benchgfx::MemoryCachePool>());
        graphics->AddShaderPackage("solid_color");
        FontManager& fonts = FontManager::GetInstance();
        fonts.Shutdown();
        fonts.Init("", 0, 0);
        fontlist::SetFontTarget(&fonts);
        GameScript::ResetFonts("fonts/fonts.lua", "english", "");
        lang::StrMan::GetInstance().AddText("yes_txt", u"Yes");
        lang::StrMan::GetInstance().AddText("no_txt", u"No");
    }
    ~InterfaceBenchWorld()
    {
        FontManager::GetInstance().Shutdown();
        fontlist::SetFontTarget(nullptr);
        Graphics::Destroy();
    }
    InterfaceBenchWorld(const InterfaceBenchWorld&) = delete;
    InterfaceBenchWorld& operator=(const InterfaceBenchWorld&) = delete;

    // Whether the name leads to a font after the list was read.
    static bool HasFont(const char* name) { return FontManager::GetInstance().GetFont(name) != nullptr; }

    RecordingGraphics* graphics = nullptr;
};

// ---- Floaters ----------------------------------------------------------------------------------

void BM_FloaterAddText(benchmark::State& state)
{
    InterfaceBenchWorld world;
    if (!InterfaceBenchWorld::HasFont("storyfont2")) {
        state.SkipWithError("the demo's font list gave no floater font");
        return;
    }
    const bool withWord = state.range(0) != 0;
    hst::HSTFloater floater;
    floater.position = {0.5f, 0.5f};
    int64_t added = 0;
    size_t calls = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        floater.AddText(withWord ? "Perfect" : "", 0xFFFFD040u, 25, false, 0);
        if (floater.GetTexts().size() != 1) {
            state.SkipWithError("the floater did not take the text");
            break;
        }
        floater.ClearAll();
        seconds += Seconds(start, FrameClock::now());
        ++added;
        calls += world.graphics->GetCalls().size();
        world.graphics->ClearCalls();
    }
    state.SetLabel(withWord ? "Perfect +25" : "+25");
    state.counters["us_per_text"] = added > 0 ? seconds * 1e6 / static_cast<double>(added) : 0.0;
    state.counters["device_calls_per_text"] = added > 0 ? static_cast<double>(calls) / static_cast<double>(added) : 0.0;
    state.counters["frame_budget_us"] = kFrameBudget;
}
BENCHMARK(BM_FloaterAddText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FloatersFrame(benchmark::State& state)
{
    InterfaceBenchWorld world;
    if (!InterfaceBenchWorld::HasFont("storyfont2")) {
        state.SkipWithError("the demo's font list gave no floater font");
        return;
    }
    std::vector<std::unique_ptr<hst::HSTFloater>> floaters;
    for (int32_t i = 0; i < kFloaters; ++i) {
        auto floater = std::make_unique<hst::HSTFloater>();
        floater->position = {0.08f + 0.07f * static_cast<float>(i), 0.3f + 0.04f * static_cast<float>(i % 4)};
        floaters.push_back(std::move(floater));
    }
    // A text gone after its two seconds is replaced outside the timing, so each floater always
    // has a live one to move and draw.
    const auto refill = [&floaters](int32_t& refills) {
        for (auto& floater : floaters) {
            if (!floater->GetTexts().empty()) continue;
            floater->AddText("", 0xFFFFD040u, 25, false, 0);
            ++refills;
        }
    };
    int32_t refills = 0;
    refill(refills);
    world.graphics->ClearCalls();
    FrameFigures figures;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        for (auto& floater : floaters) floater->Tick(kFrameSeconds);
        const auto ticked = FrameClock::now();
        bool empty = false;
        for (const auto& floater : floaters) empty |= floater->GetTexts().empty();
        if (empty) {
            state.PauseTiming();
            refill(refills);
            world.graphics->ClearCalls();
            state.ResumeTiming();
        }
        const auto rendered = FrameClock::now();
        for (auto& floater : floaters) floater->Render({0.0f, 0.0f}, 1.0f);
        figures.Add(start, ticked, rendered, FrameClock::now(), *world.graphics);
    }
    figures.Report(state);
    state.counters["refills"] = refills;
    for (auto& floater : floaters) floater->ClearAll();
}
BENCHMARK(BM_FloatersFrame)->Unit(benchmark::kMicrosecond);

// ---- Dialog bubble -----------------------------------------------------------------------------

void BM_DialogBubbleLayout(benchmark::State& state)
{
    InterfaceBenchWorld world;
    if (!hst::HSTDialogStyleData::Instance().Find(num::HashedName("dialog"))) {
        state.SkipWithError("the demo's dialog styles have no \"dialog\"");
        return;
    }
    hst::HSTDialogBubble dialog(nullptr);
    if (!dialog.Init(nullptr, u"Could you keep an eye on my coat while my hair is washed?", num::HashedName("dialog"),
                     -1, true, "", "")) {
        state.SkipWithError("the dialog bubble did not take the \"dialog\" style");
        return;
    }
    dialog.Place({0.5f, 0.6f}, false);
    if (!dialog.GetWindow().IsReady() || dialog.GetOptionRects().size() != 2) {
        state.SkipWithError("the dialog bubble was not laid out");
        return;
    }
    world.graphics->ClearCalls();
    // The actor steps back and forth by a pixel: every placement is a new layout.
    const float step = 1.0f / 1366.0f;
    int64_t layouts = 0;
    size_t calls = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        dialog.Place({0.5f + static_cast<float>(layouts & 1) * step, 0.6f}, false);
        benchmark::DoNotOptimize(dialog.GetWindow().GetTarget());
        seconds += Seconds(start, FrameClock::now());
        ++layouts;
        calls += world.graphics->GetCalls().size();
        world.graphics->ClearCalls();
    }
    state.counters["us_per_layout"] = layouts > 0 ? seconds * 1e6 / static_cast<double>(layouts) : 0.0;
    state.counters["device_calls_per_layout"] =
        layouts > 0 ? static_cast<double>(calls) / static_cast<double>(layouts) : 0.0;
    state.counters["frame_budget_us"] = kFrameBudget;
}
BENCHMARK(BM_DialogBubbleLayout)->Unit(benchmark::kMicrosecond);

// ---- Map ---------------------------------------------------------------------------------------

std::string MapBenchStageName(int32_t index) { return num::FormatString("bench_%02i", index); }

// A chapter of 60 stages, its region, and a map three screens wide with the 60 nodes winding
// along it, written for the bench's 1366 x 768 screen.
std::vector<std::pair<std::string, std::string>> MapBenchFiles()
{
    std::string stages = "Stages = {\n";
    std::string nodes = "Waypoints = {\n";
    for (int32_t i = 1; i <= kMapNodes; ++i) {
        stages += num::FormatString("{ Name = \"%s\", Index = %i, Score1Star = 10, Score2Star = 20, Score3Star = 30, "
                                    "Score4Star = 40, Score5Star = 50 },\n",
                                    MapBenchStageName(i).c_str(), i);
        const float x = 0.05f + 0.048f * static_cast<float>(i - 1);
        const float y = 0.5f + 0.25f * std::sin(0.7f * static_cast<float>(i));
        nodes += num::FormatString("{ Pos = { %f, %f }, ID = %i, Type = \"Level\" },\n", x, y, i);
    }
    stages += "}\n";
    nodes += "}\n";
    std::string map = "BG = { Info = { BackgroundImg = \"\", Min = { 0, 0 }, Max = { 3, 1 }, Width = 3, Height = 1,\n"
                      "  TileSize = { 1, 1 }, OrigWidth = 1366, OrigHeight = 768 },\n"
                      "  Background = {}, Paths = {}, BackgroundTiles = {\n";
    for (int32_t x = 0; x < 3; ++x) {
        map += num::FormatString("  { Img = \"level/map_salon.png\", x = %i, y = 0, Rot = 0 },\n", x);
    }
    map += "} }\n" + nodes;
    const std::string regions = "MapRegions = { { Name = \"bench\", MapFile = \"level/map_bench.lua\", RegionID = 1,\n"
                                "  FirstLevelID = 1, LastLevelID = 60 } }\n";
    return {{"infos/stages.lua", stages}, {"infos/mapregions.lua", regions}, {"level/map_bench.lua", map}};
}

// The generated files as a pack mounted in front of the demo data, and a profile that passed the
// first 44 stages with mixed results; the demo's tables and no profile again afterwards.
class MapBenchData {
public:
    MapBenchData()
    {
        path_ = (std::filesystem::temp_directory_path() / num::FormatString("zel_map_bench_%i.arc", getpid())).string();
        vfs::ArchiveWriter writer;
        for (const auto& [name, text] : MapBenchFiles()) {
            if (!writer.AddEntry(name, text.data(), static_cast<uint32_t>(text.size()))) return;
        }
        if (!writer.WriteToFile(path_) || !vfs::VFS::GetInstance().MountArchive(path_, true)) return;
        mounted_ = true;
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();

        hst::HSTSaveData& saves = hst::HSTSaveData::Instance();
        saves.Clear();
        hst::HSTProfile* created = hst::HSTSaveData::CreateProfile("bench");
        if (!saves.SetProfile(created, 0)) delete created;
        hst::HSTProfile* profile = saves.SelectProfile(0);
        if (!profile) return;
        for (int32_t i = 1; i <= kMapPassed; ++i) {
            profile->SetLevelRecord(MapBenchStageName(i), 10 + (i * 7) % 45, 1, 0, i % 3);
        }
        profile->SetHighestStageUnlocked(kMapPassed + 1);
        profile->SetLastVisitedLevel(MapBenchStageName(kMapPassed + 1));
        ready_ = true;
    }
    ~MapBenchData()
    {
        hst::HSTSaveData::Instance().Clear();
        background::BGScene::SetRescaleTiles(false);
        background::BGScene::SetKeepPixelPositions(false);
        if (mounted_) vfs::VFS::GetInstance().UnmountArchive(path_);
        std::remove(path_.c_str());
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
    }
    MapBenchData(const MapBenchData&) = delete;
    MapBenchData& operator=(const MapBenchData&) = delete;

    bool IsReady() const { return ready_; }

private:
    std::string path_;
    bool mounted_ = false;
    bool ready_ = false;
};

void BM_MapFrame(benchmark::State& state)
{
    InterfaceBenchWorld world;
    MapBenchData data;
    if (!data.IsReady()) {
        state.SkipWithError("the generated map data did not mount");
        return;
    }
    auto map = std::make_unique<hst::HSTMap>();
    map->Init();
    map->Refresh(true);
    if (map->GetObjects().Size() != static_cast<size_t>(kMapNodes) || !map->FindWaypoint(kMapNodes)) {
        state.SkipWithError("the generated map did not give its 60 nodes");
        return;
    }
    // Settle the load: pictures found, the scroll at rest on the avatar.
    for (int32_t i = 0; i < 120; ++i) map->Tick(kFrameSeconds);
    world.graphics->ClearCalls();
    FrameFigures figures;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        map->Tick(kFrameSeconds);
        const auto ticked = FrameClock::now();
        map->Render();
        figures.Add(start, ticked, ticked, FrameClock::now(), *world.graphics);
    }
    figures.Report(state);
    map.reset();
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- HUD and customer bubbles ------------------------------------------------------------------

// The HUD over a level whose score climbs by a payment every half second: its tick (count-up,
// flights, popups) and its Refresh of the "gamescreen" panel, every frame.
void BM_HudFrame(benchmark::State& state)
{
    InterfaceBenchWorld world;
    hst::HSTLevel level;
    level.CreateTiles(43, 24);
    level.SetController(new hst::HSTController(&level));
    hst::HSTController& controller = *level.GetController();
    controller.SetInventoryCapacity(6);
    hst::HSTGameUI hud(&level);
    if (!ui::UIManager::Instance().FindPanel(hud.GetPanelName())) {
        state.SkipWithError("the demo's HUD panel did not load");
        return;
    }
    int64_t frames = 0;
    double tickSeconds = 0.0;
    double refreshSeconds = 0.0;
    for (auto _ : state) {
        if (frames % 30 == 0) controller.AddScore(31);
        const auto start = FrameClock::now();
        hud.Tick(kFrameSeconds);
        const auto ticked = FrameClock::now();
        hud.Refresh();
        const auto done = FrameClock::now();
        tickSeconds += Seconds(start, ticked);
        refreshSeconds += Seconds(ticked, done);
        ++frames;
        world.graphics->ClearCalls();
    }
    const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["us_per_tick"] = tickSeconds * 1e6 / count;
    state.counters["us_per_refresh"] = refreshSeconds * 1e6 / count;
    state.counters["frame_budget_us"] = kFrameBudget;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// Twelve customers' order bubbles with two pictures and their hearts running down, as the
// customer groups drive them: anchor, tick, hearts, then drawing (the animations batch their
// quads, so the figure is time alone).
void BM_CustomerBubblesFrame(benchmark::State& state)
{
    InterfaceBenchWorld world;
    std::vector<std::unique_ptr<hst::HSTBubble>> bubbles;
    for (int32_t i = 0; i < kFloaters; ++i) {
        auto bubble = std::make_unique<hst::HSTBubble>(nullptr);
        bubble->ShowOrder({"towel", "hair_dye"}, true, "");
        bubble->anchor = {0.08f + 0.07f * static_cast<float>(i), 0.3f + 0.04f * static_cast<float>(i % 4)};
        bubbles.push_back(std::move(bubble));
    }
    if (bubbles.front()->IsFinished()) {
        state.SkipWithError("the demo's bubble animations did not load");
        return;
    }
    int64_t frames = 0;
    float patience = 0.0f;
    for (auto _ : state) {
        // Thirty seconds of patience, started over when they run out.
        patience = std::fmod(patience + kFrameSeconds / 30.0f, 1.0f);
        const auto hearts = static_cast<int32_t>(std::ceil((1.0f - patience) / 0.2f));
        for (auto& bubble : bubbles) {
            bubble->Tick(kFrameSeconds);
            bubble->SetHearts(hearts, 30.0f * std::fmod(1.0f - patience, 0.2f));
        }
        for (auto& bubble : bubbles) bubble->Render({0.0f, 0.0f}, 1.0f);
        ++frames;
        world.graphics->ClearCalls();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_budget_us"] = kFrameBudget;
}
BENCHMARK(BM_CustomerBubblesFrame)->Unit(benchmark::kMicrosecond);
