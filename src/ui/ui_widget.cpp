/*
 * Implements the base widget: a tree node that is itself the name-keyed list of its children and
 * carries images, text, tags, event handlers and timed steps. Positions come in relative to the
 * parent and are kept as screen coordinates, so SetPosition has to move the whole subtree.
 * FindHighlighted and FindWidgetAt walk the children from last to first, because the last is drawn
 * on top. GetStateIndex turns the mouse state and the active and held flags into the image slot.
 * Hover changes may run handlers that delete widgets, so SetPosition and SetVisible keep the alive
 * flag across them.
 */
#include "ui/ui_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/log.h"
#include "core/string_utils.h"
#include "platform/mouse.h"
#include "core/str_man.h"
#include "graphics/shader.h"
#include "ui/ui_localization.h"
#include "ui/ui_mover.h"
#include "ui/ui_widget_links.h"

namespace ui {

namespace {

// Indexed by the KIND_ numbers, so the order must follow them. A name left out at the end would be
// a null pointer, because KIND_COUNT fixes the size.
constexpr const char* kKindNames[UIWidget::KIND_COUNT] = {
    "widget",   "panel",   "progress",   "slider",      "verslider", "dropdown",  "multiline", "checkbox",
    "flash",    "video",   "movie",      "partsys",     "part2d",    "banner",    "calendar",  "graph",
    "polyline", "flexeffect", "list",    "biped",       "drag",      "roller",    "scrolllist", "touchscroll",
    "dial",     "coverflow", "autoarrange", "stream",   "vanim",
};

// Numbers 16, 17, 19 have no name of their own; 33 and 34 lie past the named range.
constexpr const char* kEventNames[33] = {
    "on_load",       "gain_focus",    "loose_focus", "drag",        "drop",        "mouse_over",    "mouse_off",
    "hoover",        "lmb_click",     "lmb_dbl_click", "lmb_repeat", "rmb_click",  "rmb_dbl_click", "rmb_repeat",
    "lmb_release",   "rmb_release",   "unknown",     "unknown",     "slider_change", "unknown",     "clip_started",
    "clip_ended",    "text_enter",    "text_input",  "char_input",  "selected",    "up_key",        "down_key",
    "left_key",      "right_key",     "tab_key",     "graph_risen", "graph_dropped",
};

// The two tables share their numbers and differ only in entries 1 and 3.
constexpr const char* kSnapHorzNames[7] = {"none", "left", "center", "right", "fill", "full", "expand"};
constexpr const char* kSnapVertNames[7] = {"none", "top", "center", "bottom", "fill", "full", "expand"};

// Both counters are shared by the whole process: the first generated names are Noname_widget0 and
// Clone_0.
int32_t g_nonameCounter = 0;
int32_t g_cloneCounter = 0;

// Expects a table of seven names. The search ignores case and starts at 1, so "none", an empty
// word and an unknown word all give SNAP_NONE, while "Right" in the horizontal table gives 3.
int32_t ParseSnap(const std::string& word, const char* const* names)
{
    for (int32_t mode = 1; mode < 7; ++mode) {
        if (num::EqualsNoCase(word, names[mode])) return mode;
    }
    return UIWidget::SNAP_NONE;
}

bool ValidEvent(int32_t event)
{
    return event >= 0 && event < UIWidget::EVENT_COUNT;
}

}  // namespace

// ---- Application view ---------------------------------------------------------------------

app::Widget* UIWidgetAppView::FindChild(const std::string& name)
{
    UIWidget* found = owner_.FindChild(name);
    return found ? found->AsAppWidget() : nullptr;
}

void UIWidgetAppView::SetVisible(bool visible)
{
    owner_.SetVisible(visible);
}

void UIWidgetAppView::Render()
{
    owner_.Render(false);
}

void UIWidgetAppView::SetText(const std::u16string& text)
{
    owner_.SetTextW(text);
}

void UIWidgetAppView::SetProgress(float value)
{
    owner_.OnAppSetProgress(value);
}

UIWidget* UIWidget::FromAppWidget(app::Widget* view)
{
    // The cast gives null both for a null view and for a view that is not a widget's, so callers
    // may pass either.
    auto* own = dynamic_cast<UIWidgetAppView*>(view);
    return own ? &own->Owner() : nullptr;
}

// ---- Numbers and names ----------------------------------------------------------------------

const char* UIWidget::GetKindName(int32_t kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kKindNames[kind] : "widget";
}

// Event 21 gives "clip_ended"; 33 and 34 are accepted by SetEvent but have no name here.
const char* UIWidget::GetEventName(int32_t event)
{
    return event >= 0 && event <= 32 ? kEventNames[event] : "unknown";
}

int32_t UIWidget::ParseSnapHorz(const std::string& word)
{
    return ParseSnap(word, kSnapHorzNames);
}

int32_t UIWidget::ParseSnapVert(const std::string& word)
{
    return ParseSnap(word, kSnapVertNames);
}

const char* UIWidget::GetSnapHorzName(int32_t mode)
{
    return mode >= 1 && mode <= 6 ? kSnapHorzNames[mode] : "none";
}

const char* UIWidget::GetSnapVertName(int32_t mode)
{
    return mode >= 1 && mode <= 6 ? kSnapVertNames[mode] : "none";
}

std::string UIWidget::MakeNonameName()
{
    return num::FormatString("Noname_widget%i", g_nonameCounter++);
}

std::string UIWidget::MakeCloneName()
{
    return num::FormatString("Clone_%i", g_cloneCounter++);
}

void UIWidget::ResetNameCountersForTests()
{
    g_nonameCounter = 0;
    g_cloneCounter = 0;
}

// ---- Construction ---------------------------------------------------------------------------

UIWidget::UIWidget(UIWidget* parent, const std::string& name)
    : num::NamedList<UIWidget*>(true), parent_(parent), manager_(links::GetManager()), name_(name)
{
    // Set before the first child goes in, because children are found by a key made from their
    // name.
    SetCaseInsensitive(true);
    tags_.SetOwnsEntries(true);
    tags_.SetCaseInsensitive(true);
    // AddTagList reports a duplicate itself, with the widget's name in the message.
    tags_.SetLogDuplicates(false);
    stateFade_.duration = 0.0f;
    // A remaining time below zero means that no fade is running.
    stateFade_.remaining = -1.0f;
    textField_.SetOwner(this);
}

UIWidget::~UIWidget()
{
    if (shaderOwned_) delete shader_;
    shader_ = nullptr;
    // Asked first, so that a widget destroyed while there is no localization object does not reach
    // for one.
    if (UILocalization::Exists()) UILocalization::GetInstance().UnregisterWidget(this);
    // The manager forgets every reference it holds to this widget before it goes.
    links::WidgetDestroyed(this);
    Clear();
    DeleteMovers();
    links::DestroySkinElement(skinElement_);
    skinElement_ = nullptr;
    if (userData_ && userDataOwned_) {
        // Owned data without a release function goes to free, so it must have come from malloc.
        if (userDataRelease_) userDataRelease_(userData_);
        else std::free(userData_);
    }
    userData_ = nullptr;
    // Called from the destructor, this runs the base version: a derived class's override is out of
    // reach by now and has to clean up in its own destructor.
    ReleaseCache(true);
    tags_.Clear();
}

// ---- Virtual operations -----------------------------------------------------------------------

bool UIWidget::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size)
{
    uv1_ = {0.0f, 0.0f};
    uv2_ = {1.0f, 1.0f};
    colour_ = 0xFFFFFFFFu;
    rotation_ = 0.0f;
    textField_.SetRotation(0.0f);
    // Rename refuses a name that a sibling holds; Create then goes on under the old name.
    if (name != name_) Rename(name);
    layoutPos_ = position;
    SetPosition(position);
    SetSize(size);
    // Taken from size_ and not from the argument, because SetSize has removed the signs by now.
    layoutSize_ = size_;
    textField_.SetFont(links::DefaultFontName());
    SetText(std::string());
    SetActive(true);
    for (int32_t state : {kStateOver, kStateClick, kStateOff}) {
        UISprite& sprite = sprites_[static_cast<size_t>(state)];
        sprite.uv1 = uv1_;
        sprite.uv2 = uv2_;
    }
    sourceFile_ = "unknown";
    return true;
}

