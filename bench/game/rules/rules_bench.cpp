// The salon's rules in a busy level: 12 customers in 6 groups of two, seated at 6 tables, 40 props
// in all, on the game's level, controller and customer groups (the game's configuration
// installed). Every member waits for its order, so each group's patience with its drain factor,
// its hearts and its bubble run every frame. One tick is the level's tick and the controller's
// (spawning stopped so that the six stay the load). The figure is microseconds per tick beside
// the 16.7 ms frame budget.
// The level's whole frame on the same salon: the tick, then the level drawn with its order
// bubbles, patience hearts and 8 floating texts over the customers, once through a recording
// device (the game's own work) and once through the GL device on SDL's offscreen driver (Mesa's
// software rasteriser when there is no card), beside the same budget.
// The hair-wash game over the same salon, paused under its popup: one foam system emitting over
// every region of the customer's hair, the level and the popup drawn each frame, beside the
// same budget.
// Every frame counts its draw calls (the foam's regions share one); the GL frames also count
// their target work: switches of the draw target (each makes the
// software rasteriser finish what it has queued), full clears and clears of a rectangle, per
// frame, and the outlines drawn from a kept picture and run to keep one, so that a regression
// shows as a number whatever the machine's load.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_once.h"
#include "app/font_list.h"
#include "app/game_script.h"
#include "core/log.h"
#include "core/vfs.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_shader.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/world/hst_customer.h"
#include "hst/interface/hst_floater.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_prop.h"
#include "text/font_manager.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "../../ui/memory_targets.h"
#include "../../hst/level/hst_bench_level.h"

namespace {

constexpr int32_t kGroups = 6;
constexpr int32_t kMembers = 2;
constexpr int32_t kProps = 40;
constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr double kFrameBudgetMicros = 16700.0;
constexpr int32_t kFloaters = 8;
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
using RulesClock = std::chrono::steady_clock;

void SetUpRulesBench()
{
    static ZELConfig config;
    static const bool ready = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        gfx::SetScreenSize(1366, 768);
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        hst::HSTConfig::SetInstance(&config);
        hst::HSTActorData::Instance();
        ZELServiceData::Get().Load();
        return true;
    }();
    (void)ready;
}

// The level's pictures (patience hearts, bubbles) and the mini-games': declared sizes only, the
// device loads each on first use. Read again for every device: pictures a recording device
// could not load must not stand in for the GL device's (its frame would draw almost nothing).
void AddBenchSprites()
{
    ui::SpriteSet& sprites = ui::SpriteSet::Instance();
    sprites.Clear();
    sprites.SetLazy(true);
    sprites.AddSet("hst/sprites.lua", false);
    sprites.AddSet("minigames/sprites.lua", false);
    sprites.SetLazy(false);
}

hst::HSTProp* BenchProp(hst::HSTLevel& level, const char* record, int32_t x, int32_t y)
{
    auto* prop = dynamic_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", &level, record));
    if (!prop) return nullptr;
    prop->SetTile(x, y);
    level.AddObject(prop);
    return prop;
}

// The level, its tables and its groups; false when the demo data does not give them.
struct RulesBenchWorld {
    ZELLevel level;
    std::vector<std::unique_ptr<hst::HSTTableGroup>> tables;
    std::vector<hst::HSTCustomerGroup*> groups;

