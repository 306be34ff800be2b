// A busy level: 12 customer groups of two seated at 12 tables, 40 props in all, every member
// waiting for service so that each group's patience, bubble and state merge run every frame.
// One tick is the level's tick and the controller's (which ticks every group; spawning is
// stopped so that the twelve stay the load); with drawing, it is followed by the
// level's drawing pass, every group's bubble and each member's seated drawing, into a recording
// renderer that only keeps the calls. The figure is microseconds per tick beside the 16.7 ms
// frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../level/hst_bench_level.h"
#include "graphics/recording_graphics.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_obj.h"

namespace {

constexpr int32_t kGroups = 12;
constexpr int32_t kShelves = 4;  // with 12 tables and 24 seats: 40 props
constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr double kFrameBudgetMicros = 16700.0;
using GroupClock = std::chrono::steady_clock;

hst::HSTProp* BenchProp(hst::HSTLevel& level, const char* record, int32_t x, int32_t y)
{
    auto* prop = dynamic_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", &level, record));
    if (!prop) return nullptr;
    prop->SetTile(x, y);
    level.AddObject(prop);
    return prop;
}

// The level, its tables and its groups; false when the demo data does not give them.
struct GroupBenchWorld {
    hst::HSTLevel level;
    std::vector<std::unique_ptr<hst::HSTTableGroup>> tables;
    std::vector<hst::HSTCustomerGroup*> groups;

    bool Build()
    {
        level.SetController(new hst::HSTController(&level));
        level.GetController()->StopSpawning();
        for (int32_t i = 0; i < kShelves; ++i) {
            if (!BenchProp(level, "shelf_shampoo", 2 + i * 3, 2)) return false;
        }
        const char* const customers[] = {"customer_anna", "customer_ben"};
        for (int32_t g = 0; g < kGroups; ++g) {
            const int32_t x = 4 + (g % 6) * 10;
            const int32_t y = 10 + (g / 6) * 14;
            auto tableGroup = std::make_unique<hst::HSTTableGroup>();
            tableGroup->table = BenchProp(level, "wash_table", x, y);
            if (!tableGroup->table) return false;
            tableGroup->table->SetExtraFlag(true);
            auto* group = new hst::HSTCustomerGroup(&level);
            level.GetController()->AddCustomerGroup(group);
            for (int32_t m = 0; m < 2; ++m) {
                hst::HSTProp* seat = BenchProp(level, m == 0 ? "wash_seat_1" : "wash_seat_2", x - 1 + 2 * m, y + 1);
                auto* actor =
                    dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, customers[m]));
                if (!seat || !actor) return false;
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
        return true;
    }

    void KeepWaiting() { KeepHSTBenchGroupsWaiting(groups); }
    void Tick() { TickHSTBenchLevel(level, kTickSeconds); }

    void Draw()
    {
        level.Render();
        for (hst::HSTCustomerGroup* group : groups) {
            group->RenderBubble(level.GetCameraOffset(), level.GetZoom());
            for (const auto& member : group->GetMembers())
                group->RenderSeated(member.actor, level.GetCameraOffset(), level.GetZoom());
        }
    }
};

void RunGroupBench(benchmark::State& state, bool draw)
{
    SetUpHSTBenchActors();
    RecordingGraphics* graphics = nullptr;
    if (draw) {
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    }
    {
        GroupBenchWorld world;
        if (!world.Build()) {
            state.SkipWithError("the demo data did not give the props and actors");
        } else {
            int64_t ticks = 0;
            double seconds = 0.0;
            for (auto _ : state) {
                world.KeepWaiting();
                if (graphics) graphics->ClearCalls();
                const auto start = GroupClock::now();
                world.Tick();
                if (draw) world.Draw();
                seconds += std::chrono::duration<double>(GroupClock::now() - start).count();
                ++ticks;
            }
            state.counters["us_per_tick"] = ticks > 0 ? seconds * 1e6 / static_cast<double>(ticks) : 0.0;
            state.counters["frame_budget_us"] = kFrameBudgetMicros;
        }
    }
    if (draw) Graphics::Destroy();
}

void BM_LevelTick12Groups(benchmark::State& state)
{
    RunGroupBench(state, false);
}
BENCHMARK(BM_LevelTick12Groups)->Unit(benchmark::kMicrosecond);

void BM_LevelTickAndDraw12Groups(benchmark::State& state)
{
    RunGroupBench(state, true);
}
BENCHMARK(BM_LevelTickAndDraw12Groups)->Unit(benchmark::kMicrosecond);

} // namespace
