/*
 * Holds the brushes of the UI cutscene editor, which set the UI file, edit an element's widget
 * settings, key its colour and clone animation onto it. The element brushes share a base that
 * keeps the editor, the element and a panel built in code; BeginPanel must succeed before widgets
 * are added, and EndPanel closes the layout. Widgets are found again by name, so the names used
 * when building must match those used when filling and in the callbacks. Edits mostly go to the
 * element's live values, and a key press stores them on the timeline at the current frame. Lists
 * opened by a brush answer later through OnPicked.
 */
#include "editor/ui_cutscene_brushes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/math_easing.h"
#include "cutscene/cutscene_timeline.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/ui_cutscene_element.h"
#include "editor/ui_anim_clone.h"
#include "editor/ui_cutscene_editor.h"
#include "editor/ui_selection.h"
#include "graphics/draw2d.h"
#include "platform/keyboard.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace cutscene {

namespace {

constexpr const char* kEndLine = "Space : exit brush\n";

// The fraction is cut off and not rounded: 99.9 shows as "99" and -0.5 as "0".
std::string WholeNumberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%i", static_cast<int>(value));
    return text;
}

// The whole number a typed text starts with; text that is no number reads as 0.
int32_t TypedWholeNumber(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// A name the panel does not have is skipped, so the callers need no check of their own.
void SetWidgetText(UICutsceneBrush& brush, const char* name, const std::string& text)
{
    if (ui::UIWidget* widget = brush.PanelWidget(name)) widget->SetText(text);
}

// Does nothing when the brush has no panel yet, when the panel has no root widget or when the box
// is not found.
void SetCheck(UICutsceneBrush& brush, const char* name, bool on)
{
    if (ui::UIWidget* root = brush.GetPanel() ? brush.GetPanel()->GetPanel() : nullptr) {
        if (auto* box = static_cast<ui::UICheckBox*>(root->FindCheckBox(name))) box->SetChecked(on);
    }
}

// A null widget, or one that is no check box, counts as unchecked.
bool IsChecked(ui::UIWidget* widget)
{
    auto* box = dynamic_cast<ui::UICheckBox*>(widget);
    return box && box->IsChecked();
}

// The three easing rows: widget names and the track each edits.
struct EasingRow {
    const char* func;
    const char* mode;
    const char* param;
    const char* label;
    const char* labelText;
    const char* track;
};
// Build makes the widgets from this table, FillPanel fills them and EasingRowOf finds the row
// again from a widget's name, so a row added here reaches all three. The last column must be the
// timeline's own track name.
constexpr EasingRow kEasingRows[] = {
    {"PosEasingFunc", "PosEasingMode", "PosEasingParam1", "PosEasingTxt", "Pos Easing", "Pos"},
    {"SizeEasingFunc", "SizeEasingMode", "SizeEasingParam1", "SizeEasingTxt", "Size Easing", "Size"},
    {"RotEasingFunc", "RotEasingMode", "RotEasingParam1", "RotEasingTxt", "Rotation Easing", "Rotation"},
};

// Finds which track a clicked or edited widget belongs to. The label is not compared because
// labels have no callback. The result points into the constant table, so it stays valid.
const EasingRow* EasingRowOf(const ui::UIWidget* widget)
{
    if (!widget) return nullptr;
    const std::string& name = widget->GetName();
    for (const EasingRow& row : kEasingRows) {
        if (name == row.func || name == row.mode || name == row.param) return &row;
    }
    return nullptr;
}

} // namespace

// ---- Panel ------------------------------------------------------------------------------------

math::Vec2 UIBrushPanel::GetElementSize()
{
    return math::Vec2(180.0f * gfx::GetInvScreenWidth(), 20.0f * gfx::GetInvScreenHeight());
}

// Size of a widget that covers several cells, including the gaps it bridges: 2 columns of 0.1 with
// a gap of 0.01 give 0.21. Both counts should be at least 1.
math::Vec2 UIBrushPanel::SpanSize(int32_t columns, int32_t rows)
{
    const math::Vec2 cell = GetElementSize();
    const math::Vec2 gap = GetSpacing();
    return math::Vec2(static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * gap.x,
                      static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * gap.y);
}

// ---- Element brush base -----------------------------------------------------------------------