    bool Build()
    {
        auto* controller = new ZELController(&level);
        level.SetController(controller);
        controller->StopSpawning();
        const char* const customers[] = {"customer_anna", "customer_ben"};
        int32_t props = 0;
        for (int32_t g = 0; g < kGroups; ++g) {
            const int32_t x = 4 + (g % 3) * 12;
            const int32_t y = 10 + (g / 3) * 14;
            auto tableGroup = std::make_unique<hst::HSTTableGroup>();
            tableGroup->table = BenchProp(level, "wash_table", x, y);
            if (!tableGroup->table) return false;
            tableGroup->table->SetExtraFlag(true);
            ++props;
            auto* group = new ZELCustomerGroup(&level);
            controller->AddCustomerGroup(group);
            for (int32_t m = 0; m < kMembers; ++m) {
                hst::HSTProp* seat = BenchProp(level, m == 0 ? "wash_seat_1" : "wash_seat_2", x - 1 + 2 * m, y + 1);
                auto* actor =
                    dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, customers[m]));
                if (!seat || !actor) return false;
                ++props;
                tableGroup->seats.push_back(seat);
                actor->SetTile(x - 1 + 2 * m, y + 2);
                actor->SetPoseSuffix("sitting");
                level.AddObject(actor);
                group->AddMember(actor, seat);
            }
            group->SetTable(tableGroup.get(), true);
            group->GetNeeds() = {"shampoo", "towel"};
            group->UpdateOrderBubble();
            // Long enough never to run out while measured.
            group->GetPatience().duration = group->GetPatience().remaining = 1e9f;
            tables.push_back(std::move(tableGroup));
            groups.push_back(group);
        }
        // The rest of the room: shelves along the walls.
        for (int32_t i = 0; props < kProps; ++i, ++props) {
            if (!BenchProp(level, i % 2 == 0 ? "shelf_shampoo" : "env1_towel_shelf", 2 + (i % 20) * 3, 2 + (i / 20) * 40))
                return false;
        }
        return true;
    }

    void KeepWaiting() { KeepHSTBenchGroupsWaiting(groups); }
    // One rising text over each of the first 8 customers, made again once it has gone.
    void KeepFloaters()
    {
        int32_t shown = 0;
        for (hst::HSTCustomerGroup* group : groups) {
            for (const auto& member : group->GetMembers()) {
                if (shown++ >= kFloaters) return;
                hst::HSTFloater* floater = member.actor->GetFloater();
                if (floater && floater->GetTexts().empty())
                    member.actor->AddFloaterText("Great job", 0xFFFFD040u, 25, false, 0xFF000000u);
            }
        }
    }
    void Tick() { TickHSTBenchLevel(level, kTickSeconds); }
    // One frame in the game flow's order: the popups' requests, the interface's movers, then the
    // level. A game's popup comes to rest only so, and its tip and its clock wait for that.
    void FlowTick()
    {
        gameflow::UIPopupManager::Instance().ProcessRequests();
        ui::UIManager::Instance().Update(kTickSeconds);
        Tick();
    }
};

void BM_RulesTick12Customers6Groups(benchmark::State& state)
{
    SetUpRulesBench();
    RulesBenchWorld world;
    if (!world.Build()) {
        state.SkipWithError("the demo data did not give the props and actors");
        return;
    }
    int64_t ticks = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        world.KeepWaiting();
        const auto start = RulesClock::now();
        world.Tick();
        seconds += std::chrono::duration<double>(RulesClock::now() - start).count();
        ++ticks;
    }
    state.counters["us_per_tick"] = ticks > 0 ? seconds * 1e6 / static_cast<double>(ticks) : 0.0;
    state.counters["frame_budget_us"] = kFrameBudgetMicros;
}
BENCHMARK(BM_RulesTick12Customers6Groups)->Unit(benchmark::kMicrosecond);

// ---- The level's frame ----------------------------------------------------------------------

// The recording device keeps its fonts' pictures in memory.
class FrameBenchGraphics : public RecordingGraphics {
public:
    FontTexture* CreateFreetypeFont(const std::string& fontName) override
    {
        return new benchgfx::MemoryFontTexture(fontName);
    }
};

// The demo's fonts on the installed device, for the floating texts.
void LoadBenchFonts()
{
    FontManager& fonts = FontManager::GetInstance();
    fonts.Shutdown();
    fonts.Init("", 0, 0);
    fontlist::SetFontTarget(&fonts);
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
}

void DropBenchFonts()
{
    FontManager::GetInstance().Shutdown();
    fontlist::SetFontTarget(nullptr);
}

// The GL device on a hidden window of the screen's size; null when GL cannot start here. Made
// once: a second context in one process would only measure the driver's start-up.
SDL_Window* GLBenchWindow()
{
    static SDL_Window* window = []() -> SDL_Window* {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        return SDL_CreateWindow("level", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }();
    return window;
}

bool InstallGLDevice()
{
    SDL_Window* window = GLBenchWindow();
    if (!window) return false;
    auto device = std::make_unique<GLGraphics>();
    device->SetWindow(window);
    if (!device->Init() || !device->InitWindow(kScreenWidth, kScreenHeight, false, false)) return false;
    Graphics::Create(std::move(device));
    SDL_GL_SetSwapInterval(0);
    gfx::SetScreenSize(kScreenWidth, kScreenHeight);
    return true;
}

// The rules' tables, then the device of the frame (recording, or GL) with the demo's fonts; null,
// the case skipped, when GL cannot start here.
Graphics* SetUpFrameDevice(benchmark::State& state, bool gl)
{
    SetUpRulesBench();
    if (gl ? !InstallGLDevice() : Graphics::Create(std::make_unique<FrameBenchGraphics>()) == nullptr) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return nullptr;
    }
    Graphics* device = Graphics::GetInstance();
    AddBenchSprites();
    if (auto* recording = dynamic_cast<RecordingGraphics*>(device)) {
        recording->SetImageCachePool(std::make_unique<benchgfx::MemoryCachePool>());
    }
    LoadBenchFonts();
    return device;
}

