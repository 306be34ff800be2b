// One of the game's nine data tables read from arbitrary Lua text: the first byte picks the
// table, the rest is written as that table's file, then the table loads it again (a reload,
// so every record of the input before is deleted) and every record is looked up by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "game/rules/zel_data.h"

namespace {

const std::string& NameOf(const num::HashedName& name) { return name.GetName(); }
const std::string& NameOf(const std::string& name) { return name; }

const std::string& NameOfRecord(const ZELServiceInfo& r) { return NameOf(r.name); }
const std::string& NameOfRecord(const ZELAnimModInfo& r) { return NameOf(r.animation); }
template <class Info>
const std::string& NameOfRecord(const Info& r)
{
    return NameOf(r.name);
}

// Every record of the file-order list is found under its own name, and the list and the keyed
// set agree in size.
template <class Table>
void LoadAndLookUp()
{
    Table& table = Table::Get();
    table.Load();
    const auto& list = table.GetList();
    if (list.size() != table.GetCount()) std::abort();
    for (const auto* record : list) {
        if (table.Find(NameOfRecord(*record)) != record) std::abort();
    }
    const auto count = static_cast<int32_t>(list.size());
    if (table.GetByIndex(count) || table.GetByIndex(-1)) std::abort();
}

void LoadProgression()
{
    LoadAndLookUp<ZELUpgradeProgressData>();
    // A total covers at least the record's own uses, unless the chain never reached it.
    for (const ZELUpgradeProgressInfo* info : ZELUpgradeProgressData::Get().GetList()) {
        if (info->upgradeLevel > ZELUpgradeProgressData::kMaxLevel && info->totalUsesRequired != 0) std::abort();
    }
    (void)ZELUpgradeProgressData::Get().FindGroupOfProp("x");
}

void LoadHairColors()
{
    LoadAndLookUp<ZELHairColorData>();
    std::vector<num::ColorARGB> colors;
    ZELHairColorData::Get().GetColorsForActor("a", colors, false);
    for (num::ColorARGB c : colors) {
        if ((c >> 24) != 0xFFu) std::abort();
    }
}

void LoadAnchorOffsets()
{
    ZELAnchorOffsets& offsets = ZELAnchorOffsets::Get();
    offsets.Load();
    for (const ZELAnchorOffsetInfo& info : offsets.GetList()) {
        const ZELAnchorOffsetInfo* found =
            offsets.Find(info.animation.GetHash(), info.direction.GetHash(), info.pose.GetHash());
        if (!found || found > &info) std::abort();
    }
}

template <class Table>
constexpr FuzzTableEntry Entry()
{
    return {Table::kFile, &LoadAndLookUp<Table>};
}

// The seeds' first bytes index this list.
constexpr FuzzTableEntry kTables[] = {
    Entry<ZELServiceData>(),
    {ZELUpgradeProgressData::kFile, &LoadProgression},
    {ZELHairColorData::kFile, &LoadHairColors},
    Entry<ZELMinigameData>(),
    Entry<ZELMinigameActorData>(),
    Entry<ZELMinigameCursorData>(),
    Entry<ZELMetagameData>(),
    Entry<ZELAnimModData>(),
    {ZELAnchorOffsets::kFile, &LoadAnchorOffsets},
};
constexpr size_t kTableCount = sizeof(kTables) / sizeof(kTables[0]);
static_assert(kTableCount == 9);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const FuzzDataFolder folder("game-tables");
    return FuzzOneTable(kTables, folder, data, size);
}
