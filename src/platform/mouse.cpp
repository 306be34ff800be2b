/*
 * Turns raw pointer input into stored per-mouse state and listener calls, and keeps a separate
 * small registry for gesture listeners and touch records. The On... entry points pass through
 * Prologue, which handles idle time and rejects unusable input, then change the state and send the
 * immediate event through Dispatch. Update runs once per frame, sorts the listeners if new ones
 * arrived, and derives hover, long press, held button and drag events from the state those entry
 * points left behind. Listeners may register or unregister in the middle of a dispatch, so the
 * list is walked by index and removal leaves a null entry.
 */
#include "platform/mouse.h"

#include <SDL_mouse.h>
#include <SDL_video.h>

#include <algorithm>

#include "core/log.h"
#include "platform/input_mode_lock.h"
#include "core/timer.h"

namespace input {

namespace {

using detail::ModeLock;
using detail::RunningTime;

float DistanceSquared(const math::Vec2& a, const math::Vec2& b)
{
    math::Vec2 d = a - b;
    return d.Dot(d);
}

float Distance(const math::Vec2& a, const math::Vec2& b)
{
    return (a - b).Length();
}

// Compared with a squared distance: about 0.0032 of the window, or 2.5 pixels at a width of 800.
constexpr float kIdleMoveSquared = 0.00001f;
constexpr float kDoublePressRadius = 0.05f;
// Largest movement between two consecutive updates that still counts as standing still.
constexpr float kStillRadius = 0.001f;
constexpr float kHoldRadiusPixels = 20.0f;

// Both atomics have constant initialisers, so a listener constructed during static initialisation
// elsewhere already finds valid values.
std::atomic<int32_t> g_nextCreationNumber{0};
std::atomic<uint32_t> g_screenWidth{Mouse::kReferenceScreenWidth};

// Converts 20 pixels to normalised units: width 800 gives 0.025, width 1600 gives 0.0125. A stored
// width of 0 falls back to the reference width, which avoids a division by zero.
float DefaultHoldRadius()
{
    const uint32_t width = g_screenWidth.load();
    return kHoldRadiusPixels * (1.0f / static_cast<float>(width ? width : Mouse::kReferenceScreenWidth));
}

} // namespace

// ---- Records -----------------------------------------------------------------------------

void GestureEvent::Clear()
{
    code = 0;
    changed = false;
    down = false;
    time = 0.0f;
    aux = 0.0f;
    holdTime = -1.0f;
    pressPosition = math::Vec2(0.0f, 0.0f);
}

void GestureEvent::SetDown(bool isDown, float atTime)
{
    if (isDown == down) {
        changed = false;
        return;
    }
    changed = true;
    time = atTime;
    down = isDown;
}

MouseState::MouseState()
{
    for (int32_t b = 0; b < Mouse::kButtonCount; ++b) buttons[b].code = b;
}

// ---- Listener ----------------------------------------------------------------------------

MouseListener::MouseListener()
{
    creationNumber_ = g_nextCreationNumber.fetch_add(1);
    mouse_ = &Mouse::GetInstance();
    mouse_->AddListener(this);
}

MouseListener::~MouseListener()
{
    // Null once the mouse has been destroyed, in which case there is no list left to leave.
    if (mouse_) mouse_->RemoveListener(this);
}

// ---- Mouse -------------------------------------------------------------------------------

Mouse& Mouse::GetInstance()
{
    static Mouse mouse;
    return mouse;
}

Mouse::Mouse()
{
    ResetState();
}

Mouse::~Mouse()
{
    // Listeners that outlive the mouse must not call back into it from their destructors.
    for (MouseListener* l : listeners_) {
        if (l) l->mouse_ = nullptr;
    }
}

// Restores settings and states only; listeners, capture, queries and the thread-safe flag are left
// to the caller.
void Mouse::ResetState()
{
    hoverDelay_ = 0.2f;
    holdRadius_ = DefaultHoldRadius();
    holdRadiusChosen_ = false;
    holdDelay_ = 1.0f;
    doublePressTime_ = -1.0f;
    dragDistance_ = 0.001f;
    idleTime_ = 0.0f;
    // Far outside 0..1, so the first real move is bound to count as activity.
    idlePosition_ = math::Vec2(-9999.0f, -9999.0f);
    for (MouseState& s : states_) s = MouseState();
}

void Mouse::SetScreenWidthForDefaults(uint32_t width)
{
    // Stored before GetInstance, so if this call creates the mouse, its constructor already
    // computes the radius from the new width.
    g_screenWidth.store(width);
    Mouse& mouse = GetInstance();
    ModeLock guard(mouse.threadSafe_, mouse.lock_);
    if (!mouse.holdRadiusChosen_) mouse.holdRadius_ = DefaultHoldRadius();
}

bool Mouse::DeviceUsable() const
{
    return deviceQuery_ && deviceQuery_();
}

// Common gate of the entry points. Idle time is updated first, so input counts as activity even
// when the event is then dropped for lack of a device or for a bad id. The lock is released before
// the device query runs, and callers take it again for their own work.
bool Mouse::Prologue(bool resetsIdle, const math::Vec2* movedTo, int32_t mouseId, const char* where)
{
    {
        ModeLock guard(threadSafe_, lock_);
        if (movedTo) {
            // Jitter of the pointer does not count as activity.
            if (DistanceSquared(*movedTo, idlePosition_) >= kIdleMoveSquared) {
                // The reference position moves only on a reset, so slow drift adds up. Two steps
                // of 0.002 in one direction: the first gives 0.000004 and is ignored, the second
                // gives 0.000016 from the same reference and resets the timer.
                idleTime_ = 0.0f;
                idlePosition_ = *movedTo;
            }
        } else if (resetsIdle) {
            idleTime_ = 0.0f;
        }
    }
    if (!DeviceUsable()) return false;
    if (mouseId < 0 || mouseId >= kMaxMice) {
        LOG_MSG(MSG_ERROR) << "MouseID out of range (" << where << ", id " << mouseId << ")";
        return false;
    }
    return true;
}

// Calls first for mouse 0 only and second for every id, skipping empty, disabled and non-captured
// entries. The size and the capture are read again on each pass, so a listener appended during the
// walk still gets this event, and a capture set by one listener applies to those after it.
template <typename First, typename Second>
void Mouse::Dispatch(int32_t mouseId, First&& first, Second&& second)
{
    // By index over the live list: removal only empties an entry, and registration during
    // a dispatch fills an empty entry or appends.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        MouseListener* l = listeners_[i];
        if (!l || !l->enabled_ || (capture_ && l != capture_)) continue;
        if (mouseId == 0) {
            first(*l);
            // The first call may have removed the listener.
            if (listeners_[i] != l || !l->enabled_) continue;
        }
        second(*l);
    }
}

