/*
 * Shows orders, emotes and payments in an animated bubble. SetState picks the animation and fills
 * its parts with pictures; Tick plays the opening and closing pop, moves the state on and fades
 * ghost orders; Render places the bubble at its anchor, pushes it into the play space and, when it
 * has to keep clear, searches for a free place. HitTest reads the shift and rectangle left by the
 * last Render, so a bubble that keeps clear cannot be hit before it has been drawn. Positions are
 * in level units and shifts in screen units, with the zoom between them.
 */
#include "game/rules/zel_bubble.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/log.h"
#include "core/string_utils.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_prop_logic.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_util.h"
#include "scene/bones/vanim_data.h"

namespace {

// Keyframes every tenth of the opening.
constexpr std::array<float, 11> kZELPopX = {0.8f, 1.2f, 1.0f, 0.9f, 0.85f, 1.0f, 1.05f, 0.95f, 0.9f, 0.95f, 1.0f};
// Runs against kZELPopX: at a tenth the bubble is 1.2 wide and 0.8 high, at four tenths 0.85 and
// 1.2. Both curves end at 1, so nothing jumps when the opening is over.
constexpr std::array<float, 11> kZELPopY = {0.6f, 0.8f, 1.0f, 1.15f, 1.2f, 1.0f, 0.95f, 1.05f, 1.1f, 1.05f, 1.0f};
// The bubble's parts are drawn this much larger than its scale.
constexpr float kZELBubblePartScale = 1.5f;
constexpr float kZELEmoteHalfWidth = 0.02562f;
constexpr float kZELEmoteAbove = 0.1f;
constexpr float kZELEmoteBelow = 0.05f;
// The order's click box ends this far above the anchor, leaving what stands right at the anchor
// free.
constexpr float kZELHitGapAbove = 0.05f;
// Limits, in seconds, for the fading time read from the stage parameter.
constexpr float kZELGhostMin = 1.0f;
constexpr float kZELGhostMax = 30.0f;
// A bubble that keeps clear looks for its place on this grid, this far round where it was asked.
constexpr float kZELClearStep = 0.005f;
// With the step above this makes 60 rings to search.
constexpr float kZELClearReach = 0.3f;
// With nothing free within reach it looks over the whole salon on a coarser grid.
constexpr float kZELWideStep = 0.01f;

// The comparisons are strict, so rectangles that share just an edge do not overlap.
bool ZELOverlaps(const math::Vec2& aLow, const math::Vec2& aHigh, const math::Vec2& bLow, const math::Vec2& bHigh)
{
    return aLow.x < bHigh.x && bLow.x < aHigh.x && aLow.y < bHigh.y && bLow.y < aHigh.y;
}

// Width and height go negative when the rectangles are apart. Both are tested because two negative
// values would multiply to a positive area.
float ZELOverlapArea(const math::Vec2& aLow, const math::Vec2& aHigh, const math::Vec2& bLow, const math::Vec2& bHigh)
{
    const float w = std::min(aHigh.x, bHigh.x) - std::max(aLow.x, bLow.x);
    const float h = std::min(aHigh.y, bHigh.y) - std::max(aLow.y, bLow.y);
    // Rectangles that only touch, give or take the rounding of a move, do not overlap.
    constexpr float kTouch = 1e-5f;
    return w > kTouch && h > kTouch ? w * h : 0.0f;
}

std::string ZELItemPart(int32_t i) { return num::FormatString("item%i", i); }

// Blends linearly between keys a tenth apart: p = 0.25 falls halfway between keys[2] and keys[3],
// so 1.0 and 0.9 give 0.95. The index stops one short of the last key so that p = 1 still has an
// upper neighbour.
float ZELKeyframes(const std::array<float, 11>& keys, float p)
{
    const float at = std::clamp(p, 0.0f, 1.0f) * 10.0f;
    const auto i = std::min(static_cast<size_t>(at), keys.size() - 2);
    const float t = at - static_cast<float>(i);
    return keys[i] + (keys[i + 1] - keys[i]) * t;
}

} // namespace

