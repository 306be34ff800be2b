/*
 * Holds the game's rules for a running level: what customers order, which held items may be
 * dropped, how vacated seats turn dirty and come free, and what the achievements count. Overrides
 * add the game's part before or after the base class call, and that order matters. The item
 * balancer at the end turns the recorded history of items and props into weights; it needs the
 * level that the controller's constructor passes on. Score and patience factors are globals shared
 * with other code, which is why Reset puts them back to 1.
 */
#include "game/rules/zel_controller.h"

#include <algorithm>
#include <limits>

#include "app/game_application.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

// Multiplies the points of customer events in HandleCustomerEvent.
float g_ScoreFactor = 1.0f;

namespace {

const num::HashedName kPropTaken("prop_taken");
const num::HashedName kPropRemovablePickup("prop_removable_pickup");
const num::HashedName kCombi("COMBI");
const num::HashedName kRefil("REFIL");
const num::HashedName kNorml("NORML");
const num::HashedName kRefillablePickup("refillable_pickup");
constexpr int32_t kMainStages = 60;
// Long enough for "countermat" and three more characters.
constexpr size_t kCounterMatKeyLength = 13;
constexpr int32_t kWeightCap = 90;
// Components of components are followed this deep; a combination that names itself ends there.
constexpr int32_t kMaxRefillDepth = 8;

// Null without a running application or when its achievements object is of another type, so
// callers test the result before counting.
gameflow::Achievements* FindAchievements()
{
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

// The prefix must be two characters long: two are compared here, and GetOrder cuts two off to get
// the service name. A shorter entry simply fails to match.
bool StartsWithService(const num::IndexedName& entry)
{
    return entry.name.GetName().compare(0, 2, ZELCustomerGroup::kServicePrefix) == 0;
}

} // namespace

ZELController::ZELController(hst::HSTLevel* level) : HSTController(level)
{
    if (auto* balancer = dynamic_cast<ZELItemBalancer*>(GetItemBalancer())) balancer->SetLevel(level);
}

// Stages up to 60 map to themselves; later ones walk through stages 3, 6 and 9 of successive tens.
// Stage 61 gives 3, 62 gives 6, 63 gives 9, 64 gives 13 and 79 gives 63. Because results can pass
// 60 again, mapping twice goes wrong: 79 would become 63 and then 9.
int32_t ZELController::MapOrderStage(int32_t stage)
{
    if (stage <= kMainStages) return stage;
    const int64_t k = static_cast<int64_t>(stage) - (kMainStages + 1);
    // Computed in 64 bits because the "no stage" value, the largest int32, would overflow when
    // multiplied. The clamp brings it back to that same value, so entries stay open outside a
    // stage.
    const int64_t mapped = (k % 3) * 3 + 3 + (k / 3) * 10;
    return static_cast<int32_t>(std::min<int64_t>(mapped, std::numeric_limits<int32_t>::max()));
}

// ---- Orders ------------------------------------------------------------------------------------

void ZELController::GetOrder(const hst::HSTCustomerGroupInfo& info, const num::HashedName& serviceProp, int32_t count,
                             std::vector<std::string>& needs, std::vector<const hst::HSTItemInfo*>& provided,
                             int32_t stageIndex)
{
    // Either the base class draws an item order or one service is picked at random here. Both
    // results are cleared before the first check that can fail, so bad data leaves an empty order
    // rather than the previous one.
    hst::HSTLevel* level = GetLevel();
    const hst::HSTServicePropOrderData& orders = hst::HSTServicePropOrderData::Instance();
    const hst::HSTServicePropOrderInfo* record = orders.Find(serviceProp);
    int32_t stage = stageIndex;
    if (stage == -1) {
        const hst::HSTStageInfo* current = level ? level->GetStage() : nullptr;
        // Outside a stage every entry is open.
        stage = current ? current->Index : std::numeric_limits<int32_t>::max();
    }
    // Applies to a stage passed in by the caller as well as to the current one, so callers must
    // hand over the unmapped number.
    stage = MapOrderStage(stage);
    provided.clear();
    needs.clear();

    // The name may be that of a placed prop rather than of an order record; the first matching
    // prop's info then supplies the name to look up.
    if (!record && level) {
        std::vector<hst::HSTProp*> props;
        level->FindProps(serviceProp, props, true);
        if (!props.empty() && props.front()->GetInfo()) record = orders.Find(props.front()->GetInfo()->Name);
    }
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName()
                             << " doesn't have a set of valid items for stage " << stage;
        return;
    }
    // A record must hold services throughout or none. An empty record counts as none and goes to
    // the base class.
    const auto services =
        static_cast<size_t>(std::count_if(record->Items.begin(), record->Items.end(), StartsWithService));
    if (services != 0 && services != record->Items.size()) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName() << " mixes services and items for order info";
        return;
    }
    if (services == 0) {
        HSTController::GetOrder(info, serviceProp, count, needs, provided, stage);
        ReserveOrderProps(needs);
        return;
    }

    std::vector<const ZELServiceInfo*> found;
    for (const num::IndexedName& entry : record->Items) {
        // An entry opens at its own index: one with index 12 is available from mapped stage 12 on.
        if (entry.index > stage) continue;
        const std::string name = entry.name.GetName().substr(2);
        if (const ZELServiceInfo* service = ZELServiceData::Get().Find(name)) {
            found.push_back(service);
        } else {
            LOG_MSG(MSG_BADDATA) << "Invalid service " << name << " specified for ServiceProp "
                                 << serviceProp.GetName();
        }
    }
    if (found.empty()) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName()
                             << " doesn't have a set of valid services for stage " << stage;
        return;
    }
    // A service listed twice in the record is twice in the list, and so about twice as likely.
    const ZELServiceInfo* chosen = found[static_cast<size_t>(num::Rand15()) % found.size()];
    // The name comes from the service table, not from the order entry. A service order leaves the
    // provided list empty and ignores the requested count.
    needs.push_back(ZELCustomerGroup::kServicePrefix + chosen->name.GetName());
}

