// Actors running their lists on a level: 30 actors of the demo's actor table, each looping a
// short list (a walk step, a wait, a flag) restarted whenever its queue runs dry, ticked at 60
// frames per second. The figure is microseconds per level tick, printed beside the 16.7 ms
// frame budget. Keywords whose classes are not built yet are stood in for by bench-only ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../level/hst_bench_level.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_obj.h"

namespace {

constexpr int32_t kActors = 30;
constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr double kFrameBudgetMicros = 16700.0;
using TickClock = std::chrono::steady_clock;

void BenchQuietAndReady()
{
    static const bool ready = [] {
        SetUpHSTBenchActors();
        return true;
    }();
    (void)ready;
}

void BM_LevelTick30Actors(benchmark::State& state)
{
    BenchQuietAndReady();
    hst::HSTLevel level;
    level.SetController(new hst::HSTController);
    const char* const records[] = {"self", "assistant", "customer_anna", "customer_ben", "customer_cleo"};
    std::vector<hst::HSTActor*> actors;
    for (int32_t i = 0; i < kActors; ++i) {
        auto* actor = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, records[i % 5]));
        if (!actor) {
            state.SkipWithError("the demo's actor table did not give an actor");
            return;
        }
        actor->SetTile(2 + (i % 10) * 4, 4 + (i / 10) * 6);
        level.AddObject(actor);
        actors.push_back(actor);
    }
    // A step there and back with a wait between, and a flag tested in a branch.
    const std::string list = "go_rel_pos[1,0], wait[1], go_rel_pos[-1,0], set_flag[bench_open], "
                             "if_then[check_flag[bench_open], [unset_flag[bench_open]]]";

    int64_t ticks = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (hst::HSTActor* actor : actors) {
            if (!actor->GetCurrentAction() && actor->GetQueue().empty()) actor->AddActions(list, nullptr, false, "bench");
        }
        const auto start = TickClock::now();
        level.Tick(kTickSeconds);
        seconds += std::chrono::duration<double>(TickClock::now() - start).count();
        ++ticks;
    }
    state.counters["us_per_tick"] = ticks > 0 ? seconds * 1e6 / static_cast<double>(ticks) : 0.0;
    state.counters["frame_budget_us"] = kFrameBudgetMicros;
}
BENCHMARK(BM_LevelTick30Actors)->Unit(benchmark::kMicrosecond);

} // namespace
