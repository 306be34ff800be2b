// The developer console: its scroll-back, input line and history, the locked keyboard side,
// the bare Lua state with its budgets, and the overlay's layout through a recording painter.
#include "app/console.h"

#include <SDL.h>
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/auto_reload.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/vfs.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "platform/clipboard.h"
#include "platform/key_codes.h"
#include "support/test_support.h"

using console::Console;
using testsupport::LogCapture;

namespace {

// 0x7A is 122, ten above input::vk::F1, whose value of 112 shows in the binding test.
constexpr int32_t kF11 = 0x7A;

// Builds a key press. Fields other than the code and the down flag keep their defaults, so
// modifiers have to come from SDL's state, and a release is made by clearing down on the result.
input::KeyState Key(int32_t code)
{
    input::KeyState key;
    key.code = code;
    key.down = true;
    return key;
}

std::vector<std::string> g_handled;
// The user value doubles as the answer: 0 sees the command and lets it pass, any other value takes
// it. One function can thus play both kinds of handler.
bool RecordHandler(const std::string& command, uint32_t user)
{
    g_handled.push_back(command);
    return user != 0;
}

std::vector<std::string> g_bound;
void RecordBinding(int32_t key, uint32_t user)
{
    // Joins key and user value, so one comparison checks both: key 112 with user 7 gives "112:7".
    g_bound.push_back(std::to_string(key) + ":" + std::to_string(user));
}

// The console, the script helper and the file system are process-wide, so the fixture resets the
// first two on both sides of each test and gives the last its old root back. Tests start with no
// Lua state until they call InitWith.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can restore it; the root belongs to the whole process and other tests
        // read it.
        root_ = vfs::VFS::GetInstance().GetDataRoot();
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        std::filesystem::create_directories(data_.File("scripts"));
        script::ScriptHelper::ResetForTests();
        LogCapture::Start(logDir_.Path());
        c().ResetForTests();
        g_handled.clear();
        g_bound.clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the console lets go first, while log capture and the script
        // helper are still in place, and the data root comes back last.
        c().ResetForTests();
        LogCapture::Stop();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(root_);
    }
    static Console& c() { return Console::GetInstance(); }
    void WriteScript(const std::string& text) { testsupport::WriteText(data_.File("scripts/console.lua"), text); }
    // Writes the script before loading it, so InitWith("") loads an existing empty file. That
    // differs from a missing file, which logs a warning.
    void InitWith(const std::string& script)
    {
        WriteScript(script);
        c().Init("scripts/console.lua", "verdana");
    }
    // A global of the console's state as text ("nil" when it is not a string or number).
    static std::string Global(const char* name)
    {
        lua_State* L = c().GetState();
        // A separate text for a missing state, so a check for "nil" cannot pass merely because
        // Init did not run.
        if (!L) return "no state";
        // Restores the stack when the function returns, by whichever path, so none of the returns
        // has to pop the value.
        script::LuaStackGuard guard(L);
        lua_getglobal(L, name);
        // Tests the exact type because lua_isstring also accepts numbers, and lua_tolstring would
        // turn the number on the stack into a string.
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            // Copies with the length, since a Lua string may contain zero bytes, as the
            // CallFunction test needs. The copy is made while the value is still on the stack,
            // because the pointer is only good that long.
            return std::string(s, n);
        }
        if (lua_type(L, -1) == LUA_TNUMBER) return std::to_string(lua_tointeger(L, -1));
        // Any other value becomes its type name, such as "nil" or "function". A global holding the
        // text "nil" would look the same as an absent one, so tests avoid that value.
        return lua_typename(L, lua_type(L, -1));
    }
    static void Press(int32_t code) { c().OnKeyDown(Key(code)); }
    static void Type(const std::string& text)
    {
        // Unsigned, so a byte above 127 does not turn into a negative number on the way to OnChar.
        // Each byte is sent as one character code, so the text should be plain ASCII.
        for (unsigned char ch : text) c().OnChar(ch);
    }

    testsupport::TempDir data_;
    testsupport::TempDir logDir_;
    std::string root_;
};

