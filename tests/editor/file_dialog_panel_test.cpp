// The in-engine file dialog on SDL's offscreen window: keys and clicks are pushed into SDL's
// queue and the dialog's own frame loop reads them, as it does over a running game.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "editor/file_dialog_panel.h"
#include "editor_fixture.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_handler_sdl.h"
#include "ui/ui_widget.h"

namespace editortest {
namespace {

using editor::FileDialogPanel;

// The fixture hands this to the window before InitWindow, so the window comes up without an OpenGL
// context. The tests need SDL's events and focus, not a picture.
class QuietApp : public AppCallbacks {
public:
    // Routing needs no renderer.
    bool WantsOpenGLWindow() override { return false; }
};

// Sees whatever the keyboard and the mouse hand out besides the dialog.
class Bystander : public input::KeyboardListener, public input::MouseListener {
public:
    void OnKeyDown(const input::KeyState&) override { ++events; }
    void OnChar(uint32_t) override { ++events; }
    void OnMousePress(const input::GestureEvent&, const input::MouseState&) override { ++events; }
    void OnMouseRelease(const input::GestureEvent&, const input::MouseState&) override { ++events; }
    int events = 0;
};

// The dialog call blocks until it has an answer, so a test prepares its input first: either it
// queues SDL events ahead of the call, or it passes steps to Script, which run from inside the
// dialog's frame loop. The call then returns the data name, or an empty string when cancelled, and
// the test checks what is left behind.
class FileDialogTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // SDL picks its video driver when video starts, so this has to be set before the window
        // handler brings the window up.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("XDG_DATA_HOME", save_.File("share").c_str(), 1);
        input::Keyboard::GetInstance().ResetForTests();
        input::Mouse::GetInstance().ResetForTests();
        // Answers yes whatever hardware the machine has, so the mouse tests do not depend on a
        // real device.
        input::Mouse::GetInstance().SetDeviceQuery([] { return true; });
        window_ = std::make_unique<WindowHandlerSDL>();
        window_->SetAppCallbacks(&app_);
        // PushMouse scales by the same 1000 and 800; change the size in both places or clicks land
        // beside their widgets.
        ASSERT_TRUE(window_->InitWindow("zel", "Zel", 0, 0, 1000, 800));
        window_->Show();
        // One tick lets the window work through the events that Show caused, so that focus can be
        // checked before a test sends keys.
        window_->Tick(0.016f);
        ASSERT_TRUE(window_->GetHasFocus());
        // The tests count on this tree: in level two lua files whose order depends on ignoring
        // case, one file with another extension and one subfolder, and beside it a second folder
        // with intro.lua.
        Write("level/level_01.lua", "Level = {}\n");
        Write("level/Notes.lua", "x = 1\n");
        Write("level/readme.txt", "text\n");
        Write("level/sub/deep.lua", "y = 2\n");
        Write("cutscenes/intro.lua", "z = 3\n");
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes first; left in place, a later dialog would
        // call into a destroyed object.
        FileDialogPanel::SetFrameHookForTests(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window_.reset();
        input::Mouse::GetInstance().ResetForTests();
        input::Keyboard::GetInstance().ResetForTests();
        EditorTest::TearDown();
    }

    // The name is relative to the test's data folder, and missing parent folders are made on the
    // way. A failed write marks the test as failed but returns from this helper alone; the caller
    // carries on.
    void Write(const std::string& name, const std::string& text)
    {
        const std::string path = data_.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(util::WriteFileSafely(path, text.data(), text.size()));
    }

