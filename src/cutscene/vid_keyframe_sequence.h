// The keys of one video object on the 30-frames-per-second grid, baked on every change into
// nine sampled curves, so that evaluating an object costs table look-ups. Positions may follow
// a Catmull-Rom spline through the keys instead. Evaluating also tells which key became
// current since the previous evaluation: that is how keys fire their one-shot settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace cutscene {

class Video;
class VidObjBase;

// Keys per object; a file with more is cut there.
inline constexpr size_t kMaxVideoKeys = 4096;
// Key frames read from a file stay within ten minutes either side of the start.
inline constexpr int32_t kMaxVideoKeyFrame = 18000;

// The easings of a key, for the span that leaves it.
enum VidEasingSlot : int32_t { kEasePosition = 0, kEaseRotation = 1, kEaseScale = 2, kEaseColour = 3 };

struct VidKey {
    int32_t frame = 0;
    math::Vec2 pos{0.0f, 0.0f};
    float rotation = 0.0f;
    math::Vec2 scale{0.0f, 0.0f};
    math::Vec4 color{0.0f, 0.0f, 0.0f, 0.0f};
    bool isVisible = true;
    bool isFlipped = false;
    bool isAdditive = false;
    std::string triggerEvent;
    std::string triggerSound;
    std::string image;
    int32_t sort = 1;
    std::array<math::CurveEasing, 4> easing{};
};

class VidKeyframeSequence {
public:
    // The frame length of the key grid, whatever the video's own says.
    static constexpr float kFrameLength = 0.033333335f;
    enum Curve { kPosX, kPosY, kScaleX, kScaleY, kRed, kGreen, kBlue, kAlpha, kRotation, kCurveCount };

    explicit VidKeyframeSequence(Video* video);
    virtual ~VidKeyframeSequence();
    VidKeyframeSequence(const VidKeyframeSequence&) = delete;
    VidKeyframeSequence& operator=(const VidKeyframeSequence&) = delete;

    // Writes "Timeline" with every key.
    virtual void Save(script::WriteLua& writer) const;
    // Reads the "Timeline" of an object table and rebuilds.
    virtual bool LoadState(const script::LuaObject& table);

    // Sorts the keys by frame and bakes the curves.
    void Rebuild();
    // Takes ownership and rebuilds.
    void AddKey(VidKey* key);
    // False when the key is not in the list.
    bool RemoveKey(VidKey* key);
    VidKey* KeyAtOrBefore(int32_t frame) const;
    VidKey* KeyAfter(int32_t frame) const;
    void CopyFrom(const VidKeyframeSequence& other);

    // Writes the object's colour, position, rotation and scale at t (when it has keys) and
    // answers the key that became current since tp, or null; entered tells whether t lies past
    // the first key's frame.
    const VidKey* Evaluate(float tp, float t, VidObjBase* object, bool& entered);
    math::Vec2 EvaluatePosition(float t) const;
    math::Vec2 EvaluateScale(float t) const;
    uint32_t EvaluateColour(float t) const;

    const std::vector<std::unique_ptr<VidKey>>& GetKeys() const { return keys_; }
    bool HasKeys() const { return !keys_.empty(); }
    int32_t GetSplineMode() const { return splineMode_; }
    void SetSplineMode(int32_t mode) { splineMode_ = mode; }
    void SetForce() { force_ = true; }
    bool GetForce() const { return force_; }
    float GetStart() const { return start_; }
    float GetEnd() const { return end_; }
    float GetDuration() const { return duration_; }
    const math::CurveTable& GetCurve(Curve curve) const { return curves_[curve]; }
    void SetVideo(Video* video) { video_ = video; }

private:
    float Progress(float t) const { return (t - start_) / duration_; }
    // The current key at a time, and whether the time is past the first key.
    const VidKey* CurrentKey(float x, bool& after) const;
    const math::Vec2& SplinePoint(int32_t i) const;

    std::vector<std::unique_ptr<VidKey>> keys_;
    Video* video_ = nullptr;
    std::array<math::CurveTable, kCurveCount> curves_;
    float start_ = 0.0f;
    float end_ = 0.0f;
    float duration_ = 0.0f;
    int32_t splineMode_ = 0;
    bool force_ = false;
};

} // namespace cutscene
