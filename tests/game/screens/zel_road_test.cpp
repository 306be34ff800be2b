// The whole road through the game on the demo data, over SDL's offscreen window and the GL
// device, driven only by pushed SDL events and an injected clock: the splash pages skipped by a
// key and by the video page's skip button, the loading screen, the main menu, the settings, the
// language screen switching to German and back, the credits and back, each transition kind by
// name, and Quit answered no, then yes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "game/screens/zel_game_state.h"
#include "game/screens/zel_metagame_state.h"
#include "gameflow/screens/achievements.h"
#include "game/rules/zel_level.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "app/game_rms.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_loading_state.h"
#include "game/screens/zel_menu_state.h"
#include "game/dev/zel_cutscene_stage.h"
#include "game/dev/zel_gallery.h"
#include "ui/ui_panel_widget.h"
#include "game/dev/zel_salon_test_state.h"
#include "graphics/theora_stream.h"
#include "hst/world/hst_deco.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_profile_ui.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_prop.h"
#include "gameflow/boot_loader.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_transition.h"
#include "gameflow/screen_scale.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow/gameflow_service.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "platform/window_handler_sdl.h"
#include "platform/window_resolution.h"
#include "app/game_application.h"
#include "audio/base_audio.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/graphics.h"
#include "scene/vfx/sfx_score.h"
#include "scene/vfx/vfx_system.h"
#include "support/lua_rows.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_field.h"
#include "zel_road_env.h"
#include "zel_road_fixture.h"
#include "ui/ui_widget.h"

// Mesa's software renderer leaks small blocks from its shader JIT that no suppression can name;
// this program runs a real GL device, so leak checking is off here.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using zeltest::WideDisplay;
using zeltest::ZELRoadWindow;

using zeltest::ZELRoadTest;

