// What the editor tests share: a recording device on a 1000 x 800 screen, a data folder and a
// save folder of their own, a document that records what the host asks of it, and recording
// brushes, panels and plugins.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/game_base.h"
#include "core/vfs.h"
#include "editor/editor_brush.h"
#include "editor/editor_main.h"
#include "editor/file_dialogs.h"
#include "editor/ui_selection.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "platform/key_codes.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace editortest {

using Log = std::vector<std::string>;

// Sets just the key code. Ctrl and other modifiers are given separately through SDL_SetModState.
inline input::KeyState Key(int32_t code)
{
    input::KeyState key;
    key.code = code;
    return key;
}

// Expects an upper-case letter: 'C' gives LetterA + 2, while a lower-case 'c' would land 32 codes
// too far.
inline int32_t Letter(char c)
{
    return input::vk::LetterA + (c - 'A');
}

// Expects a character from '0' to '9'; '3' gives Digit0 + 3.
inline int32_t Digit(char c)
{
    return input::vk::Digit0 + (c - '0');
}

// Counts on the function key codes following one another from F1.
inline constexpr int32_t kF9 = input::vk::F1 + 8;

// A document of numbered items. Like the real loaders it appends what it reads, so a load
// without a clear before it shows up as duplicates.
class RecordingDocument : public editor::GameBase {
public:
    // The log is borrowed and must outlive the document. The two roots serve just to shorten paths
    // in the log.
    RecordingDocument(Log* log, std::string saveRoot, std::string dataRoot)
        : log_(log), saveRoot_(std::move(saveRoot)), dataRoot_(std::move(dataRoot))
    {
    }

    // Writes one number per line, so items 3 and 14 become "3\n14\n". The call is logged before
    // writing, so a failed save shows up too.
    bool SaveFile(const std::string& path) override
    {
        log_->push_back("save:" + Short(path));
        std::string text;
        for (int item : items) text += std::to_string(item) + "\n";
        return util::WriteFileSafely(path, text.data(), text.size());
    }
    bool LoadFile(const std::string& path) override
    {
        log_->push_back("load:" + Short(path));
        std::string text = testsupport::ReadText(path);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a newline still counts as a line.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            // Like a real reader, a broken file loads as far as it goes and reports the failure.
            if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) return false;
            // Items read before a broken line stay in the list: "12\nx\n" leaves 12 behind and
            // returns false.
            items.push_back(std::stoi(line));
            // After a final newline start equals the size, and without one it is one past it; both
            // end the loop.
            start = end + 1;
        }
        return true;
    }
    bool Clear() override
    {
        log_->push_back("clear");
        items.clear();
        return true;
    }

    std::vector<int> items;

private:
    // Replaces a leading root with a tag, because the temporary folders have no fixed name that a
    // test could expect. A file a.txt directly in the save folder is logged as <save>/a.txt.
    std::string Short(const std::string& path) const
    {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (path.rfind(saveRoot_, 0) == 0) return "<save>" + path.substr(saveRoot_.size());
        if (path.rfind(dataRoot_, 0) == 0) return "<data>" + path.substr(dataRoot_.size());
        return path;
    }

    Log* log_;
    std::string saveRoot_;
    std::string dataRoot_;
};

// Logs each hook as tag:what, so two brushes with different tags can be told apart in one log. The
// public flags are the answers it gives the editor.
class RecordingBrush : public editor::EditorBrush {
public:
    RecordingBrush(editor::EditorMain* owner, Log* log, std::string tag = "brush")
        : EditorBrush(owner), log_(log), tag_(std::move(tag))
    {
    }
    // Shows at which point the editor lets go of the brush. The log must still exist then.
    ~RecordingBrush() override { Add("gone"); }

    void Render(const math::Vec2&, float) override { Add("render"); }
    void OnPress() override { Add("press"); }
    void OnRelease() override { Add("release"); }
    bool OnRightUp(const math::Vec2&) override
    {
        Add("rightup");
        return consumeRightUp;
    }
    // The step is cut to a whole number for the log, so 1.75 would read as 1.
    void NudgeY(float step) override { Add("nudgey:" + std::to_string(static_cast<int>(step))); }
    void NudgeX(float step) override { Add("nudgex:" + std::to_string(static_cast<int>(step))); }
    void OnCtrlKey() override { Add("ctrl"); }
    void OnShiftKey() override { Add("shift"); }
    void OnEnterKey() override { Add("enter"); }
    // Logged whether or not the key is consumed, so a test can tell that the brush was asked.
    bool OnKey(const input::KeyState&) override
    {
        Add("key");
        return consumeKeys;
    }
    bool WantsClicks() override { return wantsClicks; }
    void OnShiftDrag(const math::Vec2&) override { Add("shiftdrag"); }
    void DrawHelp() override { Add("help"); }

    bool consumeKeys = false;
    bool consumeRightUp = false;
    bool wantsClicks = false;

private:
    void Add(const std::string& what) { log_->push_back(tag_ + ":" + what); }
    Log* log_;
    std::string tag_;
};

