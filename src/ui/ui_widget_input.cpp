// Widget input: hit tests (rectangle, cache rectangle, alpha masks), the pointer handlers and
// the mouse states they set, event firing (bound delegate and the manager's notification, else
// the event string through the developer console), the font animations tied to events, the
// over and click sounds, dragging and the keyboard navigation along the Next links.
//
// Delegates and console commands may change the tree or delete the widget that fires them: every
// handler keeps the widget's alive flag across such calls and returns at once when it falls.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "audio/base_audio.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using walk::ChildRef;
using walk::ManagerOf;
using walk::SnapshotChildren;

// Fallback names for PlayUISound, used when a widget's own sound name is empty: this one for a
// left release in ReleaseLeft, the next for the over sound in FirePendingMouseOver.
constexpr const char* kDefaultClickSound = "button_press";
constexpr const char* kDefaultOverSound = "button_over";


using Alive = std::shared_ptr<const bool>;


// Offers a call to the children from the last to the first (the topmost drawn first) and stops
// at the first that answers true. True when a child took it, or when the parent itself was
// deleted meanwhile (the caller must then return at once without touching it).
template <typename Call>
bool OfferToChildrenTopFirst(UIWidget& parent, const Alive& parentAlive, Call&& call)
{
    // The walk runs over a snapshot because a call may add, remove or delete children, which would
    // upset a loop over the live list. Each entry carries its own alive flag, so a child deleted
    // by an earlier call is skipped.
    const std::vector<ChildRef> children = SnapshotChildren(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*parentAlive) return true;
        if (!*it->alive) continue;
        if (call(*it->widget)) return true;
    }
    // The last call may have deleted the parent too. A plain false here would send the caller on
    // to its own members.
    return !*parentAlive;
}

void PlayUISound(const std::string& name, const char* fallback)
{
    audio::Audio::Get().PlaySound(name.empty() ? std::string(fallback) : name, 1.0f, 0.0f);
}

// The name before any "[parameters]" part of an animation's text.
std::string AnimationName(const std::string& text)
{
    // "pulse[0.5]" gives "pulse", and a text without a bracket comes back whole.
    const size_t bracket = text.find('[');
    return bracket == std::string::npos ? text : text.substr(0, bracket);
}

// For RefreshMouseOver, which runs without a pointer event and so gets no point passed in. It
// reads pointer 0.
math::Vec2 CurrentMousePosition()
{
    return input::Mouse::GetInstance().GetCursorPos(0);
}

}  // namespace

// ---- Hit tests ------------------------------------------------------------------------------------

bool UIWidget::HitTest(const math::Vec2& point)
{
    math::Vec2 minimum = screenPos_;
    math::Vec2 maximum = screenPos_ + size_;
    if (drawFromCache_) {
        // A widget whose cache rectangle is empty is not drawn, so it is not hit either.
        if (!cacheRectValid_) return false;
        // The cache rectangle is held in fractions of the size: x and y give the near corner, z
        // and w the far one. At position (0.2, 0.2) with size (0.4, 0.2), a rectangle of (0.25, 0,
        // 0.75, 1) leaves (0.3, 0.2) to (0.5, 0.4) open to hits.
        minimum = screenPos_ + math::Vec2(size_.x * cacheRect_.x, size_.y * cacheRect_.y);
        maximum = screenPos_ + math::Vec2(size_.x * cacheRect_.z, size_.y * cacheRect_.w);
    }
    // All four edges count as inside, so a point on the border shared by two neighbours hits both
    // and the order of the walk decides between them.
    if (point.x < minimum.x || point.y < minimum.y || point.x > maximum.x || point.y > maximum.y) return false;
    if (!useMask_) return true;

    // The mask follows the image of the current mouse state, so the answer can change when the
    // state does. Handlers that need a hit from before a state change must take it first. Without
    // a mask here the off image's mask is tried, and without that one the rectangle decides.
    const UISprite& current = GetSprite(GetStateIndex(mouseState_));
    if (current.HasImage() && current.GetHitMask()) return current.HitTestMask(point, false, 0.0f);
    if (mouseState_ == 0) return true;
    const UISprite& off = sprites_[0];
    if (off.HasImage() && off.GetHitMask()) return off.HitTestMask(point, false, 0.0f);
    return true;
}

