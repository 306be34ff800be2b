// The chapter with keys alone: from the menu through the options fold-out, the map, day 1 and
// its end screens back to the map, driven by key events only. A frame is drawn round the widget
// the keys reach once a key is pressed; each screen's keys start on its first button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_progress.h"
#include "game/screens/zel_game_state.h"
#include "game/screens/zel_menu_state.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_map_waypoint.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_customer.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "zel_road_fixture.h"

namespace {

using zeltest::ZELRoadTest;

class ZELKeysRoadTest : public ZELRoadTest {
protected:
    void Enter() { PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN); }
    void Tab() { PushKey(SDLK_TAB, SDL_SCANCODE_TAB); }
    void Escape() { PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }
    bool PopupStill(const std::string& name)
    {
        gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(name, false, false);
        return popup && PopupOpen(name) && !popup->IsBusy();
    }
    std::string Framed()
    {
        const ui::UIWidget* widget = ui::UIManager::Instance().GetFramedWidget();
        return widget ? widget->GetName() : std::string("(none)");
    }
    bool ShownButton(const char* panel, const char* name)
    {
        ui::UIWidget* root = ui::UIManager::Instance().FindPanel(panel);
        ui::UIWidget* button = root ? root->FindChild(name) : nullptr;
        return button && button->IsActiveAndVisibleInTree();
    }
};

