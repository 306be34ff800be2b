// What the UI cutscene editor tests share: the UI cutscene environment (recording render
// targets, a 1024 x 512 screen, the atlas and native size reset), the editor history writing
// under a save folder of the test's own, a scripted file dialog, and a small panel whose widgets
// sit where the cases need them.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "../cutscene/ui_cutscene_fixture.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/ui_cutscene_element.h"
#include "editor/editor_main.h"
#include "editor/file_dialogs.h"
#include "editor/particle_cutscene_editor.h"
#include "gameflow/ui_popup_manager.h"
#include "text/fake_font.h"
#include "text/font_manager.h"

namespace uiaedtest {

// "from" and "to" are the clone cases' source and target widgets; "thin" has no width.
inline const char* kClonePanel = R"(
Panel = {
    Name = "clone_stage", Type = "Panel", Pos = { 0, 0 }, Size = { 1, 1 },
    Children = {
        { Name = "from", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.2 }, MouseOff = "tab.png" },
        { Name = "to", Pos = { 0.5, 0.3 }, Size = { 0.4, 0.2 }, MouseOff = "tab.png" },
        { Name = "thin", Pos = { 0.2, 0.6 }, Size = { 0, 0.1 }, MouseOff = "tab.png" },
        { Name = "wide", Pos = { 0.0, 0.8 }, Size = { 0.5, 0.125 }, MouseOff = "tab.png" },
    },
}
)";

// The timeline panel over the lower half of the screen, its slider across the middle.
inline const char* kUIEditorTimelinePanel = R"(
Panel = {
    Name = "editor_timeline", Pos = { 0.0, 0.5 }, Size = { 1.0, 0.5 },
    Children = {
        { Name = "ScrubTxt", Pos = { 0.0, 0.0 }, Size = { 0.2, 0.04 }, Text = "" },
        { Name = "scrub", Type = "Slider", Pos = { 0.2, 0.0 }, Size = { 0.6, 0.04 } },
        { Name = "ArrowUp", Pos = { 0.9, 0.05 }, Size = { 0.05, 0.05 } },
        { Name = "ArrowDown", Pos = { 0.9, 0.12 }, Size = { 0.05, 0.05 } },
    },
}
)";

// Keeps the questions asked; answers yes when told to.
class UIEditorScriptedQuestions : public editor::YesNoQuestions {
public:
    void Ask(const std::string& message, std::function<void()> onYes) override
    {
        asked.push_back(message);
        pending = std::move(onYes);
    }
    void AnswerYes()
    {
        auto answer = std::move(pending);
        pending = nullptr;
        if (answer) answer();
    }
    std::vector<std::string> asked;
    std::function<void()> pending;
};

class UIEditorScriptedDialogs : public editor::FileDialogs {
public:
    std::string SaveFileDialog(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return answer;
    }
    std::string OpenFileDialog(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return answer;
    }
    std::string answer;
};

class UICutsceneEditorTest : public cutscenetest::UICutsceneTest {
protected:
    void SetUp() override
    {
        UICutsceneTest::SetUp();
        editor::EditorMain::ResetHistoryForTests();
        editor::EditorMain::SetSnapshotRoot(save_.Path());
        editor::FileDialogs::Install(&dialogs_);
        SDL_SetModState(KMOD_NONE);
        data_.Write("ui/clone_stage.ui", kClonePanel);
        data_.Write("framework/editor_timeline.ui", kUIEditorTimelinePanel);
        FontManager::GetInstance().SetDefaultFont(&font_);
        editor::YesNoQuestions::Install(&questions_);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        cutscene::UICutsceneEditorCreator::Install(nullptr);
        editor::YesNoQuestions::Install(nullptr);
        FontManager::GetInstance().SetDefaultFont(nullptr);
        gameflow::UIPopupManager::Instance().Clear();
        editor::FileDialogs::Install(nullptr);
        editor::EditorMain::ResetHistoryForTests();
        UICutsceneTest::TearDown();
    }

    // A cutscene over the clone panel at the screen's own size, so file values stay as written.
    cutscene::UICutscene* LoadOverPanel(const std::string& elements, const std::string& name = "clone")
    {
        return Load("UICutscene = { Settings = { UIFile = \"ui/clone_stage.ui\", NativeWidth = 1024, "
                    "NativeHeight = 512 }, Elements = {\n" +
                        elements + "\n} }\n",
                    name);
    }

    testsupport::TempDir save_;
    UIEditorScriptedDialogs dialogs_;
    UIEditorScriptedQuestions questions_;
    FakeFont font_;
};

} // namespace uiaedtest
