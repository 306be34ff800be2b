/*
 * Turns a loudness level, call by call, into the index of a mouth frame. Update smooths the level,
 * looks it up with FrameForLevel and then decides whether the mouth may move; UpdateForVO feeds it
 * from the active voice line. SetCurve has to come first, because Update returns 0 while there is
 * no curve.
 */
#include "audio/lip_sync.h"

#include "audio/audio_vohelper.h"

namespace audio {

void LipSync::Reset()
{
    frame_ = -1;
    lastStep_ = 0;
    smoothed_ = 0.0f;
    lastChange_ = 0.0f;
    total_ = 0.0f;
    accumulator_ = 0.0f;
}

void LipSync::Clear()
{
    Reset();
    curve_.reset();
    count_ = 0;
}

void LipSync::Restart()
{
    Reset();
}

bool LipSync::SetCurve(int32_t count, const float* thresholds)
{
    Clear();
    if (count <= 1) return false;
    curve_ = std::make_unique<float[]>(static_cast<size_t>(count));
    count_ = count;
    if (thresholds != nullptr) {
        for (int32_t i = 0; i < count; ++i) curve_[static_cast<size_t>(i)] = thresholds[i];
        return true;
    }
    curve_[0] = 0.025f;
    curve_[static_cast<size_t>(count - 1)] = 1.0f;
    for (int32_t i = count - 2; i >= 1; --i) {
        // Filled from the top down, each threshold being half the one above it plus 0.025. With
        // four frames the curve is 0.025, 0.2875, 0.525, 1.0, and a level of 0.3 gives frame 2.
        curve_[static_cast<size_t>(i)] = curve_[static_cast<size_t>(i + 1)] * 0.5f + 0.025f;
    }
    return true;
}

int32_t LipSync::FrameForLevel(float level) const
{
    // A negative level keeps the current frame, or gives 0 before the first one.
    if (level < 0.0f) return frame_ < 0 ? 0 : frame_;
    for (int32_t i = 0; i < count_; ++i) {
        if (level < curve_[static_cast<size_t>(i)]) return i;
    }
    return level > 0.0f ? count_ - 1 : 0;
}

int32_t LipSync::Update(float dt, float level)
{
    if (!curve_) return 0;
    float diff = level - smoothed_;
    const float m = diff > 0.0f ? 0.75f : 0.5f;
    accumulator_ += dt;
    float r = smoothed_;
    if (frame_ < 0 || accumulator_ > kStep) {
        // Each step starts from the value before this call: the thresholds are tuned to it.
        do {
            r = m * smoothed_ + (1.0f - m) * diff;
            accumulator_ -= kStep;
            diff = level - r;
        } while (accumulator_ > kStep);
    }
    const int32_t next = FrameForLevel(r);
    total_ += dt;
    smoothed_ = r;

    if (next == frame_) {
        if (next <= 0) {
            // A closed mouth forgets the direction of its last step, so the next opening is not
            // held back.
            lastChange_ = total_;
            lastStep_ = 0;
        }
        return frame_;
    }
    // Within the hold time only a change back against the last step is refused; the first
    // frame and a closing mouth always pass.
    const bool back = (lastStep_ > 0 && next < frame_) || (lastStep_ < 0 && next > frame_);
    if (frame_ >= 0 && next > 0 && total_ - lastChange_ < kHoldSeconds && back) return frame_;
    lastChange_ = total_;
    lastStep_ = frame_ < 0 ? next : next - frame_;
    frame_ = next;
    return next;
}

int32_t LipSync::UpdateForVO(float dt, const std::string& name)
{
    if (name.empty() || !AudioVOHelper::IsActive(name)) return 0;
    return Update(dt, AudioVOHelper::GetActiveLevel());
}

}  // namespace audio

