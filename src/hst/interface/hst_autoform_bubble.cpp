/*
 * Plays a bubble animation as a chain of states and puts item pictures into its numbered parts.
 * Open stores the pictures and starts the opening; SetState picks the animation and decides which
 * parts are visible, and Tick moves on to the next state when an animation runs out. The pictures
 * stay in images_ across states. The closing states end the chain by setting finished_.
 */
#include "hst/interface/hst_autoform_bubble.h"

#include <algorithm>

#include "core/log.h"
#include "core/string_utils.h"
#include "hst/data/hst_item_tables.h"

namespace hst {

namespace {

std::string AutoFormPartName(int32_t part) { return num::FormatString("mergeitem%i", part); }

} // namespace

// Some states share an animation and differ only in the parts SetState shows and in what Tick does
// afterwards.
const char* HSTAutoFormBubble::GetAnimationName(int32_t state)
{
    switch (state) {
    case kStateOpening: return "bubbleform_opening";
    case kStateActive: return "bubbleform_active";
    case kStateMerging: return "bubbleform_merging";
    case kStateClosing: return "bubbleform_closing";
    case kStateClosingWithResult: return "bubbleform_closing";
    case kStateMergingThenClosing: return "bubbleform_merging";
    case kStateFailed: return "bubbleform_active";
    default: return "";
    }
}

void HSTAutoFormBubble::Open(const num::HashedNameList& items) { SetState(kStateOpening, items); }

// An empty list keeps the current pictures, which is how Tick changes state without losing them.
// Unknown items are skipped, so there may be fewer pictures than names.
void HSTAutoFormBubble::SetState(int32_t state, const num::HashedNameList& items)
{
    if (!items.empty()) {
        images_.clear();
        const HSTItemData& table = HSTItemData::Instance();
        for (const num::HashedName& name : items) {
            if (const HSTItemInfo* item = table.Find(name)) images_.push_back(item->Sprite);
        }
    }
    state_ = state;
    const std::string animation = GetAnimationName(state);
    // Without looping the animation runs out, which is what Tick waits for.
    animation_.loop = false;
    animation_.SetAnimation(animation);
    if (!animation_.HasAnimation()) {
        LOG_MSG(MSG_BADDATA) << "Can't set bubbleform animation " << animation;
        // Tick does nothing without an animation, so the bubble would otherwise never finish.
        finished_ = true;
    }
    // Hidden for every state; only the failed state turns it back on below.
    HidePart("fail");

    const int32_t n = static_cast<int32_t>(images_.size());
    switch (state) {
    case kStateOpening:
    case kStateClosing: HideItemParts(1, kItemParts); break;
    case kStateActive:
        for (int32_t k = 1; k <= n && k <= kItemParts; ++k) ShowImage(k, k);
        HideItemParts(n + 1, kItemParts);
        break;
    case kStateMerging: ShowMerge(); break;
    case kStateClosingWithResult:
        // A new animation shows every part again; without hiding them the component slots
        // would show the frame's placeholder picture while the result closes.
        HideItemParts(1, n > 0 ? kItemParts - 1 : kItemParts);
        if (n > 0) ShowImage(kItemParts, n);
        break;
    case kStateMergingThenClosing:
        ShowMerge();
        // ShowMerge has filled the component slots, and hiding them leaves just the result.
        HideItemParts(1, kItemParts - 1);
        break;
    case kStateFailed:
        ShowMerge();
        if (auto* fail = animation_.FindPart(num::HashedName("fail"))) fail->visible = true;
        break;
    default: break;
    }
}

// The last picture is the result and goes into the last slot; those before it are the components.
// With three pictures, slots 1 and 2 show the first two, the last slot shows the third and the
// slots between are hidden.
void HSTAutoFormBubble::ShowMerge()
{
    const int32_t n = static_cast<int32_t>(images_.size());
    for (int32_t k = 1; k < n && k < kItemParts; ++k) ShowImage(k, k);
    if (n >= 1) HideItemParts(n, kItemParts - 1);
    // Without any picture the result slot has nothing to show.
    if (n >= 1) {
        ShowImage(kItemParts, n);
    } else {
        HideItemParts(1, kItemParts);
    }
}

// Parts and images both count from 1. An image outside the list leaves the part as it was.
void HSTAutoFormBubble::ShowImage(int32_t part, int32_t image)
{
    bones::VAnimInstance::PartData* data = animation_.FindPart(num::HashedName(AutoFormPartName(part)));
    if (!data || image < 1 || image > static_cast<int32_t>(images_.size())) return;
    data->imageOverride = images_[static_cast<size_t>(image - 1)];
    data->visible = true;
}

void HSTAutoFormBubble::HidePart(const std::string& part)
{
    if (auto* data = animation_.FindPart(num::HashedName(part))) data->visible = false;
}

// Both ends are included, and a first above last hides nothing, as when every slot is in use.
void HSTAutoFormBubble::HideItemParts(int32_t first, int32_t last)
{
    for (int32_t k = std::max(first, 1); k <= last; ++k) HidePart(AutoFormPartName(k));
}

void HSTAutoFormBubble::Tick(float frameTime)
{
    // A true result means the animation is still playing; the state changes only after it has
    // ended.
    if (animation_.Update(frameTime)) return;
    if (!animation_.HasAnimation()) return;
    switch (state_) {
    case kStateOpening:
    case kStateMerging: SetState(kStateActive, {}); break;
    case kStateMergingThenClosing: SetState(kStateClosingWithResult, {}); break;
    case kStateFailed: SetState(kStateClosing, {}); break;
    case kStateClosing:
    case kStateClosingWithResult: finished_ = true; break;
    default: break;  // the active state holds its last frame
    }
}

void HSTAutoFormBubble::Render(const math::Vec2& origin, float zoom)
{
    animation_.position = anchor_;
    animation_.Render(origin, zoom);
}

} // namespace hst
