// The small clock drawn next to an actor or a prop while something is waited for. It shows the
// progress of a counter it does not own. Its dial and hand come later; until then it keeps what
// it was made with and draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_vector.h"

namespace math {
class Counter;
}

namespace hst {

class HSTMiniTimer {
public:
    // The counter must outlive the timer.
    HSTMiniTimer(const std::string& name, math::Counter* counter, const math::Vec2& position, int32_t style,
                 float setting)
        : name_(name), counter_(counter), position_(position), style_(style), setting_(setting)
    {
    }
    virtual ~HSTMiniTimer() = default;
    HSTMiniTimer(const HSTMiniTimer&) = delete;
    HSTMiniTimer& operator=(const HSTMiniTimer&) = delete;

    // Always true.
    virtual bool RenderTimer(const math::Vec2& renderOffset, float zoom);

    const std::string& GetName() const { return name_; }
    math::Counter* GetCounter() const { return counter_; }
    const math::Vec2& GetPosition() const { return position_; }
    int32_t GetStyle() const { return style_; }
    float GetSetting() const { return setting_; }

private:
    std::string name_;
    math::Counter* counter_;
    math::Vec2 position_;
    int32_t style_;
    float setting_;
};

} // namespace hst