ZELBubble::ZELBubble(hst::HSTLevel* level) : HSTBubble(level), itemHook_(std::make_unique<ZELShaderHook>())
{
    // A negative remainder means that no pop is running.
    popTimer_.remaining = -1.0f;
    // Without a level there is no stage parameter to read, and the hook keeps the shader it was
    // made with.
    if (!level) return;
    const num::NamedValue& modifier = level->GetStageParameter();
    Graphics* graphics = Graphics::GetInstance();
    if (modifier.name == num::HashedName("shadow_orders")) {
        if (graphics) itemShader_.reset(graphics->GetShaderPackage("solid_color"));
        if (itemShader_) itemShader_->SetParameter("solid_color", math::Vec4(0.0f, 0.0f, 0.0f, 0.8f));
    } else if (modifier.name == num::HashedName("ghost_orders")) {
        if (graphics) itemShader_.reset(graphics->GetShaderPackage("variable_alpha"));
        float seconds = num::ParseFloatC(modifier.value);
        // "nan" reads as a number no clamp holds: the orders would never fade, or flicker.
        if (std::isnan(seconds)) seconds = kZELGhostMin;
        // A value of 0 becomes 1 second and 45 becomes 30, so the timer has a positive duration.
        seconds = std::clamp(seconds, kZELGhostMin, kZELGhostMax);
        ghostTimer_ = math::Counter(seconds);
        // Set even when no shader could be had, which is why Tick checks itemShader_ before using
        // it.
        ghostOrders_ = true;
    }
    // Comes after the choice above, because the hook borrows the pointer while itemShader_ keeps
    // the ownership.
    itemHook_->shader = itemShader_.get();
}

// Parts refer to the hook by raw pointer, so the pointer is taken back before itemHook_ is
// destroyed. Parts carrying a different hook are left alone.
ZELBubble::~ZELBubble()
{
    for (auto& part : animation_.parts) {
        if (part->renderHook == itemHook_.get()) part->renderHook = nullptr;
    }
}

// The part names are put in place before the base class takes over, so a SetState that follows
// from it cleans the frame and the item slots.
void ZELBubble::ShowOrder(const std::vector<std::string>& images, bool removedWithActions, const std::string& suffix)
{
    partNames_ = {"bubble"};
    for (int32_t i = 1; i <= kItemParts; ++i) partNames_.push_back(ZELItemPart(i));
    HSTBubble::ShowOrder(images, removedWithActions, suffix);
}

std::string ZELBubble::GetActiveAnimation() const
{
    // Callers name variants with or without the joining underscore ("head", "_head").
    if (!animationSuffix_.empty()) {
        return animationSuffix_.front() == '_' ? "bubble_active" + animationSuffix_ : "bubble_active_" + animationSuffix_;
    }
    // Three or more pictures share the _x4 layout.
    const size_t n = images_.size();
    std::string suffix = n <= 1 ? "_x1" : n == 2 ? "_x2" : "_x4";
    // A single picture has its own left and right animation. With more, the right one serves both
    // sides and Render mirrors it, so two pictures on the left give "bubble_active_x2_right",
    // drawn flipped.
    if (sideMode_ && ItemsShown()) suffix += rightSide_ || n > 1 ? "_right" : "_left";
    return "bubble_active" + suffix;
}

