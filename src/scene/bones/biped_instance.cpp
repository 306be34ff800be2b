/*
 * Binds the bones of the current animation to a list of slots and works out their poses for
 * drawing, bounds and picking. SetAnimation finds the animation and matches bones to slots by
 * hash; it loads no images, so LoadBoneSprites has to follow before new slots can draw. Update
 * moves the shared time on, blends towards a queued animation and rebinds the slots when that one
 * takes over. Render, GetBounds and PickBone all go through GetBonePose, so blend, scale and
 * mirroring agree between them. Slots without data sit at the end of the list, which lets those
 * three stop at the first null.
 */
#include "scene/bones/biped_instance.h"

#include <algorithm>
#include <cmath>

#include "core/file_io.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace bones {

namespace {

// The window handler of this platform never changes the content scale.
constexpr float kBipedInstanceContentScaleY = 1.0f;

// Either flag is enough to hold loading back. AddSprite and LoadBoneSprites both ask here, so they
// pause under the same condition.
bool BipedInstanceLoadingDeferred()
{
    return ui::UISprite::GetDeferAllLoading() || ui::UISprite::GetDeferSpriteSetLoading();
}

// The length test comes first, so the two lower-case copies are made only for names that can still
// match.
bool BipedInstanceSameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && num::ToLowerCopy(a) == num::ToLowerCopy(b);
}

// trunc(t) as a frame index that fits, for any time.
int32_t BipedInstanceWholeFrames(float t)
{
    const float whole = std::trunc(t);
    // The negated test also catches NaN, along with zero and negative times; 0.9 truncates to 0
    // and ends here too.
    if (!(whole > 0.0f)) return 0;
    // This is the largest float below 2^31. Casting a float of 2^31 or more to int32_t is
    // undefined, so bigger times are held here.
    if (whole >= 2147483520.0f) return 2147483520;
    return static_cast<int32_t>(whole);
}

} // namespace

num::ColorARGB ModulateColor(num::ColorARGB a, num::ColorARGB b)
{
    num::ColorARGB out = 0;
    // Walks the four bytes from the lowest up, alpha treated like the colours. Two channels of 128
    // give 128/255 * 128/255 * 255 = 64.25, stored as 64.
    for (int shift = 0; shift < 32; shift += 8) {
        const float fa = static_cast<float>((a >> shift) & 0xFFu) / 255.0f;
        const float fb = static_cast<float>((b >> shift) & 0xFFu) / 255.0f;
        const auto channel = static_cast<uint32_t>(fa * fb * 255.0f);
        // The cap keeps a rounding excess from spilling into the next channel.
        out |= std::min<uint32_t>(channel, 255u) << shift;
    }
    return out;
}

void BipedInstance::BoneData::AddSprite(const std::string& imageName, bool buildMask)
{
    // Tested before the empty name, so while loading is deferred the present sprite stays even
    // when a release was asked for.
    if (BipedInstanceLoadingDeferred()) return;
    if (imageName.empty()) {
        sprite.Release();
        return;
    }
    sprite.Setup(imageName, {0.0f, 0.0f}, {1.0f, 1.0f});
    if (buildMask && sprite.HasImage()) sprite.BuildHitMask();
}

BipedInstance::BipedInstance() = default;

BipedInstance::~BipedInstance()
{
    Clear();
}

// Pointers handed out by FindBone, PickBone and GetSlot dangle after this. Attached children are
// left alone, as the slots do not own them.
void BipedInstance::DeleteSlots()
{
    for (BoneData* b : slots_) delete b;
    slots_.clear();
}

// Times, colours, suffixes and callbacks stay as they are; SetAnimation resets the times when the
// next animation comes in.
void BipedInstance::Clear()
{
    currentName.clear();
    nextName.clear();
    currentAnim = nullptr;
    nextAnim = nullptr;
    DeleteSlots();
}