TEST_F(ZELKeysRoadTest, TheMenuTheMapADayAndItsEndScreensTakeKeysAlone)
{
    Launch();
    // The real screens wait for the player, as in the game.
    ASSERT_NE(gameConfig, nullptr);
    hst::HSTConfig::SetInstance(gameConfig);
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ui::UIManager& ui = ui::UIManager::Instance();

    // ---- The new-profile popup owns the keys from the moment it shows ----
    // While it still slides in, Tab walks nothing under it and no frame is drawn there; Enter on
    // its OK is its own, not also a press on the menu's button under it.
    ASSERT_TRUE(RunUntil([&] {
        gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup("create_profile", false, false);
        return popup && PopupOpen("create_profile") && popup->IsBusy();
    }));
    Tab();
    ASSERT_TRUE(Frame());
    ui::UIWidget* underPopup = ui.GetFramedWidget();
    EXPECT_TRUE(!underPopup || underPopup->GetRoot() == ui.FindPanel("create_profile")) << Framed();
    ASSERT_TRUE(RunUntil([&] { return PopupStill("create_profile"); }));
    ASSERT_TRUE(RunUntil([&] {
        if (Framed() == "btn_ok") return true;
        Tab();
        return false;
    }, 20));
    Enter();
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("create_profile"); }));
    TrailerSeen();
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(PopupOpen("slideoutmenu_main")) << "Enter on the popup also pressed Options under it";

    // ---- Tab frames Options; Enter opens the fold-out, whose buttons take the keys ----
    Tab();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Framed(), ZELMainMenuState::kSettingsButton);
    auto* menu = dynamic_cast<ZELMainMenuState*>(Flow().GetCurrentState());
    ASSERT_NE(menu, nullptr);
    const std::string foldout = "slideoutmenu_main";
    Enter();
    ASSERT_TRUE(RunUntil([&] {
        hst::HSTFoldoutMenuMain* options = menu->GetOptionsMenu();
        return PopupStill(foldout) && options && !options->IsSwitching();
    }));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Framed(), "Settings");
    ASSERT_NE(ui.GetFramedWidget(), nullptr);
    EXPECT_EQ(ui.GetFramedWidget()->GetRoot(), ui.FindPanel(foldout));
    Tab();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Framed(), "Whoswho");
    Escape();
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(foldout); }));
    ASSERT_TRUE(Frame());

    // ---- Back on the menu the keys start on Play again: Enter opens the map ----
    EXPECT_EQ(Framed(), ZELApp::kPlayButton);
    Enter();
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    auto* mapState = dynamic_cast<hst::HSTMapState*>(Flow().GetCurrentState());
    ASSERT_NE(mapState, nullptr);
    hst::HSTMap* map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(RunUntil([&] {
        const hst::HSTMapWaypoint* node = map->FindWaypoint(1);
        return node && !node->IsAnimating();
    }));

    // ---- On the map the keys start on the day the figure stands on: Tab walks a frame over the
    // map's buttons without opening the day, Left walks back, and Enter opens the day ----
    const std::string day1 = std::string(hst::HSTMap::kDayKeyPrefix) + "1";
    ASSERT_NE(ui.GetNavigationWidget(), nullptr);
    EXPECT_EQ(ui.GetNavigationWidget()->GetName(), day1);
    int tabs = 0;
    while (Framed() != "btn_menu" && tabs < 10) {
        Tab();
        ASSERT_TRUE(Frame());
        ++tabs;
        EXPECT_NE(Framed(), "(none)") << "step " << tabs;
    }
    EXPECT_EQ(Framed(), "btn_menu");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
    EXPECT_FALSE(PopupOpen("start_level")) << "Tab opened the day's card";
    while (Framed() != day1 && tabs-- > 0) {
        PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT);
        ASSERT_TRUE(Frame());
    }
    ASSERT_EQ(Framed(), day1);
    // The frame stands round the day's node.
    const ui::UIWidget* dayKey = ui.GetFramedWidget();
    const math::Vec2 centre = map->ScreenToMap(dayKey->GetScreenPosition() + dayKey->GetSize() * 0.5f);
    EXPECT_NEAR(centre.x, map->FindWaypoint(1)->GetPosition().x, 1e-3f);
    EXPECT_NEAR(centre.y, map->FindWaypoint(1)->GetPosition().y, 1e-3f);
    Enter();
    ASSERT_TRUE(RunUntil([&] { return PopupStill("start_level"); }));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Framed(), "start_level_btn");
    Enter();
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    auto* game = dynamic_cast<ZELGameState*>(Flow().GetCurrentState());
    ASSERT_NE(game, nullptr);
    hst::HSTLevel* level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetStageName(), "STAGE_1");

    // ---- The day: tips close on Enter; closing time comes early ----
    bool closed = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                if (frames % 10 == 0) Enter();
                return false;
            }
            // Play is over once closing time has come and the salon has emptied.
            if (closed && !level->IsInPlayMode()) return true;
            if (!level->IsInPlayMode() || !level->GetController()) return false;
            hst::HSTController* controller = level->GetController();
            if (!closed) {
                controller->GetLevelTimer().remaining = 0.5f;
                closed = true;
            }
            // The clients still inside give up now rather than minutes later.
            for (const auto& group : controller->GetCustomerGroups()) {
                if (group->GetPatience().remaining > 0.05f) group->GetPatience().remaining = 0.05f;
            }
            return false;
        },
        60 * 30));

    // ---- The end screens answer Enter, and the map comes back ----
    int presses = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Settled("map")) return true;
            // The game state lets its level go as it leaves.
            const hst::HSTLevel* live = game->GetLevel();
            if (const hst::HSTTipPopup* tip = live ? live->GetTipPopup() : nullptr;
                tip && tip->IsOpen() && frames % 10 == 0) {
                Enter();
                return false;
            }
            if (frames % 20 != 0) return false;
            // A lost day's first button plays it again; Tab leads to its way back to the map.
            if (ShownButton("endlevel", "map_btn")) {
                if (Framed() == "map_btn") {
                    Enter();
                    ++presses;
                } else {
                    Tab();
                }
                return false;
            }
            const bool endScreen = ShownButton("endlevel", "exit_btn");
            const bool progress = ShownButton(ZELUpgradeProgressMode::kPanel, "btn_continue");
            if (endScreen || progress) {
                EXPECT_TRUE(Framed() == "exit_btn" || Framed() == "btn_continue") << Framed();
                Enter();
                ++presses;
            } else if (!openPopups.empty()) {
                // A question on the way (a yes or no box) takes Enter as its first answer.
                Enter();
            }
            return false;
        },
        60 * 30))
        << "states " << testing::PrintToString(states);
    EXPECT_GE(presses, 1);
    EXPECT_TRUE(Settled("map"));
}

} // namespace
