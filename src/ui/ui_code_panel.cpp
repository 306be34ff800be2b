/*
 * Builds panels of widgets from code and tracks what it built without owning it. CreatePanel has
 * to come first, since the add operations need a live panel; each then creates a widget, styles it
 * from the virtual look getters and hands it to Adopt, which lists it beside its alive flag.
 * FitToContent and Clear walk that list. The scrolling list puts a fixed set of buttons on top of
 * this: their callbacks return through free functions that carry the object as a plain pointer,
 * and RefreshRows maps the items from the scroll offset onto the buttons.
 */
#include "ui/ui_code_panel.h"

#include <algorithm>

#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace ui {

namespace {

// Pixels to screen units of the current screen.
math::Vec2 CodePanelPixels(float x, float y)
{
    // On a screen 1000 pixels wide, 200 pixels become 200 * 1/1000 = 0.2. The factor is read on
    // each call, so the result follows the current screen size.
    return math::Vec2(x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight());
}

// The cast is valid only because BuildOptionList binds a UICodeScrollPanel pointer. Binding
// another class's pointer to these functions would break it.
void CodePanelRowClicked(void* object, int32_t, UIWidget* widget)
{
    static_cast<UICodeScrollPanel*>(object)->OnRowClicked(widget);
}

void CodePanelScrollUp(void* object, int32_t, UIWidget*)
{
    static_cast<UICodeScrollPanel*>(object)->ScrollUp();
}

void CodePanelScrollDown(void* object, int32_t, UIWidget*)
{
    static_cast<UICodeScrollPanel*>(object)->ScrollDown();
}

}  // namespace

// ---- Look ---------------------------------------------------------------------------------------

UICodePanel::UICodePanel() = default;

UICodePanel::~UICodePanel()
{
    // Clear returns early when there is no UI manager, so the lists are emptied here as well.
    // Neither step deletes the listed widgets, which belong to the panel.
    Clear();
    widgets_.clear();
    widgetsAlive_.clear();
}

math::Vec2 UICodePanel::GetCellPosition(int32_t column, int32_t row)
{
    return GetCellPositionImpl(column, row);
}

math::Vec2 UICodePanel::GetElementSize() { return CodePanelPixels(200.0f, 15.0f); }
math::Vec2 UICodePanel::GetSpacing() { return CodePanelPixels(5.0f, 2.0f); }

math::Vec2 UICodePanel::GetCellPositionImpl(int32_t column, int32_t row)
{
    const math::Vec2 element = GetElementSize();
    const math::Vec2 spacing = GetSpacing();
    // Cell (0, 0) starts one spacing in from the panel's corner. With elements of 0.2 x 0.02 and
    // spacing of 0.01 x 0.005, column 1, row 2 lies at x = 0.01 + 0.21 = 0.22 and y = 0.005 + 2 *
    // 0.025 = 0.055.
    return spacing + math::Vec2(static_cast<float>(column) * (element.x + spacing.x),
                                static_cast<float>(row) * (element.y + spacing.y));
}

std::string UICodePanel::GetBackgroundImage() { return "framework/panel_bg.png"; }
std::string UICodePanel::GetLabelImage() { return ""; }
std::string UICodePanel::GetTextBoxImage() { return "framework/entry.png"; }
std::string UICodePanel::GetButtonOffImage() { return "framework/button_off.png"; }
std::string UICodePanel::GetButtonOverImage() { return "framework/button_over.png"; }
std::string UICodePanel::GetButtonClickImage() { return "framework/button_click.png"; }
std::string UICodePanel::GetAltButtonOffImage() { return "framework/button_off.png"; }
std::string UICodePanel::GetAltButtonOverImage() { return "framework/button_over.png"; }
std::string UICodePanel::GetCheckedImage() { return "framework/checked.png"; }
std::string UICodePanel::GetUncheckedImage() { return "framework/unchecked.png"; }
std::string UICodePanel::GetSliderImage() { return "framework/entry.png"; }
std::string UICodePanel::GetSliderThumbImage() { return "framework/light.png"; }
std::string UICodePanel::GetFontName() { return "default"; }
std::string UICodePanel::GetEntryImage() { return "framework/entry.png"; }
std::string UICodePanel::GetHorizontalJustify() { return "center"; }
std::string UICodePanel::GetVerticalJustify() { return "center"; }
std::string UICodePanel::GetPanelName() { return "unknown_panel"; }

