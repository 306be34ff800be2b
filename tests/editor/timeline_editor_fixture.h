// What the cutscene editor tests share beyond the host's fixture: a small timeline panel of
// their own under the test's data folder, a made-up default font so that rows are laid out,
// and the mouse position of mouse 0.
#pragma once

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "platform/mouse.h"
#include "text/fake_font.h"
#include "text/font_manager.h"

namespace editortest {

// A 1000 x 800 screen: the panel covers the lower 40 %, its slider 60 % of the width.
inline const char* kTimelinePanelText = R"(
Panel =
{
	Name = "editor_timeline",
	Pos = { 0.0, 0.5 },
	Size = { 1.0, 0.5 },
	Children =
	{
		{ Name = "ScrubTxt", Pos = { 0.0, 0.0 }, Size = { 0.2, 0.02 }, Text = "" },
		{ Name = "scrub", Type = "Slider", Pos = { 0.2, 0.0 }, Size = { 0.6, 0.02 } },
		{ Name = "ArrowUp", Pos = { 0.9, 0.05 }, Size = { 0.05, 0.05 } },
		{ Name = "ArrowDown", Pos = { 0.9, 0.12 }, Size = { 0.05, 0.05 } },
	},
}
)";

class TimelineEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        std::filesystem::create_directories(data_.Path() + "/framework");
        testsupport::WriteText(data_.Path() + "/framework/editor_timeline.ui", kTimelinePanelText);
        FontManager::GetInstance().SetDefaultFont(&font_);
    }
    void TearDown() override
    {
        FontManager::GetInstance().SetDefaultFont(nullptr);
        EditorTest::TearDown();
    }

    FakeFont font_;
};

} // namespace editortest