// Rebuilds the bubble for a state from images_ and the mode flags, so a change that should outlast
// the next state has to be stored there and not just in a part.
void ZELBubble::SetState(int32_t state)
{
    state_ = state;
    hidden_ = false;
    finished_ = false;
    // Covers bubbles that did not come through ShowOrder, such as emotes.
    if (partNames_.empty()) {
        partNames_ = {"bubble"};
        for (int32_t i = 1; i <= kItemParts; ++i) partNames_.push_back(ZELItemPart(i));
    }
    const std::string name = GetActiveAnimation();
    animation_.loop = true;
    // Has to come before the FindPart calls, which look for parts of the animation now set.
    animation_.SetAnimation(name);
    if (!animation_.HasAnimation()) {
        LOG_MSG(MSG_BADDATA) << "Can't set bubble animation " << name;
        // Hides the bubble but does not leave: the timer below still starts, so a closing bubble
        // without an animation can still finish.
        hidden_ = true;
    }
    // Every state starts from clean parts: the frame shows, the item slots wait for pictures.
    for (const std::string& part : partNames_) {
        if (auto* data = FindPart(part)) {
            data->imageOverride.clear();
            data->visible = part == "bubble";
        }
    }
    // The patience hearts stand over the actor, never in the bubble.
    for (int32_t i = 1; i <= kHeartParts; ++i) {
        if (auto* part = FindPart(num::FormatString("heart%i", i))) part->visible = false;
    }
    for (const std::string& hidden : hiddenParts_) {
        if (auto* part = FindPart(hidden)) part->visible = false;
    }
    if (ItemsShown()) {
        // Pictures beyond the number of item slots are dropped. Slots count from 1 and images_
        // from 0.
        for (size_t k = 0; k < images_.size() && k < static_cast<size_t>(kItemParts); ++k) {
            if (auto* part = FindPart(ZELItemPart(static_cast<int32_t>(k) + 1))) {
                part->imageOverride = images_[k];
                part->visible = true;
            }
        }
    } else if (!images_.empty()) {
        if (emoteMode_) {
            if (auto* part = FindPart("bubble_emote")) {
                part->imageOverride = images_.front();
                part->visible = true;
            }
        } else if (paymentMode_) {
            if (auto* part = FindPart("item1")) {
                part->imageOverride = images_.front();
                part->visible = true;
            }
            // The coin needs both flags and a payment level of at least 3, the same rule
            // SetPaymentLevel applies.
            if (auto* coin = FindPart("coin1")) coin->visible = showCoin_ && coinsAllowed_ && paymentLevel_ >= 3;
        }
    }
    // The active state starts no timer; Tick clears popStarted_ once the opening has led into it.
    if (state == kStateOpening || state == kStateClosing) {
        popTimer_ = math::Counter(kPopSeconds);
        popStarted_ = true;
    }
}

void ZELBubble::SetHearts(int32_t hearts, float)
{
    // Patience hearts are drawn over the actor, not in the bubble.
    for (int32_t i = 1; i <= kHeartParts; ++i) {
        if (auto* part = FindPart(num::FormatString("heart%i", i))) part->visible = false;
    }
    // In a payment bubble the number of hearts serves as the payment level, so it changes the
    // picture.
    if (paymentMode_) SetPaymentLevel(hearts);
}

// Levels up to 2 show "payment1", level 3 "payment2" and level 5 "payment4". The level is recorded
// outside payment mode as well.
void ZELBubble::SetPaymentLevel(int32_t level)
{
    if (level == paymentLevel_) return;
    if (paymentMode_) {
        const std::string picture = num::FormatString("payment%i", std::max(level, 2) - 1);
        // Stored in images_ too, or the next SetState would bring back the old picture.
        if (!images_.empty()) images_.front() = picture;
        if (auto* item = FindPart("item1")) item->imageOverride = picture;
        if (auto* coin = FindPart("coin1")) coin->visible = level >= 3 && coinsAllowed_ && showCoin_;
    }
    paymentLevel_ = level;
}

// Opening follows the two key curves, closing shrinks evenly to nothing, and an unstarted pop
// gives normal size. A bubble at the side swaps the axes, so (0.85, 1.2) at progress 0.4 becomes
// (1.2, 0.85).
math::Vec2 ZELBubble::PopScale(float progress, bool started, bool closing, bool sideMode)
{
    if (!started) return {1.0f, 1.0f};
    math::Vec2 pop;
    if (closing) {
        pop = {1.0f - progress, 1.0f - progress};
    } else {
        pop = {ZELKeyframes(kZELPopX, progress), ZELKeyframes(kZELPopY, progress)};
    }
    if (sideMode) std::swap(pop.x, pop.y);
    return pop;
}

