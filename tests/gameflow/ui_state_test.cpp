/*
 * Checks how a UI state drives its panels, scene, listeners, sounds and overlays through entry,
 * update, input, rendering and exit. The fake scene, services and widget handler append lines to
 * one shared call log, and the tests compare that log, whole or filtered by prefix, with an
 * expected sequence, so the order of calls is tested as well as their presence. The fixture
 * installs the fakes before a state is built, because construction already ticks the scene. Tests
 * usually clear the log after their own preparation so that only the step under test is compared.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "gameflow/screen_scale.h"
#include "gameflow/tools/cheat_panel.h"
#include "gameflow/tools/screen_capture.h"
#include "gameflow/transition_manager.h"
#include "core/profiler.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow_env.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "scene/background/bg_scene.h"
#include "support/test_support.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using gameflowenv::CallLog;
using gameflowenv::RecordingUIState;
using Log = std::vector<std::string>;

// A scene that logs what the state asks of it.
class UIStateTestScene : public background::BGScene {
public:
    // Static because scenes are made by the installed creator inside the state, so a test has no
    // pointer to the instance. The flag therefore outlives a scene and has to be put back between
    // tests.
    static inline bool editorOpen = false;

    bool Load(const std::string& path) override
    {
        CallLog().push_back("scene.Load:" + path);
        return true;
    }
    void Tick(float dt) override { CallLog().push_back("scene.Tick:" + gameflowenv::FormatStep(dt)); }
    void Render(float) override { CallLog().push_back("scene.Render"); }
    void RenderTop(float) override { CallLog().push_back("scene.RenderTop"); }
    bool OnMouseDown(const input::GestureEvent&, const input::MouseState&) override
    {
        CallLog().push_back("scene.MouseDown");
        return false;
    }
    bool OnMouseUp(const input::GestureEvent&, const input::MouseState&) override
    {
        CallLog().push_back("scene.MouseUp");
        return false;
    }
    bool OnMouseMove(const math::Vec2&, const math::Vec2&) override
    {
        CallLog().push_back("scene.MouseMove");
        return false;
    }
    bool OnMouseWheel(int32_t direction, const input::MouseState&) override
    {
        CallLog().push_back("scene.Wheel:" + std::to_string(direction));
        return false;
    }
    bool ToggleEditor(const input::KeyState& key) override
    {
        CallLog().push_back("scene.Key:" + std::to_string(key.code));
        return false;
    }
    bool OnKeyHeld(const input::KeyState& key) override
    {
        CallLog().push_back("scene.KeyHeld:" + std::to_string(key.code));
        return false;
    }
    bool EdgeScroll(const math::Vec2&, float) override
    {
        CallLog().push_back("scene.EdgeScroll");
        return true;
    }
    bool HasEditor() const override { return editorOpen; }
};

// The three service fakes stand in for the overlays at the end of a frame. They draw nothing and
// only log, which puts their calls in the same sequence as the scene's and the state's.
class UIStateTestText : public app::TextService {
public:
    void RenderFontCache() override { CallLog().push_back("text.RenderFontCache"); }
};
class UIStateTestGraphics : public app::GraphicsService {
public:
    void RenderDebugDraw() override { CallLog().push_back("graphics.RenderDebugDraw"); }
};
class UIStateTestCursor : public app::CursorService {
public:
    void RenderSoftware() override { CallLog().push_back("cursor.RenderSoftware"); }
};

// An application whose cheats are on (the capture tool opens only then).
class UIStateTestApp : public GameApp {
public:
    explicit UIStateTestApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "ui_state_test.sav"; }
    void MountArchives() override {}
    bool AreCheatsEnabled() override { return cheats; }
    // Public so that a test can switch cheats off and on again while the same application stays
    // alive.
    bool cheats = true;
};

// A widget event handler that logs and may move the highlight.
struct UIStateTestHandler {
    // The entry is written before the highlight moves, so the log shows the widget that received
    // the event, as in "handler:14:first". The highlight is moved on each call for as long as
    // moveHighlightTo is set.
    void OnEvent(int32_t event, ui::UIWidget* widget)
    {
        CallLog().push_back("handler:" + std::to_string(event) + ":" + (widget ? widget->GetName() : "null"));
        if (moveHighlightTo) ui::UIManager::Instance().SetNavigationWidget(moveHighlightTo);
    }
    ui::UIWidget* moveHighlightTo = nullptr;
};

class UIStateTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        UIStateTestScene::editorOpen = false;
        // The creator must be in place before a state is constructed, otherwise that state would
        // not get the logging scene.
        background::BGScene::InstallCreator([] { return std::make_unique<UIStateTestScene>(); });
        app::SetText(&text_);
        app::SetGraphics(&graphicsService_);
        app::SetCursor(&cursor_);
        WritePanel("ui/menu.ui", "menu", {"first", "second", "third"});
    }
    // The application is destroyed before the base teardown, and the creator is emptied so that
    // tests outside this fixture are not handed the logging scene.
    void TearDown() override
    {
        app_.reset();
        background::BGScene::InstallCreator({});
        UIStateTestScene::editorOpen = false;
        GameflowEnv::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = data_.File(name);
        // Names such as "ui/menu.ui" contain a folder that does not exist yet in a fresh data
        // directory, and opening a file does not create it.
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteText(path.string(), text);
    }
    // Builds the panel text by hand. The child list {"x"} yields one entry, { Name = "x" }, with
    // its own trailing comma, and an empty list leaves Children = { }. Names are inserted
    // unescaped, so they must not contain quotes.
    void WritePanel(const std::string& file, const std::string& name, const std::vector<std::string>& children)
    {
        std::string text = "Panel = { Name = \"" + name + "\", Children = {";
        for (const std::string& child : children) text += " { Name = \"" + child + "\" },";
        WriteFile(file, text + " } }");
    }
    // A registered UI state of the menu panel.
    RecordingUIState* AddMenuState(const std::string& name, const std::string& enter = {},
                                   const std::string& exit = {})
    {
        auto* state = new RecordingUIState(name, &camera_, "ui/menu.ui", enter, exit);
        // Returns what the flow answers, not the local pointer, so a refused registration would
        // show up as null in the test. The tests do not delete the state themselves.
        return static_cast<RecordingUIState*>(Flow().AddTransitionState(name, state));
    }
    void MakeApp() { app_ = std::make_unique<UIStateTestApp>(appDir_.File("ui_state.log")); }
    // Picks the entries of one source in their logged order, so a test can ignore the others.
    // Searching backwards from position 0 can match only at the start: "menu." keeps
    // "menu.OnEnterUI" and drops "scene.Tick:0.25".
    static Log Filtered(const std::string& prefix)
    {
        Log out;
        for (const std::string& entry : CallLog()) {
            if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
        }
        return out;
    }

    UIStateTestText text_;
    UIStateTestGraphics graphicsService_;
    UIStateTestCursor cursor_;
    testsupport::TempDir appDir_;
    std::unique_ptr<UIStateTestApp> app_;
};

// The log is not cleared after the state is made, so the single tick of 0.1 is the scene's warm-up
// during construction. The panel is loaded at that point but stays hidden until the state is
// entered.
TEST_F(UIStateTest, ConstructorLoadsThePanelHiddenAndWarmsTheScene)
{
    RecordingUIState* state = AddMenuState("menu");
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->GetPanels().size(), 1u);
    EXPECT_FALSE(state->GetPanels()[0]->IsVisible());
    EXPECT_EQ(state->GetPanelNames(), (std::vector<std::string>{"ui/menu.ui"}));
    EXPECT_EQ(CallLog(), (Log{"scene.Tick:0.1"}));
    EXPECT_EQ(state->GetTypeName(), "ui_state");
}

// A compiled and a plain scene script beside the panel are both loaded, the luac first. A panel
// without either still adds successfully and loads no scene.
TEST_F(UIStateTest, SceneFilesNamedAfterThePanelLoadLuacFirst)
{
    struct Case {
        std::vector<std::string> files;
        Log loads;
    };
    const Case cases[] = {
        {{}, {}},
        {{"ui/scene.lua"}, {"scene.Load:ui/scene.lua"}},
        {{"ui/scene.luac"}, {"scene.Load:ui/scene.luac"}},
        {{"ui/scene.lua", "ui/scene.luac"}, {"scene.Load:ui/scene.luac", "scene.Load:ui/scene.lua"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        // The round number gives each case its own files, so scripts written by an earlier round
        // cannot be found by a later one. The mixed case of the panel path checks that the scene
        // name is lower-cased.
        const std::string panel = "ui/Scene" + std::to_string(round) + ".UI";
        WritePanel(panel, "scene" + std::to_string(round), {});
        // The first 8 characters are "ui/scene", so the number lands before the extension: in
        // round 2 "ui/scene.luac" becomes "ui/scene2.luac".
        for (const std::string& file : c.files) WriteFile(file.substr(0, 8) + std::to_string(round) + file.substr(8), "");
        CallLog().clear();
        gameflow::UIState state(&camera_);
        // Cleared again because constructing the state can log as well, and only AddPanel is to be
        // compared.
        CallLog().clear();
        EXPECT_TRUE(state.AddPanel(panel, false));
        Log expected;
        for (const std::string& load : c.loads) {
            // "scene.Load:ui/scene" + round + extension, lower-cased from the panel's path.
            expected.push_back(load.substr(0, 19) + std::to_string(round) + load.substr(19));
        }
        EXPECT_EQ(CallLog(), expected);
        ++round;
    }
}

TEST_F(UIStateTest, AddPanelCanClearAndSkipsAPanelThatFailsToLoad)
{
    WritePanel("ui/extra.ui", "extra", {"x"});
    gameflow::UIState state(&camera_, "ui/menu.ui");
    // A failed load returns false and leaves the panels that are already there untouched.
    EXPECT_FALSE(state.AddPanel("ui/missing.ui", false));
    EXPECT_EQ(state.GetPanels().size(), 1u);
    EXPECT_TRUE(state.AddPanel("ui/extra.ui", true));
    ASSERT_EQ(state.GetPanels().size(), 1u);
    EXPECT_EQ(state.GetPanels()[0]->GetName(), "extra");
    // Clearing empties the state's own list only. The old panel stays registered with the UI
    // manager and can still be found by name.
    EXPECT_NE(ui::UIManager::Instance().FindPanel("menu"), nullptr);

    // Without a scene, and left as loaded (visible).
    WritePanel("ui/side.ui", "side", {});
    EXPECT_TRUE(state.AddPanelNoScene("ui/side.ui"));
    // Unlike AddPanel, this answers true for a file that cannot be loaded. The name is recorded
    // but no panel is added, which is why two panels stand against three names below.
    EXPECT_TRUE(state.AddPanelNoScene("ui/absent.ui"));
    ASSERT_EQ(state.GetPanels().size(), 2u);
    EXPECT_TRUE(state.GetPanels()[1]->IsVisible());
    // The names come from the constructor and from AddPanelNoScene. "ui/extra.ui" is absent
    // although its panel is loaded, and "ui/menu.ui" remains although its panel was cleared, so
    // the two lists must not be matched by index.
    EXPECT_EQ(state.GetPanelNames(), (std::vector<std::string>{"ui/menu.ui", "ui/side.ui", "ui/absent.ui"}));
}

TEST_F(UIStateTest, EnterAndExitShowHidePanelsRunCommandsAndSwitchListeners)
{
    RecordingUIState* state = AddMenuState("menu", "enter_cmd()", "exit_cmd()");
    CallLog().clear();
    Flow().JumpToState("menu");
    EXPECT_TRUE(state->GetPanels()[0]->IsVisible());
    // The base class is named in the call because the state has several listener bases, each with
    // its own IsEnabled.
    EXPECT_TRUE(state->input::KeyboardListener::IsEnabled());
    EXPECT_TRUE(state->input::MouseListener::IsEnabled());
    EXPECT_TRUE(state->input::GestureListener::IsEnabled());
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"enter_cmd()"}));
    EXPECT_EQ(ui::UIManager::Instance().GetCamera(), &camera_);
    EXPECT_EQ(Filtered("menu."), (Log{"menu.OnEnterUI"}));
    // A negative step means that none has been measured since entry. The next Update then takes
    // its step unsmoothed.
    EXPECT_EQ(state->GetSmoothedTimeStep(), -1.0f);
    EXPECT_FALSE(state->IsFirstUpdateDone());
    EXPECT_TRUE(state->IsActive());

    sounds_.played.clear();
    // Called directly instead of through the flow, so the exit command, the sound and the hiding
    // can be checked without a second state being entered.
    state->OnExit();
    EXPECT_FALSE(state->GetPanels()[0]->IsVisible());
    EXPECT_FALSE(state->input::KeyboardListener::IsEnabled());
    EXPECT_FALSE(state->input::MouseListener::IsEnabled());
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"enter_cmd()", "exit_cmd()"}));
    EXPECT_EQ(sounds_.played, (std::vector<std::string>{"screen_transition"}));
    EXPECT_EQ(sounds_.volumes, (std::vector<float>{1.0f}));
    EXPECT_FALSE(state->IsActive());
}

// A state can be built long before it is shown, so construction alone must not let it receive
// input.
TEST_F(UIStateTest, ListenersStayOffUntilEntered)
{
    gameflow::UIState state(&camera_);
    EXPECT_FALSE(state.input::KeyboardListener::IsEnabled());
    EXPECT_FALSE(state.input::MouseListener::IsEnabled());
    EXPECT_FALSE(state.input::GestureListener::IsEnabled());
}

// The first-update hook depends on a flag that Update sets and TransitionUpdate clears, so a
// transition makes the hook run again without a new entry. Three Update calls and one
// TransitionUpdate are expected to leave three scene ticks, not four.
TEST_F(UIStateTest, FirstUpdateRunsOnceAfterEntryAndAgainAfterATransition)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    CallLog().clear();
    state->Update(0.25f);
    state->Update(0.25f);
    EXPECT_EQ(Filtered("menu."), (Log{"menu.OnFirstUpdate"}));
    state->TransitionUpdate(0.25f);
    EXPECT_FALSE(state->IsFirstUpdateDone());
    state->Update(0.25f);
    EXPECT_EQ(Filtered("menu."), (Log{"menu.OnFirstUpdate", "menu.OnFirstUpdate"}));
    EXPECT_EQ(Filtered("scene.Tick"), (Log{"scene.Tick:0.25", "scene.Tick:0.25", "scene.Tick:0.25"}));
}

TEST_F(UIStateTest, SmoothedStepRestartsFromTheFirstStepAfterEachEntry)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    state->Update(0.5f);
    EXPECT_FLOAT_EQ(state->GetSmoothedTimeStep(), 0.5f);
    state->Update(0.25f);
    // The running value keeps nine tenths of the old step and takes one tenth of the new: 0.45 +
    // 0.025 = 0.475.
    EXPECT_FLOAT_EQ(state->GetSmoothedTimeStep(), 0.9f * 0.5f + 0.1f * 0.25f);
    // Jumping to the state that is already current counts as a new entry and drops the history.
    // Had 0.475 been kept, the next value would be 0.44 instead of 0.125.
    Flow().JumpToState("menu");
    state->Update(0.125f);
    EXPECT_FLOAT_EQ(state->GetSmoothedTimeStep(), 0.125f);
}

// With the scene switched off, neither the update, the drawing nor the input handlers may reach
// it. The same input is then repeated with the scene on, which shows that the empty log came from
// the switch and not from input that never gets there.
TEST_F(UIStateTest, SceneOffIsNeitherTickedDrawnNorGivenInput)
{
    RecordingUIState* state = AddMenuState("menu");
    state->SetSceneOff(true);
    Flow().JumpToState("menu");
    CallLog().clear();
    state->Update(0.25f);
    ASSERT_TRUE(state->Render());
    input::MouseState mouse;
    input::GestureEvent button;
    state->OnMousePress(button, mouse);
    state->OnMouseRelease(button, mouse);
    state->OnMouseWheel(1, mouse);
    state->OnMouseMove({0.1f, 0.1f}, {0.2f, 0.2f});
    input::KeyState key;
    key.code = input::vk::Space;
    state->OnKeyDown(key);
    state->OnKeyHeld(key);
    EXPECT_EQ(Filtered("scene."), Log{});

    state->SetSceneOff(false);
    state->OnMousePress(button, mouse);
    state->OnMouseRelease(button, mouse);
    state->OnMouseWheel(-1, mouse);
    state->OnMouseMove({0.1f, 0.1f}, {0.2f, 0.2f});
    state->OnKeyDown(key);
    state->OnKeyHeld(key);
    EXPECT_EQ(Filtered("scene."), (Log{"scene.MouseDown", "scene.MouseUp", "scene.Wheel:-1", "scene.MouseMove",
                                       "scene.Key:32", "scene.KeyHeld:32"}));
}

// The last argument of the touch calls is the flag: 1 keeps the gesture from the scene, 0 passes
// it on as the matching mouse call. A scroll has no flag, and its float amount arrives as a whole
// wheel step, -2.0 as -2.
TEST_F(UIStateTest, GesturesBecomeMouseCallsAndFlaggedOnesAreIgnored)
{
    RecordingUIState* state = AddMenuState("menu");
    CallLog().clear();
    state->OnTouchDown(0.5f, 0.5f, 1);
    state->OnTouchUp(0.5f, 0.5f, 1);
    state->OnTouchMove(0.5f, 0.5f, 1);
    EXPECT_EQ(Filtered("scene."), Log{});
    state->OnTouchDown(0.5f, 0.5f, 0);
    state->OnTouchUp(0.5f, 0.5f, 0);
    state->OnTouchMove(0.5f, 0.5f, 0);
    state->OnTouchScroll(0.5f, 0.5f, -2.0f);
    EXPECT_EQ(Filtered("scene."), (Log{"scene.MouseDown", "scene.MouseUp", "scene.MouseMove", "scene.Wheel:-2"}));
}

// The editor is noticed during Update, so the panel is still active until the next one runs. The
// edge scroll then follows the scene's tick in the same update.
TEST_F(UIStateTest, EditorStopsTheFirstPanelAndScrollsAtTheEdges)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    state->Update(0.25f);
    EXPECT_TRUE(state->GetPanels()[0]->IsActive());
    UIStateTestScene::editorOpen = true;
    CallLog().clear();
    state->Update(0.25f);
    EXPECT_FALSE(state->GetPanels()[0]->IsActive());
    EXPECT_EQ(Filtered("scene."), (Log{"scene.Tick:0.25", "scene.EdgeScroll"}));
}

TEST_F(UIStateTest, NavigationWrapsAndPlaysTheRolloverSound)
{
    RecordingUIState* state = AddMenuState("menu");
    std::vector<ui::UIWidget*>& focus = state->GetFocusList();
    for (const char* name : {"first", "second", "third"}) focus.push_back(state->GetWidget(name));
    ui::UIManager& manager = ui::UIManager::Instance();
    struct Step {
        int32_t vertical;
        int32_t index;
        bool sound;
    };
    // The index wraps in both directions over the three widgets. From 0, a step of -1 gives 2,
    // then 1 gives 0, 2 gives 2 and 1 gives 0 again. A step of 0 leaves the index alone and stays
    // silent.
    const Step steps[] = {{0, 0, false}, {-1, 2, true}, {1, 0, true}, {2, 2, true}, {1, 0, true}, {0, 0, false}};
    for (const Step& step : steps) {
        sounds_.played.clear();
        state->OnNavigate(0, step.vertical, 0);
        EXPECT_EQ(state->GetFocusIndex(), step.index) << step.vertical;
        // The highlight is set even by a step of 0, so the first call already marks a widget
        // although the index has not moved.
        EXPECT_EQ(manager.GetNavigationWidget(), focus[static_cast<size_t>(step.index)]);
        EXPECT_EQ(sounds_.played, step.sound ? std::vector<std::string>{"button_rollover"} : std::vector<std::string>{});
    }
}

// Shows how navigation input turns into widget events, and how the focus index follows a highlight
// that a handler has moved. Only "first" and "second" are in the focus list; "third" is left out
// on purpose for the last case.
TEST_F(UIStateTest, NavigationActionsFireTheWidgetEvents)
{
    RecordingUIState* state = AddMenuState("menu");
    ui::UIWidget* first = state->GetWidget("first");
    ui::UIWidget* second = state->GetWidget("second");
    ui::UIWidget* third = state->GetWidget("third");
    state->GetFocusList() = {first, second};
    UIStateTestHandler handler;
    const gameflow::UIState::WidgetCallback callback(&handler, &UIStateTestHandler::OnEvent);
    for (int32_t event : {14, 28, 29}) ASSERT_TRUE(state->SetWidgetEvent("first", event, callback));

    // No handler on "second": nothing taken, no sound.
    state->SetFocusIndex(1);
    sounds_.played.clear();
    state->OnNavigate(1, 0, 1);
    EXPECT_TRUE(sounds_.played.empty());

    state->SetFocusIndex(0);
    CallLog().clear();
    // One call can carry both a sideways move and an action. Event 14 is fired before 28, and each
    // handled event plays its own press sound.
    state->OnNavigate(-1, 0, 1);
    EXPECT_EQ(CallLog(), (Log{"handler:14:first", "handler:28:first"}));
    EXPECT_EQ(sounds_.played, (std::vector<std::string>{"button_press", "button_press"}));

    // A handler that highlights another listed widget moves the focus there ...
    handler.moveHighlightTo = second;
    state->OnNavigate(1, 0, 0);
    EXPECT_EQ(state->GetFocusIndex(), 1);
    EXPECT_EQ(ui::UIManager::Instance().GetNavigationWidget(), second);
    // ... one outside the list gives the highlight back.
    state->SetFocusIndex(0);
    handler.moveHighlightTo = third;
    state->OnNavigate(1, 0, 0);
    EXPECT_EQ(state->GetFocusIndex(), 0);
    EXPECT_EQ(ui::UIManager::Instance().GetNavigationWidget(), first);
}

// The widget is used after the state is gone, since the panel outlives it. What must go with the
// state is the callback, or firing the event would call into an owner that no longer exists.
TEST_F(UIStateTest, DeletedStateLeavesNoCallbackInItsPanels)
{
    auto state = std::make_unique<RecordingUIState>("gone", &camera_, "ui/menu.ui");
    UIStateTestHandler handler;
    ASSERT_TRUE(state->SetWidgetEvent("first", 14, gameflow::UIState::WidgetCallback(&handler, &UIStateTestHandler::OnEvent)));
    // An event number the widget does not know is refused, and the callback already bound to 14
    // keeps working.
    EXPECT_FALSE(state->SetWidgetEvent("first", 99, gameflow::UIState::WidgetCallback(&handler, &UIStateTestHandler::OnEvent)));
    ui::UIWidget* first = state->GetWidget("first");
    first->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(Filtered("handler"), (Log{"handler:14:first"}));
    state.reset();
    CallLog().clear();
    first->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(CallLog().empty());
}

// The third argument -1 is the back action. With no next state set it has no target, so no
// transition starts and the current state stays.
TEST_F(UIStateTest, BackActionWithoutNextStateChangesNothing)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    state->OnNavigate(0, 0, -1);
    EXPECT_FALSE(Flow().IsChangingState());
    EXPECT_EQ(Flow().GetCurrentState(), state);
}

TEST_F(UIStateTest, MissingWidgetsAreLogged)
{
    testsupport::ScopedLogCapture logs;
    RecordingUIState* state = AddMenuState("menu");
    EXPECT_EQ(state->GetWidget("nothing"), nullptr);
    EXPECT_TRUE(logs.Contains("No ui Widget nothing exists in the panel/state menu"));
    EXPECT_FALSE(state->SetWidgetEvent("nothing", 14, {}));
    EXPECT_FALSE(state->SetWidgetPopup("nothing", "popup"));
    // Drops the lines logged by the calls above, so that the count below covers SetupTransition
    // alone.
    logs.Clear();
    EXPECT_FALSE(state->SetupTransition("nothing", "menu"));
    const std::string& text = logs.Text();
    const std::string line = "No ui Widget nothing exists in the panel/state menu";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    // The second search starts just behind the first match, so it succeeds only if the same
    // message was logged twice.
    EXPECT_NE(text.find(line, at + line.size()), std::string::npos);
}

TEST_F(UIStateTest, DirectRenderDrawsLayersThenOverlaysInOrder)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    graphics_->ClearCalls();
    CallLog().clear();
    // The timer is shared by the whole process, so its frame count is compared with the value from
    // before the draw. The state's own counter starts at zero and can be checked directly.
    const uint32_t frames = util::Timer::GetInstance().GetFramesDrawn();
    ASSERT_TRUE(state->Render());
    EXPECT_EQ(CallLog(), (Log{"scene.Render", "menu.RenderBelowUI", "scene.RenderTop", "menu.RenderAboveUI",
                              "text.RenderFontCache", "graphics.RenderDebugDraw", "cursor.RenderSoftware"}));
    EXPECT_EQ(state->GetFramesDrawn(), 1);
    EXPECT_EQ(util::Timer::GetInstance().GetFramesDrawn(), frames + 1);
    EXPECT_EQ(graphics_->CountCalls("BeginScene"), 1u);
    EXPECT_EQ(graphics_->CountCalls("EndScene"), 1u);
    EXPECT_EQ(graphics_->CountCalls("Present"), 1u);
    EXPECT_FALSE(state->IsRendering());

    // The camera refuses the frame: nothing is drawn.
    graphics_->answers.beginScene = false;
    CallLog().clear();
    EXPECT_FALSE(state->Render());
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(state->GetFramesDrawn(), 1);

    gameflow::UIState noCamera(nullptr);
    EXPECT_FALSE(noCamera.Render());
}

// The profiler's lines show the mean time of a frame and of each group, not their sums.
TEST_F(UIStateTest, TheProfilerLinesShowTimesPerFrame)
{
    util::Profiler& profiler = util::Profiler::GetInstance();
    profiler.ResetForTests();
    profiler.SetEnabled(true);
    struct Frame {
        float seconds, render;
    };
    // The clock advances by a second before Reset so that time between frames would show up if it
    // were counted. The means are (0.5 + 0.1) / 2 = 0.3 for the frame and (0.25 + 0.05) / 2 = 0.15
    // for the group.
    for (const Frame f : {Frame{0.5f, 0.25f}, Frame{0.1f, 0.05f}}) {
        AdvanceClock(1.0);
        profiler.Reset();
        profiler.AddTime("Render", f.render);
        AdvanceClock(f.seconds);
        profiler.Update();
    }
    ASSERT_EQ(profiler.GetFrames(), 2u);

    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    state->SetShowProfiler(true);
    // Empties the text queue so that the profiler's lines come first in it. They are still queued
    // after Render because the fixture's text service only logs the flush.
    FontManager::GetInstance().RenderCache();
    ASSERT_TRUE(state->Render());
    Log lines;
    for (const auto& queued : FontManager::GetInstance().GetQueue()) lines.push_back(queued.text);
    // Drawing the frame times groups of its own (the UI's), listed after the frames' groups.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Total: 0.3000");
    EXPECT_EQ(lines[1], "Render: 0.1500");
    // The font manager and the profiler are singletons, so the queued text and the timings are
    // cleared for later tests.
    FontManager::GetInstance().RenderCache();
    profiler.ResetForTests();
}

// Calls the content pass directly, without the frame around it, so no font cache, debug drawing or
// cursor appears in the log. What lies below the UI is drawn even with both flags off.
TEST_F(UIStateTest, RenderLayersHonoursItsFlags)
{
    RecordingUIState* state = AddMenuState("menu");
    struct Case {
        bool withUI;
        bool withOverlay;
        Log calls;
    };
    const Case cases[] = {
        {false, false, {"scene.Render", "menu.RenderBelowUI"}},
        {true, true, {"scene.Render", "menu.RenderBelowUI", "scene.RenderTop", "menu.RenderAboveUI"}},
    };
    for (const Case& c : cases) {
        CallLog().clear();
        state->RenderContent(c.withUI, c.withOverlay);
        EXPECT_EQ(CallLog(), c.calls);
    }
}

// With scaling active the content goes into a smaller surface, which is then drawn to the screen
// and presented. The surface counts its own begin and end, so the single BeginScene on the
// graphics fake belongs to the screen.
TEST_F(UIStateTest, ScaledRenderDrawsIntoTheSurfaceThenPresentsIt)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    scale.Init(1024, 512, 512, 256);
    ASSERT_TRUE(scale.IsActive());
    auto* surface = static_cast<widgetenv::FakeTarget*>(scale.GetSurface());
    ASSERT_NE(surface, nullptr);
    graphics_->ClearCalls();
    CallLog().clear();
    ASSERT_TRUE(state->Render());
    // No popups, console or cursor on this path.
    EXPECT_EQ(CallLog(), (Log{"scene.Render", "menu.RenderBelowUI", "scene.RenderTop", "menu.RenderAboveUI",
                              "text.RenderFontCache", "graphics.RenderDebugDraw"}));
    EXPECT_EQ(surface->begins, 1);
    EXPECT_EQ(surface->ends, 1);
    EXPECT_EQ(graphics_->CountCalls("BeginScene"), 1u);
    EXPECT_EQ(graphics_->CountCalls("Present"), 1u);
    EXPECT_GE(graphics_->CountCalls("DrawVertex2D"), 1u);
    EXPECT_EQ(state->GetFramesDrawn(), 1);

    // The surface refuses: the frame is skipped, the old surface still shown.
    surface->canRender = false;
    CallLog().clear();
    // Unlike a camera refusal, this still returns true and counts a frame. The call list was not
    // cleared in between, so the second Present adds to the first.
    ASSERT_TRUE(state->Render());
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(graphics_->CountCalls("Present"), 2u);
    EXPECT_EQ(state->GetFramesDrawn(), 2);
}

TEST_F(UIStateTest, RunningTransitionIsDrawnOverTheFrameUnlessTurnedOff)
{
    RecordingUIState* state = AddMenuState("menu");
    AddMenuState("other");
    Flow().JumpToState("menu");
    Flow().GoToState("fade", "other");
    ASSERT_TRUE(Flow().GetTransitionManager().IsActive());
    for (bool draw : {true, false}) {
        state->SetDrawTransitions(draw);
        graphics_->ClearCalls();
        ASSERT_TRUE(state->Render());
        // The transition's drawing is recognised by one extra ResetRenderStates: two with it, one
        // for the frame alone. The transition stays active through both rounds, so only the switch
        // differs.
        EXPECT_EQ(graphics_->CountCalls("ResetRenderStates"), draw ? 2u : 1u) << draw;
    }
}

TEST_F(UIStateTest, BackActionGoesToTheNextStateBehindARandomTransition)
{
    RecordingUIState* state = AddMenuState("menu");
    AddMenuState("other");
    Flow().JumpToState("menu");
    state->SetNextState("other");
    state->GetFocusList().push_back(state->GetWidget("first"));
    sounds_.played.clear();
    // The call carries a downward step together with the back action. Back is handled first and
    // ends the navigation, hence no rollover sound.
    state->OnNavigate(0, 1, -1);
    EXPECT_TRUE(Flow().IsChangingState());
    EXPECT_EQ(Flow().GetTransitionManager().GetTargetState(), "other");
    EXPECT_EQ(state->GetFocusIndex(), 0); // the rest of the navigation is skipped
    EXPECT_TRUE(sounds_.played.empty());
}

// Both bindings react to the widget's release event. The popup is tried before the transition, so
// that a running state change cannot affect whether it is shown.
TEST_F(UIStateTest, BoundWidgetsStartTransitionsAndShowPopups)
{
    WritePanel("ui/pop.ui", "pop", {"closebutton"});
    RecordingUIState* state = AddMenuState("menu");
    AddMenuState("other");
    Flow().JumpToState("menu");
    ASSERT_TRUE(state->SetupTransition("first", "other"));
    ASSERT_EQ(Flow().GetTransitionManager().GetBindings().size(), 1u);
    EXPECT_EQ(Flow().GetTransitionManager().GetBindings()[0]->widget, state->GetWidget("first"));
    ASSERT_TRUE(state->SetWidgetPopup("second", "pop"));

    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    state->GetWidget("second")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    // A zero step lets the popup manager process the request without any time passing.
    popups.Update(0.0f);
    EXPECT_NE(popups.GetTopPopup(), nullptr);

    state->GetWidget("first")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(Flow().GetTransitionManager().IsActive());
    EXPECT_EQ(Flow().GetTransitionManager().GetTargetState(), "other");
}

// Setup puts the highlight on the focus index silently, then ticks the scene once by 0.1 and draws
// it ahead of the first real frame. While the device is busy the drawing is left out but the tick
// still happens.
TEST_F(UIStateTest, SetupHighlightsTheFocusAndWarmsAndDrawsTheScene)
{
    RecordingUIState* state = AddMenuState("menu");
    state->GetFocusList() = {state->GetWidget("first"), state->GetWidget("second")};
    state->SetFocusIndex(1);
    CallLog().clear();
    sounds_.played.clear();
    state->Setup();
    EXPECT_EQ(ui::UIManager::Instance().GetNavigationWidget(), state->GetWidget("second"));
    EXPECT_TRUE(sounds_.played.empty());
    EXPECT_EQ(CallLog(), (Log{"scene.Tick:0.1", "scene.Render", "scene.RenderTop"}));

    graphics_->answers.deviceBusy = true;
    CallLog().clear();
    state->Setup();
    EXPECT_EQ(CallLog(), (Log{"scene.Tick:0.1"}));
}

// An open popup keeps Escape from the scene, and once it is hidden the same key arrives there as
// 27. Enter differs: it passes an open popup and reaches the scene as 13 until the manager's
// AcceptEnter is set.
TEST_F(UIStateTest, EscapeGoesToAnOpenPopupFirst)
{
    WritePanel("ui/pop.ui", "pop", {"closebutton"});
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    ASSERT_NE(popups.ShowPopup("pop", 0, 0, true, false), nullptr);
    popups.Update(0.0f);
    ASSERT_NE(popups.GetTopPopup(), nullptr);
    input::KeyState escape;
    escape.code = input::vk::Escape;
    CallLog().clear();
    state->OnKeyDown(escape);
    EXPECT_EQ(Filtered("scene."), Log{});
    popups.HidePopup("pop", 0, 0, true);
    popups.Update(0.0f);
    ASSERT_EQ(popups.GetTopPopup(), nullptr);
    state->OnKeyDown(escape);
    EXPECT_EQ(Filtered("scene."), (Log{"scene.Key:27"}));

    // Enter only when the popup manager accepts it.
    input::KeyState enter;
    enter.code = input::vk::Return;
    popups.ShowPopup("pop", 0, 0, true, false);
    popups.Update(0.0f);
    CallLog().clear();
    state->OnKeyDown(enter);
    EXPECT_EQ(Filtered("scene."), (Log{"scene.Key:13"}));
    popups.AcceptEnter = true;
    CallLog().clear();
    state->OnKeyDown(enter);
    EXPECT_EQ(Filtered("scene."), Log{});
}

// Starting the tool needs an application, cheats switched on and no tool already open. While it
// runs, Update returns false and neither the scene nor the state's own hooks are called.
TEST_F(UIStateTest, CaptureToolOpensOnlyWithCheatsAndReplacesTheUpdate)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    EXPECT_FALSE(state->StartScreenCapture()); // no application
    MakeApp();
    app_->cheats = false;
    EXPECT_FALSE(state->StartScreenCapture());
    EXPECT_FALSE(state->IsCapturing());
    app_->cheats = true;
    EXPECT_TRUE(state->StartScreenCapture());
    EXPECT_TRUE(state->IsCapturing());
    EXPECT_FALSE(state->StartScreenCapture()); // one at a time

    CallLog().clear();
    EXPECT_FALSE(state->Update(0.25f));
    EXPECT_EQ(Filtered("scene."), Log{});
    EXPECT_EQ(Filtered("menu."), Log{});
    // The capture path draws only the tool.
    EXPECT_TRUE(state->Render());
    EXPECT_EQ(Filtered("scene."), Log{});

    state->GetCaptureTool()->OnExitClicked();
    // The exit click does not remove the tool at once. The next Update still returns false while
    // it closes the tool, and the one after that is a normal update again.
    EXPECT_FALSE(state->Update(0.25f));
    EXPECT_FALSE(state->IsCapturing());
    EXPECT_TRUE(state->Update(0.25f));

    EXPECT_TRUE(state->StartScreenCapture());
    // Leaving the state closes a running tool as well, without an exit click or another update.
    state->OnExit();
    EXPECT_FALSE(state->IsCapturing());
}

TEST_F(UIStateTest, FivePointersDownOpenTheCaptureToolFromAKey)
{
    MakeApp();
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    input::KeyState key;
    key.code = input::vk::Space;
    input::Mouse& mouse = input::Mouse::GetInstance();
    // Pointers 0 to 3 make four, one short of the five needed. The pointers are looked at when a
    // key arrives, so after the fifth goes down another key press is still required.
    for (int32_t id = 0; id < 4; ++id) mouse.GetState(id)->buttons[0].down = true;
    state->OnKeyDown(key);
    EXPECT_FALSE(state->IsCapturing());
    mouse.GetState(4)->buttons[0].down = true;
    state->OnKeyDown(key);
    EXPECT_TRUE(state->IsCapturing());
}

// The panel is built by Update, not by entering the state, and only if cheats are on at that
// moment. It starts hidden, and Ctrl with the toggle key opens it.
TEST_F(UIStateTest, TheCheatPanelIsBuiltHiddenAndOpensWithCtrlCOnlyWhereCheatsAreOn)
{
    RecordingUIState* state = AddMenuState("menu");
    Flow().JumpToState("menu");
    MakeApp();
    app_->cheats = false;
    state->Update(0.25f);
    EXPECT_EQ(gameflow::GameCheatUI::Instance().panel, nullptr);
    EXPECT_EQ(Manager().FindPanel(gameflow::GameCheatUI::kPanelName), nullptr);

    app_->cheats = true;
    state->Update(0.25f);
    ui::UIWidget* panel = Manager().FindPanel(gameflow::GameCheatUI::kPanelName);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsVisible());
    input::Keyboard::GetInstance().OnKeyDown(gameflow::GameCheatUI::kToggleKey);
    // The Ctrl key is supplied through SDL's modifier state. That state is global, so it is set
    // for one update only and then cleared.
    SDL_SetModState(KMOD_LCTRL);
    state->Update(0.25f);
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(gameflow::GameCheatUI::Instance().visible);
    // The toggle sets the visible flag, and the panel itself is checked only after one more
    // update.
    state->Update(0.25f);
    EXPECT_TRUE(panel->IsVisible());
    // Closes the cheat panel singleton here so that it does not keep a panel from this test.
    gameflow::GameCheatUI::Shutdown();
}

// Both sides are rounded up to a power of two, 800 and 600 each to 1024. The extents are the part
// of the texture the screen fills: 800 / 1024 = 0.78125 and 600 / 1024 = 0.5859375.
TEST_F(UIStateTest, CaptureToolSizesItsImagesByPowersOfTwo)
{
    gfx::SetScreenSize(800, 600);
    gameflow::ScreenCapTool tool;
    EXPECT_EQ(tool.GetTextureWidth(), 1024u);
    EXPECT_EQ(tool.GetTextureHeight(), 1024u);
    EXPECT_FLOAT_EQ(tool.GetExtentU(), 0.78125f);
    EXPECT_FLOAT_EQ(tool.GetExtentV(), 0.5859375f);
    EXPECT_TRUE(tool.FromBackBuffer());
}

} // namespace
