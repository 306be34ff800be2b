// The 25 tables the game's start-up builds, read from the demo data: each built and loaded
// cold (a new table object), the same objects loaded again (the developer reload), and, as the
// floor both stand on, a bare DoFile of the same files, each in a fresh state.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <tuple>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"

namespace {

template <class... Tables>
struct TableList {
    static constexpr std::array<const char*, sizeof...(Tables)> kFiles = {Tables::kFile...};

    // New objects each time, as at start-up; returns the records read.
    static size_t LoadCold()
    {
        size_t records = 0;
        ((records += LoadOne<Tables>()), ...);
        return records;
    }

    // The same objects every time: each load deletes the records of the one before.
    class Loaded {
    public:
        size_t Reload()
        {
            return std::apply([](auto&... table) { return ((table.Load(), table.GetCount()) + ...); }, tables_);
        }

    private:
        std::tuple<Tables...> tables_;
    };

private:
    template <class Table>
    static size_t LoadOne()
    {
        Table table;
        table.Load();
        return table.GetCount();
    }
};

// The start-up's order: the tables marked for it by class name, then the two cutscene tables.
using StartupTables = TableList<hst::HSTAchievementData, hst::HSTActorData, hst::HSTBoneRigData,
                                hst::HSTCustomerGroupData, hst::HSTCustomerLogicData, hst::HSTDecoData,
                                hst::HSTDialogStyleData, hst::HSTEventActionData, hst::HSTEventData, hst::HSTHelpData,
                                hst::HSTItemData, hst::HSTLogicScriptData, hst::HSTMapRegionData, hst::HSTPropData,
                                hst::HSTPropMenuData, hst::HSTPropStateData, hst::HSTRenderGroupData,
                                hst::HSTServicePropOrderData, hst::HSTStageData, hst::HSTTileData,
                                hst::HSTTutorialPopupData, hst::HSTUpgradeData, hst::HSTWhoswhoData,
                                hst::HSTCutsceneData, hst::HSTCutsceneTriggerData>;
static_assert(StartupTables::kFiles.size() == 25);

void UseDemoData()
{
    static const bool ready = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        return true;
    }();
    (void)ready;
}

void BM_StartupTablesCold(benchmark::State& state)
{
    UseDemoData();
    size_t records = 0;
    for (auto _ : state) benchmark::DoNotOptimize(records = StartupTables::LoadCold());
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_StartupTablesCold)->Unit(benchmark::kMicrosecond);

void BM_StartupTablesReload(benchmark::State& state)
{
    UseDemoData();
    auto tables = std::make_unique<StartupTables::Loaded>();
    size_t records = tables->Reload();
    for (auto _ : state) benchmark::DoNotOptimize(records = tables->Reload());
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_StartupTablesReload)->Unit(benchmark::kMicrosecond);

void BM_StartupFilesBareDoFile(benchmark::State& state)
{
    UseDemoData();
    for (auto _ : state) {
        for (const char* file : StartupTables::kFiles) {
            lua_State* L = script::ScriptHelper::NewState(false);
            benchmark::DoNotOptimize(script::ScriptHelper::DoFile(L, file));
            script::ScriptHelper::DestroyState(L);
        }
    }
}
BENCHMARK(BM_StartupFilesBareDoFile)->Unit(benchmark::kMicrosecond);

} // namespace