// The GL device's target work since before, per frame.
void CountTargetWork(benchmark::State& state, const gfx::gl::TargetWork& before, double frames)
{
    const gfx::gl::TargetWork& now = gfx::gl::GetTargetWork();
    state.counters["target_switches_per_frame"] = static_cast<double>(now.switches - before.switches) / frames;
    state.counters["full_clears_per_frame"] = static_cast<double>(now.fullClears - before.fullClears) / frames;
    state.counters["area_clears_per_frame"] = static_cast<double>(now.areaClears - before.areaClears) / frames;
    state.counters["stencil_clears_per_frame"] = static_cast<double>(now.stencilClears - before.stencilClears) / frames;
    state.counters["stencil_area_clears_per_frame"] =
        static_cast<double>(now.stencilAreaClears - before.stencilAreaClears) / frames;
    state.counters["kept_outlines_per_frame"] = static_cast<double>(now.keptDraws - before.keptDraws) / frames;
    state.counters["outline_runs_kept_per_frame"] = static_cast<double>(now.keptFills - before.keptFills) / frames;
}

// Tick and draw, timed together; the GL frame is counted once the rasteriser has finished it.
void RunLevelFrames(benchmark::State& state, bool gl)
{
    Graphics* device = SetUpFrameDevice(state, gl);
    if (!device) return;
    auto* recording = dynamic_cast<RecordingGraphics*>(device);
    {
        RulesBenchWorld world;
        if (!world.Build()) {
            state.SkipWithError("the demo data did not give the props and actors");
        } else {
            // The first frames load the pictures and build the shaders: left out of the figure.
            const auto frame = [&] {
                world.Tick();
                device->Clear(0xFF202020u, 1.0f, 0, true, true, true);
                if (device->BeginScene()) {
                    world.level.Render();
                    device->EndScene();
                }
                device->Present();
                if (gl) glFinish();
            };
            for (int i = 0; i < 3; ++i) {
                world.KeepWaiting();
                world.KeepFloaters();
                frame();
            }
            if (recording) recording->ClearCalls();
            int64_t frames = 0;
            double seconds = 0.0;
            size_t calls = 0;
            uint64_t draws = 0;
            const gfx::gl::TargetWork workBefore = gfx::gl::GetTargetWork();
            for (auto _ : state) {
                world.KeepWaiting();
                world.KeepFloaters();
                const auto start = RulesClock::now();
                frame();
                seconds += std::chrono::duration<double>(RulesClock::now() - start).count();
                ++frames;
                draws += device->GetDrawCallsThisScene();
                if (recording) {
                    calls += recording->GetCalls().size();
                    recording->ClearCalls();
                }
            }
            const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
            state.counters["us_per_frame"] = seconds * 1e6 / count;
            if (recording) state.counters["device_calls_per_frame"] = static_cast<double>(calls) / count;
            state.counters["draws_per_frame"] = static_cast<double>(draws) / count;
            if (gl) CountTargetWork(state, workBefore, count);
            state.counters["frame_budget_us"] = kFrameBudgetMicros;
        }
    }
    DropBenchFonts();
    Graphics::Destroy();
}

// The demo's hair wash started on the first customer as "do_minigame" does, one cell rubbed in
// every foam region so that each region's system emits; null when the demo data does not give it.
ZELMinigameHairWash* StartFoamingHairWash(RulesBenchWorld& world)
{
    static const bool loaded = [] {
        ZELMinigameData::Get().Load();
        ZELMinigameActorData::Get().Load();
        ZELMinigameCursorData::Get().Load();
        return true;
    }();
    (void)loaded;
    hst::HSTActor* customer = world.groups.front()->GetMembers().front().actor;
    if (!world.level.StartMinigame("hair_wash_easy", customer)) return nullptr;
    auto* game = dynamic_cast<ZELMinigameHairWash*>(world.level.GetMinigame());
    if (!game || !game->Start()) return nullptr;
    // Past the popup's slide, its first-play tip and the start delay.
    for (int i = 0; i < 300 && !game->IsPlaying(); ++i) {
        world.FlowTick();
        if (game->IsTipOpen()) world.level.CloseTipPopup();
    }
    if (!game->IsPlaying()) return nullptr;
    const uint32_t cells = ZELMinigameHairWash::kRegionCells;
    for (uint32_t i = 0; i < game->GetRegionRows(); ++i) {
        for (uint32_t j = 0; j < game->GetRegionCols(); ++j) {
            bool stamped = false;
            for (uint32_t r = i * cells; r < std::min(game->GetRows(), (i + 1) * cells) && !stamped; ++r) {
                for (uint32_t c = j * cells; c < std::min(game->GetCols(), (j + 1) * cells) && !stamped; ++c) {
                    if (game->GetGrid()[static_cast<size_t>(r) * game->GetCols() + c] == ZELMinigameFillMask::kArea)
                        stamped = game->StampBrush(static_cast<int32_t>(c), static_cast<int32_t>(r));
                }
            }
        }
    }
    game->UpdateFoam();
    return game->CountFoam() > 0 ? game : nullptr;
}