bool BipedInstance::SetAnimation(const std::string& animName, bool force)
{
    if (!force && BipedInstanceSameName(animName, currentName)) return false;
    // The lookup uses the base name, while the comparison above uses the name as given, so the
    // same animation under another folder counts as a change and restarts.
    currentAnim = BipedAnimationSet::Instance().Find(util::GetBaseName(animName));
    // Stored even when nothing was found: asking again for the same unknown name then returns
    // early unless forced. With currentAnim null, Update and Render do nothing.
    currentName = animName;
    nextAnim = nullptr;
    nextName.clear();
    blendTime = 0.0f;
    frameIndex = 0;
    time = 0.0f;
    cycles = 0;
    if (!currentAnim) return false;
    BuildBoneData();
    return true;
}

// Reuses slots by hash so that sprites, colours, offsets and attachments survive a change of
// animation. With slots head and arm and a new animation of arm and leg, arm keeps its slot, leg
// gets a new one, and head stays in the list with a null bone, which drawing skips.
void BipedInstance::BuildBoneData()
{
    if (!currentAnim) {
        DeleteSlots();
        return;
    }
    // A null bone marks a slot as free for the search below, so the old bindings must go first.
    for (BoneData* b : slots_) {
        if (b) b->bone = nullptr;
    }
    // Hit masks end with the old binding; a caller that picks by mask has to turn them on again.
    SetAlphaMasks(false, false);
    if (slots_.size() < currentAnim->bones.size()) slots_.resize(currentAnim->bones.size(), nullptr);
    for (const BipedAnimation::Bone& bone : currentAnim->bones) {
        BoneData* slot = nullptr;
        for (BoneData* b : slots_) {
            // The test for a bound bone lets two bones of equal hash take two slots instead of
            // overwriting one.
            if (b && b->hash == bone.hash && !b->bone) {
                slot = b;
                break;
            }
        }
        if (!slot) {
            // No null is left when slots of earlier animations fill the list, and then it grows by
            // one. The iterator is taken anew after push_back, which may move the storage.
            auto empty = std::find(slots_.begin(), slots_.end(), nullptr);
            if (empty == slots_.end()) {
                slots_.push_back(nullptr);
                empty = slots_.end() - 1;
            }
            slot = new BoneData;
            *empty = slot;
        }
        if (!bone.name.empty()) slot->name = bone.name;
        slot->hash = bone.hash;
        // Points into the animation's own bone list, so the animation has to outlive this binding.
        slot->bone = &bone;
    }
    dirty = true;
}

bool BipedInstance::LoadBoneSprites()
{
    if (BipedInstanceLoadingDeferred()) return false;
    // Slots without a bone in this animation are released as well, and so are images put in by
    // hand through AddSprite.
    for (BoneData* b : slots_) {
        if (b) b->sprite.Release();
    }
    int count = 0;
    for (BoneData* b : slots_) {
        if (!b || !b->bone) continue;
        if (!b->bone->defaultImage.empty()) {
            // With prefix "npc/", image "arm" and suffix "_red" the sprite loaded is
            // "npc/arm_red".
            const std::string& suffix = b->ownSuffix.empty() ? skinSuffix : b->ownSuffix;
            b->AddSprite(imagePrefix + b->bone->defaultImage + suffix, false);
            if (b->sprite.HasImage()) ++count;
        }
        // Copied for bones without an image too, since such a slot may still carry an attached
        // child that needs its place in the draw order.
        b->sortLeft = b->bone->sortLeft;
        b->sortRight = b->bone->sortRight;
    }
    // Rewinding here means that a switch with reloadOnSwitch starts at frame 0 and not at the
    // blend time.
    time = 0.0f;
    cycles = 0;
    if (dirty) SortBones();
    // The slot count includes slots without a bone: 2 images of 2 slots pass, 3 of 10 pass, 2 of
    // 10 do not.
    return count > 2 || static_cast<size_t>(count) == slots_.size();
}

