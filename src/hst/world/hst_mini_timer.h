// The small clock drawn next to an actor or a prop while something is waited for: a dial, a
// wedge that fills as the time runs and a hand that turns once over the whole time. It shows
// the progress of a counter it does not own; the owner ticks the counter and draws the timer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

class Shader;

namespace hst {

class HSTLevel;

class HSTMiniTimer : public ui::UIWidget {
public:
    static constexpr num::ColorARGB kSegmentColour = 0x80FFFFFFu;
    // Not a third: from a progress of 0.99 on the highlight moves past the last third (360 to
    // 480 degrees).
    static constexpr float kSegmentStep = 0.33f;

    // Style 0 is the classic dial with a filling wedge; any other the segment dial whose thirds
    // light up in turn. The counter must outlive the timer; the current level decides whether
    // the game is in play. A sprite the set lacks is logged here, once.
    HSTMiniTimer(ui::UIWidget* parent, const std::string& name, math::Counter* counter, const math::Vec2& position,
                 int32_t style, float setting);
    // As above, without a parent and for the given level (null: nothing is drawn).
    HSTMiniTimer(const std::string& name, math::Counter* counter, const math::Vec2& position, int32_t style,
                 float setting, HSTLevel* level);
    ~HSTMiniTimer() override;

    // The dial's size at scale 1 for the style (segment style when set); (0, 0) without the picture.
    static math::Vec2 GetPictureSize(bool segmentStyle);

    // Draws only while the level is in its play mode; always true.
    virtual bool Draw(const math::Vec2& renderOffset, float zoom);

    math::Counter* GetCounter() const { return counter_; }
    const math::Vec2& GetDialPosition() const { return position_; }
    int32_t GetStyle() const { return style_; }
    bool IsSegmentStyle() const { return style_ != 0; }
    // Kept for the creator; the drawing does not read it.
    float GetSetting() const { return setting_; }

private:
    void SetupPictures();
    void DrawWedge(float progress);

    ui::UISprite full_;
    ui::UISprite dial_;
    ui::UISprite hand_;
    math::Counter* counter_;
    math::Vec2 position_;
    int32_t style_;
    float setting_;
    HSTLevel* level_;
    std::unique_ptr<Shader> solidColor_;
};

} // namespace hst
