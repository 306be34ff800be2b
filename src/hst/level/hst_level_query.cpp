// How actions, logics, the controller and the modes find the level's objects and waypoints; the
// operations that reveal or swap objects; the level's flags and sync points.
#include <algorithm>
#include <limits>

#include "core/log.h"
#include "core/random.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_deco.h"
#include "hst/world/hst_obj.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

namespace {

// The hashes are cast to int32_t so that they compare directly with what GetHash() returns.
constexpr int32_t kQueryQueueSpot = static_cast<int32_t>(num::HashName("QUEUE_SPOT"));
constexpr int32_t kQueryExits = static_cast<int32_t>(num::HashName("EXITS"));
constexpr int32_t kQueryCutscene = static_cast<int32_t>(num::HashName("CUTSCENE"));
constexpr int32_t kQuerySystem = static_cast<int32_t>(num::HashName("system"));
constexpr int32_t kQuerySelf = static_cast<int32_t>(num::HashName("self"));
constexpr int32_t kQuerySeat = static_cast<int32_t>(num::HashName("seat"));
constexpr int32_t kQueryNew = static_cast<int32_t>(num::HashName("new"));
// Farther than any two points of a level, whose world units are screen fractions.
constexpr float kQueryFarthest = 100.0f;

// Every prop of the list with a prop record, in list order.
template <class Fn>
void ForEachQueryProp(const HSTObjList& list, Fn&& fn)
{
    for (size_t i = 0; i < list.Size(); ++i) {
        HSTObj* obj = list.At(i);
        auto* prop = obj->IsProp() ? dynamic_cast<HSTProp*>(obj) : nullptr;
        // Props without a record are passed over here, so the callbacks can take the record by
        // reference and need no null test.
        if (prop && prop->GetInfo()) fn(*prop, *prop->GetInfo());
    }
}

void PlayShine(const HSTObj& obj)
{
    vfx::VFXSystem::Instance().PlayScale1("fx_shine", obj.GetPosition(), -1.0f, false);
}

} // namespace

// ---- Waypoints ------------------------------------------------------------------------------

const HSTLevel::WaypointList& HSTLevel::GetWaypointList(const num::HashedName& kind) const
{
    // A kind that is not one of the three named here gets the basic waypoints, not an empty list.
    // A caller that must have one certain kind has to check the waypoints it receives.
    const int32_t hash = kind.GetHash();
    if (hash == kQueryQueueSpot) return waypoints_[HSTWP::kQueueSpot].Objects();
    if (hash == kQueryExits) return waypoints_[HSTWP::kExits].Objects();
    if (hash == kQueryCutscene) return waypoints_[HSTWP::kCutscene].Objects();
    return waypoints_[HSTWP::kBasic].Objects();
}

void HSTLevel::GetRandomExitTile(int32_t& x, int32_t& y) const
{
    // Without exits the result is tile (0, 0), which a caller cannot tell from a real exit there.
    // The early return also keeps the modulo below from dividing by zero. With three exits, a draw
    // of 7 picks index 1.
    x = y = 0;
    const WaypointList& exits = waypoints_[HSTWP::kExits].Objects();
    if (exits.empty()) return;
    const HSTWP& exit = *exits[static_cast<size_t>(num::Rand15()) % exits.size()];
    x = exit.GetTileX();
    y = exit.GetTileY();
}

// Picks the queue spot with the fewest occupants; on a tie the earlier one in the list wins, so
// counts of 3, 1 and 1 give the second. Null means that no spot qualifies, or that the level has
// no controller yet.
HSTWP* HSTLevel::FindLeastBusyQueue(const num::HashedName& kind, bool emptyOnly) const
{
    const WaypointList& list = GetWaypointList(kind);
    if (list.empty() || !controller_) return nullptr;
    // Also a ceiling: a spot with 100 or more occupants is never picked, whatever the stage
    // allows.
    size_t best = 100;
    HSTWP* result = nullptr;
    for (const auto& wp : list) {
        // GetWaypointList falls back to the basic waypoints for an unknown kind, so each entry's
        // own kind is tested.
        if (wp->GetKind().GetHash() != kQueryQueueSpot) continue;
        if (wp->GetOccupants().size() < best) {
            best = wp->GetOccupants().size();
            result = wp;
        }
    }
    if (emptyOnly) return best == 0 ? result : nullptr;
    // Without a stage the default of a fresh HSTStageInfo applies. With a limit of 3, a queue of 2
    // still takes another customer and a queue of 3 does not. The count is widened to a signed
    // type so that a negative limit is not turned into a huge unsigned one.
    const int32_t maxQueue = stage_ ? stage_->MaxQueue : HSTStageInfo().MaxQueue;
    return static_cast<int64_t>(best) < maxQueue ? result : nullptr;
}

