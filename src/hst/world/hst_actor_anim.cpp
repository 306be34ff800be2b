/*
 * Turns a short animation name into the full name a rig may have, and works out flip, speed and
 * facing with it. SetAnimation does the work and writes its choice into the HSTAnimBody it is
 * handed; the state, prefix and suffix setters store one piece of the name and then force it to
 * run again. FacingTowards suggests a facing towards an object without changing anything, while
 * GetAttachNodePosition places bubbles and floaters and may fill in a missing node on the way.
 */
#include "hst/world/hst_actor_anim.h"

#include <cstdlib>
#include <utility>

#include "core/log.h"
#include "hst/world/hst_obj.h"

namespace hst {

namespace {

constexpr const char* kActorAnimFront = "frontface";
constexpr const char* kActorAnimBack = "backface";
constexpr const char* kActorAnimLeft = "leftface";
constexpr const char* kActorAnimRight = "rightface";

bool ActorAnimContains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Replaces the first occurrence of word; false when there is none.
bool ActorAnimReplaceFirst(std::string& text, const std::string& word, const std::string& by)
{
    // The search is for a plain substring, so the word also matches inside a longer one.
    const size_t at = text.find(word);
    if (at == std::string::npos) return false;
    text.replace(at, word.size(), by);
    return true;
}

// A node at exactly (0, 0) counts as not set; one non-zero coordinate is enough to set it.
bool ActorAnimIsSet(const math::Vec2& node) { return node.x != 0.0f || node.y != 0.0f; }

} // namespace

HSTActorAnim::HSTActorAnim(HSTAnimExists exists) : exists_(std::move(exists)) {}

std::string HSTActorAnim::GetIdleAnimation() const
{
    // The prefix takes the facing word's place: "sitting" gives "sitting_idle1", no prefix gives
    // "frontface_idle1".
    if (!posePrefix.empty()) return posePrefix + "_idle1";
    return std::string(kActorAnimFront) + "_idle1";
}

bool HSTActorAnim::SetAnimation(const std::string& name, bool loopIt, bool force, const std::string& extraName,
                                HSTAnimBody& body)
{
    (void)extraName;
    // Cleared before the early return below, so a repeated request answers true while switchTo
    // tells the caller to leave the running animation alone. The loop flag is stored first too, so
    // such a request can still change looping.
    body.switchTo = false;
    loop = loopIt;
    body.loop = false;
    const num::HashedName hashed(name);
    if (hashed == currentAnimation && !force && !forceFlip) return true;

    // A walk turning into another walk goes on at the same point of its cycle. An animation
    // of no length has no cycle to keep.
    float phase = 0.0f;
    if (hashed != currentAnimation && ActorAnimContains(currentAnimation.GetName(), "walk") &&
        ActorAnimContains(name, "walk") && body.duration > 0.0f) {
        // Needs time and duration of the animation still playing: 0.3 s into a 1.2 s walk starts
        // the next one at phase 0.25.
        phase = body.time / body.duration;
    }

    // A forced flip holds for one animation in one state.
    if (!flipMemory.animation.empty() &&
        (flipMemory.state != state || num::HashedName(flipMemory.animation) != hashed)) {
        forceFlip = false;
        flipMemory.animation.clear();
    }
    if (forceFlip) {
        flipMemory.animation = currentAnimation.GetName();
        flipMemory.state = state;
    }
    if (hashed == currentAnimation && flipMemory.state == state) {
        if (!flipMemory.animation.empty() && num::HashedName(flipMemory.animation) != hashed) body.flipped = false;
    } else {
        body.flipped = false;
    }

    // The order is base, name, state, suffix: base "b", "walk_leftface", state "happy" and no
    // suffix give "b_walk_leftface_happy".
    std::string fullName = animationBase + "_" + name;
    if (!state.IsEmpty()) fullName += "_" + state.GetName();
    if (!poseSuffix.empty()) fullName += "_" + poseSuffix;
    if (!posePrefix.empty()) {
        // One facing word at most gives way to the prefix: "sitting" turns "b_frontface_idle1"
        // into "b_sitting_idle1".
        for (const char* word : {kActorAnimLeft, kActorAnimRight, kActorAnimBack, kActorAnimFront}) {
            if (ActorAnimReplaceFirst(fullName, word, posePrefix)) break;
        }
    }
    // Left is drawn as the mirrored right animation, so "b_walk_leftface" becomes
    // "b_walk_rightface" with the flip on. This must follow the prefix step, as the prefix may
    // itself be "leftface".
    if (ActorAnimReplaceFirst(fullName, kActorAnimLeft, kActorAnimRight)) {
        body.flipped = true;
    } else if (forceFlip) {
        body.flipped = true;
    }

    // A name without a facing word, as in a sitting pose, keeps the previous facing. A flipped
    // right counts as left.
    if (ActorAnimContains(fullName, kActorAnimFront)) {
        facing = num::HashedName(kActorAnimFront);
    } else if (ActorAnimContains(fullName, kActorAnimBack)) {
        facing = num::HashedName(kActorAnimBack);
    } else if (ActorAnimContains(fullName, kActorAnimRight)) {
        facing = num::HashedName(body.flipped ? kActorAnimLeft : kActorAnimRight);
    }
    body.speed = ActorAnimContains(fullName, "walk") ? walkSpeedFactor * animationSpeedScale : animationSpeedScale;
    // Holds the short name as requested, before state, prefix and suffix, so that later requests
    // compare equal and SetState can build the full name afresh.
    currentAnimation = hashed;

    if (exists_ && exists_(fullName)) {
        body.switchTo = true;
        body.fullName = std::move(fullName);
        body.phase = phase;
        return true;
    }
    // The idle animation is not tried for itself, so a rig without one does not loop here.
    const std::string idle = GetIdleAnimation();
    // The nested call overwrites body and loop with those of the idle animation. The answer stays
    // false even when the idle starts, so the caller has to go by switchTo.
    if (hashed != num::HashedName(idle)) SetAnimation(idle, true, false, std::string(), body);
    return false;
}

void HSTActorAnim::SetState(const std::string& name, HSTAnimBody& body)
{
    state = num::HashedName(name);
    // Forced because the short name is unchanged and would otherwise return early.
    SetAnimation(currentAnimation.GetName(), loop, true, std::string(), body);
}

void HSTActorAnim::SetPosePrefix(const std::string& text, HSTAnimBody& body)
{
    // Stored first, since GetIdleAnimation builds its name from it.
    posePrefix = text;
    SetAnimation(GetIdleAnimation(), true, true, std::string(), body);
}

void HSTActorAnim::SetPoseSuffix(const std::string& text, HSTAnimBody& body)
{
    poseSuffix = text;
    SetAnimation(GetIdleAnimation(), true, true, std::string(), body);
}

void HSTActorAnim::FacingTowards(const HSTFacingPlace& actor, bool actorIsCustomer, const HSTFacingTarget* object,
                                 bool& flip, std::string& facingName) const
{
    flip = false;
    if (!posePrefix.empty()) {
        // Left is again given as right plus flip; another prefix is passed on as it is.
        if (num::HashedName(posePrefix) == num::HashedName(kActorAnimLeft)) {
            facingName = kActorAnimRight;
            flip = true;
        } else {
            facingName = posePrefix;
        }
        return;
    }
    if (!object || !object->isProp) {
        facingName = kActorAnimFront;
        return;
    }
    const HSTFacingPlace& prop = object->place;
    // Customers ignore the access direction and go by where the prop lies; flip stays false on
    // this path.
    if (actorIsCustomer || object->accessDir.IsEmpty()) {
        const int32_t dx = prop.tileX - actor.tileX;
        const int32_t dy = prop.tileY - actor.tileY;
        if ((dy == 0 && dx != 0) || (std::abs(dx) <= std::abs(dy) && dx != 0)) {
            facingName = HSTObj::FacingName(static_cast<float>(dx), 0.0f);
        } else {
            facingName = HSTObj::FacingName(0.0f, prop.depth - actor.depth);
        }
        return;
    }
    static const num::HashedName up("UP");
    static const num::HashedName down("DOWN");
    static const num::HashedName left("LEFT");
    static const num::HashedName right("RIGHT");
    if (object->accessDir == up) {
        facingName = kActorAnimFront;
    } else if (object->accessDir == down) {
        facingName = kActorAnimBack;
    } else {
        facingName = kActorAnimRight;
        // LEFT gives right unflipped and RIGHT gives it flipped. Another direction goes by tiles:
        // an actor at x 5 and a prop at x 4 flip, and so does an equal x.
        flip = object->accessDir == right || (object->accessDir != left && actor.tileX >= prop.tileX);
    }
}

bool HSTActorAnim::GetAttachNodePosition(int32_t kind, int32_t index, const HSTAttachBody& body, math::Vec2& out)
{
    if (kind < 0 || kind >= ATTACH_KINDS || index < 0 || index >= ATTACH_POINTS) {
        LOG_MSG(MSG_BADDATA) << "No attach node " << kind << ", " << index;
        out = {0.0f, 0.0f};
        return false;
    }
    math::Vec2* nodes = attachNodes[kind];
    if (index == ATTACH_LEFT && !ActorAnimIsSet(nodes[ATTACH_LEFT]) && ActorAnimIsSet(nodes[ATTACH_RIGHT])) {
        // The mirrored node is stored, so it counts as set from now on and does not follow later
        // changes to its opposite.
        nodes[ATTACH_LEFT] = {-nodes[ATTACH_RIGHT].x, nodes[ATTACH_RIGHT].y};
    } else if (index == ATTACH_RIGHT && !ActorAnimIsSet(nodes[ATTACH_RIGHT])) {
        // With neither side set this stores zeros, which still read as not set, and the fallback
        // below applies.
        nodes[ATTACH_RIGHT] = {-nodes[ATTACH_LEFT].x, nodes[ATTACH_LEFT].y};
    }
    const math::Vec2& node = nodes[index];
    if (!ActorAnimIsSet(node)) {
        const float top = body.boundsTop * body.actorScale;
        // The answer is false but the position is usable: a top of 0.5 gives 0.4 for a floater and
        // 0.46 for other kinds.
        out = {0.0f, kind == ATTACH_FLOATER ? top - 0.1f : top - 0.04f};
        return false;
    }
    out = node * 0.586f / body.zoom;
    if (kind == ATTACH_BUBBLE && body.hasHead) {
        const math::Vec2 centre = (body.headMin + body.headMax) * 0.5f;
        // The head box's centre is added after the zoom division, with its own scale. A centre x
        // of 0.1 at scale 1 adds -0.1, or 0.1 when flipped.
        out += {(body.flipped ? centre.x : -centre.x) * body.scale.x, centre.y * body.scale.y};
    }
    return true;
}

} // namespace hst
