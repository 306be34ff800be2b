// The UI cutscene editor over a cutscene of the clone panel: opening through the cutscene's
// switch, new elements, the view keys (with Ctrl+Z and Ctrl+X left to undo and redo), selection,
// locking and deletion by pointer, the four brushes, and a save and load of the demo stage intro.
#include <algorithm>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "cutscene/cutscene_timeline.h"
#include "editor/ui_cutscene_brushes.h"
#include "editor/ui_cutscene_editor.h"
#include "editor/ui_selection.h"
#include "platform/key_codes.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_code_panel.h"
#include "ui_cutscene_editor_fixture.h"

namespace uiaedtest {
namespace {

using cutscene::UICutscene;
using cutscene::UICutsceneEditor;
using cutscene::UICutsceneElement;
using math::Vec2;

const char* kEditorElements = R"(
{ Name = "Source", Widget = "from", Timeline = {
    { Name = "Pos", Values = { { Frame = 0, Value = { 0.2, 0.2 } }, { Frame = 10, Value = { 0.3, 0.25 } } } },
    { Name = "Size", Values = { { Frame = 0, Value = { 0.2, 0.2 } }, { Frame = 20, Value = { 0.1, 0.4 } } } },
} },
{ Name = "Target", Widget = "to", Timeline = {
    { Name = "Rotation", Values = { { Frame = 7, Value = 10 } } },
} },
{ Name = "Loose", Timeline = {
    { Name = "Pos", Values = { { Frame = 0, Value = { 0.6, 0.15 } } } },
    { Name = "Size", Values = { { Frame = 0, Value = { 0.1, 0.1 } } } },
} },
)";

// A key state with just the code filled in, for handlers that take the whole state instead of a
// code.
input::KeyState UIKey(int32_t code)
{
    input::KeyState key;
    key.code = code;
    return key;
}

// Calls the handler a widget has registered for an event directly, so the widget needs neither a
// pointer over it nor a place on the screen. A failed ASSERT leaves only this helper; the test
// that called it goes on.
void FireUIEvent(ui::UIWidget* widget, int32_t event)
{
    ASSERT_NE(widget, nullptr);
    const ui::UIWidget::EventDelegate& delegate = widget->GetEventDelegate(event);
    ASSERT_NE(delegate.function, nullptr) << widget->GetName();
    delegate.function(delegate.object, event, widget);
}

// Sets the text and then sends the enter event, because the brush takes over a value in its
// handler for that event.
void TypeInto(ui::UIWidget* widget, const std::string& text)
{
    ASSERT_NE(widget, nullptr);
    widget->SetText(text);
    FireUIEvent(widget, ui::UIWidget::EVENT_TEXT_ENTER);
}

// Names in the cutscene's own order, which lets a test compare them directly with the editor's
// rows.
std::vector<std::string> ElementNames(const UICutscene& cutscene)
{
    std::vector<std::string> names;
    for (const auto& element : cutscene.GetElements()) names.push_back(element->GetName());
    return names;
}

// A track the element lacks gives an empty list, the same as a track without keys; several tests
// use that to show that no key was made.
std::vector<int32_t> KeyFrames(const UICutsceneElement& element, const char* track)
{
    std::vector<int32_t> frames;
    if (cutscene::TimelineAbstractBase* timeline = element.GetTimelines().FindTimeline(track)) {
        timeline->GetKeyFrames(-1, -1, frames);
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Every test starts with the editor closed over a fresh load of the three elements. The size check
// stops a test early when an element failed to load, since row numbers and name lists below would
// all be off.
class UICutsceneEditorFlowTest : public UICutsceneEditorTest {
protected:
    void SetUp() override
    {
        UICutsceneEditorTest::SetUp();
        // Needed before the first ToggleEditor, as the cutscene gets its editor from what is
        // installed here. The base TearDown takes the installation back.
        cutscene::InstallUICutsceneEditor();
        cutscene_ = LoadOverPanel(kEditorElements);
        ASSERT_NE(cutscene_, nullptr);
        ASSERT_EQ(cutscene_->GetElements().size(), 3u);
    }

    // Switches the editor on and returns it. It is a toggle, so calling it with the editor open
    // would close it. The EXPECT doesn't stop the test, which is why callers assert on the result
    // before using it.
    UICutsceneEditor* Open()
    {
        cutscene_->ToggleEditor();
        auto* editor = dynamic_cast<UICutsceneEditor*>(cutscene_->GetEditor());
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    // One frame of the cutscene with its editor: outlines and rows are placed.
    void Frame()
    {
        // No time passes, so the current frame stays, but the tick still does the work the editor
        // puts off: it lets go of a locked selection and ends a brush that is done.
        cutscene_->Tick(0.0f, false);
        cutscene_->Render(Vec2(0.0f, 0.0f), 1.0f);
    }

    // Looks the element up anew on each call. That matters after an undo, which reloads the
    // elements and leaves earlier pointers stale, and after a rename, when the old name finds
    // nothing.
    UICutsceneElement* Element(const char* name) { return cutscene_->FindElement(name); }

    UICutscene* cutscene_ = nullptr;
};

// Opening selects the first element and moves the cutscene onto a whole frame. At 30 frames a
// second 0.49 s is 14.7 frames, so the editor shows 15 and the cutscene's time becomes 0.5 s.
TEST_F(UICutsceneEditorFlowTest, TheCutsceneOpensItWithARowPerElementAtItsFrame)
{
    cutscene_->SetTime(0.49f);
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetRowNames(), (std::vector<std::string>{"Source", "Target", "Loose"}));
    EXPECT_EQ(editor->GetSelected(), Element("Source"));
    EXPECT_EQ(editor->GetCurrentFrame(), 15) << "0.49 s is frame 14.7, taken up to 15";
    EXPECT_NEAR(cutscene_->GetTime(), 15.0f * cutscene::kCutsceneFrameLength, 1e-5f);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with the title.
    EXPECT_EQ(editor->GetHelpText().rfind("UI CUTSCENE EDITOR", 0), 0u);
    EXPECT_NE(editor->GetHelpText().find("3 : Clona animation"), std::string::npos);
    EXPECT_FALSE(editor->GetClicksActAsPresses());
    // The pointer is used again after the editor is closed, which works because closing hides the
    // panel and doesn't destroy it.
    ui::UIWidget* panel = editor->GetTimeline().GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());

    cutscene_->ToggleEditor();
    EXPECT_FALSE(cutscene_->IsEditing());
    EXPECT_FALSE(panel->IsVisible()) << "closing hides the timeline";
}

TEST_F(UICutsceneEditorFlowTest, NewElementsAreNumberedForTheWholeRun)
{
    // The counter is shared by all editors of the run and handed out by reference. It is set here
    // so that the names don't depend on tests that ran earlier.
    UICutsceneEditor::NewElementCounter() = 1;
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    cutscene_->OnKeyDown('N');
    cutscene_->OnKeyDown('N');
    EXPECT_EQ(ElementNames(*cutscene_), (std::vector<std::string>{"Source", "Target", "Loose", "GROUP_1", "GROUP_2"}));
    EXPECT_EQ(editor->GetSelected(), Element("GROUP_2"));
    // Rows count from 0, so the second new element, fifth in the list, is row 4.
    EXPECT_EQ(editor->GetTimeline().GetSelectedRowIndex(), 4);

    cutscene_->ToggleEditor();
    // The editor is fetched again after closing; the earlier pointer is not used past that point.
    editor = Open();
    ASSERT_NE(editor, nullptr);
    cutscene_->OnKeyDown('N');
    EXPECT_EQ(cutscene_->GetElements().back()->GetName(), "GROUP_3") << "closing keeps the counter";
}

TEST_F(UICutsceneEditorFlowTest, ViewKeysAndUndoRedoWithCtrl)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Frame();
    UICutsceneElement* source = Element("Source");
    // The first point is the centre of Source; the second lies outside all three elements.
    const Vec2 overSource(0.2f, 0.2f);
    const Vec2 nowhere(0.45f, 0.05f);

    // A text box with the focus takes every key.
    {
        ui::UICodePanel typing;
        typing.SetRemoveOnClear(true);
        ASSERT_NE(typing.CreatePanel("__typing", Vec2(0.0f, 0.0f), nullptr), nullptr);
        ui::UIWidget* box = typing.AddTextBox("box", Vec2(0.0f, 0.0f), Vec2(-1.0f, -1.0f), {});
        ASSERT_NE(box, nullptr);
        ui::UIManager::Instance().SetTextFocus(box);
        ASSERT_TRUE(ui::UIManager::Instance().HasTextFocus());
        // The pointer is put over Source first, so that X would have something to lock if the key
        // got through.
        editor->OnMouseMove(overSource, overSource);
        // Each key would leave a trace if it were handled: N a fourth element, S a hidden UI file,
        // X a mark on Source and Z the half size view.
        for (int32_t key : {'N', 'S', 'X', 'Z'}) cutscene_->OnKeyDown(key);
        EXPECT_EQ(cutscene_->GetElements().size(), 3u);
        EXPECT_TRUE(cutscene_->GetShowUIFile());
        EXPECT_FALSE(source->GetEditorMark());
        EXPECT_FALSE(cutscene_->GetHalfSizePreview());
        // The focus is given back before the panel leaves its scope. Otherwise the keys below
        // would still go to the text box.
        ui::UIManager::Instance().SetTextFocus(nullptr);
    }

    cutscene_->OnKeyDown('S');
    EXPECT_FALSE(cutscene_->GetShowUIFile());
    cutscene_->OnKeyDown('Z');
    EXPECT_TRUE(cutscene_->GetHalfSizePreview());
    cutscene_->OnKeyDown('Z');
    EXPECT_FALSE(cutscene_->GetHalfSizePreview());

    // X locks what lies under the pointer; over nothing it changes nothing.
    editor->OnMouseMove(overSource, overSource);
    cutscene_->OnKeyDown('X');
    EXPECT_TRUE(source->GetEditorMark());
    editor->OnMouseMove(nowhere, nowhere);
    cutscene_->OnKeyDown('X');
    // Compares every element, so that a mark set on the wrong one fails as well. Only Source may
    // be locked, also after the second X over empty space.
    for (const auto& element : cutscene_->GetElements()) {
        EXPECT_EQ(element->GetEditorMark(), element.get() == source) << element->GetName();
    }

    // Ctrl+Z is the host's undo, and then the editor's Z too: the new element goes and the view
    // turns to half size.
    cutscene_->OnKeyDown('N');
    ASSERT_EQ(cutscene_->GetElements().size(), 4u);
    // The key call carries no modifiers; the handlers see Ctrl through SDL's own state. It stays
    // set until it is cleared, so each Ctrl section has to end with KMOD_NONE.
    SDL_SetModState(KMOD_LCTRL);
    cutscene_->OnKeyDown('Z');
    EXPECT_EQ(ElementNames(*cutscene_), (std::vector<std::string>{"Source", "Target", "Loose"})) << log_.Text();
    EXPECT_TRUE(cutscene_->GetHalfSizePreview());
    EXPECT_EQ(editor->GetRowNames(), ElementNames(*cutscene_)) << "the reloaded elements are the rows";
    EXPECT_EQ(editor->GetSelected(), Element("Source"));
    SDL_SetModState(KMOD_NONE);
    // Z without Ctrl brings the view back to full size before the next pointer test, without
    // another undo.
    cutscene_->OnKeyDown('Z');
    ASSERT_FALSE(cutscene_->GetHalfSizePreview());
    SDL_SetModState(KMOD_LCTRL);

    // Ctrl+X is the host's redo (nothing to redo), then the lock toggle under the pointer, and
    // nothing more: the timeline's zoom stays.
    Frame();
    editor->OnMouseMove(overSource, overSource);
    const int32_t visibleFrames = editor->GetTimeline().GetVisibleFrames();
    cutscene_->OnKeyDown('X');
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(editor->GetTimeline().GetVisibleFrames(), visibleFrames);
    // Compared with a fresh look-up and not with the source pointer from above, since the undo
    // reloaded the elements. One toggle leaves Source locked, so the reload had brought it back
    // unlocked.
    for (const auto& element : cutscene_->GetElements()) {
        EXPECT_EQ(element->GetEditorMark(), element.get() == Element("Source")) << element->GetName();
    }
}

// Selection by pointer needs the outlines placed by a rendered frame, so Frame runs before the
// first click and again before the rows are used.
TEST_F(UICutsceneEditorFlowTest, ClicksSelectLockedElementsLetGoAndRightClicksDelete)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Frame();

