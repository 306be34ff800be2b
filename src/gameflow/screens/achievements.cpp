/*
 * Turns reports about keywords, counters and timers into achievement awards. A report writes its
 * store, calls the hooks and collects candidate triggers, which go onto a shared step queue; each
 * is tested in full when its turn comes, and a firing puts its award's follow-ups and its own
 * reports at the front of that queue. Results are stored as levels, which the questions read back
 * and which keep a trigger from firing again at a level already reached. The per-profile flags
 * decide which set the reports and questions use, so they should be settled before either. The
 * progress code reads the same counters and levels to build text and ratios for display.
 */
#include "gameflow/screens/achievements.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "core/string_utils.h"

namespace gameflow {

namespace {

// Linear search. GetProgressText uses it to add a counter to the total once, even when several
// bounds name it.
bool AchievementsHasHash(const std::vector<int32_t>& hashes, int32_t hash)
{
    return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
}

// The last entry of the list with the name's hash; lists are searched from the back.
const num::IndexedName* AchievementsFindEntry(const num::IndexedNameList& list, const std::string& name)
{
    return list.Find(num::HashedName(name));
}

} // namespace

// ---- Set-up ----------------------------------------------------------------------------------

const char* Achievements::GetStoreId(Store store)
{
    // Indexed by Store, so the strings must stay in enum order. A new store needs an entry here
    // and in GetLuaTableName; an array left short would hold a null pointer at the end. Values
    // outside the range, kStoreCount included, give an empty string.
    static const char* const kIds[kStoreCount] = {"Keywords",
                                                  "Counters",
                                                  "ActiveTimers",
                                                  "AchievementsTriggered",
                                                  "HiddenAchievementsTriggered",
                                                  "InactiveTimers"};
    return (store >= 0 && store < kStoreCount) ? kIds[store] : "";
}

const char* Achievements::GetLuaTableName(Store store)
{
    static const char* const kNames[kStoreCount] = {"Achievement_Keywords",
                                                    "Achievement_Counters",
                                                    "Achievement_ActiveTimers",
                                                    "Achievement_AchievementsTriggered",
                                                    "Achievement_HiddenAchievementsTriggered",
                                                    "Achievement_InactiveTimers"};
    return (store >= 0 && store < kStoreCount) ? kNames[store] : "";
}

Achievements::Achievements(const AchievementData* data, const AchievementTriggerData* triggers)
    : data_(data), triggers_(triggers)
{
    // The other methods dereference the stores without a null test, so all of them have to exist
    // from construction on.
    for (auto& store : stores_) store = std::make_unique<Keywords>(true);
}

Achievements::~Achievements() = default;

// The fallback is looked up on each call and not in the constructor, so building this object does
// not touch the process-wide table.
const AchievementData& Achievements::GetData() const
{
    return data_ ? *data_ : AchievementData::Instance();
}

const AchievementTriggerData& Achievements::GetTriggerData() const
{
    return triggers_ ? *triggers_ : AchievementTriggerData::Instance();
}

// The perProfile_ flag overrides the others: when it is off, every store is global. With it on,
// switching triggeredPerProfile_ off moves AchievementsTriggered to the global set, and the hidden
// store follows unless hiddenPerProfile_ keeps it in the profile. Reads and writes of a store must
// both go through this answer, or a value would be written to one set and looked up in the other.
bool Achievements::IsStoreLocal(Store store) const
{
    switch (store) {
    case kStoreAchievementsTriggered: return perProfile_ && triggeredPerProfile_;
    case kStoreHiddenAchievementsTriggered: return perProfile_ && (triggeredPerProfile_ || hiddenPerProfile_);
    default: return perProfile_;
    }
}

// Also overwrites the triggered flag, so a differing SetTriggeredPerProfile has to come after this
// call. For example, SetPerProfile(true) followed by SetTriggeredPerProfile(false) gives profile
// counters with global awards; the other order gives profile awards.
void Achievements::SetPerProfile(bool on)
{
    perProfile_ = on;
    SetTriggeredPerProfile(on);
}

void Achievements::SetTriggeredPerProfile(bool on)
{
    triggeredPerProfile_ = on;
}

void Achievements::SetHiddenPerProfile(bool on)
{
    hiddenPerProfile_ = on;
}

// ---- Questions -------------------------------------------------------------------------------

bool Achievements::HasKeyword(const std::string& name)
{
    const bool local = IsStoreLocal(kStoreKeywords);
    return stores_[kStoreKeywords]->IsAtLeast(name, 1, local, !local);
}

int32_t Achievements::GetCounter(const std::string& name)
{
    const bool local = IsStoreLocal(kStoreCounters);
    return stores_[kStoreCounters]->GetValue(name, local, !local);
}

// The two stores are asked separately because each may be local or global on its own. The levels
// are not added: level 1 in one and level 2 in the other does not satisfy level 3.
bool Achievements::HasAchievement(const std::string& name, int32_t level)
{
    const bool triggeredLocal = IsStoreLocal(kStoreAchievementsTriggered);
    if (stores_[kStoreAchievementsTriggered]->GetValue(name, triggeredLocal, !triggeredLocal) >= level) return true;
    const bool hiddenLocal = IsStoreLocal(kStoreHiddenAchievementsTriggered);
    return stores_[kStoreHiddenAchievementsTriggered]->GetValue(name, hiddenLocal, !hiddenLocal) >= level;
}

// A paused timer still answers with the seconds it had when stopped, since InactiveTimers is asked
// when the active value is not positive. A timer at 0 seconds counts as not set and gives false.
// The bound is exclusive: 10 seconds is not above 10.
bool Achievements::IsTimerAbove(const std::string& name, float bound)
{
    const bool local = IsStoreLocal(kStoreActiveTimers);
    int32_t value = stores_[kStoreActiveTimers]->GetValue(name, local, !local);
    if (value <= 0) value = stores_[kStoreInactiveTimers]->GetValue(name, local, !local);
    if (value <= 0) return false;
    return static_cast<float>(value) > bound;
}

// A timer without a positive value is not below any bound; without that test, a timer that was
// never started would satisfy every positive one. The bound is exclusive here too.
bool Achievements::IsTimerBelow(const std::string& name, float bound)
{
    const bool local = IsStoreLocal(kStoreActiveTimers);
    int32_t value = stores_[kStoreActiveTimers]->GetValue(name, local, !local);
    if (value <= 0) value = stores_[kStoreInactiveTimers]->GetValue(name, local, !local);
    if (value <= 0) return false;
    return static_cast<float>(value) < bound;
}

// ---- Candidates ------------------------------------------------------------------------------

bool Achievements::IsOpen(const AchievementTriggerInfo& trigger)
{
    return !HasAchievement(trigger.name.name.GetName(), trigger.name.index);
}

// A coarse filter: one matching bound on this counter is enough, and the trigger's other
// conditions wait for TriggerHolds. Both bounds include their own value, as in TriggerHolds, so a
// counter reaching 10 selects a CounterAbove of 10. Making this stricter than TriggerHolds would
// lose awards, because a trigger that is not collected is not tested.
std::vector<const AchievementTriggerInfo*> Achievements::CollectCounterTriggers(const std::string& counter,
                                                                                 int32_t value)
{
    std::vector<const AchievementTriggerInfo*> out;
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (!IsOpen(*trigger)) continue;
        const num::IndexedName* above = AchievementsFindEntry(trigger->counterAbove, counter);
        const num::IndexedName* below = AchievementsFindEntry(trigger->counterBelow, counter);
        if ((above && value >= above->index) || (below && below->index >= value)) out.push_back(trigger);
    }
    return out;
}