// Notes a use on the first prop that grants each ordered item. For a combined item just its first
// component is reserved. The same item ordered twice adds two uses, and entries that are not
// items, or that no prop grants, are passed over.
void ZELController::ReserveOrderProps(const std::vector<std::string>& order)
{
    auto* level = dynamic_cast<ZELLevel*>(GetLevel());
    if (!level) return;
    std::vector<hst::HSTProp*> props;
    for (const std::string& entry : order) {
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(entry);
        if (!item) continue;
        props.clear();
        level->FindPropsGrantingItem(item->AutoForm.empty() ? item->Name : item->AutoForm.front(), props);
        if (!props.empty()) level->AddPropUse(props.front());
    }
}

// ---- Inventory -----------------------------------------------------------------------------------

bool ZELController::IsKeptPickup(hst::HSTLevel& level, const num::HashedName& item)
{
    // The item's first granting prop decides: while that prop is in the taken or removable-pickup
    // state, the item belongs to it and may not simply be thrown away.
    std::vector<hst::HSTProp*> props;
    level.FindPropsGrantingItem(item, props);
    if (props.empty()) return false;
    const num::HashedName& state = props.front()->GetState();
    return state == kPropRemovablePickup || state == kPropTaken;
}

bool ZELController::IsKeptPickupItem(const hst::HSTItemInfo& item) const
{
    hst::HSTLevel* level = GetLevel();
    return level && IsKeptPickup(*level, item.Name);
}

bool ZELController::RemoveInventoryItem(int32_t slot, hst::HSTObj* target)
{
    // The slot has to lie within both the fixed slot count and the current capacity, which may be
    // smaller.
    if (slot < 0 || slot >= kInventorySlots || slot >= GetInventoryCapacity()) return false;
    const hst::HSTItemInfo* item = GetInventoryItemInfo(slot);
    if (!item) return false;
    // No target means the item is being dropped rather than given to something. A kept pickup
    // refuses that, but can still be handed to a target.
    if (!target && IsKeptPickupItem(*item)) return false;
    return HSTController::RemoveInventoryItem(slot, target);
}

bool ZELController::RemoveInventoryItemByName(const std::string& name, hst::HSTObj* target)
{
    const num::HashedName wanted(name);
    // Repeats the check of the slot version, since this path reaches the base class by name. A
    // name that is not held falls through, and the base class gives the answer.
    for (int32_t slot = 0; slot < kInventorySlots; ++slot) {
        const std::string& held = GetInventorySlotName(slot);
        if (held.empty() || num::HashedName(held).GetHash() != wanted.GetHash()) continue;
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(wanted);
        if (!target && item && IsKeptPickupItem(*item)) return false;
        // One matching slot is enough: others with the same name would give the same answer.
        break;
    }
    return HSTController::RemoveInventoryItemByName(name, target);
}

