// The player's six inventory slots with their autoform combinations, and the table groups
// customers sit at.
#include <algorithm>

#include "core/hashed_name.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

namespace hst {

namespace {

// Keeps what the player carries and the groupings of tables and seats that customers are placed
// at. A pick-up enters through AddInventoryItem, which either stores it in the first empty slot or
// tries it as the next part of the combination in progress; removals close the gap, so held items
// stay packed from slot 0. The combination's slot, parts and candidate lists are shared state, and
// a slot of -1 alone means that none is running. Table groups are built from the level's props,
// then searched by service, distance or name; a group handed out has to be released through
// RestartTimer before the searches for free tables offer it again.
constexpr uint32_t kInvLogicSeat = num::HashName("seat");
constexpr uint32_t kInvLogicTable = num::HashName("table");
constexpr uint32_t kInvLogicTakeout = num::HashName("table_takeout");
// A table released this recently is not offered again yet, so a leaving group clears it first.
constexpr float kTableRestSeconds = 1.0f;
// The finders' reach, a squared distance between positions; it spans more than a level, so
// only a position far off the board is out of reach.
constexpr float kTableReachSquared = 100.0f;

// One static string, so GetInventorySlotName can return a reference that stays valid when there is
// no slot behind it.
const std::string& InvEmptyName()
{
    static const std::string empty;
    return empty;
}

// Null while no level is attached, so each caller tests the result; inventory changes then still
// happen, just without events. InvHud follows the same rule.
HSTEventManager* InvEvents(HSTLevel* level)
{
    return level ? level->GetEventManager() : nullptr;
}

HSTGameUI* InvHud(HSTLevel* level)
{
    return level ? level->GetGameUI() : nullptr;
}

// The first prop granting the item, or null.
HSTProp* InvFirstGranting(HSTLevel* level, const num::HashedName& item)
{
    if (!level) return nullptr;
    std::vector<HSTProp*> props;
    level->FindPropsGrantingItem(item, props);
    return props.empty() ? nullptr : props.front();
}

// Order counts as well as content: {A, B} and {B, A} differ. Two empty lists compare equal, which
// matters to FindAutoFormItem.
bool InvSameHashes(const num::HashedNameList& a, const num::HashedNameList& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].GetHash() != b[i].GetHash()) return false;
    }
    return true;
}

// Whether some item of the table says that it is given out along with this one.
bool InvIsProvidedByAnother(const HSTItemInfo& item)
{
    const HSTItemData& items = HSTItemData::Instance();
    for (size_t i = 0; i < items.GetCount(); ++i) {
        const HSTItemInfo* other = items.GetByIndex(static_cast<int32_t>(i));
        if (other && other->ProvideOnOrder.GetHash() == item.Name.GetHash()) return true;
    }
    return false;
}

// Left squared to spare the root, so limits have to be squared too: an offset of (6, 8) gives 36 +
// 64 = 100, which already fails the finders' "below 100" test.
float InvDistanceSquared(const math::Vec2& a, const math::Vec2& b)
{
    const math::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

} // namespace

// ---- Inventory ---------------------------------------------------------------------------------

void HSTController::SetInventoryCapacity(int32_t capacity)
{
    // Only the limit changes. Items in slots from the new capacity on stay where they are, and
    // RemoveInventoryItem refuses those slots afterwards, so they have to be emptied before the
    // capacity is lowered. There is no upper bound here; StoreInventoryItem copes with a value
    // above the six slots.
    inventoryCapacity_ = std::max(capacity, 0);
}

// Counts over all six slots whatever the capacity, so after a bare lowering of the capacity the
// count can exceed it; the full checks therefore use >= and not ==.
int32_t HSTController::CountInventoryItems() const
{
    return static_cast<int32_t>(
        std::count_if(inventory_.begin(), inventory_.end(), [](const std::string& name) { return !name.empty(); }));
}

bool HSTController::HasInventoryItem(int32_t nameHash) const
{
    if (nameHash == -1) return false;
    return std::any_of(inventory_.begin(), inventory_.end(), [nameHash](const std::string& name) {
        return !name.empty() && num::HashedName(name).GetHash() == nameHash;
    });
}

