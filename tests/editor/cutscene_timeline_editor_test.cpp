/*
 * Drives the timeline editor with made-up key, mouse and slider input and checks the frames, rows
 * and keys that result. A test usually builds a CutsceneTimelineEditor, hands it rows that point
 * at KeyedSet timelines declared in the test, then reads those same sets back to see what an edit
 * did. Mouse tests must call Render first, since the helpers turn a frame number into a screen
 * point from the view that drawing leaves in the row. Ctrl is not part of a key event: it is set
 * as SDL modifier state around the calls and cleared again afterwards.
 */
#include "timeline_editor_fixture.h"

#include <vector>

#include "cutscene/cutscene_timeline.h"
#include "editor/cutscene_timeline_editor.h"
#include "ui/ui_slider.h"

namespace editortest {
namespace {

using cutscene::CutsceneTimelineEditor;

// A timeline set of one "Pos" track with keys at the given frames (values = frame / 100).
struct KeyedSet {
    explicit KeyedSet(const std::vector<int32_t>& frames)
    {
        set.AddTimeline("Pos", new cutscene::TimelineVec2Key, 0xFFFF0000u);
        for (int32_t f : frames) {
            // Frame 25 gets the value (0.25, 0), so a key's value tells which frame it was made
            // for.
            set.SetVec2Key("Pos", f, {static_cast<float>(f) / 100.0f, 0.0f});
        }
    }
    std::vector<int32_t> Frames() const
    {
        std::vector<int32_t> frames;
        // The tests compare the result with complete key lists, so -1 for both bounds has to mean
        // an unlimited range.
        set.FindTimeline("Pos")->GetKeyFrames(-1, -1, frames);
        // Sorted so that comparisons do not depend on the order in which the track stores or
        // returns its keys.
        std::sort(frames.begin(), frames.end());
        return frames;
    }
    cutscene::CutsceneTimeline set;
};

// Names come in row order, so comparing the whole list also checks how rows were moved.
std::vector<std::string> RowNames(const CutsceneTimelineEditor& editor)
{
    std::vector<std::string> names;
    for (const auto& row : editor.GetRows()) names.push_back(row->name);
    return names;
}

// Modifiers are not passed in; a caller that wants Ctrl held sets the SDL state before this call
// and clears it after.
void PressTimes(CutsceneTimelineEditor& editor, int32_t code, int times)
{
    for (int i = 0; i < times; ++i) editor.OnKeyDown(Key(code));
}

// The middle of a key's cell in a drawn row.
math::Vec2 KeyCentre(CutsceneTimelineEditor::Row& row, int32_t frame)
{
    math::Vec2 topLeft;
    math::Vec2 bottomRight;
    // KeyRect fills both corners from row.view, so the row must have been drawn since its last
    // change. This is EXPECT and not ASSERT because a fatal assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(row.timeline->KeyRect(frame, row.timeline->FindTimeline("Pos"), topLeft, bottomRight, row.view));
    return (topLeft + bottomRight) * 0.5f;
}

// A point in a drawn row over the given frame's column.
math::Vec2 FramePoint(const CutsceneTimelineEditor::Row& row, int32_t frame, float y)
{
    // The view width is shared equally by its frames, and the added half aims at the middle of a
    // cell: with firstFrame 0, frame 25 lies 25.5 cells right of view.x. Aiming at the cell's edge
    // could round to the neighbouring frame.
    const float cell = row.view.width / static_cast<float>(row.view.frameCount);
    return {row.view.x + (static_cast<float>(frame - row.view.firstFrame) + 0.5f) * cell, y};
}

TEST_F(TimelineEditorTest, FindsThePanelAndReportsFramesThroughTheCallbackAndSlider)
{
    CutsceneTimelineEditor editor;
    ASSERT_NE(editor.GetPanel(), nullptr);
    ASSERT_NE(editor.GetSlider(), nullptr);
    ASSERT_NE(editor.GetFrameLabel(), nullptr);

    std::vector<int32_t> told;
    // The lambda captures nothing and reaches the vector through the user pointer registered
    // beside it.
    editor.SetFrameCallback([](int32_t frame, void* user) { static_cast<std::vector<int32_t>*>(user)->push_back(frame); },
                            &told);
    editor.SetStartFrame(30);
    // The window runs from 30 to 30 + 90 = 120 with both ends allowed, so 400 is cut to 120 and,
    // below, 0 is raised to 30.
    editor.SetCurrentFrame(400);
    EXPECT_EQ(editor.GetCurrentFrame(), 120);
    EXPECT_FLOAT_EQ(editor.GetSlider()->GetValue(true), 1.0f);
    editor.SetCurrentFrame(0);
    EXPECT_EQ(editor.GetCurrentFrame(), 30);

    // The slider at half way: 0.5 x 90 + 30.
    editor.GetSlider()->SetValue(0.5f);
    editor.GetSlider()->FireEvent(ui::UIWidget::EVENT_SLIDER_CHANGE);
    EXPECT_EQ(editor.GetCurrentFrame(), 75);
    // The callback gets the clamped frames, not the requested 400 and 0. Moving the start frame
    // adds no entry, and the slider change is told once.
    EXPECT_EQ(told, (std::vector<int32_t>{120, 30, 75}));

    editor.Tick(0.0f);
    // The label reads start..end : current, and is checked after a Tick.
    EXPECT_EQ(editor.GetFrameLabel()->GetSourceText(), "30..120 : 75");

    // A second editor finds the loaded panel instead of loading another one.
    CutsceneTimelineEditor second;
    EXPECT_EQ(second.GetPanel(), editor.GetPanel());
}

TEST_F(TimelineEditorTest, WithoutThePanelNothingIsDrawnAndKeysStillMoveTheFrame)
{
    // The file has to go before the editor is built, because the panel is already looked up by the
    // time the constructor returns.
    std::filesystem::remove(data_.Path() + "/framework/editor_timeline.ui");
    CutsceneTimelineEditor editor;
    EXPECT_EQ(editor.GetPanel(), nullptr);
    KeyedSet p({10});
    editor.AddRow("P", &p.set, nullptr);
    editor.Render();
    editor.Tick(0.0f);
    EXPECT_FALSE(editor.GetRows()[0]->shown);
    editor.OnKeyDown(Key(input::vk::PageDown));
    // Page keys work on the row's timeline and need no drawn row, so the key at 10 is still found.
    EXPECT_EQ(editor.GetCurrentFrame(), 10);
    // There is no expectation here: the press only has to return normally with no panel and no
    // drawn row.
    editor.OnMouseDown(0, {0.5f, 0.5f});
}

// X widens the window up to 300 frames and Ctrl+X narrows it down to 10. O and P move the start by
// 30 back or forward within 0 to 300, so O at 20 gives 0 and not -10, while P at 300 stays put.
TEST_F(TimelineEditorTest, ZoomAndWindowKeysStopAtTheirLimits)
{
    struct Case {
        const char* name;
        int32_t start;
        bool ctrl;
        int32_t key;
        int times;
        int32_t wantStart;
        int32_t wantVisible;
    };
    const Case cases[] = {
        {"Ctrl+X twenty times", 0, true, Letter('X'), 20, 0, 10},
        {"X fifty times", 0, false, Letter('X'), 50, 0, 300},
        {"O at 20", 20, false, Letter('O'), 1, 0, 90},
        {"O at 60", 60, false, Letter('O'), 1, 30, 90},
        {"P at 270", 270, false, Letter('P'), 1, 300, 90},
        {"P at 300", 300, false, Letter('P'), 1, 300, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so zoom and start frame do not carry over from the one
        // before.
        CutsceneTimelineEditor editor;
        editor.SetStartFrame(c.start);
        SDL_SetModState(c.ctrl ? KMOD_LCTRL : KMOD_NONE);
        PressTimes(editor, c.key, c.times);
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(editor.GetStartFrame(), c.wantStart);
        EXPECT_EQ(editor.GetVisibleFrames(), c.wantVisible);
        // The current frame is kept inside the window.
        EXPECT_GE(editor.GetCurrentFrame(), editor.GetStartFrame());
        // The end is inclusive, matching the clamp to 120 for a window that starts at 30 with 90
        // frames.
        EXPECT_LE(editor.GetCurrentFrame(), editor.GetStartFrame() + editor.GetVisibleFrames());
    }
}

TEST_F(TimelineEditorTest, ABrushKeepsRowAndZoomKeysButNotFrameKeys)
{
    CutsceneTimelineEditor editor;
    KeyedSet p({});
    KeyedSet q({});
    editor.AddRow("P", &p.set, nullptr);
    editor.AddRow("Q", &q.set, nullptr);
    editor.SetBrushActive(true);
    editor.OnKeyDown(Key(input::vk::Down));
    editor.OnKeyDown(Key(Letter('X')));
    // The first row added is selected without being asked for, and Down did not move on from it
    // while the brush was active.
    EXPECT_EQ(editor.GetSelectedRowIndex(), 0);
    EXPECT_EQ(editor.GetVisibleFrames(), 90);
    editor.OnKeyDown(Key(input::vk::Right));
    EXPECT_EQ(editor.GetCurrentFrame(), 2);
    editor.SetBrushActive(false);
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_EQ(editor.GetSelectedRowIndex(), 1);
}

TEST_F(TimelineEditorTest, UpAndDownMoveTheSelectionAndWithCtrlTheRow)
{
    CutsceneTimelineEditor editor;
    KeyedSet p({});
    KeyedSet q({});
    KeyedSet r({});
    editor.AddRow("P", &p.set, nullptr);
    editor.AddRow("Q", &q.set, nullptr);
    editor.AddRow("R", &r.set, nullptr);
    // The lower-case q finds row Q, so the name match ignores case.
    editor.SelectRowByName("q");
    ASSERT_EQ(editor.GetSelectedRowIndex(), 1);

    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_EQ(RowNames(editor), (std::vector<std::string>{"P", "Q", "R"}));
    EXPECT_EQ(editor.GetSelectedRowIndex(), 2);
    // Moving the selection alone must not count as reordering; the flag turns true below once Ctrl
    // has moved a row.
    EXPECT_FALSE(editor.AreRowsReordered());
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_EQ(editor.GetSelectedRowIndex(), 2);
    editor.OnKeyDown(Key(input::vk::Up));

    SDL_SetModState(KMOD_LCTRL);
    editor.OnKeyDown(Key(input::vk::Down));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(RowNames(editor), (std::vector<std::string>{"P", "R", "Q"}));
    // The selection follows the row and not the index: Q has moved from 1 to 2 and is still
    // selected.
    EXPECT_EQ(editor.GetSelectedRow()->name, "Q");
    EXPECT_TRUE(editor.AreRowsReordered());

    SDL_SetModState(KMOD_LCTRL);
    // Two presses take Q from index 2 to 0, and the third finds it at the top and changes nothing.
    PressTimes(editor, input::vk::Up, 3);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(RowNames(editor), (std::vector<std::string>{"Q", "P", "R"}));
    EXPECT_EQ(editor.GetSelectedRowIndex(), 0);

    editor.SelectRowByName("");
    EXPECT_EQ(editor.GetSelectedRow(), nullptr);
    editor.SelectRowByName("S");
    EXPECT_EQ(editor.GetSelectedRowIndex(), -1);
    // The row is found by the address of its timeline set, not by name or index.
    editor.RemoveRow(&p.set);
    EXPECT_EQ(RowNames(editor), (std::vector<std::string>{"Q", "R"}));
    // A row without a timeline set is refused, so the count stays at 2.
    editor.AddRow("none", nullptr, nullptr);
    EXPECT_EQ(editor.GetRows().size(), 2u);
}

TEST_F(TimelineEditorTest, PageKeysAskTheRowsInOrder)
{
    CutsceneTimelineEditor editor;
    KeyedSet p({10, 50});
    KeyedSet q({20});
    editor.AddRow("P", &p.set, nullptr);
    editor.AddRow("Q", &q.set, nullptr);
    editor.SetCurrentFrame(0);
    editor.OnKeyDown(Key(input::vk::PageDown));
    EXPECT_EQ(editor.GetCurrentFrame(), 10);
    // Row P answers first, so Q's nearer key is passed over.
    editor.OnKeyDown(Key(input::vk::PageDown));
    EXPECT_EQ(editor.GetCurrentFrame(), 50);
    editor.OnKeyDown(Key(input::vk::PageDown));
    EXPECT_EQ(editor.GetCurrentFrame(), 50);
    // Going back, P answers first again: from 50 its key at 10 wins over Q's nearer key at 20. The
    // next PageUp finds nothing earlier and leaves the frame alone.
    editor.OnKeyDown(Key(input::vk::PageUp));
    EXPECT_EQ(editor.GetCurrentFrame(), 10);
    editor.OnKeyDown(Key(input::vk::PageUp));
    EXPECT_EQ(editor.GetCurrentFrame(), 10);
    editor.OnKeyDown(Key(input::vk::Left));
    EXPECT_EQ(editor.GetCurrentFrame(), 9);
    editor.SetCurrentFrame(0);
    editor.OnKeyDown(Key(input::vk::Left));
    EXPECT_EQ(editor.GetCurrentFrame(), 0);
}

TEST_F(TimelineEditorTest, DraggingAKeyMovesItAndWithCtrlItsWholeTrack)
{
    CutsceneTimelineEditor editor;
    KeyedSet p({10, 20, 40});
    KeyedSet q({5});
    editor.AddRow("P", &p.set, nullptr);
    editor.AddRow("Q", &q.set, nullptr);
    // Q is selected first so that the press on P's key can be seen to change the selection.
    editor.SelectRowByName("Q");
    editor.Render();
    CutsceneTimelineEditor::Row& rowP = *editor.GetRows()[0];
    ASSERT_TRUE(rowP.shown);

    // A left press on P's key at 20 holds it and selects P; the key follows the drag.
    const math::Vec2 at20 = KeyCentre(rowP, 20);
    editor.OnMouseDown(0, at20);
    EXPECT_EQ(editor.GetSelectedRowIndex(), 0);
    ASSERT_TRUE(rowP.drag.active);
    editor.Tick(0.0f);
    // While a key is held, Tick switches off the slider's input; the Tick after the release
    // switches it on again.
    EXPECT_FALSE(editor.GetSlider()->GetEnableInput());
    editor.OnMouseDrag(0, FramePoint(rowP, 25, at20.y));
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{10, 25, 40}));
    // Onto a taken frame it stays where it was last accepted.
    editor.OnMouseUp(0, FramePoint(rowP, 40, at20.y));
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{10, 25, 40}));
    EXPECT_FALSE(rowP.drag.active);
    editor.Tick(0.0f);
    EXPECT_TRUE(editor.GetSlider()->GetEnableInput());

    // With Ctrl nothing moves while dragging; the release shifts every key by the same step.
    editor.Render();
    CutsceneTimelineEditor::Row& selected = *editor.GetSelectedRow();
    const math::Vec2 at10 = KeyCentre(selected, 10);
    editor.OnMouseDown(0, at10);
    // Ctrl goes down after the press, so what counts is its state during the drag and at the
    // release.
    SDL_SetModState(KMOD_LCTRL);
    editor.OnMouseDrag(0, FramePoint(selected, 13, at10.y));
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{10, 25, 40}));
    editor.OnMouseUp(0, FramePoint(selected, 13, at10.y));
    SDL_SetModState(KMOD_NONE);
    // The held key went from 10 to 13, so 25 and 40 move by 3 as well.
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{13, 28, 43}));

    // And to the left, keeping the spacing.
    editor.Render();
    const math::Vec2 at28 = KeyCentre(*editor.GetSelectedRow(), 28);
    editor.OnMouseDown(0, at28);
    SDL_SetModState(KMOD_LCTRL);
    // No drag event comes before this release, so the shift is worked out from the release point:
    // 28 to 20 is -8, giving 5, 20 and 35.
    editor.OnMouseUp(0, FramePoint(*editor.GetSelectedRow(), 20, at28.y));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{5, 20, 35}));
    // Q's key already sits at frame 5, but it belongs to another set and neither blocks nor joins
    // the shift.
    EXPECT_EQ(q.Frames(), (std::vector<int32_t>{5}));
}

