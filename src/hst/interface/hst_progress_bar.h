// A horizontal bar over a prop: an empty picture with the full one over it, cut at the
// progress of a counter it does not own.
#pragma once

#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace hst {

class HSTProgressBar : public ui::UIWidget {
public:
    // The pictures are base + "_empty" and base + "_full"; the size is the empty picture's times
    // the scale. The counter must outlive the bar.
    HSTProgressBar(ui::UIWidget* parent, const std::string& name, math::Counter* counter, const math::Vec2& position,
                   bool reversed, const std::string& basePicture, float scale);

    bool Render(bool force) override;

    math::Counter* GetCounter() const { return counter_; }
    bool IsReversed() const { return reversed_; }

private:
    math::Counter* counter_;
    bool reversed_;
};

} // namespace hst