UICutsceneBrush::UICutsceneBrush(UICutsceneEditor* editor, UICutsceneElement* element)
    : EditorBrush(editor), editor_(editor), element_(element ? element : (editor ? editor->GetSelected() : nullptr))
{
    // Gives the first Render a starting point; without it, holding Shift from the start would add
    // the pointer's whole position to the size.
    lastPointer_ = GetPointerWorldPos();
}

UICutsceneBrush::~UICutsceneBrush() = default;

// A click outside the UI takes the focus from a text box. The widget brush ignores its keys while
// a box has the focus, so this is how they come back.
void UICutsceneBrush::OnRelease()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (!manager.IsMouseOverUI(owner_->GetPointer())) manager.SetTextFocus(nullptr);
}

// Gives null before BeginPanel has made a panel as well as for an unknown name.
ui::UIWidget* UICutsceneBrush::PanelWidget(const std::string& name) const
{
    ui::UIWidget* root = panel_ ? panel_->GetPanel() : nullptr;
    return root ? root->FindChild(name) : nullptr;
}

// Replaces a panel the brush already had. On false the caller must stop and add no widgets.
bool UICutsceneBrush::BeginPanel(const std::string& name)
{
    panel_ = std::make_unique<UIBrushPanel>();
    panel_->SetRemoveOnClear(true);
    return panel_->CreatePanel(name, math::Vec2(0.01f, 0.01f), nullptr) != nullptr;
}

// Call it after the last widget was added, since the panel is fitted to the content it has by
// then.
void UICutsceneBrush::EndPanel()
{
    if (ui::UIWidget* root = panel_ ? panel_->GetPanel() : nullptr) root->SetScreenPosition(math::Vec2(0.01f, 0.01f));
    if (panel_) panel_->FitToContent(false);
}

UICutscene* UICutsceneBrush::GetCutscene() const
{
    return editor_ ? editor_->GetCutscene() : nullptr;
}

// Without an editor this gives 0, which is also a real frame, so it is no sign of failure.
int32_t UICutsceneBrush::CurrentFrame() const
{
    return editor_ ? editor_->GetCurrentFrame() : 0;
}

// ---- L: the panel ------------------------------------------------------------------------------

UISetUIBrush::UISetUIBrush(UICutsceneEditor* editor) : EditorBrush(editor), editor_(editor)
{
    // Panels loaded from files: a file is what the cutscene can load again and save.
    std::vector<std::string> files;
    for (ui::UIWidget* panel : ui::UIManager::Instance().GetPanels()) {
        if (panel && !panel->GetSourceFile().empty()) files.push_back(panel->GetSourceFile());
    }
    if (editor::TextSelect* list = editor->OpenTextSelect(this, "UIs")) list->SetItems(files, false);
}

// An empty name leaves the cutscene's file alone, but the brush still ends: there is nothing else
// for it to do.
void UISetUIBrush::OnPicked(const std::string& name)
{
    if (!name.empty() && editor_ && editor_->GetCutscene()) editor_->GetCutscene()->SetUIFile(name);
    SetDone(true);
}

// ---- 1: widget settings ------------------------------------------------------------------------

UIEditWidgetBrush::UIEditWidgetBrush(UICutsceneEditor* editor, UICutsceneElement* element)
    : UICutsceneBrush(editor, element)
{
    // With neither a given nor a selected element the brush ends at once and no panel is built.
    // The methods below therefore test element_ before they use it.
    if (!element_) {
        SetDone(true);
        return;
    }
    SetHelpText(std::string("Widget Settings\n") + "T : Select widget\n" + "1 : set position keyframe\n" +
                "2 : set size keyframe\n" + "3 : set rotation keyframe\n" + kEndLine);
    Build();
    FillPanel();
}

UIEditWidgetBrush::~UIEditWidgetBrush()
{
    // The focus may rest on a text box of this panel. It is dropped here because the base class
    // destroys panel_ right after this body.
    ui::UIManager::Instance().SetTextFocus(nullptr);
}