const std::string& HSTController::GetInventorySlotName(int32_t slot) const
{
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and fails like 6
    // does.
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kInventorySlots)) return InvEmptyName();
    return inventory_[static_cast<size_t>(slot)];
}

const HSTItemInfo* HSTController::GetInventoryItemInfo(int32_t slot) const
{
    const std::string& name = GetInventorySlotName(slot);
    return name.empty() ? nullptr : HSTItemData::Instance().Find(num::HashedName(name));
}

// Neither the HUD nor the event manager hears of this. The combination ends as well, since its
// slot would otherwise point at an empty place.
void HSTController::ClearInventory()
{
    for (std::string& name : inventory_) name.clear();
    EndAutoForm();
}

// Resets the three parts of the combination state together; callers tell the HUD about success or
// failure beforehand, while the list of parts still exists.
void HSTController::EndAutoForm()
{
    autoFormCandidates_.clear();
    autoFormSlot_ = -1;
    autoFormCombination_ = num::HashedNameList();
}

// True means the pick-up was used up, not that the item is now held: a part that fits no
// combination is consumed as well. With a combination running, the item is tested as its next part
// before anything is stored, so merging needs no free slot.
bool HSTController::AddInventoryItem(const HSTItemInfo* item, HSTProp* source)
{
    if (!item) {
        LOG_MSG(MSG_BADDATA) << "An item that the item table does not have cannot be picked up";
        return false;
    }
    HSTGameUI* hud = InvHud(level_);
    const bool laterComponent = HSTItemData::Instance().IsAutoFormComponent(item);
    // Comes before the item's fate is known, so even a pick-up that then finds the inventory full
    // ends the run of deliveries.
    ResetDeliveriesInARow();
    if (autoFormSlot_ < 0) {
        if (laterComponent) {
            // Nothing to continue: the pick-up is spent.
            if (hud) hud->PopPickup(false);
            return true;
        }
        return StoreInventoryItem(item, source);
    }

    // Added before the test, so n counts the new part and its place in a candidate list is n - 1.
    // With A held and B picked up, n is 2 and B is compared with entry 1 of each list.
    autoFormCombination_.push_back(item->Name);
    const size_t n = autoFormCombination_.size();
    HSTProp* starter = InvFirstGranting(level_, autoFormCombination_.front());
    bool completed = false;
    for (auto it = autoFormCandidates_.begin(); it != autoFormCandidates_.end();) {
        // Earlier entries need no second look: lists that differed there were erased at those
        // pick-ups. The size test has to come first, as a list shorter than n has no entry n - 1.
        const bool matches = it->size() >= n && (*it)[n - 1].GetHash() == item->Name.GetHash();
        if (!matches) {
            it = autoFormCandidates_.erase(it);
            continue;
        }
        // Longer lists stay as candidates while the loop looks for one that is complete now. A
        // complete list wins over a longer one with the same start: with {A, B, C} and {A, B} both
        // open, picking up B after A makes the item of {A, B}.
        if (it->size() != n) {
            ++it;
            continue;
        }
        const HSTItemInfo* made = FindAutoFormItem(autoFormCombination_);
        // The product takes over the starter's slot, so completing a combination never changes the
        // number of items held.
        if (made) inventory_[static_cast<size_t>(autoFormSlot_)] = made->Name.GetName();
        if (hud) hud->CompleteAutoForm(starter, autoFormCombination_);
        if (HSTEventManager* events = InvEvents(level_)) {
            events->OnCombinationCreated(made);
            events->OnItemAdded(made);
        }
        // Empties the list being iterated and so invalidates the iterator; the loop has to be left
        // at once.
        EndAutoForm();
        completed = true;
        break;
    }
    if (completed) return true;
    // No list continues with this item, so the combination is lost together with its starter.
    if (autoFormCandidates_.empty()) {
        if (hud) hud->FailAutoForm(starter, autoFormCombination_);
        // The slot goes without a second failure shown.
        const int32_t slot = autoFormSlot_;
        autoFormSlot_ = -1;
        // With no target this counts as a discard, so the removal rules for items handed out with
        // orders apply and the event manager hears of it.
        RemoveInventoryItem(slot, nullptr);
        EndAutoForm();
        // A later part cannot stand alone and is lost with the combination. Another item is stored
        // as a fresh pick-up and may start a combination of its own.
        if (laterComponent) return true;
        return StoreInventoryItem(item, source);
    }
    if (hud) hud->MergeAutoForm(starter, autoFormCombination_);
    return true;
}

