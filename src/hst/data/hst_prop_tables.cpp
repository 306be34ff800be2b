/*
 * Turns the Lua entries of three tables (props, prop states and prop-menu choices) into heap
 * records and hands them to AddRecord of the shared table base. Two of the tables also keep
 * pointers to their own records: props by slot number, menu entries in file order. Load empties
 * these indexes before the base reads the file, and ParseEntry extends them only once AddRecord
 * has kept the record, so a dropped record never gets into them.
 */
#include "hst/data/hst_prop_tables.h"

#include "core/log.h"
#include "core/named_set.h"

namespace hst {

// The props whose click priority is fixed, by the case-insensitive hash of their names.
static constexpr uint32_t kPropRoseFlowerHash = num::HashName("env5_roseflower");
static constexpr uint32_t kPropPinkFlowerHash = num::HashName("env5_pinkflower");
static constexpr uint32_t kPropCashRegisterHash = num::HashName("env5_cash_register");

// The map is emptied first because ParseEntry fills only free places: a pair left from an earlier
// load would still hold both and shut the new props out.
void HSTPropData::Load()
{
    SlotProps.clear();
    HSTDataTable::Load();
}

HSTPropList HSTPropData::GetSlotProps(int32_t slot) const
{
    // Uses find rather than operator[], so asking for an unused slot adds no empty pair to the map
    // that GetSlotMap exposes.
    const auto it = SlotProps.find(slot);
    return it == SlotProps.end() ? HSTPropList{} : it->second;
}

void HSTPropData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTPropInfo;
    info->Name = ReadName(entry, "Name");
    info->BaseAnim = ReadText(entry, "BaseAnim");
    info->ActiveLogic = ReadNamedValue(entry, "ActiveLogic");
    info->States = ReadNamedValues(entry, "States");
    info->IsFlipped = ReadFlag(entry, "IsFlipped", false);
    info->AccessDir = ReadName(entry, "AccessDir");
    info->GrantItem = ReadName(entry, "GrantItem");
    info->Slot = ReadInt(entry, "Slot", 0);
    info->ClickPriority = ReadFloat(entry, "ClickPriority", 2.0f);
    info->SortOffset = ReadFloat(entry, "SortOffset", 0.0f);
    info->Scale = ReadFloat(entry, "Scale", 1.0f);
    info->HideDuringCutscene = ReadFlag(entry, "HideDuringCutscene", false);
    info->ShadowSprite = ReadText(entry, "ShadowSprite");
    info->WidgetAnchor = ReadNamedValue(entry, "WidgetAnchor", "RightBottom[RightBottom]");
    info->UseVAnimCollision = ReadFlag(entry, "UseVAnimCollision", false);
    info->BubbleOffsetX = ReadFloat(entry, "BubbleOffsetX", 0.0f);
    info->BubbleOffsetY = ReadFloat(entry, "BubbleOffsetY", 0.0f);
    info->UniqueActivationAnim = ReadText(entry, "UniqueActivationAnim");

    // Until AddRecord is called the record belongs to this method, so both early exits have to
    // delete it. A nameless entry goes silently, one without states leaves a message.
    if (info->Name.GetName().empty()) {
        delete info;
        return;
    }
    if (info->States.empty()) {
        LOG_MSG(MSG_BADDATA) << "Props must specify at least one state! " << info->Name.GetName();
        delete info;
        return;
    }
    // Comes after ClickPriority has been read so that the fixed value wins: an env5_cash_register
    // entry with ClickPriority 5 ends up at 1.
    const auto hash = static_cast<uint32_t>(info->Name.GetHash());
    if (hash == kPropRoseFlowerHash || hash == kPropPinkFlowerHash) {
        info->ClickPriority = 2798.0f;
    } else if (hash == kPropCashRegisterHash) {
        info->ClickPriority = 1.0f;
    }

    const int32_t slot = info->Slot;
    if (!AddRecord(info->Name.GetName(), info)) return;
    // Only a kept record enters the map, and only into a free place of its slot.
    HSTPropList& pair = SlotProps[slot];
    // With three kept props A, B and C in slot 4, A becomes first, B becomes second, and C changes
    // nothing here but stays a record of the table.
    if (pair.first == nullptr) {
        pair.first = info;
    } else if (pair.second == nullptr) {
        pair.second = info;
    }
}

void HSTPropStateData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTPropStateInfo;
    info->Name = ReadName(entry, "Name");
    info->OnActivate = ReadText(entry, "OnActivate");
    info->OnUse = ReadText(entry, "OnUse");
    info->OnAnimationComplete = ReadText(entry, "OnAnimationComplete");
    info->OnActivateComplete = ReadText(entry, "OnActivateComplete");
    // An entry without ActivationTime gets -1, which keeps it apart from an explicit 0.
    info->ActivationTime = ReadFloat(entry, "ActivationTime", -1.0f);
    info->CanInterrupt = ReadFlag(entry, "CanInterrupt", false);
    info->ActivationAnim = ReadText(entry, "ActivationAnim");
    info->WaitAnim = ReadText(entry, "WaitAnim");
    info->ServiceAnim = ReadText(entry, "ServiceAnim");
    info->Target = ReadName(entry, "Target");
    info->PropAnim = ReadText(entry, "PropAnim");
    info->OnEnterState = ReadText(entry, "OnEnterState");
    info->OnClick = ReadText(entry, "OnClick");
    info->OnVacate = ReadText(entry, "OnVacate");
    info->ActivationSFX = ReadText(entry, "ActivationSFX");
    info->ServiceSFX = ReadText(entry, "ServiceSFX");
    AddRecord(info->Name.GetName(), info);
}

void HSTPropMenuData::Load()
{
    // Without this a second Load would append its entries behind the pointers of the first.
    fileOrder_.clear();
    HSTDataTable::Load();
}

void HSTPropMenuData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTPropMenuInfo;
    info->Name = ReadName(entry, "Name");
    info->Slot = ReadInt(entry, "Slot", 0);
    info->AvailableFromIndex = ReadInt(entry, "AvailableFromIndex", 0);
    info->AvailableUntilIndex = ReadInt(entry, "AvailableUntilIndex", 0);
    info->AffectsProvides = ReadNamedValues(entry, "AffectsProvides");
    info->AlsoAffectsSlots = ReadInts(entry, "AlsoAffectsSlots");
    info->ExplicitAffectsOrders = ReadNamedValues(entry, "ExplicitAffectsOrders");
    if (AddRecord(info->Name.GetName(), info)) fileOrder_.push_back(info);
}

} // namespace hst
