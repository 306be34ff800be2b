/*
 * Runs a drop-down whose list is made of rows as large as the widget itself, with row 0 for the
 * caption and option i in row i + 1. Opening it registers it with the manager, which then draws
 * the list over the panels; choosing an option closes the list, gives up that place, updates the
 * caption and fires the selected event. Hit testing, mouse release and drawing each work out the
 * rows from size_ and listOffset_, so a change to the layout has to be made in all three. The
 * vertical slider at the end adds just its kind and its clone to the slider base.
 */
#include "ui/ui_dropdown.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;


// Edges included on all four sides.
bool DropDownRectHit(const math::Vec2& point, const math::Vec2& origin, const math::Vec2& size)
{
    return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + size.x && point.y <= origin.y + size.y;
}

}  // namespace

UIDropDown::UIDropDown(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DROPDOWN;
}

UIDropDown::~UIDropDown()
{
    // The options are owned here through raw pointers created by AddOption; pointers handed out by
    // GetOption are borrowed and end with the widget.
    for (UITextField* option : options_) delete option;
    options_.clear();
}

// ---- Options ------------------------------------------------------------------------------------

bool UIDropDown::AddOption(const std::string& text)
{
    auto* option = new UITextField();
    option->SetEditable(false);
    // Font and colour are taken from the caption as it is now; changing the caption later does not
    // restyle options already added.
    option->SetFont(textField_.GetFontName());
    option->SetText(num::ToWString(text));
    option->SetHJust("left");
    option->SetColor(textField_.GetColor());
    option->SetOwner(this);
    option->SetFontScale(1.0f);
    options_.push_back(option);
    // The first option added while nothing is selected becomes the selection and the caption,
    // without firing EVENT_SELECTED. Later ones leave both alone.
    if (selected_ < 0) {
        selected_ = 0;
        if (useOrigText_) SetText(text);
        else SetTextW(option->GetText());
    }
    return true;
}

// Gives null for an index outside the list, -1 included, so callers can pass selected_ without
// checking it first.
UITextField* UIDropDown::GetOption(int32_t index) const
{
    return index >= 0 && index < GetOptionCount() ? options_[static_cast<size_t>(index)] : nullptr;
}

std::u16string UIDropDown::GetOptionSourceText(int32_t index) const
{
    const UITextField* option = GetOption(index);
    return option ? option->GetSourceText() : std::u16string();
}

void UIDropDown::Select(int32_t index, bool notify)
{
    // The index is stored unchecked. When it names no option, the lookup below gives null and the
    // caption keeps its text, but the list still closes and the event still fires if asked for.
    selected_ = index;
    // Chosen from code while open: the list closes as it does when an option is clicked.
    open_ = false;
    if (const UITextField* option = GetOption(index)) {
        if (!coversCompletely_) {
            UIWidget::SetTextW(useOrigText_ ? option->GetSourceText() : option->GetText());
        }
    }
    UIManager* manager = walk::ManagerOf(*this);
    // Another drop-down may have been opened since, so the manager's place is cleared only while
    // it still belongs to this one.
    if (manager && manager->GetDropDown() == this) manager->SetDropDown(nullptr);
    // Fired last, when selection, caption and manager already agree. A handler may delete the
    // widget, so nothing may use a member after this.
    if (notify) FireEvent(EVENT_SELECTED);
}

// ---- Drop button and background ------------------------------------------------------------------

void UIDropDown::SetupDropSprite(int32_t index, const std::string& name)
{
    UISprite& sprite = sprites_[static_cast<size_t>(ClampSprite(index))];
    // A linked button takes the widget's own texture coordinates; otherwise the whole image is
    // used. The choice is made at this moment, so linkedSize_ has to be set before the sprite is.
    if (linkedSize_) sprite.Setup(name, uv1_, uv2_, false);
    else sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f}, false);
    if (SpriteShows(sprite)) sprite.Load(0.0f);
}

void UIDropDown::SetDropButton(const std::string& name) { SetupDropSprite(kDropButtonSprite, name); }

// Three cases: without an image the whole widget is the button; linked, it is a square with the
// widget's height, so a 0.3 by 0.05 widget gets 0.05 by 0.05; otherwise the image's own size
// counts.
math::Vec2 UIDropDown::GetDropButtonSize() const
{
    const UISprite& button = sprites_[kDropButtonSprite];
    if (!button.HasImage()) return size_;
    if (linkedSize_) return math::Vec2(size_.y, size_.y);
    math::Vec2 size{0.0f, 0.0f};
    button.GetSize(size, 1.0f);
    return size;
}

math::Vec2 UIDropDown::GetDropButtonPos() const
{
    if (!sprites_[kDropButtonSprite].HasImage()) return screenPos_;
    // The button sits against the right edge: a widget at x 0.1, 0.3 wide, with a 0.05 button puts
    // it at 0.35.
    return screenPos_ + math::Vec2(size_.x - GetDropButtonSize().x, 0.0f);
}

// ---- Widget operations --------------------------------------------------------------------------

