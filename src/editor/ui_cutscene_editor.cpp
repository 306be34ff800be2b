/*
 * Ties a host editor layer, which sees input first, to a keyframe timeline and to the elements of
 * one cutscene. Each element gets a timeline row, and the two are joined by the address of the
 * element's timelines, so adding, deleting and renaming must keep both in step. The selection is a
 * raw pointer to an element that the cutscene holds, and it follows either a click in the view or
 * a change of the selected row. While a brush is active, mouse input and held keys stay away from
 * the timeline.
 */
#include "editor/ui_cutscene_editor.h"

#include <cstdio>

#include "cutscene/ui_cutscene_element.h"
#include "editor/editor_brush.h"
#include "editor/particle_cutscene_editor.h"
#include "editor/ui_cutscene_brushes.h"
#include "platform/keyboard.h"
#include "ui/ui_manager.h"

namespace cutscene {

namespace {

constexpr const char* kHelpText = "UI CUTSCENE EDITOR\n\t\t\t\t\t\n"
                                  "N : New Widget\n"
                                  "L : Load the UI panel\n"
                                  "S : Show/Hide the actual ui\n"
                                  "Z : Zoom screen\n"
                                  "1 : Setup widget data \n"
                                  "2 : Setup widget Color keys\n"
                                  "3 : Clona animation\n";

class UICutsceneEditorMaker : public UICutsceneEditorCreator {
public:
    std::unique_ptr<UICutsceneEditorHooks> CreateEditor(UICutscene& cutscene) override
    {
        return std::make_unique<UICutsceneEditor>(&cutscene);
    }
};

} // namespace

// One counter for the whole process: numbering runs on across editors and cutscenes, and Reset
// does not restart it. The reference lets a caller set the next number.
int32_t& UICutsceneEditor::NewElementCounter()
{
    static int32_t counter = 1;
    return counter;
}

UICutsceneEditor::UICutsceneEditor(UICutscene* cutscene) : EditorPlugin(nullptr, cutscene)
{
    clicksActAsPresses_ = false;
    helpText_ = kHelpText;
    // The brush factories capture this, because the brushes need this class and not the EditorMain
    // they are handed. They are therefore valid only as long as the editor lives.
    AddBrushType("UISetUIBrush", kKeyPanelBrush, [this](editor::EditorMain&) -> std::unique_ptr<editor::EditorBrush> {
        return std::make_unique<UISetUIBrush>(this);
    });
    AddBrushType("UIEditWidgetBrush", kKeyWidgetBrush,
                 [this](editor::EditorMain&) -> std::unique_ptr<editor::EditorBrush> {
                     return std::make_unique<UIEditWidgetBrush>(this);
                 });
    AddBrushType("UIColorBrush", kKeyColorBrush, [this](editor::EditorMain&) -> std::unique_ptr<editor::EditorBrush> {
        return std::make_unique<UIColorBrush>(this);
    });
    AddBrushType("UICutsceneCloneAnim", kKeyCloneBrush,
                 [this](editor::EditorMain&) -> std::unique_ptr<editor::EditorBrush> {
                     return std::make_unique<UICutsceneCloneAnim>(this);
                 });
    SetCutscene(cutscene);
}

UICutsceneEditor::~UICutsceneEditor()
{
    timeline_.ShowPanel(false);
    // The brushes point at the timeline and the elements: they go first.
    DeletePanelAndBrush();
}

// ---- Rows and elements ------------------------------------------------------------------------

void UICutsceneEditor::SetCutscene(UICutscene* cutscene)
{
    cutscene_ = cutscene;
    timeline_.SetFrameCallback(&ApplyTimelineFrame, static_cast<editor::EditorMain*>(this));
    // Cleared ahead of the null test, so that passing null leaves no selection from the previous
    // cutscene.
    selected_ = nullptr;
    if (!cutscene_) return;
    for (const auto& element : cutscene_->GetElements()) {
        // Rows are added to those already there; Reset is what empties the timeline. The address
        // of the timelines passed here is the key by which RowElement and RemoveRow find the pair
        // again.
        timeline_.AddRow(element->GetName(), &element->GetTimelines(), element.get());
    }
    if (!cutscene_->GetElements().empty()) selected_ = cutscene_->GetElements().front().get();
}

// Drops the rows, the selection and the brush, but leaves the cutscene and its elements as they
// are.
void UICutsceneEditor::Reset()
{
    timeline_.Clear();
    selected_ = nullptr;
    SetBrush(nullptr);
}

std::vector<std::string> UICutsceneEditor::GetRowNames() const
{
    std::vector<std::string> names;
    for (const auto& row : timeline_.GetRows()) names.push_back(row->name);
    return names;
}

// Matches by the address of the timelines and not by name, so a renamed element is still found. A
// null row or no cutscene gives null.
UICutsceneElement* UICutsceneEditor::RowElement(const CutsceneTimelineEditor::Row* row) const
{
    if (!row || !cutscene_) return nullptr;
    return cutscene_->FindElementByTimeline(row->timeline);
}

UICutsceneElement* UICutsceneEditor::NewElement()
{
    if (!cutscene_) return nullptr;
    char name[32];
    // The number is taken only when an element is really made: GROUP_1, then GROUP_2. Even a
    // ten-digit number needs just 17 bytes with the terminator, so the buffer cannot cut the name.
    std::snprintf(name, sizeof(name), "GROUP_%i", static_cast<int>(NewElementCounter()++));
    auto* element = new UICutsceneElement(cutscene_);
    element->SetName(name);
    cutscene_->AddElement(element);
    timeline_.AddRow(element->GetName(), &element->GetTimelines(), element);
    // The new row is the last one: with four rows after the add, index 3 is selected.
    timeline_.SetSelectedRowIndex(static_cast<int32_t>(timeline_.GetRows().size()) - 1);
    selected_ = element;
    return element;
}

void UICutsceneEditor::DeleteSelectedElement()
{
    // Tested again here because the call comes from the answer to a question, and Tick may have
    // dropped the selection in the meantime.
    if (!selected_ || !cutscene_) return;
    // A brush may hold the element.
    SetBrush(nullptr);
    // The row has to go while the element still exists, since the address of its timelines
    // identifies the row.
    timeline_.RemoveRow(&selected_->GetTimelines());
    timeline_.ClearKeyDrags();
    cutscene_->RemoveElement(selected_);
    selected_ = nullptr;
    timeline_.SelectRowByName("");
}

// Renames the selected row along with the element, so the element passed must be the one whose row
// is selected.
void UICutsceneEditor::RenameElement(UICutsceneElement* element, const std::string& name)
{
    if (!element) return;
    element->SetName(name);
    if (CutsceneTimelineEditor::Row* row = timeline_.GetSelectedRow()) {
        // Read back from the element so that both names are identical: FollowSelectedRow looks
        // elements up by the row's name.
        row->name = element->GetName();
        timeline_.SelectRowByName(element->GetName());
    }
}

// Takes the row index from before the timeline handled an input. If it went from 2 to 0, the
// element named by row 0 becomes selected; if it stayed at 2, a selection made by clicking in the
// view is kept.
void UICutsceneEditor::FollowSelectedRow(int32_t rowBefore)
{
    if (timeline_.GetSelectedRowIndex() == rowBefore || !cutscene_) return;
    if (const CutsceneTimelineEditor::Row* row = timeline_.GetSelectedRow()) {
        selected_ = cutscene_->FindElement(row->name);
    }
}

void UICutsceneEditor::AskDelete()
{
    // The callback reads the selection when the answer arrives, so callers set selected_ before
    // asking.
    editor::AskYesNo("Delete UI Group?", alive_, [this] { DeleteSelectedElement(); });
}

// ---- Frame ------------------------------------------------------------------------------------

void UICutsceneEditor::Tick(float dt)
{
    // A locked element loses the selection on the next tick, whichever way it was locked.
    if (selected_ && selected_->GetEditorMark()) selected_ = nullptr;
    EditorPlugin::Tick(dt);
    timeline_.Tick(dt);
    // Row order decides element order. The flag is reset afterwards so that one reorder causes one
    // rebuild.
    if (timeline_.AreRowsReordered()) {
        if (cutscene_) cutscene_->RebuildElements();
        timeline_.SetRowsReordered(false);
    }
    const int32_t frame = timeline_.GetCurrentFrame();
    // The first tick only records the frame: starting at frame 40 tells a brush nothing, while a
    // later move to 41 does.
    if (!lastFrameSeen_) {
        lastFrame_ = frame;
        lastFrameSeen_ = true;
    }
    // Compared after the timeline's tick, so a frame it advances to reaches the brush in the same
    // tick.
    if (brush_ && frame != lastFrame_) brush_->OnFrameChanged(frame);
    lastFrame_ = frame;
}

void UICutsceneEditor::Render(const math::Vec2& cameraOffset, float zoom)
{
    EditorPlugin::Render(cameraOffset, zoom);
    for (const auto& row : timeline_.GetRows()) {
        const UICutsceneElement* element = RowElement(row.get());
        // The lock belongs to the element; the row only mirrors it and is refreshed before the
        // timeline draws. A row without an element shows as unlocked.
        row->marked = element && element->GetEditorMark();
    }
    timeline_.Render();
    if (!cutscene_) return;
    // Clicks find elements by where they were last drawn.
    for (const auto& element : cutscene_->GetElements()) {
        element->UpdateOutline(cutscene_->GetRenderOffset(), cutscene_->GetRenderScale());
    }
    if (selected_) selected_->DebugRender(cutscene_->GetRenderOffset(), cutscene_->GetRenderScale());
}

// ---- Keys -------------------------------------------------------------------------------------

void UICutsceneEditor::EditorKeyDown(int32_t key)
{
    input::KeyState state;
    state.code = key;
    OnKeyDown(state);
}

void UICutsceneEditor::EditorKeyHeld(int32_t key)
{
    input::KeyState state;
    state.code = key;
    OnKeyHeld(state);
}

void UICutsceneEditor::ToggleLockUnderPointer()
{
    if (!cutscene_) return;
    // Both tests use where things are drawn: the outlines already carry the view's scale and
    // offset, so the half-size view needs no conversion of the pointer.
    UICutsceneElement* element = cutscene_->ElementAtPoint(pointer_);
    if (!element) element = RowElement(timeline_.RowAtPoint(pointer_));
    if (element) element->SetEditorMark(!element->GetEditorMark());
}

void UICutsceneEditor::OnKeyDown(const input::KeyState& key)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    // Letters typed into a text box must not act as editor commands.
    if (manager.HasTextFocus()) return;
    EditorPlugin::OnKeyDown(key);
    // The host's answer may have opened a text box (a brush's panel) or ended the editor's
    // cutscene. Ctrl does not change these keys: after the host's undo (Ctrl+Z) or redo
    // (Ctrl+X) they act too.
    if (!brush_ && !manager.HasTextFocus() && cutscene_) {
        switch (key.code) {
        case 'N':
            NewElement();
            break;
        case 'S':
            cutscene_->SetShowUIFile(!cutscene_->GetShowUIFile());
            break;
        case 'X':
            // The lock toggle is all X does: the timeline's own X would change its zoom.
            ToggleLockUnderPointer();
            return;
        case 'Z':
            cutscene_->SetHalfSizePreview(!cutscene_->GetHalfSizePreview());
            break;
        default:
            break;
        }
    }
    // Key presses reach the timeline even during a brush, unlike held keys and the mouse, so it
    // has to be told that one is active.
    timeline_.SetBrushActive(brush_ != nullptr);
    // Taken after the switch: N has already selected its new element and row, and only a change
    // made by the timeline's own key handling should count.
    const int32_t rowBefore = timeline_.GetSelectedRowIndex();
    timeline_.OnKeyDown(key);
    FollowSelectedRow(rowBefore);
}