TEST_F(ConsoleTest, CloseCommandInAnyCaseClosesAndReachesNeitherHandlersNorLua)
{
    InitWith("");
    c().AddCommandHandler(&RecordHandler, 0);
    struct Case {
        const char* command;
        bool closes;
    };
    // A trailing space or a second q is enough to make it an ordinary command, so the match covers
    // the whole text and not just its start.
    for (const Case& k : {Case{"/q", true}, Case{"/Q", true}, Case{"/q ", false}, Case{"/qq", false}}) {
        SCOPED_TRACE(k.command);
        g_handled.clear();
        // Opened again on each pass, since the closing cases leave it closed.
        c().SetOpen(true);
        c().Execute(k.command);
        EXPECT_EQ(c().IsOpen(), !k.closes);
        // The handler was added with user 0 and declines, so a command that does not close is seen
        // by the handler and then goes on to Lua.
        EXPECT_EQ(g_handled.empty(), k.closes);
        // A command that ran in the state is echoed after it ran.
        const std::vector<std::string> lines = c().GetLines();
        // The emptiness test protects back(), which has no meaning on an empty vector. The last
        // two commands are not valid Lua, yet their echo is still the newest line.
        EXPECT_EQ(!lines.empty() && lines.back() == k.command, !k.closes);
    }
}

TEST_F(ConsoleTest, HandlersRunInOrderAndTheFirstTakerEndsTheCommand)
{
    InitWith("");
    // The first handler declines, the second takes and the third must not be asked, which gives
    // exactly two records of the same command.
    c().AddCommandHandler(&RecordHandler, 0);
    c().AddCommandHandler(&RecordHandler, 1);
    c().AddCommandHandler(&RecordHandler, 0);
    c().Execute("ran = 1");
    EXPECT_EQ(g_handled, (std::vector<std::string>{"ran = 1", "ran = 1"}));
    // Still nil, so a command that a handler took did not run in the Lua state.
    EXPECT_EQ(Global("ran"), "nil");
}

TEST_F(ConsoleTest, ScrollBackKeepsTheLastFiftyAndLimitsLoggedLines)
{
    for (int i = 0; i < 51; ++i) c().AddLine("line " + std::to_string(i) + "\n");
    std::vector<std::string> lines = c().GetLines();
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 50");

    struct Case {
        std::string text;
        bool kept;
    };
    const Case cases[] = {
        {std::string(1023, 'a') + "\n", true},  // at the limit once the line feed is cut
        {std::string(1024, 'b') + "\n", false}, // one past it
        {std::string(1024, 'c'), true},         // without a line feed the text stays whole
        {"", false},
        {"\n", true},                           // an empty line from the logger
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.size());
        // Emptied for each case, so the count afterwards is 1 or 0 and speaks only for this text.
        c().ResetForTests();
        c().AddLine(k.text);
        lines = c().GetLines();
        ASSERT_EQ(lines.size(), k.kept ? 1u : 0u);
        if (k.kept) {
            // Puts the cut line feed back before comparing. For "\n" the stored line is empty, and
            // adding the line feed gives the original text. The empty text does not get here, so
            // back() has a character to read.
            EXPECT_EQ(lines[0] + (k.text.back() == '\n' ? "\n" : ""), k.text);
        }
    }
}

TEST_F(ConsoleTest, LoggedLinesArriveThroughTheLoggerHook)
{
    util::Logger& log = util::Logger::GetInstance();
    log.decorate = false;
    // Sets the destination for this level explicitly, so the test does not depend on how the
    // logger was configured before.
    log.SetLevelFlags(util::Logger::MSG_COMMENT, util::Logger::kToConsole);
    LOG_MSG(MSG_COMMENT) << "hello console";
    const std::vector<std::string> lines = c().GetLines();
    ASSERT_FALSE(lines.empty());
    // Searches within the line, as the check is about the message arriving and not about its exact
    // form.
    EXPECT_NE(lines.back().find("hello console"), std::string::npos);
    EXPECT_NE(lines.back().back(), '\n');
}