void UIDropDown::SetText(const std::string& text)
{
    // Text set while the cover flag is on is dropped, not kept for when the flag goes off.
    if (coversCompletely_) return;
    UIWidget::SetText(text);
}

void UIDropDown::SetTextW(const std::u16string& text)
{
    if (coversCompletely_) return;
    UIWidget::SetTextW(text);
}

bool UIDropDown::HitTest(const math::Vec2& point)
{
    if (!open_) return UIWidget::HitTest(point);
    // An open list enlarges the clickable area: 4 options make 5 rows counting the caption's, all
    // shifted up by the lift.
    const auto rows = static_cast<float>(options_.size() + 1);
    return DropDownRectHit(point, screenPos_ - listOffset_, math::Vec2(size_.x, size_.y * rows));
}

bool UIDropDown::OnMouseHeld(const math::Vec2& point, int32_t button)
{
    (void)button;
    // A press is just claimed here; opening and choosing happen on release, in OnMouseUp.
    return active_ && visible_ && HitTest(point);
}

void UIDropDown::ToggleOpen()
{
    open_ = !open_;
    // Closing through the button leaves the manager's entry as it is. That draws nothing, because
    // RenderOpenList checks open_ for itself.
    if (!open_) return;
    if (UIManager* manager = walk::ManagerOf(*this)) {
        manager->SetDropDown(this);
        manager->MovePanelToTop(this);
    }
    // Lift the list so that it ends at the screen's bottom edge, but never lift the caption
    // above the top edge.
    listOffset_ = math::Vec2(0.0f, 0.0f);
    const float top = screenPos_.y;
    const float bottom = top + size_.y * static_cast<float>(options_.size() + 1);
    if (bottom > 1.0f) {
        // With the top at 0.7, rows 0.1 high and 4 options, the bottom is 1.2 and the list is
        // lifted by 0.2. With the top at 0.1 and 12 options, the bottom is 1.4, but a lift of 0.4
        // would pass the top edge, so it is cut to 0.1 and the end of the list stays below the
        // screen.
        listOffset_.y = bottom - 1.0f;
        if (top - listOffset_.y < 0.0f) listOffset_.y = top;
    }
}

bool UIDropDown::OnMouseUp(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    if (!HitTest(point)) return false;
    // Options are tried before the button, because a lifted list can lie over the button and the
    // visible row must win there.
    if (open_) {
        // Each option owns the row it is drawn in; a shared edge goes to the upper one.
        for (size_t i = 0; i < options_.size(); ++i) {
            const math::Vec2 row = screenPos_ + math::Vec2(0.0f, size_.y * static_cast<float>(i + 1)) - listOffset_;
            if (DropDownRectHit(point, row, size_)) {
                open_ = false;
                // The selected event may delete this widget along with options_, so the loop is
                // left at once without another look at the members.
                Select(static_cast<int32_t>(i), true);
                return true;
            }
        }
    }
    // Without a button image the whole widget is the button, also when no button was ever set
    // (a drop-down loaded without "DropButton" could not be opened otherwise).
    const bool onButton = sprites_[kDropButtonSprite].HasImage() ? DropDownRectHit(point, GetDropButtonPos(), GetDropButtonSize())
                                                                 : DropDownRectHit(point, screenPos_, size_);
    // The cover flag makes the caption area open the list too, not just the button image.
    const bool onCover = coversCompletely_ && DropDownRectHit(point, screenPos_, size_ + GetDropButtonSize());
    if (onButton || onCover) {
        ToggleOpen();
        return true;
    }
    const Alive alive = GetAliveFlag();
    // A child's handler may delete its siblings or this widget, so the loop walks a snapshot and
    // checks both alive flags before each call instead of iterating the live child list.
    const std::vector<walk::ChildRef> children = walk::SnapshotChildren(*this);
    for (const walk::ChildRef& child : children) {
        if (!*alive) return true;
        if (!*child.alive) continue;
        if (child.widget->OnMouseHeld(point, button)) return true;
    }
    return false;
}

bool UIDropDown::Update(float dt)
{
    // Both sprites are handled before the base update, which may delete the widget; after that
    // call no member is used.
    for (int32_t index : {kDropButtonSprite, kDropBackgroundSprite}) {
        UISprite& sprite = sprites_[static_cast<size_t>(index)];
        if (SpriteShows(sprite)) sprite.Load(dt);
    }
    UIWidget::Update(dt);
    return true;
}

void UIDropDown::DrawDropSprite(UISprite& sprite, const math::Vec2& position, const math::Vec2& size)
{
    if (!SpriteShows(sprite)) return;
    DrawBoxSprite(sprite, position, size, colour_);
}

bool UIDropDown::Render(bool force)
{
    if (!UIWidget::Render(force)) return false;
    DrawDropSprite(sprites_[kDropButtonSprite], GetDropButtonPos(), GetDropButtonSize());
    // The manager's open drop-down gets its list drawn by the manager, over every panel.
    const UIManager* manager = walk::ManagerOf(*this);
    if (manager && manager->GetDropDown() == this) return true;
    RenderOpenList();
    return true;
}