void UICutsceneEditor::OnKeyHeld(const input::KeyState& key)
{
    EditorPlugin::OnKeyHeld(key);
    if (!brush_) timeline_.OnKeyHeld(key);
}

// ---- Pointer ----------------------------------------------------------------------------------

void UICutsceneEditor::OnMouseMove(const math::Vec2& previous, const math::Vec2& position)
{
    EditorPlugin::OnMouseMove(previous, position);
}

void UICutsceneEditor::OnMouseButton(int32_t button, const math::Vec2& position)
{
    EditorPlugin::OnMouseButton(button, position);
    if (!brush_) timeline_.OnMouseDrag(button, position);
}

void UICutsceneEditor::OnMouseDown(int32_t button, const math::Vec2& position)
{
    EditorPlugin::OnMouseDown(button, position);
    // Tested after the host has had the click, since that may have opened or ended a brush.
    if (brush_ || !cutscene_) return;
    if (timeline_.PanelHitTest(position)) {
        if (button == 1) {
            // Button 1 on an element's row asks to delete it; elsewhere on the panel the click
            // goes to the timeline like any other.
            if (UICutsceneElement* element = RowElement(timeline_.RowAtPoint(position))) {
                selected_ = element;
                AskDelete();
                return;
            }
        }
        const int32_t rowBefore = timeline_.GetSelectedRowIndex();
        timeline_.OnMouseDown(button, position);
        FollowSelectedRow(rowBefore);
        // A click on the panel stops here and never picks an element drawn behind it.
        return;
    }
    if (button != 0 && button != 1) return;
    UICutsceneElement* element = cutscene_->ElementAtPoint(position);
    if (!element) return;
    selected_ = element;
    // Selecting the row as well keeps the timeline and the view on the same element.
    if (button == 0) timeline_.SelectRowByName(element->GetName());
    else AskDelete();
}

bool UICutsceneEditor::OnMouseUp(int32_t button, const math::Vec2& position)
{
    const bool handled = EditorPlugin::OnMouseUp(button, position);
    if (!brush_) timeline_.OnMouseUp(button, position);
    // The result is the host's alone; the timeline's handling does not change it.
    return handled;
}

void UICutsceneEditor::OnMouseWheel(int32_t delta, int32_t value)
{
    EditorPlugin::OnMouseWheel(delta, value);
}

void UICutsceneEditor::ResetKeyRepeat()
{
    EditorPlugin::ResetKeyRepeat();
    // Brings back the timeline panel that OnClose hides.
    timeline_.ShowPanel(true);
}

void UICutsceneEditor::OnClose()
{
    timeline_.ShowPanel(false);
}

void InstallUICutsceneEditor()
{
    // Static, so the pointer given to Install stays valid until the program ends; repeated calls
    // pass the same object.
    static UICutsceneEditorMaker maker;
    UICutsceneEditorCreator::Install(&maker);
}

} // namespace cutscene
