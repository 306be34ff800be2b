/*
 * Holds the rules of the event goals: a table that ties each goal keyword to its parameter rules
 * and hook functions, and the code that turns a goal's parameter text into values. The hooks keep
 * no state between calls in this file; they read parameters, counters, records and the countdown
 * from the manager's HSTGoalState and answer through SetBar, AddProgress, Complete or Fail. Goals
 * that count for themselves end through GoalCount or their own test, while the others add steps
 * and leave it to the manager to see the last one. ReadGoalParams has to succeed before hooks run,
 * because divisors and targets rely on the limits it applies. The last function is the
 * controller's part of the shrinking tray.
 */
#include "hst/level/hst_goal_logic.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

namespace hst {

namespace {

using GoalSpec = HSTGoalParamRule;
using GoalManager = HSTEventManager;

// These two states decide what counts as a waiting group in several goals, so a group in a
// different state adds nothing to the waits measured below.
const num::HashedName kGoalWaiting("WAITING");
const num::HashedName kGoalWaitingToPay("WAITING_TO_PAY");

// ---- What every goal uses ----

const HSTGoalParam& GoalParam(const GoalManager& m, size_t i)
{
    // An index past the end yields this shared empty parameter, with number 0 and no text. It is
    // static so that the returned reference stays valid after the call.
    static const HSTGoalParam none;
    const auto& params = m.GetGoalState().params;
    return i < params.size() ? params[i] : none;
}
float GoalNumber(const GoalManager& m, size_t i) { return GoalParam(m, i).number; }
// The fraction is cut off by Int(), but integer parameters were parsed as whole numbers and
// clamped, so nothing is lost for them.
int32_t GoalInt(const GoalManager& m, size_t i) { return GoalParam(m, i).Int(); }

// A goal may be reached by a step and by its own rule in one report: it pays once.
void GoalComplete(GoalManager& m)
{
    if (!m.IsFinished()) m.Complete();
}
// False means the failure is shown on the panel, unlike the quiet close of a restart. There is no
// IsFinished test here as there is in GoalComplete, so hooks return after failing where more work
// would follow.
void GoalFail(GoalManager& m) { m.Fail(false); }

// Null when the manager has no level. Callers test the result and skip their work, which also
// means that a non-null controller proves there is a level.
HSTController* GoalController(const GoalManager& m) { return m.GetLevel() ? m.GetLevel()->GetController() : nullptr; }

bool GoalTextContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "all" takes every mini-game; otherwise the name must match.
bool GoalSourceMatches(const std::string& source, const std::string& minigame, bool containsOnly)
{
    if (num::HashedName(source) == num::HashedName("all")) return true;
    // Both sides are lowered first because find is case-sensitive. A source of "mask" would match
    // "fill_mask" here, while the exact comparison below would refuse it.
    if (containsOnly) return GoalTextContains(num::ToLowerCopy(minigame), num::ToLowerCopy(source));
    return num::HashedName(source) == num::HashedName(minigame);
}

bool GoalItemIs(const HSTItemInfo* item, const HSTGoalParam& param)
{
    // A null item matches nothing. The parameter's text already went through the controller's
    // order replacement when it was read, so the plain name comparison is enough.
    return item && item->Name == num::HashedName(param.text);
}

// A counted goal: the bar follows the counter and reaching the target completes.
void GoalCount(GoalManager& m, int32_t target)
{
    // The counter goes up before the bar is set, so the bar shows the new step: the second of 5
    // gives 0.4 and the fifth gives 1.0 and completes. A target of 0 or less would fill the bar
    // and complete at the first step, without dividing by zero.
    HSTGoalState& goal = m.GetGoalState();
    ++goal.counter;
    m.SetBar(target > 0 ? static_cast<float>(goal.counter) / static_cast<float>(target) : 1.0f);
    if (goal.counter >= target) GoalComplete(m);
}

// A group sits when its leader has a seat.
bool GoalGroupSeated(const HSTCustomerGroup& group) { return group.GetSeatProp() != nullptr; }

// The longest wait among the seated groups in one of the states.
float GoalLongestSeatedWait(const GoalManager& m, bool includeWaitingToPay)
{
    // Starting at 0 means that no controller, no groups and no group in the right state all give
    // the same answer, a wait of nothing.
    float longest = 0.0f;
    const HSTController* controller = GoalController(m);
    if (!controller) return longest;
    for (const auto& group : controller->GetCustomerGroups()) {
        if (!group || !GoalGroupSeated(*group)) continue;
        const num::HashedName& state = group->GetState();
        // Waiting to pay counts for CUSTOMER_QUEUE but not for IGNORE_CUSTOMER, which passes
        // false.
        if (state == kGoalWaiting || (includeWaitingToPay && state == kGoalWaitingToPay))
            longest = std::max(longest, group->GetWaitedTime());
    }
    return longest;
}

// The longest wait of groups with a member whose current action passes the test.
template <class Test>
float GoalLongestMemberWait(const GoalManager& m, Test test)
{
    // The wait measured is the group's, not the member's. The test only chooses which groups take
    // part, and it gets the group as well so that it can look at seat and state.
    float longest = 0.0f;
    const HSTController* controller = GoalController(m);
    if (!controller) return longest;
    for (const auto& group : controller->GetCustomerGroups()) {
        if (!group) continue;
        for (const auto& member : group->GetMembers()) {
            if (member.actor && test(*group, *member.actor)) {
                longest = std::max(longest, group->GetWaitedTime());
                // One matching member is enough, since the others would only offer the same group
                // wait again.
                break;
            }
        }
    }
    return longest;
}

num::HashedName GoalActionName(const HSTActor& actor)
{
    const HSTAction* action = actor.GetCurrentAction();
    // An actor with no action gives an empty name, which differs from the named actions the goals
    // compare with.
    return action ? action->GetName() : num::HashedName();
}

// The goal's countdown runs only in play and while the script actions leave it running.
bool GoalTickCountdown(GoalManager& m, float dt)
{
    HSTGoalState& goal = m.GetGoalState();
    // False tells the caller that no time was counted, so it leaves the bar and the expiry test
    // alone for this frame.
    if (!m.GetLevel() || !m.GetLevel()->IsInPlayMode() || goal.countdownPaused) return false;
    goal.countdown.Tick(dt);
    return true;
}

void GoalStartCountdown(GoalManager& m)
{
    HSTGoalState& goal = m.GetGoalState();
    // COUNTDOWN and SHRINK_TRAY both keep their time in parameter 0, which is why they can share
    // this start hook. Putting the time first in their parameter lists is therefore a rule.
    goal.countdown.duration = GoalNumber(m, 0);
    goal.countdown.remaining = goal.countdown.duration;
    goal.countdownPaused = false;
}

// The start hook of goals that are lost by a report instead of a running clock. For
// MINIGAME_EACH_TIME_LESS and NO_CHECKOUT_COMBO no other hook here moves the bar afterwards, while
// MINIGAME_TIME_LESS lowers it from this same 0.999.
void GoalBarAlmostFull(GoalManager& m) { m.SetBar(0.999f); }

// ---- The goals' hooks ----

void StarBeforeStar(GoalManager& m, int32_t star)
{
    // A later star also counts, so jumping past the wanted star still completes the goal. Being in
    // time is not tested here; StarBeforeTick fails the event once the time is over.
    if (star >= GoalInt(m, 0)) GoalComplete(m);
}

void StarBeforeTick(GoalManager& m, float)
{
    const HSTController* controller = GoalController(m);
    if (!controller) return;
    // Holding the progress at 0.99 means that a limit of 1.0 can't be missed by this tick, even
    // when the level timer has run out.
    const float t = std::clamp(controller->GetLevelTimer().GetProgress(), 0.0f, 0.99f);
    const float before = GoalNumber(m, 1);
    // With a limit of 0.5 and a quarter of the level gone, both bars show 1 - 0.25 / 0.5 = 0.5.
    // The limit is at least 0.01 after reading, so the division is sound.
    if (t <= before) {
        m.SetBar(1.0f - t / before);
        m.SetTimeLeft(1.0f - t / before);
    } else {
        GoalFail(m);
    }
}

void ShareTheLoveRegister(GoalManager& m, HSTCustomerGroup* group)
{
    // Only groups that reach the register with exactly 5 hearts count, and each customer name
    // counts once. The records list serves as the set of names already seen.
    if (group->GetPatienceHearts() != 5) return;
    const std::string& name = group->GetInfo().Name.GetName();
    auto& records = m.GetGoalState().records;
    const num::HashedName key(name);
    if (std::any_of(records.begin(), records.end(),
                    [&key](const HSTGoalRecord& r) { return num::HashedName(r.name) == key; }))
        return;
    // The group pointer is stored but not followed later. The copied name is what the check above
    // compares, so the record stays usable after the group has gone.
    records.push_back({group, util::Timer::GetTime(), name});
    m.AddProgress();
}

void TableStateTick(GoalManager& m, float)
{
    const HSTLevel* level = m.GetLevel();
    if (!level) return;
    // The parameter is part of a state name, not a whole one: "dirty" picks every table state that
    // contains it. Both sides are lowered before the search.
    const std::string state = num::ToLowerCopy(GoalParam(m, 0).text);
    float longest = 0.0f;
    std::vector<HSTProp*> props;
    level->CollectProps(props);
    for (HSTProp* prop : props) {
        HSTPropLogic* logic = prop->GetLogic();
        // Tables are recognised by "table" within the name of their logic. Props without a logic
        // are skipped before their name is asked for.
        if (!logic || !GoalTextContains(num::ToLowerCopy(logic->GetName().GetName()), "table")) continue;
        if (!GoalTextContains(num::ToLowerCopy(prop->GetState().GetName()), state)) continue;
        longest = std::max(longest, prop->GetTimeInState());
    }
    const float most = GoalNumber(m, 1);
    m.SetBar(1.0f - longest / most);
    // Only the table that has been in the state longest matters. Reaching the limit exactly is
    // still allowed: with 8.0 the bar is at 0 after 8 seconds and the event fails just beyond
    // that.
    if (longest > most) GoalFail(m);
}

void LeaveNotBelowHeartDone(GoalManager& m, HSTCustomerGroup* group)
{
    // Leaving with exactly the given number of hearts is allowed. With 2, a group with 2 hearts
    // passes and one with 1 fails the event.
    if (group->GetPatienceHearts() < GoalInt(m, 0)) GoalFail(m);
}

void CheckoutComboCashier(GoalManager& m, int32_t count)
{
    // The amount parameter itself is used as the number of combos still wanted, so it no longer
    // holds the configured value once play is under way. Indexing without a check relies on
    // ReadGoalParams having refused a list that isn't two long.
    HSTGoalParam& amount = m.GetGoalState().params[1];
    // The size must match exactly: for [2, 1] a combo of 3 doesn't lower the amount, while one of
    // 2 brings it from 1 to 0 and completes.
    if (count == GoalInt(m, 0)) amount.number -= 1.0f;
    m.AddProgress();
    // The progress step above may already have completed the event. GoalComplete tests for that,
    // so the goal isn't paid twice.
    if (amount.number <= 0.0f) GoalComplete(m);
}

void MinigameHeartsGain(GoalManager& m, int32_t hearts, const std::string& minigame)
{
    if (!GoalSourceMatches(GoalParam(m, 1).text, minigame, false)) return;
    HSTGoalState& goal = m.GetGoalState();
    // Hearts add up over all matching mini-games. With a target of 5, gains of 2 and then 4 make
    // 6, which fills all five panel goals and completes.
    goal.heartsTotal += hearts;
    const int32_t target = GoalInt(m, 0);
    if (HSTMinigameUI* panel = m.GetPanel()) {
        // The loop ends at the target, so hearts beyond it don't address panel goals that were not
        // asked for. All earned hearts are set again at each report, not just the new ones.
        for (int32_t i = 0; i < target; ++i) {
            if (i < goal.heartsTotal) panel->SetGoalProgress(i, 1.0f);
        }
    }
    if (goal.heartsTotal >= target) GoalComplete(m);
}

void MinigameTimeTotal(GoalManager& m, const std::string& minigame, float seconds)
{
    if (!GoalSourceMatches(GoalParam(m, 1).text, minigame, true)) return;
    HSTGoalState& goal = m.GetGoalState();
    goal.timeTotal += seconds;
    const float most = GoalNumber(m, 0);
    // The bar shows what is left of the shared time: with 20 allowed and 5 used it stands at 0.999
    // - 0.25 = 0.749. Using exactly the allowed time doesn't fail.
    m.SetBar(0.999f - goal.timeTotal / most);
    if (goal.timeTotal > most) GoalFail(m);
}

void MinigameTimeEach(GoalManager& m, const std::string& minigame, float seconds)
{
    // Each mini-game is measured alone and no time is carried over, so the goal state isn't
    // touched.
    if (GoalSourceMatches(GoalParam(m, 1).text, minigame, true) && seconds > GoalNumber(m, 0)) GoalFail(m);
}

void NoDeleteRemoved(GoalManager& m, const HSTItemInfo* item, bool discarded)
{
    // A discard is reported with no item, so the null item together with the flag marks it. Items
    // that were handed over don't fail the goal.
    if (!item && discarded) GoalFail(m);
}

void KeepItemTick(GoalManager& m, float dt)
{
    const HSTController* controller = GoalController(m);
    if (!controller) return;
    HSTGoalState& goal = m.GetGoalState();
    const num::HashedName item(controller->GetReplacementOrderItem(GoalParam(m, 0).text));
    // The time must be kept in one stretch: a single tick without the item sets it back to 0. With
    // 20 wanted, 15 seconds held and then a gap means 20 more seconds are needed.
    goal.keptTime = controller->HasInventoryItem(item.GetHash()) ? goal.keptTime + dt : 0.0f;
    const float time = GoalNumber(m, 1);
    m.SetBar(goal.keptTime / time);
    if (goal.keptTime >= time) GoalComplete(m);
}

void ServeBeforeService(GoalManager& m, const HSTItemInfo*, HSTCustomerGroup* group)
{
    // The wait is read when the service is reported, and a wait equal to the limit still counts.
    // The hook only adds the step; the number of steps wanted is the manager's matter.
    if (group && group->GetWaitedTime() <= GoalNumber(m, 0)) m.AddProgress();
}

void CustomerQueueTick(GoalManager& m, float)
{
    // Any one seated group that waits long enough wins the goal, whether it waits for service or
    // to pay.
    const float longest = GoalLongestSeatedWait(m, true);
    const float time = GoalNumber(m, 0);
    m.SetBar(longest / time);
    if (longest >= time) GoalComplete(m);
}

void CustomerQueueService(GoalManager& m, const HSTItemInfo*, HSTCustomerGroup* group)
{
    // Serving may end the wait before the next tick could see it, so the group's time is tested
    // here too. Unlike the tick, this test and the one at the register don't ask for a seat.
    if (group && group->GetState() == kGoalWaiting && group->GetWaitedTime() >= GoalNumber(m, 0)) GoalComplete(m);
}

void CustomerQueueRegister(GoalManager& m, HSTCustomerGroup* group)
{
    if (group->GetState() == kGoalWaitingToPay && group->GetWaitedTime() >= GoalNumber(m, 0)) GoalComplete(m);
}

void WaitingPropTick(GoalManager& m, float)
{
    static const num::HashedName kWaitServiceProp("WAIT_SERVICE_PROP");
    // A group takes part as soon as one member performs this action, seated or not. The time
    // compared is the whole group's wait, not how long the action has lasted.
    const float longest = GoalLongestMemberWait(
        m, [](const HSTCustomerGroup&, const HSTActor& actor) { return GoalActionName(actor) == kWaitServiceProp; });
    const float time = GoalNumber(m, 0);
    m.SetBar(longest / time);
    if (longest >= time) GoalComplete(m);
}

void CreateCombiCreated(GoalManager& m, const HSTItemInfo*) { GoalCount(m, GoalInt(m, 0)); }

void NoDepleteTick(GoalManager& m, float)
{
    static const num::HashedName kRefillable("refillable_pickup");
    std::vector<HSTProp*> props;
    if (m.GetLevel()) m.GetLevel()->FindPropsByLogic(kRefillable, props);
    for (HSTProp* prop : props) {
        HSTPropLogic* logic = prop->GetLogic();
        // A logic value below 1 means the stock has run out. One such prop is enough, and
        // returning at once keeps a second empty prop from failing the event again.
        if (logic && logic->GetValue() < 1) {
            GoalFail(m);
            return;
        }
    }
}

void ServeItemService(GoalManager& m, const HSTItemInfo* item, HSTCustomerGroup*)
{
    if (GoalItemIs(item, GoalParam(m, 0))) m.AddProgress();
}

void NoServeItemService(GoalManager& m, const HSTItemInfo* item, HSTCustomerGroup*)
{
    if (GoalItemIs(item, GoalParam(m, 0))) GoalFail(m);
}

void ServeComboDelivery(GoalManager& m, int32_t count)
{
    // Only a delivery combo of exactly this size counts. A longer combo adds a step only if it is
    // also reported at the wanted count.
    if (count == GoalInt(m, 0)) m.AddProgress();
}

void NotSameCustomerService(GoalManager& m, const HSTItemInfo*, HSTCustomerGroup* group)
{
    HSTGoalState& goal = m.GetGoalState();
    const float now = util::Timer::GetTime();
    // Serials, not addresses: a new group may be built where a gone one was.
    const uint32_t serial = group ? group->GetSerial() : 0;
    // Services to one group within 0.01 seconds of the last count as the same hand-over. At 10.000
    // and 10.005 the same serial passes, while at 10.500 it fails the event. The test against 0
    // keeps the first service, and any service without a group, from being taken for a repeat.
    if (goal.lastServiceSerial != 0 && serial == goal.lastServiceSerial && now - goal.lastServiceTime > 0.01f) {
        GoalFail(m);
        return;
    }
    // Stored on every service that passes, so serving a different group in between makes the first
    // one allowed again.
    goal.lastServiceTime = now;
    goal.lastServiceSerial = serial;
}

void QuickComboDelivery(GoalManager& m) { GoalCount(m, GoalInt(m, 0)); }

void CountdownTick(GoalManager& m, float dt)
{
    if (!GoalTickCountdown(m, dt)) return;
    const math::Counter& countdown = m.GetGoalState().countdown;
    // Both bars show the share of time left, and they are set before the expiry test so that the
    // last tick shows the final value. A paused countdown doesn't get this far and keeps its last
    // picture.
    m.SetBar(1.0f - countdown.GetProgress());
    m.SetTimeLeft(1.0f - countdown.GetProgress());
    if (countdown.IsExpired()) GoalFail(m);
}

void LimitUsageUsed(GoalManager& m, HSTProp* prop)
{
    // Only uses of the named prop count. Props without an info entry are skipped before the name
    // is compared.
    if (!prop->GetInfo() || prop->GetInfo()->Name != num::HashedName(GoalParam(m, 0).text)) return;
    HSTGoalState& goal = m.GetGoalState();
    ++goal.counter;
    const int32_t most = GoalInt(m, 1);
    // The bar falls with each use: 3 uses of 10 leave 0.7. The use that brings the counter up to
    // the limit empties the bar and fails the event.
    m.SetBar(static_cast<float>(most - goal.counter) / static_cast<float>(most));
    if (goal.counter >= most) GoalFail(m);
}

void NoCheckoutComboCashier(GoalManager& m, int32_t count)
{
    if (count > 1) GoalFail(m);
}

void NoCustomerWaitTick(GoalManager& m, float)
{
    static const num::HashedName kWait("wait");
    static const num::HashedName kWaitSpecial("wait_special");
    static const num::HashedName kWaitRandom("wait_random");
    const float longest = GoalLongestMemberWait(m, [](const HSTCustomerGroup& group, const HSTActor& actor) {
        const num::HashedName action = GoalActionName(actor);
        // A group counts when at least one member is in none of the three wait actions while the
        // group is seated and waiting. An actor with no action at all passes this test too.
        return action != kWait && action != kWaitSpecial && action != kWaitRandom && GoalGroupSeated(group) &&
               group.GetState() == kGoalWaiting;
    });
    const float most = GoalNumber(m, 0);
    m.SetBar(0.999f - longest / most);
    if (longest >= most) GoalFail(m);
}

void FullOrderDone(GoalManager& m) { GoalCount(m, GoalInt(m, 0)); }

void HeartsLessRegister(GoalManager& m, HSTCustomerGroup* group)
{
    if (group->GetPatienceHearts() < GoalInt(m, 0)) m.AddProgress();
}

void HeartsEqualRegister(GoalManager& m, HSTCustomerGroup* group)
{
    // Exactly this number of hearts is wanted, unlike the goal above where every lower number also
    // counts.
    if (group->GetPatienceHearts() == GoalInt(m, 0)) m.AddProgress();
}

void IgnoreCustomerTick(GoalManager& m, float)
{
    // Only seated groups waiting for service count. Once a group waits to pay, its time no longer
    // helps this goal.
    const float longest = GoalLongestSeatedWait(m, false);
    const float time = GoalNumber(m, 0);
    m.SetBar(longest / time);
    if (longest >= time) GoalComplete(m);
}

void NoIdleTick(GoalManager& m, float)
{
    const float most = GoalNumber(m, 0);
    HSTActor* self = m.GetLevel() ? m.GetLevel()->GetActor(num::HashedName("self"), false) : nullptr;
    // Holding the idle time between 0 and the limit keeps the bar within its range. If the actor
    // isn't there, the idle time counts as 0 and the goal can't fail.
    const float idle = self ? std::clamp(self->GetIdleTime(), 0.0f, most) : 0.0f;
    m.SetBar(0.999f - idle / most);
    if (idle >= most) GoalFail(m);
}

void CheckoutWindowRegister(GoalManager& m, HSTCustomerGroup* group)
{
    // Every visit is recorded, with no check for names seen before. New records go to the end, so
    // the front one stays the oldest, and the tick relies on that.
    m.GetGoalState().records.push_back({group, util::Timer::GetTime(), group->GetInfo().Name.GetName()});
}

// A pause does not age the records: the process time that went by while the level stood still
// moves every record on by as much. The level hands a paused frame no time of its own.
void GoalHoldRecordsWhilePaused(GoalManager& m)
{
    // Must run on every tick, paused or not, before ages are read: if a paused tick comes 2
    // seconds after the last one, a record from time 8 moves to 10 and keeps its age. The first
    // call has no earlier tick to measure from and moves nothing.
    HSTGoalState& goal = m.GetGoalState();
    const float now = util::Timer::GetTime();
    const float passed = goal.lastTickTime < 0.0f ? 0.0f : std::max(0.0f, now - goal.lastTickTime);
    // Updated before the pause test so that time spent in play isn't later added to the records as
    // if it had been a pause.
    goal.lastTickTime = now;
    if (!m.GetLevel() || !m.GetLevel()->IsPaused()) return;
    for (HSTGoalRecord& record : goal.records) record.time += passed;
}

void CheckoutWindowTick(GoalManager& m, float)
{
    HSTGoalState& goal = m.GetGoalState();
    // The records have to be moved on before old ones are dropped, otherwise a long pause would
    // empty the list.
    GoalHoldRecordsWhilePaused(m);
    const float now = util::Timer::GetTime();
    const float window = GoalNumber(m, 1);
    std::erase_if(goal.records, [now, window](const HSTGoalRecord& r) { return now - r.time > window; });
    const int32_t count = GoalInt(m, 0);
    const auto held = static_cast<int32_t>(goal.records.size());
    if (HSTMinigameUI* panel = m.GetPanel()) {
        // Goals past the held records are set back to 0, because records expire and the panel has
        // to go down as well as up.
        for (int32_t i = 0; i < count; ++i) panel->SetGoalProgress(i, i < held ? 0.999f : 0.0f);
    }
    // The bar shows how long the oldest record still has: 5 seconds into a window of 20 gives
    // 0.75. The window has no limits in the table and may be 0, hence the test before dividing.
    if (!goal.records.empty() && window != 0.0f) m.SetBar(1.0f - (now - goal.records.front().time) / window);
    if (held >= count) GoalComplete(m);
}

void NoKeepItemAdded(GoalManager& m, const HSTItemInfo* item)
{
    // The item's entry is kept as an identity to find the record again on removal. The item must
    // not be null here, since its name is read.
    m.GetGoalState().records.push_back({item, util::Timer::GetTime(), item->Name.GetName()});
}

void NoKeepItemRemoved(GoalManager& m, const HSTItemInfo* item, bool)
{
    auto& records = m.GetGoalState().records;
    // Two items of the same kind share one entry, so the search finds the one added first and
    // removes its record. The later one keeps its own, younger time.
    const auto found =
        std::find_if(records.begin(), records.end(), [item](const HSTGoalRecord& r) { return r.object == item; });
    if (found != records.end()) records.erase(found);
}

void NoKeepItemTick(GoalManager& m, float)
{
    auto& records = m.GetGoalState().records;
    // Comes before the return for a paused level. If the order were turned round, the paused time
    // would not be added to the records and the items would age through the pause.
    GoalHoldRecordsWhilePaused(m);
    if (m.GetLevel() && m.GetLevel()->IsPaused()) return;
    const float value =
        records.empty() ? 0.999f : 0.999f - (util::Timer::GetTime() - records.front().time) / GoalNumber(m, 0);
    m.SetBar(value);
    if (value <= 0.0f) GoalFail(m);
}

void CleanInARowState(GoalManager& m, const std::string& oldState, const std::string& newState)
{
    // Only a change from a dirty state to one that isn't dirty is a cleaning. The search is
    // case-sensitive, so state names must carry "_dirty" in lower case.
    if (!GoalTextContains(oldState, "_dirty") || GoalTextContains(newState, "_dirty")) return;
    HSTGoalState& goal = m.GetGoalState();
    // With [3, 5], the first two cleanings only raise the counter; the third sets it back to 0 and
    // adds one progress step, and the next row starts afresh.
    if (++goal.counter < GoalInt(m, 0)) return;
    goal.counter = 0;
    m.AddProgress();
}

void CleanInARowUsed(GoalManager& m, HSTProp* prop)
{
    // Using a prop that is dirty neither by state nor by its animation override breaks the row.
    // Steps already added stay; only the unfinished row is lost.
    if (!GoalTextContains(prop->GetState().GetName(), "_dirty") && !GoalTextContains(prop->GetAnimOverride(), "dirty"))
        m.GetGoalState().counter = 0;
}

void NoTrayFillAdded(GoalManager& m, const HSTItemInfo*)
{
    const HSTController* controller = GoalController(m);
    // Only an added item triggers the test, and it compares with the capacity of that moment
    // rather than with a fixed number.
    if (controller && controller->CountInventoryItems() >= controller->GetInventoryCapacity()) GoalFail(m);
}

void CombiWithCreated(GoalManager& m, const HSTItemInfo* item)
{
    const std::vector<std::string>& names = GoalParam(m, 0).names;
    // One match between the parts of the new item and the listed names is enough. With "oil coke
    // helmet", a combination made with coke counts once, even if it also holds oil.
    const bool holds = std::any_of(item->AutoForm.begin(), item->AutoForm.end(), [&names](const num::HashedName& c) {
        return std::any_of(names.begin(), names.end(), [&c](const std::string& n) { return num::HashedName(n) == c; });
    });
    if (holds) GoalCount(m, GoalInt(m, 1));
}

void EventCustomerRegister(GoalManager& m, HSTCustomerGroup* group)
{
    if (group->GetInfo().Name == num::HashedName(GoalParam(m, 0).text)) m.AddProgress();
}

void EventCustomerFilter(GoalManager& m, num::IndexedNameList& candidates)
{
    const num::HashedName name(GoalParam(m, 0).text);
    // The wanted customer is taken out of the choice when the event is finished or while a group
    // of that name is present, so two of them aren't picked to be there together.
    bool gone = m.IsFinished();
    if (const HSTController* controller = GoalController(m); controller && !gone) {
        gone = std::any_of(controller->GetCustomerGroups().begin(), controller->GetCustomerGroups().end(),
                           [&name](const auto& group) { return group && group->GetInfo().Name == name; });
    }
    if (!gone) return;
    for (num::IndexedName& candidate : candidates) {
        // The weight is set to 0 instead of erasing the entry, so the list keeps its length and
        // order for the spawn that picks from it.
        if (candidate.name == name) candidate.index = 0;
    }
}

void ShrinkTrayTick(GoalManager& m, float dt)
{
    if (!GoalTickCountdown(m, dt)) return;
    HSTGoalState& goal = m.GetGoalState();
    m.SetBar(0.999f - goal.countdown.GetProgress());
    m.SetTimeLeft(1.0f - goal.countdown.GetProgress());
    if (!goal.countdown.IsExpired()) return;
    HSTController* controller = GoalController(m);
    // The second parameter is the smallest tray. From 5 slots with a minimum of 3, the first
    // expiry asks for 4 and the second for 3; later ones change nothing.
    if (controller && controller->GetInventoryCapacity() > GoalInt(m, 1)) {
        const int32_t capacity = controller->GetInventoryCapacity() - 1;
        // The level needs no test of its own here, because the controller was reached through it.
        // The HUD may be missing, and the tray still shrinks then.
        HSTGameUI* hud = m.GetLevel()->GetGameUI();
        if (hud) hud->SetSlotCount(capacity);
        controller->ShrinkInventory(capacity);
        if (hud) hud->Refresh();
    }
    // Starts the next round even when the tray is already at its minimum, otherwise the countdown
    // would stay expired.
    goal.countdown.remaining = goal.countdown.duration;
}

void ShrinkTrayEnd(GoalManager& m)
{
    // The goal isn't marked holdOut, because lasting to the end is not enough: the first star goal
    // must have been reached as well.
    if (m.GetLevel() && m.GetLevel()->HasReachedFirstStarGoal()) GoalComplete(m);
}

// ---- The table ----

GoalSpec GoalIntSpec(float lo, float hi) { return {GoalSpec::kInt, lo, hi, false}; }
// The limits clamp a value and don't reject it, so a lower limit above 0 is also what protects the
// divisions in the hooks.
GoalSpec GoalFloatSpec(float lo, float hi) { return {GoalSpec::kFloat, lo, hi, false}; }
// The number of a text or item parameter stays 0, and the last field tells ReadGoalParams not to
// clamp it.
constexpr GoalSpec kGoalText{GoalSpec::kText, 0.0f, 0.0f, true};
constexpr GoalSpec kGoalItem{GoalSpec::kItem, 0.0f, 0.0f, true};

// One row for each goal. Hooks that a row leaves out are not set, and the length of params is the
// exact count the text must supply. The order of params is fixed by the indexes the hooks use.
// Designated initializers must follow the order in which HSTGoalLogic declares its members, so a
// new hook has to be placed accordingly in a row. holdOut marks goals that are won by not failing
// before the level's time is over.
std::vector<HSTGoalLogic> BuildGoalLogics()
{
    std::vector<HSTGoalLogic> table;
    table.push_back({.keyword = "STAR_BEFORE",
                     .params = {GoalIntSpec(1, 3), GoalFloatSpec(0.01f, 1.0f)},
                     .badParams = " needs params : heart, before_time. eg heart_before[1, 0.5]",
                     .tick = StarBeforeTick,
                     .starReached = StarBeforeStar});
    table.push_back({.keyword = "SHARE_THE_LOVE", .groupAtRegister = ShareTheLoveRegister});
    table.push_back({.keyword = "TABLE_STATE_TIME_LESS",
                     .params = {kGoalText, GoalFloatSpec(0.01f, 100.0f)},
                     .badParams = " needs params : state, max_time. eg table_state_time_less[dirty, 8.0]",
                     .holdOut = true,
                     .tick = TableStateTick});
    table.push_back({.keyword = "CUSTOMER_LEAVE_NOT_BELOW_HEART",
                     .params = {GoalIntSpec(0, 5)},
                     .badParams = " needs params : min_hearts. eg customer_leave_not_below_heart[2]",
                     .holdOut = true,
                     .groupDone = LeaveNotBelowHeartDone});
    table.push_back({.keyword = "CHECKOUT_COMBO",
                     .params = {GoalIntSpec(1, 5), GoalIntSpec(1, 5)},
                     .badParams = " needs params : combo counter, amount. eg checkout_combo[2, 1]",
                     .cashierCombo = CheckoutComboCashier});
    table.push_back({.keyword = "GAIN_MINIGAME_HEARTS",
                     .params = {GoalIntSpec(1, 20), kGoalText},
                     .badParams = " needs params : heart count, source. eg gain_minigame_hearts[2, facial]",
                     .minigameHearts = MinigameHeartsGain});
    table.push_back({.keyword = "MINIGAME_TIME_LESS",
                     .params = {GoalFloatSpec(1, 200), kGoalText},
                     .badParams = " needs params : max time, source. eg minigame_time_less[20, all]",
                     .holdOut = true,
                     .start = GoalBarAlmostFull,
                     .minigameTime = MinigameTimeTotal});
    table.push_back({.keyword = "MINIGAME_EACH_TIME_LESS",
                     .params = {GoalFloatSpec(1, 200), kGoalText},
                     .badParams = " needs params : max time, source. eg minigame_each_time_less[20, fill_mask]",
                     .holdOut = true,
                     .start = GoalBarAlmostFull,
                     .minigameTime = MinigameTimeEach});
    table.push_back({.keyword = "NO_DELETE", .holdOut = true, .itemRemoved = NoDeleteRemoved});
    table.push_back({.keyword = "KEEP_ITEM_FOR",
                     .params = {kGoalItem, GoalFloatSpec(1, 200)},
                     .badParams = " needs params : itemname, time. eg keep_item_for[jar, 20]",
                     .tick = KeepItemTick});
    table.push_back({.keyword = "SERVE_BEFORE",
                     .params = {GoalFloatSpec(1, 60), GoalIntSpec(1, 15)},
                     .badParams = " needs params : time, count. eg serve_before[5.0, 5]",
                     .service = ServeBeforeService});
    table.push_back({.keyword = "CUSTOMER_QUEUE",
                     .params = {GoalFloatSpec(1, 120)},
                     .badParams = " needs params : time. eg customer_queue[30]",
                     .tick = CustomerQueueTick,
                     .service = CustomerQueueService,
                     .groupAtRegister = CustomerQueueRegister});
    table.push_back({.keyword = "CUSTOMER_WAITING_PROP",
                     .params = {GoalFloatSpec(1, 120)},
                     .badParams = " needs params : time. eg customer_waiting_prop[30]",
                     .tick = WaitingPropTick});
    table.push_back({.keyword = "CREATE_COMBI",
                     .params = {GoalIntSpec(1, 60)},
                     .badParams = " needs params : count. eg create_combi[5]",
                     .combinationCreated = CreateCombiCreated});
    table.push_back({.keyword = "NO_DEPLETE_STOCK", .holdOut = true, .tick = NoDepleteTick});
    table.push_back({.keyword = "SERVE_ITEM",
                     .params = {kGoalItem, GoalIntSpec(1, 100)},
                     .badParams = " needs params : item, count. eg serve_item[mudpack, 5]",
                     .service = ServeItemService});
    table.push_back({.keyword = "NO_SERVE_ITEM",
                     .params = {kGoalItem},
                     .badParams = " needs params : item. eg no_serve_item[mudpack]",
                     .holdOut = true,
                     .service = NoServeItemService});
    table.push_back({.keyword = "SERVE_COMBO",
                     .params = {GoalIntSpec(1, 5), GoalIntSpec(1, 10)},
                     .badParams = " needs params : combo counter, amount. eg serve_combo[2, 1]",
                     .deliveryCombo = ServeComboDelivery});
    table.push_back({.keyword = "NOT_SAME_CUSTOMER", .holdOut = true, .service = NotSameCustomerService});
    table.push_back({.keyword = "QUICK_COMBO",
                     .params = {GoalIntSpec(1, 50)},
                     .badParams = " needs params : count. eg quick_combo[5]",
                     .quickDelivery = QuickComboDelivery});
    table.push_back({.keyword = "COUNTDOWN",
                     .params = {GoalFloatSpec(1, 200)},
                     .badParams = " needs params : time. eg countdown[5.0]",
                     .holdOut = true,
                     .start = GoalStartCountdown,
                     .tick = CountdownTick});
    table.push_back({.keyword = "LIMIT_USAGE",
                     .params = {{GoalSpec::kPropRef, 0.0f, 0.0f, true}, GoalIntSpec(1, 500)},
                     .badParams = " needs params : prop, max usage. eg limit_usage[dryer, 10]",
                     .holdOut = true,
                     .propUsed = LimitUsageUsed});
    table.push_back({.keyword = "NO_CHECKOUT_COMBO",
                     .holdOut = true,
                     .start = GoalBarAlmostFull,
                     .cashierCombo = NoCheckoutComboCashier});
    table.push_back({.keyword = "NO_CUSTOMER_WAIT",
                     .params = {GoalFloatSpec(1, 200)},
                     .badParams = " needs params : max time. eg no_customer_wait[20]",
                     .holdOut = true,
                     .tick = NoCustomerWaitTick});
    table.push_back({.keyword = "FULL_ORDER",
                     .params = {GoalIntSpec(1, 40)},
                     .badParams = " needs params : count eg full_order[3]",
                     .fullOrder = FullOrderDone});
    table.push_back({.keyword = "CHECKOUT_HEARTS_LESS",
                     .params = {GoalIntSpec(1, 5), GoalIntSpec(1, 40)},
                     .badParams = " needs params : hearts, count eg checkout_hearts_less[3, 10]",
                     .groupAtRegister = HeartsLessRegister});
    table.push_back({.keyword = "CHECKOUT_HEARTS_EQUAL",
                     .params = {GoalIntSpec(1, 5), GoalIntSpec(1, 40)},
                     .badParams = " needs params : hearts, count eg checkout_hearts_equal[3, 10]",
                     .groupAtRegister = HeartsEqualRegister});
    table.push_back({.keyword = "IGNORE_CUSTOMER",
                     .params = {GoalFloatSpec(1, 200)},
                     .badParams = " needs params : max time. eg ignore_customer[20]",
                     .tick = IgnoreCustomerTick});
    table.push_back({.keyword = "NO_IDLE",
                     .params = {GoalFloatSpec(1, 200)},
                     .badParams = " needs params : time. eg no_idle[20.0]",
                     .holdOut = true,
                     .tick = NoIdleTick});
    table.push_back({.keyword = "CHECKOUT_WINDOW",
                     .params = {GoalIntSpec(1, 10), {GoalSpec::kFloat, 0.0f, 0.0f, true}},
                     .badParams = " needs params : count, time. eg checkout_window[4, 20]",
                     .tick = CheckoutWindowTick,
                     .groupAtRegister = CheckoutWindowRegister});
    table.push_back({.keyword = "NO_KEEP_ITEM",
                     .params = {GoalFloatSpec(1, 300)},
                     .badParams = " needs params : time. eg no_keep_item[40]",
                     .holdOut = true,
                     .tick = NoKeepItemTick,
                     .itemAdded = NoKeepItemAdded,
                     .itemRemoved = NoKeepItemRemoved});
    table.push_back({.keyword = "CLEAN_IN_A_ROW",
                     .params = {GoalIntSpec(1, 5), GoalIntSpec(1, 10)},
                     .badParams = " needs params : req, combo. eg clean_in_a_row[3, 5]",
                     .propStateChanged = CleanInARowState,
                     .propUsed = CleanInARowUsed});
    table.push_back({.keyword = "NO_TRAY_FILL", .holdOut = true, .itemAdded = NoTrayFillAdded});
    table.push_back({.keyword = "CREATE_COMBI_WITH",
                     .params = {{GoalSpec::kItemList, 0.0f, 0.0f, true}, GoalIntSpec(1, 50)},
                     .badParams = " needs params : item, count. eg create_combi_with[oil coke helmet, 5]",
                     .combinationCreated = CombiWithCreated});
    table.push_back({.keyword = "EVENT_CUSTOMER",
                     .params = {kGoalText},
                     .badParams = " needs params : customer_name. eg event_customer[bob]",
                     .groupAtRegister = EventCustomerRegister,
                     .filterSpawn = EventCustomerFilter});
    table.push_back({.keyword = "SHRINK_TRAY",
                     .params = {GoalFloatSpec(1, 120), GoalIntSpec(1, 5)},
                     .badParams = " needs params : time, min. eg shrink_tray[5.0, 5]",
                     .start = GoalStartCountdown,
                     .tick = ShrinkTrayTick,
                     .levelEnd = ShrinkTrayEnd});
    return table;
}

std::string GoalTrimmed(const std::string& text)
{
    // Only blanks and tabs are cut. Text made up of nothing else gives an empty string, and after
    // that test find_last_not_of is sure to find a character. In " jar " it keeps positions 1 to
    // 3.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

const std::vector<HSTGoalLogic>& GetGoalLogics()
{
    // Built on the first call and not changed afterwards, so pointers to its entries, such as
    // those FindGoalLogic returns, stay valid while the program runs.
    static const std::vector<HSTGoalLogic> table = BuildGoalLogics();
    return table;
}

const HSTGoalLogic* FindGoalLogic(std::string_view keyword)
{
    const num::HashedName key{std::string(keyword)};
    for (const HSTGoalLogic& logic : GetGoalLogics()) {
        // Compares hashed names one by one. An unknown keyword gives null, which callers have to
        // take as no goal logic.
        if (num::HashedName(logic.keyword) == key) return &logic;
    }
    return nullptr;
}

bool ReadGoalParams(const HSTGoalLogic& logic, const std::string& text, const HSTController* controller,
                    std::vector<HSTGoalParam>& out)
{
    // Cleared first, so a refused text leaves no parameters of an earlier event behind.
    out.clear();
    const std::vector<std::string> texts = num::SplitNamesToVector(text);
    // The wrong number of parameters is the only thing that makes this return false. Bad values
    // are repaired below instead.
    if (texts.size() != logic.params.size()) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        const HSTGoalParamRule& rule = logic.params[i];
        HSTGoalParam param;
        param.text = GoalTrimmed(texts[i]);
        switch (rule.kind) {
        case HSTGoalParamRule::kInt: param.number = static_cast<float>(num::ParseIntC(param.text)); break;
        case HSTGoalParamRule::kFloat: param.number = num::ParseFloatC(param.text); break;
        case HSTGoalParamRule::kText: break;
        case HSTGoalParamRule::kItem:
            // Without a controller the name stays as written. The same holds for the item list and
            // the prop reference.
            if (controller) param.text = controller->GetReplacementOrderItem(param.text);
            break;
        case HSTGoalParamRule::kItemList: {
            size_t at = 0;
            while (at < param.text.size()) {
                // When no further blank is found, find_first_of returns npos and the minimum turns
                // it into the end of the text, so the last name is taken too.
                const size_t end = std::min(param.text.find_first_of(" \t", at), param.text.size());
                // Several blanks in a row give an empty stretch, which is skipped. For "oil  coke"
                // the stretches are 0 to 3, an empty one at 4, and 5 to 9.
                if (end > at) {
                    const std::string name = param.text.substr(at, end - at);
                    param.names.push_back(controller ? controller->GetReplacementOrderItem(name) : name);
                }
                at = end + 1;
            }
            break;
        }
        case HSTGoalParamRule::kPropRef:
            if (controller) param.text = controller->GetRefValue(param.text);
            break;
        }
        // Has to come before the clamp: std::clamp passes NaN through, and it would then spoil
        // every comparison in the hooks. After being set to 0, the number is still raised to the
        // lower limit, for example to 1 for a range of 1 to 200.
        if (!std::isfinite(param.number)) {
            LOG_MSG(MSG_BADDATA) << "Event logic: " << logic.keyword << " reads \"" << param.text << "\" as 0";
            param.number = 0.0f;
        }
        // A number out of range is moved to the nearest limit without a message: 7 for a range of
        // 1 to 3 becomes 3.
        if (!rule.unbounded) param.number = std::clamp(param.number, rule.lo, rule.hi);
        out.push_back(std::move(param));
    }
    return true;
}

// ---- The controller's side of SHRINK_TRAY ----

void HSTController::ShrinkInventory(int32_t capacity)
{
    // A negative request is treated as an empty tray, so the loop below doesn't start at a slot
    // below 0.
    capacity = std::max(capacity, 0);
    // Each removal moves the later slots up, so slot n is emptied once per slot above it. The
    // capacity comes down only as far as the removals went, so no item is lost out of sight.
    int32_t reached = inventoryCapacity_;
    // Going from 5 slots to 3 takes two rounds, and both look at slot 3. An empty slot needs no
    // removal and still lowers the capacity by one.
    for (int32_t slot = capacity; slot < inventoryCapacity_; ++slot) {
        // If a removal is refused, the loop stops with the capacity reached so far. When the first
        // of two removals succeeds and the second doesn't, 5 slots become 4 instead of 3.
        if (!GetInventorySlotName(capacity).empty() && !RemoveInventoryItem(capacity, nullptr)) break;
        --reached;
    }
    SetInventoryCapacity(std::max(reached, capacity));
}

} // namespace hst