// ---- Seats, the register, the level's end --------------------------------------------------------

void ZELController::OnVacateSeatGroup(hst::HSTTableGroup* group)
{
    // Runs the table's vacate actions, then moves it to its dirty state if there is one, and frees
    // the seats once that change has been made.
    hst::HSTLevel* level = GetLevel();
    if (!group || !group->table || !level) return;
    hst::HSTProp* table = group->table;
    table->AddActions(table->GetStateActions(hst::HSTProp::kOnVacate), table, false,
                      "ZELController::OnVacateSeatGroup");

    // A table in state "x" looks for "x_dirty". One that is already dirty would need
    // "x_dirty_dirty", so without such a record it stays as it is and nothing is released here.
    const std::string state = table->GetState().GetName() + "_dirty";
    if (!hst::HSTPropStateData::Instance().Find(state)) return;
    // During a cutscene the state changes directly and the release callback is not run.
    if (level->IsInCutscene()) {
        table->SetState(state, false);
        return;
    }
    hst::HSTActor* system = level->GetActor(num::HashedName("system"), false);
    if (!system) {
        // Nobody to run the change: it happens at once, and the seats are free at once too.
        table->SetState(state, false);
        ReleaseSeatsCB(this, nullptr, table, 1);
        return;
    }
    hst::HSTAction* first =
        system->AddActions("set_prop_state[" + state + "]", table, false, "ZELController::OnVacateSeatGroup");
    // Appended behind the state change so that the seats come free after it. If no state action
    // was created, the callback is queued by itself, and when the queue refuses it, it is deleted
    // here because nobody else took it.
    auto* release = new hst::HSTActionCallback(this, &ZELController::ReleaseSeatsCB, 1, system, table);
    if (first) {
        system->AppendToActionSet(first, release, "ZELController::OnVacateSeatGroup");
    } else if (!system->QueueActionSet(release, true, "ZELController::OnVacateSeatGroup")) {
        delete release;
    }
}

void ZELController::ReleaseSeatsCB(void* controller, hst::HSTActor*, hst::HSTObj* prop, int32_t flag)
{
    // The pointer arrives as void*, so whoever creates the callback must pass a ZELController;
    // another type would make this cast invalid. A flag of 0 turns the call into a no-op.
    auto* self = static_cast<ZELController*>(controller);
    if (!self || flag == 0) return;
    hst::HSTCustomerGroup* group = self->FindCustomerGroupUsingProp(prop);
    if (!group) return;
    hst::HSTTableGroup* tables = group->GetTableGroup();
    // The group gives up its table only if this prop is that table. When the prop belongs to some
    // other table group, the group keeps its table and the timer of the prop's own table group is
    // restarted instead.
    if (tables && tables->table == prop) {
        group->SetTable(nullptr, false);
        return;
    }
    LOG_MSG(MSG_COMMENT) << "Seat mismatch";
    hst::RestartTimer(self->FindTableGroupOfProp(dynamic_cast<const hst::HSTProp*>(prop)));
}

void ZELController::OnPay(const std::string& state)
{
    // Counted before the base class handles the payment, which may take groups out of the waiting
    // state. One call adds one, however many groups are waiting.
    if (CountCustomerGroupsInState(constants::kGroupWaitingToPay.GetName()) > 0) {
        if (gameflow::Achievements* achievements = FindAchievements()) achievements->IncCounter("register_used");
    }
    HSTController::OnPay(state);
}

void ZELController::StopSpawning()
{
    HSTController::StopSpawning();
    hst::HSTLevel* level = GetLevel();
    // One particular actor loses her bubble and has her logics paused when spawning stops; levels
    // without her are unaffected.
    hst::HSTActor* host = level ? level->FindActor(num::HashedName("actor_2_6_maela"), false) : nullptr;
    if (!host) return;
    host->ReplaceBubble(nullptr);
    host->PauseLogics();
}

void ZELController::AwardStarCash(bool won)
{
    // The award goes first so that the counters below read the profile as the base class leaves
    // it.
    HSTController::AwardStarCash(won);
    CountEndOfLevel(won);
}

