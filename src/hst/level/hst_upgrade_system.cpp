/*
 * Turns upgrade effect records into changes on the data that customer groups, prop states and
 * actors keep. SetGlobalEffect looks up numbered records by name and puts pointers to them in the
 * shared active list. The Apply...Effects methods ask FindEffects for the active records that fit
 * a kind and a name, pick the field by AffectsWhat, and hand the text in AffectsHow to the
 * ProcessEffect overload for that field's type. Effects must be switched on before data is passed
 * in, since changing the active list does not touch data already handled. Separately, the upgrade
 * table and the current profile decide which upgrades are on offer or owned.
 */
#include "hst/level/hst_upgrade_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/string_utils.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_obj.h"

namespace hst {

namespace {

// Without a current profile nothing counts as owned, so notOwned filters out nothing and
// CountOwnedUpgrades gives 0.
bool UpgradeOwned(const HSTUpgradeInfo& upgrade)
{
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    return profile && profile->HasUpgrade(upgrade.Name.GetName());
}

// The effect records name + 1, name + 2, ... up to the first number the table lacks.
template <class Visit>
void UpgradeForEachNumbered(const HSTUpgradeEffectData& effects, const std::string& name, Visit&& visit)
{
    // The numbering must start at 1 and have no gap: with calm1, calm2 and calm4 in the table,
    // only the first two are visited.
    for (int32_t number = 1;; ++number) {
        const HSTUpgradeEffectInfo* effect = effects.Find(name + std::to_string(number));
        if (!effect) return;
        visit(*effect);
    }
}

// name followed by one or more digits and nothing else: "calm" takes "calm2" but not "calmer1".
bool UpgradeIsNumberedOf(const HSTUpgradeEffectInfo& effect, const std::string& name)
{
    const std::string& full = effect.Name.GetName();
    // The length test demands at least one character after the name. Without it "calm" would match
    // itself, because all_of is true for an empty rest.
    if (full.size() <= name.size() || !num::EqualsNoCase(std::string_view(full).substr(0, name.size()), name)) {
        return false;
    }
    return std::all_of(full.begin() + static_cast<std::ptrdiff_t>(name.size()), full.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A number of any size becomes an integer held to the int32 range; NaN keeps the field.
int32_t UpgradeToInt(double value, int32_t field)
{
    // NaN has to leave before the clamp: it compares false with both limits, so clamp would return
    // it and the cast to an integer would be undefined.
    if (std::isnan(value)) return field;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // Both int32 limits are exact in a double, so the clamped value always fits. The cast drops
    // the fraction: 4.5 becomes 4 and -4.5 becomes -4.
    return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

// Only a reversed "scale " yields kDivide, so "scale 0" can be applied, giving 0, but not
// reversed. True tells the caller to leave the field as it is.
bool UpgradeDividesByZero(const HSTUpgradeSystem::Expression& parsed, float v, const std::string& expression)
{
    if (parsed.operation != HSTUpgradeSystem::Operation::kDivide || v != 0.0f) return false;
    LOG_MSG(MSG_BADDATA) << "Expression " << expression << " reversed divides by 0: skipped.";
    return true;
}

void UpgradeLogUnsupported(const std::string& expression, const char* kind)
{
    LOG_MSG(MSG_BADDATA) << "Expression " << expression << " is unsupported for " << kind << " data.";
}

// Add appends unless the list holds the name, subtract removes the first with it, replace
// parses the whole expression; the rest is logged. Shared by the three list forms.
template <class List, class Parse, class SplitAll, class NameOf>
void UpgradeListEffect(List& field, const std::string& expression, bool reverse, const char* kind, Parse parse,
                       SplitAll splitAll, NameOf nameOf)
{
    const HSTUpgradeSystem::Expression parsed = HSTUpgradeSystem::ParseEffectExpression(expression, reverse);
    using Item = typename List::value_type;
    switch (parsed.operation) {
    case HSTUpgradeSystem::Operation::kAdd:
    case HSTUpgradeSystem::Operation::kSubtract: {
        Item item = parse(parsed.operand);
        // This may be a reference into item, so item must stay intact until the search is over; it
        // is moved into the list only afterwards.
        const num::HashedName& name = nameOf(item);
        // Entries are compared by name alone. Adding a name that is present with another value
        // keeps the old entry and its value, and subtracting ignores the value in the operand.
        const auto it = std::find_if(field.begin(), field.end(), [&](const Item& e) { return nameOf(e) == name; });
        if (parsed.operation == HSTUpgradeSystem::Operation::kAdd) {
            if (it == field.end()) field.push_back(std::move(item));
        } else if (it != field.end()) {
            field.erase(it);
        }
        return;
    }
    case HSTUpgradeSystem::Operation::kReplace:
        splitAll(expression, field);
        return;
    // Multiply and divide end here, that is "scale " in either direction, and the list stays
    // unchanged.
    default:
        UpgradeLogUnsupported(expression, kind);
    }
}

} // namespace

HSTUpgradeSystem& HSTUpgradeSystem::Instance()
{
    static HSTUpgradeSystem system;
    return system;
}

// Both numbered lookups, in SetGlobalEffect and ApplyLocalEffects, go through this method, so an
// override redirects them together. The upgrade records themselves are still read from
// HSTUpgradeData.
const HSTUpgradeEffectData& HSTUpgradeSystem::GetEffectTable() const
{
    return HSTUpgradeEffectData::Instance();
}

void HSTUpgradeSystem::GetAvailableUpgrades(int32_t stageIndex, std::vector<const HSTUpgradeInfo*>& out,
                                            bool notOwned)
{
    out.clear();
    for (const auto& record : HSTUpgradeData::Instance().GetRecords()) {
        const HSTUpgradeInfo* upgrade = record.second;
        // Both ends of the range are inclusive: from 2 until 5 puts the upgrade on offer at stages
        // 2, 3, 4 and 5.
        if (!upgrade || upgrade->AvailableFromIndex > stageIndex || upgrade->AvailableUntilIndex < stageIndex) continue;
        if (notOwned && UpgradeOwned(*upgrade)) continue;
        out.push_back(upgrade);
    }
}

const HSTUpgradeInfo* HSTUpgradeSystem::FindUpgradeFor(const HSTObj* object, int32_t stageIndex)
{
    if (!object || !(object->IsProp() || object->IsDeco())) return nullptr;
    const std::string& data = object->GetData();
    const num::HashedName dataName(data);
    const num::HashedName newName("new");
    std::vector<const HSTUpgradeInfo*> candidates;
    // Owned upgrades are dropped before the search, so after a purchase the next table entry that
    // names the same object can be found, if the stage is in its range.
    GetAvailableUpgrades(stageIndex, candidates, true);
    for (const HSTUpgradeInfo* upgrade : candidates) {
        const num::NamedValueList& entries = object->IsProp() ? upgrade->ReplaceProp : upgrade->ReplaceDeco;
        for (const num::NamedValue& entry : entries) {
            if (entry.name == dataName || (entry.name == newName && entry.value == data)) return upgrade;
        }
    }
    return nullptr;
}

// Effects run in the order of the active list, and each works on the result of the one before: a
// WaitCycle of 10 with "add 2" then "scale 2" becomes 24, in the other order 22. Nothing here
// marks the group as done, so a second call on the same group applies them again.
void HSTUpgradeSystem::ApplyCustomerEffects(HSTCustomerGroupInfo& group)
{
    std::vector<const HSTUpgradeEffectInfo*> found;
    FindEffects(found, "customers", group.Name.GetName());
    for (const HSTUpgradeEffectInfo* effect : found) ApplyCustomerEffect(*effect, group);
}

// Matches records by the state's name. As with customer groups, repeating the call on the same
// copy repeats every "add", "sub" and "scale".
void HSTUpgradeSystem::ApplyPropStateEffects(HSTPropStateInfo& state)
{
    std::vector<const HSTUpgradeEffectInfo*> found;
    FindEffects(found, "propstates", state.Name.GetName());
    for (const HSTUpgradeEffectInfo* effect : found) ApplyPropStateEffect(*effect, state);
}

void HSTUpgradeSystem::ApplyActorEffects(HSTActor* actor)
{
    if (!actor) return;
    std::vector<const HSTUpgradeEffectInfo*> found;
    FindEffects(found, "actors", actor->GetData());
    // The actor's copy keeps what it took: set up during play and then met by the play start,
    // or met by a second start, it would take a "scale" or an "add" again.
    for (const HSTUpgradeEffectInfo* effect : found) {
        if (actor->TakeLastingUpgrade(effect->Name)) ApplyActorEffect(*effect, actor);
    }
}

void HSTUpgradeSystem::ApplyLocalEffects(HSTCustomerGroupInfo& group, const std::string& localEffect)
{
    // An empty name would make the lookup below search for records called "1", "2" and so on.
    if (localEffect.empty()) return;
    UpgradeForEachNumbered(GetEffectTable(), localEffect,
                           [&](const HSTUpgradeEffectInfo& effect) { ApplyCustomerEffect(effect, group); });
}

void HSTUpgradeSystem::SetGlobalEffect(const std::string& name, bool on)
{
    // Active records are recognised by name plus digits, without consulting the table: switching
    // "calm" off removes calm1 and calm2 together and keeps the order of the rest.
    const auto matches = [&](const HSTUpgradeEffectInfo* effect) { return UpgradeIsNumberedOf(*effect, name); };
    // One active record of the name is enough to treat the whole set as on. Adding it again would
    // make every "add" and "scale" count twice.
    if (std::any_of(active_.begin(), active_.end(), matches)) {
        if (!on) active_.erase(std::remove_if(active_.begin(), active_.end(), matches), active_.end());
        return;
    }
    if (!on) return;
    // The list stores the addresses of table records, not copies, so the records must stay in
    // place for as long as they are active.
    UpgradeForEachNumbered(GetEffectTable(), name,
                           [&](const HSTUpgradeEffectInfo& effect) { active_.push_back(&effect); });
}

void HSTUpgradeSystem::FindEffects(std::vector<const HSTUpgradeEffectInfo*>& out, const std::string& where,
                                   const std::string& who)
{
    out.clear();
    const num::HashedName whereName(where);
    const int32_t whoHash = num::HashedName(who).GetHash();
    for (const HSTUpgradeEffectInfo* effect : active_) {
        if (effect->AffectsWhere != whereName) continue;
        // An empty AffectsWho means the effect is for everyone of that kind; otherwise the name is
        // looked up by its hash, computed once before the loop.
        if (effect->AffectsWho.empty() || effect->AffectsWho.ContainsHash(whoHash)) out.push_back(effect);
    }
}

// Applies one record directly. The tests of where, who and TakeLastingUpgrade belong to
// ApplyActorEffects and are not made here, so each call changes the actor again.
void HSTUpgradeSystem::ApplyActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor)
{
    ProcessActorEffect(effect, actor, false);
}

// Runs the same record with the inverse operation, for instance subtracting what an "add " put on.
// A replacing record has no inverse and writes its own value again.
void HSTUpgradeSystem::RevertActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor)
{
    ProcessActorEffect(effect, actor, true);
}

// Works on the actor's own info through a reference, so the change is in place at once. The type
// of the chosen field selects the ProcessEffect overload and with it the operations allowed; an
// unknown AffectsWhat is logged and changes nothing.
void HSTUpgradeSystem::ProcessActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor, bool reverse)
{
    if (!actor) return;
    HSTActorInfo& info = actor->GetInfo();
    const num::HashedName& what = effect.AffectsWhat;
    if (what == num::HashedName("Groups")) {
        ProcessEffect(info.Groups, effect.AffectsHow, reverse);
    } else if (what == num::HashedName("WalkSpeed")) {
        ProcessEffect(info.WalkSpeed, effect.AffectsHow, reverse);
    } else if (what == num::HashedName("Logic")) {
        ProcessEffect(info.Logic, effect.AffectsHow, reverse);
    } else {
        LOG_MSG(MSG_BADDATA) << "Actor 'what' effect: " << what.GetName() << " is not supported or invalid.";
    }
}

// Changes are always made forwards: unlike for actors, there is no reverse path for a group.
void HSTUpgradeSystem::ApplyCustomerEffect(const HSTUpgradeEffectInfo& effect, HSTCustomerGroupInfo& group)
{
    const num::HashedName& what = effect.AffectsWhat;
    const std::string& how = effect.AffectsHow;
    if (what == num::HashedName("Likes")) {
        ProcessEffect(group.Likes, how, false);
    } else if (what == num::HashedName("Dislikes")) {
        ProcessEffect(group.Dislikes, how, false);
    } else if (what == num::HashedName("LowPatienceThreshold")) {
        ProcessEffect(group.LowPatienceThreshold, how, false);
    } else if (what == num::HashedName("WaitCycle")) {
        ProcessEffect(group.WaitCycle, how, false);
    } else if (what == num::HashedName("WorkCycle")) {
        ProcessEffect(group.WorkCycle, how, false);
    } else {
        LOG_MSG(MSG_BADDATA) << "Customer 'what' effect: " << what.GetName() << " is not supported or invalid.";
    }
}

void HSTUpgradeSystem::ApplyPropStateEffect(const HSTUpgradeEffectInfo& effect, HSTPropStateInfo& state)
{
    const num::HashedName& what = effect.AffectsWhat;
    const std::string& how = effect.AffectsHow;
    // The fields in the order the effects table documents them.
    std::string* const texts[] = {&state.OnClick,  &state.OnEnterState, &state.OnAnimationComplete,
                                  &state.OnActivate, &state.OnUse};
    const char* const textNames[] = {"OnClick", "OnEnterState", "OnAnimationComplete", "OnActivate", "OnUse"};
    // Fields and names are paired by position, here and in the animation arrays below. A new field
    // needs its name at the same index, or effects would reach the wrong text.
    for (size_t i = 0; i < std::size(texts); ++i) {
        if (what == num::HashedName(textNames[i])) return ProcessEffect(*texts[i], how, false);
    }
    if (what == num::HashedName("Target")) return ProcessEffect(state.Target, how, false);
    std::string* const anims[] = {&state.PropAnim, &state.WaitAnim, &state.ActivationAnim, &state.ServiceAnim};
    const char* const animNames[] = {"PropAnim", "WaitAnim", "ActivationAnim", "ServiceAnim"};
    for (size_t i = 0; i < std::size(anims); ++i) {
        if (what == num::HashedName(animNames[i])) return ProcessEffect(*anims[i], how, false);
    }
    if (what == num::HashedName("ActivationTime")) return ProcessEffect(state.ActivationTime, how, false);
    LOG_MSG(MSG_BADDATA) << "PropState 'what' effect: " << what.GetName() << " is not supported or invalid.";
}

// Unlike the overload that takes one record, this runs every active effect that matches the prop's
// current state. A null prop or one without info is skipped.
void HSTUpgradeSystem::ApplyPropStateEffect(HSTProp* prop)
{
    if (prop && prop->GetInfo()) ApplyPropStateEffects(prop->GetCurrentState());
}

// ---- ProcessEffect ------------------------------------------------------------------------------

void HSTUpgradeSystem::ProcessEffect(float& field, const std::string& expression, bool reverse)
{
    // With "scale 1.5" a field of 2 becomes 3; reversed, 3 is multiplied by 1 / 1.5 and is 2
    // again, up to float rounding.
    const Expression parsed = ParseEffectExpression(expression, reverse);
    const float v = num::ParseFloatC(parsed.operand);
    if (UpgradeDividesByZero(parsed, v, expression)) return;
    switch (parsed.operation) {
    case Operation::kAdd: field += v; break;
    case Operation::kSubtract: field -= v; break;
    case Operation::kMultiply: field *= v; break;
    case Operation::kDivide: field *= 1.0f / v; break;
    case Operation::kReplace: field = num::ParseFloatC(expression); break;
    }
}

void HSTUpgradeSystem::ProcessEffect(int32_t& field, const std::string& expression, bool reverse)
{
    const Expression parsed = ParseEffectExpression(expression, reverse);
    const float v = num::ParseFloatC(parsed.operand);
    if (UpgradeDividesByZero(parsed, v, expression)) return;
    // Adding and subtracting use the operand without its fraction, so "add 2.7" adds 2, and a NaN
    // operand adds 0. Scaling below keeps the fraction: 3 with "scale 1.5" gives 4.5, stored as 4.
    const double whole = static_cast<double>(UpgradeToInt(v, 0));
    switch (parsed.operation) {
    // The sum is formed in double and then clamped, so a field near the int32 limit stops at the
    // limit instead of overflowing.
    case Operation::kAdd: field = UpgradeToInt(static_cast<double>(field) + whole, field); break;
    case Operation::kSubtract: field = UpgradeToInt(static_cast<double>(field) - whole, field); break;
    case Operation::kMultiply: field = UpgradeToInt(static_cast<double>(field) * v, field); break;
    case Operation::kDivide: field = UpgradeToInt(static_cast<double>(field) * (1.0f / v), field); break;
    case Operation::kReplace: field = num::ParseIntC(expression); break;
    }
}

// Text can only be replaced as a whole. An expression that starts with "add ", "sub " or "scale "
// is taken as an operation, so such a text is logged and the field kept.
void HSTUpgradeSystem::ProcessEffect(std::string& field, const std::string& expression, bool reverse)
{
    if (ParseEffectExpression(expression, reverse).operation != Operation::kReplace) {
        UpgradeLogUnsupported(expression, "string");
        return;
    }
    field = expression;
}

void HSTUpgradeSystem::ProcessEffect(num::HashedName& field, const std::string& expression, bool reverse)
{
    if (ParseEffectExpression(expression, reverse).operation != Operation::kReplace) {
        UpgradeLogUnsupported(expression, "string");
        return;
    }
    field.Assign(expression);
}

// Name and value are replaced together by parsing the whole expression; changing the value alone
// by "add " or "scale " is refused.
void HSTUpgradeSystem::ProcessEffect(num::NamedValue& field, const std::string& expression, bool reverse)
{
    if (ParseEffectExpression(expression, reverse).operation != Operation::kReplace) {
        UpgradeLogUnsupported(expression, "string[x]");
        return;
    }
    num::ParseNamedValue(expression, field);
}

// The three list overloads differ only in how they parse one item, split a whole list and reach an
// item's name; UpgradeListEffect makes the decisions.
void HSTUpgradeSystem::ProcessEffect(num::IndexedNameList& field, const std::string& expression, bool reverse)
{
    UpgradeListEffect(
        field, expression, reverse, "string[i] list",
        [](const std::string& text) {
            num::IndexedName item;
            num::ParseIndexedName(text, item);
            return item;
        },
        [](const std::string& text, num::IndexedNameList& out) { num::SplitIndexedNames(text, out); },
        [](const num::IndexedName& item) -> const num::HashedName& { return item.name; });
}

void HSTUpgradeSystem::ProcessEffect(num::NamedValueList& field, const std::string& expression, bool reverse)
{
    UpgradeListEffect(
        field, expression, reverse, "string[x] list",
        [](const std::string& text) {
            num::NamedValue item;
            num::ParseNamedValue(text, item);
            return item;
        },
        [](const std::string& text, num::NamedValueList& out) { num::SplitNamedValues(text, out); },
        [](const num::NamedValue& item) -> const num::HashedName& { return item.name; });
}

void HSTUpgradeSystem::ProcessEffect(num::HashedNameList& field, const std::string& expression, bool reverse)
{
    // Here the item is its own name, so the name accessor simply returns the item.
    UpgradeListEffect(
        field, expression, reverse, "string list", [](const std::string& text) { return num::HashedName(text); },
        [](const std::string& text, num::HashedNameList& out) { num::SplitNames(text, out); },
        [](const num::HashedName& item) -> const num::HashedName& { return item; });
}

// ---- Static helpers -----------------------------------------------------------------------------

int32_t HSTUpgradeSystem::CountOwnedUpgrades()
{
    const num::HashedName select("select");
    int32_t count = 0;
    // Counting goes through the table rather than the profile, so an owned name that has no table
    // record is not counted.
    for (const auto& record : HSTUpgradeData::Instance().GetRecords()) {
        const HSTUpgradeInfo* upgrade = record.second;
        if (upgrade && UpgradeOwned(*upgrade) && !upgrade->Logic.Find(select)) ++count;
    }
    return count;
}

HSTUpgradeSystem::Expression HSTUpgradeSystem::ParseEffectExpression(const std::string& expression, bool reverse)
{
    struct Prefix {
        const char* text;
        Operation applied;
        Operation reversed;
    };
    // The trailing space is part of each prefix and case matters: "add 5" adds 5, while "add5" and
    // "Add 5" replace. No prefix begins another, so their order has no effect.
    static constexpr Prefix kPrefixes[] = {{"add ", Operation::kAdd, Operation::kSubtract},
                                           {"sub ", Operation::kSubtract, Operation::kAdd},
                                           {"scale ", Operation::kMultiply, Operation::kDivide}};
    for (const Prefix& prefix : kPrefixes) {
        const std::string_view text(prefix.text);
        // Comparing from position 0 is valid even for an empty or very short expression, which
        // simply differs from the prefix.
        if (expression.compare(0, text.size(), text) == 0) {
            // "sub 3" gives kSubtract with "3", or kAdd with "3" when reversed. The rest is passed
            // on untouched, even if it is empty.
            return {reverse ? prefix.reversed : prefix.applied, expression.substr(text.size())};
        }
    }
    // The reverse flag plays no part here: a replacement is reported as one in both directions.
    return {Operation::kReplace, expression};
}

} // namespace hst