// Needs the finished tree: the next_ target is looked up from the root and may sit in another
// branch. A target that is not found is passed over.
void UIWidget::OnLoaded()
{
    UILocalization::GetInstance().RegisterWidget(this);
    for (auto& entry : *this) {
        if (entry.item) entry.item->OnLoaded();
    }
    if (!next_.empty()) {
        if (UIWidget* target = GetRoot()->FindChild(next_)) target->SetBackLink(name_);
    }
}

void UIWidget::OnChildAdded(UIWidget* child)
{
    (void)child;
}

void UIWidget::OnChildRemoved() {}

void UIWidget::LoadImages(bool recursive)
{
    for (auto& sprite : sprites_) {
        // Only sprites that show are loaded; PreloadImages takes every sprite that has a name.
        if (SpriteShows(sprite)) sprite.Load(0.0f);
    }
    if (!recursive) return;
    for (auto& entry : *this) {
        if (entry.item) entry.item->LoadImages(true);
    }
}

void UIWidget::OnEvent(int32_t event, bool handled)
{
    (void)event;
    (void)handled;
}

void UIWidget::CountImageUse(ImageUseSet& counts, bool ancestorHidden)
{
    // Hiding is passed down: a visible child under a hidden parent adds to the hidden count.
    const bool shown = !ancestorHidden && visible_;
    for (auto& sprite : sprites_) {
        if (!SpriteShows(sprite)) continue;
        // The name of the image comes first, and the sprite's own name stands in when that is
        // empty. Two sprites of one widget with the same image add two uses.
        std::string name = sprite.GetImageName();
        if (name.empty()) name = sprite.name;
        if (name.empty()) continue;
        ImageUse* use = counts.Find(name);
        if (!use) {
            use = new ImageUse{name, 0, 0};
            if (!counts.Add(name, use)) {
                // The set did not take the entry, so it is still ours to delete.
                delete use;
                continue;
            }
        }
        if (shown) ++use->shown;
        else ++use->hidden;
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->CountImageUse(counts, !shown);
    }
}

