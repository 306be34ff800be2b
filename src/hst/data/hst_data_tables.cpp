/*
 * Lists all data tables with their load flags and drives their preload and reload from that list.
 * Entries hold function pointers, so naming a table here does not build it; the first call through
 * instance or count does. Preloading walks a separate order one position at a time, while a reload
 * walks the registry twice so that the cutscene tables come last. A shared counter of blocks
 * decides whether a reload may start.
 */
#include "hst/data/hst_data_tables.h"

#include <array>
#include <string>

#include "core/log.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"

namespace hst {

namespace {

// Gives every table a function of the same signature, so that entries of different types fit in
// one array.
template <class Table>
script::StateHolder& TableInstance()
{
    return Table::Instance();
}

// Goes through Instance(), so counting a table that is not built yet loads it first.
template <class Table>
size_t TableCount()
{
    return Table::Instance().GetCount();
}

template <class Table>
constexpr HSTDataTableEntry Entry(const char* className, bool atStartup, bool reloads, bool cutscenes = false)
{
    return {className, Table::kFile, Table::kTable, atStartup, reloads, cutscenes, &TableInstance<Table>,
            &TableCount<Table>};
}

// The flags are, in order, start-up, reload and cutscenes. The size must match the list: a missing
// entry would compile and leave null function pointers at the end.
const std::array<HSTDataTableEntry, 27> kRegistry = {{
    Entry<HSTAchievementData>("HSTAchievementData", true, true),
    Entry<HSTActorData>("HSTActorData", true, true),
    Entry<HSTBoneRigData>("HSTBoneRigData", true, true),
    Entry<HSTCustomerGroupData>("HSTCustomerGroupData", true, true),
    Entry<HSTCustomerLogicData>("HSTCustomerLogicData", true, true),
    Entry<HSTCutsceneData>("HSTCutsceneData", false, false, true),
    Entry<HSTCutsceneTriggerData>("HSTCutsceneTriggerData", false, false, true),
    Entry<HSTDecoData>("HSTDecoData", true, true),
    Entry<HSTDialogStyleData>("HSTDialogStyleData", true, true),
    Entry<HSTEventActionData>("HSTEventActionData", true, true),
    Entry<HSTEventData>("HSTEventData", true, true),
    Entry<HSTHelpData>("HSTHelpData", true, true),
    Entry<HSTItemData>("HSTItemData", true, true),
    Entry<HSTLogicScriptData>("HSTLogicScriptData", true, true),
    Entry<HSTMapRegionData>("HSTMapRegionData", true, true),
    Entry<HSTOurStoriesData>("HSTOurStoriesData", false, false),
    Entry<HSTPropData>("HSTPropData", true, true),
    Entry<HSTPropMenuData>("HSTPropMenuData", true, true),
    Entry<HSTPropStateData>("HSTPropStateData", true, true),
    Entry<HSTRenderGroupData>("HSTRenderGroupData", true, false),
    Entry<HSTServicePropOrderData>("HSTServicePropOrderData", true, true),
    Entry<HSTStageData>("HSTStageData", true, true),
    Entry<HSTTileData>("HSTTileData", true, true),
    Entry<HSTTutorialPopupData>("HSTTutorialPopupData", true, true),
    Entry<HSTUpgradeData>("HSTUpgradeData", true, true),
    Entry<HSTUpgradeEffectData>("HSTUpgradeEffectData", false, false),
    Entry<HSTWhoswhoData>("HSTWhoswhoData", true, true),
}};

// The start-up tables, then the two cutscene tables.
std::array<const HSTDataTableEntry*, 25> BuildPreloadOrder()
{
    // The size is the 23 entries marked for start-up plus the 2 cutscene tables. Changing a flag
    // means changing it too: one entry more would write past the end, one fewer would leave a null
    // pointer for PreloadDataTable to follow.
    std::array<const HSTDataTableEntry*, 25> order{};
    size_t next = 0;
    for (const HSTDataTableEntry& entry : kRegistry) {
        if (entry.atStartup) order[next++] = &entry;
    }
    for (const HSTDataTableEntry& entry : kRegistry) {
        if (entry.cutscenes) order[next++] = &entry;
    }
    return order;
}

// Holds pointers into kRegistry, which must therefore stay defined above it in this file.
const std::array<const HSTDataTableEntry*, 25> kPreloadOrder = BuildPreloadOrder();

void LogRecordCount(const HSTDataTableEntry& entry)
{
    LOG_MSG(MSG_LOAD) << entry.className << ": " << entry.count() << " records from " << entry.file;
}

// A count and not a flag, so that holders may overlap: with two alive, destroying one leaves 1 and
// reloads stay blocked.
int g_reloadBlocks = 0;

// Stands in the engine's list of reloadable tables for all of these.
class ReloadProxy : public script::StateHolder {
public:
    void Load() override { ReloadDataTables(); }
};

} // namespace

std::span<const HSTDataTableEntry> GetDataTableRegistry()
{
    return kRegistry;
}

std::span<const HSTDataTableEntry* const> GetPreloadOrder()
{
    return kPreloadOrder;
}

bool PreloadDataTable(size_t position)
{
    // Lets a caller count up from 0 until the answer is false; the last valid position is 24.
    if (position >= kPreloadOrder.size()) return false;
    const HSTDataTableEntry& entry = *kPreloadOrder[position];
    // Called for its effect alone: the first use builds and loads the table.
    entry.instance();
    LogRecordCount(entry);
    return true;
}

DataTableReloadBlock::DataTableReloadBlock()
{
    ++g_reloadBlocks;
}

DataTableReloadBlock::~DataTableReloadBlock()
{
    --g_reloadBlocks;
}

bool DataTableReloadBlock::IsHeld()
{
    return g_reloadBlocks > 0;
}

bool ReloadDataTables()
{
    // Checked before any table is touched, so a refusal leaves every record in place.
    if (DataTableReloadBlock::IsHeld()) {
        LOG_MSG(MSG_WARNING) << "The data tables are not read again while a level runs";
        return false;
    }
    // A table not built yet is read twice here, once by instance() and once by Load().
    const auto reload = [](const HSTDataTableEntry& entry) {
        entry.instance().Load();
        LogRecordCount(entry);
    };
    for (const HSTDataTableEntry& entry : kRegistry) {
        if (entry.reloads) reload(entry);
    }
    // These entries have reloads set to false, so the first pass skipped them and they are read
    // only in this one.
    for (const HSTDataTableEntry& entry : kRegistry) {
        if (entry.cutscenes) reload(entry);
    }
    return true;
}

void RegisterDataTableReload()
{
    // Static because the registry is given its address, which has to stay valid after this
    // function returns.
    static ReloadProxy proxy;
    script::DataTableRegistry::GetInstance().Register(&proxy, "infos/*.lua");
}

} // namespace hst