// Expects that no combination is running, because a starter overwrites the combination state.
// False means full and leaves everything unchanged.
bool HSTController::StoreInventoryItem(const HSTItemInfo* item, HSTProp* source)
{
    if (CountInventoryItems() >= inventoryCapacity_) return false;
    const auto free = std::find_if(inventory_.begin(), inventory_.end(), [](const std::string& n) { return n.empty(); });
    // A capacity above the six slots finds none: nothing is stored.
    if (free == inventory_.end()) return true;
    *free = item->Name.GetName();
    const auto slot = static_cast<int32_t>(free - inventory_.begin());
    HSTGameUI* hud = InvHud(level_);
    HSTProp* granting = InvFirstGranting(level_, item->Name);
    // The item flies in from the prop the player used, or from the first prop granting it when the
    // caller named none; without either, it is stored with no flight.
    HSTProp* from = source ? source : granting;
    if (hud && from) hud->FlyItemToSlot(from, slot);
    // A starter raises no OnItemAdded here; the event comes for the finished product instead.
    if (IsAutoFormStarter(item)) {
        autoFormSlot_ = slot;
        autoFormCombination_ = num::HashedNameList();
        autoFormCombination_.push_back(item->Name);
        if (hud) hud->ShowAutoForm(granting, autoFormCombination_);
        autoFormCandidates_.clear();
        const HSTItemData& items = HSTItemData::Instance();
        // Collects every combination beginning with this item, in table order. AddInventoryItem
        // narrows this list part by part, so it has to be rebuilt for each new starter.
        for (size_t i = 0; i < items.GetCount(); ++i) {
            const HSTItemInfo* other = items.GetByIndex(static_cast<int32_t>(i));
            if (other && !other->AutoForm.empty() && other->AutoForm.front().GetHash() == item->Name.GetHash())
                autoFormCandidates_.push_back(other->AutoForm);
        }
    } else if (HSTEventManager* events = InvEvents(level_)) {
        events->OnItemAdded(item);
    }
    return true;
}

// Checks everything before the first change, so false means nothing was touched. The slot has to
// lie below the capacity as well as within the six.
bool HSTController::RemoveInventoryItem(int32_t slot, HSTObj* target)
{
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kInventorySlots) || slot >= inventoryCapacity_) return false;
    const HSTItemInfo* item = GetInventoryItemInfo(slot);
    if (!item) return false;
    // Items handed out together with an order go to the customer, never into the bin.
    if (!target && (InvIsProvidedByAnother(*item) || !item->ProvideOnOrder.IsEmpty())) return false;
    HSTGameUI* hud = InvHud(level_);
    inventory_[static_cast<size_t>(slot)].clear();
    if (slot == autoFormSlot_) {
        // Has to be reset before the gap closes, or it would go on naming this place after the
        // next item has moved in. The parts and candidates may stay behind: they are ignored while
        // the slot is -1 and replaced by the next starter.
        autoFormSlot_ = -1;
        if (hud && !autoFormCombination_.empty())
            hud->FailAutoForm(InvFirstGranting(level_, autoFormCombination_.front()), autoFormCombination_);
    }
    // Called before the slots move up, while the index still stands for the place the item leaves.
    if (target && hud) hud->FlyItemFromSlot(target, slot);
    CloseInventoryGap(slot);
    if (HSTEventManager* events = InvEvents(level_)) events->OnItemRemoved(item, target == nullptr);
    return true;
}

