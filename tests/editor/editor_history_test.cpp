#include "editor_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace editortest {
namespace {

using editor::EditorMain;

TEST_F(EditorTest, UndoAndRedoWalkTheSnapshotsAndClearBeforeLoading)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);  // snapshot 0: no items
    document->items = {1};
    editor.Autosave();  // snapshot 1
    document->items = {1, 2};
    editor.Autosave();  // snapshot 2
    document->items = {1, 2, 3};  // unsaved edit
    ASSERT_EQ(EditorMain::GetAutosaveIndex(), 3);
    ASSERT_EQ(EditorMain::GetAutosaveCount(), 3);

    SDL_SetModState(KMOD_LCTRL);
    struct Step {
        int32_t key;
        int32_t index;
        std::vector<int> items;
    };
    const Step steps[] = {
        {Letter('Z'), 2, {1, 2}},  // the first undo drops the unsaved edit
        {Letter('Z'), 1, {1}},
        {Letter('Z'), 0, {}},
        {Letter('Z'), 0, {}},      // nothing before the first snapshot
        {Letter('X'), 1, {1}},
        {Letter('X'), 2, {1, 2}},
        {Letter('X'), 2, {1, 2}},  // the last snapshot: nothing to redo
    };
    for (const Step& step : steps) {
        editor.OnKeyDown(Key(step.key));
        EXPECT_EQ(EditorMain::GetAutosaveIndex(), step.index);
        // Loading appends: without the clear the items would double up.
        EXPECT_EQ(document->items, step.items);
    }
    EXPECT_EQ(EditorMain::GetAutosaveCount(), 3);

    // A snapshot in the middle cuts off the redo history.
    editor.OnKeyDown(Key(Letter('Z')));
    SDL_SetModState(KMOD_NONE);
    editor.Autosave();
    EXPECT_EQ(EditorMain::GetAutosaveIndex(), 2);
    EXPECT_EQ(EditorMain::GetAutosaveCount(), 2);
}

TEST_F(EditorTest, UndoRightAfterOpeningReloadsTheConstructionSnapshotOnce)
{
    auto document = Document();
    document->items = {7};
    TestEditor editor(document.get(), &log_);
    document->items = {7, 8};
    SDL_SetModState(KMOD_LCTRL);
    log_.clear();
    editor.OnKeyDown(Key(Letter('Z')));
    editor.OnKeyDown(Key(Letter('Z')));
    EXPECT_EQ(log_, (Log{"editor:key", "save:<save>/autosave/before_undo", "clear", "load:<save>/autosave/auto_000",
                         "editor:key"}));
    EXPECT_EQ(document->items, (std::vector<int>{7}));
}

TEST_F(EditorTest, UndoFindsEachSnapshotUnderTheNameItWasWritten)
{
    auto document = Document();
    document->items = {1};
    TestEditor editor(document.get(), &log_);  // autosave/auto_000
    EditorMain::SetAutosaveBaseName("video");
    document->items = {1, 2};
    editor.Autosave();  // autosave/video_001
    EXPECT_EQ(EditorMain::AutosaveName(), "autosave/video_002");
    log_.clear();
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(log_, (Log{"save:<save>/autosave/before_undo", "clear", "load:<save>/autosave/video_001",
                         "save:<save>/autosave/before_undo", "clear", "load:<save>/autosave/auto_000"}));
    EXPECT_EQ(document->items, (std::vector<int>{1}));
}

TEST_F(EditorTest, SnapshotsGoUnderTheSaveFolder)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    EXPECT_TRUE(util::IsFile(save_.Path() + "/autosave/auto_000"));
    EXPECT_FALSE(util::IsFile("autosave/auto_000"));
    EXPECT_EQ(EditorMain::GetAutosaveBaseName(), "auto");

    // Without a save folder no snapshot is written anywhere and the history stays put.
    EditorMain::ResetHistoryForTests();
    EditorMain::SetSnapshotRoot("");
    log_.clear();
    editor.Autosave();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(EditorMain::GetAutosaveIndex(), 0);
    EXPECT_TRUE(testsupport::ScopedLogCapture::Contains("no save folder"));
}