// Lays out captions in column 0 and controls from column 1. It writes no values of the element;
// FillPanel does that afterwards.
void UIEditWidgetBrush::Build()
{
    if (!BeginPanel("__UI_WIDGET_SETTINGS")) return;
    UIBrushPanel& p = *panel_;
    const math::Vec2 cell = p.GetElementSize();
    auto label = [&p, cell](const char* name, const char* text, int32_t column, int32_t row) {
        p.AddLabel(name, text, p.GetCellPosition(column, row), cell);
    };
    // One callback serves the position, size and rotation boxes and tells them apart by the
    // widget's name.
    const ui::UICodePanel::Callback onNumber{this, &OnNumber};

    label("Name", "Name", 0, 0);
    p.AddTextBox("NameInput", p.GetCellPosition(1, 0), p.SpanSize(2, 1), {this, &OnName});
    label("WidgetTxt", "Widget", 0, 1);
    p.AddButton("ResetPos", "Reset Pos", p.GetCellPosition(1, 1), cell, {this, &OnResetPos});
    p.AddButton("SetWidget", "Set Widget", p.GetCellPosition(2, 1), p.SpanSize(2, 1), {this, &OnSetWidget});
    label("PositionTxt", "Position", 0, 2);
    p.AddTextBox("PosX", p.GetCellPosition(1, 2), cell, onNumber);
    p.AddTextBox("PosY", p.GetCellPosition(2, 2), cell, onNumber);
    label("pos_px", "px", 3, 2);
    label("SizeTxt", "Size", 0, 3);
    p.AddTextBox("SizeX", p.GetCellPosition(1, 3), cell, onNumber);
    p.AddTextBox("SizeY", p.GetCellPosition(2, 3), cell, onNumber);
    label("size_px", "px", 3, 3);
    label("RotationTxt", "Rotation", 0, 4);
    p.AddTextBox("Rotation", p.GetCellPosition(1, 4), cell, onNumber);
    label("SoundTxt", "Sound", 0, 5);
    p.AddTextBox("SoundInput", p.GetCellPosition(1, 5), p.SpanSize(2, 1), {this, &OnSound});
    // Runs on through both tables: the easing rows take 6 to 8 and the flags 9 to 11. A new easing
    // row pushes the flags down by itself.
    int32_t row = 6;
    for (const EasingRow& easing : kEasingRows) {
        label(easing.label, easing.labelText, 0, row);
        p.AddButton(easing.func, "", p.GetCellPosition(1, row), cell, {this, &OnEasingType});
        p.AddButton(easing.mode, "", p.GetCellPosition(2, row), cell, {this, &OnEasingMode});
        p.AddTextBox(easing.param, p.GetCellPosition(3, row), cell, {this, &OnEasingParam});
        ++row;
    }
    const struct {
        const char* label;
        const char* text;
        const char* box;
    } flags[] = {{"WithChildrenTxt", "Recursive", "WithChildren"},
                 {"AdditiveTxt", "Additive", "Additive"},
                 {"MovableTxt", "Movable", "Movable"}};
    for (const auto& flag : flags) {
        label(flag.label, flag.text, 0, row);
        p.AddCheckBox(flag.box, p.GetCellPosition(1, row), {this, &OnFlag}, false);
        ++row;
    }
    EndPanel();
}

