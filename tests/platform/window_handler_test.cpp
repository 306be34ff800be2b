// The window handler over SDL's offscreen driver: events are pushed into SDL's queue and the
// handler's tick routes them, as a running game's frame would.
#include "platform/window_handler_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/log.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/startup_files.h"
#include "platform/system_functions.h"
#include "platform/window_resolution.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Drives a window handler through pushed SDL events and checks what it reports to its application,
// keyboard, mouse, display and log. The Push helpers only queue an event; nothing is routed until
// Pump runs one tick, so a test queues first, pumps, then reads the recorders. Display modes and
// application callbacks are faked, and their calls are kept as short strings that can be compared
// whole. Keyboard, mouse, message presenter and captured log are shared by the whole process, so
// the fixture resets them around a test, and tests that loop over cases tear the handler down
// between rounds.
std::string& g_windowHandlerLog = testsupport::LogCapture::Text();
std::vector<std::string> g_windowBoxes;
// Takes the place of the real message box. Caption and text are joined with a bar, so one string
// comparison checks both and the size of the list tells how often the user was bothered.
void RecordWindowBox(const std::string& caption, const std::string& text) { g_windowBoxes.push_back(caption + "|" + text); }

// Answers the handler's questions from plain fields that a test sets beforehand, and records the
// calls that come back. The handler is given a raw pointer to it, so it has to outlive the
// handler.
class RecordingApp : public AppCallbacks {
public:
    // Routing needs no renderer (and the GL driver's own allocations outlive the test).
    bool WantsOpenGLWindow() override { return false; }
    bool SleepsWhenInactive() override { return sleepsWhenInactive; }
    bool IsFullscreenSetting() override { return fullscreenSetting; }
    void ToggleFullscreen() override { ++toggles; }
    std::string GetDefaultLanguage() override { return defaultLanguage; }
    std::string GetLanguageFile(const std::string& language) override { return languageFolder + "/" + language + ".bin"; }
    // The key is recorded before the answer is given, so a prompt that could not be shown still
    // counts as asked. A false answer with confirmation on makes the handler close, as the
    // CloseRequests cases expect.
    bool OpenQuitPrompt(const std::u16string& key) override
    {
        prompts.push_back(key);
        return promptOpens;
    }
    void OnGainFocus() override { ++gains; }
    bool ReapplyFullscreen() override { return reapplies; }
    void MarkDeviceForReset() override { ++resetMarks; }
    void OnLoseFocus(bool) override { ++losses; }
    void OnAudioDeviceChanged(const std::string& id) override { audioDevices.push_back(id); }
    // Records the size and mode as one string, such as "1024x576 window", and reports success
    // every time, so the tests see only the path on which the device accepts the reset.
    bool ResetDevice(uint32_t w, uint32_t h, bool fullscreen) override
    {
        resets.push_back(std::to_string(w) + "x" + std::to_string(h) + (fullscreen ? " full" : " window"));
        return true;
    }
    // Ignores the requested size and answers 1920 x 1080. A test that calls SetFullscreen(1366,
    // 768) must therefore expect a current width of 1920.
    void ChooseFullscreenSize(uint32_t& w, uint32_t& h, bool wide, bool) override
    {
        chosenWide.push_back(wide);
        w = 1920;
        h = 1080;
    }
    void ResetPixelOffsets(bool horizontal) override { offsetResets.push_back(horizontal); }
    void SetWindowSize(uint32_t w, uint32_t h) override
    {
        windowSizes.push_back(std::to_string(w) + "x" + std::to_string(h));
    }
    void GetPixelOffsets(int32_t& x, int32_t& y) override
    {
        x = offsetX;
        y = offsetY;
    }

    bool sleepsWhenInactive = true;
    bool fullscreenSetting = false;
    bool promptOpens = false;
    // The answer to ReapplyFullscreen: true means the settings brought fullscreen back themselves,
    // false leaves the handler to go windowed after the desktop has turned.
    bool reapplies = false;
    int resetMarks = 0;
    std::string defaultLanguage = "english";
    std::string languageFolder;
    int32_t offsetX = 0, offsetY = 0;
    int toggles = 0, gains = 0, losses = 0;
    std::vector<std::u16string> prompts;
    std::vector<std::string> audioDevices;
    std::vector<std::string> resets;
    std::vector<bool> chosenWide;
    std::vector<bool> offsetResets;
    std::vector<std::string> windowSizes;
};

// A monitor in memory: it has a desktop mode, perhaps a switched mode, and a list of the sizes
// asked for. No real display mode changes while the tests run.
class FakeDisplay : public DisplayBackend {
public:
    bool GetDesktopMode(Mode& mode) override
    {
        mode = desktop;
        return true;
    }
    bool GetCurrentMode(Mode& mode) override
    {
        // Until a switch happens the desktop mode is also the current one, so a test that edits
        // desktop directly changes both answers at once. The current field means nothing while
        // switched is false.
        mode = switched ? current : desktop;
        return true;
    }
    int32_t ChangeMode(uint32_t w, uint32_t h, uint32_t bits) override
    {
        // Recorded before the failure check, so refused attempts appear in the list too. The
        // session unlock test counts its retries this way.
        requests.push_back(std::to_string(w) + "x" + std::to_string(h));
        if (failures != 0) {
            // A positive count runs down: with 2, two changes fail and the third works. A negative
            // count is never touched, so every change fails.
            if (failures > 0) --failures;
            return display::kDisplayChangeBadMode;
        }
        // Asking for the desktop size ends the switch, so a restore is just another change. On a
        // 1920 x 1080 desktop, 1366 x 768 sets the flag and 1920 x 1080 clears it; the bit depth
        // plays no part.
        switched = !(w == desktop.width && h == desktop.height);
        current = Mode{w, h, bits, desktop.refreshRate};
        return display::kDisplayChangeSuccessful;
    }

    Mode desktop{1920, 1080, 32, 60.0f};
    Mode current;
    bool switched = false;
    // Changes that fail before one works; negative: all fail.
    int failures = 0;
    std::vector<std::string> requests;
};

// The handler under test with the game's decisions exposed as fields. It inherits the constructor,
// so a test hands it the display backend just as it would the base class.
class TestHandler : public WindowHandlerSDL {
public:
    using WindowHandlerSDL::WindowHandlerSDL;
    bool QuitNeedsConfirmation() override { return confirmQuit; }
    bool AllowMultipleInstances() override { return multiple; }
    // Falls back to "zel" while no name is set, so the save folder and the instance lock have a
    // name from the start. Once SetGameFolderName accepts a name, that one is returned.
    std::string GetGameFolderName() override { return gameFolderName_.empty() ? "zel" : gameFolderName_; }
    bool OnFileDropped(const std::string& path) override
    {
        dropped.push_back(path);
        return true;
    }
    bool confirmQuit = false;
    bool multiple = false;
    std::vector<std::string> dropped;
};

// Writes key traffic down as text in order of arrival, so one comparison checks kind, code and
// sequence. Letter codes are those of the capitals: releasing A gives "up 65".
class KeyRecorder : public input::KeyboardListener {
public:
    void OnKeyDown(const input::KeyState& key) override { events.push_back("down " + std::to_string(key.code)); }
    void OnKeyUp(const input::KeyState& key) override { events.push_back("up " + std::to_string(key.code)); }
    void OnChar(uint32_t code) override { events.push_back("char " + std::to_string(code)); }
    std::vector<std::string> events;
};