void BipedInstance::SortBones()
{
    if (dirty) {
        // Nulls go to the end first, because the comparisons below dereference both pointers.
        std::stable_partition(slots_.begin(), slots_.end(), [](const BoneData* b) { return b != nullptr; });
        dirty = false;
    }
    const auto filled = std::find(slots_.begin(), slots_.end(), nullptr);
    if (flipped) {
        std::sort(slots_.begin(), filled, [](const BoneData* a, const BoneData* b) { return a->sortRight < b->sortRight; });
    } else {
        std::sort(slots_.begin(), filled, [](const BoneData* a, const BoneData* b) { return a->sortLeft < b->sortLeft; });
    }
}

// Runs in a fixed order: time and cycle callback, sprite loading, then blend and switch. An
// animation queued by the cycle callback therefore starts to blend within the same call.
bool BipedInstance::Update(float dt)
{
    if (!currentAnim) return true;
    // Taken before callbacks or a switch can change the animation, so the wrap and the result
    // refer to the one that was playing on entry.
    const int32_t frames = currentAnim->frameCount;
    int32_t oldFrame = frameIndex;
    if (frames > 0) {
        // The time wraps with the animation's length (cycles are counted by the wrap), so it
        // stays precise on a screen that runs for hours.
        const auto length = static_cast<float>(frames);
        oldFrame = BipedInstanceWholeFrames(time) % frames;
        time += framesPerSecond * dt;
        bool cycled = false;
        if (time >= length) {
            // A long step may cover several cycles. With length 20 and time 63, whole is 3, the
            // time becomes 3 and cycles grows by 3, but the callback runs once.
            const float whole = std::floor(time / length);
            time -= whole * length;
            // Rounding can leave the time just outside the range, and an infinite time turns into
            // NaN; both restart at 0.
            if (!(time >= 0.0f && time < length)) time = 0.0f;
            cycles = whole >= 2147483647.0f - static_cast<float>(cycles) ? 2147483647 : cycles + static_cast<int32_t>(whole);
            cycled = true;
        }
        frameIndex = BipedInstanceWholeFrames(time) % frames;
        if (cycled && cycleCallback.function) cycleCallback.function(this, currentAnim, cycleCallback.user);
    }
    for (BoneData* b : slots_) {
        if (b) b->sprite.Load(dt);
    }
    if (nextAnim) {
        blendTime += framesPerSecond * dt;
        // At 30 frames per second the 5 blend frames last a sixth of a second.
        if (blendTime >= kBlendFrames) {
            currentAnim = nextAnim;
            currentName = nextName;
            nextName.clear();
            // The blend has been sampling the new animation at blendTime, so going on from there
            // avoids a jump in the pose.
            time = blendTime;
            cycles = 0;
            nextAnim = nullptr;
            blendTime = 0.0f;
            BuildBoneData();
            // Without this request the slots keep their present sprites, and a slot new to this
            // animation shows nothing until its sprite is loaded. The request holds for one
            // switch.
            if (reloadOnSwitch) {
                BuildBoneData();
                LoadBoneSprites();
                reloadOnSwitch = false;
            }
            if (switchCallback.function) switchCallback.function(this, currentAnim, switchCallback.user);
        }
    }
    if (frames <= 0) return true;
    // Going from frame 18 to frame 3 gives false. A step of exactly one cycle lands on the same
    // frame and gives true, so cycles or the callback is the way to count.
    return oldFrame <= frameIndex;
}