// ---- Actors ---------------------------------------------------------------------------------

HSTActor* HSTLevel::GetActor(const num::HashedName& name, bool excludeSelf)
{
    const int32_t hash = name.GetHash();
    // Asking for "self" while excluding it would rule out every match, so the exclusion is dropped
    // for that name.
    const bool strict = excludeSelf && hash != kQuerySelf;
    HSTActor* best = nullptr;
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        auto* actor = obj->IsActor() ? dynamic_cast<HSTActor*>(obj) : nullptr;
        if (!actor) continue;
        // The system actor is known by its data name and wins at once, before the groups are
        // compared.
        if (hash == kQuerySystem && actor->GetData() == "invisibubble") return actor;
        const num::HashedNameList& groups = actor->GetInfo().Groups;
        if (!groups.ContainsHash(hash) || (strict && groups.ContainsHash(kQuerySelf))) continue;
        // The actor with the fewest groups is taken as the closest match: of two members, one in
        // three groups and one in a single group, the latter is returned. Equal counts keep the
        // earlier actor.
        if (!best || groups.size() < best->GetInfo().Groups.size()) best = actor;
    }
    if (best) return best;
    // The system actor is made on first demand and added to the level, so later calls find it in
    // the loop above instead of making another.
    if (hash == kQuerySystem) {
        HSTObj* obj = HSTObj::CreateFromName("ACTOR", this, "invisibubble");
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (!actor) {
            delete obj;
            return nullptr;
        }
        AddObject(actor);
        LOG_MSG(MSG_COMMENT) << "Created system actor";
        return actor;
    }
    // Nobody but "self" may belong to the group, so the search runs once more with "self" allowed.
    // That second call passes false, which ends the recursion.
    if (excludeSelf) return GetActor(name, false);
    return nullptr;
}

// Matches the name of the actor's record, where GetActor goes by groups. Actors marked for removal
// are passed over, so with create set a new one is made even while the old one still stands in the
// list.
HSTActor* HSTLevel::FindActor(const num::HashedName& name, bool create)
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        auto* actor = obj->IsActor() && !obj->IsMarkedForRemoval() ? dynamic_cast<HSTActor*>(obj) : nullptr;
        if (actor && actor->GetInfo().Name == name) return actor;
    }
    if (!create) return nullptr;
    HSTObj* obj = HSTObj::CreateFromName("ACTOR", this, name.GetName());
    auto* actor = dynamic_cast<HSTActor*>(obj);
    // The factory may return null or an object of another type; the latter is deleted here because
    // nothing else owns it yet.
    if (!actor) {
        delete obj;
        return nullptr;
    }
    AddObject(actor);
    return actor;
}

// ---- Look-ups -------------------------------------------------------------------------------

void HSTLevel::FindObjectsByName(const std::string& text, std::vector<HSTObj*>& out) const
{
    // Results are appended and the list is not cleared, here and in the other Find methods that
    // fill one, so a caller can gather several searches in one list. It must empty the list itself
    // when it wants a fresh result.
    out.reserve(out.size() + 10);
    for (size_t i = 0; i < objects_.Size(); ++i) {
        if (objects_.At(i)->GetData() == text) out.push_back(objects_.At(i));
    }
}