// Children are asked even when this widget is hidden or missed, as a child may lie outside its
// parent's rectangle. No state changes and no event fires.
bool UIWidget::HitTestDrawable(const math::Vec2& point)
{
    if (visible_ && HitTest(point) && HasDrawableImage()) return true;
    for (auto& entry : *this) {
        if (entry.item && entry.item->HitTestDrawable(point)) return true;
    }
    return false;
}

// blockAll_ settles it first. clickThru_ then cancels left click and release handlers, strings and
// delegates alike, but an editable text or a cursor of its own still makes the widget clickable.
bool UIWidget::IsClickable()
{
    if (blockAll_) return true;
    if (!clickThru_ && (!eventStrings_[EVENT_LMB_CLICK].empty() || !eventStrings_[EVENT_LMB_RELEASE].empty())) {
        return true;
    }
    if (textField_.IsEditable()) return true;
    if (!cursor_.empty()) return true;
    return !clickThru_ &&
           (eventDelegates_[EVENT_LMB_CLICK].IsBound() || eventDelegates_[EVENT_LMB_RELEASE].IsBound());
}

// ---- Events --------------------------------------------------------------------------------------

bool UIWidget::FireEvent(int32_t event)
{
    // The event indexes the delegate and string arrays below, so a number out of range is turned
    // away first. The result tells whether something reacted: a bound delegate, a non-empty
    // command, a navigation link or the release that Enter stands for.
    if (event < 0 || event >= EVENT_COUNT) return false;
    const Alive alive = GetAliveFlag();
    bool handled = false;
    // A copy: the callee may rebind or clear the delegate, or delete the widget.
    const EventDelegate delegate = eventDelegates_[static_cast<size_t>(event)];
    // A bound delegate replaces the built-in reaction: neither the event string nor the key
    // handling in the switch runs for it.
    if (delegate.IsBound()) {
        if (delegate.function) delegate.function(delegate.object, event, this);
        if (!*alive) return true;
        // The manager's listeners are told after the delegate, and just for events that a delegate
        // took. They may delete the widget as well, hence the second alive test.
        if (UIManager* manager = ManagerOf(*this)) {
            if (num::NotifyEvent<UIWidget>* notify = manager->GetEventNotify(event)) notify->Fire(this);
        }
        if (!*alive) return true;
        handled = true;
    } else {
        switch (event) {
        case EVENT_TEXT_ENTER:
            // Enter acts as a left release at the centre: only a widget pressed before reacts.
            handled = OnMouseUp(screenPos_ + size_ * 0.5f, 0);
            break;
        case EVENT_LEFT_KEY:
        case EVENT_RIGHT_KEY:
        case EVENT_TAB_KEY: {
            // Left follows backLink_, while right and Tab follow next_. The name is copied because
            // the calls below may delete this widget.
            const std::string link = event == EVENT_LEFT_KEY ? backLink_ : next_;
            if (link.empty()) break;
            // A link that names no widget still uses up the key.
            handled = true;
            // The search starts at the root, so a link may lead out of this widget's own branch.
            UIWidget* target = GetRoot()->FindChild(link);
            if (!target) break;
            const Alive targetAlive = target->GetAliveFlag();
            if (UIManager* manager = ManagerOf(*this)) {
                manager->SetNavigationWidget(target);
                if (target->textField_.IsEditable()) manager->SetTextFocus(target);
            }
            // Both flags are tested after each step, since what follows touches this widget and
            // the target in turn.
            if (!*alive || !*targetAlive) return true;
            // The leave events of the old place go out before the enter events of the new one.
            // Each fires just where a pending mark is set.
            FirePendingMouseOff();
            if (!*alive || !*targetAlive) return true;
            target->FirePendingMouseOver();
            if (!*alive || !*targetAlive) return true;
            target->textField_.SelectAll();
            break;
        }
        default: {
            // A copy again: the command may delete the widget that holds the text.
            const std::string command = eventStrings_[static_cast<size_t>(event)];
            if (!command.empty()) {
                app::GetConsole().Execute(command);
                handled = true;
            }
            break;
        }
        }
        // The command, or the release behind Enter, may have deleted the widget. The local result
        // is still valid, the members are not.
        if (!*alive) return handled;
    }
    // Reached for unhandled events too, so the font animation and OnEvent follow an event that
    // nobody took.
    ApplyEventFontAnimation(event);
    OnEvent(event, handled);
    return handled;
}

