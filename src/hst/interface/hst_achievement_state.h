// The trophy room: a game-flow screen showing the trophy picture (HSTAchievementDisplay) under
// its panel "ui/show_achievement.ui". Each entry refreshes which trophies are earned and lets
// the newly earned ones pulse once; a click on a trophy fills the panel's trophy info.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gameflow/ui_state.h"
#include "ui/ui_widget.h"

namespace gameflow {
class Achievements;
}

namespace hst {

class HSTAchievementDisplay;

class HSTAchievementState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "achievements";
    static constexpr const char* kPanelFile = "ui/show_achievement.ui";
    static constexpr const char* kMusic = "theme_main";
    static constexpr const char* kBackTransition = "fade";
    static constexpr const char* kTrophyPanel = "trophy_bg";
    static constexpr const char* kTitleText = "trophy_title_txt";
    static constexpr const char* kDescText = "trophy_desc";
    static constexpr const char* kCounterText = "trophy_counter";
    static constexpr const char* kProgressBar = "trophy_progress";
    static constexpr const char* kBackButton = "back_btn";
    static constexpr const char* kExtraButton = "ach_button";
    // Achievements whose name holds this count stores with a progress text one ahead.
    static constexpr const char* kStoreCounterWord = "finishstore";
    static constexpr int32_t kStoreCounterMax = 61;
    // The definition's priority while its progress text is asked for.
    static constexpr int32_t kProgressPriority = 941;

    explicit HSTAchievementState(camera::FbCamera* camera = nullptr);
    ~HSTAchievementState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool RenderBelowUI() override;
    bool OnEnterUI() override;

    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;

    // Fills and shows the trophy panel for the trophy owning the layer.
    virtual void ShowTrophyInfo(const std::string& layerName);
    // Builds the panel and the display once; false without the panel.
    virtual bool SetupScreen();
    // Shows each trophy's earned or missing layer and lets the new ones pulse.
    virtual void RefreshTrophies();

    // Runs on a click of the extra button.
    void SetExtraButtonCallback(const ui::UIWidget::EventDelegate& callback) { extraButton_ = callback; }
    HSTAchievementDisplay* GetDisplay() const { return display_.get(); }
    ui::UIWidget* GetTrophyPanel() const { return trophyPanel_; }
    ui::UIWidget* GetScreenPanel() const { return screenPanel_; }
    bool IsSetUp() const { return setUp_; }

protected:
    // The application's achievement system, or null.
    virtual gameflow::Achievements* GetAchievementSystem() const;
    virtual HSTAchievementDisplay* CreateDisplay();

private:
    // Adds the panel file and wires its buttons; null when the file gives no panel.
    ui::UIWidget* AddScreenPanel();
    static void OnBack(void* object, int32_t event, ui::UIWidget* widget);
    static void OnExtraButton(void* object, int32_t event, ui::UIWidget* widget);

    std::unique_ptr<HSTAchievementDisplay> display_;
    ui::UIWidget* trophyPanel_ = nullptr;
    ui::UIWidget* screenPanel_ = nullptr;
    bool setUp_ = false;
    ui::UIWidget::EventDelegate extraButton_;
};

} // namespace hst