    // Inside Target's widget, which covers 0.5 to 0.9 across and 0.3 to 0.5 down.
    editor->OnMouseDown(0, Vec2(0.7f, 0.35f));
    EXPECT_EQ(editor->GetSelected(), Element("Target"));
    ASSERT_NE(editor->GetTimeline().GetSelectedRow(), nullptr);
    EXPECT_EQ(editor->GetTimeline().GetSelectedRow()->name, "Target");

    // A locked element is selected by the click and let go at the next tick.
    Element("Loose")->SetEditorMark(true);
    editor->OnMouseDown(0, Vec2(0.6f, 0.15f));
    EXPECT_EQ(editor->GetSelected(), Element("Loose"));
    // The click alone still selects a locked element; the selection is dropped in the tick.
    Frame();
    EXPECT_EQ(editor->GetSelected(), nullptr);
    Element("Loose")->SetEditorMark(false);

    // A right click asks; no keeps it, yes deletes element and row.
    editor->OnMouseDown(1, Vec2(0.2f, 0.2f));
    // The click only hands over the question and a callback. Nothing is deleted until AnswerYes
    // runs it, so the element is still there and selected at this point.
    ASSERT_EQ(questions_.asked, (std::vector<std::string>{"Delete UI Group?"}));
    EXPECT_EQ(editor->GetSelected(), Element("Source"));
    questions_.AnswerYes();
    EXPECT_EQ(ElementNames(*cutscene_), (std::vector<std::string>{"Target", "Loose"}));
    EXPECT_EQ(editor->GetRowNames(), (std::vector<std::string>{"Target", "Loose"}));
    // After a deletion neither the editor nor the timeline moves on to a neighbour; both end with
    // no selection.
    EXPECT_EQ(editor->GetSelected(), nullptr);
    EXPECT_EQ(editor->GetTimeline().GetSelectedRow(), nullptr);