void UIWidget::ApplyEventFontAnimation(int32_t event)
{
    if (!hasFontAnims_) return;
    std::string name;
    switch (event) {
    // In the pointer handlers a release fires on a hit, so the pointer is still on the widget and
    // the font goes back to its over animation, not to the off one.
    case EVENT_MOUSE_OVER:
    case EVENT_LMB_RELEASE:
    case EVENT_RMB_RELEASE:
        name = fontAnims_[kStateOver];
        break;
    case EVENT_MOUSE_OFF:
        name = fontAnims_[kStateOff];
        break;
    case EVENT_LMB_CLICK:
    case EVENT_RMB_CLICK:
        name = fontAnims_[kStateClick];
        break;
    default:
        break;
    }
    // Events without an animation, the default case included, end a one-shot animation and
    // otherwise leave the text field alone.
    if (name.empty()) {
        if (textField_.HasOneShotAnimation()) textField_.ClearAnimations(true);
        return;
    }
    // An animation already queued is not restarted.
    if (textField_.FindAnimation(AnimationName(name))) return;
    // The old one-shot has to go before the new animation is added, or the clearing could take the
    // new one with it.
    if (textField_.HasOneShotAnimation()) textField_.ClearAnimations(true);
    textField_.AddAnimationSpec(name);
}

// The variant that fires at once. An unchanged state fires nothing, which keeps repeated refreshes
// quiet, and the click state has no event here. The new state is stored before the event so that
// its handler sees it. The pointer handlers use SetMouseStateRaw instead and leave the events to
// other steps.
void UIWidget::SetMouseState(int32_t state)
{
    if (state == mouseState_) return;
    SetMouseStateRaw(state);
    if (state == kStateOff) FireEvent(EVENT_MOUSE_OFF);
    else if (state == kStateOver) FireEvent(EVENT_MOUSE_OVER);
}

// Brings the over state up to date when the pointer itself has not moved. With covered set, a hit
// counts just for a held widget: hit, covered and not held gives the off state. The flag goes to
// the children unchanged and their answers are not used.
bool UIWidget::RefreshMouseOver(bool covered)
{
    // A hidden or inactive widget keeps its state, and its whole branch is skipped.
    if (!visible_ || !active_) return false;
    const Alive alive = GetAliveFlag();
    const bool hit = HitTest(CurrentMousePosition());
    SetMouseState(hit && (!covered || held_) ? kStateOver : kStateOff);
    if (!*alive) return false;
    const std::vector<ChildRef> children = SnapshotChildren(*this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*it->alive) continue;
        it->widget->RefreshMouseOver(covered);
        if (!*alive) return false;
    }
    // The hit was taken before any event ran, so a handler that moves the widget does not change
    // this answer.
    return blockAll_ && hit;
}

// Second half of a pointer move: OnMouseMove sets the marks through the tree without firing, then
// this call and FirePendingMouseOver send the events. The widget fires before its children here,
// the reverse of the press and release handlers.
bool UIWidget::FirePendingMouseOff()
{
    const Alive alive = GetAliveFlag();
    bool answer = false;
    if (leavePending_) {
        const bool handled = FireEvent(EVENT_MOUSE_OFF);
        if (!*alive) return true;
        // A click-through widget gets its event but does not claim it.
        answer = clickThru_ ? false : handled;
    }
    // The children are asked even when this widget has already claimed the event. The first child
    // to answer true ends the walk for its siblings beneath.
    if (OfferToChildrenTopFirst(*this, alive, [](UIWidget& child) { return child.FirePendingMouseOff(); })) {
        return true;
    }
    return answer;
}