// The hair wash's frames: the paused level and the popup, with every foam region emitting.
void RunHairWashFrames(benchmark::State& state, bool gl)
{
    Graphics* device = SetUpFrameDevice(state, gl);
    if (!device) return;
    auto* recording = dynamic_cast<RecordingGraphics*>(device);
    {
        RulesBenchWorld world;
        ZELMinigameHairWash* game = world.Build() ? StartFoamingHairWash(world) : nullptr;
        if (!game) {
            state.SkipWithError("the demo data did not give the salon or the hair wash");
        } else {
            const auto frame = [&] {
                world.FlowTick();
                device->Clear(0xFF202020u, 1.0f, 0, true, true, true);
                if (device->BeginScene()) {
                    world.level.Render();
                    ui::UIManager::Instance().Render(math::Vec2(0.0f, 0.0f), 1.0f);
                    device->EndScene();
                }
                device->Present();
                if (gl) glFinish();
            };
            // The foam fills up before it is measured.
            for (int i = 0; i < 60; ++i) frame();
            if (recording) recording->ClearCalls();
            int64_t frames = 0;
            double seconds = 0.0;
            uint64_t draws = 0;
            const gfx::gl::TargetWork workBefore = gfx::gl::GetTargetWork();
            for (auto _ : state) {
                const auto start = RulesClock::now();
                frame();
                seconds += std::chrono::duration<double>(RulesClock::now() - start).count();
                ++frames;
                draws += device->GetDrawCallsThisScene();
                if (recording) recording->ClearCalls();
            }
            if (!game->IsPlaying()) state.SkipWithError("the game ended while measured");
            const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
            state.counters["us_per_frame"] = seconds * 1e6 / count;
            state.counters["foam_regions"] = static_cast<double>(game->CountFoam());
            state.counters["draws_per_frame"] = static_cast<double>(draws) / count;
            if (gl) CountTargetWork(state, workBefore, count);
            state.counters["frame_budget_us"] = kFrameBudgetMicros;
        }
    }
    gameflow::UIPopupManager::Instance().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
    DropBenchFonts();
    Graphics::Destroy();
}

void BM_LevelFrameRecording(benchmark::State& state) { RunLevelFrames(state, false); }
BENCHMARK(BM_LevelFrameRecording)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameGLOffscreen(benchmark::State& state) { RunLevelFrames(state, true); }
BENCHMARK(BM_LevelFrameGLOffscreen)->Unit(benchmark::kMicrosecond);

// The same with the shader passes' targets cleared whole at every use, as before they kept the
// rectangle they may hold: the figure the rectangles save.
void BM_LevelFrameGLOffscreenWholeClears(benchmark::State& state)
{
    gfx::gl::ShaderLibrary::GetInstance().SetClearWholeTargets(true);
    RunLevelFrames(state, true);
    gfx::gl::ShaderLibrary::GetInstance().SetClearWholeTargets(false);
}
BENCHMARK(BM_LevelFrameGLOffscreenWholeClears)->Unit(benchmark::kMicrosecond);

// The same with every outline run through the passes, none drawn from a kept picture: the
// figure the kept outlines save.
void BM_LevelFrameGLOffscreenUnkept(benchmark::State& state)
{
    gfx::gl::ShaderLibrary::GetInstance().SetKeepPictures(false);
    RunLevelFrames(state, true);
    gfx::gl::ShaderLibrary::GetInstance().SetKeepPictures(true);
}
BENCHMARK(BM_LevelFrameGLOffscreenUnkept)->Unit(benchmark::kMicrosecond);

// 300 frames: five seconds of the game's 30, so the timer never ends it while measured.
void BM_HairWashOverPausedLevelRecording(benchmark::State& state) { RunHairWashFrames(state, false); }
BENCHMARK(BM_HairWashOverPausedLevelRecording)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::FixedIterations(300));

void BM_HairWashOverPausedLevelGLOffscreen(benchmark::State& state) { RunHairWashFrames(state, true); }
BENCHMARK(BM_HairWashOverPausedLevelGLOffscreen)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::FixedIterations(300));

void BM_HairWashOverPausedLevelGLOffscreenUnkept(benchmark::State& state)
{
    gfx::gl::ShaderLibrary::GetInstance().SetKeepPictures(false);
    RunHairWashFrames(state, true);
    gfx::gl::ShaderLibrary::GetInstance().SetKeepPictures(true);
}
BENCHMARK(BM_HairWashOverPausedLevelGLOffscreenUnkept)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::FixedIterations(300));

} // namespace