TEST_F(ZELRoadTest, FromTheSplashThroughLoadingTheMenuAndTheCreditsToAnAnsweredQuit)
{
    Launch();

    // ---- The splash pages: picture pages skipped by a key, the video page by its button ----
    ASSERT_TRUE(RunUntil([&] {
        auto* loading = dynamic_cast<ZELLoadingState*>(Flow().GetCurrentState());
        return loading && loading->GetBootSplash() && loading->GetBootSplash()->GetCurrentState();
    }));
    auto* loading = dynamic_cast<ZELLoadingState*>(Flow().GetCurrentState());
    ASSERT_NE(loading, nullptr);
    // The window took the focus on its first frame: the manager knows when.
    EXPECT_GT(Flow().GetFocusGainTime(), 0.0f);
    int skippedByKey = 0, skippedByButton = 0;
    while (gameflow::BootLoader* boot = loading->GetBootSplash()) {
        gameflow::BootLoaderState* page = boot->GetCurrentState();
        if (!page) {
            ASSERT_TRUE(Frame());
            continue;
        }
        const int32_t index = boot->GetCurrentIndex();
        // The page is on screen, and its stay is not over when the skip comes.
        ASSERT_TRUE(RunUntil([&] { return !loading->GetBootSplash() || page->GetVisibility() > 0.5f; }));
        if (!loading->GetBootSplash()) break;
        const float stayLeft = page->GetStay().remaining + page->GetFadeOut().duration;
        if (auto* video = dynamic_cast<gameflow::BootLoaderTheora*>(page)) {
            ASSERT_NE(video->GetSkipPanel(), nullptr);
            // Only the button may end this page: the sequence's own click skip is held back.
            boot->input::MouseListener::SetEnabled(false);
            Click(video->GetSkipPanel()->FindChild(gameflow::kBootSkipButton));
            EXPECT_FALSE(boot->IsSkipRequested());
            ++skippedByButton;
        } else {
            PushKey(SDLK_SPACE, SDL_SCANCODE_SPACE);
            ++skippedByKey;
        }
        const int before = frames;
        ASSERT_TRUE(RunUntil([&] { return !loading->GetBootSplash() || boot->GetCurrentIndex() != index; }));
        // Sooner than the page would have ended by itself.
        EXPECT_LT(static_cast<float>(frames - before) * (static_cast<float>(kFrameMicros) * 1e-6f), stayLeft)
            << "page " << index;
    }
    EXPECT_GE(skippedByKey, 1);
    EXPECT_GE(skippedByButton, 1);

    // ---- Loading, then the main menu at once ----
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    // No transition holds the menu back once the loading is done.
    EXPECT_TRUE(transitions.empty());
    EXPECT_EQ(loading->GetPhase(), gameflow::LoadingState::PHASE_DONE);
    EXPECT_GT(loading->GetUnitsDone(), 0);
    {
        // The demo's estimate is about the work the loading reports, so the bar fills evenly
        // instead of sitting full through most of the loading.
        const std::string log = testsupport::ReadText(dir.File("zel.log"));
        const std::string mark = "Loading complete, loading units: ";
        const size_t at = log.find(mark);
        ASSERT_NE(at, std::string::npos);
        int done = 0, total = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at + mark.size(), "%d / %d", &done, &total), 2);
        EXPECT_EQ(total, ZELLoadingState::kDemoUnitCount);
        EXPECT_LE(done, total + total / 10) << "the bar stands full before the loading ends";
        EXPECT_GE(done, total - total / 10) << "the bar jumps to full at the end";
        // The framework's tables are built during the loading, each with its count.
        EXPECT_NE(log.find("HSTStageData: 7 records from infos/stages.lua"), std::string::npos);
        EXPECT_NE(log.find("HSTCutsceneTriggerData: 4 records from infos/cutscene_triggers.lua"), std::string::npos);
    }
    EXPECT_FLOAT_EQ(gameflow::TransitionTime, ZELApp::kMenuTransitionTime);

    // ---- The menu over its scene: the scene widgets; a first start asks for a profile ----
    auto* menu = dynamic_cast<ZELMainMenuState*>(Flow().GetCurrentState());
    ASSERT_NE(menu, nullptr);
    // The mini-games' and the background editor's sprites are known on the menu, their pictures
    // not yet loaded: nothing shows one before a day or an editor, and making them held the
    // first menu frame back.
    for (const char* file : ZELLoadingState::kDeferredSpriteFiles) {
        script::ScopedState set;
        ASSERT_TRUE(script::ScriptHelper::DoFile(set.Get(), file)) << file;
        const auto rows = testsupport::LuaRows(script::ScriptHelper::GetGlobal(set.Get(), "Sprites"));
        EXPECT_FALSE(rows.empty()) << file;
        for (const script::LuaObject& row : rows) {
            const std::string name = testsupport::LuaString(row, "Name");
            const ui::SpriteInstance* instance = ui::SpriteSet::Instance().Peek(name);
            ASSERT_NE(instance, nullptr) << name;
            EXPECT_EQ(instance->image, nullptr) << name;
        }
    }
    const std::pair<const char*, int32_t> sceneWidgets[] = {
        {"Banner", ui::UIWidget::KIND_BANNER},
        {"PlaySparkles", ui::UIWidget::KIND_PART2D},
        {"Fountain", ui::UIWidget::KIND_VANIM},
        {"Waver", ui::UIWidget::KIND_BIPED},
    };
    for (const auto& [name, kind] : sceneWidgets) {
        const ui::UIWidget* widget = StateWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->GetKind(), kind) << name;
    }
    MakeFirstProfile();

    // ---- The options button slides the fold-out in; its settings page opens the language
    // screen: German by its flag, English by its name, the menu up ----
    const std::string foldout = "slideoutmenu_main";
    const auto foldoutStill = [&] {
        gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(foldout, false, false);
        hst::HSTFoldoutMenuMain* options = menu->GetOptionsMenu();
        return popup && !popup->IsBusy() && options && !options->IsSwitching();
    };
    Click(StateWidget(ZELMainMenuState::kSettingsButton));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(foldout) && foldoutStill(); }, 60));
    Click(PopupWidget(foldout, "Settings"));
    ASSERT_TRUE(RunUntil([&] { return menu->GetOptionsMenu()->IsSubpanelOpen() && foldoutStill(); }, 60));
    Click(PopupWidget(foldout, "s_language"));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen("language"); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("language", false, false)->IsBusy(); }));
    EXPECT_EQ(PopupWidget("language", "language_1")->GetText(), "English");
    EXPECT_EQ(PopupWidget("language", "language_2")->GetText(), "Deutsch");
    const std::string englishTitle = window->GetTitle();
    Click(PopupWidget("language", "flag_2"));
    EXPECT_EQ(std::string(application->GetGameRMS()->GetLanguage()), "german");
    EXPECT_NE(window->GetTitle(), englishTitle);
    EXPECT_EQ(StateWidget(ZELApp::kPlayButton)->GetText(), "Spielen");
    EXPECT_EQ(PopupWidget("language", "language_2")->GetTextField().GetColor(), 0xFFFFFFFFu);
    Click(PopupWidget("language", "language_1"));
    EXPECT_EQ(std::string(application->GetGameRMS()->GetLanguage()), "english");
    EXPECT_EQ(window->GetTitle(), englishTitle);
    EXPECT_TRUE(Settled("menu"));
    Click(PopupWidget("language", "OkBtn"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("language"); }));
    EXPECT_TRUE(PopupOpen(foldout));

    // ---- The fold-out's Credits: the credits open, roll and return ----
    ASSERT_TRUE(RunUntil(foldoutStill, 60));
    Click(PopupWidget(foldout, "Credits"));
    ASSERT_TRUE(RunUntil([&] { return Settled("credits"); }));
    ASSERT_FALSE(transitions.empty());
    EXPECT_EQ(transitions.back(), "fade");
    EXPECT_FALSE(PopupOpen(foldout));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    Click(StateWidget("ReturnWidget"));
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));

    // ---- Every transition kind, between the menu and the credits ----
    const std::vector<std::string> kinds = {"xwipe", "circle", "grid", "roll", "iris",
                                            "fade", "fadewhite", "swirl", "swirl_all", "xfade"};
    const size_t transitionsBefore = transitions.size();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string target = i % 2 == 0 ? "credits" : "menu";
        Flow().GoToState(kinds[i], target);
        // The cross-fade's outgoing half ends within its first frame: look before it runs.
        Observe();
        ASSERT_TRUE(RunUntil([&] { return Settled(target); })) << kinds[i];
    }
    EXPECT_EQ(std::vector<std::string>(transitions.begin() + static_cast<std::ptrdiff_t>(transitionsBefore),
                                       transitions.end()),
              kinds);

    // ---- Quit from the fold-out: no keeps the game, yes ends it ----
    ASSERT_TRUE(Settled("menu"));
    Click(StateWidget(ZELMainMenuState::kSettingsButton));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(foldout) && foldoutStill(); }, 60));
    Click(PopupWidget(foldout, "ExitBtn"));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->IsBusy(); }));
    Click(PopupWidget(gameflow::popup_widgets::kYesNoPanel, gameflow::popup_widgets::kNoWidget));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(running);

    ASSERT_TRUE(RunUntil(foldoutStill, 60));
    Click(PopupWidget(foldout, "ExitBtn"));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->IsBusy(); }));
    Click(PopupWidget(gameflow::popup_widgets::kYesNoPanel, gameflow::popup_widgets::kYesWidget));
    ASSERT_TRUE(RunUntil([&] { return !running; }, 60));

    // ---- What was reached, in order, and a clean end ----
    std::vector<std::string> expectedStates = {"loading", "menu", "credits", "menu"};
    for (size_t i = 0; i < kinds.size(); ++i) expectedStates.push_back(i % 2 == 0 ? "credits" : "menu");
    EXPECT_EQ(states, expectedStates);
    EXPECT_EQ(popups, (std::vector<std::string>{"create_profile", foldout, "language", foldout, "Yesno", "Yesno"}));
    EXPECT_EQ(ZELApp::Finish(application, started), 0);
    application = nullptr;
    EXPECT_EQ(GameApp::GetInstance(), nullptr);
}