bool BipedInstance::GetBonePose(const BoneData& b, math::Vec2& p, math::Vec2& d) const
{
    // Past the end of an animation that does not loop, every bone holds its last frame.
    float t = time;
    // The time has already wrapped by then, so it is lifted to the end: a wrapped time of 3 in a
    // 20-frame animation is sampled at 20.
    if (!loop && cycles > 0 && currentAnim) t = std::max(t, static_cast<float>(currentAnim->frameCount));
    if (!b.bone || !b.bone->Sample(t, p, d, loop)) return false;
    if (nextAnim) {
        // A bone the next animation lacks keeps its current pose until the switch.
        if (const BipedAnimation::Bone* next = nextAnim->FindBone(b.hash)) {
            math::Vec2 p2, d2;
            if (next->Sample(blendTime, p2, d2, loop)) {
                // The weight grows with the blend time: 2 frames of 5 give 0.4.
                const float w = blendTime / kBlendFrames;
                p += (p2 - p) * w;
                d += (d2 - d) * w;
            }
        }
    }
    p *= scale * kBipedInstanceContentScaleY;
    // Mirrored after the blend, so both animations are mixed in the same unflipped space.
    if (flipped) {
        p.x = -p.x;
        d.x = -d.x;
    }
    return true;
}

bool BipedInstance::IsBoneFrameVisible(const BoneData& b) const
{
    if (!b.bone || b.bone->frameCount <= 0 || b.bone->frames.empty()) return false;
    // A bone may have fewer frames than the animation, so the time wraps on its own count: time 7
    // with 5 frames reads frame 2.
    const int32_t count = std::min<int32_t>(b.bone->frameCount, static_cast<int32_t>(b.bone->frames.size()));
    return b.bone->frames[static_cast<size_t>(BipedInstanceWholeFrames(time) % count)].IsVisible();
}

void BipedInstance::Render(const math::Vec2& offset)
{
    if (!currentAnim) return;
    // Starts inverted so that the first vertex sets both ends; when nothing is drawn, the minimum
    // stays above the maximum.
    if (trackBounds) {
        trackedMin = {1e11f, 1e11f};
        trackedMax = {-1e11f, -1e11f};
    }
    // Marks this biped as being drawn, so that a ring of attachments does not enter it again.
    rendering_ = true;
    for (BoneData* b : slots_) {
        if (!b) break;
        RenderBone(*b, offset);
    }
    rendering_ = false;
}

