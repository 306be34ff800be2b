// The fixture of the game's road tests: the whole application on SDL's offscreen window and
// the GL device, an injected clock stepped a frame at a time, pushed mouse and key events, and
// the states, popups and transitions the road passed through.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../hst/interface/hst_answering_game_ui.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_game_ui.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/recording_graphics.h"
#include "game/dev/zel_gallery.h"
#include "game/dev/zel_salon_test_state.h"
#include "game/rules/zel_upgrade_progress.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_transition.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "hst/world/hst_action_factory.h"
#include "hst/world/hst_cutscene.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/data/hst_profile.h"
#include "hst/level/hst_prop_action.h"
#include "hst/data/hst_save_data.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "zel_road_env.h"

namespace zeltest {

class ZELRoadTest : public ::testing::Test {
protected:
    static constexpr uint64_t kFrameMicros = 1000000 / 30;
    static constexpr int kMaxFrames = 3000;
    // A test may step finer than the default frame.
    uint64_t frameMicros = kFrameMicros;
    // Set before Launch: draw into a recording renderer instead of the GL device.
    hsttest::AnsweringConfig<ZELConfig, ZELGameUI> answeringConfig;
    hst::HSTConfig* gameConfig = nullptr;
    bool recordOnly = false;
    // The scene is rasterised every this many frames (1: every frame). The roads check states,
    // boxes and popups, not pixels, and the software rasteriser is most of a frame's cost; the
    // frames between still run every draw call up to the device. A test that reads pixels sets 1.
    int rasterEvery = 6;

    void SetUp() override
    {
        // A test before may have left the keyword tables built on another configuration; they
        // are built again on first use, with the hooks of the application's.
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
        zeltest::BeginRoad(dir.File("share"), testsupport::SourceDir() + "/data");
    }
    void TearDown() override
    {
        zeltest::EndRoad(application, started);
        ZELApp::SetCheatsForTests(false);
        if (dynamic_cast<RecordingGraphics*>(Graphics::GetInstance())) Graphics::Destroy();
        if (gameConfig) hst::HSTConfig::SetInstance(gameConfig);
        // The keyword tables were built on the application's configuration, now gone: the next
        // suite builds them again on its own.
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
    }

    void Launch(const std::string& commandLine = "w[960],h[540]", std::unique_ptr<DisplayBackend> display = nullptr)
    {
        // A renderer an earlier test left behind would be taken over with its state: start anew.
        Graphics::Destroy();
        // Rules tests need no pixels: a recording renderer spares them the software rasteriser.
        if (recordOnly) Graphics::Create(MakeRecordingDevice());
        window = new ZELRoadWindow(std::move(display));
        application = ZELApp::Launch(window, "Zel", ZELApp::kDefaultWidth, ZELApp::kDefaultHeight, commandLine,
                                     dir.File("zel.log"));
        ASSERT_NE(application, nullptr);
        started = application->Start("Zel");
        // The application installed the game's configuration, whose screens wait for a player;
        // the roads run on a HUD whose screens answer at once.
        if (&hst::HSTConfig::Instance() != &answeringConfig) gameConfig = &hst::HSTConfig::Instance();
        hst::HSTConfig::SetInstance(&answeringConfig);
        ASSERT_TRUE(started);
    }

    // The recording renderer a recordOnly launch draws into.
    virtual std::unique_ptr<Graphics> MakeRecordingDevice() { return std::make_unique<RecordingGraphics>(); }

    gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }
    std::string CurrentName()
    {
        const gameflow::GameState* current = Flow().GetCurrentState();
        return current ? current->GetName() : std::string();
    }
    bool Settled(const std::string& state)
    {
        return CurrentName() == state && !Flow().GetTransitionManager().IsActive() && !Flow().IsChangingState();
    }