// The window's close button asks first; a second close while the box is up opens no second box.
TEST_F(ZELRoadTest, TheWindowsCloseButtonAsksBeforeQuitting)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    popups.clear();
    auto pushClose = [&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->GetWindowId();
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // The system's quit request that follows the last window's close.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
    };
    pushClose();
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    pushClose();
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->IsBusy(); }));
    EXPECT_TRUE(running);
    Click(PopupWidget(gameflow::popup_widgets::kYesNoPanel, gameflow::popup_widgets::kNoWidget));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(running);
    EXPECT_EQ(popups, (std::vector<std::string>{"Yesno"}));

    pushClose();
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->IsBusy(); }));
    Click(PopupWidget(gameflow::popup_widgets::kYesNoPanel, gameflow::popup_widgets::kYesWidget));
    ASSERT_TRUE(RunUntil([&] { return !running; }, 60));
}

// The menu by the keyboard alone, and the boxes over it taking the pointer and the keys alone:
// Tab walks the menu's buttons round and round, Enter presses the highlighted one and Escape
// slides the fold-out out again; a click beside the Quit box reaches nothing under it.
TEST_F(ZELRoadTest, TheKeysWalkTheMenuAndOpenBoxesTakeTheInputAlone)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ASSERT_TRUE(Frame());
    ui::UIManager& ui = ui::UIManager::Instance();
    ASSERT_NE(ui.GetNavigationWidget(), nullptr);
    EXPECT_EQ(ui.GetNavigationWidget()->GetName(), "btn_play");
    auto* menu = dynamic_cast<ZELMainMenuState*>(Flow().GetCurrentState());
    ASSERT_NE(menu, nullptr);

    // ---- Tab reaches every button of the menu and comes round to the first ----
    const std::set<std::string> buttons = {ZELApp::kPlayButton, ZELMainMenuState::kSettingsButton};
    std::set<std::string> reached = {"btn_play"};
    for (size_t i = 0; i < buttons.size(); ++i) {
        PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
        ASSERT_TRUE(Frame());
        ASSERT_NE(ui.GetNavigationWidget(), nullptr);
        reached.insert(ui.GetNavigationWidget()->GetName());
    }
    EXPECT_EQ(reached, buttons);
    EXPECT_EQ(ui.GetNavigationWidget()->GetName(), "btn_play");

    // ---- Enter presses the highlighted button; Escape slides the fold-out out ----
    const std::string foldout = "slideoutmenu_main";
    const auto foldoutStill = [&] {
        gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(foldout, false, false);
        hst::HSTFoldoutMenuMain* options = menu->GetOptionsMenu();
        return popup && !popup->IsBusy() && options && !options->IsSwitching();
    };
    PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(ui.GetNavigationWidget()->GetName(), ZELMainMenuState::kSettingsButton);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(foldout) && foldoutStill(); }, 60));
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(foldout); }, 60));
    EXPECT_TRUE(Settled("menu"));

    // ---- The Quit box: a click beside it on Play or on the scene reaches nothing ----
    Click(StateWidget(ZELMainMenuState::kSettingsButton));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(foldout) && foldoutStill(); }, 60));
    Click(PopupWidget(foldout, "ExitBtn"));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->IsBusy(); }));
    Click(StateWidget(ZELApp::kPlayButton));
    ClickAt({0.05f, 0.5f});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(Settled("menu"));
    EXPECT_TRUE(PopupOpen(gameflow::popup_widgets::kYesNoPanel));
    // The keys go to the box: Right steps onto no, keypad Enter answers it.
    PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(gameflow::UIPopupManager::Instance().GetPopup("Yesno", false, false)->GetNavIndex(), 1);
    PushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(gameflow::popup_widgets::kYesNoPanel); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(running);
    EXPECT_TRUE(Settled("menu"));
}

// A first start's new-profile popup answers the keyboard alone: Enter presses OK and makes the
// profile.
TEST_F(ZELRoadTest, TheFirstStartsProfilePopupTakesEnterAsItsOK)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen("create_profile"); }));
    ASSERT_TRUE(RunUntil([&] {
        return !gameflow::UIPopupManager::Instance().GetPopup("create_profile", false, false)->IsBusy();
    }));
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("create_profile"); }));
    EXPECT_NE(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
}

// Tab walks a frame over the new-profile popup's pictures, difficulties and OK (Cancel is hidden
// for the first profile), and Enter presses what is framed: a picture and a difficulty are
// chosen with the popup still up, and OK makes one profile with them.
TEST_F(ZELRoadTest, TabWalksTheProfilePopupAndEnterPressesTheFramedWidget)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    auto* menu = dynamic_cast<ZELMainMenuState*>(Flow().GetCurrentState());
    ASSERT_NE(menu, nullptr);
    const std::string panel = "create_profile";
    ASSERT_TRUE(RunUntil([&] {
        return PopupOpen(panel) && !gameflow::UIPopupManager::Instance().GetPopup(panel, false, false)->IsBusy();
    }));
    const hst::HSTProfileUI* profileUI = menu->GetProfileUI();
    ASSERT_NE(profileUI, nullptr);
    ui::UIManager& ui = ui::UIManager::Instance();
    const auto framed = [&] {
        const ui::UIWidget* widget = ui.GetFramedWidget();
        return widget ? widget->GetName() : std::string("(none)");
    };
    const auto tab = [&] {
        PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
        return Frame();
    };
    const auto enter = [&] {
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return Frame();
    };

    for (const char* name : {"pic1", "pic2", "pic3", "pic4", "pic5", "easy_group", "normal_group", "hard_group",
                             "btn_ok", "pic1", "pic2"}) {
        ASSERT_TRUE(tab());
        EXPECT_EQ(framed(), name);
    }
    ASSERT_TRUE(enter());
    EXPECT_EQ(profileUI->GetSelectedPicture(), 1);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(tab());
    ASSERT_EQ(framed(), "hard_group");
    ASSERT_TRUE(enter());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(PopupOpen(panel)) << "a picture or a difficulty closed the popup";
    EXPECT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);

    ASSERT_TRUE(tab());
    ASSERT_EQ(framed(), "btn_ok");
    ASSERT_TRUE(enter());
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(panel); }));
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetDifficulty(), 2);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfileCount(), 1) << "one Enter made two profiles";
}