    // A right press on a row's name in the timeline asks about that row's element.
    Frame();
    const auto& rows = editor->GetTimeline().GetRows();
    ASSERT_EQ(rows.size(), 2u);
    const cutscene::CutsceneTimelineEditor::Row& loose = *rows[1];
    // The label holds left, top, right and bottom, so the averages of 0 and 2 and of 1 and 3 give
    // its middle.
    const Vec2 onName((loose.label[0] + loose.label[2]) * 0.5f, (loose.label[1] + loose.label[3]) * 0.5f);
    // Makes sure that the point lies on the timeline panel; otherwise the press would be tested
    // against the elements on the stage instead.
    ASSERT_TRUE(editor->GetTimeline().PanelHitTest(onName));
    editor->OnMouseDown(1, onName);
    // The second question is left unanswered, so Loose is selected but not deleted.
    EXPECT_EQ(questions_.asked.size(), 2u);
    EXPECT_EQ(editor->GetSelected(), Element("Loose"));
}

// Goes through the cutscene's own handlers instead of the editor's. The zeros passed to them are
// not the position: the pointer reads 0.7, where MoveMouse put the mouse.
TEST_F(UICutsceneEditorFlowTest, TheCutscenesPointerEventsReachTheEditorAtTheMouse)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Frame();
    MoveMouse(Vec2(0.7f, 0.35f));
    cutscene_->OnMouseMove(0, 0);
    EXPECT_NEAR(editor->GetPointer().x, 0.7f, 1e-6f);
    cutscene_->OnMouseDown(0, 0);
    cutscene_->OnMouseUp(0, 0);
    EXPECT_EQ(editor->GetSelected(), Element("Target"));
    // X acts on what lies under the remembered pointer, which is still over Target after the
    // button is released.
    cutscene_->OnKeyDown('X');
    EXPECT_TRUE(Element("Target")->GetEditorMark());
}

