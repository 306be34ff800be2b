// The achievement system: what the player has done, kept as named keywords, counters and
// timers in six keyword stores; data-driven triggers tested against them award achievements
// with a level; awarded achievements queue for the award popup. One object lives for the
// whole run; game code reports with SetKeyword, IncCounter and SetCounter.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/keywords.h"
#include "core/lua_state.h"
#include "core/notify_event.h"
#include "gameflow/screens/achievement_data.h"

namespace script {
class WriteLua;
}
namespace util {
class AbstractFile;
}
namespace vfs {
struct FileData;
}
namespace ui {
class UIWidget;
class UIScrollList;
}

namespace gameflow {

class UIPopup;

// What QueryProgress fills for the achievements screen; owned by the caller.
struct AchievementProgress {
    std::string name;                       // set by the caller
    const AchievementInfo* row = nullptr;
    int32_t total = 0;       // sum of the distinct CounterAbove counters
    int32_t goal = 0;        // largest CounterAbove goal
    int32_t level = 0;       // current level
    int32_t maxLevel = 0;    // largest trigger level; the caller sets the start value
    int32_t stepsLeft = 0;   // smallest positive distance to a CounterAbove bound, else 0
    std::string progressText;
    std::string levelSuffix;
    std::string nextSuffix;  // only when one step is left below the top level
};

// The widgets of one list row; any may be null.
struct AchievementRow {
    ui::UIWidget* header = nullptr;
    ui::UIWidget* body = nullptr;
    ui::UIWidget* progress = nullptr;
    ui::UIWidget* icon = nullptr;
    ui::UIWidget* reward = nullptr;
    ui::UIWidget* rewardIcon = nullptr;
    ui::UIWidget* rewardAmount = nullptr;
    ui::UIWidget* rewardClaim = nullptr;
    ui::UIWidget* fb = nullptr;
    ui::UIWidget* tweet = nullptr;
    const AchievementInfo* row = nullptr;
};

class Achievements : public app::Achievements {
public:
    // The six stores; the order is that of the binary block and the Lua form.
    enum Store : int32_t {
        kStoreKeywords = 0,
        kStoreCounters,
        kStoreActiveTimers,
        kStoreAchievementsTriggered,
        kStoreHiddenAchievementsTriggered,
        kStoreInactiveTimers,
        kStoreCount
    };

    // Binary block: the low byte of the tag is the format version.
    static constexpr uint32_t kBlockTag = 0x61636801;
    static constexpr uint32_t kBlockTagBase = 0x61636800;
    static constexpr uint32_t kBlockVersion = 1;
    static constexpr uint32_t kBlockEndMark = 0x0156773C;

    // Trigger steps one report may cause; more means the trigger data feeds itself.
    static constexpr int32_t kMaxTriggerSteps = 10000;

    // Ids of the token string and names of the Lua tables, in store order.
    static const char* GetStoreId(Store store);
    static const char* GetLuaTableName(Store store);

    // Null tables mean the process-wide ones (AchievementData::Instance and
    // AchievementTriggerData::Instance), taken on first use. Tables given are not owned.
    explicit Achievements(const AchievementData* data = nullptr, const AchievementTriggerData* triggers = nullptr);
    ~Achievements() override;
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    // ---- Virtual operations ------------------------------------------------------------

    virtual bool IsPopupSuppressed() { return false; }
    virtual bool ArePopupsEnabled() { return true; }
    // Makes the award popup once, advances the running timers by whole seconds and shows
    // the next pending award.
    virtual void Update(float frameSeconds);
    virtual AchievementInfo* ShowNextPopup();
    // Records the level, queues the popup, evaluates the triggers waiting for the row.
    virtual void Award(AchievementInfo* row, int32_t level);
    // An award without a row: stored in HiddenAchievementsTriggered.
    virtual void AwardHidden(const std::string& name, int32_t level = 1);