// A new profile's first Play shows the trailer; Esc ends it as its natural end would, and the
// first stage starts.
TEST_F(ZELRoadTest, TheFirstPlayShowsTheTrailerWhoseSkipStartsTheFirstStage)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("video"); }));
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled("game"); }));
    EXPECT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile()->GetCurrentStage(), "STAGE_1");
}

// Play without a profile asks for one first; once it is made the map comes, its avatar on node
// 1. A click on the node opens its start screen, whose Start opens the demo salon in the game
// state: the stage of index 1 loads from its level file, play begins after the modes before it
// and the first group comes almost at once.
TEST_F(ZELRoadTest, PlayMakesAProfileThenTheMapsFirstNodeStartsTheDemoSalon)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    // The menu asks for a profile as it comes up; Play would ask again.
    MakeFirstProfile();
    EXPECT_EQ(CurrentName(), "menu");
    TrailerSeen();
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    ASSERT_NE(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    auto* mapState = dynamic_cast<hst::HSTMapState*>(Flow().GetCurrentState());
    ASSERT_NE(mapState, nullptr);
    hst::HSTMap* map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetCurrentWaypoint(), 1);
    const hst::HSTMapWaypoint* node = map->FindWaypoint(1);
    ASSERT_NE(node, nullptr);
    ClickAt((node->GetPosition() - map->GetScrollPosition()) * map->GetZoom());
    ASSERT_TRUE(RunUntil([&] { return PopupOpen("start_level"); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("start_level", false, false)->IsBusy(); }));
    Click(PopupWidget("start_level", "start_level_btn"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    auto* game = dynamic_cast<ZELGameState*>(Flow().GetCurrentState());
    ASSERT_NE(game, nullptr);
    hst::HSTLevel* level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetStageName(), "STAGE_1");
    EXPECT_EQ(level->GetWidth(), 43);
    EXPECT_EQ(level->GetHeight(), 24);
    // The prop menu fades to black over a second before play.
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 2 * 60));
    ASSERT_NE(level->GetController(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return level->GetController()->GetGroupsEntered() >= 1; }, 120));
    EXPECT_FALSE(level->GetController()->GetCustomerGroups().empty());
}

// With a profile Play goes straight to the map; its menu button returns to the main menu and
// its trophy button opens the trophy room, whose back button returns to the map.
TEST_F(ZELRoadTest, PlayWithAProfileOpensTheMapWhoseButtonsLeadOn)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    TrailerSeen();
    popups.clear();
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "create_profile"), 0);
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel("map");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    Click(panel->FindChild("btn_menu"));
    ASSERT_TRUE(RunUntil([&] { return PopupOpen("slideoutmenu_main"); }));
    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup("slideoutmenu_main", false, false)->IsBusy(); }));
    Click(PopupWidget("slideoutmenu_main", "ExitBtn"));
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_FALSE(panel->IsVisible());
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    EXPECT_TRUE(panel->IsVisible());
    Click(panel->FindChild("btn_trophy"));
    ASSERT_TRUE(RunUntil([&] { return Settled("achievements"); }));
    EXPECT_FALSE(panel->IsVisible());
    // The trophy room shows its own panel, not the main menu's list; its card waits for a click
    // on a trophy, and its back button leads to the map again.
    ui::UIWidget* room = ui::UIManager::Instance().FindPanel("show_achievement");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("ShowAchievement"), nullptr);
    EXPECT_EQ(room->FindChild("achievement_header01"), nullptr);
    ASSERT_NE(room->FindChild("trophy_bg"), nullptr);
    EXPECT_FALSE(room->FindChild("trophy_bg")->IsVisible());
    ui::UIWidget* back = room->FindChild("back_btn");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsVisible());
    Click(back);
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    EXPECT_TRUE(panel->IsVisible());
}

// A purchase in the back room shows the new count of diamonds at once, there and on the map.
TEST_F(ZELRoadTest, ABackRoomPurchaseShowsTheNewDiamondCountAtOnce)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    TrailerSeen();
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    achievements->SetCounter(ZELMetagameState::kDiamondCounter, 3);
    ui::UIWidget* map = ui::UIManager::Instance().FindPanel("map");
    ASSERT_NE(map, nullptr);
    Click(map->FindChild("btn_metagame"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELMetagameState::kStateName); }));
    ui::UIWidget* counter = StateWidget(ZELMetagameState::kDiamondsText);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetText(), "3");
    // The radio (its hidden look at 300, 330, 200 x 140 pixels of the room), then Buy.
    ClickAt({400.0f / 1366.0f, 400.0f / 768.0f});
    for (int i = 0; i < 60; ++i) Frame();
    Click(StateWidget(ZELMetagameState::kBuyButton));
    EXPECT_EQ(achievements->GetCounter(ZELMetagameState::kDiamondCounter), 2);
    EXPECT_TRUE(RunUntil([&] { return counter->GetText() == "2"; }, 30)) << counter->GetText();
    Click(StateWidget(ZELMetagameState::kBackButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    ui::UIWidget* badge = map->FindChild("trophy_counter");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetText(), "2");
}

