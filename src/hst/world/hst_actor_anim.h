// How an actor names its animations: scripts ask for short names (frontface_idle1,
// rightface_walk); the full name adds the rig's base, the mood and the pose, left-facing
// animations are the right-facing ones mirrored, and a walk keeps its phase across a turn.
// Also how an actor turns towards a prop and where its bubbles, dialogs and floaters hang.
// The actor owns one HSTActorAnim beside its bone instance and copies HSTAnimBody to and from
// that instance around each call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

// What the naming rules read of the bone instance and write to it.
struct HSTAnimBody {
    float time = 0.0f;      // read: seconds into the playing animation
    float duration = 0.0f;  // read: its length
    float speed = 1.0f;
    bool flipped = false;
    bool loop = false;  // the bone instance's own wrapping; the actor restarts loops itself

    // Set when SetAnimation chose an animation to switch to: the caller switches the bone
    // instance to fullName, starts it at phase x its new duration, marks its additive parts,
    // shows every part and re-applies the part skins.
    bool switchTo = false;
    std::string fullName;
    float phase = 0.0f;
};

// Answers whether the bone instance has an animation of this full name.
using HSTAnimExists = std::function<bool(const std::string& fullName)>;

// Where something stands for FacingTowards.
struct HSTFacingPlace {
    int32_t tileX = 0;
    int32_t tileY = 0;
    float depth = 0.0f;
};

// The object an actor turns towards; a null object or one that is no prop faces the viewer.
struct HSTFacingTarget {
    bool isProp = false;
    HSTFacingPlace place;
    num::HashedName accessDir;  // the prop info's AccessDir
};

// What GetAttachNodePosition reads of the bone instance and the level.
struct HSTAttachBody {
    float zoom = 1.0f;  // the level's
    bool hasHead = false;  // a part "head" with geometry
    math::Vec2 headMin{0.0f, 0.0f};  // its object's bounds, in pixels
    math::Vec2 headMax{0.0f, 0.0f};
    bool flipped = false;
    math::Vec2 scale{1.0f, 1.0f};
    float boundsTop = 0.0f;  // the smaller y of the bone instance's bounds
    float actorScale = 1.0f;  // the actor info's Scale
};

class HSTActorAnim {
public:
    enum AttachKind : int32_t { ATTACH_FLOATER = 0, ATTACH_DIALOG = 1, ATTACH_BUBBLE = 2, ATTACH_KINDS = 3 };
    enum AttachIndex : int32_t { ATTACH_LEFT = 0, ATTACH_TOP = 1, ATTACH_RIGHT = 2, ATTACH_CENTER = 3, ATTACH_POINTS = 4 };

    struct FlipMemory {
        num::HashedName state;
        std::string animation;
    };

    // exists is asked for every full name before the bone instance switches to it.
    explicit HSTActorAnim(HSTAnimExists exists);

    std::string GetIdleAnimation() const;
    // True when the full name exists and now plays (body.switchTo tells whether to switch);
    // otherwise falls back to the idle animation and answers false. extraName is for
    // derived actors.
    bool SetAnimation(const std::string& name, bool loopIt, bool force, const std::string& extraName,
                      HSTAnimBody& body);
    void SetState(const std::string& name, HSTAnimBody& body);
    void SetPosePrefix(const std::string& text, HSTAnimBody& body);
    void SetPoseSuffix(const std::string& text, HSTAnimBody& body);

    void FacingTowards(const HSTFacingPlace& actor, bool actorIsCustomer, const HSTFacingTarget* object,
                       bool& flip, std::string& facingName) const;

    // True when the node was set; a missing left or right node is mirrored from the other.
    bool GetAttachNodePosition(int32_t kind, int32_t index, const HSTAttachBody& body, math::Vec2& out);

    // The actor's fields these rules use.
    num::HashedName currentAnimation;
    bool loop = false;
    std::string animationBase;
    num::HashedName state;
    std::string posePrefix;
    std::string poseSuffix;
    num::HashedName facing;
    bool forceFlip = false;
    FlipMemory flipMemory;
    float walkSpeedFactor = 1.0f;
    float animationSpeedScale = 1.0f;  // the actor info's AnimationSpeedScale
    math::Vec2 attachNodes[ATTACH_KINDS][ATTACH_POINTS] = {};  // (0, 0) is unset

private:
    HSTAnimExists exists_;
};

} // namespace hst