// Of several equal items, the one in the lowest slot goes. A name that the item table lacks is
// refused even if a slot holds it.
bool HSTController::RemoveInventoryItemByName(const std::string& name, HSTObj* target)
{
    const num::HashedName wanted(name);
    if (wanted.IsEmpty()) return false;
    const auto found = std::find_if(inventory_.begin(), inventory_.end(), [&](const std::string& held) {
        return !held.empty() && num::HashedName(held).GetHash() == wanted.GetHash();
    });
    if (found == inventory_.end()) return false;
    // Looked up before anything changes, as the event at the end needs the record and a failed
    // look-up must leave the slot alone.
    const HSTItemInfo* item = HSTItemData::Instance().Find(wanted);
    if (!item) return false;
    if (!target && !item->ProvideOnOrder.IsEmpty()) return false;
    const auto slot = static_cast<int32_t>(found - inventory_.begin());
    if (target) {
        if (HSTGameUI* hud = InvHud(level_)) hud->FlyItemFromSlot(target, slot);
    }
    found->clear();
    if (slot == autoFormSlot_) autoFormSlot_ = -1;
    CloseInventoryGap(slot);
    if (HSTEventManager* events = InvEvents(level_)) events->OnItemRemoved(item, target == nullptr);
    return true;
}

// Expects slot to be emptied already, since its content is overwritten. With A, empty, C, D and
// the combination in slot 3, closing slot 1 gives A, C, D and moves the combination to slot 2.
void HSTController::CloseInventoryGap(int32_t slot)
{
    for (int32_t k = slot; k + 1 < kInventorySlots; ++k) {
        inventory_[static_cast<size_t>(k)] = std::move(inventory_[static_cast<size_t>(k + 1)]);
        // A moved-from string has no guaranteed content, and an empty string is what marks a free
        // slot.
        inventory_[static_cast<size_t>(k + 1)].clear();
        if (autoFormSlot_ == k + 1) autoFormSlot_ = k;
    }
}

// ---- Autoform combinations -----------------------------------------------------------------------

bool HSTController::GetAutoFormProgress(num::HashedNameList& out, int32_t& slot) const
{
    out = autoFormCombination_;
    slot = autoFormSlot_;
    return autoFormSlot_ >= 0;
}

// Needs the whole combination in its order; a mere beginning finds nothing. Do not pass an empty
// list: it equals the empty AutoForm of an item that is no combination.
const HSTItemInfo* HSTController::FindAutoFormItem(const num::HashedNameList& components) const
{
    const HSTItemData& items = HSTItemData::Instance();
    for (size_t i = 0; i < items.GetCount(); ++i) {
        const HSTItemInfo* item = items.GetByIndex(static_cast<int32_t>(i));
        if (item && InvSameHashes(item->AutoForm, components)) return item;
    }
    return nullptr;
}

// Scans the whole item table on each call. StoreInventoryItem relies on the answer to decide
// whether to open a combination, and then collects its candidates by the same first-entry test.
bool HSTController::IsAutoFormStarter(const HSTItemInfo* item) const
{
    if (!item) return false;
    const HSTItemData& items = HSTItemData::Instance();
    for (size_t i = 0; i < items.GetCount(); ++i) {
        const HSTItemInfo* other = items.GetByIndex(static_cast<int32_t>(i));
        if (other && !other->AutoForm.empty() && other->AutoForm.front().GetHash() == item->Name.GetHash()) return true;
    }
    return false;
}

// Looks ahead without changing anything: n parts are held, so the next one is entry n. With {A, B}
// held and the list {A, B, C}, entry 2 is C, and only C is answered with true.
bool HSTController::IsNextAutoFormComponent(const num::HashedName& name) const
{
    if (autoFormSlot_ < 0 || autoFormCandidates_.empty()) return false;
    const size_t n = autoFormCombination_.size();
    return std::any_of(autoFormCandidates_.begin(), autoFormCandidates_.end(), [&](const num::HashedNameList& list) {
        return list.size() > n && list[n].GetHash() == name.GetHash();
    });
}

// ---- Table groups ----------------------------------------------------------------------------------

void RestartTimer(HSTTableGroup* group)
{
    if (!group) return;
    group->inUse = false;
    group->releaseTime = util::Timer::GetTime();
}