// An inactive widget keeps the data from its whole subtree. The children's results are not looked
// at, and the answer is false either way.
bool UIWidget::OnForward(void* data)
{
    if (!active_) return false;
    for (auto& entry : *this) {
        if (entry.item) entry.item->OnForward(data);
    }
    return false;
}

void UIWidget::OnReloadResources()
{
    for (auto& entry : *this) {
        if (entry.item) entry.item->OnReloadResources();
    }
}

bool UIWidget::HitTestInteractive(const math::Vec2& point)
{
    // A hidden widget hides its children too: none of them may take a click from what is below.
    if (!visible_) return false;
    if (HitTest(point) && IsClickable()) return true;
    // Reached also when the point lies outside this widget, so a child that hangs over the edge
    // can still be hit.
    return ChildrenHitTestInteractive(point);
}

bool UIWidget::ChildrenHitTestInteractive(const math::Vec2& point)
{
    for (auto& entry : *this) {
        if (entry.item && entry.item->HitTestInteractive(point)) return true;
    }
    return false;
}

UIWidget* UIWidget::FindHighlighted()
{
    if (!visible_) return nullptr;
    // The last child is drawn on top.
    for (auto it = end(); it != begin();) {
        --it;
        if (!it->item) continue;
        if (UIWidget* found = it->item->FindHighlighted()) return found;
    }
    // Children were asked first, so a widget is returned only when nothing beneath it in the tree
    // is highlighted.
    return mouseState_ > 0 && IsClickable() ? this : nullptr;
}

bool UIWidget::HasStateImage(int32_t index) const
{
    if (index < 0 || index >= kSpriteCount) return false;
    return sprites_[static_cast<size_t>(index)].HasImage();
}

void UIWidget::SetPosition(const math::Vec2& position)
{
    const math::Vec2 old = screenPos_;
    // With the parent at (0.3, 0.2), a position of (0.1, 0.1) becomes (0.4, 0.3) on the screen.
    // The parent's screen position must be up to date at this point.
    screenPos_ = parent_ ? position + parent_->screenPos_ : position;
    const bool intoCache = IsRenderingIntoCache();
    // The hover events below may run handlers that delete this widget, a child or an ancestor.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    // A move into the cache is temporary and must not change the hover state or fire its events.
    if (!intoCache) {
        // The maximum keeps a pressed widget pressed: state 2 stays 2, and 0 becomes 1.
        if (HitTest(input::Mouse::GetInstance().GetCursorPos(0))) SetMouseState(std::max(mouseState_, 1));
        else SetMouseState(0);
        if (!*alive) return;
    }
    UpdateTextArea();
    // Moving a child may run handlers that change the child list, so the loop runs over a copy.
    // Each child's own flag tells whether its pointer may still be used.
    std::vector<std::pair<UIWidget*, std::shared_ptr<const bool>>> children;
    children.reserve(GetCount());
    for (auto& entry : *this) {
        if (entry.item) children.emplace_back(entry.item, entry.item->GetAliveFlag());
    }
    for (auto& [child, childAlive] : children) {
        if (!*childAlive) continue;
        // Floating children keep their place on the screen, except inside a cache fill, where
        // the whole subtree moves to the cache's origin and back.
        if (child->floating_ && !intoCache) continue;
        // A child taken out of the list by a handler meanwhile is no longer moved along.
        if (child->parent_ != this) continue;
        // Subtracting the old position gives the child's relative place, and the call adds the new
        // one. A parent moving from 0.3 to 0.5 takes a child from 0.4 to 0.6.
        child->SetPosition(child->screenPos_ - old);
        if (!*alive) return;
    }
}

// Turns a screen position into the relative one that SetPosition expects.
void UIWidget::SetScreenPosition(const math::Vec2& position)
{
    SetPosition(parent_ ? position - parent_->screenPos_ : position);
}

// Only widens the box it is given, so the caller must set both corners beforehand. Hidden widgets
// and children count as well.
void UIWidget::GetBounds(math::Vec2& minimum, math::Vec2& maximum) const
{
    minimum.x = std::min(minimum.x, screenPos_.x);
    minimum.y = std::min(minimum.y, screenPos_.y);
    maximum.x = std::max(maximum.x, screenPos_.x + size_.x);
    maximum.y = std::max(maximum.y, screenPos_.y + size_.y);
    for (const auto& entry : *this) {
        if (entry.item) entry.item->GetBounds(minimum, maximum);
    }
}

void UIWidget::SetColorPacked(num::ColorARGB colour)
{
    colour_ = colour;
}

void UIWidget::SetColor(float r, float g, float b, float a)
{
    colour_ = num::MakeColorARGB(r, g, b, a);
}

void UIWidget::Show()
{
    if (!visible_) SetVisible(true);
}

void UIWidget::Hide()
{
    if (visible_) SetVisible(false);
}