    virtual bool LoadLua(const script::LuaObject& table);
    virtual bool LoadBinary(vfs::FileData& stream);
    virtual bool SaveLua(script::WriteLua& writer);
    virtual bool SaveBinary(util::AbstractFile& file);
    virtual bool LoadProfileBinary(vfs::FileData& stream, int32_t profile);
    virtual bool SaveProfileBinary(util::AbstractFile& file, int32_t profile);
    // Pairs id|tokens|id|tokens; profile -1 addresses the global sets.
    virtual bool ImportFromString(const std::string& text, int32_t profile, bool clearFirst);
    virtual bool ExportToString(std::string& out, int32_t profile, bool sorted);

    virtual void ClearProfile(int32_t profile);
    virtual void DeleteProfileSlot(int32_t profile);
    virtual void ClearAll();
    // Empties the global set of the six stores; the profile sets stay.
    void ClearGlobalSets();
    virtual void OutputLog();
    virtual void ResetAchievement(const std::string& name, bool alsoHidden);
    virtual void SetPerProfile(bool on);
    virtual void SetTriggeredPerProfile(bool on);
    virtual void SetHiddenPerProfile(bool on);

    // "current/goal " per CounterAbove entry of the triggers of the level being worked towards
    // (the next one, or the top one once all are earned); ratio -1 when there is no goal.
    virtual void GetProgressText(std::string& out, const AchievementInfo* row, float* ratio = nullptr);
    virtual void GetProgressLabel(std::string& out, const AchievementInfo* row);
    virtual void FormatProgress(std::string& out, const AchievementInfo* row, const AchievementTriggerInfo* trigger,
                                int32_t current, int32_t goal, bool perCounter);
    virtual int32_t GetLevel(const AchievementInfo* row, std::string* suffix = nullptr);
    // "_2" for level 2; empty for 1 or less.
    virtual void GetLevelSuffix(std::string& out, int32_t level, const AchievementInfo* row);

    // ---- Award popup and list ----------------------------------------------------------

    virtual void ShowAchievementPopup();
    virtual std::string GetRowHeaderFormat() { return "achievement_header%.2d"; }
    virtual std::string GetRowBodyFormat() { return "achievement_body%.2d"; }
    virtual std::string GetRowProgressFormat() { return "achievement_progress%.2d"; }
    virtual std::string GetRowIconFormat() { return "achievement_icon%.2d"; }
    virtual std::string GetHeaderWidgetName() { return "achievement_header"; }
    virtual std::string GetBodyWidgetName() { return "achievement_body"; }
    virtual std::string GetProgressWidgetName() { return "achievement_progress"; }
    virtual std::string GetIconWidgetName() { return "achievement_icon"; }
    virtual std::string GetRewardWidgetName() { return "achievement_reward"; }
    virtual std::string GetRewardIconWidgetName() { return "achievement_reward_icon"; }
    virtual std::string GetRewardAmountWidgetName() { return "achievement_reward_amount"; }
    virtual std::string GetRewardClaimWidgetName() { return "achievement_reward_claim"; }
    virtual std::string GetFbWidgetName() { return "achievement_fb"; }
    virtual std::string GetTweetWidgetName() { return "achievement_tweet"; }
    virtual std::string GetListFile() { return "ui/show_achievement.ui"; }
    virtual void OnListShown() {}
    virtual bool IsListCurrentPopup() { return true; }
    virtual int32_t GetScrollStep() { return 1; }
    virtual bool AnchorRowsOnIcon() { return false; }
    virtual bool UseSummaryProgress() { return false; }
    virtual bool IsGoalPlusOne(const AchievementInfo* row) { return false; }
    virtual std::string GetScrollListName() { return "scrolllist"; }
    virtual void RefreshRows();
    virtual bool UseLockedIcon() { return false; }
    virtual bool UseLockedBody() { return false; }
    virtual bool ClampProgress() { return true; }
    virtual void FillPopup(const AchievementInfo* row);
    virtual void ShowPopupPanel();
    virtual bool IsListed(const AchievementInfo* row);
    virtual void OnShareFb(const AchievementInfo* row) {}
    virtual void OnShareTweet(const AchievementInfo* row) {}
    virtual void FillEntry(AchievementRow& record, const AchievementInfo* row);
    virtual void OnItemClicked(ui::UIWidget* item, void* itemData) {}