void ZELController::CountEndOfLevel(bool won)
{
    // Brings the achievement counters up to date after a level, won or lost; the star, challenge
    // and clean-seat parts need a win.
    gameflow::Achievements* achievements = FindAchievements();
    hst::HSTLevel* level = GetLevel();
    if (!achievements || !level) return;
    hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    if (profile) achievements->SetCounter("highest_level", profile->GetHighestStageUnlocked());

    if (won) {
        const hst::HSTStageInfo* stage = level->GetStage();
        if (level->IsChallenge()) {
            const int32_t index = stage ? stage->Index : 0;
            // Written only when it grows, so replaying an earlier challenge does not lower the
            // record.
            if (achievements->GetCounter("highest_challenge") < index) {
                achievements->SetCounter("highest_challenge", index);
            }
        } else if (GetScore() >= level->GetStarGoal(3)) {
            achievements->SetKeyword("end_level_3_stars");
        }
        std::vector<hst::HSTProp*> seats;
        level->FindPropsByLogic(num::HashedName("seat"), seats);
        // Finds "dirty" anywhere in the state name, which covers the "_dirty" states set in
        // OnVacateSeatGroup. A level without seats passes as clean.
        const bool clean = std::none_of(seats.begin(), seats.end(), [](const hst::HSTProp* seat) {
            return seat->GetState().GetName().find("dirty") != std::string::npos;
        });
        if (clean) achievements->SetKeyword("end_level_all_clean");
    }
    if (profile) achievements->SetCounter("upgrades_purchased", static_cast<int32_t>(profile->GetUpgrades().size()));

    // Recounted from all stages on each call, so finishing a level twice cannot count a mouse
    // twice. The current stage also looks at the level's own flag, as a mouse found just now may
    // not be in the profile yet; having both still adds one.
    int32_t mice = 0;
    const std::string& current = level->GetStageName();
    for (const auto& [key, stage] : hst::HSTStageData::Instance().GetRecords()) {
        const std::string& name = stage->Name.GetName();
        const int32_t value = profile ? profile->GetLevelValue(name, "mouse_found") : 0;
        if (num::EqualsNoCase(name, current)) {
            if (value > 0 || level->HasFlag(num::HashedName("mouse_found"))) ++mice;
        } else if (value >= 1) {
            ++mice;
        }
    }
    achievements->SetCounter("mouse_found", mice);
}

void ZELController::HandleCustomerEvent(int32_t points, const math::Vec2& position, int32_t tag, hst::HSTObj* object,
                                        const std::string& effect)
{
    // The fraction is cut off toward zero: 25 points at a factor of 1.5 give 37, and -25 give -37.
    HSTController::HandleCustomerEvent(static_cast<int32_t>(static_cast<float>(points) * g_ScoreFactor), position,
                                       tag, object, effect);
}

void ZELController::OnInventoryDiscarded()
{
    hst::HSTLevel* level = GetLevel();
    // No single item is named, so listeners must cope with a null item here.
    if (hst::HSTEventManager* events = level ? level->GetEventManager() : nullptr) events->OnItemRemoved(nullptr, true);
}

void ZELController::Render(const math::Vec2& cameraOffset, float zoom)
{
    for (hst::HSTCustomerGroup* group : GetGroupsInDrawOrder()) {
        group->Render(cameraOffset, zoom);
        const auto& members = group->GetMembers();
        // Hearts are drawn right after their own group, so groups later in the draw order cover
        // them. Only the group's first member is asked, and it must be visible and have left its
        // hearts to the controller.
        auto* first = members.empty() ? nullptr : dynamic_cast<ZELActor*>(members.front().actor);
        if (first && first->IsVisible() && first->LeavesHeartsToController()) first->DrawPatienceHearts(cameraOffset, zoom);
    }
}

// ---- Wait sprites --------------------------------------------------------------------------------

void ZELController::Reset()
{
    waitSprites_.clear();
    // The fireplaces' auras belong to the day that lit them: every day starts without them.
    g_ScoreFactor = 1.0f;
    g_PatienceDrainFactor = 1.0f;
    HSTController::Reset();
}

std::string ZELController::GetWaitSprite(const std::string& name) const
{
    // Keys are stored in lower case, so lookup ignores case; a name without a substitute comes
    // back as it was given. Substitutes are not followed further: with a to b and b to c, asking
    // for a gives b.
    const auto found = waitSprites_.find(num::ToLowerCopy(name));
    return found == waitSprites_.end() ? name : found->second;
}

void ZELController::SetWaitSprite(const std::string& from, const std::string& to)
{
    waitSprites_[num::ToLowerCopy(from)] = to;
}

// ---- Item balancer -------------------------------------------------------------------------------