// A known key gets its table replaced; an unknown one gets a new group. Tables and seats may
// therefore register in either order. The pointer stays valid as more groups are added, because
// the list owns each group through its own allocation.
HSTTableGroup* HSTController::AddTableGroup(const num::HashedName& key, HSTProp* table)
{
    for (const auto& group : tableGroups_) {
        if (group->key.GetHash() != key.GetHash()) continue;
        group->table = table;
        return group.get();
    }
    auto group = std::make_unique<HSTTableGroup>();
    group->table = table;
    group->key = key;
    tableGroups_.push_back(std::move(group));
    return tableGroups_.back().get();
}

HSTTableGroup* HSTController::AddSeatToTableGroup(const num::HashedName& key, HSTProp* seat)
{
    for (const auto& group : tableGroups_) {
        if (group->key.GetHash() != key.GetHash()) continue;
        // Registering a seat twice must not add it twice, since the number of seats decides which
        // parties the table suits.
        if (std::find(group->seats.begin(), group->seats.end(), seat) == group->seats.end()) group->seats.push_back(seat);
        return group.get();
    }
    auto group = std::make_unique<HSTTableGroup>();
    group->seats.push_back(seat);
    group->key = key;
    tableGroups_.push_back(std::move(group));
    return tableGroups_.back().get();
}

// Pass a real prop: null would match the first group that has no table.
HSTTableGroup* HSTController::FindTableGroupOfProp(const HSTProp* prop) const
{
    for (const auto& group : tableGroups_) {
        if (group->table == prop || std::find(group->seats.begin(), group->seats.end(), prop) != group->seats.end())
            return group.get();
    }
    return nullptr;
}

// The group itself stays listed even when nothing is left in it, so pointers to it remain valid;
// without a table the finders skip it.
HSTTableGroup* HSTController::RemovePropFromTableGroup(const HSTProp* prop)
{
    HSTTableGroup* group = FindTableGroupOfProp(prop);
    if (!group) return nullptr;
    if (group->table == prop) {
        group->table = nullptr;
    } else {
        group->seats.erase(std::remove(group->seats.begin(), group->seats.end(), prop), group->seats.end());
    }
    return group;
}

void HSTController::BuildTableGroups(HSTLevel& level)
{
    // Destroys the old groups, so no pointer to one of them may be kept across this call.
    tableGroups_.clear();
    std::vector<HSTProp*> props;
    level.CollectProps(props);
    for (HSTProp* prop : props) {
        HSTPropLogic* logic = prop->GetLogic();
        if (!logic) continue;
        // The cast gives the hash the unsigned type of the constants it is compared with.
        const auto kind = static_cast<uint32_t>(logic->GetName().GetHash());
        const num::HashedName key(prop->GetGroupName());
        if (kind == kInvLogicSeat) {
            AddSeatToTableGroup(key, prop);
        } else if (kind == kInvLogicTable || kind == kInvLogicTakeout) {
            // The first table of a group stays its table.
            HSTTableGroup* group = AddTableGroup(key, prop);
            if (HSTProp* first = group->table; first != prop) group->table = first;
        }
    }
}

HSTTableGroup* HSTController::FindFreeTableGroup(int32_t minSeats, int32_t maxSeats, const num::HashedName& service,
                                                 const num::HashedNameList& excluded)
{
    const std::vector<HSTTableGroup*> candidates = CollectFreeTableGroups(minSeats, maxSeats, service, excluded);
    // Returns before the draw: a remainder by zero is undefined, and a search without result
    // leaves the random sequence where it was.
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
}

bool HSTController::HasFreeTableGroup(int32_t minSeats, int32_t maxSeats, const num::HashedName& service,
                                      const num::HashedNameList& excluded) const
{
    return !CollectFreeTableGroups(minSeats, maxSeats, service, excluded).empty();
}

