/*
 * Keeps the state of the keys below kKeyCount and passes changes on to registered listeners. Key
 * events go through ChangeKey, which drops repeats, records the new state and dispatches it;
 * characters go through OnChar. Update then ends the hits and reports held keys, so hits have to
 * be queried between the events and the next Update. The lock is recursive, which lets a listener
 * call back into the keyboard from inside a dispatch.
 */
#include "platform/keyboard.h"

#include <SDL_keyboard.h>

#include <algorithm>

#include "core/string_utils.h"
#include "core/timer.h"
#include "platform/input_mode_lock.h"

namespace input {

namespace {

using detail::ModeLock;
using detail::RunningTime;

} // namespace

// ---- Listener ----------------------------------------------------------------------------

KeyboardListener::KeyboardListener()
{
    // The first listener also creates the keyboard. The pointer is kept so that the keyboard's
    // destructor can clear it.
    keyboard_ = &Keyboard::GetInstance();
    keyboard_->AddListener(this);
}

KeyboardListener::~KeyboardListener()
{
    // Null when the keyboard went away first at process exit.
    if (keyboard_) keyboard_->RemoveListener(this);
}

// ---- Keyboard ----------------------------------------------------------------------------

Keyboard& Keyboard::GetInstance()
{
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard()
{
    for (uint32_t i = 0; i < kKeyCount; ++i) keys_[i].code = static_cast<int32_t>(i);
}

Keyboard::~Keyboard()
{
    for (KeyboardListener* l : listeners_) {
        if (l) l->keyboard_ = nullptr;
    }
}

bool Keyboard::IsKeyDown(uint32_t code) const
{
    return code < kKeyCount && keys_[code].down;
}

bool Keyboard::IsKeyHit(uint32_t code) const
{
    // The changed flag stays set until the next Update, so a hit lasts from the key event to that
    // call.
    return code < kKeyCount && keys_[code].down && keys_[code].changed;
}

KeyState* Keyboard::GetKey(uint32_t code)
{
    return code < kKeyCount ? &keys_[code] : nullptr;
}

template <typename Fn>
void Keyboard::Dispatch(Fn&& fn)
{
    // Counts nesting, since a callback may cause another dispatch; only the outermost one may
    // compact the list.
    ++dispatchDepth_;
    // By index over the live list: listeners added meanwhile are reached, removed ones are
    // null entries until the outermost dispatch ends.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        KeyboardListener* l = listeners_[i];
        if (l && l->enabled_ && (!capture_ || l == capture_)) fn(*l);
    }
    EndDispatch();
}

void Keyboard::EndDispatch()
{
    if (--dispatchDepth_ == 0 && needsCompact_) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
        needsCompact_ = false;
    }
}

void Keyboard::ChangeKey(uint32_t code, bool down, bool isInput)
{
    ModeLock guard(threadSafe_, lock_);
    // Done before the range check, so a key without a slot still counts as activity.
    if (isInput) idleTime_ = 0.0f;
    if (code >= kKeyCount) return;
    KeyState& key = keys_[code];
    // A repeat of a held key (or a key-up of a key that is not down) changes nothing, so a
    // hit seen this frame is not lost to an early repeat.
    if (key.down == down) return;
    // The state is stored before the callbacks, so a listener that queries the keyboard sees the
    // new one.
    key.down = down;
    key.changed = true;
    key.time = RunningTime();
    if (down) {
        Dispatch([&key](KeyboardListener& l) { l.OnKeyDown(key); });
    } else {
        Dispatch([&key](KeyboardListener& l) { l.OnKeyUp(key); });
    }
}

void Keyboard::OnKeyDown(uint32_t code)
{
    ChangeKey(code, true, true);
}

void Keyboard::OnKeyUp(uint32_t code)
{
    ChangeKey(code, false, true);
}