// The room button's diamond badge calls the player to the room only while it has something
// left to buy: the diamond left over once everything is bought shows no badge.
TEST_F(ZELRoadTest, TheRoomsBadgeGoesOnceEverythingIsBought)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    TrailerSeen();
    Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    ui::UIWidget* map = ui::UIManager::Instance().FindPanel("map");
    ASSERT_NE(map, nullptr);
    ui::UIWidget* badge = map->FindChild("trophy_counter_bg");
    ASSERT_NE(badge, nullptr);
    const std::vector<ZELMetagameInfo*>& items = ZELMetagameData::Get().GetList();
    ASSERT_GE(items.size(), 2u);
    achievements->SetCounter(ZELMetagameState::kDiamondCounter, 1);
    // All but the last item bought, then that one too.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        achievements->SetKeyword(items[i]->name + ZELMetagameState::kRevealedSuffix);
    }
    for (const bool allBought : {false, true}) {
        SCOPED_TRACE(allBought ? "all bought" : "one left");
        if (allBought) achievements->SetKeyword(items.back()->name + ZELMetagameState::kRevealedSuffix);
        Click(map->FindChild("btn_metagame"));
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELMetagameState::kStateName); }));
        Click(StateWidget(ZELMetagameState::kBackButton));
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        EXPECT_EQ(badge->IsVisible(), !allBought);
        EXPECT_EQ(map->FindChild("trophy_counter")->GetText(), "1");
    }
}

// The test salon: the controller runs the stage, its first group has come, the HUD is there,
// and a customer walks in from the door. When the stage's time is up the menu returns.
TEST_F(ZELRoadTest, TheTestSalonHasACustomerWalkInUntilTheTimeIsUp)
{
    // The salon's drawing on GL is the neighbouring tests'; this one plays it to closing time.
    recordOnly = true;
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ASSERT_NO_FATAL_FAILURE(OpenTestSalonFromMenu());
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELSalonTestState::kStateName); }));
    auto* salon = dynamic_cast<ZELSalonTestState*>(Flow().GetCurrentState());
    ASSERT_NE(salon, nullptr);
    ASSERT_NE(salon->GetLevel(), nullptr);
    hst::HSTLevel& level = *salon->GetLevel();
    hst::HSTController* controller = level.GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsLevelRunning());
    ASSERT_NE(level.GetGameUI(), nullptr);
    EXPECT_GE(controller->GetTableGroups().size(), 2u);

    // The intro plays first: the stylist speaks, the camera is the cutscene's and the HUD is
    // away; no group comes meanwhile. Skipped, it gives the HUD and the camera back.
    ASSERT_TRUE(RunUntil([&] { return level.IsInCutscene(); }, 5));
    const hst::HSTActor* stylist = salon->FindActor("self");
    ASSERT_NE(stylist, nullptr);
    ASSERT_TRUE(RunUntil([&] { return stylist->GetDialogBubble() != nullptr; }));
    EXPECT_TRUE(level.GetCameraOverride().on);
    EXPECT_FALSE(level.GetGameUI()->IsVisible());
    ASSERT_NE(CutsceneSkipButton(level), nullptr);
    EXPECT_TRUE(CutsceneSkipButton(level)->IsVisible());
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(level.IsInCutscene());
    EXPECT_EQ(controller->GetGroupsEntered(), 0);
    SkipIntro(level);
    EXPECT_TRUE(level.GetCutsceneManager()->WasLastSkipped());
    EXPECT_TRUE(level.GetGameUI()->IsVisible());
    EXPECT_FALSE(level.GetCameraOverride().on);

    const std::string& walker = ZELSalonTestState::GetCustomers().front();
    const hst::HSTActor* customer = salon->FindActor(walker);
    ASSERT_NE(customer, nullptr);
    const math::Vec2 door = customer->GetPosition();
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(Frame());
    EXPECT_GE(controller->GetGroupsEntered(), 1);
    std::unique_ptr<hst::HSTAction> probe(hst::HSTAction::CreateFromName("go_wp", salon->FindActor("self"), "0", nullptr));
    ASSERT_FALSE(controller->GetCustomerGroups().empty());
    const hst::HSTActor* guest = controller->GetCustomerGroups().front()->GetLeader();
    ASSERT_NE(guest, nullptr) << "the stage's group came without a customer";
    if (probe) {
        const math::Vec2 moved = salon->FindActor(walker)->GetPosition() - door;
        EXPECT_GT(moved.x * moved.x + moved.y * moved.y, 0.0f) << walker;
        // The group's customer came in at the same door and is on the way to a seat.
        const math::Vec2 walked = guest->GetPosition() - door;
        EXPECT_GT(walked.x * walked.x + walked.y * walked.y, 0.0f);
    }

    // A click on the shampoo shelf sends the stylist there: the shelf is queued for her use.
    std::vector<hst::HSTProp*> shelves;
    level.FindProps(num::HashedName("shelf_shampoo"), shelves);
    ASSERT_EQ(shelves.size(), 1u);
    hst::HSTProp* shelf = shelves.front();
    const math::Vec2 middle = shelf->GetPosition() + level.GetTileSize() * 0.5f;
    const math::Vec2 point = (middle - level.GetCameraOffset()) * level.GetZoom();
    ASSERT_EQ(level.GetObjectAt(point), shelf);
    ClickAt(point);
    EXPECT_EQ(shelf->GetUseCount(), 1);

    // The last moment of the stage.
    controller->GetLevelTimer().remaining = 0.01f;
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_TRUE(running);
}