// Keeps mouse traffic as text in order and the last position apart from it. Moves are recorded
// without coordinates, so a test can compare the sequence exactly and check the position with a
// float tolerance.
class WindowMouseRecorder : public input::MouseListener {
public:
    void OnMousePress(const input::GestureEvent& b, const input::MouseState&) override
    {
        events.push_back("press " + std::to_string(b.code));
    }
    void OnMouseRelease(const input::GestureEvent& b, const input::MouseState&) override
    {
        events.push_back("release " + std::to_string(b.code));
    }
    void OnMouseWheel(int32_t direction, const input::MouseState&) override
    {
        events.push_back("wheel " + std::to_string(direction));
    }
    // The first vector is ignored; only the position is kept. It is the normalised one, 0 to 1
    // across the window, not pixels.
    void OnMouseMove(const math::Vec2&, const math::Vec2& position) override
    {
        events.push_back("move");
        last = position;
    }
    void OnMouseEnter(const input::MouseState&) override { events.push_back("enter"); }
    void OnMouseLeave(const input::MouseState&) override { events.push_back("leave"); }
    size_t Count(const std::string& what) const { return static_cast<size_t>(std::count(events.begin(), events.end(), what)); }
    std::vector<std::string> events;
    math::Vec2 last;
};

// Holds the handler with its fakes and builds events as SDL would deliver them. SetUp creates no
// handler: a test calls Start, or builds one itself when it has to look at the time before the
// window exists.
class WindowHandlerTest : public ::testing::Test {
protected:
    // Starts the log capture before anything else can log, and points the data home into the
    // temporary folder, so save folders and instance locks never touch the user's own.
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        g_windowBoxes.clear();
        SystemFunctions::SetMessagePresenterForTests(&RecordWindowBox);
        setenv("XDG_DATA_HOME", dir.File("share").c_str(), 1);
        input::Keyboard::GetInstance().ResetForTests();
        input::Mouse::GetInstance().ResetForTests();
        input::Mouse::GetInstance().SetDeviceQuery([] { return true; });
        app.languageFolder = dir.Path();
    }
    // The handler goes first, while the recorders, the presenter and the log it may use are still
    // there. The flush comes after it, so events queued by the window's destruction do not reach
    // the next test.
    void TearDown() override
    {
        handler.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input::Mouse::GetInstance().ResetForTests();
        input::Keyboard::GetInstance().ResetForTests();
        SystemFunctions::SetMessagePresenterForTests(nullptr);
        testsupport::LogCapture::Stop();
    }

    // A shown 800 x 600 window on the fake desktop, with the focus after the first tick.
    void Start(uint32_t desktopW = 1920, uint32_t desktopH = 1080)
    {
        auto fake = std::make_unique<FakeDisplay>();
        fake->desktop.width = desktopW;
        fake->desktop.height = desktopH;
        // The pointer is taken before ownership moves to the handler, and is valid only while that
        // handler lives. After handler.reset() it must not be used until Start has run again.
        display = fake.get();
        handler = std::make_unique<TestHandler>(std::move(fake));
        handler->SetAppCallbacks(&app);
        ASSERT_TRUE(handler->InitWindow("zel", "Zel", 0, 0, 800, 600));
        handler->Show();
        // The first tick after Show is what gives the handler its focus, so this Pump has to come
        // before the check below. It also accounts for the one gain that tests see right after
        // Start.
        Pump();
        ASSERT_TRUE(handler->GetHasFocus());
        // The size the window manager gave it.
        PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
        Pump();
    }
    // One frame of 16 ms by default. Tests of timed behaviour pass their own seconds, so no test
    // has to wait for real time.
    void Pump(float seconds = 0.016f) { handler->Tick(seconds); }

    // Sends a window event under the handler's own window id; events of another window are
    // ignored. For size changes d1 and d2 are width and height, for the other kinds they stay 0.
    void PushWindow(uint8_t what, int32_t d1 = 0, int32_t d2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = handler->GetWindowId();
        e.window.event = what;
        e.window.data1 = d1;
        e.window.data2 = d2;
        SDL_PushEvent(&e);
    }
    // The modifiers travel inside the event and are independent of keys pushed earlier. Alt+F4 is
    // therefore one F4 press with KMOD_LALT; no Alt press has to come before it.
    void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = handler->GetWindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void PushText(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = handler->GetWindowId();
        // The text buffer of the event has a fixed size and the copy is cut to fit, so only short
        // strings arrive whole.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    void PushMotion(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = handler->GetWindowId();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        // Remembered so that PushButton can report a click where the pointer already is. Without
        // it a click would carry stale coordinates and bring an extra move with it.
        pointerX = x;
        pointerY = y;
    }
    // A button event where the pointer is, as a driver reports it.
    void PushButton(uint8_t button, bool down) { PushButtonAt(button, down, pointerX, pointerY); }
    // Places the click anywhere, even where no motion went before. The new place is remembered, so
    // a following PushButton stays there.
    void PushButtonAt(uint8_t button, bool down, int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = handler->GetWindowId();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        pointerX = x;
        pointerY = y;
    }
    void PushWheel(int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = handler->GetWindowId();
        e.wheel.y = y;
        e.wheel.preciseY = static_cast<float>(y);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }
    // A quit carries no window id. Whether the handler takes it for the user's wish or the
    // system's depends on a close event having come before it.
    void PushQuit()
    {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    // Searches everything captured since the log was last cleared. A check that must see a fresh
    // message needs a clear before it, or an older line with the same text satisfies it.
    bool Logged(const std::string& text) const { return g_windowHandlerLog.find(text) != std::string::npos; }
    bool KeyDown(int32_t code) { return input::Keyboard::GetInstance().IsKeyDown(static_cast<uint32_t>(code)); }

    // Members are destroyed in reverse order, so the folder, declared first, goes last, after
    // whatever might still have files in it.
    testsupport::TempDir dir;
    RecordingApp app;
    FakeDisplay* display = nullptr;
    std::unique_ptr<TestHandler> handler;
    KeyRecorder keys;
    WindowMouseRecorder mouse;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
};