TEST_F(TimelineEditorTest, RightClickDeletesAKeyButDoesNotSelectARow)
{
    CutsceneTimelineEditor editor;
    KeyedSet p({10, 20});
    KeyedSet q({30});
    editor.AddRow("P", &p.set, nullptr);
    editor.AddRow("Q", &q.set, nullptr);
    editor.Render();
    CutsceneTimelineEditor::Row& rowQ = *editor.GetRows()[1];
    ASSERT_TRUE(rowQ.shown);
    // The y value lies halfway between the label's two vertical bounds, which are valid because
    // the row was just drawn.
    const math::Vec2 onName{0.01f, (rowQ.label[1] + rowQ.label[3]) * 0.5f};
    EXPECT_EQ(editor.RowAtPoint(onName), &rowQ);

    editor.OnMouseDown(1, onName);
    EXPECT_EQ(editor.GetSelectedRowIndex(), 0);
    editor.OnMouseDown(0, onName);
    EXPECT_EQ(editor.GetSelectedRowIndex(), 1);

    editor.Render();
    // The press alone deletes the key; no release is sent. It starts no drag, and P is not
    // selected although its key was hit.
    editor.OnMouseDown(1, KeyCentre(*editor.GetRows()[0], 20));
    EXPECT_EQ(p.Frames(), (std::vector<int32_t>{10}));
    EXPECT_FALSE(editor.GetRows()[0]->drag.active);
    EXPECT_EQ(editor.GetSelectedRowIndex(), 1);
}