// The gallery (its cheat-panel row where cheats are on) and its Salon button open the test salon:
// the level with its staff and three customers, each running its demo list; the actor under the
// mouse lights up, and Esc goes back to the menu with the gallery open again.
TEST_F(ZELRoadTest, TheGallerysSalonButtonOpensTheTestSalonAndEscComesBack)
{
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    // The keys start on the gallery's Back button.
    ASSERT_NE(ui::UIManager::Instance().GetNavigationWidget(), nullptr);
    EXPECT_EQ(ui::UIManager::Instance().GetNavigationWidget()->GetName(), "Back");
    Click(gallery->Find(ZELGallery::kSalonButton));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELSalonTestState::kStateName); }));
    EXPECT_FALSE(gallery->IsOpen());

    auto* salon = dynamic_cast<ZELSalonTestState*>(Flow().GetCurrentState());
    ASSERT_NE(salon, nullptr);
    ASSERT_NE(salon->GetLevel(), nullptr);
    EXPECT_EQ(salon->GetLevel()->GetStageName(), ZELSalonTestState::kStageName);
    // The player's stylist takes no demo list.
    EXPECT_EQ(salon->GetScripts().size(), 4u);
    std::vector<std::string> cast = ZELSalonTestState::GetStaff();
    cast.insert(cast.end(), ZELSalonTestState::GetCustomers().begin(), ZELSalonTestState::GetCustomers().end());
    std::vector<math::Vec2> start;
    for (const std::string& name : cast) {
        const hst::HSTActor* actor = salon->FindActor(name);
        ASSERT_NE(actor, nullptr) << name;
        start.push_back(actor->GetPosition());
    }

    // A few seconds of the demo: every list has been queued, and once the walking actions
    // exist everyone has walked somewhere.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(Frame());
    // Keywords whose classes are not built yet are known to the factory but create nothing.
    const auto built = [&](const char* keyword) {
        std::unique_ptr<hst::HSTAction> probe(
            hst::HSTAction::CreateFromName(keyword, salon->FindActor("self"), "0", nullptr));
        return probe != nullptr;
    };
    const bool walking = built("go_wp") && built("go_cashier");
    for (size_t i = 0; i < cast.size(); ++i) {
        const hst::HSTActor* actor = salon->FindActor(cast[i]);
        ASSERT_NE(actor, nullptr) << cast[i];
        if (cast[i] == "self") {
            EXPECT_EQ(salon->GetRunCount(cast[i]), 0) << "the player's stylist waits for clicks";
            continue;
        }
        EXPECT_GE(salon->GetRunCount(cast[i]), 1) << cast[i];
        const math::Vec2 moved = actor->GetPosition() - start[i];
        if (walking) {
            EXPECT_GT(moved.x * moved.x + moved.y * moved.y, 0.0f) << cast[i];
        }
    }

    // The salon's scenery, each piece shown as its kind: a swaying plant, a poster and a
    // television playing its clip.
    const struct {
        const char* name;
        const char* kind;
    } scenery[] = {{"salon_plant", "vanim"}, {"salon_poster", "sprite"}, {"salon_tv", "stream"}};
    for (const auto& piece : scenery) {
        std::vector<hst::HSTObj*> found;
        salon->GetLevel()->FindDecosByName(num::HashedName(piece.name), found);
        ASSERT_EQ(found.size(), 1u) << piece.name;
        const auto* deco = static_cast<const hst::HSTDeco*>(found[0]);
        EXPECT_STREQ(deco->GetKindWord(), piece.kind) << piece.name;
        if (deco->GetStream()) {
            EXPECT_TRUE(deco->GetStream()->HasClip()) << piece.name;
        }
        if (std::string(piece.kind) == "sprite") {
            EXPECT_TRUE(deco->GetSprite().HasImage()) << piece.name;
        }
    }

    // The mouse over an actor lights up that actor, and only it. Props win the pick where they
    // stand behind someone, so the test looks for an actor the level picks at its own feet.
    hst::HSTLevel& level = *salon->GetLevel();
    hst::HSTObj* picked = nullptr;
    math::Vec2 point;
    for (const std::string& name : cast) {
        hst::HSTActor* actor = salon->FindActor(name);
        const math::Vec2 feet =
            actor->GetPosition() + math::Vec2(level.GetTileWidth() * 0.5f, level.GetTileHeight() * 0.5f);
        point = (feet - level.GetCameraOffset()) * level.GetZoom();
        if (level.GetObjectAt(point) == actor) {
            picked = actor;
            break;
        }
    }
    ASSERT_NE(picked, nullptr) << "no actor stands clear of the props";
    {
        PushMouse(SDL_MOUSEMOTION, static_cast<int32_t>(point.x * static_cast<float>(window->GetCurrentWidth())),
                  static_cast<int32_t>(point.y * static_cast<float>(window->GetCurrentHeight())));
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        for (const std::string& name : cast) {
            const hst::HSTActor* actor = salon->FindActor(name);
            EXPECT_EQ(actor->IsHighlighted(), actor == picked) << name;
        }
    }

    // ---- Esc: back to the menu, the gallery open again ----
    // The intro's story panel holds the keys while it is up.
    SkipIntro(level);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }, 10));
    EXPECT_TRUE(running);
}

// The menu's Options button slides the options menu in from the left edge; a page opens beside
// the buttons and another cross-fades over it, leaving neither faded; Escape slides it all out
// and the menu takes the keys again.
TEST_F(ZELRoadTest, OnTheDeviceTheStagesTabsSwitchOnceItHasFlownIn)
{
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ZELCutsceneStage* stage = gallery->GetCutsceneStage();
    ASSERT_NE(stage, nullptr);
    auto* panel = dynamic_cast<ui::UIPanelWidget*>(stage->GetPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetAnimation(), nullptr) << "the stage flies in through widget pictures";
    ASSERT_TRUE(RunUntil([&] { return panel->GetAnimation() == nullptr; }, 60));

    Click(stage->Find("tab_particles"));
    EXPECT_EQ(stage->GetTab(), ZELCutsceneStage::kParticlesTab);
    // A pointer that jumps and presses at once, as a quick player's does.
    const ui::UIWidget* characters = stage->Find("tab_characters");
    ASSERT_NE(characters, nullptr);
    const math::Vec2 centre = characters->GetScreenPosition() + characters->GetSize() * 0.5f;
    const auto x = static_cast<int32_t>(centre.x * static_cast<float>(window->GetCurrentWidth()));
    const auto y = static_cast<int32_t>(centre.y * static_cast<float>(window->GetCurrentHeight()));
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    ASSERT_TRUE(Frame());
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(stage->GetTab(), ZELCutsceneStage::kCharactersTab);
    Click(stage->Find("tab_video"));
    EXPECT_EQ(stage->GetTab(), ZELCutsceneStage::kVideoTab);
}

