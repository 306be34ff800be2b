// Sliders: a knob (state sprite 5) on a track (the widget's own image) holding a value from 0 to
// 1, continuous or read in steps. The base carries everything; the subclasses only choose the
// axis. A held slider owns the UI manager's pointer capture.
#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace ui {

class UISliderBase : public UIWidget {
public:
    static constexpr int32_t kKnobSprite = 5;
    static constexpr float kDefaultWheelSpeed = 0.05f;

    UISliderBase(UIWidget* parent, const std::string& name);
    ~UISliderBase() override;

    bool Load(const script::LuaObject& table) override;
    bool Update(float dt) override;
    bool OnDrop(const math::Vec2& dropPosition, int32_t pointer, UIWidget* dragged) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    bool OnMouseHeld(const math::Vec2& point, int32_t button) override;
    bool OnMouseWheel(float delta, const math::Vec2& point) override;
    bool HitTest(const math::Vec2& point) override;
    bool SaveProperties(script::WriteLua& writer) override;
    void PostRender() override;
    virtual bool IsVertical() const = 0;

    // Clamped to 0..1; fires nothing and keeps the value off the steps.
    void SetValue(float value);
    // The stored value when raw or continuous, else StepValue.
    float GetValue(bool raw) const;
    // The value on the nearest step (the middle for a single step).
    float StepValue() const;
    // Moves the stored value onto its step.
    void SnapValue();
    // Sets the knob sprite from an image or sprite-set name; an empty name does nothing.
    void SetKnobImage(const std::string& name);
    // Knob size from its image, scaled to the track thickness with FitButton.
    void FitKnob();

    int32_t GetStepCount() const { return stepCount_; }
    void SetStepCount(int32_t count) { stepCount_ = count; }
    const math::Vec2& GetKnobSize() const { return knobSize_; }
    bool IsSliderHeld() const { return sliderHeld_; }
    bool GetFollowWhileDown() const { return followWhileDown_; }
    void SetFollowWhileDown(bool on) { followWhileDown_ = on; }
    bool GetUseMouseWheel() const { return useMouseWheel_; }
    void SetUseMouseWheel(bool on) { useMouseWheel_ = on; }
    bool GetEnableInput() const { return enableInput_; }
    void SetEnableInput(bool on) { enableInput_ = on; }
    float GetMouseWheelSpeed() const { return wheelSpeed_; }
    void SetMouseWheelSpeed(float speed) { wheelSpeed_ = speed; }
    bool GetHideDisabled() const { return hideDisabled_; }
    void SetHideDisabled(bool on) { hideDisabled_ = on; }
    bool GetFitButton() const { return fitButton_; }
    void SetFitButton(bool on) { fitButton_ = on; }

protected:
    // The widget's size along the axis.
    float Extent() const;
    // Value from a point along the axis; the track's ends are the ends of the range.
    void SetValueFromPoint(const math::Vec2& point);
    // Copies the slider fields that a clone keeps.
    void CopySliderTo(UISliderBase& target) const;

    float value_ = 0.0f;
    int32_t stepCount_ = 0;
    math::Vec2 knobSize_{0.0f, 0.0f};
    bool sliderHeld_ = false;
    bool followWhileDown_ = true;
    bool useMouseWheel_ = true;
    bool enableInput_ = true;
    float wheelSpeed_ = kDefaultWheelSpeed;
    bool hideDisabled_ = false;
    bool fitButton_ = false;
};

// The horizontal slider: 0 at the left end of the track, 1 at the right.
class UISlider : public UISliderBase {
public:
    UISlider(UIWidget* parent, const std::string& name);
    UIWidget* Clone() override;
    bool IsVertical() const override { return false; }
};

}  // namespace ui