void BipedInstance::RenderBone(BoneData& b, const math::Vec2& offset)
{
    if (!b.visible || !b.bone) return;
    // A slot without an image still goes on when it carries a child, which needs the joint worked
    // out below.
    if (!b.sprite.HasImage() && !b.attachedChild) return;
    if (!IsBoneFrameVisible(b)) return;
    math::Vec2 p, d;
    if (!GetBonePose(b, p, d)) return;
    p.x *= gfx::GetWidthOverHeight();
    // Added after scale and mirroring, so a slot's offset is neither scaled nor flipped.
    p += b.offset;
    if (std::fabs(b.rotation) > math::kFloatTolerance) gfx::RotateAspect(d, b.rotation * math::kDegToRad);
    const math::Vec2 joint = position - offset + p;

    // The child is drawn before this bone's sprite and so lies behind it. Its position leaves out
    // the render offset, because its own Render subtracts that again.
    if (b.attachedChild && !b.attachedChild->rendering_) {
        BipedInstance& child = *b.attachedChild;
        child.position = position + p + b.attachOffset;
        child.SetFlipped(invertChildFlip ? !flipped : flipped);
        child.Render(offset);
    }

    Graphics* graphics = Graphics::GetInstance();
    const bool add = additive || b.additive;
    // Set after the child has been drawn, so the child's blending depends on its own flags; it is
    // switched off again at the end.
    if (add && graphics) graphics->SetAdditiveBlend(true);
    num::ColorARGB tint = colour;
    // The default white skips the multiplication and its truncation.
    if (b.colour != 0xFFFFFFFFu) tint = ModulateColor(colour, b.colour);
    // Sprites drawn at half size or less pull their texture coordinates further in from the edge:
    // scale 0.25 gives 4 times the inset, scale 0.5 twice.
    const float inset = (scale > 0.0f && scale <= 0.5f) ? 1.0f / scale : 1.0f;

    if (b.sprite.HasImage() && graphics) {
        // Stores the size that GetBounds and PickBone read later without measuring it themselves.
        b.sprite.GetSize(b.sprite.size, 1.0f);
        const math::Vec2 size = b.sprite.size;
        math::Vec2 axis = d * (size.y * scale * b.scale * kBipedInstanceContentScaleY);
        axis.x *= gfx::GetHeightOverWidth();
        const math::Vec2 far = joint + axis;

        math::Vec2 uv0 = b.sprite.uv1 + b.sprite.uvInset * inset;
        math::Vec2 uv1 = b.sprite.uv2 - b.sprite.uvInset * inset;
        // GetBonePose mirrors only the joint and the direction; swapping u mirrors the picture
        // itself.
        if (flipped) std::swap(uv0.x, uv1.x);

        b.sprite.BindTexture(0);
        Vertex2D* vertices = gfx::GetScratchVertices();
        // The quad is centred halfway between joint and far end, which makes the sprite hang from
        // its joint.
        const int n = gfx::BuildRotatedQuad((joint + far) * 0.5f, size * (scale * b.scale),
                                            math::ScreenHeadingTo(joint, far), uv0, uv1, tint, vertices);
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);

        if (trackBounds) {
            int32_t px = 0, py = 0;
            gfx::GetPixelOffsets(px, py);
            for (int i = 0; i < n; ++i) {
                const math::Vec2 v{(std::floor(vertices[i].x) - static_cast<float>(px)) * gfx::GetInvScreenWidth(),
                                   (std::floor(vertices[i].y) - static_cast<float>(py)) * gfx::GetInvScreenHeight()};
                trackedMin.x = std::min(trackedMin.x, v.x);
                trackedMin.y = std::min(trackedMin.y, v.y);
                trackedMax.x = std::max(trackedMax.x, v.x);
                trackedMax.y = std::max(trackedMax.y, v.y);
            }
        }
    }
    if (add && graphics) graphics->SetAdditiveBlend(false);
}

void BipedInstance::SetFlipped(bool flag)
{
    if (flag == flipped) return;
    flipped = flag;
    // Left and right facing have separate sort keys, so the draw order has to be rebuilt.
    SortBones();
}

// Built from poses and sprite sizes; a slot's own visible flag, offset, rotation and scale do not
// enter, nor do attached children.
bool BipedInstance::GetBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    math::Vec2 lo{1000.0f, 1000.0f}, hi{-1000.0f, -1000.0f};
    bool any = false;
    for (const BoneData* b : slots_) {
        if (!b) break;
        if (!b->sprite.HasImage()) continue;
        math::Vec2 p, d;
        if (!GetBonePose(*b, p, d)) continue;
        const math::Vec2& size = b->sprite.size;
        const math::Vec2 end = p + d * (size.y * scale * kBipedInstanceContentScaleY);
        // Half the average of width and height, as padding around the far end: 0.2 by 0.1 gives
        // 0.075.
        const float r = (size.x + size.y) * 0.25f;
        lo.x = std::min({lo.x, p.x, end.x - r});
        lo.y = std::min({lo.y, p.y, end.y - r});
        hi.x = std::max({hi.x, p.x, end.x + r});
        hi.y = std::max({hi.y, p.y, end.y + r});
        any = true;
    }
    if (!any) {
        GetAnimBounds(outMin, outMax);
        return false;
    }
    outMin = lo;
    outMax = hi;
    return true;
}

void BipedInstance::GetAnimBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    // Without an animation the outputs keep what the caller put in them.
    if (!currentAnim) return;
    const float sx = gfx::GetInvScreenWidth();
    const float sy = kBipedInstanceContentScaleY * gfx::GetInvScreenHeight();
    outMin = {currentAnim->boundsMin.x * sx, currentAnim->boundsMin.y * sy};
    outMax = {currentAnim->boundsMax.x * sx, currentAnim->boundsMax.y * sy};
}

