// The process-wide mouse: positions and buttons of up to eleven pointing devices, derived
// events (hover, long press, held buttons, dragging) once per frame, and events to the
// registered mouse listeners in priority order. Also the gesture registry.
// Positions are normalised window coordinates, 0..1 across the client area.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/math_vector.h"

struct SDL_Window;

namespace input {

// One mouse button (or one touch).
struct GestureEvent {
    // Mouse buttons: 0 left, 1 right, 2 middle.
    int32_t code = 0;
    // Set when the last press or release changed the down state; cleared by the next update.
    bool changed = false;
    bool down = false;
    // The timer's running time at the last change (with double presses on, of the last press).
    float time = 0.0f;
    float aux = 0.0f;
    // Seconds held still, or -1 while no long press is being timed.
    float holdTime = -1.0f;
    // Where the last press that was not a double press happened.
    math::Vec2 pressPosition;

    GestureEvent() { Clear(); }
    void Clear();
    // Same state as now: clears changed. Otherwise sets changed, time and down.
    void SetDown(bool isDown, float atTime);
};

// One mouse id.
struct MouseState {
    math::Vec2 position;
    // The position at the end of the previous mouse update.
    math::Vec2 previousPosition;
    GestureEvent buttons[3];
    // Seconds the pointer has not moved.
    float stillTime = 0.0f;
    bool dragging = false;
    bool dragArmed = false;
    math::Vec2 dragStart;

    MouseState();
};

class Mouse;

// Base of every object that receives mouse events. Each event has two operations: the first
// only for mouse id 0, the second (...ById) for every mouse id. Registers itself on
// construction and unregisters on destruction, also from inside a dispatch.
class MouseListener {
public:
    MouseListener();
    virtual ~MouseListener();
    MouseListener(const MouseListener&) = delete;
    MouseListener& operator=(const MouseListener&) = delete;