// Rewrites the panel from the element and the current frame. Position and size are stored as
// fractions of the screen and shown in pixels: 0.25 on a 1280 pixel wide screen shows as 320. Text
// typed but not yet applied is overwritten.
void UIEditWidgetBrush::FillPanel()
{
    if (!element_ || !panel_) return;
    const auto width = static_cast<float>(gfx::GetScreenWidth());
    const auto height = static_cast<float>(gfx::GetScreenHeight());
    SetWidgetText(*this, "SetWidget", element_->GetWidgetName().empty() ? "Set Widget" : element_->GetWidgetName());
    SetWidgetText(*this, "PosX", WholeNumberText(element_->GetPosition().x * width));
    SetWidgetText(*this, "PosY", WholeNumberText(element_->GetPosition().y * height));
    SetWidgetText(*this, "SizeX", WholeNumberText(element_->GetSize().x * width));
    SetWidgetText(*this, "SizeY", WholeNumberText(element_->GetSize().y * height));
    SetWidgetText(*this, "Rotation", WholeNumberText(element_->GetRotation()));
    SetWidgetText(*this, "NameInput", element_->GetName());
    SetCheck(*this, "WithChildren", element_->GetWithChildren());
    SetCheck(*this, "Additive", element_->IsAdditive());
    SetCheck(*this, "Movable", element_->IsMovable());

    const int32_t frame = CurrentFrame();
    std::string sound;
    // The box shows the timeline's sound for this frame; it is emptied when the lookup fails, so
    // no other frame's name stays visible.
    if (!element_->GetTimelines().GetString("Sound", frame, sound)) sound.clear();
    SetWidgetText(*this, "SoundInput", sound);

    for (const EasingRow& row : kEasingRows) {
        math::CurveEasing easing;
        // Easing belongs to a key. When the lookup finds none for this frame the row is blanked,
        // and ChangeEasing likewise changes nothing.
        if (element_->GetTimelines().GetKeyEasing(row.track, frame, easing)) {
            char param[32];
            std::snprintf(param, sizeof(param), "%.3f", static_cast<double>(easing.param1));
            // The code packs the curve type and its mode into one number; the two masks take them
            // apart for the two buttons.
            SetWidgetText(*this, row.func, math::EaseTypeName(easing.code & math::kEaseTypeMask));
            SetWidgetText(*this, row.mode, math::EaseModeName(easing.code & math::kEaseModeMask));
            SetWidgetText(*this, row.param, param);
        } else {
            SetWidgetText(*this, row.func, "");
            SetWidgetText(*this, row.mode, "");
            SetWidgetText(*this, row.param, "");
        }
    }
}

// Offers the names of the widgets inside the cutscene's panel. Without a cutscene, holder or panel
// no list opens. The choice comes back through OnPicked.
void UIEditWidgetBrush::OpenWidgetList()
{
    UICutscene* cutscene = GetCutscene();
    UICutsceneHolder* holder = cutscene ? cutscene->GetHolder() : nullptr;
    ui::UIWidget* root = holder ? holder->GetPanel() : nullptr;
    if (!root) return;
    std::vector<ui::UIWidget*> widgets;
    root->CollectChildren(widgets, true);
    std::vector<std::string> names;
    for (const ui::UIWidget* widget : widgets) names.push_back(widget->GetName());
    if (editor::TextSelect* list = editor_->OpenTextSelect(this, "Widgets")) list->SetItems(names, false);
}

void UIEditWidgetBrush::OnPicked(const std::string& widgetName)
{
    Rebind(widgetName);
}

// Binds the element to another widget and carries its animation over. Position keys move by the
// distance between the widgets' centres and size keys scale by the ratio of their sizes.
void UIEditWidgetBrush::Rebind(const std::string& widgetName)
{
    if (!element_) return;
    // Both old values must be copied before the calls below capture the new widget over them.
    const math::Vec2 oldSize = element_->GetCapturedWidgetSize();
    const math::Vec2 oldPos = element_->GetCapturedWidgetPosition();
    element_->SetWidget(widgetName);
    element_->CaptureWidgetState();
    const math::Vec2 newSize = element_->GetCapturedWidgetSize();
    const math::Vec2 newPos = element_->GetCapturedWidgetPosition();
    // The ratio divides by both old sizes, so a width or height of 0 skips the adjustment and the
    // keys stay as they were.
    if (oldSize.x > 0.0f && oldSize.y > 0.0f) {
        // Example on one axis: old widget at 0.1 with size 0.2, new one at 0.4 with size 0.4. The
        // delta is 0.3 + 0.1 = 0.4, the ratio is 2, and a size key of 0.3 becomes 0.6.
        const math::Vec2 delta = (newPos - oldPos) + (newSize - oldSize) * 0.5f;
        const math::Vec2 ratio(newSize.x / oldSize.x, newSize.y / oldSize.y);
        CutsceneTimeline& timelines = element_->GetTimelines();
        if (TimelineVec2Key* pos = timelines.GetVec2Timeline("Pos")) {
            // A copy, because SetKey writes to the track while the loop runs.
            const std::vector<TimelineVec2Key::Key> keys = pos->GetKeys();
            for (const auto& key : keys) pos->SetKey(key.frame, key.value + delta);
        }
        if (TimelineVec2Key* size = timelines.GetVec2Timeline("Size")) {
            const std::vector<TimelineVec2Key::Key> keys = size->GetKeys();
            for (const auto& key : keys) size->SetKey(key.frame, math::Vec2(key.value.x * ratio.x, key.value.y * ratio.y));
        }
    }
    FillPanel();
}