// ---- Building -----------------------------------------------------------------------------------

UIWidget* UICodePanel::LivePanel() const
{
    // The flag is tested before the pointer is handed out, because panel_ keeps its old value
    // after the panel is deleted elsewhere.
    return panel_ && panelAlive_ && *panelAlive_ ? panel_ : nullptr;
}

math::Vec2 UICodePanel::ResolveSize(const math::Vec2& size)
{
    // One negative component replaces both: (0.3, -1) gives the full element size, not a width of
    // 0.3. Zero is kept as given.
    return size.x < 0.0f || size.y < 0.0f ? GetElementSize() : size;
}

// Takes over the widget whatever happens, so callers must go on with the returned pointer and not
// the one they passed in.
UIWidget* UICodePanel::Adopt(UIWidget* widget)
{
    UIWidget* panel = LivePanel();
    if (!panel || !panel->AddChild(widget)) {
        LOG_MSG(MSG_ERROR) << "Unable to add " << widget->GetName() << " to a code-built panel";
        delete widget;
        return nullptr;
    }
    // Both lists grow together; FitToContent and Clear rely on the same index meaning the same
    // widget.
    widgets_.push_back(widget);
    widgetsAlive_.push_back(widget->GetAliveFlag());
    return widget;
}

UIWidget* UICodePanel::CreatePanel(const std::string& name, const math::Vec2& position, UIWidget* parent)
{
    UIManager& manager = UIManager::Instance();
    // A re-used panel is only moved: it keeps its size, image and parent, and the parent argument
    // is ignored.
    if (UIWidget* existing = manager.FindWidgetInPanels(name)) {
        LOG_MSG(MSG_WARNING) << "Panel already exists!";
        panel_ = existing;
        panelAlive_ = existing->GetAliveFlag();
        existing->SetPosition(position);
        return existing;
    }
    // A child panel is created here and deleted again if the parent refuses it, while a top panel
    // comes from the manager. Both start at the full screen size of 1 x 1 until FitToContent
    // shrinks them.
    UIWidget* panel = nullptr;
    if (parent) {
        panel = new UIWidget(parent, name);
        panel->Create(name, position, math::Vec2(1.0f, 1.0f));
        if (!parent->AddChild(panel)) {
            LOG_MSG(MSG_ERROR) << "Unable to add the code-built panel " << name;
            delete panel;
            return nullptr;
        }
    } else {
        panel = manager.AddEmptyPanel(name);
        if (!panel) return nullptr;
        panel->Create(name, position, math::Vec2(1.0f, 1.0f));
    }
    panel->SetStateImage(UIWidget::kStateOff, GetBackgroundImage());
    // Recorded only on success; a failed creation leaves the previously recorded panel in place.
    panel_ = panel;
    panelAlive_ = panel->GetAliveFlag();
    return panel;
}

UIWidget* UICodePanel::AddLabel(const std::string& name, const std::string& text, const math::Vec2& position,
                                const math::Vec2& size)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    // Returning before Adopt keeps a widget that was added earlier from being listed twice.
    if (UIWidget* existing = panel->FindChild(name)) return existing;
    auto* label = new UIWidget(panel, name);
    label->Create(name, position, ResolveSize(size));
    label->SetCanEdit(false, false);
    label->SetFont(GetFontName());
    label->SetText(text);
    label->SetStateImage(UIWidget::kStateOff, GetLabelImage());
    label->SetHJust(GetHorizontalJustify());
    label->SetVJust(GetVerticalJustify());
    return Adopt(label);
}