std::vector<const AchievementTriggerInfo*> Achievements::CollectTimerTriggers(const std::string& timer, int32_t value)
{
    std::vector<const AchievementTriggerInfo*> out;
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (!IsOpen(*trigger)) continue;
        const num::IndexedName* above = AchievementsFindEntry(trigger->timerAbove, timer);
        const num::IndexedName* below = AchievementsFindEntry(trigger->timerBelow, timer);
        // Strict on both sides to agree with IsTimerAbove and IsTimerBelow: a bound of 60 first
        // matches at 61 seconds.
        if ((above && value > above->index) || (below && value < below->index)) out.push_back(trigger);
    }
    return out;
}

std::vector<const AchievementTriggerInfo*> Achievements::CollectKeywordTriggers(const std::string& keyword)
{
    std::vector<const AchievementTriggerInfo*> out;
    const num::HashedName key(keyword);
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (!IsOpen(*trigger)) continue;
        // Both lists are searched, since setting a keyword can change the outcome for a trigger
        // that excludes it as well as for one that requires it.
        if (trigger->keywordsEx.ContainsHash(key.GetHash()) || trigger->keywordsInc.ContainsHash(key.GetHash())) {
            out.push_back(trigger);
        }
    }
    return out;
}

// Triggers that wait for the named achievement, as opposed to those that award it, which
// CollectTriggersFor returns. Triggers already done are not filtered out here; TriggerHolds turns
// them down with its first test.
std::vector<const AchievementTriggerInfo*> Achievements::CollectAchievementTriggers(const std::string& name)
{
    std::vector<const AchievementTriggerInfo*> out;
    const num::HashedName key(name);
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (trigger->achievement.Find(key)) out.push_back(trigger);
    }
    return out;
}