TEST_F(UICutsceneEditorFlowTest, TheWidgetBrushEditsAndKeysTheSelectedElement)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);

    // Without a selection the brush shows nothing and ends at the next tick.
    editor->SetSelected(nullptr);
    cutscene_->OnKeyDown('1');
    ASSERT_NE(editor->GetBrush(), nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("__UI_WIDGET_SETTINGS"), nullptr);
    Frame();
    EXPECT_EQ(editor->GetBrush(), nullptr);

    UICutsceneElement* loose = Element("Loose");
    editor->SetSelected(loose);
    // Loose has no key at frame 5, so keys found there later can only come from the brush.
    editor->GetTimeline().SetCurrentFrame(5);
    cutscene_->OnKeyDown('1');
    auto* brush = dynamic_cast<cutscene::UIEditWidgetBrush*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(ui::UIManager::Instance().FindPanel("__UI_WIDGET_SETTINGS"), nullptr);
    // The panel shows pixels of the 1024 x 512 screen, cut to whole numbers: 0.6 * 1024 = 614.4
    // gives 614.
    EXPECT_EQ(brush->PanelWidget("PosX")->GetText(), "614") << "0.6 of 1024, truncated";
    EXPECT_EQ(brush->PanelWidget("SetWidget")->GetText(), "Set Widget");
    EXPECT_EQ(brush->PanelWidget("NameInput")->GetText(), "Loose");

    TypeInto(brush->PanelWidget("PosX"), "abc");
    EXPECT_EQ(loose->GetPosition().x, 0.0f) << "letters read as 0";
    // Typed pixels are turned back into shares of the screen: 256 of 512 down is 0.5, and 128 of
    // 1024 across is 0.125.
    TypeInto(brush->PanelWidget("PosY"), "256");
    EXPECT_FLOAT_EQ(loose->GetPosition().y, 0.5f);
    TypeInto(brush->PanelWidget("SizeX"), "128");
    EXPECT_FLOAT_EQ(loose->GetSize().x, 0.125f);
    // Rotation is taken in whole degrees, so the fraction is cut off and not rounded up to 46.
    TypeInto(brush->PanelWidget("Rotation"), "45.9");
    EXPECT_EQ(loose->GetRotation(), 45.0f);
    TypeInto(brush->PanelWidget("SoundInput"), "sounds/pop.wav");
    // From here on a look-up of "Loose" finds nothing, which is why the test goes on with the
    // pointer it already holds.
    TypeInto(brush->PanelWidget("NameInput"), "Badge");
    EXPECT_EQ(loose->GetName(), "Badge");

    // 1 to 4 key the element at the current frame; the brush claims 2 and 3.
    for (int32_t key : {'1', '2', '3', '4'}) cutscene_->OnKeyDown(key);
    // Without the brush's claim on these keys, 2 and 3 would have opened the colour and clone
    // brushes.
    EXPECT_EQ(editor->GetBrush(), brush);
    // Keying adds to the track: the key at 0 from the file stays beside the new one at 5.
    EXPECT_EQ(KeyFrames(*loose, "Pos"), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(KeyFrames(*loose, "Size"), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(KeyFrames(*loose, "Rotation"), (std::vector<int32_t>{5}));
    std::string sound;
    EXPECT_TRUE(loose->GetTimelines().GetString("Sound", 5, sound));
    EXPECT_EQ(sound, "sounds/pop.wav");
    Vec2 pos;
    EXPECT_TRUE(loose->GetTimelines().GetVec2("Pos", 5, pos));
    EXPECT_FLOAT_EQ(pos.y, 0.5f);

    // Up turns the element a degree back and shows it.
    editor->OnKeyHeld(UIKey(input::vk::Up));
    // The typed 45 less one degree.
    EXPECT_EQ(loose->GetRotation(), 44.0f);
    EXPECT_EQ(brush->PanelWidget("Rotation")->GetText(), "44");

    // L still switches to the panel brush, which lists the loaded panel files.
    cutscene_->OnKeyDown('L');
    EXPECT_NE(dynamic_cast<cutscene::UISetUIBrush*>(editor->GetBrush()), nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("__UI_WIDGET_SETTINGS"), nullptr) << "the panel went with its brush";
    auto* list = dynamic_cast<editor::TextSelect*>(editor->GetSelection());
    ASSERT_NE(list, nullptr);
    const auto& files = list->GetItems();
    // The list holds panel files, so it is searched for the one this cutscene loaded and not
    // compared as a whole.
    EXPECT_NE(std::find(files.begin(), files.end(), "ui/clone_stage.ui"), files.end());
    editor->GetBrush()->OnPicked("");
    EXPECT_NE(cutscene_->GetHolder()->GetPanel(), nullptr) << "an empty pick keeps the UI file";
}

// The easing controls work on the key at the current frame. Source, selected on opening, has Pos
// and Size keys at frame 0 but no Rotation key, so the rotation control is blank.
TEST_F(UICutsceneEditorFlowTest, EasingControlsStepTheKeyAtTheCurrentFrame)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->GetTimeline().SetCurrentFrame(0);
    cutscene_->OnKeyDown('1');
    auto* brush = dynamic_cast<cutscene::UIEditWidgetBrush*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->PanelWidget("SizeEasingFunc")->GetText(), "linear");
    EXPECT_EQ(brush->PanelWidget("SizeEasingMode")->GetText(), "in");
    EXPECT_EQ(brush->PanelWidget("RotEasingFunc")->GetText(), "") << "no Rotation key at frame 0";

    // One click steps to the next choice: linear becomes back, and in becomes out.
    FireUIEvent(brush->PanelWidget("SizeEasingFunc"), ui::UIWidget::EVENT_LMB_RELEASE);
    FireUIEvent(brush->PanelWidget("SizeEasingMode"), ui::UIWidget::EVENT_LMB_RELEASE);
    TypeInto(brush->PanelWidget("SizeEasingParam1"), "1.5");
    math::CurveEasing easing;
    ASSERT_TRUE(Element("Source")->GetTimelines().GetKeyEasing("Size", 0, easing));
    // One number holds both choices, the function and the mode joined by a bitwise or. The
    // parameter is kept beside it and shown with three decimals.
    EXPECT_EQ(easing.code, math::EASE_BACK | math::EASE_OUT);
    EXPECT_FLOAT_EQ(easing.param1, 1.5f);
    EXPECT_EQ(brush->PanelWidget("SizeEasingFunc")->GetText(), "back");
    EXPECT_EQ(brush->PanelWidget("SizeEasingParam1")->GetText(), "1.500");

    // A frame change shows that frame's keys.
    editor->GetTimeline().SetCurrentFrame(20);
    // The boxes follow the frame change with no tick in between. The Size key at 20 was not
    // touched by the clicks at frame 0 and still reads linear.
    EXPECT_EQ(brush->PanelWidget("SizeEasingFunc")->GetText(), "linear");
    // The control changes easing only on a key that exists; a click must not create a Rotation
    // key.
    FireUIEvent(brush->PanelWidget("RotEasingFunc"), ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(KeyFrames(*Element("Source"), "Rotation").empty()) << "no key, nothing to change";
}