void ZELBubble::Tick(float frameTime)
{
    if (animation_.HasAnimation()) animation_.Update(frameTime);
    const bool popping = popTimer_.remaining >= 0.0f;
    // The scale is taken before the timer moves, so a new pop shows its first key for one tick.
    const math::Vec2 pop = PopScale(popTimer_.GetProgress(), popStarted_ && popping, state_ == kStateClosing, sideMode_);
    animation_.scale = pop * (kZELBubblePartScale * scale);

    if (state_ == kStateOpening || state_ == kStateClosing) {
        // Closing runs the timer five times as fast, so it takes a fifth of kPopSeconds.
        popTimer_.Tick(state_ == kStateClosing ? frameTime * 5.0f : frameTime);
        if (popTimer_.remaining < 0.0f) {
            if (state_ == kStateOpening) {
                SetState(kStateActive);
                popStarted_ = false;
            } else {
                hidden_ = true;
                // The owner deletes a bubble that has closed.
                finished_ = true;
            }
        }
    }
    // A timed emote closes itself, and its time starts to run once it is fully open.
    if (emoteMode_ && timed_ && state_ == kStateActive) {
        emoteTimer_.Tick(frameTime);
        if (emoteTimer_.remaining < 0.0f) SetState(kStateClosing);
    }
    if (ghostOrders_ && ghostTimer_.duration > 0.0f) {
        float alpha = 0.0f;
        // Once the timer has run out, the alpha stays at 0 without further ticking.
        if (ghostTimer_.remaining >= 0.0f) {
            ghostTimer_.Tick(frameTime);
            const float p = ghostTimer_.GetProgress();
            // Opaque for three quarters of the time, then an even fade: at p = 0.9 the alpha is 1
            // - 0.15 * 4 = 0.4. A 20 second order is solid for 15 seconds and fades over the last
            // 5.
            alpha = ghostTimer_.remaining < 0.0f ? 0.0f : p <= 0.75f ? 1.0f : 1.0f - (p - 0.75f) * 4.0f;
        }
        if (itemShader_) itemShader_->SetParameter("alpha_mul", alpha);
    }
}

void ZELBubble::Render(const math::Vec2& origin, float zoom)
{
    lastOrigin_ = origin;
    lastZoom_ = zoom;
    if (hidden_ || !animation_.HasAnimation()) return;
    const int32_t n = static_cast<int32_t>(images_.size());
    // Done at each drawing, so the item parts of whatever animation SetState chose last carry the
    // hook.
    if (ItemsShown() && itemShader_) {
        for (int32_t i = 1; i <= n; ++i) {
            if (auto* part = FindPart(ZELItemPart(i))) part->renderHook = itemHook_.get();
        }
    }
    // The counterpart of the "_right" choice in GetActiveAnimation; change one and the other must
    // follow.
    animation_.flipped = sideMode_ && ItemsShown() && !rightSide_ && n > 1;
    // Turns screen distances into level ones, since drawing multiplies by the zoom again. A zoom
    // of 0 would divide by zero and falls back to 1.
    const float inverseZoom = zoom != 0.0f ? 1.0f / zoom : 1.0f;
    animation_.position = anchor + hst::HSTUtil::ScreenPixels(offset.x, offset.y) * inverseZoom;
    // Over the back row or beside a side wall the bubble would stand outside the salon's
    // picture (in the window's band on a wide screen): it is drawn moved in. Its click area stays
    // over the customer, so the supplies on the back wall under it can still be picked up.
    drawShift_ = {0.0f, 0.0f};
    // Cleared first, so a bubble that finds no play space or bounds in this drawing offers HitTest
    // no stale rectangle.
    drawnValid_ = false;
    math::Vec2 spaceMin;
    math::Vec2 spaceMax;
    math::Vec2 low;
    math::Vec2 high;
    // If any of these fails, the bubble is drawn unshifted at its anchor and offset.
    if (level_ && zoom > 0.0f && GetPlaySpace(*level_, spaceMin, spaceMax) && GetRestBounds(low, high)) {
        const math::Vec2 at = (animation_.position - origin) * zoom;
        const math::Vec2 shift = ShiftInside(at + low * zoom, at + high * zoom, spaceMin, spaceMax) * inverseZoom;
        animation_.position += shift;
        drawShift_ = shift * zoom;
        if (keepClear_) {
            // Over the back wall the room above a fixture is the supply shelves' and the first
            // row's: the bubble moves to the nearest free place instead of hiding them.
            drawnLow_ = at + low * zoom + drawShift_;
            drawnHigh_ = at + high * zoom + drawShift_;
            // Stays zero if both searches fail, which leaves the bubble at its shifted place.
            math::Vec2 move(0.0f, 0.0f);
            // The near search treats obstacles alike and takes bare rectangles; the wide one also
            // needs to know which are firm. It runs just when the first finds nothing.
            const std::vector<Obstacle> obstacles = ClearObstacles();
            const std::vector<std::pair<math::Vec2, math::Vec2>> rects = RectsOf(obstacles);
            // Boxed in where it was asked, it takes the place that hides least anywhere in the
            // salon rather than stay over a client's head or order.
            if (FindClearMove(drawnLow_, drawnHigh_, spaceMin, spaceMax, rects, kZELClearStep, kZELClearReach,
                              move) ||
                FindLeastCoveringMove(drawnLow_, drawnHigh_, spaceMin, spaceMax, obstacles, kZELWideStep, move)) {
                // The move is in screen units: the position needs it divided by the zoom, the
                // shift and the rectangle take it as it is.
                animation_.position += move * inverseZoom;
                drawShift_ += move;
                drawnLow_ += move;
                drawnHigh_ += move;
            }
            // Set whether or not a move was needed, since the rectangle matches the drawing either
            // way.
            drawnValid_ = true;
        }
    }
    animation_.Render(origin, zoom);
}

