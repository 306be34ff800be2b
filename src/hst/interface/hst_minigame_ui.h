// The level's event panel: a badge near the top right corner with a ring of the event's goals
// and an optional time bar, and a description panel that slides in from the left, folds away
// by itself after a few seconds and comes back when the badge is clicked. The event manager
// fills it; the HUD owns it and ticks it while it is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_popup.h"

class Shader;

namespace hst {

class HSTLevel;
class HSTMinigameProgWidget;
struct HSTEventInfo;

class HSTMinigameUI : public HSTPopup {
public:
    // The ring holds at most ten goals; an event with more shows ten.
    static constexpr int32_t kMaxGoals = 10;
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kAutoCollapseSeconds = 5.0f;
    static constexpr float kFinishFadeSeconds = 5.0f;

    explicit HSTMinigameUI(HSTLevel* level);
    ~HSTMinigameUI() override;

    void Update(float frameTime) override;
    void Show() override;
    // Ignored while the finish fade runs; when it ends the card goes and the badge stays up
    // with its tick or cross.
    void Hide() override;
    std::string GetPanelName() const override { return "eventpanel"; }

    virtual void ShowComplete();
    virtual void ShowFailed();
    // Clicks on the description panel and on the ring; the arguments are ignored.
    virtual void OnBackgroundClick(int32_t event, ui::UIWidget* widget);
    virtual void Expand(int32_t event, ui::UIWidget* widget);
    virtual void ResetGoals();
    // Indices at or beyond the event's goals (and beyond the ring's ten) are ignored.
    virtual void SetGoalProgress(int32_t goal, float progress);
    virtual void SetTimerProgress(float fraction);
    // The badge was clicked: folds or unfolds the description unless a slide runs.
    virtual void Toggle();
    // Whether the screen point is on the shown badge's click area ("minigame_circle").
    bool IsOverBadge(const math::Vec2& point) const;
    // Back to the first state, hidden.
    virtual void Close();

    void SetEventInfo(const HSTEventInfo* info) { eventInfo_ = info; }
    const HSTEventInfo* GetEventInfo() const { return eventInfo_; }
    int32_t GetCompletedGoals() const { return completedGoals_; }
    // Null until the first Show of a panel with a badge, and once the panel is gone.
    HSTMinigameProgWidget* GetRingWidget() const;
    // The ring's stored progress; 0 without a ring.
    float GetGoalProgress(int32_t goal) const;
    // Where the badge sits on screen; diamonds fly from there.
    math::Vec2 GetBadgePosition() const { return basePosition_; }
    bool IsCollapsed() const { return collapsed_; }
    bool IsAnimating() const { return animating_; }
    bool IsCollapsing() const { return collapseTarget_; }
    bool IsFinishing() const { return finishing_; }
    bool IsFinished() const { return finished_; }
    // How the event ended on the panel, until the next ResetGoals or Close.
    bool IsShownComplete() const { return shownComplete_; }
    bool IsShownFailed() const { return shownFailed_; }
    const math::Counter& GetSlideTimer() const { return slide_; }
    const math::Counter& GetAutoCollapseDelay() const { return autoCollapse_; }
    const math::Counter& GetFinishFade() const { return finishFade_; }

private:
    static void OnBackgroundClickEvent(void* object, int32_t event, ui::UIWidget* widget);
    static void ExpandEvent(void* object, int32_t event, ui::UIWidget* widget);
    // The held panel's widget; null when the panel is not held or lacks it.
    ui::UIWidget* Held(const char* name) const;
    int32_t GoalParts() const;
    void StartSlide(bool collapse);
    void StartFinish(bool complete);
    void BindFade(ui::UIWidget* widget, float alpha) const;
    static void UnbindFade(ui::UIWidget* widget);
    // The width the description panel has in its file.
    static float FileWidth(const ui::UIWidget& widget);

    const HSTEventInfo* eventInfo_ = nullptr;
    int32_t completedGoals_ = 0;
    HSTMinigameProgWidget* ring_ = nullptr;
    std::shared_ptr<const bool> ringAlive_;
    math::Counter finishFade_{0.0f};
    math::Counter slide_{kSlideSeconds};
    math::Counter autoCollapse_{kAutoCollapseSeconds};
    bool collapseTarget_ = false;
    bool collapsed_ = false;
    bool animating_ = false;
    math::Vec2 basePosition_;
    std::unique_ptr<Shader> fade_;
    bool finishing_ = false;
    bool finished_ = false;
    bool shownComplete_ = false;
    bool shownFailed_ = false;
};

} // namespace hst
