// The dial: a needle or knob image (state sprite 5) turned to an angle that stands for a
// position between 0 and 1, like a gauge. The position maps onto an arc of at most 360 degrees
// centred on the image's upright orientation; the drawn angle turns toward its target at a
// fixed speed. It takes no input of its own.
#pragma once

#include <string>

#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace ui {

class UIDialWidget : public UIWidget {
public:
    static constexpr int32_t kDialSprite = 5;
    static constexpr float kDefaultTurnSpeed = 180.0f;
    static constexpr float kDefaultMaxAngle = 180.0f;

    UIDialWidget(UIWidget* parent, const std::string& name);
    ~UIDialWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    UIWidget* Clone() override;

    // Position 0..1 (clamped) to the angle in [0, 360).
    float PosToAngle(float position) const;
    // The inverse of PosToAngle; 0 when the maximum angle is not above 0.
    float AngleToPos(float angle) const;

    // Turns toward the position at the turn speed; immediately sets both with now.
    void SetDialPos(float position, bool now);
    float GetDialPos() const { return AngleToPos(angle_.target); }
    const math::Angle& GetAngle() const { return angle_; }
    float GetAngleOffset() const { return angleOffset_; }
    float GetMaxAngle() const { return maxAngle_; }
    const math::Vec2& GetDialOffset() const { return dialOffset_; }
    const math::Vec2& GetDialAxis() const { return dialAxis_; }
    bool IsReversed() const { return reversed_; }
    float GetTurnSpeed() const { return angle_.turnSpeed; }

protected:
    math::Angle angle_;
    float angleOffset_ = 0.0f;
    float maxAngle_ = kDefaultMaxAngle;
    math::Vec2 dialOffset_{0.0f, 0.0f};
    math::Vec2 dialAxis_{0.0f, 0.0f};
    bool reversed_ = false;
};

}  // namespace ui