// Joins the bounds of the visible parts at rest scale, relative to the bubble's position.
// Measuring without the pop keeps the bubble from sliding about while it opens. The results are
// left untouched when no part counts.
bool ZELBubble::GetRestBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    if (!animation_.HasAnimation()) return false;
    static const num::HashedName kNode(bones::VAnimInstance::kAttachNodeType);
    const math::Vec2& content = bones::GetContentScale();
    // Both are divisors below; the negated test also turns away values that are not numbers.
    if (!(content.x > 0.0f && content.y > 0.0f)) return false;
    // The drawing scales the parts' points by the animation's scale and mirrors them unless the
    // animation is flipped; at rest that scale has no pop in it.
    const float rest = kZELBubblePartScale * scale;
    bool any = false;
    for (const auto& part : animation_.parts) {
        if (!part->visible || !part->object || part->object->type == kNode) continue;
        math::Vec2 lo;
        math::Vec2 hi;
        part->object->GetScreenBounds(lo, hi);
        // A low corner beyond the high one marks empty bounds, which would spoil the union.
        if (lo.x > hi.x || lo.y > hi.y) continue;
        float x0 = lo.x / content.x * rest;
        float x1 = hi.x / content.x * rest;
        // Mirroring negates both ends and swaps them: 0.1 to 0.3 becomes -0.3 to -0.1.
        if (!animation_.flipped) {
            const float left = -x1;
            x1 = -x0;
            x0 = left;
        }
        const math::Vec2 a(x0, lo.y / content.y * rest);
        const math::Vec2 b(x1, hi.y / content.y * rest);
        // The first part sets the bounds, since there is nothing yet to compare it with.
        outMin = any ? math::Vec2(std::min(outMin.x, a.x), std::min(outMin.y, a.y)) : a;
        outMax = any ? math::Vec2(std::max(outMax.x, b.x), std::max(outMax.y, b.y)) : b;
        any = true;
    }
    return any;
}

// Gives the level's tile area in screen units, cut to the screen and to the left edge of the play
// area. False means that no area remains; the results may have been written by then.
bool ZELBubble::GetPlaySpace(const hst::HSTLevel& level, math::Vec2& outMin, math::Vec2& outMax)
{
    const float zoom = level.GetZoom();
    if (level.GetWidth() <= 0 || level.GetHeight() <= 0 || !(zoom > 0.0f)) return false;
    const math::Vec2 low = (level.GetOrigin() - level.GetCameraOffset()) * zoom;
    const math::Vec2 high = (level.GetTileCorner(level.GetWidth(), level.GetHeight()) - level.GetCameraOffset()) * zoom;
    outMin = {std::max(low.x, level.GetPlayAreaLeft()), std::max(low.y, 0.0f)};
    outMax = {std::min(high.x, 1.0f), std::min(high.y, 1.0f)};
    return outMin.x < outMax.x && outMin.y < outMax.y;
}

math::Vec2 ZELBubble::ShiftInside(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                                  const math::Vec2& spaceMax)
{
    const auto axis = [](float lo, float hi, float min, float max) {
        // The low edge wins: a span too long for the space is aligned to its start and runs over
        // at the far end. In a space from 0 to 1, a span from 0.9 to 1.1 moves by -0.1 and one
        // starting at -0.05 by 0.05.
        if (lo < min || hi - lo > max - min) return min - lo;
        if (hi > max) return max - hi;
        return 0.0f;
    };
    return {axis(low.x, high.x, spaceMin.x, spaceMax.x), axis(low.y, high.y, spaceMin.y, spaceMax.y)};
}