TEST_F(EditorTest, DialogAnswersSaveAndLoadInsideTheDataFolder)
{
    struct Case {
        const char* answer;
        Log saved;
        Log loaded;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"a.l", {}, {}},  // three characters count as cancelled
        {"../out.lua", {}, {}},
        {"/tmp/out.lua", {}, {}},
        // The document is written aside before it is cleared for the load.
        {"lvl.lua", {"save:<data>/lvl.lua"}, {"save:<save>/autosave/before_undo", "clear", "load:<data>/lvl.lua"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto document = Document();
        document->items = {4};
        TestEditor editor(document.get(), &log_);
        editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
        dialogs_.answer = c.answer;
        dialogs_.asked.clear();
        log_.clear();
        editor.OnKeyDown(Key(kF9));
        Log expected{"brush:key", "editor:key", "brush:gone"};
        expected.insert(expected.end(), c.saved.begin(), c.saved.end());
        EXPECT_EQ(log_, expected);
        EXPECT_EQ(dialogs_.asked, (std::vector<std::string>{"Save level File (lua)"}));

        log_.clear();
        editor.OnKeyDown(Key(input::vk::F10));
        Log loadExpected{"editor:key"};
        loadExpected.insert(loadExpected.end(), c.loaded.begin(), c.loaded.end());
        EXPECT_EQ(log_, loadExpected);
        ResetHistory();
    }
}

TEST_F(EditorTest, AfterADialogLoadUndoAndRedoDoNothing)
{
    testsupport::WriteText(data_.Path() + "/lvl.lua", "5\n");
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    editor.Autosave();
    dialogs_.answer = "lvl.lua";
    editor.OnKeyDown(Key(input::vk::F10));
    EXPECT_EQ(document->items, (std::vector<int>{5}));
    EXPECT_EQ(EditorMain::GetAutosaveIndex(), 0);
    EXPECT_EQ(EditorMain::GetAutosaveCount(), 0);
    SDL_SetModState(KMOD_LCTRL);
    log_.clear();
    editor.OnKeyDown(Key(Letter('Z')));
    editor.OnKeyDown(Key(Letter('X')));
    EXPECT_EQ(log_, (Log{"editor:key", "editor:key"}));
}

TEST_F(EditorTest, ADialogLoadThatFailsKeepsTheDocumentAndItsUndoHistory)
{
    // A name that is no file, and a file that breaks off after one item: the document keeps its
    // unsaved edit (nothing of the broken file stays), the history stays, the screen says so.
    struct Case {
        const char* answer;
        bool exists;
        const char* status;
    };
    const Case cases[] = {
        {"gone.lua", false, "Load FAILED: gone.lua (no such file; nothing changed)"},
        {"broken.lua", true, "Load FAILED: broken.lua (nothing changed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (c.exists) testsupport::WriteText(data_.Path() + "/" + c.answer, "7\nbroken\n");
        auto document = Document();
        TestEditor editor(document.get(), &log_);  // snapshot 0: no items
        document->items = {1};
        editor.Autosave();  // snapshot 1
        document->items = {1, 2};  // unsaved edit
        dialogs_.answer = c.answer;
        editor.OnKeyDown(Key(input::vk::F10));
        EXPECT_EQ(document->items, (std::vector<int>{1, 2}));
        EXPECT_EQ(editor.GetStatusText(), c.status);
        EXPECT_EQ(EditorMain::GetAutosaveIndex(), 2);
        EXPECT_EQ(EditorMain::GetAutosaveCount(), 2);
        SDL_SetModState(KMOD_LCTRL);
        editor.OnKeyDown(Key(Letter('Z')));
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(document->items, (std::vector<int>{1}));
        ResetHistory();
    }
}

TEST_F(EditorTest, APluginThatHandlesFilesSavesInsteadOfTheHost)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    auto plugin = std::make_unique<RecordingPlugin>(document.get(), &log_);
    plugin->handlesFiles = true;
    plugin->ignoresKeys = true;
    editor.SetChild(std::move(plugin));
    dialogs_.answer = "lvl.lua";
    log_.clear();
    editor.OnKeyDown(Key(kF9));
    EXPECT_EQ(log_, (Log{"editor:key", "plugin:savefile"}));
    EXPECT_TRUE(dialogs_.asked.empty());
}

// Runs body in a child process whose files may not grow past limit bytes, as on a full disk:
// a write past it fails with EFBIG. The answer is body's bit mask of failed checks.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int(const std::function<void(bool)>&)>& body)
{
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
        // The body lifts the limit again to see what happens once there is room.
        _exit(body([saved](bool on) {
            rlimit now = saved;
            if (on) now.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &now);
        }));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<int> ManyItems()
{
    std::vector<int> items;
    for (int i = 100; i < 140; ++i) items.push_back(i);
    return items;
}

TEST_F(EditorTest, ASnapshotThatCannotBeWrittenIsNoUndoStepAndUndoEmptiesNothing)
{
    auto document = Document();
    document->items = {1};
    TestEditor editor(document.get(), &log_);  // snapshot 0, four bytes
    const int failed = RunWithFileSizeLimit(64, [&](const std::function<void(bool)>& limit) {
        int bad = 0;
        document->items = ManyItems();
        if (editor.Autosave()) bad |= 1;
        if (EditorMain::GetAutosaveIndex() != 1 || EditorMain::GetAutosaveCount() != 1) bad |= 2;
        // Nothing can be kept aside while the disk is full: the undo waits, the edit stays.
        SDL_SetModState(KMOD_LCTRL);
        editor.OnKeyDown(Key(Letter('Z')));
        if (document->items != ManyItems() || EditorMain::GetAutosaveIndex() != 1) bad |= 4;
        if (editor.GetStatusText().find("Undo FAILED") == std::string::npos) bad |= 8;
        // With room again the same key goes back to the last snapshot that was written.
        limit(false);
        editor.OnKeyDown(Key(Letter('Z')));
        if (document->items != std::vector<int>{1} || EditorMain::GetAutosaveIndex() != 0) bad |= 16;
        return bad;
    });
    EXPECT_EQ(failed, 0);
}

TEST_F(EditorTest, UndoAndRedoKeepTheDocumentWhenTheSnapshotDoesNotLoad)
{
    struct Case {
        const char* label;
        const char* snapshot;  // null: the file is gone
    };
    const Case cases[] = {{"broken half way", "1\nbro"}, {"not numbers", "x\n"}, {"gone", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetHistory();
        auto document = Document();
        document->items = {1};
        TestEditor editor(document.get(), &log_);  // snapshot 0
        document->items = {1, 2};
        ASSERT_TRUE(editor.Autosave());  // snapshot 1
        document->items = {1, 2, 3};
        const std::string latest = EditorMain::SnapshotName(1);
        if (c.snapshot) testsupport::WriteText(latest, c.snapshot);
        else std::filesystem::remove(latest);

        SDL_SetModState(KMOD_LCTRL);
        editor.OnKeyDown(Key(Letter('Z')));
        EXPECT_EQ(document->items, (std::vector<int>{1, 2, 3}));
        EXPECT_NE(editor.GetStatusText().find("Undo FAILED"), std::string::npos);
        // The broken step is passed over: the next undo reaches the one before.
        EXPECT_EQ(EditorMain::GetAutosaveIndex(), 1);
        editor.OnKeyDown(Key(Letter('Z')));
        EXPECT_EQ(document->items, (std::vector<int>{1}));
        EXPECT_EQ(EditorMain::GetAutosaveIndex(), 0);
        // Redo onto the broken one keeps what is there.
        editor.OnKeyDown(Key(Letter('X')));
        EXPECT_EQ(document->items, (std::vector<int>{1}));
        SDL_SetModState(KMOD_NONE);

        // The message goes after a few seconds.
        editor.Tick(3.0f);
        EXPECT_FALSE(editor.GetStatusText().empty());
        editor.Tick(3.5f);
        EXPECT_TRUE(editor.GetStatusText().empty());
    }
}

TEST_F(EditorTest, AFailedDialogSaveIsSaidOnScreenAndKeepsTheOldFile)
{
    testsupport::WriteText(data_.Path() + "/lvl.lua", "5\n");
    auto document = Document();
    document->items = {5};
    TestEditor editor(document.get(), &log_);
    dialogs_.answer = "lvl.lua";
    const int failed = RunWithFileSizeLimit(64, [&](const std::function<void(bool)>& limit) {
        int bad = 0;
        document->items = ManyItems();
        editor.OnKeyDown(Key(kF9));
        if (testsupport::ReadText(data_.Path() + "/lvl.lua") != "5\n") bad |= 1;
        if (editor.GetStatusText().find("Save FAILED: lvl.lua") == std::string::npos) bad |= 2;
        limit(false);
        editor.Tick(10.0f);
        editor.OnKeyDown(Key(kF9));
        if (testsupport::ReadText(data_.Path() + "/lvl.lua").size() < 64) bad |= 4;
        if (!editor.GetStatusText().empty()) bad |= 8;
        return bad;
    });
    EXPECT_EQ(failed, 0);
}

} // namespace
} // namespace editortest
