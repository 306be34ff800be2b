// The ring inside the event badge: one arc segment per goal filled by that goal's progress,
// and under it an optional time bar.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_vector.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace hst {

class HSTMinigameProgWidget : public ui::UIWidget {
public:
    // The ring has room for ten segments.
    static constexpr int32_t kMaxGoals = 10;
    // The segments and their gaps span this many degrees, leaving an opening at the bottom.
    static constexpr float kRingDegrees = 280.0f;
    static constexpr float kGapDegrees = 5.0f;
    static constexpr float kFirstSegmentDegrees = 220.0f;

    HSTMinigameProgWidget(ui::UIWidget* parent, const std::string& name);
    ~HSTMinigameProgWidget() override;

    // Clears every goal and the time bar, takes the parent's size and binds the click. The count
    // is held to 1..10.
    void SetGoals(int32_t count, const EventDelegate& onClick);
    bool Render(bool force) override;

    int32_t GetGoalCount() const { return goalCount_; }
    // 0 outside the ring's goals.
    float GetGoalProgress(int32_t goal) const;
    // Indices outside the ring's goals are ignored.
    void SetGoalProgress(int32_t goal, float progress);
    float GetTimerFraction() const { return timerFraction_; }
    void SetTimerFraction(float fraction) { timerFraction_ = fraction; }
    bool IsTimerShown() const { return timerShown_; }
    void SetTimerShown(bool shown) { timerShown_ = shown; }
    const math::Vec2& GetTimeBarSize() const { return timeBarSize_; }
    // Degrees of one segment for the count: (280 - (count - 1) x 5) / count.
    static float SegmentDegrees(int32_t count);
    // Start angle of segment k, clockwise from straight up.
    static float SegmentStart(int32_t count, int32_t k);

private:
    void DrawArc(ui::UISprite& picture, float from, float to);

    float timerFraction_ = 0.0f;
    bool timerShown_ = false;
    int32_t goalCount_ = 1;
    float goals_[kMaxGoals] = {};
    math::Vec2 timeBarSize_;
    ui::UISprite timerEmpty_;
    ui::UISprite timerFull_;
};

} // namespace hst