void Mouse::OnMouseMove(const math::Vec2& position, int32_t mouseId)
{
    if (!Prologue(false, &position, mouseId, "input::Mouse::OnMouseMove")) return;
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    // Copied before the overwrite, because listeners receive both positions.
    math::Vec2 old = s.position;
    s.position = position;
    Dispatch(
        mouseId, [&](MouseListener& l) { l.OnMouseMove(old, position); },
        [&](MouseListener& l) { l.OnMouseMoveById(mouseId, old, position); });
}

void Mouse::OnMousePress(int32_t button, int32_t mouseId)
{
    if (!Prologue(true, nullptr, mouseId, "input::Mouse::OnMousePress")) return;
    if (button < 0 || button >= kButtonCount) {
        LOG_MSG(MSG_ERROR) << "Mouse button out of range: " << button;
        return;
    }
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    GestureEvent& b = s.buttons[button];
    float now = RunningTime();
    // Must be read before SetDown replaces it with the time of this press.
    float previous = b.time;
    b.SetDown(true, now);
    // A press timed before the last one (a clock started over) is no second press.
    const float since = now - previous;
    // With a limit of 0.3, presses at 10.0 and 10.2 in the same spot make a double press. A third
    // at 10.4 is again a double press, since the time advances with each press while pressPosition
    // stays at the first one. The default limit of -1 can never be met.
    bool isDouble = since >= 0.0f && since <= doublePressTime_ && Distance(s.position, b.pressPosition) < kDoublePressRadius;
    if (isDouble) {
        math::Vec2 at = b.pressPosition;
        Dispatch(
            mouseId, [&](MouseListener& l) { l.OnMouseDoublePress(b, at); },
            [&](MouseListener& l) { l.OnMouseDoublePressById(mouseId, b, at); });
    } else {
        // Only a single press moves this point, so after a double press the hold radius is still
        // measured from the earlier press.
        b.pressPosition = s.position;
        Dispatch(
            mouseId, [&](MouseListener& l) { l.OnMousePress(b, s); },
            [&](MouseListener& l) { l.OnMousePressById(mouseId, b, s); });
    }
}