// Gives a rectangle just for a bubble that keeps clear and was placed in its last drawing;
// otherwise the results stay as they were.
bool ZELBubble::GetDrawnRect(math::Vec2& outMin, math::Vec2& outMax) const
{
    if (!keepClear_ || !drawnValid_) return false;
    outMin = drawnLow_;
    outMax = drawnHigh_;
    return true;
}

// Uses the same obstacles that Render steers around, so drawing and clicking agree on what comes
// first.
std::vector<std::pair<math::Vec2, math::Vec2>> ZELBubble::ClickableRects() const
{
    return RectsOf(ClearObstacles());
}

std::vector<std::pair<math::Vec2, math::Vec2>> ZELBubble::RectsOf(const std::vector<Obstacle>& obstacles)
{
    std::vector<std::pair<math::Vec2, math::Vec2>> rects;
    rects.reserve(obstacles.size());
    for (const Obstacle& o : obstacles) rects.emplace_back(o.low, o.high);
    return rects;
}

// Collected anew from the level's objects at each call, so it reflects where things are now. Firm
// obstacles are people, bubbles, hearts and stock counts; fixtures are not firm and may be covered
// if nothing better is left.
std::vector<ZELBubble::Obstacle> ZELBubble::ClearObstacles() const
{
    std::vector<Obstacle> rects;
    if (!level_) return rects;
    const auto addAs = [&rects](const math::Vec2& lo, const math::Vec2& hi, bool firm) {
        // Drops empty or inverted rectangles, which also covers bounds that were not filled in.
        if (lo.x < hi.x && lo.y < hi.y) rects.push_back({lo, hi, firm});
    };
    const auto add = [&addAs](const math::Vec2& lo, const math::Vec2& hi) { addAs(lo, hi, true); };
    const auto addBubble = [&](const hst::HSTBubble* bubble) {
        // A bubble must not avoid itself, or it would flee from its own last place.
        if (!bubble || bubble == this) return;
        if (const auto* own = dynamic_cast<const ZELBubble*>(bubble); own && own->IsHidden()) return;
        if (!bubble->GetAnimation().HasAnimation()) return;
        math::Vec2 lo;
        math::Vec2 hi;
        bubble->GetAnimation().GetDrawnBounds(lo, hi);
        add(lo, hi);
    };
    hst::HSTObjList& objects = level_->GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        hst::HSTObj* obj = objects.At(i);
        if (!obj || !obj->IsVisible()) continue;
        if (const auto* actor = dynamic_cast<const hst::HSTActor*>(obj)) {
            // A client standing for the player, and what she asks for; one walking by would
            // only push the bubble about.
            if (!actor->IsCustomer()) continue;
            const hst::HSTCustomerGroup* group = actor->GetCustomerGroup();
            addBubble(actor->GetOrderBubble());
            if (group) addBubble(group->GetOrderBubble());
            // Tested after the bubbles are added: a walking client's order still counts, her body
            // and hearts do not.
            if (dynamic_cast<const hst::HSTGoto*>(actor->GetCurrentAction())) continue;
            math::Vec2 lo;
            math::Vec2 hi;
            actor->GetBody().GetDrawnBounds(lo, hi);
            add(lo, hi);
            // Her patience, read over her head.
            const auto* salonActor = dynamic_cast<const ZELActor*>(actor);
            if (salonActor && salonActor->ShowsGroupHearts() && salonActor->GetHeartRowBounds(lo, hi)) add(lo, hi);
            continue;
        }
        if (!obj->IsProp()) continue;
        auto* prop = dynamic_cast<hst::HSTProp*>(obj);
        // The fixture this bubble belongs to is passed over, as it has to be free to stand over
        // that one.
        if (!prop || prop->GetBubble() == this || !prop->GetInfo() || !prop->GetAnimation()) continue;
        addBubble(prop->GetBubble());
        // A supply's stock count is read by the player even where it stands above the shelf.
        if (const auto* supply = dynamic_cast<const ZELPropLogicRefillable*>(prop->GetLogic())) {
            math::Vec2 lo;
            math::Vec2 hi;
            if (supply->GetStockRect(lo, hi)) add(lo, hi);
        }
        // Fixtures nobody walks up to (counters, plants) may stand under it.
        const hst::HSTPropInfo& info = *prop->GetInfo();
        // Comes after the bubble and the stock count, so those are kept clear even on a fixture
        // that is itself skipped.
        if (info.AccessDir.GetName().empty() && info.ActiveLogic.name.GetName().empty()) continue;
        math::Vec2 lo;
        math::Vec2 hi;
        prop->GetAnimation()->GetDrawnBounds(lo, hi);
        addAs(lo, hi, false);
    }
    return rects;
}

