// The name tables through which props, actors, orders and goals find what a name stands for, and
// the prop-menu choices that fill them: once a slot's prop is chosen, the other one's name, its
// granted item and the names paired with it lead to the chosen one.
#include <algorithm>
#include <map>

#include "core/hashed_name.h"
#include "core/log.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_obj.h"

namespace hst {

namespace {

// Follows one link only: the mapped name is not looked up again, and a name without an entry comes
// back unchanged. ApplyPropMenuChoice relies on that, since it tells whether a prop is redirected
// by comparing the result with the name it passed in.
template <class Map>
std::string NamesResolve(const Map& table, const std::string& name)
{
    const auto it = table.find(static_cast<typename Map::key_type>(num::HashName(name)));
    return it == table.end() ? name : it->second;
}

// Drops the entry keyed by to, then maps from to to: a chain a -> b -> c never forms.
void NamesSet(std::map<uint32_t, std::string>& table, const std::string& from, const std::string& to)
{
    // An empty source name leaves the table wholly untouched, so even the entry keyed by the
    // target stays.
    if (from.empty()) return;
    // Lets a choice be turned around: with a -> b stored, setting b -> a first drops the entry of
    // a, so a stands for itself again and the two never point at each other.
    table.erase(num::HashName(to));
    table[num::HashName(from)] = to;
}

// The props of a menu slot that the level holds back: a slot's prop starts hidden (the level
// file's loading keeps every prop with a slot out of the shown objects).
void NamesHiddenSlotProps(const HSTLevel& level, int32_t slot, std::vector<HSTProp*>& out)
{
    // Matches are appended and the vector is not cleared, because LoadPropMenuChoices adds them to
    // the shown props it has already gathered.
    const HSTObjList& hidden = level.GetHiddenObjects();
    for (size_t i = 0; i < hidden.Size(); ++i) {
        HSTObj* obj = hidden.At(i);
        auto* prop = obj && obj->IsProp() ? static_cast<HSTProp*>(obj) : nullptr;
        if (prop && prop->GetMenuSlot() == slot) out.push_back(prop);
    }
}

// Shows the slot's prop again: the first one held back with this slot, or, when none is, the
// chosen prop by name.
void NamesRevealSlotProp(HSTLevel& level, int32_t slot, const std::string& chosen)
{
    std::vector<HSTProp*> hidden;
    NamesHiddenSlotProps(level, slot, hidden);
    // It need not matter which prop of the pair was held back: ApplyPropMenuChoice calls
    // ReplacePropChoice next, which asks the level to put the chosen prop in place of the unchosen
    // one.
    level.RevealHiddenObject(hidden.empty() ? chosen : hidden.front()->GetData());
}

// Gives the first menu record with this slot, or null. The pointer comes from the same table that
// fills stagePropMenus_, so ApplyPropMenuChoice can look for it there by address.
const HSTPropMenuInfo* NamesFindMenu(int32_t slot)
{
    const HSTPropMenuData& menus = HSTPropMenuData::Instance();
    for (size_t i = 0; i < menus.GetCount(); ++i) {
        const HSTPropMenuInfo* menu = menus.GetByIndex(static_cast<int32_t>(i));
        if (menu && menu->Slot == slot) return menu;
    }
    return nullptr;
}

// The record the prop-choice table leads the prop to; the prop itself when it leads nowhere
// known.
const HSTPropInfo* NamesChosenRecord(const HSTController& controller, const HSTPropInfo* prop)
{
    const std::string mapped = controller.ResolvePropChoice(prop->Name.GetName());
    // An unmapped prop resolves to its own name and so finds a record by that name. The fallback
    // below covers a mapped name without a record, so a prop that is not null never gives a null
    // result.
    if (const HSTPropInfo* other = HSTPropData::Instance().Find(num::HashedName(mapped))) return other;
    return prop;
}

} // namespace

// ---- Name tables ---------------------------------------------------------------------------------

std::string HSTController::GetRefValue(const std::string& name) const
{
    // The alias is applied first and its result goes through the choice table, one step in each:
    // with alias a -> b and choice b -> c, a gives c.
    return ResolvePropChoice(ResolvePropAlias(name));
}

std::string HSTController::ResolvePropAlias(const std::string& name) const { return NamesResolve(aliases_, name); }

std::string HSTController::ResolvePropChoice(const std::string& name) const { return NamesResolve(choices_, name); }

void HSTController::SetPropAlias(const std::string& from, const std::string& to) { NamesSet(aliases_, from, to); }

void HSTController::SetPropChoice(const std::string& from, const std::string& to) { NamesSet(choices_, from, to); }

// Removes only the entry keyed by this name; entries that lead to this name are kept.
void HSTController::ClearPropChoice(const std::string& name) { choices_.erase(num::HashName(name)); }

// Empties the two prop tables only. The item replacements and the replacements for handed-out
// items stay in force.
void HSTController::ClearRefValues()
{
    aliases_.clear();
    choices_.clear();
}

// Keeps the same rule as NamesSet, but the key is the hash of a HashedName. Setting, clearing and
// looking up must go on using that same hash, or entries would not be found again.
void HSTController::SetItemReplacement(const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    itemReplacements_.erase(num::HashedName(to).GetHash());
    itemReplacements_[num::HashedName(from).GetHash()] = to;
}

void HSTController::ClearItemReplacement(const std::string& name) { itemReplacements_.erase(num::HashedName(name).GetHash()); }

// A plain one-step lookup that does not look inside combinations; GetReplacementOrderItem does
// that for orders.
std::string HSTController::GetReplacementItem(const std::string& name) const
{
    const auto it = itemReplacements_.find(num::HashedName(name).GetHash());
    return it == itemReplacements_.end() ? name : it->second;
}

// Each request starts with an empty list of items being expanded, which the recursion uses to
// recognise a combination that contains itself.
std::string HSTController::GetReplacementOrderItem(const std::string& name) const
{
    std::vector<uint32_t> resolving;
    return ReplaceOrderItem(name, resolving);
}

// Works from the whole to the parts: a direct replacement wins, otherwise each component is
// resolved by the same method and the item made of the results is returned. If C is made of A and
// B, and A is replaced by D, the search is for an item made of D and B.
std::string HSTController::ReplaceOrderItem(const std::string& name, std::vector<uint32_t>& resolving) const
{
    const uint32_t hash = static_cast<uint32_t>(num::HashedName(name).GetHash());
    const auto replaced = itemReplacements_.find(hash);
    // A direct replacement is final: it is neither expanded into components nor looked up again.
    if (replaced != itemReplacements_.end()) return replaced->second;
    const HSTItemInfo* item = HSTItemData::Instance().Find(name);
    // An unknown item, or one that is not a combination, has nothing to expand and stands for
    // itself.
    if (!item || item->AutoForm.empty()) return name;
    // A combination may list itself among its components; it stands for itself there.
    if (std::find(resolving.begin(), resolving.end(), hash) != resolving.end()) return name;
    // The list holds only the items on the current path down. The push must be matched by the pop
    // after the loop, or a component met again in a later branch would wrongly pass for one still
    // being expanded.
    resolving.push_back(hash);
    num::HashedNameList components;
    for (const num::HashedName& component : item->AutoForm) {
        components.emplace_back(ReplaceOrderItem(component.GetName(), resolving));
    }
    resolving.pop_back();
    // Asked even when nothing was replaced: an order names the item the inventory makes of
    // these components, the first one listing them.
    if (const HSTItemInfo* made = FindAutoFormItem(components)) return made->Name.GetName();
    // With no item made of the new components, the problem is logged and the order keeps the name
    // it was asked for, so the caller still gets a name.
    LOG_MSG(MSG_BADDATA) << "Autoform items have been replaced by prop menu; but no new autoform is available with "
                            "the new selected props. The order is not fulfillable!";
    std::string joined;
    for (const num::HashedName& component : components) {
        if (!joined.empty()) joined += ", ";
        joined += component.GetName();
    }
    LOG_MSG(MSG_BADDATA) << "New combo: " << joined;
    return name;
}

// GetOrder passes in the item that comes along with an order. The entries are made by
// ApplyPropMenuChoice from the AffectsProvides pairs of a menu.
std::string HSTController::GetReplacementProp(const std::string& name) const
{
    const auto it = propReplacements_.find(name);
    return it == propReplacements_.end() ? name : it->second;
}

// ---- Prop-menu choices ---------------------------------------------------------------------------

void HSTController::CollectStagePropMenus(int32_t stageIndex, std::vector<const HSTPropMenuInfo*>& out)
{
    const HSTPropMenuData& menus = HSTPropMenuData::Instance();
    for (size_t i = 0; i < menus.GetCount(); ++i) {
        const HSTPropMenuInfo* menu = menus.GetByIndex(static_cast<int32_t>(i));
        // Both ends count: a menu from 3 until 5 is open at stages 3, 4 and 5. Matches are
        // appended, so a caller that wants a fresh list clears it first.
        if (menu && menu->AvailableFromIndex <= stageIndex && stageIndex <= menu->AvailableUntilIndex)
            out.push_back(menu);
    }
}

// Both region limits are inclusive. Should regions overlap, the first in table order wins; a stage
// outside them gives null.
const HSTMapRegionInfo* HSTController::FindMapRegionForStage(int32_t stageIndex)
{
    const HSTMapRegionData& regions = HSTMapRegionData::Instance();
    for (size_t i = 0; i < regions.GetCount(); ++i) {
        const HSTMapRegionInfo* region = regions.GetByIndex(static_cast<int32_t>(i));
        if (region && region->FirstLevelID <= stageIndex && stageIndex <= region->LastLevelID) return region;
    }
    return nullptr;
}

void HSTController::CollectRegionPropMenus(int32_t stageIndex, std::vector<const HSTPropMenuInfo*>& out)
{
    const HSTMapRegionInfo* region = FindMapRegionForStage(stageIndex);
    if (!region) return;
    const HSTPropMenuData& menus = HSTPropMenuData::Instance();
    for (size_t i = 0; i < menus.GetCount(); ++i) {
        const HSTPropMenuInfo* menu = menus.GetByIndex(static_cast<int32_t>(i));
        // The menu's whole range must lie inside the region, not just touch it: for a region from
        // 10 to 19, a menu from 12 to 15 is taken and one from 8 to 12 is not.
        if (menu && region->FirstLevelID <= menu->AvailableFromIndex && menu->AvailableUntilIndex <= region->LastLevelID)
            out.push_back(menu);
    }
}

// Returns the first customer kind in table order that lists the item among its likes, or null when
// none does.
const HSTCustomerGroupInfo* HSTController::FindCustomerGroupDataLikingItem(const std::string& item)
{
    const num::HashedName wanted(item);
    const HSTCustomerGroupData& kinds = HSTCustomerGroupData::Instance();
    for (size_t i = 0; i < kinds.GetCount(); ++i) {
        const HSTCustomerGroupInfo* kind = kinds.GetByIndex(static_cast<int32_t>(i));
        if (kind && kind->Likes.ContainsHash(wanted.GetHash())) return kind;
    }
    return nullptr;
}

HSTProp* HSTController::GetFirstPropMenuProp() const
{
    if (stagePropMenus_.empty() || !level_) return nullptr;
    std::vector<HSTProp*> props;
    // Only the first menu still open is looked at. As gift boxes carry the slot number too, the
    // prop found may be the box.
    level_->FindPropsBySlot(stagePropMenus_.front()->Slot, props);
    return props.empty() ? nullptr : props.front();
}

// The order matters: the menus open at this stage are gathered, then each saved choice is applied
// and takes its menu off that list, and only what is left gets gift boxes.
void HSTController::LoadPropMenuChoices()
{
    // Cleared before the early return, so that no menus of an earlier stage remain when there is
    // no level or stage.
    stagePropMenus_.clear();
    if (!level_ || !level_->GetStage()) return;
    const int32_t stageIndex = level_->GetStage()->Index;
    CollectStagePropMenus(stageIndex, stagePropMenus_);
    if (HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile()) {
        // The choices are read into a local map because ApplyPropMenuChoice writes each one back
        // to the profile while this loop runs.
        std::map<int32_t, std::string> saved;
        profile->GetPropMenuChoices(stageIndex, saved);
        for (const auto& [slot, name] : saved) ApplyPropMenuChoice(slot, name);
    }
    // The slots still open show a gift box where their prop stands. The level holds a slot's
    // props back, so those count as well as any shown one: else no box could ever appear.
    std::vector<HSTProp*> props;
    // Taken once before the first box is added, so the new boxes are not themselves seen as props
    // that need a box.
    level_->CollectProps(props);
    for (const HSTPropMenuInfo* menu : stagePropMenus_) {
        std::vector<HSTProp*> placed;
        for (HSTProp* prop : props) {
            if (prop->GetMenuSlot() == menu->Slot) placed.push_back(prop);
        }
        NamesHiddenSlotProps(*level_, menu->Slot, placed);
        for (HSTProp* prop : placed) {
            HSTObj* created = HSTObj::CreateFromName("PROP", level_, "hst_gift_box");
            auto* box = created && created->IsProp() ? static_cast<HSTProp*>(created) : nullptr;
            if (!box) {
                // The object has not been handed to the level yet, so it is freed here. Deleting
                // null does nothing, which covers a failed creation.
                delete created;
                LOG_MSG(MSG_ERROR) << "Failed to create gift box prop!";
                continue;
            }
            box->SetTile(prop->GetTileX(), prop->GetTileY());
            box->SetYOffset(prop->GetYOffset());
            // The slot number is what lets ApplyPropMenuChoice find this box again when the choice
            // is made.
            box->SetMenuSlot(menu->Slot);
            level_->AddObject(box);
        }
    }
}

// Turns a pick of left or right into a name. A slot without two prop records offers no choice, so
// nothing happens.
void HSTController::SelectPropMenuChoice(int32_t slot, bool first)
{
    const HSTPropList pair = HSTPropData::Instance().GetSlotProps(slot);
    if (!pair.first || !pair.second) return;
    ApplyPropMenuChoice(slot, (first ? pair.first : pair.second)->Name.GetName());
}

// Redirects everything that refers to the unchosen prop: the item it grants, its name, and its
// objects in the level if there is one. Neither record may be null. An unchosen prop whose granted
// item has an empty name adds no item entry.
void HSTController::ReplacePropChoice(const HSTPropInfo* chosen, const HSTPropInfo* unchosen)
{
    SetItemReplacement(unchosen->GrantItem.GetName(), chosen->GrantItem.GetName());
    SetPropAlias(unchosen->Name.GetName(), chosen->Name.GetName());
    if (level_) level_->ReplaceObject(unchosen->Name, chosen->Name);
}

// Serves both a fresh pick and a saved one being restored. It settles which record is chosen,
// saves the pick, updates the level, and then carries the same side of the choice over to linked
// slots and paired names.
void HSTController::ApplyPropMenuChoice(int32_t slot, const std::string& chosenName)
{
    const HSTPropList pair = HSTPropData::Instance().GetSlotProps(slot);
    if (!pair.first || !pair.second) return;
    const HSTPropInfo* a = pair.first;
    const HSTPropInfo* b = pair.second;
    std::string chosen = chosenName;
    if (ResolvePropChoice(a->Name.GetName()) != a->Name.GetName()) {
        // The chosen name must follow the redirection along with the record, and be compared
        // before a changes. If A leads to C, a pick of A becomes C, which then matches the record
        // of C below.
        if (num::HashedName(chosen) == a->Name) chosen = ResolvePropChoice(a->Name.GetName());
        a = NamesChosenRecord(*this, a);
    }
    if (ResolvePropChoice(b->Name.GetName()) != b->Name.GetName()) {
        if (num::HashedName(chosen) == b->Name) chosen = ResolvePropChoice(b->Name.GetName());
        b = NamesChosenRecord(*this, b);
    }
    const HSTPropMenuInfo* menu = NamesFindMenu(slot);
    if (!menu) return;
    // A name that is not the first prop's counts as a pick of the second.
    const bool firstChosen = num::HashedName(chosen).GetHash() == a->Name.GetHash();
    const HSTPropInfo* x = firstChosen ? a : b;
    const HSTPropInfo* y = firstChosen ? b : a;

    // The name is saved as it was passed in, before any redirection, so restoring it later goes
    // through the choice table afresh.
    if (HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile()) profile->SetPropMenuChoice(slot, chosenName);
    const auto open = std::find(stagePropMenus_.begin(), stagePropMenus_.end(), menu);
    if (open != stagePropMenus_.end()) {
        stagePropMenus_.erase(open);
        if (level_) {
            // The gift box goes; the real prop shows again.
            std::vector<HSTProp*> props;
            level_->FindPropsBySlot(slot, props);
            for (HSTProp* prop : props) {
                // Real props can share the slot, so the box is told apart by its record's name.
                if (!prop->GetInfo() || prop->GetInfo()->Name != num::HashedName("hst_gift_box")) continue;
                level_->RemoveObject(prop);
                break;
            }
            NamesRevealSlotProp(*level_, slot, x->Name.GetName());
        }
    } else if (level_) {
        // The slot was no longer open, so there is no box to remove and only the prop is shown.
        NamesRevealSlotProp(*level_, slot, x->Name.GetName());
    }
    // Comes after the reveal, so that an unchosen prop just brought back can be replaced as well.
    ReplacePropChoice(x, y);

    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    for (int32_t other : menu->AlsoAffectsSlots) {
        const HSTPropList also = HSTPropData::Instance().GetSlotProps(other);
        if (!also.first || !also.second) continue;
        // One hidden prop of the pair is enough to leave the whole linked slot alone. Without a
        // stage no slot is skipped.
        if (stage && (stage->HideProps.ContainsHash(also.first->Name.GetHash()) ||
                      stage->HideProps.ContainsHash(also.second->Name.GetHash())))
            continue;
        const HSTPropInfo* a2 = NamesChosenRecord(*this, also.first);
        const HSTPropInfo* b2 = NamesChosenRecord(*this, also.second);
        if (level_) {
            level_->RevealHiddenObject(a2->Name.GetName());
            level_->RevealHiddenObject(b2->Name.GetName());
        }
        // Linked slots follow by position: picking the first prop here picks the first prop there.
        if (firstChosen) {
            ReplacePropChoice(a2, b2);
        } else {
            ReplacePropChoice(b2, a2);
        }
    }
    for (const num::NamedValue& pairing : menu->AffectsProvides) {
        const std::string& first = pairing.name.GetName();
        const std::string& second = pairing.value;
        const std::string& key = firstChosen ? second : first;
        const std::string& value = firstChosen ? first : second;
        // For a pair tea and juice, picking the first makes juice lead to tea. Dropping the entry
        // of tea beforehand undoes an earlier pick of the second.
        propReplacements_.erase(value);
        propReplacements_[key] = value;
    }
    // Runs after the ReplacePropChoice calls, so a pair listed here overwrites an entry that a
    // granted item made for the same source.
    for (const num::NamedValue& pairing : menu->ExplicitAffectsOrders) {
        const std::string& first = pairing.name.GetName();
        const std::string& second = pairing.value;
        if (firstChosen) {
            SetItemReplacement(second, first);
        } else {
            SetItemReplacement(first, second);
        }
    }
}

int32_t HSTProp::GetMenuSlot() const
{
    // A slot set on the prop itself comes first, as gift boxes need; otherwise the record decides,
    // and a prop without a record has slot 0.
    if (menuSlot_ >= 1) return menuSlot_;
    return GetInfo() ? GetInfo()->Slot : 0;
}

} // namespace hst