void HSTLevel::FindProps(const num::HashedName& name, std::vector<HSTProp*>& out, bool matchIdentityName,
                         bool matchPropName) const
{
    out.reserve(out.size() + 10);
    // The record's name counts whatever the two switches say; they only add further names to try.
    // A prop that matches in several ways is still added once per call.
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo& info) {
        const bool byIdentity = matchIdentityName && num::HashedName(prop.GetData()) == name;
        const bool byPropName = matchPropName && num::HashedName(prop.GetGroupName()) == name;
        if (byIdentity || byPropName || info.Name == name) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsByLogic(const num::HashedName& logic, std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 10);
    // Compares the logic named in the record, not a live logic object, so a prop whose logic has
    // not been created is found as well.
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo& info) {
        if (info.ActiveLogic.name == logic) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsBySlot(int32_t slot, std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 2);
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo&) {
        if (prop.GetMenuSlot() == slot) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsGrantingItem(const num::HashedName& item, std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 10);
    // The item the prop hands out now: a combination made on it or an exchange changes it.
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo&) {
        if (prop.GetGrantItem() == item) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsWithState(const num::HashedName& state, std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 10);
    // Asks whether the record has such a state at all, not whether the prop is in it now.
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo& info) {
        if (info.States.Find(state)) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsHiddenInCutscenes(std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 10);
    // While the event keeps its props, what its map placed stays as the event left it.
    const HSTEventInfo* event = eventManager_ ? eventManager_->GetEvent() : nullptr;
    // Without an event manager or a running event this is false, and the record's
    // HideDuringCutscene alone decides.
    const bool keepEventProps = event && event->PropsPersist;
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo& info) {
        if (info.HideDuringCutscene && !(keepEventProps && prop.IsFromPropDiff())) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsByText(const std::string& text, std::vector<HSTProp*>& out, bool matchItemSprite,
                               bool matchPropName) const
{
    out.reserve(out.size() + 10);
    // A case-sensitive search for part of a name: "chair" finds "red_chair_2". An empty text is
    // contained in every string and so returns every prop with a record.
    ForEachQueryProp(objects_, [&](HSTProp& prop, const HSTPropInfo& info) {
        const HSTItemInfo* item = matchItemSprite ? prop.GetAttachedItem() : nullptr;
        if (info.Name.GetName().find(text) != std::string::npos ||
            (item && item->FinalSprite.find(text) != std::string::npos) ||
            (matchPropName && prop.GetData().find(text) != std::string::npos)) {
            out.push_back(&prop);
        }
    });
}

void HSTLevel::FindDecosByName(const num::HashedName& name, std::vector<HSTObj*>& out) const
{
    out.reserve(out.size() + 10);
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->IsDeco()) continue;
        const auto* deco = dynamic_cast<const HSTDeco*>(obj);
        if (deco && deco->GetInfo() && deco->GetName() == name) out.push_back(obj);
    }
}

void HSTLevel::FindSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const
{
    out.reserve(out.size() + 3);
    // Returns whatever prop stands on the tile, seat or not, and also seats standing elsewhere
    // that are used from this tile.
    for (size_t i = 0; i < objects_.Size(); ++i) {
        auto* prop = objects_.At(i)->IsProp() ? dynamic_cast<HSTProp*>(objects_.At(i)) : nullptr;
        if (!prop) continue;
        HSTPropLogic* logic = prop->GetLogic();
        bool usedFromHere = false;
        if (logic && logic->GetName().GetHash() == kQuerySeat) {
            // Packed as (dx << 8) | dy, each a signed byte.
            const int32_t packed = logic->GetUseTileOffset();
            // The cast to int8_t brings back the sign: a packed 0x01FF gives dx = 1 and dy = -1,
            // so a seat on tile (4, 6) is used from (5, 5).
            const auto dx = static_cast<int8_t>((packed >> 8) & 0xFF);
            const auto dy = static_cast<int8_t>(packed & 0xFF);
            usedFromHere = prop->GetTileX() + dx == x && prop->GetTileY() + dy == y;
        }
        if (usedFromHere || (prop->GetTileX() == x && prop->GetTileY() == y)) out.push_back(prop);
    }
}

