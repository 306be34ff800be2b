// The stage's event: a side goal of the level. The manager loads the event and its scripted
// actions, reads the goal logic's parameters when play starts, hears what the level, the
// controller, props, customer groups and mini-games report, counts progress on the HUD's event
// panel and completes or fails the event. The goal logics themselves are in hst_goal_logic.*.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"

namespace hst {

class HSTCustomerGroup;
class HSTLevel;
class HSTMinigameUI;
class HSTProp;
struct HSTEventActionInfo;
struct HSTEventInfo;
struct HSTGoalLogic;
struct HSTItemInfo;

// One goal parameter: the text and the number read from it (an integer or a decimal by logic).
struct HSTGoalParam {
    std::string text;
    float number = 0.0f;
    // The names of a blank-separated list, each replaced for orders.
    std::vector<std::string> names;

    int32_t Int() const { return static_cast<int32_t>(number); }
};

// Something the goal remembers with the time it came: a customer group, an item.
struct HSTGoalRecord {
    const void* object = nullptr;
    float time = 0.0f;
    std::string name;
};

// What the goal logics count with; cleared with each event.
struct HSTGoalState {
    std::vector<HSTGoalParam> params;
    std::vector<HSTGoalRecord> records;
    // COUNTDOWN and SHRINK_TRAY; the script actions restart and pause it.
    math::Counter countdown;
    bool countdownPaused = false;
    int32_t counter = 0;
    int32_t heartsTotal = 0;
    float timeTotal = 0.0f;
    float keptTime = 0.0f;
    float lastServiceTime = 0.0f;
    // The serial of the group served last; 0 for none.
    uint32_t lastServiceSerial = 0;
    // Process time of the last tick; below 0 before the first. A paused level's frames come
    // with no time, so the records' ages are held by the time that really passed.
    float lastTickTime = -1.0f;
};

class HSTEventManager {
public:
    explicit HSTEventManager(HSTLevel* level = nullptr) : level_(level) {}
    virtual ~HSTEventManager() = default;
    HSTEventManager(const HSTEventManager&) = delete;
    HSTEventManager& operator=(const HSTEventManager&) = delete;

    // The stage's event by name; false (and nothing for the level) when the table lacks it.
    virtual bool Init(const num::HashedName& event);
    // Play starts: the goal logic's parameters are read (a bad count is logged and leaves the
    // event with no logic), then OnEnterLevel.
    void InitLogic();
    virtual void OnEnterLevel();
    // The level clock's whole percent changed.
    virtual void OnTimePercent(int32_t percent);
    // One progress step towards GoalParts; the last one completes.
    virtual void AddProgress();
    // The level's time is over: goals of holding out complete.
    virtual void OnLevelEnd();
    // ---- What the level, the controller, props, groups and mini-games report ----
    virtual void OnStarReached(int32_t star);
    virtual void OnPropStateChanged(const std::string& oldState, const std::string& newState, float timeInOldState);
    virtual void OnCustomerGroupDone(HSTCustomerGroup* group);
    virtual void OnCashierCombo(int32_t count);
    virtual void OnDeliveryCombo(int32_t count);
    virtual void OnQuickDelivery();
    virtual void OnCombinationCreated(const HSTItemInfo* item);
    virtual void OnItemAdded(const HSTItemInfo* item);
    // discarded: no object received the item; the game reports a discard with no item.
    virtual void OnItemRemoved(const HSTItemInfo* item, bool discarded);
    virtual void OnMinigameHearts(int32_t hearts, const std::string& minigame);
    virtual void OnMinigameTime(const std::string& minigame, float seconds);
    virtual void OnService(const HSTItemInfo* item, HSTCustomerGroup* group);
    virtual void OnFullOrder();
    virtual void OnGroupAtRegister(HSTCustomerGroup* group);
    virtual void OnPropUsed(HSTProp* prop);
    // May change the weighted kinds a spawn picks from.
    virtual void FilterSpawnCandidates(num::IndexedNameList& candidates);
    // An event is set and has reached GoalParts or is finished.
    virtual bool IsEventComplete() const;
    virtual void Tick(float frameTime);
    virtual void Complete();
    // closing (a restart) hides the panel quietly; otherwise it shows the failure.
    virtual void Fail(bool closing);

    // The actors of the action run its steps; an actor running its own script is left alone.
    void TriggerAction(const HSTEventActionInfo& action);

    // ---- The countdown the script actions reach ----
    // From its full duration, running again if it was paused.
    void RestartCountdown();
    void PauseCountdown(bool paused) { goal_.countdownPaused = paused; }

    HSTLevel* GetLevel() const { return level_; }
    void SetLevel(HSTLevel* level) { level_ = level; }
    const HSTEventInfo* GetEvent() const { return event_; }
    // The goal logic keyword's entry; null when none or invalid.
    const HSTGoalLogic* GetLogic() const { return logic_; }
    int32_t GetProgress() const { return progress_; }
    bool IsFinished() const { return finished_; }
    bool IsCompleted() const { return completed_; }
    HSTGoalState& GetGoalState() { return goal_; }
    const HSTGoalState& GetGoalState() const { return goal_; }
    const std::vector<const HSTEventActionInfo*>& GetPendingActions() const { return pending_; }
    const std::vector<HSTProp*>& GetProgressProps() const { return progressProps_; }
    // The HUD's event panel, or null.
    HSTMinigameUI* GetPanel() const;
    // Goal 0 of the panel: the goal's bar.
    void SetBar(float progress) const;
    // The panel's time bar: the share of a timed goal's time still left, held to 0..1.
    void SetTimeLeft(float fraction) const;

private:
    void LoadEventMap() const;
    bool GoalOpen() const { return event_ && logic_ && !finished_; }

    HSTLevel* level_ = nullptr;
    const HSTEventInfo* event_ = nullptr;
    const HSTEventActionInfo* completionAction_ = nullptr;
    std::vector<const HSTEventActionInfo*> pending_;
    std::vector<HSTProp*> progressProps_;
    const HSTGoalLogic* logic_ = nullptr;
    HSTGoalState goal_;
    int32_t progress_ = 0;
    bool finished_ = false;
    bool completed_ = false;
};

} // namespace hst