    // ---- Hooks -------------------------------------------------------------------------

    virtual void OnKeywordSet(const std::string& name, int32_t value) {}
    virtual void OnCounterChanged(const std::string& name, int32_t value) {}
    virtual void OnCounterWatchOpen(const std::vector<AchievementInfo*>& rows, int32_t change) {}
    virtual void OnCounterWatchAll(const std::vector<AchievementInfo*>& rows, int32_t change) {}

    // ---- Reports and questions ---------------------------------------------------------

    // Value at least 1 in Keywords; "!name" asks the opposite.
    bool HasKeyword(const std::string& name);
    int32_t GetCounter(const std::string& name);
    // The level in AchievementsTriggered or HiddenAchievementsTriggered is at least level.
    bool HasAchievement(const std::string& name, int32_t level);
    // The running timer (ActiveTimers, else InactiveTimers) compared with the bound; false
    // when set in neither.
    bool IsTimerAbove(const std::string& name, float bound);
    bool IsTimerBelow(const std::string& name, float bound);

    void SetKeyword(const std::string& name);
    void IncCounter(const std::string& name);
    void DecCounter(const std::string& name);
    void SetCounter(const std::string& name, int32_t value);

    // Timers of a profile slot (0 to 6; the sets the running timers advance in). Starting moves
    // the timer from InactiveTimers to ActiveTimers keeping its seconds (a new one starts at 0);
    // stopping moves it back. False for a slot outside 0 to 6; starting a running timer or
    // stopping one that does not run changes nothing.
    bool StartTimer(const std::string& name, int32_t profile);
    bool StopTimer(const std::string& name, int32_t profile);
    bool IsTimerRunning(const std::string& name, int32_t profile) const;
    // The save store's current profile slot, or -1 without one.
    static int32_t GetCurrentProfileSlot();

    // True when the trigger fired; what the firing sets off runs before this returns.
    bool EvaluateTrigger(const AchievementTriggerInfo* trigger);
    void EvaluateTriggers(const std::vector<const AchievementTriggerInfo*>& triggers);
    bool QueryProgress(AchievementProgress& record);

    // Bound to the main menu's "ACHIEVEMENTS" button; the arguments are not read.
    void ShowAchievementList(int32_t event, ui::UIWidget* widget);

    // Candidate triggers, in table order.
    std::vector<const AchievementTriggerInfo*> CollectCounterTriggers(const std::string& counter, int32_t value);
    std::vector<const AchievementTriggerInfo*> CollectTimerTriggers(const std::string& timer, int32_t value);
    std::vector<const AchievementTriggerInfo*> CollectKeywordTriggers(const std::string& keyword);
    std::vector<const AchievementTriggerInfo*> CollectAchievementTriggers(const std::string& name);
    std::vector<const AchievementTriggerInfo*> CollectTriggersFor(const AchievementInfo* row);
    // The rows of the triggers naming the counter in CounterAbove or CounterBelow, once per
    // trigger; only open triggers when openOnly.
    std::vector<AchievementInfo*> CollectCounterAchievements(const std::string& counter, bool openOnly);
    void NotifyCounterWatchers(const std::string& name, int32_t change);

    // ---- State -------------------------------------------------------------------------

    Keywords& GetStore(Store store) { return *stores_[store]; }
    const Keywords& GetStore(Store store) const { return *stores_[store]; }
    const AchievementData& GetData() const;
    const AchievementTriggerData& GetTriggerData() const;

    bool GetPerProfile() const { return perProfile_; }
    bool GetTriggeredPerProfile() const { return triggeredPerProfile_; }
    bool GetHiddenPerProfile() const { return hiddenPerProfile_; }
    // Whether each store works in the current profile's set (else the global set).
    bool IsStoreLocal(Store store) const;