void UIDropDown::RenderOpenList()
{
    if (!open_ || options_.empty()) return;
    const auto count = static_cast<float>(options_.size());
    // The background starts one row below the caption and spans the options alone: 4 rows of 0.05
    // make it 0.2 high.
    DrawDropSprite(sprites_[kDropBackgroundSprite], screenPos_ + math::Vec2(0.0f, size_.y) - listOffset_,
                   math::Vec2(size_.x, size_.y * count));
    for (size_t i = 0; i < options_.size(); ++i) {
        // The same row position that OnMouseUp tests, plus an indent that is a share of the
        // widget's width. The indent moves the text only, so a click left of it still hits the
        // row.
        const math::Vec2 at = screenPos_ +
                              math::Vec2(kOptionIndent * size_.x, size_.y * static_cast<float>(i + 1)) - listOffset_;
        // The area is set again on each draw, so the rows follow the widget when it moves or the
        // lift changes.
        options_[i]->SetArea(at, size_);
        options_[i]->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
}

void UIDropDown::RenderOverlay()
{
    UIWidget::RenderOverlay();
}

bool UIDropDown::HasDrawableImage() const
{
    // The list background alone decides; a button image does not count.
    return sprites_[kDropBackgroundSprite].HasImage();
}

void UIDropDown::RefreshText()
{
    UIWidget::RefreshText();
    for (UITextField* option : options_) option->Refresh();
}

void UIDropDown::RefreshFont()
{
    UIWidget::RefreshFont();
    // Each option gets its own font name again, not the caption's, so options styled differently
    // stay that way.
    for (UITextField* option : options_) option->SetFont(option->GetFontName());
}

// ---- Loading, saving, cloning -------------------------------------------------------------------

bool UIDropDown::Load(const script::LuaObject& table)
{
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;

    const script::LuaObject options = table.GetByName("Options");
    if (options.IsTable()) {
        const int count = options.GetCount();
        // Lua arrays count from 1. Entries that are not strings are skipped without leaving a gap,
        // so later options move up by one index.
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject entry = options.GetByIndex(i);
            if (!entry.IsString()) continue;
            // Each option is a text widget of its own.
            if (!ClaimLoadedWidget()) break;
            AddOption(entry.GetString());
        }
    }
    coversCompletely_ = SH::GetTableBool(table, "CoversCompletely", false);
    // Read before the two images are set up, because SetupDropSprite picks their texture
    // coordinates by this flag.
    linkedSize_ = SH::GetTableBool(table, "LinkedSize", true);
    useOrigText_ = SH::GetTableBool(table, "UseOrigText", false);
    const std::string button = SH::GetTableString(table, "DropButton", "");
    if (!button.empty()) SetDropButton(button);
    const std::string background = SH::GetTableString(table, "DropBG", "");
    if (!background.empty()) SetupDropSprite(kDropBackgroundSprite, background);
    return true;
}

bool UIDropDown::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    const UISprite& button = sprites_[kDropButtonSprite];
    if (button.HasImage()) writer.WriteString("DropButton", button.name);
    const UISprite& background = sprites_[kDropBackgroundSprite];
    if (background.HasImage()) writer.WriteString("DropBG", background.name);
    writer.WriteInt("CoversCompletely", coversCompletely_ ? 1 : 0);
    writer.WriteInt("LinkedSize", linkedSize_ ? 1 : 0);
    writer.WriteInt("UseOrigText", useOrigText_ ? 1 : 0);
    writer.BeginTable("Options");
    for (const UITextField* option : options_) {
        // The source text is written, not the displayed text, as a plain quoted list that Load
        // reads back by index.
        writer.PrintfIndented("%s,", script::WriteLua::QuoteString(num::ToString(option->GetSourceText())).c_str());
    }
    writer.EndTable();
    return true;
}

UIWidget* UIDropDown::Clone()
{
    auto* clone = new UIDropDown(parent_, name_);
    CopyBaseTo(clone);
    // Set before the options are added, so that with a selection already made AddOption does not
    // pick the first one and overwrite the copied caption.
    clone->selected_ = selected_;
    clone->open_ = open_;
    clone->coversCompletely_ = coversCompletely_;
    clone->linkedSize_ = linkedSize_;
    clone->useOrigText_ = useOrigText_;
    // The options are built anew from their source text, since both widgets delete their own and
    // shared pointers would be freed twice. They take the clone's caption font and colour, which
    // is why CopyBaseTo runs first.
    for (const UITextField* option : options_) clone->AddOption(num::ToString(option->GetSourceText()));
    return clone;
}

// ---- Vertical slider ----------------------------------------------------------------------------

UIVerSlider::UIVerSlider(UIWidget* parent, const std::string& name) : UISliderBase(parent, name)
{
    kind_ = KIND_VERSLIDER;
}

UIWidget* UIVerSlider::Clone()
{
    auto* clone = new UIVerSlider(parent_, name_);
    CopyBaseTo(clone);
    // Widget state and slider state are copied by separate calls; a field added to this class
    // would need its own copy here.
    CopySliderTo(*clone);
    return clone;
}

}  // namespace ui