UIWidget* UICodePanel::AddTextBox(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                                  const Callback& onEnter)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    if (UIWidget* existing = panel->FindChild(name)) return existing;
    auto* box = new UIWidget(panel, name);
    box->Create(name, position, ResolveSize(size));
    box->SetFont(GetFontName());
    box->SetHJust(GetHorizontalJustify());
    box->SetVJust(GetVerticalJustify());
    box->SetStateImage(UIWidget::kStateOff, GetTextBoxImage());
    box->SetCanEdit(true, false);
    // Clear resets a fixed set of three events. An add operation that binds another kind must
    // extend that set, or its callback stays bound after Clear.
    box->SetEvent(UIWidget::EVENT_TEXT_ENTER, onEnter);
    return Adopt(box);
}

UIWidget* UICodePanel::AddButton(const std::string& name, const std::string& text, const math::Vec2& position,
                                 const math::Vec2& size, const Callback& onRelease)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    if (UIWidget* existing = panel->FindChild(name)) return existing;
    auto* button = new UIWidget(panel, name);
    button->Create(name, position, ResolveSize(size));
    button->SetFont(GetFontName());
    button->SetHJust(GetHorizontalJustify());
    button->SetVJust(GetVerticalJustify());
    button->SetText(text);
    button->SetStateImage(UIWidget::kStateOff, GetButtonOffImage());
    button->SetStateImage(UIWidget::kStateOver, GetButtonOverImage());
    button->SetStateImage(UIWidget::kStateClick, GetButtonClickImage());
    button->SetCanEdit(false, false);
    button->SetEvent(UIWidget::EVENT_LMB_RELEASE, onRelease);
    return Adopt(button);
}

UIWidget* UICodePanel::AddCheckBox(const std::string& name, const math::Vec2& position, const Callback& onRelease,
                                   bool checked)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    if (UIWidget* existing = panel->FindCheckBox(name)) return existing;
    auto* box = new UICheckBox(panel, name);
    // The size starts at zero because it is taken from the picture, which can be measured only
    // after the images are set below.
    box->Create(name, position, math::Vec2(0.0f, 0.0f));
    box->SetStateImage(UICheckBox::kCheckedSprite, GetCheckedImage());
    box->SetStateImage(UICheckBox::kUncheckedSprite, GetUncheckedImage());
    const UISprite& checkedImage = box->GetSprite(UICheckBox::kCheckedSprite);
    // The checked image decides the size; the unchecked one is measured only when the first is
    // missing.
    const UISprite& natural = checkedImage.HasImage() ? checkedImage : box->GetSprite(UICheckBox::kUncheckedSprite);
    math::Vec2 size(0.0f, 0.0f);
    natural.GetSize(size, 1.0f);
    box->SetSize(size);
    box->SetEvent(UIWidget::EVENT_LMB_RELEASE, onRelease);
    // SetChecked fires no event, so the callback bound just above does not run for the initial
    // state.
    box->SetChecked(checked);
    return Adopt(box);
}

UIWidget* UICodePanel::AddSlider(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                                 const Callback& onChange)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    if (UIWidget* existing = panel->FindSlider(name)) return existing;
    // No range or starting value is set here; a caller that needs them sets them on the returned
    // widget.
    auto* slider = new UISlider(panel, name);
    slider->Create(name, position, ResolveSize(size));
    slider->SetStateImage(UIWidget::kStateOff, GetSliderImage());
    slider->SetKnobImage(GetSliderThumbImage());
    slider->SetEvent(UIWidget::EVENT_SLIDER_CHANGE, onChange);
    return Adopt(slider);
}

