// Lip sync: the output level of the playing voice line becomes a mouth-frame index. The level
// is smoothed in fixed 1/60-second steps, mapped through ascending thresholds (one per frame),
// and a change back within half a second of the last one is refused so the mouth does not
// flutter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

class LipSync {
public:
    // One smoothing step, as a single-precision value used both to compare and to subtract.
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr float kHoldSeconds = 0.5f;

    LipSync() = default;
    // Back to the start, the curve freed.
    void Clear();
    // Back to the start (frame -1), the curve kept.
    void Restart();
    // count thresholds (copied), or a default curve when none are given; false (no curve) when
    // count is 1 or less.
    bool SetCurve(int32_t count, const float* thresholds);
    int32_t FrameForLevel(float level) const;
    int32_t Update(float dt, float level);
    // Update with the active voice line's level, when the active line is name; 0 otherwise.
    int32_t UpdateForVO(float dt, const std::string& name);

    int32_t GetCount() const { return count_; }
    int32_t GetFrame() const { return frame_; }
    float GetSmoothed() const { return smoothed_; }
    float GetThreshold(int32_t i) const { return curve_ && i >= 0 && i < count_ ? curve_[static_cast<size_t>(i)] : 0.0f; }

private:
    void Reset();

    std::unique_ptr<float[]> curve_;
    int32_t count_ = 0;
    int32_t frame_ = -1;
    int32_t lastStep_ = 0;
    float smoothed_ = 0.0f;
    float lastChange_ = 0.0f;
    float total_ = 0.0f;
    float accumulator_ = 0.0f;
};

}  // namespace audio