void Keyboard::OnChar(uint32_t code)
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ = 0.0f;
    // Control characters (backspace, tab, return) arrive as keys instead.
    if (code < 32) return;
    Dispatch([code](KeyboardListener& l) { l.OnChar(code); });
}

void Keyboard::OnText(const char* utf8)
{
    if (!utf8) return;
    std::u16string units = num::ToWString(utf8);
    for (char16_t unit : units) OnChar(unit);
}

void Keyboard::ReleaseAllKeys()
{
    ModeLock guard(threadSafe_, lock_);
    for (uint32_t i = 0; i < kKeyCount; ++i) {
        // Listeners hear OnKeyUp as for a real release, but isInput is false, so the idle time
        // runs on.
        if (keys_[i].down) ChangeKey(i, false, false);
    }
}

bool Keyboard::Update(float dt)
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ += dt;
    if (backgroundSleep_ && backgroundSleep_()) {
        // Keys held when the focus went away are released silently.
        for (KeyState& key : keys_) {
            key.down = false;
            key.changed = false;
        }
        return false;
    }
    for (KeyState& key : keys_) {
        // Cleared before the dispatch, so OnKeyHeld gets a key that is no longer marked as new.
        key.changed = false;
        if (key.down) Dispatch([&key](KeyboardListener& l) { l.OnKeyHeld(key); });
    }
    return true;
}

bool Keyboard::AdvanceTime(float dt)
{
    ModeLock guard(threadSafe_, lock_);
    // Only the idle time moves; hits stay as they are and no listener is called.
    idleTime_ += dt;
    return true;
}

void Keyboard::ResetIdleTime()
{
    ModeLock guard(threadSafe_, lock_);
    idleTime_ = 0.0f;
}

void Keyboard::SetThreadSafe(bool on)
{
    if (on) {
        threadSafe_.store(true);
        return;
    }
    // Wait for a thread inside a locked section to finish before the mode ends.
    std::lock_guard<std::recursive_mutex> wait(lock_);
    threadSafe_.store(false);
}

void Keyboard::AddListener(KeyboardListener* listener)
{
    if (!listener) return;
    ModeLock guard(threadSafe_, lock_);
    if (FindListener(listener) >= 0) return;
    listeners_.push_back(listener);
}

void Keyboard::RemoveListener(KeyboardListener* listener)
{
    if (!listener) return;
    ModeLock guard(threadSafe_, lock_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // A capture left on a removed listener would keep Dispatch from reaching the others.
    if (capture_ == listener) capture_ = nullptr;
    // Erasing during a dispatch would shift the entries under the running loop and could make it
    // skip one.
    if (dispatchDepth_ > 0) {
        *it = nullptr;
        needsCompact_ = true;
    } else {
        listeners_.erase(it);
    }
}

int32_t Keyboard::FindListener(const KeyboardListener* listener) const
{
    if (!listener) return -1;
    int32_t index = 0;
    for (const KeyboardListener* l : listeners_) {
        if (l == listener) return index;
        // Null entries are not counted: in {A, null, B} B has index 1, the place it takes after
        // compaction.
        if (l) ++index;
    }
    return -1;
}

void Keyboard::ResetForTests()
{
    std::lock_guard<std::recursive_mutex> wait(lock_);
    // The listeners stay registered through a reset, and each key gets its own code back.
    for (uint32_t i = 0; i < kKeyCount; ++i) keys_[i] = KeyState{static_cast<int32_t>(i), false, false, 0.0f};
    idleTime_ = 0.0f;
    threadSafe_.store(false);
    capture_ = nullptr;
    backgroundSleep_ = nullptr;
}

// ---- Modifier queries --------------------------------------------------------------------

bool IsCtrlDown()
{
    // Asks SDL rather than keys_, so the answer does not depend on events passed to Keyboard; the
    // mask matches the left or the right key.
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

bool IsShiftDown()
{
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool IsAltDown()
{
    return (SDL_GetModState() & KMOD_ALT) != 0;
}

} // namespace input