// The sound and easing fields depend on the frame, so they would show the previous frame's keys
// without this.
void UIEditWidgetBrush::OnFrameChanged(int32_t)
{
    FillPanel();
}

bool UIEditWidgetBrush::OnKey(const input::KeyState& key)
{
    // Digits typed into a text box must not set keys as well, so keys are left alone while a box
    // has the focus.
    if (!element_ || ui::UIManager::Instance().HasTextFocus()) return false;
    CutsceneTimeline& timelines = element_->GetTimelines();
    const int32_t frame = CurrentFrame();
    // The number keys store what the element holds right now at the current frame. Moving or
    // resizing it alone writes no key.
    switch (key.code) {
    case '1':
        timelines.SetVec2Key("Pos", frame, element_->GetPosition());
        return true;
    case '2':
        timelines.SetVec2Key("Size", frame, element_->GetSize());
        return true;
    case '3':
        timelines.SetFloatKey("Rotation", frame, element_->GetRotation());
        return true;
    case '4':
        // Stores the name last entered in the sound box, which OnSound keeps in soundName_.
        timelines.SetStringKey("Sound", frame, soundName_);
        return true;
    case 'T':
        OpenWidgetList();
        return true;
    default:
        return false;
    }
}

// The step is added to the rotation, not to a position, and the panel is refilled to show the new
// angle.
void UIEditWidgetBrush::NudgeY(float step)
{
    if (!element_) return;
    element_->SetRotation(element_->GetRotation() + step);
    FillPanel();
}

// Ctrl puts the element at the pointer, while Shift grows it by the pointer's movement since the
// last frame: from 0.40 to 0.45 adds 0.05. With both held both apply.
void UIEditWidgetBrush::Render(const math::Vec2&, float)
{
    if (!element_) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    if (input::IsCtrlDown()) element_->SetPosition(pointer);
    if (input::IsShiftDown()) element_->SetSize(element_->GetSize() + (pointer - lastPointer_));
    if (UICutscene* cutscene = GetCutscene()) {
        element_->DebugRender(cutscene->GetRenderOffset(), cutscene->GetRenderScale());
    }
    // Updated on frames without Shift too, so that pressing Shift later starts from a small step
    // and not from a jump.
    lastPointer_ = pointer;
}

// The rename goes through the editor and not straight to the element. Giving up the focus
// afterwards lets the brush's keys work again.
void UIEditWidgetBrush::OnName(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<UIEditWidgetBrush*>(object);
    if (!brush->element_ || !widget) return;
    brush->editor_->RenameElement(brush->element_, widget->GetText());
    ui::UIManager::Instance().SetTextFocus(nullptr);
}

// Has the element capture its widget's state again, then shows the resulting values in the panel.
void UIEditWidgetBrush::OnResetPos(void* object, int32_t, ui::UIWidget*)
{
    auto* brush = static_cast<UIEditWidgetBrush*>(object);
    if (!brush->element_) return;
    brush->element_->CaptureWidgetState();
    brush->FillPanel();
}

void UIEditWidgetBrush::OnSetWidget(void* object, int32_t, ui::UIWidget*)
{
    static_cast<UIEditWidgetBrush*>(object)->OpenWidgetList();
}

// Typed pixels become screen fractions, the reverse of FillPanel: 640 on a 1280 pixel wide screen
// gives 0.5. Rotation is taken as typed.
void UIEditWidgetBrush::OnNumber(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<UIEditWidgetBrush*>(object);
    UICutsceneElement* element = brush->element_;
    if (!element || !widget) return;
    const auto value = static_cast<float>(TypedWholeNumber(widget->GetText()));
    const std::string& name = widget->GetName();
    // Both pairs start from the element's present values, so that editing one axis keeps the other
    // when they are written back below.
    math::Vec2 position = element->GetPosition();
    math::Vec2 size = element->GetSize();
    if (name == "PosX") position.x = value * gfx::GetInvScreenWidth();
    else if (name == "PosY") position.y = value * gfx::GetInvScreenHeight();
    else if (name == "SizeX") size.x = value * gfx::GetInvScreenWidth();
    else if (name == "SizeY") size.y = value * gfx::GetInvScreenHeight();
    else if (name == "Rotation") element->SetRotation(value);
    element->SetPosition(position);
    element->SetSize(size);
}