bool UIWidget::FirePendingMouseOver()
{
    const Alive alive = GetAliveFlag();
    // The tip depends on the pointer being inside, not on a fresh entry, so it is set again on
    // each call. A child visited later replaces the tip of its parent.
    if (mouseInside_ && !tip_.empty() && visible_) {
        if (UIManager* manager = ManagerOf(*this)) {
            manager->SetCurrentTipId(tip_);
            manager->SetTipOwner(this);
        }
    }
    bool answer = false;
    if (enterPending_) {
        const bool handled = FireEvent(EVENT_MOUSE_OVER);
        if (!*alive) return true;
        // An over image is reason enough to react, even where no handler took the event. A
        // click-through widget plays the sound too but leaves the answer false.
        if (handled || SpriteShows(sprites_[kStateOver])) {
            if (!clickThru_) answer = true;
            if (playSoundEvent_ && !disableOverSound_) PlayUISound(overSound_, kDefaultOverSound);
        }
    }
    if (OfferToChildrenTopFirst(*this, alive, [](UIWidget& child) { return child.FirePendingMouseOver(); })) {
        return true;
    }
    return answer;
}

// ---- Pointer handlers --------------------------------------------------------------------------

bool UIWidget::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    if (!active_ || !visible_) return false;
    // Both tests come before the state changes, so they use the same image's mask and differ by
    // the point alone.
    const bool was = HitTest(previous);
    const bool now = HitTest(point);
    const int32_t old = mouseState_;
    // The states rise from off (0) over over (1) to click (2). Taking the larger keeps a pressed
    // look while the pointer moves inside: max(2, 1) stays 2, and max(0, 1) becomes 1.
    SetMouseStateRaw(now ? std::max(mouseState_, static_cast<int32_t>(kStateOver)) : kStateOff);
    mouseInside_ = now;
    ClearPendingMarks();
    // The points catch a pointer that crossed the edge. The states catch a widget that moved or
    // changed under it: with both points inside but an old state of off, the widget still gets its
    // enter mark.
    if ((was && !now) || (old == kStateOver && mouseState_ == kStateOff)) {
        leavePending_ = true;
    } else if ((!was && now) || (old == kStateOff && mouseState_ == kStateOver)) {
        enterPending_ = true;
    }
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnMouseMove(previous, point); })) {
        return true;
    }
    return now && blockAll_;
}

// Sets mouseInside_ on hit widgets that have a tip, which is what FirePendingMouseOver looks for.
// All children are visited in list order and their answers are ignored, so one of them cannot keep
// the others from being marked.
bool UIWidget::OnHover(const math::Vec2& point)
{
    if (!active_ || !visible_ || !HitTest(point)) return false;
    const Alive alive = GetAliveFlag();
    for (const ChildRef& child : SnapshotChildren(*this)) {
        if (!*child.alive) continue;
        child.widget->OnHover(point);
        if (!*alive) return true;
    }
    if (tip_.empty()) return blockAll_;
    mouseInside_ = true;
    return true;
}

namespace {

// The left press for a pointer: recorded in its pressed list, caret placed, event 8.
bool PressLeft(UIWidget& widget, const math::Vec2& point, int32_t pointer, bool& handled)
{
    // The press is recorded before the event goes out, because the handler may delete the widget.
    // ReleaseLeft later reacts just to widgets on this list.
    if (UIManager* manager = ManagerOf(widget)) manager->AddPressedWidget(&widget, pointer);
    if (widget.GetTextField().IsEditable()) widget.GetTextField().SetCaretAtPoint(point);
    // The event comes last, as the widget may be gone once it returns. The caller tests its own
    // alive flag.
    handled = widget.FireEvent(UIWidget::EVENT_LMB_CLICK);
    return true;
}

}  // namespace

bool UIWidget::OnMousePress(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    // A widget with active movers takes no press, and neither do its children, but it still
    // shields what lies beneath when blockAll_ is set.
    if (HasActiveMovers()) return blockAll_ && HitTest(point);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnMousePress(point, button); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    bool handled = false;
    // Button 0 goes through the pressed list under pointer 0. Any other button counts as a right
    // click and leaves no record.
    if (button == 0) PressLeft(*this, point, 0, handled);
    else handled = FireEvent(EVENT_RMB_CLICK);
    if (!*alive) return true;
    // A click-through widget handles the press and still lets it pass on, unless blockAll_ is set
    // as well. Load clears blockAll_ for click-through widgets.
    if (handled) return clickThru_ ? blockAll_ : true;
    return blockAll_;
}