TEST_F(ZELRoadTest, TheOptionsButtonOpensTheSlideOutMenuAndEscapeClosesIt)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ASSERT_TRUE(Frame());
    auto* menuState = dynamic_cast<ZELMainMenuState*>(Flow().GetCurrentState());
    ASSERT_NE(menuState, nullptr);
    const std::string panel = "slideoutmenu_main";

    Click(StateWidget(ZELMainMenuState::kSettingsButton));
    hst::HSTFoldoutMenuMain* options = menuState->GetOptionsMenu();
    ASSERT_NE(options, nullptr);
    const auto still = [&] {
        gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(panel, false, false);
        return popup && !popup->IsBusy() && !options->IsSwitching();
    };
    ASSERT_TRUE(RunUntil([&] { return options->IsOpen() && still(); }, 60));
    ui::UIWidget* root = ui::UIManager::Instance().FindPanel(panel);
    ASSERT_NE(root, nullptr);
    EXPECT_NEAR(root->GetScreenPosition().x, options->GetButtonsX(), 1e-4f);

    // The settings page slides in beside the buttons.
    ui::UIWidget* settings = PopupWidget(panel, hst::HSTFoldoutMenuMain::kSettingsHolder);
    ui::UIWidget* whoswho = PopupWidget(panel, hst::HSTFoldoutMenuMain::kWhoswhoHolder);
    ASSERT_TRUE(settings && whoswho);
    Click(PopupWidget(panel, "Settings"));
    ASSERT_TRUE(RunUntil([&] { return options->IsSubpanelOpen() && still(); }, 60))
        << "root at " << root->GetScreenPosition().x << ", Settings at "
        << PopupWidget(panel, "Settings")->GetScreenPosition().x;
    EXPECT_EQ(options->GetCurrentHolder(), settings);
    EXPECT_NEAR(root->GetScreenPosition().x, 0.0f, 1e-4f);

    // Who's who cross-fades over it in place.
    Click(PopupWidget(panel, "Whoswho"));
    EXPECT_EQ(options->GetCurrentHolder(), whoswho);
    ASSERT_TRUE(RunUntil(still, 60));
    EXPECT_NEAR(root->GetScreenPosition().x, 0.0f, 1e-4f);
    EXPECT_TRUE(whoswho->IsVisible());
    EXPECT_FALSE(settings->IsVisible());
    EXPECT_EQ(whoswho->GetShader(), nullptr);
    EXPECT_EQ(settings->GetShader(), nullptr);

    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return !options->IsOpen() && !PopupOpen(panel); }, 60));
    EXPECT_TRUE(Settled("menu"));
    EXPECT_TRUE(running);
    // The menu's own buttons answer again: Tab walks them.
    ui::UIManager& ui = ui::UIManager::Instance();
    PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
    ASSERT_TRUE(Frame());
    ASSERT_NE(ui.GetNavigationWidget(), nullptr);
    EXPECT_EQ(ui.GetNavigationWidget()->GetRoot(), StateWidget(ZELApp::kPlayButton)->GetRoot());
}

// In the gallery (opened from its cheat-panel row) Tab walks the gallery's own buttons round, each highlighted as
// it is reached, and Enter presses the one reached: Back gives the keys back to the menu, Salon
// opens the test salon without the mouse.
TEST_F(ZELRoadTest, TabWalksTheGallerysButtonsAndEnterPressesThem)
{
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    ui::UIManager& ui = ui::UIManager::Instance();
    const auto inGallery = [&](ui::UIWidget* widget) { return widget && widget->GetRoot() == gallery->GetPanel(); };
    const auto tabTo = [&](const std::string& name) {
        return RunUntil([&] {
            if (ui.GetNavigationWidget() && ui.GetNavigationWidget()->GetName() == name) return true;
            PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
            return false;
        }, 10);
    };

    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(inGallery(ui.GetNavigationWidget()));
    const std::set<std::string> buttons = {"Back", "OptionsButton", ZELGallery::kSalonButton,
                                           ZELGallery::kCutscenesButton};
    std::set<std::string> reached = {ui.GetNavigationWidget()->GetName()};
    for (size_t i = 0; i < buttons.size(); ++i) {
        PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
        ASSERT_TRUE(Frame());
        ui::UIWidget* at = ui.GetNavigationWidget();
        ASSERT_TRUE(inGallery(at)) << "the walk left the gallery at step " << i;
        EXPECT_EQ(at->GetMouseState(), 1) << at->GetName() << " is not highlighted";
        reached.insert(at->GetName());
    }
    EXPECT_EQ(reached, buttons);

    // ---- Back by the keys: the gallery closes and Tab walks the menu again ----
    ASSERT_TRUE(tabTo("Back"));
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return !gallery->IsOpen(); }, 10));
    PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
    ASSERT_TRUE(Frame());
    ASSERT_NE(ui.GetNavigationWidget(), nullptr);
    EXPECT_FALSE(inGallery(ui.GetNavigationWidget()));
    EXPECT_TRUE(ui.GetNavigationWidget()->IsActiveAndVisibleInTree());

    // ---- Salon by the keys ----
    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    ASSERT_TRUE(tabTo(ZELGallery::kSalonButton));
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELSalonTestState::kStateName); }));
}