// Tries the whole grid inside the space and ranks places by firm area covered, then by soft area,
// then by distance. A place hiding 0.02 of a fixture thus beats one hiding 0.001 of a client.
bool ZELBubble::FindLeastCoveringMove(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                                      const math::Vec2& spaceMax, const std::vector<Obstacle>& obstacles, float step,
                                      math::Vec2& outMove)
{
    if (!(step > 0.0f)) return false;
    const float e = 1e-5f;
    // The grid's moves that keep the rectangle inside the space.
    const auto first = [&](float lo, float min) { return static_cast<int32_t>(std::ceil((min - lo - e) / step)); };
    const auto last = [&](float hi, float max) { return static_cast<int32_t>(std::floor((max - hi + e) / step)); };
    // Grid indices may be negative, for moves left or up. If the rectangle is larger than the
    // space, the first index passes the last, the loops do not run and the result is false with
    // outMove untouched.
    const int32_t i0 = first(low.x, spaceMin.x);
    const int32_t i1 = last(high.x, spaceMax.x);
    const int32_t j0 = first(low.y, spaceMin.y);
    const int32_t j1 = last(high.y, spaceMax.y);
    bool found = false;
    float bestFirm = 0.0f;
    float bestSoft = 0.0f;
    float bestDistance = 0.0f;
    for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t i = i0; i <= i1; ++i) {
            const math::Vec2 m(static_cast<float>(i) * step, static_cast<float>(j) * step);
            const math::Vec2 lo = low + m;
            const math::Vec2 hi = high + m;
            float firm = 0.0f;
            float soft = 0.0f;
            // Adds the overlap to one of the two sums according to the obstacle's kind.
            for (const Obstacle& o : obstacles) (o.firm ? firm : soft) += ZELOverlapArea(lo, hi, o.low, o.high);
            const float distance = m.x * m.x + m.y * m.y;
            // Areas that differ by no more than rounding are equal; the nearer place wins.
            constexpr float kTie = 1e-6f;
            const auto worse = [](float a, float best) { return a > best + kTie; };
            const auto equal = [](float a, float best) { return std::fabs(a - best) <= kTie; };
            if (found && (worse(firm, bestFirm) ||
                          (equal(firm, bestFirm) &&
                           (worse(soft, bestSoft) || (equal(soft, bestSoft) && distance >= bestDistance))))) {
                continue;
            }
            found = true;
            bestFirm = firm;
            bestSoft = soft;
            bestDistance = distance;
            outMove = m;
        }
    }
    return found;
}