// Binding an element to another widget carries its keys along: positions move by the distance
// between the widget centres and sizes scale by the ratio of the widget sizes. An element with no
// widget before has nothing to measure from and keeps its keys.
TEST_F(UICutsceneEditorFlowTest, RebindingMovesKeysWithTheWidgetUnlessItHadNoSize)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);

    editor->SetSelected(Element("Source"));
    cutscene_->OnKeyDown('1');
    auto* brush = dynamic_cast<cutscene::UIEditWidgetBrush*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    cutscene_->OnKeyDown('T');
    auto* list = dynamic_cast<editor::TextSelect*>(editor->GetSelection());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItems(), (std::vector<std::string>{"from", "to", "thin", "wide"}));

    // From "from" (0.1, 0.1; 0.2 x 0.2) to "wide" (0, 0.8; 0.5 x 0.125).
    brush->OnPicked("wide");
    UICutsceneElement* source = Element("Source");
    EXPECT_EQ(source->GetWidgetName(), "wide");
    EXPECT_EQ(brush->PanelWidget("SetWidget")->GetText(), "wide");
    Vec2 pos;
    ASSERT_TRUE(source->GetTimelines().GetVec2("Pos", 10, pos));
    // The corner moves by -0.1 and half the width grows from 0.1 to 0.25, so the centre shifts by
    // 0.05 and 0.3 becomes 0.35. Down, the corner moves by 0.7 and half the height shrinks by
    // 0.0375, which gives 0.9125.
    EXPECT_NEAR(pos.x, 0.3f - 0.1f + 0.15f, 1e-4f);
    EXPECT_NEAR(pos.y, 0.25f + 0.7f - 0.0375f, 1e-4f);
    Vec2 size;
    ASSERT_TRUE(source->GetTimelines().GetVec2("Size", 20, size));
    // Width ratio 0.5 / 0.2 = 2.5 and height ratio 0.125 / 0.2 = 0.625, so (0.1, 0.4) becomes
    // (0.25, 0.25).
    EXPECT_NEAR(size.x, 0.1f * 2.5f, 1e-4f);
    EXPECT_NEAR(size.y, 0.4f * 0.625f, 1e-4f);

    // Loose was never bound: no size to scale from, its keys stay.
    cutscene_->OnKeyDown(input::vk::Space);
    editor->SetSelected(Element("Loose"));
    cutscene_->OnKeyDown('1');
    // Fetched again, because the key press above made a new brush for Loose.
    brush = dynamic_cast<cutscene::UIEditWidgetBrush*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    brush->OnPicked("to");
    EXPECT_EQ(Element("Loose")->GetWidgetName(), "to");
    ASSERT_TRUE(Element("Loose")->GetTimelines().GetVec2("Pos", 0, pos));
    // Still 0.6, although the centre of "to" is at 0.7: the binding changes and the key doesn't.
    EXPECT_NEAR(pos.x, 0.6f, 1e-5f);
    ASSERT_TRUE(Element("Loose")->GetTimelines().GetVec2("Size", 0, size));
    EXPECT_NEAR(size.x, 0.1f, 1e-5f);
}