std::vector<const AchievementTriggerInfo*> Achievements::CollectTriggersFor(const AchievementInfo* row)
{
    std::vector<const AchievementTriggerInfo*> out;
    if (!row) return out;
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (trigger->name.name.GetHash() == row->hash) out.push_back(trigger);
    }
    return out;
}

std::vector<AchievementInfo*> Achievements::CollectCounterAchievements(const std::string& counter, bool openOnly)
{
    std::vector<AchievementInfo*> out;
    const num::HashedName key(counter);
    for (const AchievementTriggerInfo* trigger : GetTriggerData().GetTriggers()) {
        if (openOnly && !IsOpen(*trigger)) continue;
        if (!trigger->counterAbove.Find(key) && !trigger->counterBelow.Find(key)) continue;
        // Triggers whose achievement has no row in the data are left out. They award through
        // AwardHidden, so there is nothing to hand to the watchers.
        if (AchievementInfo* row = GetData().Find(trigger->name.name)) out.push_back(row);
    }
    return out;
}

// Callers collect their candidate triggers before this, so a watcher that changes state does not
// alter which triggers get queued. The tests themselves run later and do see such changes.
void Achievements::NotifyCounterWatchers(const std::string& name, int32_t change)
{
    OnCounterWatchOpen(CollectCounterAchievements(name, true), change);
    OnCounterWatchAll(CollectCounterAchievements(name, false), change);
}

// ---- Trigger work ----------------------------------------------------------------------------

std::vector<Achievements::TriggerStep> Achievements::EvaluationSteps(
    const std::vector<const AchievementTriggerInfo*>& triggers) const
{
    std::vector<TriggerStep> steps;
    steps.reserve(triggers.size());
    for (const AchievementTriggerInfo* trigger : triggers) {
        if (trigger) steps.push_back({TriggerStep::kEvaluate, trigger, {}});
    }
    return steps;
}