bool UIWidget::HasDrawableImage() const
{
    if (skinElement_) return true;
    // The off image also counts, so a hover or click state without an image of its own still has
    // something to draw.
    return SpriteShows(sprites_[static_cast<size_t>(ClampSprite(GetStateIndex(mouseState_)))]) || SpriteShows(sprites_[0]);
}

void UIWidget::SetText(const std::string& text)
{
    SetTextW(num::ToWString(text));
}

void UIWidget::SetTextW(const std::u16string& text)
{
    UpdateTextArea();
    textField_.SetText(text);
    if (autofit_ != AUTOFIT_NONE) {
        // The limits come from the layout's scale and not from the present one, so a long text
        // does not shrink the texts after it. A layout scale of 1 gives 0.3 and 1.
        FitTextScale(autofit_ == AUTOFIT_SINGLE, 0.3f * layoutFontScale_, layoutFontScale_);
    }
}

void UIWidget::AppendText(const std::string& text)
{
    AppendTextW(num::ToWString(text));
}

void UIWidget::AppendTextW(const std::u16string& text)
{
    std::u16string combined = textField_.GetText();
    const std::string key = num::ToString(text);
    // Only the appended piece is looked up, not the combined text. A piece without a translation
    // gives an empty string and is then added as it stands.
    const std::u16string localized =
        textField_.IsLocalized() ? lang::StrMan::GetInstance().Lookup(key, std::u16string()) : std::u16string();
    combined += localized.empty() ? text : localized;
    textField_.Mask();
    textField_.SetText(combined);
}

void UIWidget::RefreshText()
{
    textField_.Refresh();
    for (auto& entry : *this) {
        if (entry.item) entry.item->RefreshText();
    }
}

void UIWidget::CollectChildren(std::vector<UIWidget*>& out, bool recursive)
{
    // Recursive calls share one vector, so clearing it there would drop what was already gathered.
    // A recursive caller therefore gets its results added to what the vector held, each parent
    // ahead of its children.
    if (!recursive) out.clear();
    for (auto& entry : *this) {
        if (!entry.item) continue;
        out.push_back(entry.item);
        if (recursive) entry.item->CollectChildren(out, true);
    }
}

void UIWidget::ReloadImages()
{
    for (auto& sprite : sprites_) sprite.ReloadImage();
    for (auto& entry : *this) {
        if (entry.item) entry.item->ReloadImages();
    }
}

bool UIWidget::HasMovers() const
{
    return !movers_.empty();
}

void UIWidget::RefreshFont()
{
    // Sets the same font name again so that the field takes the font up anew; the scale is then
    // fitted again.
    textField_.SetFont(textField_.GetFontName());
    if (autofit_ != AUTOFIT_NONE) {
        FitTextScale(autofit_ == AUTOFIT_SINGLE, 0.3f * layoutFontScale_, layoutFontScale_);
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->RefreshFont();
    }
}

void UIWidget::OnUseMaskChanged() {}

void UIWidget::PreloadImages()
{
    for (auto& sprite : sprites_) {
        if (sprite.name.empty()) continue;
        sprite.Load(0.0f);
        sprite.PreloadTexture(true);
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->PreloadImages();
    }
}

// Inactive comes before held, and held before the mouse state. While loading_ is set both flags
// are skipped, which SetImage relies on. A state other than over or click gives off.
int32_t UIWidget::GetStateIndex(int32_t state) const
{
    if (!loading_) {
        if (!active_) return kStateDisabled;
        if (held_) return kStateOver;
    }
    if (state == kStateOver) return kStateOver;
    if (state == kStateClick) return kStateClick;
    return kStateOff;
}

void UIWidget::OnChildVisibilityChanged(UIWidget* child)
{
    (void)child;
}

void UIWidget::OnVisibilityChanged(UIWidget* widget)
{
    // The call goes down the whole subtree with the widget that changed, so when a panel is hidden
    // the manager forgets each widget inside it.
    if (widget && !widget->visible_) links::ForgetWidget(this);
    for (auto& entry : *this) {
        if (entry.item) entry.item->OnVisibilityChanged(widget);
    }
}

void UIWidget::PreRender() {}

void UIWidget::PostRender() {}

// ---- Tree and lookup ----------------------------------------------------------------------------

bool UIWidget::AddChild(UIWidget* child)
{
    if (!child || child->name_.empty()) return false;
    // A name a sibling holds is refused whole: the child would otherwise point at a parent
    // that neither draws nor deletes it.
    if (!Add(child->name_, child)) return false;
    // Set before OnChildAdded, so that the hook can already look up from the child.
    child->parent_ = this;
    OnChildAdded(child);
    return true;
}

