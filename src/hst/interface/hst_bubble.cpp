/*
 * Runs a speech bubble that shows an order, an emote or a payment as a vertex animation, with
 * hearts for the patience left. A Show method picks the mode, records which parts to hide and
 * starts the opening state; Tick moves on to the active state and ends a closing one. SetState is
 * the one place that swaps the animation, and it applies hidden parts and pictures anew each time.
 * While a heart effect plays, requested states wait in pendingState_ until Tick sees the effect
 * end. Render records the heart positions that those effects use.
 */
#include "hst/interface/hst_bubble.h"

#include <algorithm>
#include <cmath>

#include "core/hashed_name.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/debug_draw.h"
#include "hst/world/hst_util.h"

namespace hst {

namespace {

constexpr num::ColorARGB kWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kHitBoxColour = 0xFF00FF00u;

// The format has to contain exactly one integer placeholder. Part names count from 1, while the
// loops over hearts and images mostly count from 0.
std::string PartName(const char* format, int32_t index) { return num::FormatString(format, index); }

} // namespace

HSTBubble::~HSTBubble() = default;

bones::VAnimInstance::PartData* HSTBubble::FindPart(const std::string& name) const
{
    return animation_.FindPart(num::HashedName(name));
}

// Only notes the name; the part disappears at the next SetState.
void HSTBubble::HidePart(const std::string& name) { hiddenParts_.push_back(name); }

// Has to run before a Show method fills in its own values, since it empties the hidden list and
// the animation suffix. The -1 means that no heart count is known yet.
void HSTBubble::Reset(bool removedWithActions)
{
    removedWithActions_ = removedWithActions;
    lastHearts_ = -1;
    hiddenParts_.clear();
    animationSuffix_.clear();
}

void HSTBubble::ShowOrder(const std::vector<std::string>& images, bool removedWithActions, const std::string& suffix)
{
    Reset(removedWithActions);
    images_ = images;
    emoteMode_ = false;
    paymentMode_ = false;
    orderMode_ = true;
    animationSuffix_ = suffix;
    // Dropping the handle of a running effect matters: SetState would otherwise only queue the
    // opening state.
    effect_ = vfx::SFXHandle();
    pendingState_ = 0;
    HidePart("bubble_emote");
    // Hides the slots without a picture, counting down: with two images these are item3 and above.
    for (int32_t k = kItemParts; k > static_cast<int32_t>(images_.size()); --k) HidePart(PartName("item%i", k));
    SetState(kStateOpening);
}

void HSTBubble::ShowEmote(const std::string& picture, int32_t seconds, bool noHearts, bool removedWithActions)
{
    Reset(removedWithActions);
    HidePart("bubble");
    for (int32_t k = 1; k <= kCoinParts; ++k) HidePart(PartName("coin%i", k));
    for (int32_t k = 1; k <= kItemParts; ++k) HidePart(PartName("item%i", k));
    if (noHearts) {
        for (int32_t k = 1; k <= kHeartParts; ++k) HidePart(PartName("heart%i", k));
    }
    noHearts_ = noHearts;
    emoteMode_ = true;
    paymentMode_ = false;
    orderMode_ = false;
    images_ = {picture};
    // Zero or negative seconds mean no time limit, and the emote stays until another state is
    // asked for.
    timed_ = seconds > 0;
    if (timed_) {
        emoteTimer_.duration = static_cast<float>(seconds);
        emoteTimer_.remaining = static_cast<float>(seconds);
    }
    effect_ = vfx::SFXHandle();
    pendingState_ = 0;
    SetState(kStateOpening);
}

void HSTBubble::ShowPayment(bool showCoin, bool removedWithActions)
{
    Reset(removedWithActions);
    paymentMode_ = true;
    emoteMode_ = false;
    orderMode_ = false;
    images_ = {"payment4"};
    HidePart("bubble_emote");
    showCoin_ = showCoin;
    effect_ = vfx::SFXHandle();
    pendingState_ = 0;
    SetState(kStateOpening);
}

// An explicit suffix wins, then the payment animation, then the number of images: an order of two
// opens with "bubble_opening_x2". Other states give an empty name.
std::string HSTBubble::GetAnimationName(int32_t state) const
{
    const char* prefix = nullptr;
    switch (state) {
    case kStateOpening: prefix = "bubble_opening_"; break;
    case kStateActive: prefix = "bubble_active_"; break;
    case kStateClosing: prefix = "bubble_closing_"; break;
    default: return std::string();
    }
    if (!animationSuffix_.empty()) return prefix + animationSuffix_;
    if (paymentMode_) return std::string(prefix) + "reward";
    return prefix + PartName("x%i", static_cast<int32_t>(images_.size()));
}

void HSTBubble::SetState(int32_t state)
{
    // Cleared even when the state is only queued below, so a bubble that had finished counts as
    // alive again.
    finished_ = false;
    if (effect_) {
        // A heart effect holds the bubble in its state; the last state asked for follows it.
        pendingState_ = state;
        return;
    }
    pendingState_ = 0;
    state_ = state;
    const std::string name = GetAnimationName(state);
    animation_.loop = false;
    animation_.SetAnimation(name);
    if (!animation_.HasAnimation()) {
        LOG_MSG(MSG_BADDATA) << "Can't set bubble animation " << name;
        finished_ = true;
    }
    // The list holds names, not parts, so it can be applied to whatever animation has just been
    // set. Names that the animation lacks are skipped.
    for (const std::string& hidden : hiddenParts_) {
        if (auto* part = FindPart(hidden)) part->visible = false;
    }
    if (orderMode_) {
        for (size_t k = 0; k < images_.size(); ++k) {
            if (auto* part = FindPart(PartName("item%i", static_cast<int32_t>(k + 1)))) part->imageOverride = images_[k];
        }
    } else if (emoteMode_) {
        if (state == kStateActive && !images_.empty()) {
            if (auto* part = FindPart("bubble_emote")) part->imageOverride = images_.front();
        }
    } else if (paymentMode_) {
        // Forgetting the count makes the next SetHearts choose the payment picture again, without
        // playing a heart effect for the difference.
        lastHearts_ = -1;
        if (auto* part = FindPart("item1"); part && !images_.empty()) part->imageOverride = images_.front();
        if (auto* coin = FindPart("coin1")) coin->visible = showCoin_;
    }
}

void HSTBubble::Tick(float frameTime)
{
    // Update returning false marks the end of the animation. Only opening and closing react to it;
    // an active bubble stays on show.
    if (animation_.HasAnimation() && !animation_.Update(frameTime)) {
        if (state_ == kStateOpening) {
            SetState(kStateActive);
        } else if (state_ == kStateClosing) {
            finished_ = true;
        }
    }
    // The time runs only in the active state, so the opening animation does not shorten it. If an
    // effect holds the state, closing is asked for again on each tick.
    if (emoteMode_ && timed_ && state_ == kStateActive) {
        emoteTimer_.Tick(frameTime);
        if (emoteTimer_.remaining < 0.0f) SetState(kStateClosing);
    }
    if (effect_ && vfx::VFXSystem::Instance().IsDone(effect_)) {
        // The handle must be cleared before the waiting state is applied, or SetState would queue
        // it once more.
        effect_ = vfx::SFXHandle();
        ApplyPendingState();
    }
}

void HSTBubble::Render(const math::Vec2& origin, float zoom)
{
    lastOrigin_ = origin;
    lastZoom_ = zoom;
    const float inverseZoom = zoom != 0.0f ? 1.0f / zoom : 1.0f;
    // The pixel offset is divided by the zoom, so at zoom 2 half of it is added to the anchor. A
    // zoom of 0 counts as 1 to avoid the division.
    animation_.position = anchor + HSTUtil::ScreenPixels(offset.x, offset.y) * inverseZoom;
    animation_.scale = math::Vec2(scale, scale);
    animation_.Render(origin, zoom);
    if (noHearts_) return;
    for (int32_t i = 0; i < kHeartParts; ++i) {
        const auto* part = FindPart(PartName("heart%i", i + 1));
        if (part && part->visible && part->drawn) {
            const float* b = part->drawnBounds;
            // The centre of the rectangle from left, top to right, bottom. Hearts are visited in
            // order, so the first two are up to date before later ones are derived from them: x at
            // 0.50 and 0.53 puts the third at 0.56.
            heartPositions_[i] = math::Vec2((b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f);
        } else {
            // Hearts not drawn continue the spacing of the first two.
            heartPositions_[i] = heartPositions_[0] + (heartPositions_[1] - heartPositions_[0]) * static_cast<float>(i);
        }
    }
}

// Shows the first hearts parts, plays at most one effect for a change in the count and blinks the
// last heart when time runs short.
void HSTBubble::SetHearts(int32_t hearts, float secondsLeft)
{
    if (noHearts_) return;
    const int32_t n = hearts;
    const int32_t j = lastHearts_;
    bool played = false;
    for (int32_t i = 0; i < kHeartParts; ++i) {
        if (auto* part = FindPart(PartName("heart%i", i + 1))) part->visible = i < n;
        // No effect without a change or on the first call after a reset, when the old count is -1.
        if (played || j == n || j == -1) continue;
        if (i >= n) {
            // Going from 4 to 2 breaks index 3, the last of the old hearts; going from 2 to 4
            // plays the gain at index 3, the last of the new ones.
            PlayHeartBreak(j - 1);
            played = true;
        } else if (i >= j) {
            PlayAddHeart(n - 1);
            played = true;
        }
    }
    if (auto* last = FindPart(PartName("heart%i", n))) {
        if (secondsLeft < kBlinkSeconds) {
            // The heart fades from full to nothing once per period as the time falls: with a
            // quarter of a period left the alpha is 63.
            const float fraction = std::fmod(secondsLeft, kBlinkPeriod) / kBlinkPeriod;
            // A negative time left (run out) reads as fully faded.
            const auto alpha = static_cast<num::ColorARGB>(std::clamp(fraction * 255.0f, 0.0f, 255.0f));
            last->colour = (alpha << 24) | 0x00FFFFFFu;
        } else {
            last->colour = kWhite;
        }
    }
    if (paymentMode_ && n != j) {
        // Five hearts show "payment4", three show "payment2", and two or fewer show "payment1",
        // where the coin disappears as well.
        if (auto* item = FindPart("item1")) item->imageOverride = PartName("payment%i", std::max(n, 2) - 1);
        if (auto* coin = FindPart("coin1")) coin->visible = n > 2 && showCoin_;
    }
    lastHearts_ = n;
}

void HSTBubble::PlayHeartBreak(int32_t index)
{
    // No effect while the bubble opens, nor for an index outside the heart positions. A started
    // effect keeps SetState waiting until Tick finds it done.
    if (state_ == kStateOpening || index < 0 || index >= kHeartParts) return;
    effect_ = vfx::VFXSystem::Instance().Play("heartbreak", 1.0f, heartPositions_[index], -1.0f, false);
}

void HSTBubble::PlayAddHeart(int32_t index)
{
    if (state_ == kStateOpening || index < 0 || index >= kHeartParts) return;
    // The positions of the last drawing; a heart that was hidden then continues the spacing.
    for (int32_t i = 0; i < kHeartParts; ++i) {
        const auto* part = FindPart(PartName("heart%i", i + 1));
        if (part && part->visible && part->drawn) continue;
        heartPositions_[i] = heartPositions_[0] + (heartPositions_[1] - heartPositions_[0]) * static_cast<float>(i);
    }
    // Part names count from 1, so index 2 touches heart2 and heart3: the heart that was last and
    // may be half faded from blinking, and the new one.
    for (int32_t k : {index, index + 1}) {
        if (auto* part = FindPart(PartName("heart%i", k))) part->colour = kWhite;
    }
    effect_ = vfx::VFXSystem::Instance().Play("addheart", 1.0f, heartPositions_[index], -1.0f, false);
}

// Changes only the list, so the effect is seen from the next SetState on. Hiding may enter a name
// twice; showing removes all its entries.
void HSTBubble::ShowPart(const std::string& part, bool show)
{
    if (!show) {
        hiddenParts_.push_back(part);
        return;
    }
    hiddenParts_.erase(std::remove(hiddenParts_.begin(), hiddenParts_.end(), part), hiddenParts_.end());
}

bool HSTBubble::HitTest(const math::Vec2& screenPoint)
{
    math::Vec2 lo;
    math::Vec2 hi;
    animation_.GetDrawnBounds(lo, hi);
    // The overall box is only for the debug display. The test itself goes part by part, so a point
    // in a gap between parts misses; edges count as hits.
    dd::Manager::GetInstance().AddBox2D(lo, hi, kHitBoxColour);
    if (!animation_.HasAnimation()) return false;
    // Only what was drawn last counts: a hidden part keeps the rectangle of an earlier frame.
    for (const auto& part : animation_.parts) {
        if (!part->visible || !part->drawn) continue;
        const float* b = part->drawnBounds;
        if (screenPoint.x >= b[0] && screenPoint.y >= b[1] && screenPoint.x <= b[2] && screenPoint.y <= b[3])
            return true;
    }
    return false;
}

void HSTBubble::ApplyPendingState()
{
    // 0 stands for nothing waiting, so a state numbered 0 would not be carried over.
    if (pendingState_ != 0) SetState(pendingState_);
}

// Based on the drawn bounds, so it follows what was rendered rather than pictures or states set
// since.
math::Vec2 HSTBubble::GetSize() const
{
    math::Vec2 lo;
    math::Vec2 hi;
    animation_.GetDrawnBounds(lo, hi);
    // Nothing drawn leaves the corners crossed.
    if (hi.x < lo.x || hi.y < lo.y) return math::Vec2(0.0f, 0.0f);
    return hi - lo;
}

} // namespace hst