// Showing and hiding change a flag without a log line; scrolling and destruction are logged. A
// test sets finished itself to make the panel report that it is done.
class RecordingPanel : public editor::UISelection {
public:
    explicit RecordingPanel(Log* log) : log_(log) {}
    ~RecordingPanel() override { log_->push_back("panel:gone"); }
    void Show(bool on) override { shown = on; }
    void Scroll(int32_t step) override { log_->push_back("panel:scroll:" + std::to_string(step)); }
    void ToggleSelectionVisible() override { shown = !shown; }
    bool IsWidgetShown() const override { return shown; }
    bool IsFinished() const override { return finished; }

    bool shown = false;
    bool finished = false;

private:
    Log* log_;
};

// Calls that act are logged, while the yes-or-no queries answer from the flags and leave no line,
// so expected logs need not count how often the host asks.
class RecordingPlugin : public editor::EditorPlugin {
public:
    RecordingPlugin(editor::GameBase* object, Log* log) : EditorPlugin(nullptr, object), log_(log) {}
    void Tick(float) override { log_->push_back("plugin:tick"); }
    void Render(const math::Vec2&, float) override { log_->push_back("plugin:render"); }
    void OnKeyDown(const input::KeyState&) override { log_->push_back("plugin:key"); }
    void OnMouseDown(int32_t, const math::Vec2&) override { log_->push_back("plugin:down"); }
    void OnClose() override { log_->push_back("plugin:close"); }
    void SaveFile() override { log_->push_back("plugin:savefile"); }
    bool ConsumesInput() override { return consumes; }
    bool IgnoresKeys() override { return ignoresKeys; }
    bool BlocksHostTick() override { return blocksTick; }
    bool BlocksHostRender() override { return blocksRender; }
    bool HandlesFiles() override { return handlesFiles; }

    // The plugin takes input by default; the other flags start off, so a test switches on just
    // what it examines.
    bool consumes = true;
    bool ignoresKeys = false;
    bool blocksTick = false;
    bool blocksRender = false;
    bool handlesFiles = false;

private:
    Log* log_;
};

// An editor that records its own hooks.
class TestEditor : public editor::EditorMain {
public:
    TestEditor(editor::GameBase* object, Log* log) : EditorMain(object), log_(log) {}
    bool OnEditorKey(const input::KeyState&) override
    {
        log_->push_back("editor:key");
        return consumeEditorKeys;
    }
    void OnBrushChanged() override { log_->push_back("editor:changed"); }
    void OnBrushDone() override { log_->push_back("editor:done"); }
    // Logs the release and reports it as handled in every case; unlike the editor key hook there
    // is no flag to change this.
    bool OnLeftUp(const math::Vec2&) override
    {
        log_->push_back("editor:leftup");
        return true;
    }
    // Stores the brush directly in brush_ instead of going through SetBrush. The editor takes
    // ownership.
    void PlaceBrush(std::unique_ptr<editor::EditorBrush> brush) { brush_ = std::move(brush); }
    bool consumeEditorKeys = false;

private:
    Log* log_;
};

// Stands in for the file dialogs: both return the preset answer at once and note title and
// extension, so no window opens and a test can check what was asked.
class ScriptedDialogs : public editor::FileDialogs {
public:
    std::string SaveFileDialog(const std::string& ext, const std::string& title, const std::string&,
                               const std::string&) override
    {
        asked.push_back(title + " (" + ext + ")");
        return answer;
    }
    std::string OpenFileDialog(const std::string& ext, const std::string& title, const std::string&,
                               const std::string&) override
    {
        asked.push_back(title + " (" + ext + ")");
        return answer;
    }
    std::string answer;
    std::vector<std::string> asked;
};

class EditorTest : public ::testing::Test {
protected:
    // Global state is reset before it is configured: the screen size follows the graphics reset,
    // and the snapshot root follows the history reset.
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1000, 800);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        ui::UIManager::Instance().ResetForTests();
        editor::EditorMain::ResetHistoryForTests();
        editor::EditorMain::SetSnapshotRoot(save_.Path());
        editor::FileDialogs::Install(&dialogs_);
        // Modifier state is global in SDL, so a test that stopped early with Ctrl held would
        // otherwise affect the next one.
        SDL_SetModState(KMOD_NONE);
    }
    // Runs after the test body's locals are gone but before the fixture's members are destroyed.
    // The dialogs are therefore uninstalled while dialogs_ still exists, and the UI is reset
    // before the graphics device is destroyed.
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        editor::FileDialogs::Install(nullptr);
        editor::EditorMain::ResetHistoryForTests();
        ui::UIManager::Instance().ResetForTests();
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // A fresh history that still writes under this test's save folder.
    void ResetHistory()
    {
        // The reset comes first and the root is set again after it, in the same order as in SetUp.
        editor::EditorMain::ResetHistoryForTests();
        editor::EditorMain::SetSnapshotRoot(save_.Path());
    }

    std::unique_ptr<RecordingDocument> Document()
    {
        // The document logs into the same log_ that tests pass to brushes and editors, so one list
        // shows the order of calls across them.
        return std::make_unique<RecordingDocument>(&log_, save_.Path(), data_.Path());
    }

    testsupport::TempDir data_;
    testsupport::TempDir save_;
    testsupport::ScopedLogCapture capture_;
    ScriptedDialogs dialogs_;
    Log log_;
};

} // namespace editortest