// Follows a held key and button through a loss of focus and back. No release event is pushed, so
// the "up" and "release" entries can only be made by the handler; without them the game would see
// A and the button held for good.
TEST_F(WindowHandlerTest, FocusLossReleasesHeldInputAndGatesTheRest)
{
    Start();
    EXPECT_EQ(app.gains, 1);
    EXPECT_TRUE(Logged("GAIN_FOCUS in WindowHandlerSDL::Tick"));

    PushKey(true, SDL_SCANCODE_A, SDLK_a);
    PushButton(SDL_BUTTON_LEFT, true);
    Pump();
    EXPECT_TRUE(KeyDown('A'));
    EXPECT_EQ(handler->GetCapturedButtons(), 1u);

    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_FALSE(handler->GetHasFocus());
    EXPECT_EQ(app.losses, 1);
    EXPECT_FALSE(KeyDown('A'));
    EXPECT_EQ(keys.events.back(), "up 65");
    // The listener's button codes start at 0 for the left button, while SDL_BUTTON_LEFT is 1, so
    // the handler translates between them.
    EXPECT_EQ(mouse.Count("release 0"), 1u);
    EXPECT_EQ(handler->GetCapturedButtons(), 0u);

    // Without focus keys, characters, buttons and the wheel are dropped; moves are not.
    keys.events.clear();
    mouse.events.clear();
    PushKey(true, SDL_SCANCODE_B, SDLK_b);
    PushText("x");
    PushButton(SDL_BUTTON_LEFT, true);
    PushWheel(1);
    PushMotion(100, 100);
    Pump();
    EXPECT_TRUE(keys.events.empty());
    // Comparing the whole list also shows that no press and no wheel entry slipped in beside the
    // move.
    EXPECT_EQ(mouse.events, (std::vector<std::string>{"move"}));

    // The regained focus is information, not a warning.
    g_windowHandlerLog.clear();
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_TRUE(handler->GetHasFocus());
    EXPECT_EQ(app.gains, 2);
    EXPECT_TRUE(Logged("GAINED FOCUS  [MSG_COMMENT]")) << g_windowHandlerLog;
    PushKey(true, SDL_SCANCODE_B, SDLK_b);
    Pump();
    EXPECT_TRUE(KeyDown('B'));
}

// Shows the window behind the handler's back. Before that a tick must leave a hidden window
// without focus; afterwards the tick has to notice the shown window by itself, as Show is never
// called.
TEST_F(WindowHandlerTest, AWindowTheDeviceShowsTakesTheFocusWhereTheDriverReportsNone)
{
    auto fake = std::make_unique<FakeDisplay>();
    display = fake.get();
    handler = std::make_unique<TestHandler>(std::move(fake));
    handler->SetAppCallbacks(&app);
    ASSERT_TRUE(handler->InitWindow("zel", "Zel", 0, 0, 800, 600));
    Pump();
    EXPECT_FALSE(handler->GetHasFocus()) << "hidden";
    // The GL device shows a windowed window itself, not through the handler.
    SDL_ShowWindow(handler->GetWindow());
    Pump();
    EXPECT_TRUE(handler->GetHasFocus());
}

// The steps run on one handler and each starts from the state the last one left, so their order
// matters. Both restoring and maximising end the minimised state.
TEST_F(WindowHandlerTest, MinimisingDropsTheFocusUntilRestored)
{
    Start();
    const struct {
        uint8_t event;
        bool minimised, focus;
    } steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true, false},
        {SDL_WINDOWEVENT_RESTORED, false, true},
        {SDL_WINDOWEVENT_MINIMIZED, true, false},
        {SDL_WINDOWEVENT_MAXIMIZED, false, true},
    };
    for (const auto& step : steps) {
        PushWindow(step.event);
        Pump();
        EXPECT_EQ(handler->IsMinimized(), step.minimised) << int(step.event);
        EXPECT_EQ(handler->GetHasFocus(), step.focus) << int(step.event);
        EXPECT_EQ(handler->IsIdle(), step.focus) << int(step.event);
    }
    // Three gains: one from Start, one from restoring and one from maximising. The two losses are
    // the two minimise steps.
    EXPECT_EQ(app.gains, 3);
    EXPECT_EQ(app.losses, 2);
}

// Runs the ways to close against the two settings that matter: whether the game wants confirmation
// and whether the prompt can open. A closed handler has lost its window, so each case starts a new
// one.
TEST_F(WindowHandlerTest, CloseRequests)
{
    enum Kind { kCloseBox, kQuit, kAltF4, kF4, kCloseThenQuit };
    const struct {
        const char* what;
        Kind kind;
        bool confirm, promptOpens, closes, prompted;
    } cases[] = {
        {"close box", kCloseBox, false, false, true, false},
        {"quit event", kQuit, false, false, true, false},
        {"Alt+F4", kAltF4, false, false, true, false},
        {"F4 alone is a key", kF4, false, false, false, false},
        {"close box asks first", kCloseBox, true, true, false, true},
        {"no question possible: closes", kCloseBox, true, false, true, true},
        // A quit with no window close before it comes from the system: no one to ask.
        {"system quit closes without asking", kQuit, true, true, true, false},
        // The quit that follows the close box is the same request: one question.
        {"close box then quit asks once", kCloseThenQuit, true, true, false, true},
    };
    for (const auto& c : cases) {
        app.prompts.clear();
        Start();
        handler->confirmQuit = c.confirm;
        app.promptOpens = c.promptOpens;
        switch (c.kind) {
        case kCloseBox: PushWindow(SDL_WINDOWEVENT_CLOSE); break;
        case kQuit: PushQuit(); break;
        case kCloseThenQuit:
            // Both events are queued before the single Pump, in the order SDL uses when the last
            // window is closed. The handler must see them as one request and ask once.
            PushWindow(SDL_WINDOWEVENT_CLOSE);
            PushQuit();
            break;
        case kAltF4: PushKey(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT); break;
        case kF4: PushKey(true, SDL_SCANCODE_F4, SDLK_F4); break;
        }
        Pump();
        EXPECT_EQ(handler->IsClosing(), c.closes) << c.what;
        // Closing destroys the window within the same tick, so code that runs after Tick must be
        // ready for a null window.
        EXPECT_EQ(handler->GetWindow() == nullptr, c.closes) << c.what;
        EXPECT_EQ(handler->IsBackgroundSleep(), c.closes) << c.what;
        EXPECT_EQ(app.prompts, c.prompted ? std::vector<std::u16string>{u"QUIT_YES_NO"} : std::vector<std::u16string>{})
            << c.what;
        // Reset before flush: events that the window's destruction queues are thrown away too, and
        // the next case starts with an empty queue.
        handler.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

// Positions are the pixel divided by the window size and held between 0 and 1. The size is set to
// 1000 x 500, so the expected values can be worked out in the head.
TEST_F(WindowHandlerTest, MousePositionsFollowTheWindowSize)
{
    Start();
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 500);
    Pump();
    // Examples: 500,125 gives 500/1000 = 0.5 and 125/500 = 0.25. 1300,-20 is held to 1.0 and 0.0
    // and counts as outside. A y of 500, equal to the height, still counts as inside. The first
    // row expects no enter, so the pointer already counts as inside before it.
    const struct {
        int32_t x, y;
        float nx, ny;
        bool inside;
        const char* edge;  // enter or leave sent by this move
    } moves[] = {
        {500, 125, 0.5f, 0.25f, true, nullptr},
        {1200, 125, 1.0f, 0.25f, false, "leave"},
        {1300, -20, 1.0f, 0.0f, false, nullptr},   // a leave only once
        {250, 400, 0.25f, 0.8f, true, "enter"},
        {0, 500, 0.0f, 1.0f, true, nullptr},
    };
    for (const auto& m : moves) {
        mouse.events.clear();
        PushMotion(m.x, m.y);
        Pump();
        EXPECT_FLOAT_EQ(mouse.last.x, m.nx) << m.x << "," << m.y;
        EXPECT_FLOAT_EQ(mouse.last.y, m.ny) << m.x << "," << m.y;
        EXPECT_EQ(handler->IsMouseInside(), m.inside) << m.x << "," << m.y;
        EXPECT_EQ(mouse.Count("enter") + mouse.Count("leave"), m.edge ? 1u : 0u) << m.x << "," << m.y;
        if (m.edge) {
            EXPECT_EQ(mouse.Count(m.edge), 1u) << m.x << "," << m.y;
        }
    }

    // The pointer leaving the window is reported once.
    mouse.events.clear();
    // The last move left the pointer inside, so the first event makes the leave. The second finds
    // it outside already and adds nothing.
    PushWindow(SDL_WINDOWEVENT_LEAVE);
    PushWindow(SDL_WINDOWEVENT_LEAVE);
    Pump();
    EXPECT_EQ(mouse.events, (std::vector<std::string>{"leave"}));

    // A horizontal 2D offset of 100 pixels maps the picture's edges to 0 and 1.
    app.offsetX = 100;
    // The offset is taken off both sides, so x becomes (x - 100) / (1000 - 2 * 100): 100 gives 0,
    // 500 gives 400/800 = 0.5 and 900 gives 1.
    for (const auto& [x, want] : {std::pair{100, 0.0f}, std::pair{500, 0.5f}, std::pair{900, 1.0f}}) {
        PushMotion(x, 250);
        Pump();
        EXPECT_NEAR(mouse.last.x, want, 1e-5f) << x;
    }

    // A press reported somewhere the last motion was not moves the pointer there first.
    app.offsetX = 0;
    // Puts the pointer at a known place and drops the resulting move from the list, so the "move"
    // expected below can only come from the press. The release is at the same spot and brings no
    // second one.
    PushMotion(500, 125);
    Pump();
    mouse.events.clear();
    PushButtonAt(SDL_BUTTON_LEFT, true, 250, 400);
    PushButtonAt(SDL_BUTTON_LEFT, false, 250, 400);
    Pump();
    EXPECT_EQ(mouse.events, (std::vector<std::string>{"move", "press 0", "release 0"}));
    EXPECT_FLOAT_EQ(mouse.last.x, 0.25f);
    EXPECT_FLOAT_EQ(mouse.last.y, 0.8f);
}

// The 2D layer must have a size before the first resize event, so the first entry checked is the
// one made at creation. After that each real resize has to reach it.
TEST_F(WindowHandlerTest, The2DLayerLearnsTheWindowSizeAtCreationAndOnEveryResize)
{
    Start();
    ASSERT_FALSE(app.windowSizes.empty());
    EXPECT_EQ(app.windowSizes.front(), "800x600") << "at creation, before any event";

    app.windowSizes.clear();
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 500);
    // A minimised window may report no size; the last real one stays.
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
    Pump();
    // Both size events were handled in one tick, yet only the real one is passed on. A 0 x 0 would
    // leave the 2D layer with no area to scale to.
    EXPECT_EQ(app.windowSizes, (std::vector<std::string>{"1000x500"}));

    // A switch of the output mode resizes the window, and the resize reaches the 2D layer.
    handler->SetWindowed(1024, 576);
    // No event is pushed for this change: SDL queues the resize when the window's size is set, and
    // this tick passes it on.
    Pump();
    ASSERT_FALSE(app.windowSizes.empty());
    EXPECT_EQ(app.windowSizes.back(), "1024x576");
}