// The colour reaches the element when it is picked, and becomes a key only when 1 is pressed.
// Those are separate steps, so a colour can be tried without touching the track.
TEST_F(UICutsceneEditorFlowTest, TheColourBrushKeysTheSelectedElement)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetSelected(Element("Target"));
    editor->GetTimeline().SetCurrentFrame(12);
    cutscene_->OnKeyDown('2');
    auto* brush = dynamic_cast<cutscene::UIColorBrush*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    brush->OnColorChanged(1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(Element("Target")->GetColor(), 0xFFFFFFFFu) << "a change alone is no pick";
    brush->OnColorPicked(1.0f, 0.0f, 0.0f, 1.0f);
    // The packed colour has alpha in the top byte, then red, green and blue, so opaque red is FF
    // FF 00 00.
    EXPECT_EQ(Element("Target")->GetColor(), 0xFFFF0000u);
    cutscene_->OnKeyDown('1');
    EXPECT_EQ(editor->GetBrush(), brush) << "1 is the colour key here";
    math::Vec4 colour;
    ASSERT_TRUE(Element("Target")->GetTimelines().GetVec4("Color", 12, colour));
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 0.0f);
}

// Follows the clone brush from opening to its end: choose a source from the list, set the offset,
// press the button. The brush is finished by a successful clone and goes at the next tick.
TEST_F(UICutsceneEditorFlowTest, TheCloneBrushCopiesFromAChosenElementAndEnds)
{
    UICutsceneEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetSelected(Element("Target"));
    cutscene_->OnKeyDown('3');
    auto* brush = dynamic_cast<cutscene::UICutsceneCloneAnim*>(editor->GetBrush());
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(ui::UIManager::Instance().FindPanel("__UI_CLONE_ANIM"), nullptr);
    EXPECT_EQ(brush->PanelWidget("FromElementTxt")->GetText(), "SELECT AN ELEMENT!");

    FireUIEvent(brush->PanelWidget("FromElement"), ui::UIWidget::EVENT_LMB_RELEASE);
    auto* list = dynamic_cast<editor::TextSelect*>(editor->GetSelection());
    ASSERT_NE(list, nullptr);
    // Target is left out, as the selected element is the one being cloned onto.
    EXPECT_EQ(list->GetItems(), (std::vector<std::string>{"Source", "Loose"}));
    brush->OnPicked("Source");
    EXPECT_EQ(brush->PanelWidget("FromElement")->GetText(), "Source");
    ASSERT_NE(brush->PanelWidget("OffsetFrames"), nullptr);
    // Set without an enter event, so the offset has to be read from the box when the button is
    // pressed.
    brush->PanelWidget("OffsetFrames")->SetText("3");

    FireUIEvent(brush->PanelWidget("CloneAnim"), ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(KeyFrames(*Element("Target"), "Pos"), (std::vector<int32_t>{3, 13}));
    // Source has no Rotation track, yet Target's key at 7 is gone: a track chosen for cloning is
    // replaced even when the source has nothing to put there.
    EXPECT_EQ(KeyFrames(*Element("Target"), "Rotation"), (std::vector<int32_t>{}));
    Frame();
    EXPECT_EQ(editor->GetBrush(), nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("__UI_CLONE_ANIM"), nullptr);
}

// ---- The stage intro saved and loaded --------------------------------------------------------

class UICutsceneStageRoundTripTest : public UICutsceneEditorTest {};

// Everything an element keeps in the file, as text, values rounded to what matters on screen.
std::string DescribeUICutscene(const UICutscene& cutscene)
{
    std::string out;
    // Holds one key at a time; snprintf cuts off a string value that would not fit.
    char line[160];
    for (const auto& element : cutscene.GetElements()) {
        out += element->GetName() + " on " + element->GetWidgetName() + (element->GetWithChildren() ? " +children" : "") +
               (element->IsAdditive() ? " additive" : "") + (element->IsMovable() ? " movable" : "") + "\n";
        // Tracks are listed in stored order, so two cutscenes whose tracks differ only in order
        // count as different.
        for (const cutscene::TimelineAbstractBase* track : element->GetTimelines().GetTimelines()) {
            out += "  " + track->GetName() + ":";
            std::vector<int32_t> frames;
            // The cast is there to call GetKeyFrames through the const pointer this list gives;
            // the call is used only to read the frames.
            const_cast<cutscene::TimelineAbstractBase*>(track)->GetKeyFrames(-1, -1, frames);
            std::sort(frames.begin(), frames.end());
            for (int32_t frame : frames) {
                math::Vec4 v4;
                Vec2 v2;
                float f = 0.0f;
                std::string s;
                math::CurveEasing easing;
                element->GetTimelines().GetKeyEasing(track->GetName(), frame, easing);
                // The getters are tried in turn, and the first that accepts the track decides how
                // the key is written. A rotation of 45 at frame 5, for example, comes out as "
                // 5=45.0000".
                if (element->GetTimelines().GetVec4(track->GetName(), frame, v4)) {
                    std::snprintf(line, sizeof(line), " %d=(%.4f %.4f %.4f %.4f)", frame, v4.x, v4.y, v4.z, v4.w);
                } else if (element->GetTimelines().GetVec2(track->GetName(), frame, v2)) {
                    std::snprintf(line, sizeof(line), " %d=(%.4f %.4f)", frame, v2.x, v2.y);
                } else if (element->GetTimelines().GetFloat(track->GetName(), frame, f)) {
                    std::snprintf(line, sizeof(line), " %d=%.4f", frame, f);
                } else if (element->GetTimelines().GetString(track->GetName(), frame, s)) {
                    std::snprintf(line, sizeof(line), " %d=%s", frame, s.c_str());
                }
                out += line;
                // The easing follows each value, so a curve lost in the file shows up even where
                // the key values agree.
                std::snprintf(line, sizeof(line), "[%d %.3f]", easing.code, easing.param1);
                out += line;
            }
            out += "\n";
        }
    }
    return out;
}

// Two checks that complete each other: the description shows that nothing is lost between save and
// load, and the byte comparison shows that saving again changes nothing. The first names the
// element and track that differ, the second catches differences the rounding hides.
TEST_F(UICutsceneStageRoundTripTest, TheStageIntroLoadsBackEqualAndSavesTheSameBytes)
{
    // Set before the first load and left alone until the end, so that both loads and both saves
    // work with the same screen size.
    gfx::SetScreenSize(1366, 768);
    const std::string source = std::string(ZEL_SOURCE_DIR);
    // The panel is copied into the test's data folder before the cutscene that uses it is loaded.
    data_.Write("ui/cutscene_stage.ui", testsupport::ReadText(source + "/data/ui/cutscene_stage.ui"));
    const std::string intro = testsupport::ReadText(source + "/data/cutscenes/stage_in.lua");
    ASSERT_FALSE(intro.empty());

    UICutscene* first = Load(intro, "stage_in");
    ASSERT_NE(first, nullptr);
    // With no elements both descriptions would be empty and equal, and the test would prove
    // nothing.
    ASSERT_FALSE(first->GetElements().empty());

    // Saved the way F9 saves it: the cutscene's own file operation, which also gives an element
    // without Pos or Size keys its place and size as keys at frame 0.
    const std::string saved = data_.Path() + "/cutscenes/stage_in_saved.lua";
    ASSERT_TRUE(first->SaveFile(saved));
    const std::string firstBytes = testsupport::ReadText(saved);
    ASSERT_FALSE(firstBytes.empty());
    // Taken after the save on purpose. The save can add keys at frame 0, and a description from
    // before it would lack keys that the second cutscene reads from the file.
    const std::string firstLoad = DescribeUICutscene(*first);

    UICutscene* second = Load(firstBytes, "stage_in_again");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(DescribeUICutscene(*second), firstLoad);
    const std::string resaved = data_.Path() + "/cutscenes/stage_in_resaved.lua";
    ASSERT_TRUE(second->SaveFile(resaved));
    // Exact equality, unlike the rounded description: a value that drifted a little with each load
    // and save would fail here.
    EXPECT_EQ(testsupport::ReadText(resaved), firstBytes);
}

} // namespace
} // namespace uiaedtest