void UIWidget::Rename(const std::string& name)
{
    if (parent_ && parent_->IsListed(this)) {
        // A sibling's name would leave the widget outside the list, unowned: refused.
        for (auto& entry : *parent_) {
            if (entry.item && entry.item != this && entry.key == parent_->KeyOf(name)) {
                LOG_MSG(MSG_ERROR) << "Cannot rename widget '" << name_ << "' to '" << name
                                   << "': its parent already holds that name";
                return;
            }
        }
        // Must come before name_ changes, because the entry sits under the key of the old name.
        // Passing false keeps the widget itself alive. A change of case only, "Ok" to "OK", gets
        // here because the check above skips this widget.
        parent_->RemoveByKey(parent_->KeyOf(name_), false);
        name_ = name;
        parent_->Add(name_, this);
        return;
    }
    name_ = name;
}

// Compares the pointer as well as the key, because a different child may hold the same name.
bool UIWidget::IsListed(const UIWidget* child) const
{
    if (!child) return false;
    const uint32_t key = KeyOf(child->name_);
    for (const auto& entry : *this) {
        if (entry.key == key && entry.item == child) return true;
    }
    return false;
}

bool UIWidget::RemoveChild(UIWidget* child, bool deleteChild, bool clearParent)
{
    if (!child || child->name_.empty()) return false;
    if (!IsListed(child)) return false;
    // Worked out before the removal, which may delete the child together with its name.
    const uint32_t key = KeyOf(child->name_);
    // With clearParent false the child keeps pointing here although it is no longer listed.
    if (clearParent && !deleteChild) child->parent_ = nullptr;
    RemoveByKey(key, deleteChild);
    OnChildRemoved();
    return true;
}

UIWidget* UIWidget::FindChild(const char* name)
{
    if (!name) return nullptr;
    return FindChild(std::string(name));
}

// Tests this widget first and then each child's subtree in list order, so the first match in depth
// wins and the result can be the widget itself.
UIWidget* UIWidget::FindChild(const std::string& name)
{
    // The length first: most of a tree's names differ in it.
    if (name_.size() == name.size() && num::EqualsNoCase(name_, name)) return this;
    for (auto& entry : *this) {
        if (!entry.item) continue;
        if (UIWidget* found = entry.item->FindChild(name)) return found;
    }
    return nullptr;
}

UIWidget* UIWidget::FindChildFormat(const char* format, ...)
{
    if (!format) return nullptr;
    // A formatted name is cut at 1023 characters, and the search then uses the cut name.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return FindChild(std::string(buffer));
}

namespace {

// Only the first widget of that name is considered: if it is of another kind the answer is null,
// even when a later one would fit.
UIWidget* FindOfKind(UIWidget* root, const std::string& name, int32_t kind)
{
    UIWidget* found = root->FindChild(name);
    return found && found->GetKind() == kind ? found : nullptr;
}

}  // namespace

UIWidget* UIWidget::FindSlider(const std::string& name)
{
    return FindOfKind(this, name, KIND_SLIDER);
}

UIWidget* UIWidget::FindVerSlider(const std::string& name)
{
    return FindOfKind(this, name, KIND_VERSLIDER);
}

UIWidget* UIWidget::FindProgress(const std::string& name)
{
    return FindOfKind(this, name, KIND_PROGRESS);
}

UIWidget* UIWidget::FindCheckBox(const std::string& name)
{
    return FindOfKind(this, name, KIND_CHECKBOX);
}

UIWidget* UIWidget::FindScrollList(const std::string& name)
{
    return FindOfKind(this, name, KIND_SCROLLLIST);
}

UIWidget* UIWidget::FindStreamWidget(const std::string& name)
{
    return FindOfKind(this, name, KIND_STREAM);
}

UIWidget* UIWidget::FindWidgetAt(const math::Vec2& point, bool interactiveOnly)
{
    if (!visible_) return nullptr;
    for (auto it = end(); it != begin();) {
        --it;
        if (!it->item) continue;
        // Children are asked before this widget's own area, so one that reaches outside its parent
        // is still found there.
        if (UIWidget* found = it->item->FindWidgetAt(point, interactiveOnly)) return found;
    }
    if (HitTest(point) && (!interactiveOnly || IsClickable())) return this;
    return nullptr;
}

UIWidget* UIWidget::FindNextTarget()
{
    // A hidden or inactive widget hides its whole subtree: the salon's screens are walked
    // twice a frame while nothing there takes the keys.
    if (!active_ || !visible_) return nullptr;
    // The walk down has only tested widgets from its starting point; this also covers the
    // ancestors above it. A widget with a target of its own wins over its children.
    if (!next_.empty() && IsActiveAndVisibleInTree()) return this;
    // Children from the last to the first, the order in which they take the mouse.
    for (auto it = end(); it != begin();) {
        --it;
        if (!it->item) continue;
        if (UIWidget* found = it->item->FindNextTarget()) return found;
    }
    return nullptr;
}

UIWidget* UIWidget::GetRoot()
{
    UIWidget* widget = this;
    while (widget->parent_) widget = widget->parent_;
    return widget;
}

// Looks at the children and not at this widget, and adds to the vector without clearing it. An
// empty value accepts any value of the tag.
void UIWidget::CollectByTag(std::vector<UIWidget*>& out, const std::string& tagName, const std::string& value,
                            bool recursive)
{
    for (auto& entry : *this) {
        UIWidget* child = entry.item;
        if (!child) continue;
        if (const WIDGET_TAG* tag = child->FindTag(tagName)) {
            if (value.empty() || num::EqualsNoCase(tag->value, value)) out.push_back(child);
        }
        if (recursive) child->CollectByTag(out, tagName, value, true);
    }
}