TEST_F(TimelineEditorTest, OnlyRowsAroundTheSelectionAreDrawnAndTakeClicks)
{
    CutsceneTimelineEditor editor;
    std::vector<std::unique_ptr<KeyedSet>> sets;
    for (int i = 0; i < 9; ++i) {
        // Each set is held by pointer so that its address stays the same while the vector grows;
        // the editor's rows keep using that address.
        sets.push_back(std::make_unique<KeyedSet>(std::vector<int32_t>{10}));
        editor.AddRow("R" + std::to_string(i), &sets.back()->set, nullptr);
    }
    editor.SelectRowByName("R3");
    editor.Render();
    EXPECT_EQ(editor.GetFirstRow(), 2);
    std::vector<int> shown;
    for (size_t i = 0; i < editor.GetRows().size(); ++i) {
        if (editor.GetRows()[i]->shown) shown.push_back(static_cast<int>(i));
    }
    // With row 3 selected the view begins one row above it and shows six rows, which leaves 0, 1
    // and 8 hidden.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    // A row that is not drawn has no label to click, even where its defaults would lie.
    EXPECT_EQ(editor.RowAtPoint({0.0f, 0.0f}), nullptr);
}

TEST_F(TimelineEditorTest, ThePanelOutlivesTheEditorWithoutItsCallbacks)
{
    // Kept outside the inner scope so the panel can be examined after the editor is destroyed.
    ui::UIWidget* panel = nullptr;
    {
        CutsceneTimelineEditor editor;
        panel = editor.GetPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->FindChild("ArrowUp")->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound());
    }
    for (const char* name : {"scrub", "ArrowUp", "ArrowDown"}) {
        ui::UIWidget* widget = panel->FindChild(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound()) << name;
        EXPECT_FALSE(widget->GetEventDelegate(ui::UIWidget::EVENT_SLIDER_CHANGE).IsBound()) << name;
    }
    // The panel is still registered with the UI manager, which is why a later editor can find it
    // again.
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("editor_timeline"), panel);

    // An editor that goes leaves a newer editor's bindings alone.
    auto older = std::make_unique<CutsceneTimelineEditor>();
    // Built while the older editor is alive, so it takes over the bindings on the same shared
    // panel. Destroying the older one must then not unbind them.
    CutsceneTimelineEditor newer;
    older.reset();
    EXPECT_TRUE(panel->FindChild("scrub")->GetEventDelegate(ui::UIWidget::EVENT_SLIDER_CHANGE).IsBound());
}

} // namespace
} // namespace editortest