UIWidget* UICodePanel::AddVerSlider(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                                    const Callback& onChange)
{
    UIWidget* panel = LivePanel();
    if (!panel) return nullptr;
    if (UIWidget* existing = panel->FindVerSlider(name)) return existing;
    // Repeats AddSlider with the vertical class and its own lookup, so a change to the slider look
    // belongs in both.
    auto* slider = new UIVerSlider(panel, name);
    slider->Create(name, position, ResolveSize(size));
    slider->SetStateImage(UIWidget::kStateOff, GetSliderImage());
    slider->SetKnobImage(GetSliderThumbImage());
    slider->SetEvent(UIWidget::EVENT_SLIDER_CHANGE, onChange);
    return Adopt(slider);
}

void UICodePanel::FitToContent(bool centre)
{
    UIWidget* panel = LivePanel();
    if (!panel) return;
    const math::Vec2 origin = panel->GetScreenPosition();
    // Cell (1, 1) begins one element and two spacings from the origin, which gives the smallest
    // panel: with an element 0.2 wide and spacing 0.01, the width is at least 0.22.
    math::Vec2 far = origin + GetCellPosition(1, 1);
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (!*widgetsAlive_[i]) continue;
        const UIWidget* widget = widgets_[i];
        // Corners are compared in screen coordinates and the origin is subtracted afterwards. A
        // panel at 0.1 holding a widget from 0.15 to 0.35 becomes 0.25 wide, with no margin added
        // after that widget.
        const math::Vec2 corner = widget->GetScreenPosition() + widget->GetSize();
        far.x = std::max(far.x, corner.x);
        far.y = std::max(far.y, corner.y);
    }
    panel->SetSize(far - origin);
    // Centring needs the final size, so it follows SetSize: a width of 0.4 puts the left edge at
    // (1 - 0.4) * 0.5 = 0.3.
    if (centre) {
        const math::Vec2 size = panel->GetSize();
        panel->SetScreenPosition(math::Vec2((1.0f - size.x) * 0.5f, (1.0f - size.y) * 0.5f));
    }
    panel->Show();
}

void UICodePanel::Clear()
{
    // Without a manager the call changes nothing: the lists and the panel pointer stay as they
    // are.
    UIManager* manager = UIManager::Existing();
    if (!manager) return;
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (!*widgetsAlive_[i]) continue;
        // Every event an add operation bound: the callbacks' object may be gone after this.
        for (int32_t event : {UIWidget::EVENT_TEXT_ENTER, UIWidget::EVENT_LMB_RELEASE, UIWidget::EVENT_SLIDER_CHANGE}) {
            widgets_[i]->SetEvent(event, UIWidget::EventDelegate{});
        }
    }
    widgets_.clear();
    widgetsAlive_.clear();
    // When the flag is off, the panel stays with its owner and its listed widgets remain, now
    // without callbacks. LivePanel needs the pointer and the flag, so both are reset only after
    // this.
    if (removeOnClear_) {
        if (UIWidget* panel = LivePanel()) manager->RemovePanel(panel, true);
    }
    panel_ = nullptr;
    panelAlive_.reset();
}

// ---- Scrolling option list ----------------------------------------------------------------------

UICodeScrollPanel::UICodeScrollPanel() = default;
UICodeScrollPanel::~UICodeScrollPanel() = default;

// Given directly as fractions of the screen, so rows keep their share at any resolution, while the
// inherited spacing is still counted in pixels.
math::Vec2 UICodeScrollPanel::GetElementSize() { return math::Vec2(0.8f, 0.05f); }
std::string UICodeScrollPanel::GetFontName() { return "gamefont"; }
// The name also identifies the panel to the manager: building a list removes an existing panel of
// the same name, so lists that should coexist need different names.
std::string UICodeScrollPanel::GetPanelName() { return "CombatScroll"; }
int32_t UICodeScrollPanel::GetScrollStep() { return 1; }
bool UICodeScrollPanel::GetAltLayout() { return false; }
bool UICodeScrollPanel::CenterOnScreen() { return true; }