TEST_F(ConsoleTest, HistoryWalksWithinItsEnds)
{
    InitWith("");
    Press(kF11);
    ASSERT_TRUE(c().IsOpen());
    // Empty history: Up and Down leave the input alone.
    Type("draft");
    Press(input::vk::Up);
    Press(input::vk::Down);
    EXPECT_EQ(c().GetInput(), "draft");
    EXPECT_EQ(c().GetHistoryPosition(), 0);
    // Starts over so the unfinished "draft" does not end up in front of the first command typed
    // below.
    c().ResetForTests();
    InitWith("");
    c().SetOpen(true);

    for (const char* line : {"a = 1", "b = 2", "c = 3"}) {
        Type(line);
        Press(input::vk::Return);
    }
    EXPECT_EQ(Global("c"), "3");
    // After Return the position is one past the newest entry: three entries at 0, 1 and 2 give 3,
    // and the input line is empty.
    EXPECT_EQ(c().GetHistoryPosition(), 3);
    EXPECT_EQ(c().GetInput(), "");

    struct Step {
        int32_t key;
        const char* input;
        int32_t position;
    };
    // Position is the index of the recalled entry. From 3 the first Up gives 2; Down there stays
    // at 2 and does not go back to the empty line at 3. At the other end, Up at 0 stays at 0.
    const Step steps[] = {
        {input::vk::Up, "c = 3", 2},   {input::vk::Down, "c = 3", 2}, // Down at the last entry: nothing
        {input::vk::Up, "b = 2", 1},   {input::vk::Up, "a = 1", 0},
        {input::vk::Up, "a = 1", 0},   // not below the first entry
        {input::vk::Down, "b = 2", 1}, {input::vk::Down, "c = 3", 2},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(c().GetInput(), s.input);
        EXPECT_EQ(c().GetHistoryPosition(), s.position);
    }
    // Backspace edits the recalled line; Enter runs it, echoed twice (typed and run).
    Press(input::vk::Back);
    // Back has turned "c = 3" into "c = ", so typing 9 makes the command "c = 9".
    Type("9");
    Press(input::vk::Return);
    EXPECT_EQ(Global("c"), "9");
    const std::vector<std::string> lines = c().GetLines();
    // Must stop the test when it fails: size() is unsigned, so subtracting 2 from a smaller count
    // would wrap to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "c = 9");
    EXPECT_EQ(lines.back(), "c = 9");
}

TEST_F(ConsoleTest, TypingTakesPrintableCharactersOnlyWhileOpen)
{
    c().OnChar('x');
    EXPECT_EQ(c().GetInput(), "");
    c().SetOpen(true);
    // 31 lies just below the space and is dropped; 32 is the first code taken. 0xE9 is one
    // character, but is stored as the two UTF-8 bytes C3 A9.
    for (uint32_t code : {31u, 32u, uint32_t{'A'}, 0xE9u}) c().OnChar(code);
    EXPECT_EQ(c().GetInput(), " A\xC3\xA9");
    // Backspace takes a whole character, never half of one.
    Press(input::vk::Back);
    EXPECT_EQ(c().GetInput(), " A");
    // Three presses for the two characters left: " A" becomes " ", then empty, and the third meets
    // an empty line, which has to stay empty.
    Press(input::vk::Back);
    Press(input::vk::Back);
    Press(input::vk::Back);
    EXPECT_EQ(c().GetInput(), "");
}