void Mouse::OnMouseRelease(int32_t button, int32_t mouseId)
{
    if (!Prologue(true, nullptr, mouseId, "input::Mouse::OnMouseRelease")) return;
    if (button < 0 || button >= kButtonCount) {
        LOG_MSG(MSG_ERROR) << "Mouse button out of range: " << button;
        return;
    }
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    GestureEvent& b = s.buttons[button];
    // With double presses on, the button keeps the time of its press, so the interval runs
    // from press to press.
    float t = doublePressTime_ > 0.0f ? b.time : RunningTime();
    b.SetDown(false, t);
    Dispatch(
        mouseId, [&](MouseListener& l) { l.OnMouseRelease(b, s); },
        [&](MouseListener& l) { l.OnMouseReleaseById(mouseId, b, s); });
}

void Mouse::OnMouseWheel(int32_t delta, int32_t mouseId)
{
    if (!Prologue(true, nullptr, mouseId, "input::Mouse::OnMouseWheel")) return;
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    // A delta of 0 is still sent, with direction 0.
    int32_t sign = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    Dispatch(
        mouseId, [&](MouseListener& l) { l.OnMouseWheel(sign, s); },
        [&](MouseListener& l) { l.OnMouseWheelById(mouseId, sign, s); });
}

void Mouse::OnMouseEnter(int32_t mouseId)
{
    if (!Prologue(true, nullptr, mouseId, "input::Mouse::OnMouseEnter")) return;
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    Dispatch(
        mouseId, [&](MouseListener& l) { l.OnMouseEnter(s); },
        [&](MouseListener& l) { l.OnMouseEnterById(mouseId, s); });
}

void Mouse::OnMouseLeave(int32_t mouseId)
{
    if (!Prologue(true, nullptr, mouseId, "input::Mouse::OnMouseLeave")) return;
    ModeLock guard(threadSafe_, lock_);
    MouseState& s = states_[mouseId];
    Dispatch(
        mouseId, [&](MouseListener& l) { l.OnMouseLeave(s); },
        [&](MouseListener& l) { l.OnMouseLeaveById(mouseId, s); });
}

bool Mouse::Update(float dt)
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ += dt;
    // Sorting waits until here for two reasons: the list may be in use when a listener registers,
    // and registration runs in the base constructor, where GetPriority would still resolve to the
    // base version. A priority that changes later has no effect on the order until another
    // registration sets the flag.
    if (listChanged_) {
        std::stable_sort(listeners_.begin(), listeners_.end(), &Mouse::CompareListeners);
        listChanged_ = false;
    }
    for (int32_t id = 0; id < kMaxMice; ++id) DispatchEvents(dt, id);
    return true;
}

