// A tutorial tip shown during a level: a text window with an OK label and an arrow over the
// object the tip is about. While it is open the level's objects are paused; closing it resumes
// them and calls whoever raised it.
#pragma once

#include <cstdint>
#include <string>

#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

class HSTLevel;
class HSTObj;

class HSTTipPopup {
public:
    // Called on the owner with the event 14 and the argument 0 when the tip closes.
    using Callback = void (*)(void* owner, int32_t event, int32_t argument);

    explicit HSTTipPopup(HSTLevel* level);
    ~HSTTipPopup();
    HSTTipPopup(const HSTTipPopup&) = delete;
    HSTTipPopup& operator=(const HSTTipPopup&) = delete;

    // Prepares the tip without opening it; false when its window cannot be set up.
    bool Show(const num::HashedName& style, const std::u16string& body, const std::u16string& heading, HSTObj* target,
              bool hasOK, void* owner, Callback callback, const math::Vec2& tipPoint, float maxWidth, bool noDimming);
    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    void Tick(float frameTime);
    void Render(const math::Vec2& origin, float zoom);
    // Whether the open tip's window holds the screen point.
    bool HitTest(const math::Vec2& point) const;
    void OnClick(const math::Vec2& point);
    HSTObj* GetTarget() const { return target_; }
    HSTLevel* GetLevel() const { return level_; }
    // The level forgets an object that goes away.
    void ForgetTarget(const HSTObj* object)
    {
        if (target_ == object) target_ = nullptr;
    }

private:
    HSTLevel* level_;
    HSTObj* target_ = nullptr;
    bool open_ = false;
    void* owner_ = nullptr;
    Callback callback_ = nullptr;
};

} // namespace hst
