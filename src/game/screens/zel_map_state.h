// The game's map screen, registered as "map": the framework's map screen with the chapter
// arrows, the main fold-out menu behind the menu button, the ways to the metagame room and the
// trophies, the fade behind its popups, the frame-rate line and, with cheats on, a developer
// list of every stage. The achievement system is left to the application, which runs it every
// frame on every screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hst/interface/hst_map_state.h"
#include "ui/ui_code_panel.h"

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
    static constexpr const char* kGameState = "game";
    // The developer stage list.
    static constexpr const char* kCheatPanel = "map_cheat_menu";
    static constexpr const char* kCheatCancel = "btn_cancel";
    static constexpr const char* kCheatButtonFormat = "level_%i";
    static constexpr float kCheatLongPress = 5.0f;
    static constexpr int32_t kCheatToggleKey = 68;  // 'D'
    static constexpr num::ColorARGB kCurrentStageTint = 0xFFC8C8C8u;

    explicit ZELMapState(camera::FbCamera* camera = nullptr);
    ~ZELMapState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool TransitionUpdate(float dt) override;
    bool RenderAboveUI() override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state) override;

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
    // The room button's diamond badge shows only while the room has something left to buy.
    void RefreshRoomBadge();
    // The stages whose hidden mouse the profile found.
    static int32_t CountMiceFound();

    // The developer stage list (built on entry with cheats on): shown over everything, or hidden.
    void ShowCheatList(bool show);
    bool IsCheatListShown() const { return cheatShown_; }
    ui::UIWidget* GetCheatPanel() const { return cheatPanel_.GetPanel(); }
    // A stage's button: that stage becomes the profile's current one and the game starts on it.
    void PlayCheatStage(int32_t index);
    // -1 (the default): the application's answer.
    void SetCheats(bool on) { cheatsForTests_ = on ? 1 : 0; }

protected:
    void TickAchievements(float) override {}

private:
    static void OnButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnFoldoutExit(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCheatButton(void* object, int32_t event, ui::UIWidget* widget);
    void BindButtons();
    bool AreCheatsOn() const;
    void BuildCheatList();
    // A day that could not start has left the file it needed: name it, and the log, once the
    // map is up.
    void ShowBrokenDayNotice();

    // The developer list's panel, in the small font.
    class CheatPanel : public ui::UICodePanel {
    public:
        std::string GetFontName() override { return "SmallFont"; }
    };

    ui::UIWidget* mapPanel_ = nullptr;
    std::unique_ptr<hst::HSTFoldoutMenuMain> foldoutMenu_;
    CheatPanel cheatPanel_;
    bool cheatShown_ = false;
    bool drawnOnce_ = false;
    int32_t cheatsForTests_ = -1;
    std::string brokenDayFile_;
    // Where the map was scrolled when the player left it for a room off the map (her room, the
    // trophies): coming back shows that place again instead of the avatar's.
    bool keepScroll_ = false;
    math::Vec2 keptScroll_;
    // The region (the tab) shown and the node the avatar stood on when the player left for a room.
    std::string keptRegion_;
    int32_t keptNode_ = 0;
};