    // One frame on the injected clock; what it reached is written down.
    bool Frame()
    {
        zeltest::RoadClock() += frameMicros;
        // The recording renderer keeps only the last frame's calls.
        if (recordOnly) {
            if (auto* recording = dynamic_cast<RecordingGraphics*>(Graphics::GetInstance())) recording->ClearCalls();
        }
        gfx::gl::SetSceneDrawsSkipped(!recordOnly && rasterEvery > 1 && frames % rasterEvery != 0);
        running = application->Tick();
        gfx::gl::SetSceneDrawsSkipped(false);
        ++frames;
        Observe();
        return running;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = kMaxFrames)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!Frame()) return done();
        }
        return done();
    }
    void Observe()
    {
        const std::string name = CurrentName();
        if (!name.empty() && (states.empty() || states.back() != name)) states.push_back(name);
        std::set<std::string> open;
        for (gameflow::UIPopup* popup : gameflow::UIPopupManager::Instance().GetPopups()) {
            if (!popup->IsShown()) continue;
            open.insert(popup->GetName());
            if (!openPopups.count(popup->GetName())) popups.push_back(popup->GetName());
        }
        openPopups = open;
        const gameflow::GameTransition* outgoing = Flow().GetTransitionManager().GetOutgoing();
        if (outgoing && outgoing != lastOutgoing) transitions.push_back(outgoing->GetKindName());
        lastOutgoing = outgoing;
    }
    bool PopupOpen(const std::string& name) { return openPopups.count(name) > 0; }
    // A first start asks for a profile over the menu: the popup's OK makes one.
    void MakeFirstProfile()
    {
        ASSERT_TRUE(RunUntil([&] { return PopupOpen("create_profile"); }));
        ASSERT_TRUE(RunUntil([&] {
            return !gameflow::UIPopupManager::Instance().GetPopup("create_profile", false, false)->IsBusy();
        }));
        Click(PopupWidget("create_profile", "btn_ok"));
        ASSERT_TRUE(RunUntil([&] { return !PopupOpen("create_profile"); }));
        ASSERT_TRUE(Frame());
    }
    // A profile whose trailer has been seen, as its end leaves it: Play then opens the map.
    static void TrailerSeen()
    {
        hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetCurrentStage("STAGE_1");
    }

    // ---- Pushed input ----
    void PushKey(SDL_Keycode key, SDL_Scancode scancode)
    {
        for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = window->GetWindowId();
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = scancode;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
    }
    void PushMouse(uint32_t type, int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window->GetWindowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = window->GetWindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Moves onto the widget's middle, presses and releases, a frame for each.
    void Click(const ui::UIWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ClickAt(widget->GetScreenPosition() + widget->GetSize() * 0.5f);
    }
    // From the main menu to the test salon. The widget gallery whose Salon button leads there
    // is a developer tool: without cheats the test goes the gallery's way itself.
    void OpenTestSalonFromMenu()
    {
        ASSERT_EQ(application->GetGallery(), nullptr);
        ASSERT_NE(Flow().Find(ZELSalonTestState::kStateName), nullptr);
        Flow().GoToState(ZELGallery::kSalonTransition, ZELSalonTestState::kStateName);
    }
    // The same at a point in screen fractions.
    void ClickAt(const math::Vec2& point)
    {
        const auto x = static_cast<int32_t>(point.x * static_cast<float>(window->GetCurrentWidth()));
        const auto y = static_cast<int32_t>(point.y * static_cast<float>(window->GetCurrentHeight()));
        PushMouse(SDL_MOUSEMOTION, x, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frame();
    }
    ui::UIWidget* StateWidget(const std::string& name)
    {
        auto* state = dynamic_cast<gameflow::UIState*>(Flow().GetCurrentState());
        return state ? state->GetWidget(name) : nullptr;
    }
    ui::UIWidget* PopupWidget(const std::string& popup, const std::string& name)
    {
        gameflow::UIPopup* found = gameflow::UIPopupManager::Instance().GetPopup(popup, false, false);
        return found ? found->GetWidget(name) : nullptr;
    }
    // The skip button of the level's running cutscene; null when none runs.
    static ui::UIWidget* CutsceneSkipButton(const hst::HSTLevel& level)
    {
        const hst::HSTCutsceneManager* manager = level.GetCutsceneManager();
        const hst::HSTCutscene* player = manager ? manager->GetPlayer() : nullptr;
        ui::UIWidget* panel = player ? player->GetStoryPanel() : nullptr;
        return panel ? panel->FindChild("btn_skip") : nullptr;
    }
    // The progress screen after a day waits for its Continue, which a player presses once she
    // has read it a moment. True while the screen is up.
    bool ContinueProgressScreen(const hst::HSTLevel& level)
    {
        const hst::HSTLevelMode* mode = level.GetCurrentMode();
        if (!mode || mode->GetName() != std::string(ZELUpgradeProgressMode::kName)) return false;
        ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(ZELUpgradeProgressMode::kPanel);
        ui::UIWidget* button = panel && panel->IsVisible() ? panel->FindChild("btn_continue") : nullptr;
        if (!button) return false;
        if (frames - lastContinue > 30) {
            lastContinue = frames;
            Click(button);
        }
        return true;
    }
    // The salon opens with its intro: its skip button ends it, and its story panel goes.
    void SkipIntro(const hst::HSTLevel& level)
    {
        ASSERT_TRUE(RunUntil([&] { return CutsceneSkipButton(level) != nullptr; }));
        Click(CutsceneSkipButton(level));
        ASSERT_TRUE(RunUntil([&] { return !level.IsInCutscene(); }));
        ASSERT_TRUE(RunUntil([&] { return !PopupOpen(hst::HSTCutscene::kStoryPopup); }));
    }

    testsupport::TempDir dir;
    ZELRoadWindow* window = nullptr;
    ZELApp* application = nullptr;
    bool started = false;
    bool running = true;
    int frames = 0;
    int lastContinue = -100;
    std::vector<std::string> states;
    std::vector<std::string> popups;
    std::vector<std::string> transitions;
    std::set<std::string> openPopups;
    const gameflow::GameTransition* lastOutgoing = nullptr;
};

} // namespace zeltest