// Separates keys that belong to the window from those that belong to the game. The rule it checks:
// some Alt presses are held back, but a release is always let through, or a key could stay down
// after Alt joins it.
TEST_F(WindowHandlerTest, SystemKeysAndText)
{
    Start();
    // Alt+Enter toggles fullscreen and is no key; a lone Alt is no key either.
    PushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    Pump();
    EXPECT_EQ(app.toggles, 1);
    EXPECT_FALSE(KeyDown(input::vk::Alt));
    EXPECT_FALSE(KeyDown(input::vk::Return));
    // F10 is an ordinary key, with or without Alt; releases always go through.
    PushKey(true, SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT);
    Pump();
    EXPECT_TRUE(KeyDown(input::vk::F10));
    PushKey(false, SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT);
    // The Alt release carries no modifier. The next key states its own modifiers, so nothing is
    // left over from this Alt.
    PushKey(false, SDL_SCANCODE_LALT, SDLK_LALT);
    Pump();
    EXPECT_FALSE(KeyDown(input::vk::F10));
    // Ctrl+Alt (AltGr) combinations are keys.
    PushKey(true, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT);
    Pump();
    EXPECT_TRUE(KeyDown('Q'));
    // A key held while Alt goes down still comes up.
    PushKey(true, SDL_SCANCODE_W, SDLK_w);
    PushKey(false, SDL_SCANCODE_W, SDLK_w, KMOD_LALT);
    Pump();
    EXPECT_FALSE(KeyDown('W'));

    keys.events.clear();
    // Characters of two, three and four UTF-8 bytes, handed on as UTF-16 units: U+00E9 is 233 and
    // U+20AC is 8364. U+1F600 lies above 0xFFFF and becomes two calls: 0xD83D, which is 55357, and
    // 0xDE00, which is 56832.
    PushText("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    Pump();
    EXPECT_EQ(keys.events, (std::vector<std::string>{"char 233", "char 8364", "char 55357", "char 56832"}));

    // Events of another window are not this handler's.
    keys.events.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // An id that does not match this handler's window. Apart from that it is an ordinary Z press,
    // so the id alone must keep it out.
    e.key.windowID = handler->GetWindowId() + 100;
    e.key.keysym.scancode = SDL_SCANCODE_Z;
    e.key.keysym.sym = SDLK_z;
    SDL_PushEvent(&e);
    Pump();
    EXPECT_TRUE(keys.events.empty());
}

// After a power-off the focus stays away until the user does something. One case per kind of input
// shows which of them wakes the game; a right press does not.
TEST_F(WindowHandlerTest, MonitorPowerOffRegainsFocusOnInput)
{
    enum Input { kRight, kLeft, kMiddle, kWheel, kKey, kMove };
    const struct {
        const char* what;
        Input input;
        bool regains;
    } cases[] = {
        {"right press", kRight, false}, {"left press", kLeft, true}, {"middle press", kMiddle, true},
        {"wheel", kWheel, true},        {"key", kKey, true},         {"move", kMove, true},
    };
    for (const auto& c : cases) {
        Start();
        EXPECT_TRUE(handler->OnMonitorPowerOff()) << c.what;
        EXPECT_FALSE(handler->GetHasFocus()) << c.what;
        EXPECT_TRUE(Logged("SCREENSAVER\\SLEEP STARTS. LOST_FOCUS"));
        // The window is still the active one, yet the tick gives no focus back by itself.
        Pump();
        EXPECT_FALSE(handler->GetHasFocus()) << c.what;
        switch (c.input) {
        case kRight: PushButton(SDL_BUTTON_RIGHT, true); break;
        case kLeft: PushButton(SDL_BUTTON_LEFT, true); break;
        case kMiddle: PushButton(SDL_BUTTON_MIDDLE, true); break;
        case kWheel: PushWheel(-1); break;
        case kKey: PushKey(true, SDL_SCANCODE_SPACE, SDLK_SPACE); break;
        case kMove: PushMotion(10, 10); break;
        }
        Pump();
        EXPECT_EQ(handler->GetHasFocus(), c.regains) << c.what;
        // The flag is the handler's memory that it waits for input. It stays set after the right
        // press, so a later key or move can still bring the focus back.
        EXPECT_EQ(handler->IsRegainFocusOnInput(), !c.regains) << c.what;
        handler.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The screen saver is always refused; power-off is refused with the fullscreen setting on.
    Start();
    EXPECT_FALSE(handler->OnScreenSaverRequest());
    // Only the setting is changed, the output is still windowed. The refusal therefore depends on
    // the setting and not on the present mode, and the refused request leaves the focus alone.
    app.fullscreenSetting = true;
    EXPECT_FALSE(handler->OnMonitorPowerOff());
    EXPECT_TRUE(handler->GetHasFocus());
}

// Suspending takes effect at once, without a tick; resuming gives the focus back only on the next
// one.
TEST_F(WindowHandlerTest, SuspendAndResume)
{
    Start();
    handler->OnSystemSuspend();
    EXPECT_TRUE(handler->IsSuspended());
    EXPECT_FALSE(handler->GetHasFocus());
    EXPECT_EQ(app.losses, 1);
    Pump();
    // A tick while suspended must not report the same loss again, and must not hand the focus back
    // although the window is still there.
    EXPECT_EQ(app.losses, 1);
    EXPECT_FALSE(handler->IsIdle());
    handler->OnSystemResume();
    Pump();
    EXPECT_TRUE(handler->GetHasFocus());
    EXPECT_TRUE(handler->IsIdle());
    EXPECT_TRUE(Logged("SLEEP MODE START"));
    EXPECT_TRUE(Logged("SLEEP MODE END"));
}

// A restore that fails while the session is locked is tried again after unlocking, until it works
// or the attempts run out.
TEST_F(WindowHandlerTest, SessionUnlockRetriesAFailedRestore)
{
    const struct {
        int failures;
        int attempts;
    } cases[] = {{-1, 6}, {2, 2}};
    // With -1 nothing ever works and the handler gives up after 6 attempts. With 2, the focus loss
    // uses up the first failure and attempt 1 the second, so attempt 2 succeeds.
    for (const auto& c : cases) {
        Start();
        ASSERT_TRUE(handler->IsWideScreen());
        handler->SetFullscreen(1366, 768);
        // Switches the fake desktop away from its own size, so that there is something to restore.
        // The asserts stop the test if that did not happen, as the counts below would mean
        // nothing.
        ASSERT_TRUE(handler->SetResolution(1366, 768, 32));
        ASSERT_TRUE(handler->IsDesktopResolutionChanged());
        display->failures = c.failures;
        display->requests.clear();

        // Focus lost in fullscreen: the desktop size is to come back, and that fails.
        PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
        Pump();
        EXPECT_FALSE(handler->GetLastRestoreResult());
        EXPECT_EQ(handler->GetSavedScreenWidth(), 1366);
        EXPECT_EQ(display->requests, (std::vector<std::string>{"1920x1080"}));

        handler->OnSessionLock();
        EXPECT_TRUE(handler->IsRestorePendingAfterUnlock());
        handler->OnSessionUnlock();
        EXPECT_TRUE(handler->IsRestoreRetryActive());
        // The first retry waits for a delay: 0.05 s is too early, and 0.05 + 0.06 = 0.11 s is
        // enough.
        Pump(0.05f);
        EXPECT_EQ(handler->GetRestoreAttempts(), 0);
        Pump(0.06f);
        EXPECT_EQ(handler->GetRestoreAttempts(), 1);
        // Each round adds 0.31 s in two ticks. Ten rounds give time for more attempts than the
        // limit, so the count shows that the handler stopped by itself.
        for (int i = 0; i < 10; ++i) {
            Pump(0.2f);
            Pump(0.11f);
        }
        EXPECT_EQ(handler->GetRestoreAttempts(), c.attempts) << c.failures;
        EXPECT_FALSE(handler->IsRestoreRetryActive());
        // One request came from the focus loss and one from each attempt: 7 in the first case, 3
        // in the second. More would mean that it went on after success or after giving up.
        EXPECT_EQ(display->requests.size(), static_cast<size_t>(1 + c.attempts)) << c.failures;
        EXPECT_TRUE(Logged("Try to restore resolution after sleep/lock #" + std::to_string(c.attempts)));
        handler.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Needed between the rounds: the first case logs attempts up to #6, so its #2 line would
        // otherwise satisfy the second case's check.
        g_windowHandlerLog.clear();
    }
}

// The notification comes on another thread, as it would from an audio system. It may only be
// stored there; the application hears of it in the next tick, and only once.
TEST_F(WindowHandlerTest, AudioDeviceChangeIsHandedToTheMainThread)
{
    Start();
    std::thread notifier([this] { handler->OnDefaultDeviceChanged("headset"); });
    // Joined before the list is read, so the check that nothing was delivered is about the handler
    // and not about timing.
    notifier.join();
    EXPECT_TRUE(app.audioDevices.empty());
    Pump();
    EXPECT_EQ(app.audioDevices, (std::vector<std::string>{"headset"}));
    Pump();
    EXPECT_EQ(app.audioDevices.size(), 1u);
    EXPECT_TRUE(Logged("Default device changed to headset"));
}

// Checks changes of the display mode against the fake monitor: the no-op, the switch, the restore,
// the failure and the refresh rate.
TEST_F(WindowHandlerTest, DisplayModesAndResolutionSwitches)
{
    Start();
    EXPECT_TRUE(Logged("Using base system resolution: 1920 x 1080 x 32"));
    EXPECT_TRUE(Logged("Wide screen Detected !"));

    // The current size is no change.
    EXPECT_TRUE(handler->SetResolution(1920, 1080, 32));
    // The handler compares the size first and sends nothing when it already fits, so the monitor
    // is not made to switch for no gain.
    EXPECT_TRUE(display->requests.empty());
    EXPECT_FALSE(handler->IsDesktopResolutionChanged());

    EXPECT_TRUE(handler->SetResolution(1366, 768, 32));
    EXPECT_TRUE(Logged("Successfully switched desktop resolution to 1366 x 768"));
    EXPECT_TRUE(handler->IsDesktopResolutionChanged());
    uint32_t w, h, bits;
    handler->GetCurrentDisplayMode(w, h, bits);
    EXPECT_EQ(w, 1366u);
    // The desktop size is the one remembered from before the switch. Were it to follow the current
    // mode, there would be nothing to restore to.
    handler->GetDesktopSize(w, h, bits);
    EXPECT_EQ(w, 1920u);
    EXPECT_TRUE(handler->RestoreResolution());
    EXPECT_FALSE(handler->IsDesktopResolutionChanged());

    // One failure is enough for SetResolution to report false: it does not try again by itself.
    // The change before it was undone, so the desktop must still count as unchanged afterwards.
    display->failures = 1;
    EXPECT_FALSE(handler->SetResolution(1600, 900, 32));
    EXPECT_TRUE(Logged("DISP_CHANGE_BADMODE"));
    EXPECT_TRUE(Logged("Failed to change desktop resolution to 1600 x 900 x 32"));
    EXPECT_FALSE(handler->IsDesktopResolutionChanged());

    EXPECT_FLOAT_EQ(handler->GetRefreshRate(), 60.0f);
    // A display may report no rate. Zero gives 60, so that callers dividing by the rate get a
    // usable number; a real value such as 144 passes through.
    display->desktop.refreshRate = 0.0f;
    EXPECT_FLOAT_EQ(handler->GetRefreshRate(), 60.0f);
    display->desktop.refreshRate = 144.0f;
    EXPECT_FLOAT_EQ(handler->GetRefreshRate(), 144.0f);
}

// Starts on a 1080 x 1920 desktop, which counts as wide as well as portrait, then turns it to
// landscape. Sizes asked for in one orientation are swapped to suit the other.
TEST_F(WindowHandlerTest, PortraitDesktopAndOrientationChange)
{
    Start(1080, 1920);
    EXPECT_TRUE(handler->IsPortraitNow());
    EXPECT_TRUE(handler->IsWideScreen());
    EXPECT_TRUE(Logged("Portrait mode Detected !"));
    // A landscape request turns portrait on a portrait screen.
    EXPECT_TRUE(handler->SetResolution(1366, 768, 32));
    EXPECT_EQ(display->requests, (std::vector<std::string>{"768x1366"}));

    // The desktop turns: the windowed output is set up again, landscape.
    handler->SetWindowed(600, 800);
    // The earlier switch to 768 x 1366 is still in force in the fake. Clearing the flag makes it
    // report the turned desktop as the current mode.
    display->switched = false;
    display->desktop.width = 1920;
    display->desktop.height = 1080;
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    SDL_PushEvent(&e);
    // SetWindowed has reset the device itself. That entry is dropped after the event is queued but
    // before the tick, so the one found below belongs to the turn.
    app.resets.clear();
    Pump();
    EXPECT_TRUE(Logged("Orientation has changed!!"));
    EXPECT_TRUE(Logged("Updating window orientation..."));
    EXPECT_FALSE(handler->IsPortraitNow());
    EXPECT_FALSE(handler->IsOrientationChanged());
    // The window was 600 x 800 on the portrait desktop and its sides change places with the
    // screen's.
    EXPECT_EQ(handler->GetCurrentWidth(), 800u);
    EXPECT_EQ(handler->GetCurrentHeight(), 600u);
    EXPECT_EQ(app.resets, (std::vector<std::string>{"800x600 window"}));
}

// The desktop turns while the game is in fullscreen: the device is marked for a reset; the
// settings then apply fullscreen again, or without them the output becomes windowed.
TEST_F(WindowHandlerTest, AnOrientationChangeInFullscreenMarksTheDeviceForAReset)
{
    // In fullscreen the device is marked once, whatever the settings answer. When they reapply
    // fullscreen the handler makes no reset of its own; otherwise it goes windowed with one reset.
    // A windowed output needs no mark and gets just the reset.
    const struct {
        bool fullscreen, reapplies;
        int marks;
        bool windowed;
    } cases[] = {{true, true, 1, false}, {true, false, 1, true}, {false, false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fullscreen) + std::to_string(c.reapplies));
        Start();
        if (c.fullscreen) handler->SetFullscreen(1366, 768);
        app.reapplies = c.reapplies;
        // Cleared after SetFullscreen, which resets the device on its own account, so the counts
        // below cover the turn alone.
        app.resetMarks = 0;
        app.resets.clear();
        display->desktop.width = 1080;
        display->desktop.height = 1920;
        SDL_Event e{};
        e.type = SDL_DISPLAYEVENT;
        e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
        SDL_PushEvent(&e);
        Pump();
        EXPECT_TRUE(Logged("Updating window orientation..."));
        EXPECT_EQ(app.resetMarks, c.marks);
        EXPECT_EQ(handler->IsFullscreen(), !c.windowed);
        EXPECT_EQ(app.resets.size(), c.windowed ? 1u : 0u);
        handler.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        g_windowHandlerLog.clear();
    }
}

// After asking for a new mode the handler is not idle until the window's answer arrives, so other
// code does not act on a half-made switch.
TEST_F(WindowHandlerTest, ModeRequestKeepsTheHandlerBusyUntilItsWindowEvent)
{
    Start();
    ASSERT_TRUE(handler->IsIdle());
    handler->SetWindowed(1024, 576);
    EXPECT_FALSE(handler->IsIdle());
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 576);
    Pump();
    EXPECT_TRUE(handler->IsIdle());

    // An answer that never comes holds the handler busy for a bounded number of frames.
    handler->SetFullscreen(1366, 768);
    // Throws away the resize that SDL itself queued for the switch, so that the answer really is
    // missing.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Frames 1 to 29 must still be busy; the tick after the loop is the 30th and ends the wait.
    for (int frame = 1; frame < 30; ++frame) {
        Pump();
        ASSERT_FALSE(handler->IsIdle()) << frame;
    }
    Pump();
    EXPECT_TRUE(handler->IsIdle());
}