void Mouse::DispatchEvents(float dt, int32_t mouseId)
{
    // Leaves the state untouched, so changed flags and the previous position carry over to the
    // next update with a usable device.
    if (!DeviceUsable()) return;
    MouseState& s = states_[mouseId];

    // Stillness and hover.
    if (Distance(s.position, s.previousPosition) < kStillRadius) {
        s.stillTime += dt;
        // Sent on every further still update, not once. With a delay of 0.2 and dt of 0.1, the
        // third still update is the first to send it.
        if (s.stillTime > hoverDelay_) {
            Dispatch(
                mouseId, [&](MouseListener& l) { l.OnMouseHover(s); },
                [&](MouseListener& l) { l.OnMouseHoverById(mouseId, s); });
        }
    } else {
        s.stillTime = 0.0f;
        // The flag still holds the result of the previous update, because dragging is evaluated
        // further down. The update that starts a drag therefore does not send this event for it.
        if (s.dragging) {
            math::Vec2 start = s.dragStart;
            Dispatch(
                mouseId, [&](MouseListener& l) { l.OnMouseHoverEnd(start, s); },
                [&](MouseListener& l) { l.OnMouseHoverEndById(mouseId, start, s); });
        }
    }

    // Long press: timed from the update after the press, cancelled until the next press once
    // the pointer leaves the hold radius.
    for (GestureEvent& b : s.buttons) {
        // A holdTime of -1 fails this test, so returning into the radius does not resume the
        // timing. With a delay of 1.0 and dt of 0.5, the update after the press sets 0, the next
        // two reach 0.5 and 1.0, and the fourth reaches 1.5 and sends. It then repeats on each
        // update while the button is held in place.
        if (b.down && b.holdTime >= 0.0f && Distance(s.position, b.pressPosition) < holdRadius_) {
            b.holdTime += dt;
            if (b.holdTime > holdDelay_) {
                Dispatch(
                    mouseId, [&](MouseListener& l) { l.OnMouseLongPress(b, s); },
                    [&](MouseListener& l) { l.OnMouseLongPressById(mouseId, b, s); });
            }
        } else {
            b.holdTime = -1.0f;
        }
        // Needs the changed flag, so this loop must run before the next one clears it.
        if (b.down && b.changed) b.holdTime = 0.0f;
    }

    // Held buttons.
    for (GestureEvent& b : s.buttons) {
        b.changed = false;
        if (b.down) {
            Dispatch(
                mouseId, [&](MouseListener& l) { l.OnMouseClick(b, s); },
                [&](MouseListener& l) { l.OnMouseClickById(mouseId, b, s); });
        }
    }

    // Dragging, left button only.
    if (s.buttons[0].down) {
        // The drag starts from the position at the first update that sees the button held, not
        // from the press itself. A press and release between two updates never arms a drag.
        if (!s.dragArmed) {
            s.dragArmed = true;
            s.dragging = false;
            s.dragStart = s.position;
        } else if (!s.dragging && DistanceSquared(s.position, s.dragStart) >= dragDistance_ * dragDistance_) {
            s.dragging = true;
        }
    } else if (s.dragArmed) {
        if (s.dragging) {
            math::Vec2 start = s.dragStart;
            Dispatch(
                mouseId, [&](MouseListener& l) { l.OnMouseDragEnd(start, s); },
                [&](MouseListener& l) { l.OnMouseDragEndById(mouseId, start, s); });
        }
        // Cleared after the dispatch, so listeners of the drag end still see dragging set in the
        // state.
        s.dragArmed = false;
        s.dragging = false;
    }

    // Must come last: the stillness test of the next update measures the movement since this
    // point.
    s.previousPosition = s.position;
}

bool Mouse::AdvanceTime(float dt)
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ += dt;
    return true;
}

void Mouse::ResetIdleTime(std::optional<math::Vec2> position)
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ = 0.0f;
    // Without this, the next move near the given position could count as activity because it is
    // far from the old reference.
    if (position) idlePosition_ = *position;
}

math::Vec2 Mouse::GetCursorPos(int32_t mouseId) const
{
    const MouseState* s = GetState(mouseId);
    if (!s) return math::Vec2();
    math::Vec2 p;
    // The system cursor is used for any valid id; the id selects only the stored position used as
    // fallback.
    if (cursorSource_ && cursorSource_(p)) {
        return math::Vec2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
    }
    return s->position;
}

int32_t Mouse::CountButtonsDown() const
{
    int32_t count = 0;
    for (const MouseState& s : states_) {
        for (const GestureEvent& b : s.buttons) {
            if (b.down) ++count;
        }
    }
    return count;
}

MouseState* Mouse::GetState(int32_t mouseId)
{
    return mouseId >= 0 && mouseId < kMaxMice ? &states_[mouseId] : nullptr;
}

const MouseState* Mouse::GetState(int32_t mouseId) const
{
    return mouseId >= 0 && mouseId < kMaxMice ? &states_[mouseId] : nullptr;
}

void Mouse::SetThreadSafe(bool on)
{
    if (on) {
        threadSafe_.store(true);
        return;
    }
    // Waits until any other thread holding the lock has left before the mode is switched off.
    std::lock_guard<std::recursive_mutex> wait(lock_);
    threadSafe_.store(false);
}