std::vector<HSTTableGroup*> HSTController::CollectFreeTableGroups(int32_t minSeats, int32_t maxSeats,
                                                                  const num::HashedName& service,
                                                                  const num::HashedNameList& excluded) const
{
    // A group matches by state when either its table or its first seat is in the state named by
    // service; further seats are not looked at.
    const auto keyMatch = [&](const HSTTableGroup& g) {
        const HSTProp* seat = g.seats.empty() ? nullptr : g.seats.front();
        return (g.table && g.table->GetState().GetHash() == service.GetHash()) ||
               (seat && seat->GetState().GetHash() == service.GetHash());
    };
    const auto nameMatch = [&](const HSTTableGroup& g) {
        const HSTProp* seat = g.seats.empty() ? nullptr : g.seats.front();
        return (seat && num::HashedName(seat->GetData()).GetHash() == service.GetHash()) ||
               (g.table && num::HashedName(g.table->GetData()).GetHash() == service.GetHash());
    };
    // Callers pass the states of tables not to seat at ("dirty,cleaning"), so the table's
    // state is read as well as its name.
    const auto isExcluded = [&](const HSTTableGroup& g) {
        const HSTPropInfo* info = g.table->GetInfo();
        const std::string name = num::ToLowerCopy(info ? info->Name.GetName() : g.table->GetData());
        const std::string state = num::ToLowerCopy(g.table->GetState().GetName());
        return std::any_of(excluded.begin(), excluded.end(), [&](const num::HashedName& word) {
            // An empty word is found in every string and would exclude every table.
            if (word.IsEmpty()) return false;
            const std::string lowered = num::ToLowerCopy(word.GetName());
            return name.find(lowered) != std::string::npos || state.find(lowered) != std::string::npos;
        });
    };
    std::vector<HSTTableGroup*> candidates;
    for (const auto& group : tableGroups_) {
        // Widened to a signed type, so the comparison with the int32_t limits stays correct even
        // for a negative limit.
        const auto seats = static_cast<int64_t>(group->seats.size());
        if (group->inUse || !group->table || seats < minSeats || seats > maxSeats) continue;
        if ((keyMatch(*group) || nameMatch(*group)) && !isExcluded(*group)) candidates.push_back(group.get());
    }
    // Runs even when the first pass found something, so larger tables join the same draw. For 2 to
    // 4 seats, a free table with 6 whose state matches is added here, while one that matches by
    // name alone is not.
    for (const auto& group : tableGroups_) {
        if (std::find(candidates.begin(), candidates.end(), group.get()) != candidates.end()) continue;
        if (group->inUse || !group->table || static_cast<int64_t>(group->seats.size()) < minSeats) continue;
        if (keyMatch(*group) && !isExcluded(*group)) candidates.push_back(group.get());
    }
    const float now = util::Timer::GetTime();
    // Applied last, to the results of both passes. A group released at 10.0 s is dropped at 10.6 s
    // and offered again from 11.0 s on.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [now](const HSTTableGroup* g) { return now - g->releaseTime < kTableRestSeconds; }),
                     candidates.end());
    return candidates;
}

HSTTableGroup* HSTController::FindNearestFreeTableGroup(const HSTActor* actor) const
{
    if (!actor) return nullptr;
    HSTTableGroup* nearest = nullptr;
    float nearestDistance = kTableReachSquared;
    for (const auto& group : tableGroups_) {
        if (group->inUse || !group->table) continue;
        const HSTPropLogic* logic = group->table->GetLogic();
        // A table without any logic is accepted; only one whose logic says it is not for take-out
        // is passed over.
        if (logic && !logic->IsTakeout()) continue;
        const float distance = InvDistanceSquared(group->table->GetPosition(), actor->GetPosition());
        // Strictly less, so of two equally near groups the one registered first wins. The starting
        // value doubles as the limit of reach.
        if (distance < nearestDistance) {
            nearest = group.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Groups in use are considered too, so the result may be occupied. The name is compared letter for
// letter, unlike the hash comparisons above, which ignore case.
HSTTableGroup* HSTController::FindNearestTableGroupByName(const math::Vec2& position, const std::string& name) const
{
    HSTTableGroup* nearest = nullptr;
    float nearestDistance = kTableReachSquared;
    for (const auto& group : tableGroups_) {
        if (!group->table || group->table->GetData() != name) continue;
        const float distance = InvDistanceSquared(group->table->GetPosition(), position);
        if (distance < nearestDistance) {
            nearest = group.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace hst
