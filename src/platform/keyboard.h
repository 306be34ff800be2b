// The process-wide keyboard: the state of every key, polling queries, and events to the
// registered keyboard listeners. Fed by the window handler's message pump.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace input {

// One key. Key codes are the engine's virtual-key numbers (see key_codes.h).
struct KeyState {
    int32_t code = 0;
    // Set when a key-down or key-up changed the down state; cleared by the next Update.
    bool changed = false;
    bool down = false;
    // The timer's running time at the last change of the down state.
    float time = 0.0f;
};

class Keyboard;

// Base of every object that receives key events. Registers itself on construction and
// unregisters on destruction; both are safe while events are being delivered.
class KeyboardListener {
public:
    KeyboardListener();
    virtual ~KeyboardListener();
    KeyboardListener(const KeyboardListener&) = delete;
    KeyboardListener& operator=(const KeyboardListener&) = delete;

    virtual void OnKeyDown(const KeyState& key) {}
    virtual void OnKeyUp(const KeyState& key) {}
    // A typed character (one UTF-16 code unit, 32 or above).
    virtual void OnChar(uint32_t code) {}
    // Once per keyboard update for every held key.
    virtual void OnKeyHeld(const KeyState& key) {}
    // Never sent by the keyboard; the UI routes it like a key-down.
    virtual void OnKeyAux(const KeyState& key) {}

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    Keyboard* GetKeyboard() const { return keyboard_; }

protected:
    // Disabled listeners receive nothing.
    bool enabled_ = true;

private:
    friend class Keyboard;
    Keyboard* keyboard_ = nullptr;
};

class Keyboard {
public:
    static constexpr uint32_t kKeyCount = 512;

    // Answers whether the window handler took its long background sleep in its last idle
    // sleep (the window has no focus); then Update releases every key silently.
    using BackgroundSleepQuery = std::function<bool()>;

    static Keyboard& GetInstance();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // ---- Polling (no lock) ----
    bool IsKeyDown(uint32_t code) const;
    // Held, and went down since the last Update.
    bool IsKeyHit(uint32_t code) const;
    // Null for codes of kKeyCount or more. Records never move.
    KeyState* GetKey(uint32_t code);
    float GetIdleTime() const { return idleTime_; }

    // ---- Entry points of the window handler (only while the window has the focus) ----
    // Key-down with the virtual key; repeats of a held key change nothing and send nothing.
    void OnKeyDown(uint32_t code);
    void OnKeyUp(uint32_t code);
    // One character code (UTF-16 unit); codes below 32 are dropped.
    void OnChar(uint32_t code);
    // Text input as UTF-8: fed to OnChar one UTF-16 code unit at a time.
    void OnText(const char* utf8);
    // Focus loss: every held key goes up, with an OnKeyUp to the listeners, so nothing stays
    // stuck down while the key-up goes to another window.
    void ReleaseAllKeys();

    // ---- Per frame ----
    // False when the keys were cleared because the window sleeps in the background.
    bool Update(float dt);
    // Only adds dt to the idle time; for frames that pass no input to the states. True.
    bool AdvanceTime(float dt);
    void ResetIdleTime();

    // A lock guards the state while loading runs on another thread.
    void SetThreadSafe(bool on);
    bool IsThreadSafe() const { return threadSafe_.load(); }

    void AddListener(KeyboardListener* listener);
    void RemoveListener(KeyboardListener* listener);
    // Index in the list, or -1.
    int32_t FindListener(const KeyboardListener* listener) const;
    // While set, events go to this registered listener only (a modal loop); null ends it.
    // A captured listener that unregisters ends the capture.
    void SetCapture(KeyboardListener* listener) { capture_ = listener; }
    KeyboardListener* GetCapture() const { return capture_; }

    // Set by the window handler.
    void SetBackgroundSleepQuery(BackgroundSleepQuery query) { backgroundSleep_ = std::move(query); }

    // Tests: every key up, idle time 0, thread-safe mode off, no background-sleep query.
    // Registered listeners stay.
    void ResetForTests();

private:
    Keyboard();
    // isInput: a key message, which also ends the idle time.
    void ChangeKey(uint32_t code, bool down, bool isInput);
    template <typename Fn> void Dispatch(Fn&& fn);
    void EndDispatch();

    KeyState keys_[kKeyCount];
    std::vector<KeyboardListener*> listeners_;
    KeyboardListener* capture_ = nullptr;
    // Removals during a dispatch leave a null entry, compacted when the dispatch ends, so the
    // loop neither skips nor revisits a listener.
    int dispatchDepth_ = 0;
    bool needsCompact_ = false;
    float idleTime_ = 0.0f;
    std::atomic<bool> threadSafe_{false};
    // Always present so that switching the mode off never frees a lock a thread waits on.
    mutable std::recursive_mutex lock_;
    BackgroundSleepQuery backgroundSleep_;
};

// Whether a control, shift or alt key (left or right) is held, asked of the system's own
// keyboard state rather than the key table.
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();

} // namespace input