// Like a left press in OnMousePress, but recorded under the given pointer, so a release by one
// pointer does not complete the press of another.
bool UIWidget::OnPointerPress(const math::Vec2& point, int32_t pointer)
{
    if (!active_ || !visible_) return false;
    if (HasActiveMovers()) return blockAll_ && HitTest(point);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive,
                                [&](UIWidget& child) { return child.OnPointerPress(point, pointer); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    bool handled = false;
    PressLeft(*this, point, pointer, handled);
    if (!*alive) return true;
    if (handled) return clickThru_ ? blockAll_ : true;
    return blockAll_;
}

bool UIWidget::OnDoubleClick(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    if (HasActiveMovers()) return blockAll_ && HitTest(point);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive,
                                [&](UIWidget& child) { return child.OnDoubleClick(point, button); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    const bool handled = FireEvent(button == 0 ? EVENT_LMB_DBL_CLICK : EVENT_RMB_DBL_CLICK);
    if (!*alive) return true;
    if (handled && !clickThru_) return true;
    // Reached when the event was not handled or the widget is click-through. The hit is tested
    // afresh because the handler may have moved the widget.
    SetMouseStateRaw(HitTest(point) ? std::max(mouseState_, static_cast<int32_t>(kStateOver)) : kStateOff);
    return blockAll_;
}

namespace {

// The left release for a pointer; only a widget in that pointer's pressed list reacts.
bool ReleaseLeft(UIWidget& widget, int32_t pointer, const Alive& alive)
{
    // A press on one widget released over another does nothing: the second was not pressed by this
    // pointer and answers false.
    UIManager* manager = ManagerOf(widget);
    if (!manager || !manager->WasPressed(&widget, pointer)) return false;
    UITextField& field = widget.GetTextField();
    const bool editable = field.IsEditable();
    // Focus is requested just when another field has it, so clicking within the focused field does
    // not set it again.
    if (editable && manager->GetFocusedTextField() != &field) manager->SetTextFocus(&widget);
    if (!*alive) return true;
    manager->SetFocusWidget(&widget);
    if (!*alive) return true;
    // The sound needs a release handler to go with it. It plays before the event, since the widget
    // and its sound name may be gone afterwards.
    const bool hasReleaseHandler = !widget.GetEventString(UIWidget::EVENT_LMB_RELEASE).empty() ||
                                   widget.GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound();
    if (hasReleaseHandler && widget.GetPlaySoundEvent() && !widget.GetDisableClickSound()) {
        PlayUISound(widget.GetClickSound(), kDefaultClickSound);
    }
    const bool handled = widget.FireEvent(UIWidget::EVENT_LMB_RELEASE);
    if (!*alive) return true;
    // Editable and draggable widgets claim the release even without a handler.
    return widget.GetBlockAll() || (handled && !widget.GetClickThru()) || editable || widget.GetCanDrag();
}

}  // namespace

bool UIWidget::OnMouseUp(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    // Taken before the state changes, since the mask can depend on it, and kept for use after the
    // children have run.
    const bool hit = HitTest(point);
    if (HasActiveMovers()) return blockAll_ && hit;
    // Ends the click look without firing over or off events. It comes before the children, so the
    // state is right even when one of them takes the release.
    SetMouseStateRaw(hit ? kStateOver : kStateOff);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnMouseUp(point, button); })) {
        return true;
    }
    if (!hit) return false;
    if (button == 0) return ReleaseLeft(*this, 0, alive);
    // A right release needs no recorded press, unlike the left one.
    const bool handled = FireEvent(EVENT_RMB_RELEASE);
    if (!*alive) return true;
    return blockAll_ || (handled && !clickThru_);
}

bool UIWidget::OnPointerRelease(const math::Vec2& point, int32_t pointer)
{
    if (!active_ || !visible_) return false;
    const bool hit = HitTest(point);
    if (HasActiveMovers()) return blockAll_ && hit;
    SetMouseStateRaw(hit ? kStateOver : kStateOff);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive,
                                [&](UIWidget& child) { return child.OnPointerRelease(point, pointer); })) {
        return true;
    }
    if (!hit) return false;
    return ReleaseLeft(*this, pointer, alive);
}

