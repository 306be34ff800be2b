// A salon in full swing: 40 props of the demo's prop table, each running a prop action that
// never ends, and 12 customer groups of two, on a recording graphics device whose off-screen
// targets answer read-backs. Figures: microseconds per level tick and per GetObjectUnderMouse
// beside the 16.7 ms frame budget, and read-backs per second of play after the load (the
// props measure their painted rectangle once, so this must stay 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_obj.h"
#include "hst_bench_level.h"

namespace {

constexpr int32_t kProps = 40;
constexpr int32_t kGroups = 12;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kFrameBudget = 16700.0;
using FrameClock = std::chrono::steady_clock;

// Runs until its prop is reset: the queue always has something to update.
class BenchHoldAction : public hst::HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    void Update(float dt) override { held_ += dt; }

private:
    float held_ = 0.0f;
};

void PropBenchReady()
{
    static const bool ready = [] {
        SetUpHSTBenchActors();
        hst::HSTPropData::Instance();
        hst::HSTPropStateData::Instance();
        hst::HSTPropAction::Register("bench_hold",
                                     [](hst::HSTProp* prop) -> hst::HSTPropAction* { return new BenchHoldAction(prop); });
        return true;
    }();
    (void)ready;
}

// The level of the run; null (and the run skipped) when the demo's tables give no props.
struct PropBenchWorld {
    std::unique_ptr<hst::HSTLevel> level;
    RecordingGraphics* graphics = nullptr;
};

bool BuildPropBenchWorld(PropBenchWorld& world, benchmark::State& state)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    world.graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    world.graphics->EnableRenderTargets();
    world.graphics->readBackWidth = 16;
    world.graphics->readBackPixels.assign(16 * 16, 0xFF808080u);
    world.level = std::make_unique<hst::HSTLevel>();
    hst::HSTLevel& level = *world.level;
    level.CreateTiles(43, 24);
    level.SetController(new hst::HSTController(&level));
    const char* const records[] = {"wash_table", "wash_seat_1", "shelf_shampoo", "register", "salon_counter", "plant"};
    for (int32_t i = 0; i < kProps; ++i) {
        auto* prop = dynamic_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("prop", &level, records[i % 6]));
        if (!prop) {
            state.SkipWithError("the demo's prop table did not give a prop");
            return false;
        }
        prop->SetTile(1 + (i % 10) * 4, 2 + (i / 10) * 5);
        level.AddObject(prop);
        prop->AddActions("bench_hold", prop, false, "bench");
    }
    for (int32_t g = 0; g < kGroups; ++g) {
        auto* group = new hst::HSTCustomerGroup(&level);
        for (int32_t m = 0; m < 2; ++m) {
            auto* actor =
                dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, m ? "customer_ben" : "customer_anna"));
            if (!actor) {
                delete group;
                state.SkipWithError("the demo's actor table did not give a customer");
                return false;
            }
            actor->SetTile(2 + g * 3, 21 + m);
            level.AddObject(actor);
            group->AddMember(actor);
        }
        level.GetController()->AddCustomerGroup(group);
    }
    // The load is over: settle one frame so everything added is in the lists.
    level.Tick(kFrameSeconds);
    level.OnMouseMove(0, math::Vec2(0.5f, 0.4f));
    return true;
}

void BM_PropLevelFrame(benchmark::State& state)
{
    PropBenchReady();
    PropBenchWorld world;
    if (!BuildPropBenchWorld(world, state)) {
        world.level.reset();
        Graphics::Destroy();
        return;
    }
    const size_t loadReadBacks = world.graphics->CountCalls("ImageCache::ReadPixels");
    size_t playReadBacks = 0;
    world.graphics->ClearCalls();
    int64_t frames = 0;
    double tickSeconds = 0.0;
    double pickSeconds = 0.0;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        world.level->Tick(kFrameSeconds);
        const auto ticked = FrameClock::now();
        benchmark::DoNotOptimize(world.level->GetObjectUnderMouse());
        tickSeconds += std::chrono::duration<double>(ticked - start).count();
        pickSeconds += std::chrono::duration<double>(FrameClock::now() - ticked).count();
        ++frames;
        playReadBacks += world.graphics->CountCalls("ImageCache::ReadPixels");
        world.graphics->ClearCalls();
    }
    const double played = static_cast<double>(frames) * kFrameSeconds;
    state.counters["us_per_tick"] = frames > 0 ? tickSeconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["us_per_pick"] = frames > 0 ? pickSeconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["frame_budget_us"] = kFrameBudget;
    state.counters["readbacks_at_load"] = static_cast<double>(loadReadBacks);
    state.counters["readbacks_per_s"] = played > 0.0 ? static_cast<double>(playReadBacks) / played : 0.0;
    world.level.reset();
    Graphics::Destroy();
}
BENCHMARK(BM_PropLevelFrame)->Unit(benchmark::kMicrosecond);

} // namespace