// ---- Tags -----------------------------------------------------------------------------------------

bool UIWidget::AddTag(const std::string& name, const std::string& value)
{
    auto* tag = new WIDGET_TAG{name, value};
    if (!tags_.Add(name, tag)) {
        delete tag;
        return false;
    }
    // Recorded only once the set has taken the tag. The separate order lets GetTagList write tags
    // in the order they were added.
    tagOrder_.push_back(tags_.KeyOf(name));
    return true;
}

const UIWidget::WIDGET_TAG* UIWidget::FindTag(const std::string& name) const
{
    return tags_.Find(name);
}

void UIWidget::AddTagList(const std::string& list)
{
    size_t start = 0;
    // Splits at commas first, so a value cannot contain one. "a, b[1], c[x" gives a without value,
    // b with "1" and c with "x", as a missing "]" takes the rest. A trailing comma yields an empty
    // entry, which is skipped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string entry = num::Trim(list.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) continue;
        // The name ends at the first "[", the value at the last "]".
        std::string name = entry;
        std::string value;
        const size_t open = entry.find('[');
        if (open != std::string::npos) {
            name = entry.substr(0, open);
            const size_t close = entry.rfind(']');
            if (close != std::string::npos && close > open) value = entry.substr(open + 1, close - open - 1);
            else value = entry.substr(open + 1);
        }
        if (!AddTag(name, value)) {
            LOG_MSG(MSG_BADDATA) << "More than one instance of tag '" << name << "' in Widget: " << name_;
        }
    }
}

// Writes the form that AddTagList reads, such as "a,b[1]"; a tag without a value gets no brackets.
std::string UIWidget::GetTagList() const
{
    std::string out;
    for (uint32_t key : tagOrder_) {
        const WIDGET_TAG* tag = tags_.FindByKey(key);
        if (!tag) continue;
        if (!out.empty()) out += ',';
        out += tag->name;
        if (!tag->value.empty()) {
            out += '[';
            out += tag->value;
            out += ']';
        }
    }
    return out;
}

// ---- State --------------------------------------------------------------------------------------

void UIWidget::SetVisible(bool visible)
{
    const bool was = visible_;
    visible_ = visible;
    // Setting the same value again stops here: no cache release, no hover check and no notices.
    if (was == visible) return;
    if (!visible) {
        ReleaseCache(true);
    } else {
        // The hover events may run handlers that delete this widget.
        const std::shared_ptr<const bool> alive = GetAliveFlag();
        RefreshMouseOver(false);
        if (!*alive) return;
    }
    // The flag already holds its new value here. The subtree is told first, then the parent.
    OnVisibilityChanged(this);
    if (parent_) parent_->OnChildVisibilityChanged(this);
}

void UIWidget::SetActive(bool active)
{
    active_ = active;
    // Going inactive drops a hover; a pressed state is left as it is.
    if (!active && mouseState_ == kStateOver) SetMouseState(0);
}

bool UIWidget::IsActiveAndVisibleInTree() const
{
    for (const UIWidget* widget = this; widget; widget = widget->parent_) {
        if (!widget->active_ || !widget->visible_) return false;
    }
    return true;
}

bool UIWidget::IsVisibleInTree() const
{
    for (const UIWidget* widget = this; widget; widget = widget->parent_) {
        if (!widget->visible_) return false;
    }
    return true;
}

void UIWidget::SetHeld(bool held)
{
    if (held_ == held) return;
    held_ = held;
    // GetStateIndex shows the over image while held, so the hover is worked out again on both
    // changes.
    RefreshMouseOver(false);
}

void UIWidget::SetMouseStateRaw(int32_t state)
{
    if (state == mouseState_) return;
    prevMouseState_ = mouseState_;
    mouseState_ = state;
    const bool prevHasImage =
        prevMouseState_ >= 0 && prevMouseState_ < kSpriteCount && SpriteShows(sprites_[static_cast<size_t>(prevMouseState_)]);
    // No fade into the click state, without a fade time, or when the previous state had no image
    // to fade from; the new image then appears at once.
    if (state >= 2 || stateFadeTime_ <= 0.0f || !prevHasImage) {
        stateFade_.remaining = -1.0f;
        return;
    }
    if (stateFade_.IsExpired()) {
        stateFade_.duration = stateFadeTime_;
        stateFade_.remaining = stateFadeTime_;
    } else {
        // A fade still running turns back from where it stands.
        stateFade_.remaining = stateFade_.duration - stateFade_.remaining;
    }
}

// ---- Geometry -------------------------------------------------------------------------------------