    virtual void OnMousePress(const GestureEvent& button, const MouseState& state) {}
    virtual void OnMousePressById(int32_t mouseId, const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseDoublePress(const GestureEvent& button, const math::Vec2& pressPosition) {}
    virtual void OnMouseDoublePressById(int32_t mouseId, const GestureEvent& button, const math::Vec2& pressPosition) {}
    virtual void OnMouseRelease(const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseReleaseById(int32_t mouseId, const GestureEvent& button, const MouseState& state) {}
    // Sent on every mouse update for each held button.
    virtual void OnMouseClick(const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseClickById(int32_t mouseId, const GestureEvent& button, const MouseState& state) {}
    // Never sent by the mouse; the UI implements the first.
    virtual void OnMouseAux(const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseAuxById(int32_t mouseId, const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseLongPress(const GestureEvent& button, const MouseState& state) {}
    virtual void OnMouseLongPressById(int32_t mouseId, const GestureEvent& button, const MouseState& state) {}
    // direction: -1, 0 or 1.
    virtual void OnMouseWheel(int32_t direction, const MouseState& state) {}
    virtual void OnMouseWheelById(int32_t mouseId, int32_t direction, const MouseState& state) {}
    virtual void OnMouseHover(const MouseState& state) {}
    virtual void OnMouseHoverById(int32_t mouseId, const MouseState& state) {}
    virtual void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) {}
    virtual void OnMouseMoveById(int32_t mouseId, const math::Vec2& oldPosition, const math::Vec2& newPosition) {}
    // The pointer moved while a drag is under way.
    virtual void OnMouseHoverEnd(const math::Vec2& dragStart, const MouseState& state) {}
    virtual void OnMouseHoverEndById(int32_t mouseId, const math::Vec2& dragStart, const MouseState& state) {}
    virtual void OnMouseDragEnd(const math::Vec2& dragStart, const MouseState& state) {}
    virtual void OnMouseDragEndById(int32_t mouseId, const math::Vec2& dragStart, const MouseState& state) {}
    virtual void OnMouseEnter(const MouseState& state) {}
    virtual void OnMouseEnterById(int32_t mouseId, const MouseState& state) {}
    virtual void OnMouseLeave(const MouseState& state) {}
    virtual void OnMouseLeaveById(int32_t mouseId, const MouseState& state) {}
    // Higher priorities receive events first.
    virtual int32_t GetPriority() const { return 0; }

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    Mouse* GetMouse() const { return mouse_; }
    // From a process-wide counter: the first listener gets 0.
    int32_t GetCreationNumber() const { return creationNumber_; }

protected:
    bool enabled_ = true;

private:
    friend class Mouse;
    Mouse* mouse_ = nullptr;
    int32_t creationNumber_ = 0;
};

class Mouse {
public:
    static constexpr int32_t kMaxMice = 11;
    static constexpr int32_t kButtonCount = 3;
    // Design reference width, used for the default hold radius until the 2D layer tells
    // the screen width.
    static constexpr uint32_t kReferenceScreenWidth = 800;

    // True when a Graphics object exists and its device is usable; without one (or without
    // a query) every mouse event is dropped.
    using DeviceQuery = std::function<bool()>;
    // The system cursor in normalised window coordinates (unclamped), or false without focus
    // or when the system cannot tell.
    using CursorSource = std::function<bool(math::Vec2& normalised)>;

    static Mouse& GetInstance();
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // ---- Entry points of the window handler (mouse id 0) ----
    void OnMouseMove(const math::Vec2& position, int32_t mouseId);
    // button: 0 left, 1 right, 2 middle.
    void OnMousePress(int32_t button, int32_t mouseId);
    void OnMouseRelease(int32_t button, int32_t mouseId);
    // Any signed delta; only its sign is passed on.
    void OnMouseWheel(int32_t delta, int32_t mouseId);
    void OnMouseEnter(int32_t mouseId);
    void OnMouseLeave(int32_t mouseId);

    // ---- Per frame ----
    bool Update(float dt);
    bool AdvanceTime(float dt);
    // With a position, that position becomes the one later moves are measured from.
    void ResetIdleTime(std::optional<math::Vec2> position = std::nullopt);
    float GetIdleTime() const { return idleTime_; }

    // ---- Queries (no lock) ----
    // With focus, the system cursor clamped to 0..1; otherwise the stored position.
    math::Vec2 GetCursorPos(int32_t mouseId) const;
    int32_t CountButtonsDown() const;
    // Null for ids outside 0..10. Records never move.
    MouseState* GetState(int32_t mouseId);
    const MouseState* GetState(int32_t mouseId) const;

    // ---- Settings ----
    float GetHoverDelay() const { return hoverDelay_; }
    void SetHoverDelay(float seconds) { hoverDelay_ = seconds; }
    float GetHoldRadius() const { return holdRadius_; }
    // A radius set here stays; until then the default follows the screen width.
    void SetHoldRadius(float radius)
    {
        holdRadius_ = radius;
        holdRadiusChosen_ = true;
    }
    float GetHoldDelay() const { return holdDelay_; }
    void SetHoldDelay(float seconds) { holdDelay_ = seconds; }
    // Negative: no double presses.
    float GetDoublePressTime() const { return doublePressTime_; }
    void SetDoublePressTime(float seconds) { doublePressTime_ = seconds; }
    float GetDragDistance() const { return dragDistance_; }
    void SetDragDistance(float distance) { dragDistance_ = distance; }

    void SetThreadSafe(bool on);
    bool IsThreadSafe() const { return threadSafe_.load(); }

    void AddListener(MouseListener* listener);
    void RemoveListener(MouseListener* listener);
    int32_t FindListener(const MouseListener* listener) const;
    // While set, events go to this registered listener only (a modal loop); null ends it.
    // A captured listener that unregisters ends the capture.
    void SetCapture(MouseListener* listener) { capture_ = listener; }
    MouseListener* GetCapture() const { return capture_; }
    // Sort order: empty entries first, then higher priority, then the later-created listener.
    static bool CompareListeners(const MouseListener* a, const MouseListener* b);

    // Wiring by the layers above.
    void SetDeviceQuery(DeviceQuery query) { deviceQuery_ = std::move(query); }
    void SetCursorSource(CursorSource source) { cursorSource_ = std::move(source); }
    // The screen width in pixels behind the default hold radius (20 pixels). The mouse usually
    // exists before the screen has its size, so a default radius follows later widths too.
    static void SetScreenWidthForDefaults(uint32_t width);

    // Tests: default settings, fresh states, idle time 0, thread-safe off, no queries.
    // Registered listeners stay.
    void ResetForTests();

private:
    Mouse();
    void ResetState();
    bool Prologue(bool resetsIdle, const math::Vec2* movedTo, int32_t mouseId, const char* where);
    bool DeviceUsable() const;
    void DispatchEvents(float dt, int32_t mouseId);
    template <typename First, typename Second>
    void Dispatch(int32_t mouseId, First&& first, Second&& second);

    std::vector<MouseListener*> listeners_;
    MouseListener* capture_ = nullptr;
    bool listChanged_ = false;
    float hoverDelay_ = 0.2f;
    float holdRadius_ = 0.0f;
    bool holdRadiusChosen_ = false;
    float holdDelay_ = 1.0f;
    float doublePressTime_ = -1.0f;
    float dragDistance_ = 0.001f;
    float idleTime_ = 0.0f;
    // The position that last reset the idle time, shared by all mouse ids.
    math::Vec2 idlePosition_{-9999.0f, -9999.0f};
    MouseState states_[kMaxMice];
    std::atomic<bool> threadSafe_{false};
    mutable std::recursive_mutex lock_;
    DeviceQuery deviceQuery_;
    CursorSource cursorSource_;
};

// The system cursor relative to the window's client area, in pixels: the global cursor
// position minus the window's position. False when it cannot be read.
bool GetSystemCursorInWindow(SDL_Window* window, int& clientX, int& clientY);

// ---- Gestures: a registry that nothing in the engine feeds yet ----

class GestureListener {
public:
    GestureListener();
    virtual ~GestureListener();
    GestureListener(const GestureListener&) = delete;
    GestureListener& operator=(const GestureListener&) = delete;

    virtual void OnTouchHeld(float x, float y, int32_t flag) {}
    virtual void OnTouchDown(float x, float y, int32_t flag) {}
    virtual void OnTouchUp(float x, float y, int32_t flag) {}
    virtual void OnTouchMove(float x, float y, int32_t flag) {}
    virtual void OnTouchAux(float x, float y, int32_t flag) {}
    virtual void OnGestureAux(float a, float b, float c, float d) {}
    virtual void OnTouchScroll(float x, float y, float amount) {}

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

protected:
    bool enabled_ = true;
};

class GestureManager {
public:
    static constexpr int32_t kTouchCount = 10;

    struct Touch {
        bool active = false;
        float x = 0.0f;
        float y = 0.0f;
    };

    static GestureManager& GetInstance();

    // Ignores null and listeners already listed.
    void AddListener(GestureListener* listener);
    void RemoveListener(GestureListener* listener);
    int32_t FindListener(const GestureListener* listener) const;
    // Fills code (n for touches 1 and 2, else 0), down and press position from touch n;
    // the record's other fields stay. A touch outside 0..9 reads as an idle touch at (0, 0).
    void GetTouch(GestureEvent& record, int32_t n) const;
    Touch* GetTouchRecord(int32_t n);

private:
    GestureManager() = default;
    std::vector<GestureListener*> listeners_;
    Touch touches_[kTouchCount];
};

} // namespace input
