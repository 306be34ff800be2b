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

#include "hst/hst_action.h"
#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_level.h"
#include "hst/hst_obj.h"
#include "hst_bench_level.h"

namespace {

constexpr int32_t kActors = 30;
constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr double kFrameBudgetMicros = 16700.0;
using TickClock = std::chrono::steady_clock;

// "bench_wait[s]": lasts s seconds of ticks.
class BenchWaitAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        left_ = params_.empty() ? 0.5f : std::stof(params_);
        return true;
    }
    void Tick(float dt) override
    {
        left_ -= dt;
        if (left_ <= 0.0f) finished_ = true;
    }

private:
    float left_ = 0.0f;
};

// "bench_step[dx]": one tile sideways over 0.25 s, as a walk step does.
class BenchStepAction : public BenchWaitAction {
public:
    using BenchWaitAction::BenchWaitAction;
    bool OnStart() override
    {
        fromX_ = actor_->GetTileX();
        toX_ = fromX_ + (params_.empty() ? 1 : std::stoi(params_));
        elapsed_ = 0.0f;
        return true;
    }
    void Tick(float dt) override
    {
        elapsed_ += dt;
        const float t = elapsed_ / kStepSeconds;
        if (t >= 1.0f) {
            actor_->SetTile(toX_, actor_->GetTileY());
            finished_ = true;
            return;
        }
        actor_->SetTileBetween(fromX_, actor_->GetTileY(), toX_, actor_->GetTileY(), t);
    }
    bool MovesActor() const override { return true; }

private:
    static constexpr float kStepSeconds = 0.25f;
    int32_t fromX_ = 0;
    int32_t toX_ = 0;
    float elapsed_ = 0.0f;
};

void BenchQuietAndReady()
{
    static const bool ready = [] {
        SetUpHSTBenchActors();
        hst::HSTAction::Register("bench_wait", [](hst::HSTActor* a) -> hst::HSTAction* { return new BenchWaitAction(a); });
        hst::HSTAction::Register("bench_step", [](hst::HSTActor* a) -> hst::HSTAction* { return new BenchStepAction(a); });
        return true;
    }();
    (void)ready;
}

// The framework keyword once its class exists, else the bench's own.
std::string BenchKeyword(hst::HSTActor* actor, const char* keyword, const char* standIn, const char* params)
{
    std::unique_ptr<hst::HSTAction> probe(hst::HSTAction::CreateFromName(keyword, actor, params, nullptr));
    return std::string(probe ? keyword : standIn) + "[" + params + "]";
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
    const std::string list = "bench_step[1], " + BenchKeyword(actors[0], "wait", "bench_wait", "0.3") +
                             ", bench_step[-1], set_flag[bench_open], bench_wait[0.2]";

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
