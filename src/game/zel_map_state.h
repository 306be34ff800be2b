// The game's map screen, registered as "map": the framework's map screen with the chapter
// arrows, the main fold-out menu behind the menu button, the ways to the metagame room and the
// trophies, and the frame-rate line. The achievement system is left to the application, which
// runs it every frame on every screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hst/hst_map_state.h"

namespace hst {
class HSTFoldoutMenuMain;
}
namespace ui {
class UIWidget;
}
class ZELMap;

class ZELMapState : public hst::HSTMapState {
public:
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kMenuState = "menu";
    static constexpr const char* kMetagameState = "metagame";
    static constexpr const char* kTrophyState = "achievements";
    static constexpr const char* kMouseFoundCounter = "mouse_found";
    static constexpr const char* kLeftButton = "btn_left";
    static constexpr const char* kRightButton = "btn_right";
    static constexpr const char* kMenuButton = "btn_menu";
    static constexpr const char* kMetagameButton = "btn_metagame";
    static constexpr const char* kTrophyButton = "btn_trophy";

    explicit ZELMapState(camera::FbCamera* camera = nullptr);
    ~ZELMapState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool TransitionUpdate(float dt) override;
    bool RenderAboveUI() override;

    // The game's map; null before the first entry.
    ZELMap* GetGameMap() const;
    hst::HSTFoldoutMenuMain* GetFoldoutMenu() const { return foldoutMenu_.get(); }
    ui::UIWidget* GetMapPanel() const { return mapPanel_; }
    bool IsDrawnOnce() const { return drawnOnce_; }

    // The buttons' work, reachable without a click.
    void StepPage(int32_t direction);
    void OpenFoldoutMenu();
    void GoTo(const std::string& state);
    // The arrows show only where there is a page to go to.
    void RefreshArrows();
    // The stages whose hidden mouse the profile found.
    static int32_t CountMiceFound();

protected:
    void TickAchievements(float) override {}

private:
    static void OnButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnFoldoutExit(void* object, int32_t event, ui::UIWidget* widget);
    void BindButtons();

    ui::UIWidget* mapPanel_ = nullptr;
    std::unique_ptr<hst::HSTFoldoutMenuMain> foldoutMenu_;
    bool drawnOnce_ = false;
};
