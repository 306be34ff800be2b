// The bubble over a prop that shows an item combination being put together: up to three
// component pictures and the result, a merging animation and a fail marker. A vertex animation
// whose parts "mergeitem1" .. "mergeitem4" take the item pictures and "fail" the marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "scene/bones/vanim_instance.h"

namespace hst {

class HSTAutoFormBubble {
public:
    static constexpr int32_t kStateOpening = 0;
    static constexpr int32_t kStateActive = 1;
    static constexpr int32_t kStateMerging = 2;
    static constexpr int32_t kStateClosing = 3;
    static constexpr int32_t kStateClosingWithResult = 4;
    static constexpr int32_t kStateMergingThenClosing = 5;
    static constexpr int32_t kStateFailed = 9;
    // Picture slots; the last one holds the result.
    static constexpr int32_t kItemParts = 4;

    HSTAutoFormBubble() = default;
    virtual ~HSTAutoFormBubble() = default;
    HSTAutoFormBubble(const HSTAutoFormBubble&) = delete;
    HSTAutoFormBubble& operator=(const HSTAutoFormBubble&) = delete;

    virtual void Open(const num::HashedNameList& items);
    virtual void SetAnchor(const math::Vec2& anchor) { anchor_ = anchor; }
    // An empty list keeps the pictures; names the item table lacks are left out.
    virtual void SetState(int32_t state, const num::HashedNameList& items);
    virtual void Tick(float frameTime);
    virtual void Render(const math::Vec2& origin, float zoom);
    virtual void OnExtra() {}

    // Closed, or its animation could not be set: the owner deletes it.
    bool IsFinished() const { return finished_; }
    int32_t GetState() const { return state_; }
    const std::vector<std::string>& GetImages() const { return images_; }
    const math::Vec2& GetAnchor() const { return anchor_; }
    const bones::VAnimInstance& GetAnimation() const { return animation_; }
    // The animation each state plays; empty for a state without one.
    static const char* GetAnimationName(int32_t state);

protected:
    void ShowImage(int32_t part, int32_t image);
    void HidePart(const std::string& part);
    void HideItemParts(int32_t first, int32_t last);
    // Parts 1 .. n - 1 show the components, the rest up to 3 are hidden, part 4 the result.
    void ShowMerge();

    int32_t state_ = kStateOpening;
    bool finished_ = false;
    bones::VAnimInstance animation_;
    std::vector<std::string> images_;
    math::Vec2 anchor_{0.0f, 0.0f};
};

} // namespace hst