void UIWidget::SetSize(const math::Vec2& size)
{
    // The cached image was made for the old size, so a change of more than 0.00001 on either side
    // drops it. Signs are ignored, as only the flip depends on them.
    if (cacheImage_ && (std::fabs(std::fabs(size.x) - size_.x) > 0.00001f || std::fabs(std::fabs(size.y) - size_.y) > 0.00001f)) {
        ReleaseCache(true);
    }
    // A negative side mirrors the widget: (-0.2, 0.1) sets flipX_ and stores a width of 0.2. A
    // positive side leaves the flag as it was.
    if (size.x < 0.0f) flipX_ = true;
    if (size.y < 0.0f) flipY_ = true;
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    UpdateTextArea();
}

// Without recursion the parent's real screen position is added; with it, layout positions are
// summed up to the nearest panel root, which adds its own and ends the chain. A widget at 0.1 in a
// parent at 0.2 in a panel root at 0.3 gives 0.6.
math::Vec2 UIWidget::GetPosition(bool absolute, bool recursive) const
{
    if (!absolute || !parent_) return layoutPos_;
    if (recursive) return layoutPos_ + parent_->GetPosition(!parent_->panelRoot_, true);
    return layoutPos_ + parent_->screenPos_;
}

math::Vec2 UIWidget::GetRelativeScreenPos() const
{
    return parent_ ? screenPos_ - parent_->screenPos_ : screenPos_;
}

void UIWidget::SetRotation(float degrees)
{
    // Brings any angle into 0 up to but not including 360: 450 becomes 90, and -90 becomes 270.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative number plus 360 can round up to 360 itself.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    rotation_ = wrapped;
    textField_.SetRotation(rotation_);
}

// ---- Appearance -----------------------------------------------------------------------------------

void UIWidget::SetUseMask(bool on)
{
    if (useMask_ == on) return;
    useMask_ = on;
    if (on) {
        const bool wasLoading = loading_;
        loading_ = true;
        for (int32_t state : {kStateOff, kStateOver, kStateClick}) {
            UISprite& sprite = sprites_[static_cast<size_t>(state)];
            // Only images present now get a mask here; SetStateImage builds it for one that is set
            // later.
            if (sprite.HasImage()) sprite.BuildHitMask();
        }
        loading_ = wasLoading;
    }
    OnUseMaskChanged();
}

void UIWidget::SetImage(int32_t state, const std::string& name)
{
    const bool wasLoading = loading_;
    // Makes GetStateIndex take the state as given. Otherwise an image set on an inactive widget
    // would land in the disabled slot. The old value is put back because a load may already be
    // running.
    loading_ = true;
    SetStateImage(GetStateIndex(state), name);
    loading_ = wasLoading;
}

void UIWidget::SetStateImage(int32_t index, const std::string& name)
{
    if (index < 0 || index >= kSpriteCount) return;
    UISprite& sprite = sprites_[static_cast<size_t>(index)];
    sprite.SetImage(name);
    if (useMask_ && sprite.HasImage()) sprite.BuildHitMask();
    // A hidden widget only stores the name here, and the image is not loaded by this call.
    if (visible_) sprite.Load(0.0f);
    stateFade_.remaining = -1.0f;
    if (snapHorz_ == SNAP_EXPAND || snapVert_ == SNAP_EXPAND) {
        math::Vec2 unscaled;
        sprite.GetSize(unscaled, 1.0f);
        // With expand snapping the widget takes the image's own size. An image without a size
        // would shrink it to nothing, so the old size stays.
        if (unscaled.x > 0.0f && unscaled.y > 0.0f) {
            size_ = unscaled;
            Rescale({0.0f, 0.0f}, {1.0f, 1.0f}, true, {0.0f, 0.0f});
        }
    }
}

void UIWidget::SetStateUV(const math::Vec2& uv1, const math::Vec2& uv2)
{
    // Changes only the slot shown at this moment: on an inactive widget that is the disabled
    // image, not the off one.
    UISprite& sprite = sprites_[static_cast<size_t>(ClampSprite(GetStateIndex(mouseState_)))];
    sprite.uv1 = uv1;
    sprite.uv2 = uv2;
}

const std::string& UIWidget::GetFontAnimation(int32_t index) const
{
    // Reading clamps the index so that there is always a string to refer to; writing ignores an
    // index out of range.
    return fontAnims_[static_cast<size_t>(ClampSprite(index))];
}

void UIWidget::SetFontAnimation(int32_t index, const std::string& name)
{
    if (index < 0 || index >= kSpriteCount) return;
    fontAnims_[static_cast<size_t>(index)] = name;
    UpdateHasFontAnimations();
}

// Keeps a ready answer to whether any slot has a name, so it has to run after each change to
// fontAnims_.
void UIWidget::UpdateHasFontAnimations()
{
    hasFontAnims_ = std::any_of(fontAnims_.begin(), fontAnims_.end(), [](const std::string& n) { return !n.empty(); });
}

void UIWidget::SetSkinElement(UISkinElement* element)
{
    // The widget owns its skin element. Without this test, setting the same one again would
    // destroy it and keep the pointer.
    if (element == skinElement_) return;
    links::DestroySkinElement(skinElement_);
    skinElement_ = element;
}

