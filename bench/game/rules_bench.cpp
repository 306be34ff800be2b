// The salon's rules in a busy level: 12 customers in 6 groups of two, seated at 6 tables, 40 props
// in all, on the game's level, controller and customer groups (the game's configuration
// installed). Every member waits for its order, so each group's patience with its drain factor,
// its hearts and its bubble run every frame. One tick is the level's tick and the controller's
// (spawning stopped so that the six stay the load). The figure is microseconds per tick beside
// the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/vfs.h"
#include "game/zel_config.h"
#include "game/zel_controller.h"
#include "game/zel_customer.h"
#include "game/zel_data.h"
#include "game/zel_level.h"
#include "graphics/draw2d.h"
#include "hst/hst_actor.h"
#include "hst/hst_actor_tables.h"
#include "hst/hst_customer.h"
#include "hst/hst_obj.h"
#include "hst/hst_prop.h"
#include "../hst/hst_bench_level.h"

namespace {

constexpr int32_t kGroups = 6;
constexpr int32_t kMembers = 2;
constexpr int32_t kProps = 40;
constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr double kFrameBudgetMicros = 16700.0;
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
    void Tick() { TickHSTBenchLevel(level, kTickSeconds); }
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

} // namespace