// Tries the slots in draw order and returns the first hit, so where bones overlap the one drawn
// first wins.
BipedInstance::BoneData* BipedInstance::PickBone(const math::Vec2& point, float maskRadius)
{
    const math::Vec2 local = point - position;
    for (BoneData* b : slots_) {
        if (!b) break;
        if (!b->sprite.HasImage()) continue;
        math::Vec2 p, d;
        if (!GetBonePose(*b, p, d)) continue;
        d.x *= gfx::GetHeightOverWidth();
        p.x *= gfx::GetWidthOverHeight();
        const math::Vec2 size = b->sprite.size * (scale * kBipedInstanceContentScaleY);
        // The side vector, square in pixels: its y is in height units, so the turn of the
        // width-scaled direction takes the aspect twice (plain (d.y, -d.x) would make a lying
        // bone (W/H)^2 times too thin to pick).
        const float aspect = gfx::GetWidthOverHeight();
        const math::Vec2 n = math::Vec2(d.y, -d.x * aspect * aspect) * (size.x / 2.0f);
        math::Vec2 corners[4];
        // The corners run around the sprite: joint side, far end, far end on the other side, and
        // back to the joint.
        corners[0] = p + n;
        corners[1] = corners[0] + d * size.y;
        corners[2] = corners[1] - n * 2.0f;
        corners[3] = corners[2] - d * size.y;
        if (!math::PointInPolygon(local, corners, 4)) continue;
        if (!alphaMasks) return b;
        const math::Vec2 centre = position + p + d * (size.y / 2.0f);
        // Brings the point into the upright sprite: relative to its centre, turned by the heading,
        // then shifted so that the centre reads as half the size.
        math::Vec2 q = point - centre;
        q.Rotate(math::HeadingOf(d));
        q += size / 2.0f;
        ui::UISprite& sprite = b->sprite;
        // The sprite is borrowed for the test at the origin and at drawn size. Both values go back
        // before the return, since size is read elsewhere.
        const math::Vec2 savedPosition = sprite.position, savedSize = sprite.size;
        sprite.position = {0.0f, 0.0f};
        sprite.size = size;
        sprite.Render();
        sprite.UpdateHitMask();
        const bool hit = sprite.GetHitMask() ? sprite.HitTestMask(q, false, maskRadius) : sprite.HitTest(q, false, 0.0f);
        sprite.position = savedPosition;
        sprite.size = savedSize;
        if (hit) return b;
    }
    return nullptr;
}

// Also finds slots whose bone is missing from the current animation, so their settings can be
// changed ahead of time.
BipedInstance::BoneData* BipedInstance::FindBone(const std::string& boneName) const
{
    const auto hash = static_cast<int32_t>(num::HashName(boneName, true));
    for (BoneData* b : slots_) {
        if (b && b->hash == hash) return b;
    }
    return nullptr;
}

int32_t BipedInstance::GetFrameCount() const
{
    // During a blend the queued animation's length is the one reported.
    if (nextAnim) return nextAnim->frameCount;
    if (currentAnim) return currentAnim->frameCount;
    return 0;
}

void BipedInstance::ResetTime()
{
    time = 0.0f;
    cycles = 0;
    // A queued animation stays queued; its blend starts over at weight 0.
    blendTime = 0.0f;
    frameIndex = 0;
}

void BipedInstance::SetAlphaMasks(bool on, bool force)
{
    // Force applies the same setting again, for sprites that came in after it was set.
    if (!force && alphaMasks == on) return;
    alphaMasks = on;
    for (BoneData* b : slots_) {
        if (!b || !b->sprite.HasImage()) continue;
        if (on) b->sprite.BuildHitMask();
        else b->sprite.FreeHitMask();
    }
}

void BipedInstance::LoadTextures()
{
    for (BoneData* b : slots_) {
        if (b) b->sprite.Reload();
    }
}

} // namespace bones