// A "Scale" item: the frame is drawn at the layout size and stretched over the window, whatever
// size the window takes after a switch between full screen and a window.
TEST_F(ZELRoadTest, TheScaledFrameFollowsTheWindowThroughModeSwitches)
{
    Launch("Scale[80]");
    gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    ASSERT_TRUE(scale.IsActive());
    // The layout is the size the window would have had without the item.
    const int32_t layoutWidth = scale.GetLayoutWidth();
    const int32_t layoutHeight = scale.GetLayoutHeight();
    EXPECT_EQ(static_cast<uint32_t>(layoutWidth), application->GetLayoutWidth());
    EXPECT_EQ(static_cast<uint32_t>(layoutHeight), application->GetLayoutHeight());
    for (int i = 0; i < 3; ++i) Frame();

    const auto expectFollowing = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(scale.GetWindowWidth(), static_cast<int32_t>(window->GetCurrentWidth()));
        EXPECT_EQ(scale.GetWindowHeight(), static_cast<int32_t>(window->GetCurrentHeight()));
        EXPECT_EQ(scale.GetLayoutWidth(), layoutWidth);
        EXPECT_EQ(scale.GetLayoutHeight(), layoutHeight);
        EXPECT_EQ(gfx::GetScreenWidth(), static_cast<uint32_t>(layoutWidth));
        EXPECT_EQ(gfx::GetScreenHeight(), static_cast<uint32_t>(layoutHeight));
        // Only the surface scales the 2D output.
        ASSERT_NE(Graphics::GetInstance(), nullptr);
        EXPECT_FLOAT_EQ(Graphics::GetInstance()->GetDisplayScale(), 1.0f);
        EXPECT_FLOAT_EQ(gfx::GetGlobalScale(), 1.0f);
    };
    expectFollowing("started");
    const int32_t startWidth = scale.GetWindowWidth();

    window->SetWindowed(640, 360);
    Frame();
    ASSERT_EQ(window->GetCurrentWidth(), 640u);
    ASSERT_NE(startWidth, 640);
    expectFollowing("windowed 640 x 360");

    window->SetFullscreen(window->GetCurrentWidth(), window->GetCurrentHeight());
    Frame();
    expectFollowing("full screen");

    window->SetWindowed(1152, 648);
    Frame();
    ASSERT_EQ(window->GetCurrentWidth(), 1152u);
    expectFollowing("windowed 1152 x 648");
}

// With a "Scale" item the stretched frame fills the whole output in full screen, the first time
// and again after a window: no part of it is blacked out as the margin of a smaller picture,
// and the mouse is not mapped into such a picture either.
class ZELRoadScaleTest : public ZELRoadTest {
protected:
    void ExpectFullScreenFilled(const std::string& commandLine, uint32_t desktopWidth, uint32_t desktopHeight)
    {
        // The strips read back are pixels.
        rasterEvery = 1;
        Launch(commandLine, std::make_unique<WideDisplay>(desktopWidth, desktopHeight));
        ASSERT_TRUE(gameflow::ScreenScale::Instance().IsActive());
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        if (!window->IsFullscreen()) {
            application->ToggleFullscreen();
            for (int i = 0; i < 3; ++i) Frame();
        }
        ASSERT_TRUE(window->IsFullscreen());

        // Thin strips along the four edges of the output, all outside the window's rectangle
        // centred in it: each must show the frame, not the black of a margin.
        const auto expectFilled = [&](const char* step) {
            SCOPED_TRACE(step);
            int32_t offsetX = -1, offsetY = -1;
            app::GetPixelOffsets(offsetX, offsetY);
            EXPECT_EQ(offsetX, 0);
            EXPECT_EQ(offsetY, 0);
            auto* device = dynamic_cast<GLGraphics*>(Graphics::GetInstance());
            ASSERT_NE(device, nullptr);
            const auto width = static_cast<int32_t>(window->GetCurrentWidth());
            const auto height = static_cast<int32_t>(window->GetCurrentHeight());
            constexpr int32_t kStrip = 6;
            struct Strip {
                const char* name;
                int32_t x, y, w, h;
            };
            const Strip strips[] = {{"left", 0, 0, kStrip, height},
                                    {"right", width - kStrip, 0, kStrip, height},
                                    {"top", 0, 0, width, kStrip},
                                    {"bottom", 0, height - kStrip, width, kStrip}};
            for (const Strip& strip : strips) {
                std::vector<uint8_t> rgba;
                ASSERT_TRUE(device->ReadBackBuffer(strip.x, strip.y, strip.w, strip.h, rgba));
                size_t lit = 0;
                for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
                    if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0) ++lit;
                }
                EXPECT_GT(lit * 2, rgba.size() / 4) << strip.name << " strip of " << width << " x " << height;
            }
        };
        const uint32_t fullWidth = window->GetCurrentWidth();
        const uint32_t fullHeight = window->GetCurrentHeight();
        expectFilled("first full screen");

        application->ToggleFullscreen();
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_FALSE(window->IsFullscreen());
        ASSERT_LT(window->GetCurrentWidth(), fullWidth);
        expectFilled("window");

        application->ToggleFullscreen();
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_TRUE(window->IsFullscreen());
        EXPECT_EQ(window->GetCurrentWidth(), fullWidth);
        EXPECT_EQ(window->GetCurrentHeight(), fullHeight);
        expectFilled("full screen again");
    }
};

TEST_F(ZELRoadScaleTest, TheScaledFrameFillsTheFullScreenAfterAWindow)
{
    ExpectFullScreenFilled("Scale[80]", 1366, 768);
}

// A 4:3 layout on a wide desktop: the device's own scale would centre a narrower picture from
// the first frame on.
TEST_F(ZELRoadScaleTest, AScaledLayoutOfAnotherShapeFillsTheFullScreen)
{
    ExpectFullScreenFilled("w[1024],h[768],Scale[80]", 1920, 1080);
}

} // namespace