// Follows one handler from fullscreen through windowed with a fixed size to borderless, and checks
// the size the device is reset to at each step.
TEST_F(WindowHandlerTest, OutputModesResetTheDevice)
{
    Start();
    handler->SetFullscreen(1366, 768);
    EXPECT_TRUE(handler->IsFullscreen());
    EXPECT_EQ(app.chosenWide, (std::vector<bool>{true}));
    // The width is the application's choice of 1920, not the requested 1366.
    EXPECT_EQ(handler->GetCurrentWidth(), 1920u);
    EXPECT_FALSE(handler->IsModeSwitchInProgress());

    handler->SetFixedWindowSize(1024, 576);
    // While a fixed size is set it decides the real window, 1024 wide. The requested 1366 is still
    // remembered as the windowed width.
    handler->SetWindowed(1366, 768);
    EXPECT_FALSE(handler->IsFullscreen());
    EXPECT_EQ(handler->GetCurrentWidth(), 1024u);
    EXPECT_EQ(handler->GetWindowedWidth(), 1366u);
    EXPECT_EQ(app.resets, (std::vector<std::string>{"1920x1080 full", "1024x576 window"}));
    // A fixed size keeps the horizontal offset.
    EXPECT_EQ(app.offsetResets, (std::vector<bool>{false}));

    // Borderless output does not react to focus loss beyond releasing held keys.
    handler->SetFixedWindowSize(0, 0);
    handler->SwitchBorderlessWindow(true);
    EXPECT_TRUE(handler->IsBorderless());
    EXPECT_EQ(app.resets.back(), "1024x576 window");
    PushKey(true, SDL_SCANCODE_A, SDLK_a);
    // Key press and focus loss are handled in the same tick, in this order. The key is released
    // again, but the application hears of no loss and the window is not minimised.
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_FALSE(KeyDown('A'));
    EXPECT_EQ(app.losses, 0);
    EXPECT_FALSE(handler->IsMinimized());
    // Start away from zero, so that the check shows both values were written.
    uint32_t bw = 9, bh = 9;
    handler->GetBorderSize(bw, bh);
    EXPECT_EQ(bw + bh, 0u);
}