TEST_F(ConsoleTest, ShiftInsertPastesTheClipboardIntoTheInputLine)
{
    // SDL's clipboard belongs to its video part, so a machine without a video driver skips the
    // test instead of failing it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    ASSERT_TRUE(input::CopyToClipboard(u"x = '\u00e9'"));
    c().SetOpen(true);
    Type("y = 1; ");
    Press(input::vk::Insert); // without Shift: nothing
    EXPECT_EQ(c().GetInput(), "y = 1; ");
    // Shift is given through SDL's modifier state because Key() sets no modifiers. That state is
    // process-wide, so it is cleared right after the key press.
    SDL_SetModState(KMOD_LSHIFT);
    Press(input::vk::Insert);
    SDL_SetModState(KMOD_NONE);
    // The paste is added after the typed text, and the UTF-16 character arrives as its two UTF-8
    // bytes.
    EXPECT_EQ(c().GetInput(), "y = 1; x = '\xC3\xA9'");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(ConsoleTest, LockedConsoleIgnoresKeysButBindingsRunWhileClosed)
{
    InitWith("");
    // Two kinds of binding are covered: a C++ function with a user value here, and a piece of Lua
    // text on the next key.
    c().BindKey(input::vk::F1, &RecordBinding, 7);
    c().BindKey(input::vk::F1 + 1, "bound = 'yes'");
    c().SetLocked(true);

    // The lock holds back the toggle key, while the two bindings below still run because the
    // console is closed.
    Press(kF11);
    EXPECT_FALSE(c().IsOpen());
    Press(input::vk::F1);
    Press(input::vk::F1 + 1);
    EXPECT_EQ(g_bound, std::vector<std::string>{"112:7"});
    EXPECT_EQ(Global("bound"), "yes");
    // Commands sent by code still run.
    c().Execute("sent = 1");
    EXPECT_EQ(Global("sent"), "1");

    // While open, bindings rest and the keys edit the input line.
    c().SetLocked(false);
    // The same key press that did nothing under the lock now opens the console.
    Press(kF11);
    ASSERT_TRUE(c().IsOpen());
    Press(input::vk::F1);
    // Still the one record from before: with the console open, F1 did not reach its binding.
    EXPECT_EQ(g_bound.size(), 1u);
    Press(kF11);
    EXPECT_FALSE(c().IsOpen());
}

TEST_F(ConsoleTest, ReleasingAKeyNeverClosesTheOverlay)
{
    InitWith("");
    Press(kF11);
    ASSERT_TRUE(c().IsOpen());
    // These keys act when pressed, so the test sends only their releases. The console stays open
    // from one pass to the next, and a single wrong close also fails the passes after it.
    for (int32_t code : {int32_t{input::vk::Escape}, kF11, int32_t{input::vk::Return}}) {
        input::KeyState up = Key(code);
        up.down = false;
        c().OnKeyUp(up);
        EXPECT_TRUE(c().IsOpen()) << code;
    }
}

TEST_F(ConsoleTest, RemappedToggleKeyReplacesF11)
{
    // No script is loaded here: the toggle works without a Lua state. The new key takes the place
    // of F11, so the old one must stop opening the console.
    c().SetToggleKey(input::vk::F1 + 8);
    Press(kF11);
    EXPECT_FALSE(c().IsOpen());
    Press(input::vk::F1 + 8);
    EXPECT_TRUE(c().IsOpen());
}

TEST_F(ConsoleTest, StateIsBareAndKeepsOnlyItsNatives)
{
    InitWith("");
    for (const char* name : {"io", "os", "package", "debug", "require", "load", "loadstring", "loadfile", "dofile",
                             "getfenv", "setfenv", "string", "coroutine", "collectgarbage", "module"}) {
        // Needs the state from InitWith; without one Global gives "no state" and the check fails
        // instead of passing by accident.
        EXPECT_EQ(Global(name), "nil") << name;
    }
    for (const char* name : {"LOG", "print", "_ALERT", "Quit", "SetupLanguage"}) {
        EXPECT_EQ(Global(name), "function") << name;
    }
    // The file loader is gone from the console file too.
    testsupport::WriteText(data_.File("scripts/other.lua"), "reached = 1");
    // The script calls dofile while it is being loaded. Had the call worked, reached would be 1.
    // Reading "nil" also shows that the failed script left a usable state behind.
    InitWith("dofile('scripts/other.lua')");
    EXPECT_EQ(Global("reached"), "nil");
}

TEST_F(ConsoleTest, RunawayCommandsEndInALoggedErrorAndTheConsoleGoesOn)
{
    // Both limits are lowered before Init, so the new state is made and used under them. They are
    // small enough for a runaway command to end quickly, and the fixture resets the script helper
    // afterwards.
    script::ScriptHelper::SetInstructionLimit(200'000);
    script::ScriptHelper::SetMemoryLimit(2u * 1024u * 1024u);
    InitWith("");
    struct Case {
        const char* command;
        const char* logged;
    };
    // Each case should meet its own limit. The doubling string shows why: 21 doublings of one byte
    // give 2,097,152 bytes, the whole 2 MiB, after only a few dozen instructions. The last case is
    // a plain syntax error, reported through the log as well.
    const Case cases[] = {
        {"while true do end", "instruction limit"},
        {"local s = 'x' while true do s = s .. s end", "memory limit"},
        {"local t = {} local i = 0 while true do i = i + 1 t[i] = {i} end", "memory limit"},
        {"this is not lua", "console"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        // Cleared so that a message from an earlier case cannot satisfy the check below.
        LogCapture::Clear();
        c().Execute(k.command);
        EXPECT_TRUE(LogCapture::Contains(k.logged)) << LogCapture::Text();
        c().Execute("after = 'fine'");
        EXPECT_EQ(Global("after"), "fine");
        // Removes the value, so the next "fine" has to come from a command that ran after the next
        // failure.
        c().Execute("after = nil");
    }
}

TEST_F(ConsoleTest, InitReadsTheConsoleTableAndASecondInitStartsAFreshState)
{
    InitWith("Console = { TextHeight = 0.5 }\nleftover = 1");
    EXPECT_FLOAT_EQ(c().GetTextHeight(), 0.5f);
    EXPECT_FLOAT_EQ(c().GetBackgroundHeight(), 0.45f); // missing key: current value
    EXPECT_EQ(c().GetFontName(), "verdana");
    EXPECT_EQ(Global("leftover"), "1");

    // A value of the wrong type is treated like a missing key: TextHeight keeps 0.5 from the first
    // Init, while BackgroundHeight is taken. The vanished leftover shows that the state is new,
    // although the console's own settings carry over.
    InitWith("Console = { BackgroundHeight = 0.6, TextHeight = 'tall' }");
    EXPECT_NE(c().GetState(), nullptr);
    EXPECT_EQ(Global("leftover"), "nil");
    EXPECT_FLOAT_EQ(c().GetTextHeight(), 0.5f);
    EXPECT_FLOAT_EQ(c().GetBackgroundHeight(), 0.6f);

    // A missing file leaves a working, empty state and a warning.
    LogCapture::Clear();
    c().Init("scripts/missing.lua", "");
    EXPECT_TRUE(LogCapture::Contains("Unable to open Console file scripts/missing.lua"));
    c().Execute("x = 5");
    EXPECT_EQ(Global("x"), "5");

    c().Shutdown();
    EXPECT_EQ(c().GetState(), nullptr);
    c().Execute("x = 6"); // without a state nothing runs, nothing breaks
}

TEST_F(ConsoleTest, CallFunctionPassesTheArgumentAsAValue)
{
    InitWith("function Take(a) taken = a end");
    // Holds a quote, a bracket, an assignment, a comment end, a backslash and a zero byte. If the
    // argument were pasted into Lua source, taken would end up as something else or the source
    // would not compile. The zero is added as a char because it would end a string literal early.
    const std::string nasty = std::string("x\"); taken = 'code' --]] \\ ") + '\0' + "end";
    c().CallFunction("Take", nasty);
    EXPECT_EQ(Global("taken"), nasty);
    // No helper global stays behind after the call.
    EXPECT_EQ(Global("__ConsoleCall"), "nil");

    LogCapture::Clear();
    c().CallFunction("Missing", "a");
    // After the first call taken is a string, so this asks for a name that exists but cannot be
    // called; the value must come through unchanged.
    c().CallFunction("taken", "a"); // a string, not a function
    EXPECT_TRUE(LogCapture::Contains("no function Missing"));
    EXPECT_EQ(Global("taken"), nasty);
}

TEST_F(ConsoleTest, RegisteredCommandsSurviveInit)
{
    // Registered before any state exists, so Init has to add it to the state it creates. The
    // lambda captures nothing, which lets it serve as a Lua C function, and it returns 0 because
    // it leaves its result in a global.
    c().RegisterCommand("ShowPanel", [](lua_State* L) {
        lua_pushstring(L, "shown");
        lua_setglobal(L, "panel");
        return 0;
    });
    InitWith("");
    c().Execute("ShowPanel()");
    EXPECT_EQ(Global("panel"), "shown");
}

// Records the overlay's text drawing.
class RecordingPainter : public console::TextPainter {
public:
    bool hasFont = true;
    float height = 0.1f;
    std::string selected;
    std::vector<std::pair<std::string, float>> drawn;
    std::vector<std::pair<std::string, math::Vec2>> queued;
    int rendered = 0;

    bool SelectFont(const std::string& name) override
    {
        selected = name;
        return hasFont;
    }
    // The same height for any text, so the positions in the layout test can be worked out by hand.
    float MeasureHeight(const std::string&) override { return height; }
    void DrawLine(const std::string& text, const math::Vec2& position, uint32_t colour) override
    {
        // Checked inside the call, so every line drawn is covered without storing its x and
        // colour.
        EXPECT_FLOAT_EQ(position.x, 0.02f);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
        drawn.emplace_back(text, position.y);
    }
    float GetLineHeight() override { return 0.05f; }
    void QueueText(const math::Vec2& position, const std::string& text) override { queued.emplace_back(text, position); }
    void RenderQueued() override { ++rendered; }
};

TEST_F(ConsoleTest, RenderDrawsNewestLinesFirstDownToTheTopAndThenTheInput)
{
    RecordingPainter painter;
    c().SetPainter(&painter);
    InitWith("");
    // Five lines are more than fit at this height, which lets the test see both the order and the
    // cut at the top.
    for (const char* line : {"one", "two", "three", "four", "five"}) c().AddLine(line);

    c().Render(); // closed: nothing
    EXPECT_TRUE(painter.drawn.empty());
    c().SetOpen(true);
    c().SetLocked(true);
    c().Render(); // locked: nothing
    EXPECT_EQ(painter.rendered, 0);

    c().SetLocked(false);
    Type("typed");
    c().Render();
    EXPECT_EQ(painter.selected, "verdana");
    // y starts at 0.35 and falls by 0.1 less the gap per line; a line at or above the top is not drawn.
    const float step = 0.1f - 0.0016666667f;
    ASSERT_EQ(painter.drawn.size(), 3u);
    EXPECT_EQ(painter.drawn[0].first, "five");
    EXPECT_NEAR(painter.drawn[0].second, 0.35f - step, 1e-5f);
    EXPECT_EQ(painter.drawn[2].first, "three");
    EXPECT_NEAR(painter.drawn[2].second, 0.35f - 3 * step, 1e-5f);
    ASSERT_EQ(painter.queued.size(), 1u);
    EXPECT_EQ(painter.queued[0].first, "typed");
    EXPECT_FLOAT_EQ(painter.queued[0].second.x, 0.01f);
    // The input line sits one line height above the lower edge of the background: 0.45 less 0.05
    // is 0.40.
    EXPECT_FLOAT_EQ(painter.queued[0].second.y, 0.45f - 0.05f);
    EXPECT_EQ(painter.rendered, 1);

    // Without a font nothing of the text is drawn.
    painter.hasFont = false;
    painter.drawn.clear();
    c().Render();
    EXPECT_TRUE(painter.drawn.empty());
    // Unchanged from the render before: without a font the queued input text is not rendered
    // either.
    EXPECT_EQ(painter.rendered, 1);
}

// The background is one untextured quad over the top of the screen, drawn only with a font.
TEST_F(ConsoleTest, BackgroundNeedsTheFontToo)
{
    auto owned = std::make_unique<::RecordingGraphics>();
    ::RecordingGraphics* graphics = owned.get();
    // Ownership passes to Graphics here, and the plain pointer taken above stays usable until
    // Destroy at the end of the test.
    Graphics::Create(std::move(owned));
    RecordingPainter painter;
    c().SetPainter(&painter);
    InitWith("");
    c().SetOpen(true);
    for (const bool hasFont : {true, false}) {
        SCOPED_TRACE(hasFont);
        painter.hasFont = hasFont;
        // Cleared on each pass, or the quad drawn with the font would still be counted in the pass
        // without it.
        graphics->ClearCalls();
        c().Render();
        const auto draws = graphics->FindAll("DrawVertex2D");
        if (!hasFont) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        // Six vertices are the two triangles of one quad. This must hold before the loop below,
        // which would check nothing on an empty list.
        ASSERT_EQ(draws[0]->vertices.size(), 6u);
        for (const Vertex2D& v : draws[0]->vertices) EXPECT_EQ(v.color, 0x32000096u);
    }
    // The painter is a local variable and the console outlives the test, so the pointer is taken
    // back before the painter goes out of scope.
    c().SetPainter(nullptr);
    Graphics::Destroy();
}

// ---- Reload keys ------------------------------------------------------------------------

class CountingText : public app::TextService {
public:
    int reloads = 0;
    void ReloadFonts() override { ++reloads; }
};

class AutoReloadTest : public ::testing::Test {
protected:
    // Only a plain pointer is registered, so TearDown sets it back to null before the fixture and
    // its text service are destroyed.
    void SetUp() override { app::SetText(&text_); }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        app::SetText(nullptr);
    }
    // Sets the modifiers in SDL's state, sends the key and clears them again, so one chord cannot
    // leak into the next. AutoReload itself is process-wide and is not reset by this fixture, so a
    // key added in one test stays for later ones.
    static void Chord(SDL_Keymod mod, int32_t code)
    {
        SDL_SetModState(mod);
        AutoReload::GetInstance().OnKeyDown(Key(code));
        SDL_SetModState(KMOD_NONE);
    }
    CountingText text_;
};

TEST_F(AutoReloadTest, OnlyCtrlAltChordsReload)
{
    struct Case {
        SDL_Keymod mod;
        int32_t key;
        int reloads;
    };
    // Ctrl alone and Alt alone must do nothing, and both the left and the right pair must work.
    // The casts are needed because combining two SDL_Keymod values gives an integer. G has no
    // entry, so even the full chord does nothing; other tests should leave that key free.
    const Case cases[] = {
        {KMOD_NONE, AutoReload::kFontKey, 0},
        {KMOD_LCTRL, AutoReload::kFontKey, 0},
        {KMOD_LALT, AutoReload::kFontKey, 0},
        {SDL_Keymod(KMOD_LCTRL | KMOD_LALT), AutoReload::kFontKey, 1},
        {SDL_Keymod(KMOD_RCTRL | KMOD_RALT), AutoReload::kFontKey, 1},
        {SDL_Keymod(KMOD_LCTRL | KMOD_LALT), input::vk::LetterA + ('G' - 'A'), 0}, // no record
    };
    for (const Case& k : cases) {
        // Set back for each case, so the expected value is 0 or 1 and not a running total.
        text_.reloads = 0;
        Chord(k.mod, k.key);
        EXPECT_EQ(text_.reloads, k.reloads) << "mod " << k.mod << " key " << k.key;
    }
}

// A table that counts its loads, registered the way the game's tables register.
class CountedTable : public script::StateHolder {
public:
    int loads = 0;
    void Load() override { ++loads; }
};

TEST_F(AutoReloadTest, ResourceChordReadsTheDataTablesAgain)
{
    CountedTable table;
    script::DataTableRegistry::GetInstance().Register(&table, "infos/counted.lua");
    // Ctrl alone comes first: the count of 0 shows that neither registering the table nor half a
    // chord loads it.
    Chord(KMOD_LCTRL, AutoReload::kResourceKey);
    EXPECT_EQ(table.loads, 0);
    Chord(SDL_Keymod(KMOD_LCTRL | KMOD_LALT), AutoReload::kResourceKey);
    EXPECT_EQ(table.loads, 1);
}

std::vector<uint32_t> g_reloadCalls;
void RecordReload(uint32_t user) { g_reloadCalls.push_back(user); }

TEST_F(AutoReloadTest, AddKeyNeverReplacesAKeyWithACallback)
{
    g_reloadCalls.clear();
    // The font key already has its own action, so this entry must be ignored: pressing it reloads
    // the fonts once and the value 1 does not appear in the list. K was free, so its callback is
    // accepted and records 2.
    AutoReload::GetInstance().AddKey(AutoReload::kFontKey, &RecordReload, 1);
    AutoReload::GetInstance().AddKey(input::vk::LetterA + ('K' - 'A'), &RecordReload, 2);
    Chord(SDL_Keymod(KMOD_LCTRL | KMOD_LALT), AutoReload::kFontKey);
    Chord(SDL_Keymod(KMOD_LCTRL | KMOD_LALT), input::vk::LetterA + ('K' - 'A'));
    EXPECT_EQ(text_.reloads, 1);
    EXPECT_EQ(g_reloadCalls, std::vector<uint32_t>{2});
}

} // namespace