    // Queues the press and the release together without handling either; the dialog's loop reads
    // them later. SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it
    // and a negative number on an error, hence the exact comparison.
    void PushKey(SDL_Keycode sym, SDL_Scancode scancode)
    {
        for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = window_->GetWindowId();
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sym;
            e.key.keysym.scancode = scancode;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
    }
    void PushText(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_->GetWindowId();
        // The event holds a fixed-size array: longer text is cut to fit and still ends in a null.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushMouse(uint32_t type, const math::Vec2& at)
    {
        SDL_Event e{};
        e.type = type;
        // Positions are fractions of the window, as the widgets report them, and SDL wants pixels:
        // (0.25, 0.5) becomes (250, 400).
        const auto x = static_cast<int32_t>(at.x * 1000.0f);
        const auto y = static_cast<int32_t>(at.y * 800.0f);
        // Motion and button events are different members of SDL's event union, so the position
        // must go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window_->GetWindowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = window_->GetWindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Every frame runs the step of its number, if any; the dialog is cancelled after the last.
    void Script(std::vector<std::function<void(FileDialogPanel&)>> steps)
    {
        steps_ = std::move(steps);
        frame_ = 0;
        FileDialogPanel::SetFrameHookForTests([this](FileDialogPanel& dialog) {
            // Returning false ends the dialog, so a script that never answers cannot hang the
            // test. The five spare frames leave time for events pushed by the last step: with no
            // steps the sixth call returns false, with three steps the ninth. An empty function in
            // the list is an idle frame.
            if (frame_ >= steps_.size() + 5) return false;
            if (frame_ < steps_.size() && steps_[frame_]) steps_[frame_](dialog);
            ++frame_;
            return true;
        });
    }
    // Three frames that click the widget the finder names.
    void AddClick(std::vector<std::function<void(FileDialogPanel&)>>& steps,
                  std::function<ui::UIWidget*(FileDialogPanel&)> finder)
    {
        // The finder runs anew in each of the three frames, not when the steps are built, because
        // rows and the question appear only as the dialog moves on. A missing widget fails the
        // test and the click goes to the corner, which avoids a null dereference.
        auto centre = [finder](FileDialogPanel& dialog) {
            ui::UIWidget* widget = finder(dialog);
            EXPECT_NE(widget, nullptr);
            return widget ? widget->GetScreenPosition() + widget->GetSize() * 0.5f : math::Vec2(0.0f, 0.0f);
        };
        steps.push_back([this, centre](FileDialogPanel& d) { PushMouse(SDL_MOUSEMOTION, centre(d)); });
        steps.push_back([this, centre](FileDialogPanel& d) { PushMouse(SDL_MOUSEBUTTONDOWN, centre(d)); });
        steps.push_back([this, centre](FileDialogPanel& d) { PushMouse(SDL_MOUSEBUTTONUP, centre(d)); });
    }
    static std::function<ui::UIWidget*(FileDialogPanel&)> Named(const std::string& name)
    {
        return [name](FileDialogPanel& d) { return d.FindWidget(name); };
    }
    static std::function<ui::UIWidget*(FileDialogPanel&)> Asked(const std::string& name)
    {
        // The name is captured by value, since the finder runs long after the argument is gone.
        // The question need not exist yet when the step is built.
        return [name](FileDialogPanel& d) { return d.FindQuestionWidget(name); };
    }
    // The row that shows an entry.
    static std::function<ui::UIWidget*(FileDialogPanel&)> Row(const std::string& entry)
    {
        // Looks at the rows on the current page by the text they show, so an entry that is
        // scrolled out of view is not found. Folders carry their slash, as in "sub/". The return
        // type is spelled out because a row pointer and nullptr would not deduce to one type.
        return [entry](FileDialogPanel& d) -> ui::UIWidget* {
            for (int32_t i = 0; i < FileDialogPanel::kListRows; ++i) {
                ui::UIWidget* row = d.FindWidget(num::FormatString("row_%02i", static_cast<int>(i)));
                if (row && row->GetText() == entry) return row;
            }
            return nullptr;
        };
    }

    // Declared before the window that is given its address, so it is destroyed after it.
    QuietApp app_;
    std::unique_ptr<WindowHandlerSDL> window_;
    FileDialogPanel dialog_;
    std::vector<std::function<void(FileDialogPanel&)>> steps_;
    size_t frame_ = 0;
};

std::vector<std::string> Names(const std::vector<FileDialogPanel::Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

TEST_F(FileDialogTest, ListsFoldersFirstThenMatchingFilesSortedWithoutCaseAndNothingLeadingOut)
{
    Write("level/.hidden.lua", "h = 1\n");
    Write("level/Alpha/a.lua", "a = 1\n");
    testsupport::TempDir outside;
    const std::string secret = outside.File("secret.lua");
    ASSERT_TRUE(util::WriteFileSafely(secret, "s", 1));
    // Both links point out of the data folder. The file link ends in .lua, so the extension filter
    // cannot be what keeps it off the list.
    std::filesystem::create_symlink(secret, data_.File("level/linked.lua"));
    std::filesystem::create_directory_symlink(outside.Path(), data_.File("level/away"));

    // Plain byte order would put "Notes.lua" before "level_01.lua", as capitals sort before small
    // letters.
    EXPECT_EQ(Names(FileDialogPanel::ListFolder("level", "lua")),
              (std::vector<std::string>{"Alpha/", "sub/", "level_01.lua", "Notes.lua"}));
    // An empty extension turns the filter off, which adds readme.txt; the hidden file and the
    // links still stay out.
    EXPECT_EQ(Names(FileDialogPanel::ListFolder("level", "")),
              (std::vector<std::string>{"Alpha/", "sub/", "level_01.lua", "Notes.lua", "readme.txt"}));
    EXPECT_TRUE(FileDialogPanel::ListFolder("../", "lua").empty());
    EXPECT_TRUE(FileDialogPanel::ListFolder("level/away", "lua").empty());
}

TEST_F(FileDialogTest, DataNamesOfDiskPathsStayInsideTheDataFolder)
{
    // Resolved first, so that links in the temporary folder's own path do not make the root differ
    // from its real location.
    const std::string root = std::filesystem::weakly_canonical(data_.Path()).string();
    EXPECT_EQ(FileDialogPanel::ToDataName(root + "/level/level_01.lua"), "level/level_01.lua");
    EXPECT_EQ(FileDialogPanel::ToDataName("level\\sub//deep.lua"), "level/sub/deep.lua");
    EXPECT_EQ(FileDialogPanel::ToDataName(root + "/../x.lua"), "");
    EXPECT_EQ(FileDialogPanel::ToDataName("/etc/passwd"), "");
    // The first ".." cancels "level" and the second climbs above the root, so the answer is the
    // empty name that stands for a refusal.
    EXPECT_EQ(FileDialogPanel::ToDataName("level/../../x.lua"), "");
}

TEST_F(FileDialogTest, OpensOnTheObjectsOwnFileAndKeysAnswerWhileOthersHearNothing)
{
    struct Case {
        const char* name;
        bool saving;
        std::vector<std::pair<SDL_Keycode, SDL_Scancode>> keys;
        const char* typed;
        std::string expected;
        // Kept last so that rows can leave it out. The final case sets it to a folder: "fresh"
        // typed in "level" gives "level/fresh.lua", and as no such file exists, one Enter is
        // enough.
        const char* initial = "level/level_01.lua";
    };
    const std::pair<SDL_Keycode, SDL_Scancode> enter{SDLK_RETURN, SDL_SCANCODE_RETURN};
    const std::pair<SDL_Keycode, SDL_Scancode> escape{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE};
    const std::pair<SDL_Keycode, SDL_Scancode> yes{SDLK_y, SDL_SCANCODE_Y};
    const std::pair<SDL_Keycode, SDL_Scancode> no{SDLK_n, SDL_SCANCODE_N};
    const Case cases[] = {
        {"save over the own file: Enter, Y", true, {enter, yes}, nullptr, "level/level_01.lua"},
        {"save over the own file: Enter, Enter", true, {enter, enter}, nullptr, "level/level_01.lua"},
        {"the question's N goes back, Escape cancels", true, {enter, no, escape}, nullptr, ""},
        {"the question's Escape is its No", true, {enter, escape, escape}, nullptr, ""},
        {"Escape cancels", true, {escape}, nullptr, ""},
        {"open asks nothing", false, {enter}, nullptr, "level/level_01.lua"},
        {"a new name gets the extension and no question", true, {enter}, "fresh", "level/fresh.lua", "level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bystander bystander;
        // Text is queued ahead of the keys, so the name is in place when Enter is read.
        if (c.typed) PushText(c.typed);
        for (const auto& key : c.keys) PushKey(key.first, key.second);
        Script({});
        const std::string answer = c.saving ? dialog_.SaveFileDialog("lua", "Save level File", c.initial, "")
                                            : dialog_.OpenFileDialog("lua", "Load level File", c.initial, "");
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(bystander.events, 0);
        // However it was answered, the dialog must be gone: a panel or an input capture left
        // behind would keep later input from the game.
        EXPECT_FALSE(dialog_.IsRunning());
        EXPECT_EQ(ui::UIManager::Instance().FindPanel(FileDialogPanel::kPanelName), nullptr);
        EXPECT_EQ(ui::UIManager::Instance().FindPanel(FileDialogPanel::kQuestionPanelName), nullptr);
        EXPECT_EQ(input::Keyboard::GetInstance().GetCapture(), nullptr);
        EXPECT_EQ(input::Mouse::GetInstance().GetCapture(), nullptr);
        // Events the dialog did not read, such as the release of the key that closed it, must not
        // reach the next case.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(FileDialogTest, NamesThatLeaveTheDataFolderOrMissAFolderAreRefusedAndTheDialogStays)
{
    struct Case {
        const char* typed;
        const char* status;
    };
    const Case cases[] = {
        {"../outside.lua", "Refused: the name must stay inside the data folder"},
        {"/etc/passwd", "Refused: the name must stay inside the data folder"},
        {"level/../../x.lua", "Refused: the name must stay inside the data folder"},
        {"nowhere/x.lua", "No such folder in the data folder: nowhere"},
        {"   ", "Type a file name"},
        {"level/sub", ""},
    };
    std::vector<std::string> statuses;
    std::vector<std::string> folders;
    std::vector<std::function<void(FileDialogPanel&)>> steps;
    for (const Case& c : cases) {
        // The typed name is copied into the step, while the result lists are taken by reference;
        // they outlive the dialog call below, which runs the steps. Accept is called directly, so
        // status and folder can be read at once.
        steps.push_back([&, typed = std::string(c.typed)](FileDialogPanel& d) {
            d.SetPathText(typed);
            d.Accept();
            statuses.push_back(d.GetStatus());
            folders.push_back(d.GetFolder());
            EXPECT_FALSE(d.IsFinished());
        });
    }
    Script(steps);
    // No name is accepted, so the hook cancels the dialog after the six steps and five spare
    // frames.
    EXPECT_EQ(dialog_.SaveFileDialog("lua", "Save level File", "", ""), "");
    // Stops here if a step did not run, since the loop below indexes both lists together.
    ASSERT_EQ(statuses.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(statuses[i], cases[i].status) << cases[i].typed;
    // A folder's name enters it.
    EXPECT_EQ(folders.back(), "level/sub");
}

TEST_F(FileDialogTest, ClicksEnterFoldersPickAFileAndAnswerTheQuestion)
{
    std::vector<std::function<void(FileDialogPanel&)>> steps;
    std::vector<std::string> seen;
    AddClick(steps, Row("level/"));
    // Looks at the folder after the first click, and again after going into sub and back out, so
    // "level" is expected twice. Notes.lua already exists, which is why ok leads to the question.
    steps.push_back([&](FileDialogPanel& d) { seen.push_back(d.GetFolder()); });
    AddClick(steps, Row("sub/"));
    AddClick(steps, Row("../"));
    steps.push_back([&](FileDialogPanel& d) { seen.push_back(d.GetFolder()); });
    AddClick(steps, Row("Notes.lua"));
    steps.push_back([&](FileDialogPanel& d) { seen.push_back(d.GetPathText()); });
    AddClick(steps, Named("ok"));
    steps.push_back([&](FileDialogPanel& d) { seen.push_back(d.IsAsking() ? "asking" : "not asking"); });
    AddClick(steps, Asked("yes"));
    Script(steps);
    Bystander bystander;

    EXPECT_EQ(dialog_.SaveFileDialog("lua", "Save level File", "", ""), "level/Notes.lua");
    EXPECT_EQ(seen, (std::vector<std::string>{"level", "level", "level/Notes.lua", "asking"}));
    EXPECT_EQ(bystander.events, 0);
}

TEST_F(FileDialogTest, ScrollingShowsTheRestOfALongFolder)
{
    for (int i = 0; i < 25; ++i) Write(num::FormatString("many/f%02i.lua", i), "x = 1\n");
    std::vector<std::string> firstRows;
    Script({[&](FileDialogPanel& d) {
        // The offset is clamped at both ends. Entry 0 is "../", so entry 14 is f13.lua; one row
        // back is entry 13, f12.lua, and -100 stops at entry 0. The rows show their new text
        // within the same step.
        d.Scroll(100);
        firstRows.push_back(d.FindWidget("row_00")->GetText());
        d.Scroll(-1);
        firstRows.push_back(d.FindWidget("row_00")->GetText());
        d.Scroll(-100);
        firstRows.push_back(d.FindWidget("row_00")->GetText());
    }});
    EXPECT_EQ(dialog_.OpenFileDialog("lua", "Load level File", "many", ""), "");
    // 25 files and "../": the last page starts at 26 - 12.
    EXPECT_EQ(firstRows, (std::vector<std::string>{"f13.lua", "f12.lua", "../"}));
}

TEST_F(FileDialogTest, TheEditorsF9SavesTheObjectWhereTheDialogPointsInsideTheDataFolder)
{
    editor::FileDialogs::Install(&dialog_);
    auto document = Document();
    document->items = {4, 2};
    editor::EditorMain host(document.get());
    host.SetDialogFolder("cutscenes/intro.lua");
    // Queued before F9: Enter accepts intro.lua, which SetUp wrote, and Y agrees to replace it.
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushKey(SDLK_y, SDL_SCANCODE_Y);
    Script({});
    // Returns once the dialog has closed and the object is saved, so the file can be read on the
    // next line: the items 4 and 2, one to a line, in place of the old text.
    host.OnKeyDown(Key(kF9));
    EXPECT_EQ(testsupport::ReadText(data_.File("cutscenes/intro.lua")), "4\n2\n");
}

} // namespace
} // namespace editortest