HSTProp* HSTLevel::FindClosestProp(const HSTActor& actor, const std::vector<num::HashedName>& names) const
{
    // A prop that answers to two of the names is listed twice, which does not change the result.
    std::vector<HSTProp*> found;
    for (const num::HashedName& name : names) FindProps(name, found, true, false);
    HSTProp* closest = nullptr;
    // Squared distances order the props just as real distances do and spare the square root. On a
    // tie the first one found stays, so an earlier name in the list has precedence.
    float bestSquared = kQueryFarthest * kQueryFarthest;
    for (HSTProp* prop : found) {
        const math::Vec2 d = prop->GetPosition() - actor.GetPosition();
        const float squared = d.x * d.x + d.y * d.y;
        if (squared < bestSquared) {
            bestSquared = squared;
            closest = prop;
        }
    }
    return closest;
}

// ---- Placement ------------------------------------------------------------------------------

void HSTLevel::RevealHiddenObject(const std::string& name)
{
    HSTObj* hidden = FindObjectByName(hiddenObjects_, name);
    if (!hidden) return;
    // Taken out of the hidden list without being deleted, then added, so that the object does not
    // stand in both lists. Only the first object of that name is revealed.
    hiddenObjects_.RemoveObject(hidden, false);
    AddObject(hidden);
    if (auto* prop = dynamic_cast<HSTProp*>(hidden)) prop->InitializeSortOffset();
}

// Props are changed in place, so pointers to them stay valid; decos are replaced by new objects,
// so a pointer to an old deco must not be kept across this call. Props and decos that share the
// old name are both swapped.
void HSTLevel::ReplaceObject(const num::HashedName& oldName, const num::HashedName& newName)
{
    if (oldName.GetHash() == kQueryNew) {
        // An addition: every hidden object of the new name comes into the level.
        while (HSTObj* hidden = FindObjectByName(hiddenObjects_, newName.GetName())) {
            hidden->SetVisible(true);
            // An object that could not be taken out would be found again by the loop condition,
            // without end.
            if (!hiddenObjects_.RemoveObject(hidden, false)) break;
            if (!objects_.Contains(hidden)) AddObject(hidden);
            PlayShine(*hidden);
        }
        return;
    }
    std::vector<HSTProp*> props;
    FindProps(oldName, props);
    if (!props.empty() && !HSTPropData::Instance().Find(newName)) {
        // A prop without a record would be left with nothing to show or do.
        LOG_MSG(MSG_BADDATA) << "No prop " << newName.GetName() << " to replace prop " << oldName.GetName() << " with";
        // Only the props are given up; decos of the old name are still replaced below.
        props.clear();
    }
    for (HSTProp* prop : props) {
        // Copied before Init, which puts another record behind the prop.
        const num::HashedName oldItem = prop->GetInfo() ? prop->GetInfo()->GrantItem : num::HashedName();
        prop->Init(newName.GetName());
        prop->GetLogic();
        const num::HashedName newItem = prop->GetInfo() ? prop->GetInfo()->GrantItem : num::HashedName();
        // Tells the controller which item now stands in for the old one. A prop that begins or
        // ceases to grant an item counts as a change too, with an empty name on one side.
        if (newItem != oldItem && controller_) controller_->SetItemReplacement(oldItem.GetName(), newItem.GetName());
        PlayShine(*prop);
    }
    std::vector<HSTObj*> decos;
    FindDecosByName(oldName, decos);
    for (HSTObj* old : decos) {
        HSTObj* replacement = HSTObj::CreateFromName("deco", this, newName.GetName());
        // The new deco is created before the old one is touched, so on failure the old one stays
        // in place. The decos already swapped in this call remain swapped, and the rest are left
        // alone.
        if (!replacement) {
            LOG_MSG(MSG_ERROR) << "Failed to create replacement deco " << newName.GetName() << " for old deco "
                               << oldName.GetName();
            return;
        }
        old->CopyPositionTo(*replacement);
        AddObject(replacement);
        // While the list is walked the old one stays until the walk ends; the level deletes it.
        if (objects_.RemoveObject(old, false)) {
            // The level is told while the object still exists, since the call takes its pointer.
            OnObjectRemoved(old);
            delete old;
        } else {
            old->SetRemovalMark(true);
        }
        replacement->Reinit();
        PlayShine(*replacement);
    }
}