// IdleSleep marks the background state only without focus and only if the application wants to
// sleep. While the mark is set the keyboard's Update returns false.
TEST_F(WindowHandlerTest, IdleSleepMarksTheBackgroundState)
{
    Start();
    PushKey(true, SDL_SCANCODE_A, SDLK_a);
    Pump();
    handler->IdleSleep();
    EXPECT_FALSE(handler->IsBackgroundSleep());
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    handler->IdleSleep();
    EXPECT_TRUE(handler->IsBackgroundSleep());
    EXPECT_FALSE(input::Keyboard::GetInstance().Update(0.016f));
    // The game's application never takes the long sleep.
    app.sleepsWhenInactive = false;
    // The focus is still missing here, so the application's answer alone clears the mark.
    handler->IdleSleep();
    EXPECT_FALSE(handler->IsBackgroundSleep());

    // Idle means both devices idle.
    input::Keyboard::GetInstance().ResetIdleTime();
    input::Mouse::GetInstance().ResetIdleTime();
    input::Keyboard::GetInstance().AdvanceTime(5.0f);
    // The keyboard has been idle for 5 s and the mouse for 0, and the shorter time decides. Once
    // both have 5 s, a question for 4 s is answered yes and one for 6 s no.
    EXPECT_FALSE(handler->NoInputFor(4.0f));
    input::Mouse::GetInstance().AdvanceTime(5.0f);
    EXPECT_TRUE(handler->NoInputFor(4.0f));
    EXPECT_FALSE(handler->NoInputFor(6.0f));
}

