// The popup a mini-game runs in over the level: the base panel ("minigame" unless the record
// names another) with the game's own panel inside its "mg_panel" frame, an invisible control
// widget over the play area that draws the game and hands it the pointer, and the countdown bar
// whose three hearts fall as time runs out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hst/interface/hst_popup.h"
#include "ui/ui_widget.h"

class ZELMinigame;

namespace ui {
class UIProgress;
}

// The play area's input and drawing surface.
class ZELMinigameWidget : public ui::UIWidget {
public:
    ZELMinigameWidget(ui::UIWidget* parent, const std::string& name, ZELMinigame* game);

    bool Render(bool force) override;
    bool OnMouseMove(const math::Vec2& previous, const math::Vec2& point) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnDoubleClick(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;

    ZELMinigame* GetGame() const { return game_; }
    // The release of a press the game took, once the game closed under the held button: the
    // interface no longer hears it, so the level hands it here. False when no such press waits.
    bool TakeReleaseAfterClose(const math::Vec2& point);

private:
    ZELMinigame* game_;
    // A press that reached the game; its release goes to the game wherever it happens.
    bool pressed_ = false;
};

class ZELMinigamePopup : public hst::HSTPopup {
public:
    static constexpr const char* kControlName = "_mg_control_widget_";
    // Remaining-time fractions above which the hearts 1, 2 and 3 stay lit.
    static constexpr float kHeartThresholds[3] = {0.1f, 0.3f, 0.65f};

    explicit ZELMinigamePopup(ZELMinigame* game);
    ~ZELMinigamePopup() override;

    void Show() override;
    void Hide() override;
    bool IsOpen() const override;
    std::string GetPanelName() const override { return panelName_; }
    // Still coming in: its show waits for the popup manager's turn (the manager starts the show
    // animation then), or that animation moves it. The panel takes every press meanwhile.
    bool IsSettling() const;

    // Loads the base panel and the game's panel (both hidden) and places the control widget.
    bool InitPlayArea(const std::string& gamePanel);
    // progress 0..1 of the countdown; hearts (when given) becomes the number of lit hearts.
    void UpdateTimer(float progress, int32_t* hearts);
    bool LoadGamePanel(const std::string& name);
    ZELMinigameWidget* CreatePlayWidget(const std::string& name);
    void ClearPanelEvents();

    ui::UIWidget* GetRoot() const;
    ui::UIWidget* GetPlayAreaFrame() const;
    ui::UIWidget* GetGamePanel() const;
    ZELMinigameWidget* GetControl() const;
    ui::UIProgress* GetTimerBar() const;
    ui::UIWidget* GetHeart(int32_t index) const;

    // Shared by every host popup: the remaining fraction the heart breaks were last checked at.
    static float& PreviousRemaining();

private:
    // A widget we hold, unless it was deleted behind our back.
    using AliveFlag = std::shared_ptr<const bool>;
    static ui::UIWidget* Alive(ui::UIWidget* widget, const AliveFlag& flag);

    ZELMinigame* game_;
    std::string panelName_;
    ui::UIWidget* root_ = nullptr;
    ui::UIWidget* frame_ = nullptr;
    ui::UIWidget* gamePanel_ = nullptr;
    ZELMinigameWidget* control_ = nullptr;
    ui::UIProgress* timerBar_ = nullptr;
    ui::UIWidget* hearts_[3] = {nullptr, nullptr, nullptr};
    // The hearts as the panel lays them out: their sizes, and their heights over the bar.
    math::Vec2 heartSize_[3];
    math::Vec2 heartAt_[3];
    float heartRise_[3] = {0.0f, 0.0f, 0.0f};
    AliveFlag rootAlive_;
    AliveFlag frameAlive_;
    AliveFlag gamePanelAlive_;
    AliveFlag controlAlive_;
    AliveFlag timerAlive_;
    AliveFlag heartsAlive_[3];
};