// Swaps what the upgrade names and appends to out the objects that now carry the new names. The
// search goes by name, so objects that had the name before are included, and two entries leading
// to the same new name list the same object twice.
void HSTLevel::ApplyUpgradeReplacements(const HSTUpgradeInfo& upgrade, std::vector<HSTObj*>& out)
{
    for (const num::NamedValue& entry : upgrade.ReplaceProp) {
        const num::HashedName newName(entry.value);
        // Glow is the props' business; the level only swaps them.
        if (newName.IsEmpty()) continue;
        ReplaceObject(entry.name, newName);
        // The choice is passed on for props alone, and also when the level held no prop of the old
        // name.
        if (controller_) controller_->SetPropChoice(entry.name.GetName(), entry.value);
        FindObjectsByName(entry.value, out);
    }
    for (const num::NamedValue& entry : upgrade.ReplaceDeco) {
        const num::HashedName newName(entry.value);
        if (newName.IsEmpty()) continue;
        ReplaceObject(entry.name, newName);
        FindObjectsByName(entry.value, out);
    }
}

void HSTLevel::SetPickupPropsVisible(bool visible)
{
    std::vector<HSTProp*> pickups;
    // Chosen by their record having this state, so pickups are shown or hidden whichever state
    // they are in.
    FindPropsWithState(num::HashedName("prop_pickup"), pickups);
    for (HSTProp* prop : pickups) prop->SetVisible(visible);
}

// ---- Flags ----------------------------------------------------------------------------------

void HSTLevel::SetFlag(const num::HashedName& name, bool set)
{
    // The flags form a set: setting one twice stores it once, and clearing an absent one changes
    // nothing.
    const auto it = std::find(flags_.begin(), flags_.end(), name);
    if (it != flags_.end() && !set) flags_.erase(it);
    if (it == flags_.end() && set) flags_.push_back(name);
}

bool HSTLevel::HasFlag(const num::HashedName& name) const
{
    return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

void HSTLevel::SaveLevelFlags()
{
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return;
    // Stored under the stage's name with the value 1, since LoadLevelFlags takes values above 0 as
    // set.
    for (const num::HashedName& flag : flags_) profile->SetLevelValue(GetStageName(), flag.GetName(), 1);
}

void HSTLevel::LoadLevelFlags()
{
    // Cleared before the profile is looked up, so without a profile the level starts with no
    // flags.
    flags_.clear();
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return;
    num::IndexedNameList values;
    profile->GetLevelValues(GetStageName(), values);
    for (const num::IndexedName& value : values) {
        // The mouse hunt starts afresh every time the level does.
        if (value.name.GetName().find("mouse") != std::string::npos || value.index <= 0) continue;
        flags_.push_back(value.name);
    }
}

// ---- Sync points ----------------------------------------------------------------------------

void HSTLevel::AddSyncArrival(const num::HashedName& name, int32_t required)
{
    // The first arrival creates the point with a count of 1 and fixes how many are required; the
    // number passed by later arrivals is ignored.
    for (HSTNamedCount& point : syncPoints_) {
        if (point.name == name) {
            ++point.count;
            return;
        }
    }
    syncPoints_.push_back({name, 1, required});
}

bool HSTLevel::IsSyncComplete(int32_t nameHash)
{
    const auto it = std::find_if(syncPoints_.begin(), syncPoints_.end(),
                                 [nameHash](const HSTNamedCount& point) { return point.name.GetHash() == nameHash; });
    // An unknown point counts as complete. The first party to see completion erases the point, and
    // the others, asking later, must get through as well. A party therefore has to register its
    // arrival before it asks, or it would pass without waiting.
    if (it == syncPoints_.end()) return true;
    // A party more than required (two arriving in one frame) completes the point too; waiting for
    // the count to come back down would hold every party forever.
    if (it->count < it->required) return false;
    // Erasing lets the name be used again: with 2 required, the next arrival starts a new point at
    // 1 of 2.
    syncPoints_.erase(it);
    return true;
}

} // namespace hst