bool ZELItemBalancer::IsRefillable(const hst::HSTItemInfo& item, int32_t depth) const
{
    // A combined item is refillable as soon as one component is, at whatever level down to the
    // depth limit. A single item is refillable when the first prop granting it runs the
    // "refillable_pickup" logic.
    if (depth > kMaxRefillDepth) return false;
    if (!item.AutoForm.empty()) {
        return std::any_of(item.AutoForm.begin(), item.AutoForm.end(), [this, depth](const num::HashedName& part) {
            const hst::HSTItemInfo* component = hst::HSTItemData::Instance().Find(part);
            return component && IsRefillable(*component, depth + 1);
        });
    }
    if (!level_) return false;
    std::vector<hst::HSTProp*> props;
    level_->FindPropsGrantingItem(item.Name, props);
    if (props.empty() || !props.front()->GetInfo()) return false;
    return props.front()->GetInfo()->ActiveLogic.name == kRefillablePickup;
}

num::HashedName ZELItemBalancer::Classify(const hst::HSTItemInfo& item) const
{
    // Tested first, so a combination with a refillable part counts as REFIL, not COMBI.
    if (IsRefillable(item, 0)) return kRefil;
    return item.AutoForm.empty() ? kNorml : kCombi;
}

int32_t ZELItemBalancer::CountRecentInCategory(const num::HashedName& category) const
{
    int32_t count = 0;
    for (const hst::BalancerItemRecord& record : items_) {
        // Recorded keys that match no item are skipped.
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(record.key);
        if (item && Classify(*item) == category) ++count;
    }
    return count;
}

int32_t ZELItemBalancer::GetItemWeight(const hst::HSTItemInfo& item, const std::vector<std::string>& order,
                                       int32_t difficulty)
{
    // Indexed by difficulty, clamped to 0 to 2. At difficulty 1, six recent COMBI items give a
    // flat 90 and four REFIL items a flat 80, whatever the order holds.
    static constexpr int32_t kCombiLimit[] = {4, 6, 7};
    static constexpr int32_t kRefilLimit[] = {3, 4, 4};
    const auto level = static_cast<size_t>(std::clamp(difficulty, 0, 2));
    const num::HashedName category = Classify(item);
    if (category == kCombi && CountRecentInCategory(kCombi) >= kCombiLimit[level]) return 90;
    if (category == kRefil && CountRecentInCategory(kRefil) >= kRefilLimit[level]) return 80;

    int32_t dup = 0;
    for (const std::string& entry : order) {
        // The same item adds 1, and for COMBI or REFIL its category adds 2 or 4 on top. A COMBI
        // item weighs 50 beside a different one and 75 beside itself; a single REFIL item in the
        // order already reaches the cap.
        if (num::HashedName(entry) == item.Name) ++dup;
        if (category == kNorml) continue;
        const hst::HSTItemInfo* other = hst::HSTItemData::Instance().Find(entry);
        if (other && Classify(*other) == category) dup += category == kCombi ? 2 : 4;
    }
    // Past occurrences count for NORML items alone: three of them plus one copy in the order give
    // 30 + 25 = 55.
    const int32_t base = category == kNorml ? 10 * CountItemOccurrences(item.Name.GetHash()) : 0;
    return std::min(base + 25 * dup, kWeightCap);
}

int32_t ZELItemBalancer::GetPropWeight(const std::string& prop) const
{
    std::string key = prop;
    // Mats whose names share the first 13 characters are weighed as one prop. The recorded hashes
    // must come from the same shortened name, or they will not match.
    if (key.find("countermat") != std::string::npos) key.resize(std::min(key.size(), kCounterMatKeyLength));
    const int32_t hash = num::HashedName(key).GetHash();
    const auto count = std::count_if(serviceProps_.begin(), serviceProps_.end(),
                                     [hash](const hst::BalancerKeyRecord& r) { return r.hash == hash; });
    // One use gives 33, two give 66, and from three on the cap of 90 holds.
    return static_cast<int32_t>(std::min<int64_t>(33 * static_cast<int64_t>(count), kWeightCap));
}

int32_t ZELItemBalancer::GetRecentWeight(int32_t hash) const
{
    const auto count =
        std::count_if(extra_.begin(), extra_.end(), [hash](const hst::BalancerKeyRecord& r) { return r.hash == hash; });
    // Grows by 15 per record and reaches the cap at six.
    return static_cast<int32_t>(std::min<int64_t>(15 * static_cast<int64_t>(count), kWeightCap));
}