// Just remembers the name; the timeline changes when key 4 stores it at the current frame.
void UIEditWidgetBrush::OnSound(void* object, int32_t, ui::UIWidget* widget)
{
    if (widget) static_cast<UIEditWidgetBrush*>(object)->soundName_ = widget->GetText();
}

// Shared path of the three easing callbacks: the widget's name gives the track, the key's easing
// is read, changed by the given function and written back, and the panel is refilled. It returns
// false and changes nothing when the widget belongs to no easing row or the frame has no easing to
// read.
template <class Fn>
bool UIEditWidgetBrush::ChangeEasing(ui::UIWidget* widget, Fn change)
{
    const EasingRow* row = EasingRowOf(widget);
    if (!element_ || !row) return false;
    CutsceneTimeline& timelines = element_->GetTimelines();
    const int32_t frame = CurrentFrame();
    math::CurveEasing easing;
    if (!timelines.GetKeyEasing(row->track, frame, easing)) return false;
    change(easing);
    timelines.SetKeyEasing(row->track, frame, easing);
    FillPanel();
    return true;
}

// Each click steps to the next curve type; the button's caption follows through the refill in
// ChangeEasing.
void UIEditWidgetBrush::OnEasingType(void* object, int32_t, ui::UIWidget* widget)
{
    static_cast<UIEditWidgetBrush*>(object)->ChangeEasing(
        widget, [](math::CurveEasing& easing) { easing.code = math::EaseNextType(easing.code, 1); });
}

void UIEditWidgetBrush::OnEasingMode(void* object, int32_t, ui::UIWidget* widget)
{
    static_cast<UIEditWidgetBrush*>(object)->ChangeEasing(
        widget, [](math::CurveEasing& easing) { easing.code = math::EaseNextMode(easing.code); });
}

// Text that is no number gives 0. The value is stored in full but shown with three decimals, so
// 0.12345 reads back as 0.123.
void UIEditWidgetBrush::OnEasingParam(void* object, int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    const float value = std::strtof(widget->GetText().c_str(), nullptr);
    static_cast<UIEditWidgetBrush*>(object)->ChangeEasing(widget,
                                                          [value](math::CurveEasing& easing) { easing.param1 = value; });
}

// The name decides which flag is set, so these strings must stay equal to the box names in Build's
// flag table.
void UIEditWidgetBrush::OnFlag(void* object, int32_t, ui::UIWidget* widget)
{
    UICutsceneElement* element = static_cast<UIEditWidgetBrush*>(object)->element_;
    if (!element || !widget) return;
    const bool on = IsChecked(widget);
    const std::string& name = widget->GetName();
    if (name == "WithChildren") element->SetWithChildren(on);
    else if (name == "Additive") element->SetAdditive(on);
    else if (name == "Movable") element->SetMovable(on);
}

// ---- 2: colour keys ----------------------------------------------------------------------------

UIColorBrush::UIColorBrush(UICutsceneEditor* editor)
    : ColorPickerBrush(editor), editor_(editor), element_(editor ? editor->GetSelected() : nullptr)
{
    // The element was taken from the selection when the brush was made; selecting another one
    // later does not change what this brush colours.
    SetHelpText("LMB: Click on the wheel / color to select colors\n1 : Key Color\n");
}

// Remembers the colour without touching the element; OnColorPicked is the one that also applies
// it.
void UIColorBrush::OnColorChanged(float red, float green, float blue, float alpha)
{
    current_ = math::Vec4(red, green, blue, alpha);
}

void UIColorBrush::OnColorPicked(float red, float green, float blue, float alpha)
{
    current_ = math::Vec4(red, green, blue, alpha);
    if (element_) element_->SetColor(num::MakeColorARGB(red, green, blue, alpha));
}

