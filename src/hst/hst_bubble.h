// What an actor shows over its head: the order bubble, the speech window and floating texts.
// Plain panels and text for now; the level interface draws them in its own style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"

namespace hst {

class HSTActor;
class HSTLevel;

class HSTBubble {
public:
    static constexpr int32_t kStateClosing = 3;

    explicit HSTBubble(HSTLevel* level) : level_(level) {}
    virtual ~HSTBubble() = default;
    HSTBubble(const HSTBubble&) = delete;
    HSTBubble& operator=(const HSTBubble&) = delete;

    virtual void Tick(float frameTime) {}
    virtual void Render(const math::Vec2& offset, float factor) {}
    // Closed and ready to be deleted.
    virtual bool IsFinished() const { return false; }
    // A screen point on the bubble.
    virtual bool ContainsPoint(const math::Vec2& screenPoint) const { return false; }
    // Whether clearing its actor's queue takes the bubble away.
    virtual bool RemoveOnHalt() const { return true; }
    virtual void SetState(int32_t state) { state_ = state; }
    int32_t GetState() const { return state_; }

    math::Vec2 position;
    float zoom = 1.0f;

protected:
    HSTLevel* level_;
    int32_t state_ = 0;
};

} // namespace hst