bool UIWidget::OnMouseHeld(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    const bool hit = HitTest(point);
    if (HasActiveMovers()) return blockAll_ && hit;
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnMouseHeld(point, button); })) {
        return true;
    }
    UIManager* manager = ManagerOf(*this);
    // The click image appears while pointer 0's press is still on record and the pointer is over
    // the widget. No event fires, and the button number is just handed on to the children.
    if (sprites_[kStateClick].HasImage() && hit && manager && manager->WasPressed(this, 0)) {
        SetMouseStateRaw(std::max(mouseState_, static_cast<int32_t>(kStateClick)));
        return true;
    }
    return blockAll_ && hit;
}

bool UIWidget::OnMouseRepeat(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive,
                                [&](UIWidget& child) { return child.OnMouseRepeat(point, button); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    const bool handled = FireEvent(button == 0 ? EVENT_LMB_REPEAT : EVENT_RMB_REPEAT);
    if (!*alive) return true;
    if (handled && !clickThru_) return true;
    // With nobody claiming the repeat, a widget that has a click image shows it and takes the
    // input.
    if (sprites_[kStateClick].HasImage()) {
        // Straight to the click image, without a fade.
        prevMouseState_ = mouseState_;
        mouseState_ = kStateClick;
        stateFade_.remaining = -1.0f;
        return true;
    }
    return false;
}

bool UIWidget::OnLongPress(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnLongPress(point, button); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    const bool handled = FireEvent(button == 0 ? EVENT_LMB_LONG_PRESS : EVENT_RMB_LONG_PRESS);
    if (!*alive) return true;
    return (handled && !clickThru_) || blockAll_;
}

bool UIWidget::OnMouseWheel(float delta, const math::Vec2& point)
{
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnMouseWheel(delta, point); })) {
        return true;
    }
    // No event fires for the wheel here: the widget can just shield what lies beneath it. A
    // click-through widget does not, even with blockAll_ set.
    return HitTest(point) && !clickThru_ ? blockAll_ : false;
}

bool UIWidget::OnDrag(const math::Vec2& previous, const math::Vec2& point)
{
    if (!active_ || !visible_) return false;
    UIManager* manager = ManagerOf(*this);
    // The widget being dragged keeps following when the pointer outruns its rectangle and the
    // previous point no longer hits it.
    const bool isDragWidget = manager && manager->GetDragWidget() == this;
    // A draggable widget takes the drag before its children are asked, unlike presses and
    // releases.
    if ((HitTest(previous) || isDragWidget) && canDrag_) {
        // The pointer holds the widget a tenth of its size in from its top-left corner.
        const math::Vec2 parentPos = parent_ ? parent_->GetScreenPosition() : math::Vec2(0.0f, 0.0f);
        // With the pointer at 0.5, the parent at 0.1 and a size of 0.2, the new position is 0.5 -
        // 0.1 - 0.02 = 0.38 on that axis. That puts the corner at 0.48 on screen, a little before
        // the pointer.
        SetPosition(point - parentPos - size_ * 0.1f);
        if (manager) {
            manager->SetFocusWidget(this);
            manager->BeginDrag(this);
        }
        return true;
    }
    if (manager && !manager->GetDragWidget()) manager->SetFocusWidget(this);
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive, [&](UIWidget& child) { return child.OnDrag(previous, point); })) {
        return true;
    }
    return blockAll_ && HitTest(point);
}

bool UIWidget::OnDrop(const math::Vec2& dropPosition, int32_t pointer, UIWidget* dragged)
{
    if (!active_ || !visible_) return false;
    // The hit test uses the pointer's current position. dropPosition and dragged are just handed
    // on to the children. A pointer without a state drops nothing.
    const input::MouseState* state = input::Mouse::GetInstance().GetState(pointer);
    // Tested before the children, so a child that reaches outside this widget's rectangle gets no
    // drop there.
    if (!state || !HitTest(state->position)) return false;
    const Alive alive = GetAliveFlag();
    if (OfferToChildrenTopFirst(*this, alive,
                                [&](UIWidget& child) { return child.OnDrop(dropPosition, pointer, dragged); })) {
        return true;
    }
    return blockAll_;
}

}  // namespace ui