// Finds the shortest grid move that leaves the rectangle inside the space and free of obstacles.
// The zero move is tried first, so a bubble already clear stays put. outMove is written just when
// a place is found.
bool ZELBubble::FindClearMove(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                              const math::Vec2& spaceMax,
                              const std::vector<std::pair<math::Vec2, math::Vec2>>& obstacles, float step,
                              float reach, math::Vec2& outMove)
{
    // A reach of 0 is allowed and tests the zero move alone.
    if (!(step > 0.0f) || !(reach >= 0.0f)) return false;
    const float e = 1e-5f;
    const auto clearAt = [&](const math::Vec2& m) {
        const math::Vec2 lo = low + m;
        const math::Vec2 hi = high + m;
        // The small tolerance keeps a rectangle that ShiftInside laid exactly on the edge from
        // failing through rounding.
        if (lo.x < spaceMin.x - e || lo.y < spaceMin.y - e || hi.x > spaceMax.x + e || hi.y > spaceMax.y + e) {
            return false;
        }
        return std::none_of(obstacles.begin(), obstacles.end(),
                            [&](const auto& o) { return ZELOverlaps(lo, hi, o.first, o.second); });
    };
    // Rounds to the nearest whole number, as 0.3 / 0.005 may come out just under 60.
    const auto steps = static_cast<int32_t>(reach / step + 0.5f);
    bool found = false;
    float best = 0.0f;
    int32_t bestJ = 0;
    int32_t bestI = 0;
    // Square rings outwards: a ring's nearest point is r steps away, so once a clear move nearer
    // than the next ring is found the rest cannot do better. Equal lengths go to the lower row,
    // then the left column.
    for (int32_t r = 0; r <= steps; ++r) {
        const float edge = static_cast<float>(r) * step;
        // Strictly less, so a ring whose nearest point ties with the best is still searched and
        // the tie rule can decide.
        if (found && best < edge * edge) break;
        for (int32_t j = -r; j <= r; ++j) {
            const bool edgeRow = j == -r || j == r;
            // The ring's top and bottom rows visit each column, the rows between just the two
            // ends: ring 1 has 8 points, ring 2 has 16. Ring 0 needs a step of 1, because 2 * r
            // would be 0 and the loop would not end.
            for (int32_t i = -r; i <= r; i += edgeRow || r == 0 ? 1 : 2 * r) {
                const math::Vec2 m(static_cast<float>(i) * step, static_cast<float>(j) * step);
                const float d = m.x * m.x + m.y * m.y;
                // The cheap comparison goes first, so places that could not win skip the test
                // against the obstacles.
                if (found && (d > best || (d == best && (j > bestJ || (j == bestJ && i > bestI))))) continue;
                if (!clearAt(m)) continue;
                found = true;
                best = d;
                bestJ = j;
                bestI = i;
                outMove = m;
            }
        }
    }
    return found;
}

// Three ways to decide: a bubble that keeps clear is hit where it was drawn, a side bubble where
// it would stand without the shift, and the others in a fixed box around the anchor.
bool ZELBubble::HitTest(const math::Vec2& point)
{
    if (keepClear_) {
        // Where it was drawn, and never over what the stylist or a client uses.
        if (!drawnValid_ || hidden_) return false;
        if (point.x < drawnLow_.x || point.y < drawnLow_.y || point.x > drawnHigh_.x || point.y > drawnHigh_.y) {
            return false;
        }
        // Gathered at the moment of the test, so a client who has stepped under the bubble since
        // the drawing gets the click.
        const std::vector<std::pair<math::Vec2, math::Vec2>> rects = ClickableRects();
        return std::none_of(rects.begin(), rects.end(), [&point](const auto& r) {
            return point.x >= r.first.x && point.y >= r.first.y && point.x <= r.second.x && point.y <= r.second.y;
        });
    }
    if (sideMode_) {
        math::Vec2 lo;
        math::Vec2 hi;
        animation_.GetDrawnBounds(lo, hi);
        // The drawn bounds include the shift made by Render; taking it off puts the click area
        // back over the customer.
        lo -= drawShift_;
        hi -= drawShift_;
        return animation_.HasAnimation() && point.x >= lo.x && point.y >= lo.y && point.x <= hi.x && point.y <= hi.y;
    }
    math::Vec2 lo;
    math::Vec2 hi;
    if (ItemsShown()) {
        const size_t n = images_.size();
        // The box is wider from two pictures on and changes height from three on. The vertical
        // value is the full height above the anchor, not half of it.
        const math::Vec2 half(n <= 1 ? kOneItemHalfWidth : kTwoItemHalfWidth, n <= 2 ? kItemHeight : kManyItemHeight);
        lo = anchor - half;
        hi = anchor + math::Vec2(half.x, -kZELHitGapAbove);
    } else if (emoteMode_) {
        lo = anchor - math::Vec2(kZELEmoteHalfWidth, kZELEmoteAbove);
        hi = anchor + math::Vec2(kZELEmoteHalfWidth, kZELEmoteBelow);
    } else {
        // A bubble that shows neither items nor an emote, such as a payment, takes no clicks here.
        return false;
    }
    return point.x >= lo.x && point.y >= lo.y && point.x <= hi.x && point.y <= hi.y;
}