// A lock already held on the save folder must stop a second window from being created, unless the
// game allows several instances.
TEST_F(WindowHandlerTest, SingleInstanceGuard)
{
    const std::string folder = SystemFunctions::GetSaveFolder("zel", "Quorvik");
    ASSERT_FALSE(folder.empty());
    // A separate lock object plays the other copy. It lives in this same process, yet the handler
    // must find the folder taken. It works only because the folder is the one the handler derives
    // for itself.
    SystemFunctions::InstanceLock other;
    ASSERT_EQ(other.Acquire(folder), SystemFunctions::InstanceLock::kAcquired);

    handler = std::make_unique<TestHandler>(std::make_unique<FakeDisplay>());
    handler->SetAppCallbacks(&app);
    EXPECT_FALSE(handler->InitWindow("zel", "Zel", 0, 0, 800, 600));
    EXPECT_EQ(handler->GetWindow(), nullptr);
    EXPECT_TRUE(Logged("Already one instance of game running!"));
    handler->multiple = true;
    EXPECT_TRUE(handler->InitWindow("zel", "Zel", 0, 0, 800, 600));

    // A window larger than the desktop starts at the corner, not off screen.
    handler = std::make_unique<TestHandler>(std::make_unique<FakeDisplay>());
    handler->SetAppCallbacks(&app);
    // This handler does not allow several instances, so the other lock has to go before InitWindow
    // or it would be refused like the first.
    other.Release();
    EXPECT_TRUE(handler->InitWindow("zel", "Zel", 0, 0, 2560, 1440));
    // Centred on 1920 x 1080, this window would start at -320,-180 and hide its title bar; the
    // position is held at 0 instead.
    EXPECT_EQ(handler->GetWindowLeft(), 0);
    EXPECT_EQ(handler->GetWindowTop(), 0);
    EXPECT_TRUE(handler->IsAspectOutsideRange());
}

// The lock has to be taken before the log is opened. Otherwise a second start would cut off the
// running copy's log before finding out that it must quit.
TEST_F(WindowHandlerTest, SecondStartLeavesTheRunningCopysFilesAlone)
{
    // The running copy holds the lock and has written its log.
    const std::string folder = SystemFunctions::GetSaveFolder("zel", "Quorvik");
    ASSERT_FALSE(folder.empty());
    SystemFunctions::InstanceLock running;
    ASSERT_EQ(running.Acquire(folder), SystemFunctions::InstanceLock::kAcquired);
    // The zero bytes are added as a counted string because a literal would end at the first of
    // them. The comparison below then covers the file byte for byte.
    const std::string runningLog = std::string("--- SESSION ---\nline one\n") + std::string(3, '\0') + "line two\n";
    testsupport::WriteText(folder + "zel.log", runningLog);

    handler = std::make_unique<TestHandler>(std::make_unique<FakeDisplay>());
    handler->SetAppCallbacks(&app);
    testing::internal::CaptureStderr();
    const platform::StartupFiles second = platform::PrepareStartupFiles(*handler, "zel.log");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.outcome, platform::StartupFiles::kAlreadyRunning);
    EXPECT_EQ(testsupport::ReadText(folder + "zel.log"), runningLog);
    EXPECT_TRUE(Logged("Already one instance of game running!"));
    EXPECT_NE(err.find("Already one instance of game running!"), std::string::npos) << err;
    // A copy started from a desktop launcher has no terminal: the box says it as well.
    EXPECT_EQ(g_windowBoxes, (std::vector<std::string>{"Already running|Already one instance of game running!"}));

    // Once the first copy is gone the next start takes the lock before its log is opened, and
    // its window does not ask again.
    running.Release();
    handler = std::make_unique<TestHandler>(std::make_unique<FakeDisplay>());
    handler->SetAppCallbacks(&app);
    const platform::StartupFiles next = platform::PrepareStartupFiles(*handler, "zel.log");
    EXPECT_EQ(next.outcome, platform::StartupFiles::kReady);
    EXPECT_EQ(next.folder, folder);
    EXPECT_EQ(next.logPath, folder + "zel.log");
    // A third lock on the same folder shows that the handler holds it since PrepareStartupFiles.
    // InitWindow must still succeed, so it may not trip over its own handler's lock.
    SystemFunctions::InstanceLock third;
    EXPECT_EQ(third.Acquire(folder), SystemFunctions::InstanceLock::kHeldElsewhere);
    EXPECT_TRUE(handler->InitWindow("zel", "Zel", 0, 0, 800, 600));
}

