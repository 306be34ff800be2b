// One of the framework's data tables read from arbitrary Lua text: the first byte picks the
// table, the rest is written as that table's file, then the table loads it again (a reload,
// so every record of the input before is deleted) and every record is looked up by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_setup.h"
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

const std::string& NameOf(const num::HashedName& name) { return name.GetName(); }
const std::string& NameOf(const std::string& name) { return name; }

// Every record is found under its own name, and positions end at the record count. (Walking
// every position would cost the square of the count.)
template <class Table>
void LoadAndLookUp()
{
    Table& table = Table::Instance();
    table.Load();
    for (const auto& [key, record] : table.GetRecords()) {
        if (table.Find(NameOf(record->Name)) != record) std::abort();
    }
    const auto count = static_cast<int32_t>(table.GetCount());
    if (count > 0 && (!table.GetByIndex(0) || !table.GetByIndex(count - 1))) std::abort();
    if (table.GetByIndex(count) || table.GetByIndex(-1)) std::abort();
}

// Help pages link forwards only to pages of the table, so a walk from any page ends within
// the table's size.
void LoadHelp()
{
    LoadAndLookUp<hst::HSTHelpData>();
    const auto& help = hst::HSTHelpData::Instance();
    for (const auto& [key, page] : help.GetRecords()) {
        size_t steps = 0;
        for (const hst::HSTHelpInfo* p = page; p; p = p->Next) {
            if (++steps > help.GetCount()) std::abort();
            if (p->Next && p->Next->Prev != p) std::abort();
        }
    }
}

template <class Table>
constexpr FuzzTableEntry Entry()
{
    return {Table::kFile, &LoadAndLookUp<Table>};
}

// In the order of the tables' class names; the seeds' first bytes index this list.
constexpr FuzzTableEntry kTables[] = {
    Entry<hst::HSTAchievementData>(),
    Entry<hst::HSTActorData>(),
    Entry<hst::HSTBoneRigData>(),
    Entry<hst::HSTCustomerGroupData>(),
    Entry<hst::HSTCustomerLogicData>(),
    Entry<hst::HSTCutsceneData>(),
    Entry<hst::HSTCutsceneTriggerData>(),
    Entry<hst::HSTDecoData>(),
    Entry<hst::HSTDialogStyleData>(),
    Entry<hst::HSTEventActionData>(),
    Entry<hst::HSTEventData>(),
    {hst::HSTHelpData::kFile, &LoadHelp},
    Entry<hst::HSTItemData>(),
    Entry<hst::HSTLogicScriptData>(),
    Entry<hst::HSTMapRegionData>(),
    Entry<hst::HSTOurStoriesData>(),
    Entry<hst::HSTPropData>(),
    Entry<hst::HSTPropMenuData>(),
    Entry<hst::HSTPropStateData>(),
    Entry<hst::HSTRenderGroupData>(),
    Entry<hst::HSTServicePropOrderData>(),
    Entry<hst::HSTStageData>(),
    Entry<hst::HSTTileData>(),
    Entry<hst::HSTTutorialPopupData>(),
    Entry<hst::HSTUpgradeData>(),
    Entry<hst::HSTUpgradeEffectData>(),
    Entry<hst::HSTWhoswhoData>(),
};
constexpr size_t kTableCount = sizeof(kTables) / sizeof(kTables[0]);
static_assert(kTableCount == 27);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const FuzzDataFolder folder("hst-tables");
    return FuzzOneTable(kTables, folder, data, size);
}