// Keys the remembered colour, not the element's own, at the editor's current frame. Other keys, or
// a missing element or editor, give false.
bool UIColorBrush::OnKey(const input::KeyState& key)
{
    if (key.code != '1' || !element_ || !editor_) return false;
    element_->GetTimelines().SetVec4Key("Color", editor_->GetCurrentFrame(), current_);
    return true;
}

// ---- 3: clone animation ------------------------------------------------------------------------

UICutsceneCloneAnim::UICutsceneCloneAnim(UICutsceneEditor* editor, UICutsceneElement* element)
    : UICutsceneBrush(editor, element)
{
    // There is nothing to clone onto, so the brush ends before it builds a panel.
    if (!element_) {
        SetDone(true);
        return;
    }
    SetHelpText(std::string("Clone animation brush\n") + kEndLine);
    if (!BeginPanel("__UI_CLONE_ANIM")) return;
    UIBrushPanel& p = *panel_;
    const math::Vec2 cell = p.GetElementSize();
    p.AddLabel("FromElementTxt", "SELECT AN ELEMENT!", p.GetCellPosition(0, 0), p.SpanSize(2, 1));
    p.AddButton("FromElement", "", p.GetCellPosition(2, 0), cell,
                {this, [](void* brush, int32_t, ui::UIWidget*) { static_cast<UICutsceneCloneAnim*>(brush)->OpenSourceList(); }});
    p.AddLabel("OffsetFramesTxt", "Offset frames", p.GetCellPosition(0, 1), cell);
    // Needs no callback: the offset and the check boxes below are read in one go when the clone
    // button is pressed.
    p.AddTextBox("OffsetFrames", p.GetCellPosition(2, 1), cell, {});
    // The box names are the ones ReadCloneAnimSettings looks up. A name changed here alone would
    // leave that setting at its default whatever the user ticks. The starting states equal the
    // defaults of CloneAnimSettings.
    const struct {
        const char* label;
        const char* text;
        const char* box;
        int32_t row;
        bool on;
    } boxes[] = {
        {"AdjustPosTxt", "Relative Position", "RelativePos", 2, false},
        {"AdjustSizeTxt", "Relative size", "RelativeSize", 3, false},
        {"ClonePosTxt", "Clone Position", "ClonePos", 5, true},
        {"CloneSizeTxt", "Clone Size", "CloneSize", 6, true},
        {"CloneRotationTxt", "Clone Rotation", "CloneRotation", 7, true},
        {"CloneColorTxt", "Clone Color", "CloneColor", 8, true},
    };
    for (const auto& box : boxes) {
        p.AddLabel(box.label, box.text, p.GetCellPosition(0, box.row), cell);
        p.AddCheckBox(box.box, p.GetCellPosition(2, box.row), {}, box.on);
    }
    p.AddButton("CloneAnim", "CloneAnim", p.GetCellPosition(0, 9), p.SpanSize(4, 2),
                {this, [](void* brush, int32_t, ui::UIWidget*) { static_cast<UICutsceneCloneAnim*>(brush)->CloneAnimFn(); }});
    EndPanel();
}

// With fewer than two elements there is no other one to copy from, so no list opens. The brush's
// own element is left out of the names.
void UICutsceneCloneAnim::OpenSourceList()
{
    UICutscene* cutscene = GetCutscene();
    if (!cutscene || cutscene->GetElements().size() < 2) return;
    std::vector<std::string> names;
    for (const auto& element : cutscene->GetElements()) {
        if (element.get() != element_) names.push_back(element->GetName());
    }
    if (editor::TextSelect* list = editor_->OpenTextSelect(this, "Widgets")) list->SetItems(names, false);
}

// Keeps the name and shows it on the button; the element behind it is looked up when cloning
// starts.
void UICutsceneCloneAnim::OnPicked(const std::string& name)
{
    sourceName_ = name;
    SetWidgetText(*this, "FromElement", name);
}

// The brush ends only after a successful clone. If the source is not found it stays open, so
// another one can be picked.
void UICutsceneCloneAnim::CloneAnimFn()
{
    UICutscene* cutscene = GetCutscene();
    ui::UIWidget* root = panel_ ? panel_->GetPanel() : nullptr;
    if (!cutscene || !root) return;
    if (RunCloneAnim(*cutscene, element_, root, sourceName_)) SetDone(true);
}

} // namespace cutscene