void Mouse::AddListener(MouseListener* listener)
{
    if (!listener) return;
    ModeLock guard(threadSafe_, lock_);
    if (FindListener(listener) >= 0) return;
    // Reusing emptied entries keeps the list from growing as listeners come and go, since removal
    // never shrinks it.
    auto empty = std::find(listeners_.begin(), listeners_.end(), nullptr);
    if (empty != listeners_.end()) {
        *empty = listener;
    } else {
        listeners_.push_back(listener);
    }
    listChanged_ = true;
}

void Mouse::RemoveListener(MouseListener* listener)
{
    if (!listener) return;
    ModeLock guard(threadSafe_, lock_);
    if (capture_ == listener) capture_ = nullptr;
    // The entry is only emptied: the list may be walked right now.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) *it = nullptr;
}

int32_t Mouse::FindListener(const MouseListener* listener) const
{
    // A search for null would otherwise match an emptied entry and return its index.
    if (!listener) return -1;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    return it == listeners_.end() ? -1 : static_cast<int32_t>(it - listeners_.begin());
}

bool Mouse::CompareListeners(const MouseListener* a, const MouseListener* b)
{
    // Two empty entries compare as equal, which the strict ordering required by the sort depends
    // on.
    if (!a || !b) return !a && b;
    int32_t pa = a->GetPriority();
    int32_t pb = b->GetPriority();
    if (pa != pb) return pa > pb;
    // Among equal priorities the newest goes first: priority 0 listeners numbered 2 and 7 are
    // served as 7, then 2.
    return a->creationNumber_ > b->creationNumber_;
}

void Mouse::ResetForTests()
{
    // Locks regardless of the mode. The last width given for the defaults survives, so the
    // restored hold radius follows it.
    std::lock_guard<std::recursive_mutex> wait(lock_);
    ResetState();
    threadSafe_.store(false);
    capture_ = nullptr;
    deviceQuery_ = nullptr;
    cursorSource_ = nullptr;
}

bool GetSystemCursorInWindow(SDL_Window* window, int& clientX, int& clientY)
{
    if (!window) return false;
    int gx = 0;
    int gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // Cursor at 500 and window at 420 gives 80. Values are negative or beyond the window size when
    // the cursor is outside it.
    clientX = gx - wx;
    clientY = gy - wy;
    return true;
}

// ---- Gestures ----------------------------------------------------------------------------

GestureListener::GestureListener()
{
    GestureManager::GetInstance().AddListener(this);
}

GestureListener::~GestureListener()
{
    GestureManager::GetInstance().RemoveListener(this);
}

GestureManager& GestureManager::GetInstance()
{
    // Never destroyed, so a listener that outlives static destruction can still unregister.
    static GestureManager* manager = new GestureManager();
    return *manager;
}

void GestureManager::AddListener(GestureListener* listener)
{
    if (!listener || FindListener(listener) >= 0) return;
    listeners_.push_back(listener);
}

// Erases at once and shifts later entries, unlike the mouse list, so indices from FindListener go
// stale. The manager takes no lock; callers must not change the list from several threads at the
// same time.
void GestureManager::RemoveListener(GestureListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

int32_t GestureManager::FindListener(const GestureListener* listener) const
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    return it == listeners_.end() ? -1 : static_cast<int32_t>(it - listeners_.begin());
}

void GestureManager::GetTouch(GestureEvent& record, int32_t n) const
{
    // The code does not identify every touch: touch 7 yields code 0 but its own down state and
    // position. The fields are written directly rather than through SetDown, so changed and time
    // are not updated.
    record.code = (n == 1 || n == 2) ? n : 0;
    if (n < 0 || n >= kTouchCount) {
        record.down = false;
        record.pressPosition = math::Vec2(0.0f, 0.0f);
        return;
    }
    record.down = touches_[n].active;
    record.pressPosition = math::Vec2(touches_[n].x, touches_[n].y);
}

// The pointer is writable and is the way into the private touch array. It stays valid because the
// array is a fixed member of a manager that is never destroyed.
GestureManager::Touch* GestureManager::GetTouchRecord(int32_t n)
{
    return n >= 0 && n < kTouchCount ? &touches_[n] : nullptr;
}

} // namespace input