TEST_F(WindowHandlerTest, UnusableSaveFolderIsToldOnceAndNamesTheWorkingFolder)
{
    // The working folder and HOME come back whatever happens below.
    struct Restore {
        fs::path folder = fs::current_path();
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        // Runs on any way out of the test, and before the fixture removes its temporary folder, so
        // the process does not stand in a deleted directory.
        ~Restore()
        {
            fs::current_path(folder);
            if (!home.empty()) setenv("HOME", home.c_str(), 1);
        }
    } restore;
    // A plain file where a directory is needed: no folder can be made below it, whatever rights
    // the user running the test has.
    testsupport::WriteText(dir.File("blocked"), "file");
    const struct {
        const char* what;
        const char* xdg;  // null: unset
        const char* home; // null: unset
        std::string named; // the folder the box names
    } cases[] = {
        {"data home is a file", "blocked", "home", dir.File("blocked")},
        {"no data home at all", nullptr, nullptr, "$XDG_DATA_HOME (neither it nor $HOME is set)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a working folder of its own, so a lock or log left by one cannot affect
        // the other.
        const std::string work = dir.File(std::string("work-") + (c.xdg ? "xdg" : "none"));
        fs::create_directories(work);
        fs::current_path(work);
        if (c.xdg) setenv("XDG_DATA_HOME", dir.File(c.xdg).c_str(), 1); else unsetenv("XDG_DATA_HOME");
        if (c.home) setenv("HOME", dir.File(c.home).c_str(), 1); else unsetenv("HOME");
        g_windowBoxes.clear();
        g_windowHandlerLog.clear();

        handler = std::make_unique<TestHandler>(std::make_unique<FakeDisplay>());
        handler->SetAppCallbacks(&app);
        testing::internal::CaptureStderr();
        const platform::StartupFiles files = platform::PrepareStartupFiles(*handler, "zel.log");
        const std::string err = testing::internal::GetCapturedStderr();
        // The save store asks again later.
        EXPECT_EQ(handler->GetSaveFolder(), "");
        // Still exactly one box although the folder has been asked for twice, once during startup
        // and once just above.
        EXPECT_EQ(g_windowBoxes, (std::vector<std::string>{"Savegame Error|Error creating savegame folder!\n" + c.named}));

        EXPECT_EQ(files.outcome, platform::StartupFiles::kReady);
        EXPECT_EQ(files.logPath, "zel.log");
        // Built from current_path() and not from work, because the system may spell the same
        // folder differently, for instance with a link resolved.
        const std::string told = "the log and the save file go to the working folder " + fs::current_path().string();
        EXPECT_TRUE(Logged(told)) << g_windowHandlerLog;
        EXPECT_NE(err.find(told), std::string::npos) << err;
        // The working folder is guarded like a save folder.
        SystemFunctions::InstanceLock other;
        EXPECT_EQ(other.Acquire(work), SystemFunctions::InstanceLock::kHeldElsewhere);
        handler.reset();
    }
}

// Goes from the save folder's name and errors to the language taken from the environment, and last
// to the title.
TEST_F(WindowHandlerTest, SaveFolderLanguageAndTitle)
{
    Start();
    handler->SetGameFolderName("zel/profiles");
    // One name goes up, one is absolute, and one looks harmless but climbs out in the middle. Each
    // is refused and the name set before stays.
    for (const char* bad : {"../escape", "/tmp/x", "a/../../b"}) handler->SetGameFolderName(bad);
    EXPECT_TRUE(Logged("Save folder name refused"));
    EXPECT_EQ(handler->GetGameFolderName(), "zel/profiles");
    EXPECT_EQ(handler->GetSaveFolder(), dir.File("share") + "/Quorvik/zel/profiles/");
    EXPECT_TRUE(g_windowBoxes.empty());

    // A data home that cannot be made: the error box, and an empty folder.
    testsupport::WriteText(dir.File("blocked"), "file");
    setenv("XDG_DATA_HOME", dir.File("blocked").c_str(), 1);
    EXPECT_EQ(handler->GetSaveFolder(), "");
    EXPECT_EQ(g_windowBoxes,
              (std::vector<std::string>{"Savegame Error|Error creating savegame folder!\n" + dir.File("blocked")}));

    const char* oldLang = std::getenv("LANG");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. After
    // that the pointer only tells whether LANG was set.
    const std::string savedLang = oldLang ? oldLang : "";
    // The system's language counts only if its file exists: German without one falls back to the
    // default. Polish is not picked from the system and appears only as the default; it has no ISO
    // code here, so "en" is returned and logged.
    const struct {
        const char* lang;
        const char* defaultLanguage;
        bool fileThere;
        const char* language;
        const char* iso;
    } cases[] = {
        {"de_DE.UTF-8", "english", true, "german", "de"},
        {"de_DE.UTF-8", "english", false, "english", "en"},
        {"pl_PL.UTF-8", "english", true, "english", "en"},
        {"pl_PL.UTF-8", "polish", true, "polish", "en"},
    };
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        // LANGUAGE may outrank LANG, so a value from the machine running the test could change the
        // results.
        unsetenv("LANGUAGE");
        app.defaultLanguage = c.defaultLanguage;
        fs::remove(dir.File(std::string(c.language) + ".bin"));
        // Removed separately: in the second case the expected language is english, but the
        // german.bin from the first case must be gone too.
        fs::remove(dir.File("german.bin"));
        if (c.fileThere) testsupport::WriteText(dir.File(std::string(c.language) + ".bin"), "x");
        EXPECT_EQ(handler->GetSystemLanguage(), c.language) << c.lang << " " << c.defaultLanguage;
        g_windowHandlerLog.clear();
        EXPECT_EQ(handler->GetLanguageISO6391(), c.iso) << c.lang << " " << c.defaultLanguage;
        EXPECT_EQ(Logged(std::string("No ISO6391 code for language ") + c.language), std::string(c.iso) == "en" &&
                                                                                       std::string(c.language) != "english");
    }
    if (oldLang) setenv("LANG", savedLang.c_str(), 1); else unsetenv("LANG");

    handler->SetCaption("Zel \xc3\xbc");
    EXPECT_STREQ(SDL_GetWindowTitle(handler->GetWindow()), "Zel \xc3\xbc");
    // The title goes in as UTF-16 and comes back as UTF-8: U+00E9 becomes the bytes C3 A9. The
    // window itself is checked after RefreshTitle.
    handler->SetTitle(u"Salon \u00e9");
    EXPECT_EQ(handler->GetTitle(), "Salon \xc3\xa9");
    handler->RefreshTitle();
    EXPECT_STREQ(SDL_GetWindowTitle(handler->GetWindow()), "Salon \xc3\xa9");
}

TEST_F(WindowHandlerTest, DroppedFilesKeepTheirWholePath)
{
    Start();
    // 615 characters in all, so a handler that copied the path into a short buffer would lose the
    // file name at the end.
    const std::string path = "/tmp/" + std::string(600, 'd') + "/level.lua";
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = handler->GetWindowId();
    // SDL 2 leaves it to the receiver of a drop event to free the name with SDL_free, so it must
    // come from SDL's allocator and not from the string.
    e.drop.file = SDL_strdup(path.c_str());
    SDL_PushEvent(&e);
    Pump();
    EXPECT_EQ(handler->dropped, (std::vector<std::string>{path}));
}

// A lost display ends the process at once, with success as a quit by signal does: the store's
// save runs first, and no static destructor runs after it (they met half-torn game objects when
// the X library called exit()).
TEST(DisplayLost, SavesThenEndsWithoutRunningStaticDestructors)
{
    testsupport::TempDir dir;
    // Static because the local struct's destructor cannot use the function's ordinary variables.
    // The other path is handed to the callback by address.
    static std::string saved;
    static std::string destroyed;
    saved = (fs::path(dir.Path()) / "saved").string();
    destroyed = (fs::path(dir.Path()) / "destroyed").string();
    // Forked, so the child writes into this test's folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            struct WritesWhenDestroyed {
                // Leaves a file behind if static destructors run. The marker is created in the
                // child process only, so the parent's own exit does not write it.
                ~WritesWhenDestroyed() { std::fclose(std::fopen(destroyed.c_str(), "w")); }
            };
            static WritesWhenDestroyed marker;
            (void)marker;
            SetDisplayLostCallback([](void* path) { std::fclose(std::fopen(static_cast<std::string*>(path)->c_str(), "w")); },
                                   &saved);
            OnDisplayConnectionLost();
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    // Files carry the result, since the child's memory is gone with it. The first shows that the
    // callback ran; the missing second shows that the process ended without a normal exit(), which
    // would have destroyed the marker.
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(destroyed));
}

} // namespace