    // Sorted by priority ascending; the next popup is taken from the back.
    const std::vector<AchievementInfo*>& GetPendingPopups() const { return pendingPopups_; }
    void SetPopupHold(bool on) { popupHold_ = on; }
    bool GetPopupHold() const { return popupHold_; }
    void SetPopupEnabled(bool on) { popupEnabled_ = on; }
    bool IsPopupEnabled() const { return popupEnabled_; }
    // The settings' notifications box: off also drops the awards still waiting for the popup.
    void SetPopupsEnabled(bool enabled) override;
    float GetSecondAccumulator() const { return secondAccumulator_; }

    num::NotifyEvent<AchievementInfo>& GetAwardedEvent() { return awardedEvent_; }
    num::NotifyEvent<AchievementInfo>& GetShownEvent() { return shownEvent_; }

    UIPopup* GetAwardPopup() const { return awardPopup_; }
    UIPopup* GetListPopup() const { return listPopup_; }
    ui::UIScrollList* GetScrollList() const { return scrollList_; }
    const std::vector<std::unique_ptr<AchievementRow>>& GetRows() const { return rows_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }

protected:
    // Scroll-list callbacks (user data: this object) and click handlers (object: this).
    static void OnListItemShown(ui::UIScrollList* list, ui::UIWidget* item, void* itemData, void* achievements);
    static void OnListItemClicked(ui::UIScrollList* list, ui::UIWidget* item, void* itemData, void* achievements);
    static void OnScrollUp(void* achievements, int32_t event, ui::UIWidget* widget);
    static void OnScrollDown(void* achievements, int32_t event, ui::UIWidget* widget);
    static void OnFbClicked(void* achievements, int32_t event, ui::UIWidget* widget);
    static void OnTweetClicked(void* achievements, int32_t event, ui::UIWidget* widget);

    // Award popup and list.
    UIPopup* awardPopup_ = nullptr;
    UIPopup* listPopup_ = nullptr;
    std::vector<std::unique_ptr<AchievementRow>> rows_;
    ui::UIScrollList* scrollList_ = nullptr;
    ui::UIWidget* scrollUpButton_ = nullptr;
    ui::UIWidget* scrollDownButton_ = nullptr;
    int32_t scrollOffset_ = 0;

private:
    // One step of trigger work: evaluating a trigger, or a report a firing makes.
    struct TriggerStep {
        enum Kind { kEvaluate, kIncCounter, kDecCounter, kSetKeyword } kind = kEvaluate;
        const AchievementTriggerInfo* trigger = nullptr;
        std::string name;
    };

    // Puts the steps ahead of the queued ones, in order (so a firing's consequences run
    // before its siblings, as depth-first), and runs the queue unless it already runs.
    void RunSteps(std::vector<TriggerStep>&& steps);
    void RunQueue();
    // The tests of one trigger, without consequences.
    bool TriggerHolds(const AchievementTriggerInfo& trigger);
    // Awards the trigger's achievement and queues its reports.
    void FireTrigger(const AchievementTriggerInfo& trigger);
    std::vector<TriggerStep> EvaluationSteps(const std::vector<const AchievementTriggerInfo*>& triggers) const;
    // The store write and hooks of the reports; the candidates are returned, not run.
    std::vector<const AchievementTriggerInfo*> ApplyIncCounter(const std::string& name, int32_t change);
    std::vector<const AchievementTriggerInfo*> ApplySetKeyword(const std::string& name);
    bool IsOpen(const AchievementTriggerInfo& trigger);
    void AdvanceTimers();

    std::array<std::unique_ptr<Keywords>, kStoreCount> stores_;
    const AchievementData* data_;
    const AchievementTriggerData* triggers_;
    bool perProfile_ = true;
    bool triggeredPerProfile_ = true;
    bool hiddenPerProfile_ = false;
    std::vector<AchievementInfo*> pendingPopups_;
    bool popupHold_ = false;
    bool popupEnabled_ = true;
    float secondAccumulator_ = 0.0f;
    num::NotifyEvent<AchievementInfo> awardedEvent_;
    num::NotifyEvent<AchievementInfo> shownEvent_;
    AchievementProgress* progress_ = nullptr;

    std::deque<TriggerStep> queue_;
    bool running_ = false;
};

} // namespace gameflow