// When called from inside a running step, for example by a hook that reports a counter, this only
// queues and returns; the loop already running picks the steps up. That keeps the call stack flat
// however long a chain of awards is, but such a caller cannot expect the awards to be made on
// return.
void Achievements::RunSteps(std::vector<TriggerStep>&& steps)
{
    queue_.insert(queue_.begin(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    if (!running_) RunQueue();
}

// Takes one step at a time from the front. An evaluation may fire its trigger, and a report writes
// its store and yields candidates. The running_ flag is set for the whole loop so that nested
// calls only add to the queue, and it must be cleared on every way out, or later reports would be
// queued and not run.
void Achievements::RunQueue()
{
    running_ = true;
    int32_t done = 0;
    while (!queue_.empty()) {
        // Evaluations and reports both count as steps. Two triggers that keep raising each other's
        // counters would otherwise hold the frame forever; once the limit is reached the rest of
        // the queue is dropped, while awards already stored stay.
        if (done >= kMaxTriggerSteps) {
            // Trigger data that keeps firing itself; an endless report is worse than a lost one.
            LOG_MSG(MSG_ERROR) << "Achievement triggers still firing after " << kMaxTriggerSteps
                               << " steps; dropping " << queue_.size() << " more (do the triggers feed themselves?)";
            queue_.clear();
            break;
        }
        ++done;
        // The step is moved out and popped before it runs, because running it inserts at the front
        // of the queue and would otherwise leave the wrong element to be removed.
        TriggerStep step = std::move(queue_.front());
        queue_.pop_front();
        std::vector<const AchievementTriggerInfo*> candidates;
        switch (step.kind) {
        case TriggerStep::kEvaluate:
            if (step.trigger && TriggerHolds(*step.trigger)) FireTrigger(*step.trigger);
            // FireTrigger has already queued whatever follows from an evaluation, so there are no
            // candidates to add below.
            continue;
        case TriggerStep::kIncCounter: candidates = ApplyIncCounter(step.name, 1); break;
        case TriggerStep::kDecCounter: candidates = ApplyIncCounter(step.name, -1); break;
        case TriggerStep::kSetKeyword: candidates = ApplySetKeyword(step.name); break;
        }
        std::vector<TriggerStep> next = EvaluationSteps(candidates);
        // The new evaluations go ahead of what was waiting. With steps A and B queued, where A
        // raises a counter that selects X and Y, the order becomes X, Y, B.
        queue_.insert(queue_.begin(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
    }
    running_ = false;
}

// All conditions must hold, and an empty list passes. State is read at the time of the call and
// not when the trigger was collected, so a trigger queued twice fires once: the first firing
// stores its level and the second test stops at the check below.
bool Achievements::TriggerHolds(const AchievementTriggerInfo& trigger)
{
    const int32_t level = trigger.name.index;
    if (HasAchievement(trigger.name.name.GetName(), level)) return false;
    for (const num::IndexedName& needed : trigger.achievement) {
        // Prerequisites are tested at this trigger's own level: a level 2 trigger needs each
        // listed achievement at level 2. The index of the entry is not used.
        if (!HasAchievement(needed.name.GetName(), level)) return false;
    }
    for (const num::IndexedName& entry : trigger.counterAbove) {
        // Both counter bounds are inclusive: with CounterAbove 5 and CounterBelow 8 the trigger
        // holds for 5, 6, 7 and 8.
        if (GetCounter(entry.name.GetName()) < entry.index) return false;
    }
    for (const num::IndexedName& entry : trigger.counterBelow) {
        if (GetCounter(entry.name.GetName()) > entry.index) return false;
    }
    for (const num::IndexedName& entry : trigger.timerAbove) {
        if (!IsTimerAbove(entry.name.GetName(), static_cast<float>(entry.index))) return false;
    }
    for (const num::IndexedName& entry : trigger.timerBelow) {
        if (!IsTimerBelow(entry.name.GetName(), static_cast<float>(entry.index))) return false;
    }
    for (const num::HashedName& keyword : trigger.keywordsEx) {
        if (HasKeyword(keyword.GetName())) return false;
    }
    for (const num::HashedName& keyword : trigger.keywordsInc) {
        if (!HasKeyword(keyword.GetName())) return false;
    }
    return true;
}

// Does not test the conditions; callers ask TriggerHolds first. The trigger's reports run in the
// order increments, decrements, keywords.
void Achievements::FireTrigger(const AchievementTriggerInfo& trigger)
{
    std::vector<TriggerStep> steps;
    for (const num::HashedName& name : trigger.triggerIncCounter) steps.push_back({TriggerStep::kIncCounter, nullptr, name.GetName()});
    for (const num::HashedName& name : trigger.triggerDecCounter) steps.push_back({TriggerStep::kDecCounter, nullptr, name.GetName()});
    for (const num::HashedName& name : trigger.triggerSetKeyword) steps.push_back({TriggerStep::kSetKeyword, nullptr, name.GetName()});
    // Queued first, so that they run after the award's own follow-ups, which go ahead of them.
    queue_.insert(queue_.begin(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));

    // An achievement with a row gets the popup and the awarded event; one without a row is only
    // recorded in the hidden store, where HasAchievement still finds it.
    if (AchievementInfo* row = GetData().Find(trigger.name.name)) {
        Award(row, trigger.name.index);
    } else {
        AwardHidden(trigger.name.name.GetName(), trigger.name.index);
    }
}

bool Achievements::EvaluateTrigger(const AchievementTriggerInfo* trigger)
{
    if (!trigger || !TriggerHolds(*trigger)) return false;
    FireTrigger(*trigger);
    // Outside a running queue, Award and AwardHidden normally drain it already and this finds it
    // empty. Both are virtual, so this also covers an override that leaves the trigger's reports
    // waiting. When called from a step in progress, the follow-ups stay with the outer loop.
    if (!running_) RunQueue();
    return true;
}

// The triggers are tested one after another, each after the consequences of those before it, so an
// early firing can satisfy or rule out a later trigger. Null entries are skipped.
void Achievements::EvaluateTriggers(const std::vector<const AchievementTriggerInfo*>& triggers)
{
    RunSteps(EvaluationSteps(triggers));
}

// ---- Awards ----------------------------------------------------------------------------------

void Achievements::Award(AchievementInfo* row, int32_t level)
{
    if (!row) return;
    if (popupEnabled_) {
        pendingPopups_.push_back(row);
        // Sorting after each insertion keeps the list ascending: adding priority 3 to 1 and 5
        // gives 1, 3, 5. The sort is stable, so rows of equal priority stay in order of arrival.
        std::stable_sort(pendingPopups_.begin(), pendingPopups_.end(),
                         [](const AchievementInfo* a, const AchievementInfo* b) { return a->priority < b->priority; });
    }
    // The level is stored before the event and the follow-ups, so that listeners and triggers
    // waiting for this achievement already see it. It replaces the old level, even a higher one;
    // awards from triggers come with a higher level because TriggerHolds rejects the rest.
    stores_[kStoreAchievementsTriggered]->SetKeyword(row->name, IsStoreLocal(kStoreAchievementsTriggered), level, false);
    awardedEvent_.Fire(row);
    RunSteps(EvaluationSteps(CollectAchievementTriggers(row->name)));
}

void Achievements::SetPopupsEnabled(bool enabled)
{
    popupEnabled_ = enabled;
    if (!enabled) pendingPopups_.clear();
}

void Achievements::AwardHidden(const std::string& name, int32_t level)
{
    // The trigger's level is kept, so a trigger above level 1 counts as done once it fired.
    const int32_t stored = std::max(level, 1);
    Keywords& hidden = *stores_[kStoreHiddenAchievementsTriggered];
    const bool local = IsStoreLocal(kStoreHiddenAchievementsTriggered);
    // Writes only to raise the level: a stored 3 stays when level 2 arrives, and a level of 0 is
    // stored as 1. The waiting triggers are evaluated in either case.
    if (hidden.GetValue(name, local, !local) < stored) hidden.SetKeyword(name, local, stored, false);
    RunSteps(EvaluationSteps(CollectAchievementTriggers(name)));
}

// ---- Reports ---------------------------------------------------------------------------------

std::vector<const AchievementTriggerInfo*> Achievements::ApplySetKeyword(const std::string& name)
{
    const int32_t value = stores_[kStoreKeywords]->SetKeyword(name, IsStoreLocal(kStoreKeywords), 1, false);
    OnKeywordSet(name, value);
    return CollectKeywordTriggers(name);
}

std::vector<const AchievementTriggerInfo*> Achievements::ApplyIncCounter(const std::string& name, int32_t change)
{
    // The last argument makes the store add the change to the present value, where SetCounter
    // passes false to replace it. The returned sum is what the hook and the candidate search work
    // with.
    const int32_t value = stores_[kStoreCounters]->SetKeyword(name, IsStoreLocal(kStoreCounters), change, true);
    OnCounterChanged(name, value);
    std::vector<const AchievementTriggerInfo*> candidates = CollectCounterTriggers(name, value);
    NotifyCounterWatchers(name, change);
    return candidates;
}

void Achievements::SetKeyword(const std::string& name)
{
    RunSteps(EvaluationSteps(ApplySetKeyword(name)));
}

void Achievements::IncCounter(const std::string& name)
{
    RunSteps(EvaluationSteps(ApplyIncCounter(name, 1)));
}

void Achievements::DecCounter(const std::string& name)
{
    RunSteps(EvaluationSteps(ApplyIncCounter(name, -1)));
}

void Achievements::SetCounter(const std::string& name, int32_t value)
{
    // Read before the write, because the watchers are told the difference: going from 7 to 10
    // reports a change of 3, and setting the same value again reports 0.
    const int32_t old = GetCounter(name);
    stores_[kStoreCounters]->SetKeyword(name, IsStoreLocal(kStoreCounters), value, false);
    OnCounterChanged(name, value);
    std::vector<const AchievementTriggerInfo*> candidates = CollectCounterTriggers(name, value);
    NotifyCounterWatchers(name, value - old);
    RunSteps(EvaluationSteps(candidates));
}

// ---- Frame -----------------------------------------------------------------------------------

void Achievements::Update(float frameSeconds)
{
    if (!awardPopup_ && popupEnabled_) ShowAchievementPopup();
    secondAccumulator_ += frameSeconds;
    // At most one second is counted per call and the remainder is carried over: 0.75 plus a frame
    // of 0.5 makes 1.25, which advances the timers once and leaves 0.25.
    if (secondAccumulator_ > 1.0f) {
        secondAccumulator_ -= 1.0f;
        AdvanceTimers();
    }
    // Comes after the timers, so an award they cause can be shown in the same frame.
    if (!IsPopupSuppressed() && !popupHold_ && ArePopupsEnabled()) ShowNextPopup();
}

void Achievements::AdvanceTimers()
{
    // Always the profile set; the names are taken first since triggers may add entries.
    Keywords& timers = *stores_[kStoreActiveTimers];
    std::vector<std::string> names;
    for (int32_t i = 0; i < timers.GetLocalCount(); ++i) {
        if (const Keywords::KEYWORD_DATA* entry = timers.GetLocalEntry(i)) names.push_back(entry->name);
    }
    for (const std::string& name : names) {
        const int32_t value = timers.SetKeyword(name, true, 1, true);
        // The triggers of one timer run before the next timer is advanced, so a condition that
        // involves two timers may see the later one still at its previous second.
        RunSteps(EvaluationSteps(CollectTimerTriggers(name, value)));
    }
}

// ---- Starting and stopping timers ------------------------------------------------------------

int32_t Achievements::GetCurrentProfileSlot()
{
    const Keywords::ProfileSource* source = Keywords::GetProfileSource();
    return source ? source->GetCurrentProfileIndex() : -1;
}

// Requires both sets of the slot, so that a timer is not started where it could not be paused
// again. An empty name is refused.
bool Achievements::StartTimer(const std::string& name, int32_t profile)
{
    Keywords::KeywordSet* active = stores_[kStoreActiveTimers]->GetLocalSet(profile);
    Keywords::KeywordSet* inactive = stores_[kStoreInactiveTimers]->GetLocalSet(profile);
    if (!active || !inactive || name.empty()) return false;
    if (active->Contains(name)) return true;
    auto* entry = new Keywords::KEYWORD_DATA{name, 0, 0};
    if (const Keywords::KEYWORD_DATA* paused = inactive->Find(name)) {
        // The values are copied before Remove, after which the paused entry must not be used.
        entry->value = paused->value;
        entry->flags = paused->flags;
        inactive->Remove(name);
    }
    // On success the set keeps the entry; when Add refuses it, the entry still belongs to this
    // method and has to be deleted.
    if (!active->Add(entry->name, entry)) {
        delete entry;
        return false;
    }
    return true;
}

bool Achievements::StopTimer(const std::string& name, int32_t profile)
{
    Keywords::KeywordSet* active = stores_[kStoreActiveTimers]->GetLocalSet(profile);
    Keywords::KeywordSet* inactive = stores_[kStoreInactiveTimers]->GetLocalSet(profile);
    if (!active || !inactive) return false;
    const Keywords::KEYWORD_DATA* running = active->Find(name);
    if (!running) return true;
    // Copied out first, since removing the timer from the active set ends the use of the running
    // pointer.
    const int32_t seconds = running->value;
    const uint8_t flags = running->flags;
    active->Remove(name);
    // Whatever the paused copy held is older than the seconds just counted.
    inactive->Remove(name);
    auto* entry = new Keywords::KEYWORD_DATA{name, seconds, flags};
    if (!inactive->Add(entry->name, entry)) delete entry;
    return true;
}

bool Achievements::IsTimerRunning(const std::string& name, int32_t profile) const
{
    const Keywords::KeywordSet* active = stores_[kStoreActiveTimers]->GetLocalSet(profile);
    return active && active->Contains(name);
}

// ---- Progress --------------------------------------------------------------------------------

void Achievements::FormatProgress(std::string& out, const AchievementInfo*, const AchievementTriggerInfo*,
                                  int32_t current, int32_t goal, bool)
{
    out.clear();
    if (goal < 1) return;
    if (ClampProgress()) current = std::clamp(current, 0, goal);
    out = lang::FormatNumber(current) + "/" + lang::FormatNumber(goal) + " ";
}

void Achievements::GetProgressText(std::string& out, const AchievementInfo* row, float* ratio)
{
    out.clear();
    const bool summary = UseSummaryProgress();
    int32_t total = 0;
    int32_t goalMax = 0;
    int32_t stepsLeft = 0;
    std::vector<int32_t> counted;
    const std::vector<const AchievementTriggerInfo*> rowTriggers = CollectTriggersFor(row);
    // Only the level being worked towards counts: the next one above the current level, or
    // the top one once every level is earned. Earlier levels' goals are history and later
    // ones would show goals the player cannot reach yet.
    const int32_t current = GetLevel(row);
    int32_t shownLevel = 0;
    int32_t topLevel = 0;
    for (const AchievementTriggerInfo* trigger : rowTriggers) {
        const int32_t level = trigger->name.index;
        topLevel = std::max(topLevel, level);
        // Zero stands for not found yet. With triggers for levels 1, 2 and 3 and a current level
        // of 1 this picks 2; at level 3 nothing is higher and the top level is taken below.
        if (level > current && (shownLevel == 0 || level < shownLevel)) shownLevel = level;
    }
    if (shownLevel == 0) shownLevel = topLevel;
    for (const AchievementTriggerInfo* trigger : rowTriggers) {
        // Stands before the level filter so that the record learns the highest level of all the
        // row's triggers, not just the one shown.
        if (progress_) progress_->maxLevel = std::max(progress_->maxLevel, trigger->name.index);
        if (trigger->name.index != shownLevel) continue;
        for (const num::IndexedName& entry : trigger->counterAbove) {
            const int32_t value = GetCounter(entry.name.GetName());
            const int32_t remaining = value < entry.index ? entry.index - value : 0;
            // Only the displayed goal grows by one; the remaining steps are still measured against
            // the trigger's own bound.
            const int32_t goal = entry.index + (IsGoalPlusOne(row) ? 1 : 0);
            // A counter named by several bounds adds to the total once, while each bound still
            // contributes its goal, text and remaining steps.
            if (!AchievementsHasHash(counted, entry.name.GetHash())) {
                counted.push_back(entry.name.GetHash());
                total += value;
            }
            goalMax = std::max(goalMax, goal);
            if (!summary && goal > 0) {
                std::string part;
                FormatProgress(part, row, trigger, value, goal, true);
                out += part;
            }
            // Keeps the smallest positive distance: bounds 2 and 7 steps away give 2, and bounds
            // already met are ignored.
            if (remaining > 0 && (stepsLeft == 0 || stepsLeft >= remaining)) stepsLeft = remaining;
        }
    }
    if (summary) FormatProgress(out, row, nullptr, total, goalMax, false);
    if (ratio) {
        // The total is the sum over distinct counters and goalMax the largest single goal. A total
        // of 8 against 10 gives 0.8, and 12 against 10 is capped at 1.
        if (total > 0 && total >= goalMax) {
            *ratio = 1.0f;
        } else if (goalMax <= 0) {
            *ratio = -1.0f;
        } else {
            *ratio = static_cast<float>(total) / static_cast<float>(goalMax);
        }
    }
    if (progress_) {
        progress_->total = total;
        progress_->goal = goalMax;
        progress_->stepsLeft = stepsLeft;
    }
}

void Achievements::GetProgressLabel(std::string& out, const AchievementInfo* row)
{
    GetProgressText(out, row, nullptr);
}

// Reads only AchievementsTriggered, so a level held in the hidden store does not show here. A null
// row has level 0.
int32_t Achievements::GetLevel(const AchievementInfo* row, std::string* suffix)
{
    int32_t level = 0;
    if (row) {
        const bool local = IsStoreLocal(kStoreAchievementsTriggered);
        level = stores_[kStoreAchievementsTriggered]->GetValue(row->name, local, !local);
    }
    if (suffix) GetLevelSuffix(*suffix, level, row);
    return level;
}

void Achievements::GetLevelSuffix(std::string& out, int32_t level, const AchievementInfo*)
{
    out = level <= 1 ? std::string() : num::FormatString("_%.d", level);
}

bool Achievements::QueryProgress(AchievementProgress& record)
{
    if (record.name.empty()) return false;
    const AchievementInfo* row = GetData().Find(record.name);
    if (!row) return false;
    // Passes the record to GetProgressText through the member, because the virtual label and text
    // methods take no record. It must be reset before returning: the record is the caller's, and a
    // later GetProgressText would write into it.
    progress_ = &record;
    record.row = row;
    record.level = GetLevel(row, &record.levelSuffix);
    GetProgressLabel(record.progressText, row);
    // Has to follow the label call, which fills stepsLeft and maxLevel. At level 1 of 3 with one
    // step left, this gives the suffix for level 2.
    if (record.stepsLeft == 1 && record.level < record.maxLevel) GetLevelSuffix(record.nextSuffix, record.level + 1, row);
    progress_ = nullptr;
    return true;
}

// ---- Profiles --------------------------------------------------------------------------------

void Achievements::ClearProfile(int32_t profile)
{
    for (auto& store : stores_) store->ClearLocal(profile, true);
    // Pending popups do not note which profile earned them, so the whole list is dropped whichever
    // slot is cleared.
    pendingPopups_.clear();
}

void Achievements::ClearGlobalSets()
{
    for (auto& store : stores_) store->ClearGlobal(true);
}

void Achievements::DeleteProfileSlot(int32_t profile)
{
    for (auto& store : stores_) store->DeleteProfileSlot(profile);
    pendingPopups_.clear();
}

void Achievements::ClearAll()
{
    for (auto& store : stores_) store->ClearAll(true);
}

void Achievements::ResetAchievement(const std::string& name, bool alsoHidden)
{
    stores_[kStoreAchievementsTriggered]->Remove(name, perProfile_, !perProfile_, false);
    if (alsoHidden) stores_[kStoreHiddenAchievementsTriggered]->Remove(name, perProfile_, !perProfile_, false);
}

} // namespace gameflow
