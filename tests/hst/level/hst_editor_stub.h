// A level editor that does nothing: tests derive from it and override only what they watch.
#pragma once

#include <cstdint>

#include "hst/level/hst_level.h"
#include "core/math_vector.h"

namespace hsttest {

class StubLevelEditor : public hst::HSTLevelEditor {
public:
    void Tick(float) override {}
    void Render(const math::Vec2&, float) override {}
    void OnKeyDown(int32_t) override {}
    void OnKeyHeld(int32_t) override {}
    void OnMouseMove(const math::Vec2&, const math::Vec2&) override {}
    void OnMouseDown(int32_t, const math::Vec2&) override {}
    bool OnMouseUp(int32_t, const math::Vec2&) override { return false; }
    void OnMouseWheel(int32_t) override {}
    bool HasBrush() const override { return false; }
    bool HasOpenSelection() const override { return false; }
    bool HidesProps() const override { return false; }
    bool HidesNonProps() const override { return false; }
    void OnClose() override {}
};

} // namespace hsttest