void UIWidget::SetShader(Shader* shader, bool owned)
{
    // An owned shader is deleted only when another replaces it. Passing the same pointer changes
    // just who owns it.
    if (shaderOwned_ && shader_ != shader) delete shader_;
    shader_ = shader;
    shaderOwned_ = owned;
}

UISkinElement* UIWidget::MakeSkinElement(const std::string& name)
{
    return links::MakeSkinElement(name);
}

std::string UIWidget::GetSkinElementName(const UISkinElement* element)
{
    return links::SkinElementName(element);
}

// ---- Text -------------------------------------------------------------------------------------------

void UIWidget::UpdateTextArea()
{
    textField_.SetOwner(this);
    // The field keeps its own copy of the rectangle, so this has to follow a change of screenPos_
    // or size_, as SetPosition and SetSize do.
    textField_.SetArea(screenPos_, size_);
}

void UIWidget::SetTextColor(float r, float g, float b, float a)
{
    textField_.SetColor(num::MakeColorARGB(r, g, b, a));
}

void UIWidget::SetTextColorPacked(num::ColorARGB colour)
{
    textField_.SetColor(colour);
}

void UIWidget::SetFont(const std::string& name)
{
    textField_.SetFont(name);
}

const std::string& UIWidget::GetFontName() const
{
    return textField_.GetFontName();
}

void UIWidget::SetHJust(const std::string& word)
{
    textField_.SetHJust(word);
}

void UIWidget::SetVJust(const std::string& word)
{
    textField_.SetVJust(word);
}

void UIWidget::SetFontScale(float scale)
{
    textField_.SetFontScale(scale);
}

float UIWidget::GetFontScale() const
{
    return textField_.GetFontScale();
}

void UIWidget::SetCanEdit(bool canEdit, bool multiline)
{
    textField_.SetEditable(canEdit);
    textField_.SetMultiLineEditable(multiline);
}

std::string UIWidget::GetText() const
{
    return num::ToString(textField_.GetText());
}

std::string UIWidget::GetSourceText() const
{
    return num::ToString(textField_.GetSourceText());
}

void UIWidget::SetTextFormat(const char* format, ...)
{
    if (!format) return;
    // Text beyond 1023 characters is cut off. The result goes through SetText, so autofit applies
    // to it.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    SetText(std::string(buffer));
}

// ---- Events ---------------------------------------------------------------------------------------------

bool UIWidget::SetEvent(int32_t event, const EventDelegate& delegate)
{
    if (!ValidEvent(event)) {
        LOG_MSG(MSG_ERROR) << "Event number " << event << " out of range for widget " << name_;
        return false;
    }
    eventDelegates_[static_cast<size_t>(event)] = delegate;
    return true;
}

const UIWidget::EventDelegate& UIWidget::GetEventDelegate(int32_t event) const
{
    // An empty delegate that lives on, so a reference can be returned for a number out of range.
    static const EventDelegate kNone;
    return ValidEvent(event) ? eventDelegates_[static_cast<size_t>(event)] : kNone;
}

void UIWidget::ClearEvents(bool recursive)
{
    // Clears the delegates only; the texts in eventStrings_ stay.
    eventDelegates_.fill(EventDelegate{});
    if (!recursive) return;
    for (auto& entry : *this) {
        if (entry.item) entry.item->ClearEvents(true);
    }
}

const std::string& UIWidget::GetEventString(int32_t event) const
{
    static const std::string kEmpty;
    return ValidEvent(event) ? eventStrings_[static_cast<size_t>(event)] : kEmpty;
}

bool UIWidget::SetEventString(int32_t event, const std::string& text)
{
    // Fails without a log message, unlike SetEvent.
    if (!ValidEvent(event)) return false;
    eventStrings_[static_cast<size_t>(event)] = text;
    return true;
}

// ---- Timed steps and user data ------------------------------------------------------------------------------

void UIWidget::AddMover(UIMover* step)
{
    if (!step) return;
    // From here on the widget owns the step, and DeleteMovers deletes it.
    movers_.push_back(step);
    animated_ = true;
}

void UIWidget::StopMovers()
{
    // Marks the steps and removes none, so the list keeps its entries.
    for (UIMover* step : movers_) step->MarkDone();
}

void UIWidget::DeleteMovers()
{
    // The list is emptied before the first delete, so a step's destructor that looks at the widget
    // finds no half-deleted steps.
    std::vector<UIMover*> old;
    old.swap(movers_);
    for (UIMover* step : old) delete step;
}

bool UIWidget::HasActiveMovers() const
{
    return std::any_of(movers_.begin(), movers_.end(), [](const UIMover* step) { return step->BlocksInput(); });
}

void UIWidget::SetUserData(void* data, UserDataRelease release)
{
    // Setting the same pointer again must not release it. The old data goes through the old
    // release function, which is why release_ is replaced only afterwards; userDataOwned_ is not
    // changed here.
    if (userData_ && userDataOwned_ && userData_ != data) {
        if (userDataRelease_) userDataRelease_(userData_);
        else std::free(userData_);
    }
    userData_ = data;
    userDataRelease_ = release;
}

}  // namespace ui
