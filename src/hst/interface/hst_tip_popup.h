// A tutorial tip shown during a level: a text window with an OK label and an arrow over the
// object the tip is about, usually over a darkened screen on which only that object stays
// bright. While it is open the level's objects are paused; closing it resumes them and calls
// whoever raised it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTAutosizeWindow;
class HSTLevel;
class HSTObj;

class HSTTipPopup {
public:
    // Called on the owner with the event 14 and the argument 0 when the tip closes.
    using Callback = void (*)(void* owner, int32_t event, int32_t argument);
    // The darkened screen under an open tip.
    static constexpr num::ColorARGB kDimColour = 0x99000000u;

    explicit HSTTipPopup(HSTLevel* level);
    ~HSTTipPopup();
    HSTTipPopup(const HSTTipPopup&) = delete;
    HSTTipPopup& operator=(const HSTTipPopup&) = delete;

    // Prepares the tip without opening it; false when its window cannot be set up. A tip point
    // of (0, 0) puts the window beside the target, towards the middle of the screen.
    bool Show(const num::HashedName& style, const std::u16string& body, const std::u16string& heading, HSTObj* target,
              bool hasOK, void* owner, Callback callback, const math::Vec2& tipPoint, float maxWidth, bool noDimming);
    // Moves the prepared window and its OK label so that the window's middle is the screen point.
    void CentreWindowOn(const math::Vec2& point);
    // Opens the tip and pauses the level's objects.
    void Open();
    // Resumes the level's objects and calls back; nothing when closed.
    void Close();
    bool IsOpen() const { return open_; }
    void Tick(float frameTime);
    void Render(const math::Vec2& origin, float zoom);
    // Whether the open tip's window holds the screen point (edges outside).
    bool HitTest(const math::Vec2& point) const;
    // A click on the OK label closes the tip.
    void OnClick(const math::Vec2& point);
    HSTObj* GetTarget() const { return target_; }
    HSTLevel* GetLevel() const { return level_; }
    // The level forgets an object that goes away.
    void ForgetTarget(const HSTObj* object)
    {
        if (target_ == object) target_ = nullptr;
    }
    const HSTAutosizeWindow& GetWindow() const { return *window_; }
    const math::Vec2& GetOKPosition() const { return okPosition_; }
    const math::Vec2& GetOKSize() const { return okSize_; }
    bool DimsScreen() const { return dimsScreen_; }
    bool HasOK() const { return hasOK_; }

private:
    // Draws the target again over the dark layer (when dimming) and answers where the arrow's
    // bottom centre goes.
    math::Vec2 DrawTarget(const math::Vec2& origin, float zoom);

    bool dimsScreen_ = true;
    std::unique_ptr<HSTAutosizeWindow> window_;
    HSTLevel* level_;
    HSTObj* target_ = nullptr;
    ui::UISprite arrow_;
    bool open_ = false;
    bool hasOK_ = false;
    void* owner_ = nullptr;
    Callback callback_ = nullptr;
    math::Vec2 okPosition_;
    math::Vec2 okSize_;
    std::u16string okText_;
};

} // namespace hst