void UICodeScrollPanel::BuildOptionList(int32_t count)
{
    // A list with rows is not built again. A count of zero or less adds no rows, so a later call
    // can still build.
    if (!rows_.empty()) return;
    UIManager& manager = UIManager::Instance();
    const std::string name = GetPanelName();
    // The old panel must go first. CreatePanel would otherwise re-use it, and AddButton would
    // return its old buttons, still bound to their earlier callbacks.
    if (UIWidget* old = manager.FindPanel(name)) manager.RemovePanel(old, true);

    if (!CreatePanel(name, math::Vec2(0.0f, 0.0f), nullptr)) return;
    // Grid row 0 is for the up button, so options start at 1. With a count of 5 they fill rows 1
    // to 5 and the down button takes row 6, while rows_ itself counts from 0.
    for (int32_t i = 1; i <= count; ++i) {
        UIWidget* button = AddButton(num::FormatString("Option_%02i", static_cast<int>(i)), "Test1",
                                     GetCellPosition(0, i), GetElementSize(), Callback{this, &CodePanelRowClicked});
        // The button may be null if the panel refused it; the row is kept so that indices still
        // match the grid, and RefreshRows skips it.
        rows_.push_back(Row{"Test1", button});
    }
    AddButton("Up", "UP_TXT", GetCellPosition(0, 0), GetElementSize(), Callback{this, &CodePanelScrollUp});
    AddButton("DOWN", "DOWN_TXT", GetCellPosition(0, count + 1), GetElementSize(),
              Callback{this, &CodePanelScrollDown});
    FitToContent(CenterOnScreen());
    // FitToContent has just shown the panel, so hiding has to come after it.
    if (UIWidget* panel = LivePanel()) panel->Hide();
    RefreshRows();
}

void UICodeScrollPanel::RefreshRows()
{
    const auto itemCount = static_cast<int32_t>(items_.size());
    const auto rowCount = static_cast<int32_t>(rows_.size());
    // The upper limit is applied before the lower one. With 12 items and 5 rows the largest offset
    // is 7; with 3 items and 5 rows the limit is -2, which the next line lifts to 0. In the other
    // order -2 would remain.
    scrollOffset_ = std::min(scrollOffset_, itemCount - rowCount);
    scrollOffset_ = std::max(scrollOffset_, 0);
    // The buttons belong to the panel: none of them is touched once it is gone.
    if (!LivePanel()) return;
    for (int32_t i = 0; i < rowCount; ++i) {
        UIWidget* button = rows_[static_cast<size_t>(i)].button;
        if (!button) continue;
        const int32_t item = scrollOffset_ + i;
        // Rows beyond the last item are blanked but stay clickable: 3 items on 5 rows leave the
        // last two empty.
        button->SetText(item < itemCount ? items_[static_cast<size_t>(item)] : std::string());
    }
}

void UICodeScrollPanel::ScrollUp()
{
    // The offset may go below zero here, as RefreshRows clamps it: a step of 3 from offset 1 gives
    // -2, then 0.
    scrollOffset_ -= GetScrollStep();
    RefreshRows();
}

void UICodeScrollPanel::ScrollDown()
{
    // RefreshRows also limits the far end: with 12 items and 5 rows, a step of 3 from offset 6
    // gives 9, then 7.
    scrollOffset_ += GetScrollStep();
    RefreshRows();
}

void UICodeScrollPanel::OnRowClicked(UIWidget* widget)
{
    if (!widget) return;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].button != widget) continue;
        // Set before OnSelect so the handler can use it. The item shown on the row is at
        // scrollOffset_ + selectedRow_: offset 3 and row 2 mean item 5. That index can lie past
        // the end of the items when a blank row is clicked.
        selectedRow_ = static_cast<int32_t>(i);
        OnSelect(rows_[i]);
        // The panel is looked up again because the handler may have removed it.
        if (UIWidget* panel = LivePanel()) panel->Hide();
        return;
    }
}

}  // namespace ui
