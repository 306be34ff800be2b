/*
 * Implements the background kinds: sprites that stand still, turn, pan, bob, glow or scroll their
 * texture, and soft bodies, vertex animations, bipeds and particle systems. A kind's Load reads
 * its own keys and calls SetResource before the common Load, so that a size in the file wins over
 * one taken from the resource. Decals only note the picture name there and set the sprite up in a
 * later Tick, while the other kinds fetch their resource at once. Tick then advances time and
 * motion, and Render turns scene placement into what the sprite, body, animation or system draws.
 */
#include "scene/background/bg_elements.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "scene/background/bg_scene.h"
#include "scene/bones/biped_instance.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/sfx_softbody.h"

namespace background {

namespace {

using BGElementsSH = script::ScriptHelper;

num::ColorARGB BGElementsWhiteWithAlpha(float alpha)
{
    // Clamping first keeps the rounded value within one byte, so it cannot spill out of the top 8
    // bits. An alpha of 0.5 gives 127.5, rounded to 128, hence 0x80FFFFFF.
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (static_cast<uint32_t>(std::lround(a * 255.0f)) << 24) | 0x00FFFFFFu;
}

// Names from data stay inside the data folders.
bool BGElementsAcceptName(const std::string& name, const char* what)
{
    // An empty name means no resource and passes without a log entry; callers deal with it
    // themselves.
    if (name.empty() || vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_ERROR) << "Background element " << what << " name refused: " << name;
    return false;
}

// UV offsets stay within (-3, 3]; the picture repeats, so whole steps do not show.
float BGElementsWrapOffset(float value)
{
    // Taking off multiples of 3 keeps the running sum small, where a float is still precise: 3.5
    // becomes 0.5, and -7 becomes -7 + 3 x 2 = -1.
    if (value > 3.0f) return value - 3.0f * std::floor(value / 3.0f);
    if (value < -3.0f) return value + 3.0f * std::floor(-value / 3.0f);
    return value;
}

// The particle system's calls the particle element makes, in one place.
void BGPartSysStep(part2d::Part2D& system, float dt, const math::Vec2& centre, const math::Vec2& from,
                   const math::Vec2& span)
{
    system.Tick(dt);
    system.position = centre;
    // New particles are born in the rectangle that starts at from and spans span, after the system
    // has been moved to the new centre.
    system.Generate(dt, from, span, true);
}

void BGPartSysDraw(part2d::Part2D& system, const math::Vec2& centre, const math::Vec2& scroll, float zoom)
{
    system.position = centre;
    system.Render(scroll, zoom);
}

void BGPartSysKill(part2d::Part2D& system) { system.KillParticles(); }

} // namespace

// ---- Decals ----

BGDecal::BGDecal(BGScene* scene, int32_t kind) : BGElement(scene, kind)
{
    // A random start from 0 to 9.99 keeps decals that bob or glow from moving in step with one
    // another.
    phase_ = static_cast<float>(num::GetRandom().NextUInt() % 1000u) / 100.0f;
}

BGDecal::~BGDecal() = default;

void BGDecal::Load(const script::LuaObject& table)
{
    const std::string image = BGElementsSH::GetTableString(table, "SpriteImg", "");
    additive_ = BGElementsSH::GetTableBool(table, "Additive", false);
    alpha_ = BGElementsSH::GetTableFloat(table, "Alpha", 1.0f);
    SetResource(image);
    BGElement::Load(table);
    homeAlpha_ = alpha_;
    homeAdditive_ = additive_;
    // The size now comes from the data, so Tick must not replace it with the picture's own size
    // when the sprite is set up.
    keepSize_ = true;
    UpdateExtent();
}

void BGDecal::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    writer.WriteString("SpriteImg", imageName_);
    writer.WriteInt("Additive", additive_ ? 1 : 0);
    writer.WriteFloat("Alpha", alpha_);
}

// Only notes the name and asks for a new setup, so the result is true even for a name that Tick
// will later refuse.
bool BGDecal::SetResource(const std::string& name)
{
    imageName_ = name;
    spriteReady_ = false;
    return true;
}

void BGDecal::Tick(float dt)
{
    sprite_.Load(dt);
    // While loading is deferred the flag stays false, and the setup is tried again on a later
    // tick.
    if (!spriteReady_ && !ui::UISprite::GetDeferAllLoading()) {
        if (BGElementsAcceptName(imageName_, "image")) sprite_.Setup(imageName_, {0.0f, 0.0f}, {1.0f, 1.0f});
        // Applies to elements that never went through Load, such as one given its picture by
        // SetResource alone.
        if (!keepSize_) sprite_.GetSize(size_, 1.0f);
        sprite_.additive = additive_;
        // Set even when the name was refused; otherwise the same error would be logged on every
        // tick.
        spriteReady_ = true;
    }
    UpdateExtent();
}

// Centre and size are already in screen units. Colour, rotation and blending are handed over on
// each draw, so changes to the fields show without setting the sprite up again.
void BGDecal::DrawSprite(const math::Vec2& centre, const math::Vec2& size)
{
    if (!sprite_.HasImage()) return;
    sprite_.position = centre;
    sprite_.size = size;
    sprite_.rotation = rotation_;
    sprite_.colour = BGElementsWhiteWithAlpha(alpha_);
    sprite_.additive = additive_;
    sprite_.RenderRotated();
}

void BGDecal::Render(const math::Vec2& scroll, float zoom)
{
    DrawSprite(ScreenPos(scroll, zoom), {size_.x * zoom * scale_.x, size_.y * zoom * scale_.y});
}

void BGDecal::ReloadImages() { sprite_.Reload(); }

void BGDecal::OnReset()
{
    alpha_ = homeAlpha_;
    additive_ = homeAdditive_;
}

// A part of the name is enough for a match, so a bare file name finds a picture stored with its
// folder.
bool BGDecal::UsesImage(const std::string& name) const { return imageName_.find(name) != std::string::npos; }

void BGDecal::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    if (const auto* decal = dynamic_cast<const BGDecal*>(&other)) {
        additive_ = decal->additive_;
        imageName_ = decal->imageName_;
        phase_ = decal->phase_;
        alpha_ = decal->alpha_;
        homeAdditive_ = decal->homeAdditive_;
        homeAlpha_ = decal->homeAlpha_;
        // Makes the next Tick set the sprite up again with the copied picture name. A source that
        // is not a decal gives only the common placement.
        spriteReady_ = false;
    }
}

void BGRotDecal::Tick(float dt)
{
    // For this kind the direction is a turning speed, not a movement: (0.1, 0) turns by 0.1 x 300
    // = 30 degrees a second, and opposite signs in x and y cancel out.
    rotation_ += (direction_.x + direction_.y) * dt * 300.0f;
    BGDecal::Tick(dt);
}

void BGPanDecal::Tick(float dt)
{
    position_ = position_ + direction_ * dt;
    if (scene_) {
        const math::Vec2 scroll = scene_->GetScroll();
        if (!IsOnScreen(scroll, scene_->GetZoom())) {
            // The stronger axis decides where the decal comes back in. Moving right with scroll
            // 0.2 and size 0.3 puts it at -0.1, so its right edge touches the view's left edge at
            // 0.2. The other axis returns to the anchor, which undoes the drift of a slanted path.
            if (std::fabs(direction_.y) < std::fabs(direction_.x)) {
                position_.x = direction_.x > 0.0f ? scroll.x - size_.x : scroll.x + 1.0f;
                position_.y = anchor_.y;
            } else {
                position_.y = direction_.y > 0.0f ? scroll.y - size_.y : scroll.y + 1.0f;
                position_.x = anchor_.x;
            }
        }
    }
    BGDecal::Tick(dt);
}

void BGBobDecal::Tick(float dt)
{
    phase_ += dt;
    BGDecal::Tick(dt);
}

void BGBobDecal::Render(const math::Vec2& scroll, float zoom)
{
    // The direction is the reach of the swing: (0, 0.5) moves at most 0.05 to either side at zoom
    // 1, with a full swing about every 6.28 seconds. position_ stays put, so culling and hit tests
    // use the resting place.
    const math::Vec2 swing = direction_ * (0.1f * std::sin(phase_) * zoom);
    DrawSprite(ScreenPos(scroll, zoom) + swing, size_ * zoom);
}

void BGGlowDecal::Tick(float dt)
{
    phase_ += dt;
    BGDecal::Tick(dt);
}

void BGGlowDecal::Render(const math::Vec2& scroll, float zoom)
{
    // Swings between 0.5 and 1 about every 4 seconds (6.28 / 1.57). It is written to alpha_
    // because DrawSprite takes its colour from there.
    alpha_ = 0.75f + 0.25f * std::sin(1.57f * phase_);
    const bool additive = additive_;
    additive_ = true;
    DrawSprite(ScreenPos(scroll, zoom), size_ * zoom);
    // The glow is drawn additively whatever the data says; putting the flag back lets Save write
    // the loaded value.
    additive_ = additive;
}

void BGUVDecal::Tick(float dt)
{
    phase_ += dt;
    // Kept for Render, which moves the texture by it.
    lastTickTime_ = dt;
    BGDecal::Tick(dt);
}

void BGUVDecal::Render(const math::Vec2& scroll, float zoom)
{
    textureOffset_ = textureOffset_ + direction_ * (2.0f * lastTickTime_);
    // Cleared once used, so drawing twice without a tick between does not move the texture twice.
    // A direction of (0.1, 0) moves it by 0.2 a second.
    lastTickTime_ = 0.0f;
    textureOffset_.x = BGElementsWrapOffset(textureOffset_.x);
    textureOffset_.y = BGElementsWrapOffset(textureOffset_.y);
    // The offset is added to the sprite's own coordinates for one draw and taken back afterwards;
    // left in place, it would be added again on top of itself in each frame.
    const math::Vec2 uv1 = sprite_.uv1;
    const math::Vec2 uv2 = sprite_.uv2;
    sprite_.uv1 = uv1 + textureOffset_;
    sprite_.uv2 = uv2 + textureOffset_;
    BGDecal::Render(scroll, zoom);
    sprite_.uv1 = uv1;
    sprite_.uv2 = uv2;
}

void BGUVDecal::CopyFrom(const BGElement& other) { BGDecal::CopyFrom(other); }

// ---- Soft body ----

BGSoftbody::BGSoftbody(BGScene* scene) : BGElement(scene, kSoftbody) { size_ = {0.1f, 0.1f}; }

BGSoftbody::~BGSoftbody() = default;

void BGSoftbody::Render(const math::Vec2& scroll, float zoom)
{
    if (!body_) return;
    body_->colour = BGElementsWhiteWithAlpha(alpha_);
    body_->additive = additive_;
    // Tick leaves the screen centre in the body's position, so the scene position must be put back
    // before a draw that is given scroll and zoom.
    body_->position = position_;
    body_->Render(scroll, zoom);
}

void BGSoftbody::DrawEditor(const math::Vec2& scroll, float zoom)
{
    BGElement::DrawEditor(scroll, zoom);
    if (!body_) return;
    body_->position = position_;
    body_->DebugDraw(scroll, zoom);
}

void BGSoftbody::Tick(float dt)
{
    if (!body_) return;
    const math::Vec2 scroll = scene_ ? scene_->GetScroll() : math::Vec2(0.0f, 0.0f);
    const float zoom = scene_ ? scene_->GetZoom() : 1.0f;
    body_->position = ScreenPos(scroll, zoom);
    body_->Tick(dt);
    // The body's tilt becomes the element's rotation, replacing a loaded or set value on each
    // tick.
    rotation_ = body_->tilt;
}

void BGSoftbody::Load(const script::LuaObject& table)
{
    const std::string name = BGElementsSH::GetTableString(table, "Softbody", "");
    alpha_ = BGElementsSH::GetTableFloat(table, "Alpha", 1.0f);
    additive_ = BGElementsSH::GetTableBool(table, "Additive", false);
    // Must come before the common Load: a body that loads sets size_ to its image size, which
    // would overwrite the size from the file.
    SetResource(name);
    BGElement::Load(table);
    homeAlpha_ = alpha_;
    homeAdditive_ = additive_;
}

void BGSoftbody::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    writer.WriteString("Softbody", name_);
    writer.WriteFloat("Alpha", alpha_);
    writer.WriteInt("Additive", additive_ ? 1 : 0);
}

void BGSoftbody::ReloadImages()
{
    if (body_) body_->sprite.Reload();
}

void BGSoftbody::OnReset()
{
    alpha_ = homeAlpha_;
    additive_ = homeAdditive_;
    // Builds a new body from the same name, so the motion of the old one does not carry over the
    // reset.
    SetResource(name_);
}

void BGSoftbody::ElementHook()
{
    if (body_) body_->Poke();
}

void BGSoftbody::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    name_ = other.GetResourceName();
}

bool BGSoftbody::SetResource(const std::string& name)
{
    name_ = name;
    // The old body goes even when the new name is empty or refused; an empty body then takes its
    // place, and size_ stays as it was.
    body_ = std::make_unique<vfx::SFXSoftbody>(true);
    if (name.empty() || !BGElementsAcceptName(name, "soft body")) return false;
    if (!body_->Load(name, true)) return false;
    size_ = body_->imageSize;
    UpdateExtent();
    return true;
}

// ---- Vertex animation ----

BGVAnim::BGVAnim(BGScene* scene) : BGElement(scene, kVAnim) { size_ = {0.1f, 0.1f}; }

BGVAnim::~BGVAnim() = default;

void BGVAnim::Render(const math::Vec2& scroll, float zoom)
{
    instance_.scale = scale_;
    math::Vec2 lo{0.0f, 0.0f};
    math::Vec2 hi{0.0f, 0.0f};
    instance_.GetBounds(lo, hi);
    // The animation's bounding box starts at the element's position.
    instance_.position = {position_.x - lo.x * scale_.x, position_.y - lo.y * scale_.y};
    instance_.SetRotation(rotation_);
    instance_.SetPartColor(BGElementsWhiteWithAlpha(alpha_));
    instance_.Render(scroll, zoom);
}

void BGVAnim::Tick(float dt) { instance_.Update(dt); }

void BGVAnim::Load(const script::LuaObject& table)
{
    const std::string name = BGElementsSH::GetTableString(table, "AnimName", "");
    // The scale has to be known before SetResource, which multiplies the animation's bounds by it
    // to get the size.
    scale_ = BGElementsSH::GetTableVec2(table, "Scale", {1.0f, 1.0f});
    alpha_ = BGElementsSH::GetTableFloat(table, "Alpha", 1.0f);
    instance_.flipped = BGElementsSH::GetTableBool(table, "Flipped", false);
    SetResource(name);
    BGElement::Load(table);
}

void BGVAnim::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    writer.WriteString("AnimName", name_);
    writer.WriteVec2("Scale", scale_);
    writer.WriteFloat("Alpha", alpha_);
    writer.WriteInt("Flipped", instance_.flipped ? 1 : 0);
}

// Keeps width and height apart, where the common version takes the longer side for both.
void BGVAnim::UpdateExtent() { halfExtents_ = size_ * 0.5f; }

void BGVAnim::ReloadImages() { instance_.LoadTextures(); }

void BGVAnim::OnReset() { instance_.time = 0.0f; }

void BGVAnim::SetScale(const math::Vec2& scale)
{
    constexpr float kSmallest = 0.00001f;
    // A scale of almost nothing on either axis is ignored and the old one stays, so the element
    // cannot shrink to an empty box.
    if (std::fabs(scale.x) <= kSmallest || std::fabs(scale.y) <= kSmallest) return;
    scale_ = scale;
    math::Vec2 lo{0.0f, 0.0f};
    math::Vec2 hi{0.0f, 0.0f};
    instance_.GetBounds(lo, hi);
    // Bounds 0.2 wide and 0.1 high at scale (2, 3) give a size of 0.4 by 0.3, replacing the
    // earlier size.
    size_ = {(hi.x - lo.x) * scale.x, (hi.y - lo.y) * scale.y};
    UpdateExtent();
}

void BGVAnim::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    name_ = other.GetResourceName();
}

bool BGVAnim::SetResource(const std::string& name)
{
    name_ = name;
    // No name counts as success and leaves the current animation and size alone; a refused name
    // also leaves them but returns false.
    if (name.empty()) return true;
    if (!BGElementsAcceptName(name, "animation")) return false;
    const bool found = instance_.SetAnimation(name);
    math::Vec2 lo{0.0f, 0.0f};
    math::Vec2 hi{0.0f, 0.0f};
    instance_.GetBounds(lo, hi);
    size_ = {(hi.x - lo.x) * scale_.x, (hi.y - lo.y) * scale_.y};
    UpdateExtent();
    return found;
}

// ---- Biped ----

BGBiped::BGBiped(BGScene* scene) : BGElement(scene, kBiped) {}

BGBiped::~BGBiped() = default;

void BGBiped::Render(const math::Vec2& scroll, float zoom)
{
    if (!instance_) return;
    instance_->scale = zoom;
    // Scroll and zoom are already worked into the position and scale here, so Render gets a zero
    // scroll; passing the real one would shift the figure twice.
    instance_->position = ScreenPos(scroll, zoom);
    instance_->Render({0.0f, 0.0f});
}

void BGBiped::Tick(float dt)
{
    if (instance_) instance_->Update(dt);
}

void BGBiped::Load(const script::LuaObject& table)
{
    const std::string name = BGElementsSH::GetTableString(table, "Biped", "");
    SetResource(name);
    // The instance exists only once SetResource has accepted a name, so the flip has to wait until
    // after it.
    if (instance_) instance_->SetFlipped(BGElementsSH::GetTableBool(table, "Flipped", false));
    BGElement::Load(table);
}

void BGBiped::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    writer.WriteString("Biped", name_);
    if (instance_) writer.WriteInt("Flipped", instance_->GetFlipped() ? 1 : 0);
}

void BGBiped::UpdateExtent() { halfExtents_ = size_ * 0.5f; }

void BGBiped::ReloadImages()
{
    if (instance_) instance_->LoadTextures();
}

void BGBiped::OnReset()
{
    if (instance_) instance_->ResetTime();
}

void BGBiped::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    name_ = other.GetResourceName();
}

bool BGBiped::SetResource(const std::string& name)
{
    name_ = name;
    if (name.empty()) return true;
    if (!BGElementsAcceptName(name, "biped")) return false;
    // A fresh instance is made for each accepted name, so the flip and time of the former one are
    // lost. If the animation is not found, the new instance stays and the result is false.
    instance_ = std::make_unique<bones::BipedInstance>();
    const bool found = instance_->SetAnimation(name, false);
    instance_->LoadBoneSprites();
    math::Vec2 lo{0.0f, 0.0f};
    math::Vec2 hi{0.0f, 0.0f};
    instance_->GetAnimBounds(lo, hi);
    size_ = hi - lo;
    UpdateExtent();
    return found;
}

// ---- Particle system ----

BGPartSys::BGPartSys(BGScene* scene) : BGElement(scene, kPartSys) { size_ = {0.1f, 0.1f}; }

BGPartSys::~BGPartSys() { GiveBackSystem(); }

// The system belongs to the cache, so it is released there rather than deleted. Clearing the
// pointer makes a second call harmless, as the destructor and SetResource both come through here.
void BGPartSys::GiveBackSystem()
{
    if (system_) part2d::Part2DCache::Instance().Release(system_);
    system_ = nullptr;
}

void BGPartSys::Render(const math::Vec2& scroll, float zoom)
{
    if (!system_) return;
    BGPartSysDraw(*system_, SystemCentre(), scroll, zoom);
}

math::Vec2 BGPartSys::SystemCentre() const
{
    // In the scene's own units, like the particles (born in the element's rectangle): the
    // system's drawing takes the scroll and zoom off once. A centre already on the screen would
    // put forces and debug shapes off by the scroll a second time.
    return position_ + size_ * 0.5f;
}

void BGPartSys::Tick(float dt)
{
    if (preRunPending_ && dt > 0.0f) {
        // Cleared before the loop because the loop calls Tick itself; a flag still set would start
        // the run again inside each step. A tick of zero length leaves the run pending.
        preRunPending_ = false;
        if (startTime_ > 0.0f) {
            // Runs the system forward by about the start time before its first visible frame,
            // summing the steps in single precision. A float sum of 0.01 steps stops growing
            // near 262144, so the steps are also counted against a cap.
            constexpr float kStep = 0.01f;
            float accumulated = 0.0f;
            // A start time of 2 runs about 200 steps of 0.01 before the normal step below.
            for (int32_t steps = 0; accumulated < startTime_ && steps < kMaxPreRunSteps; ++steps) {
                Tick(kStep);
                accumulated += kStep;
            }
        }
    }
    if (!system_) return;
    BGPartSysStep(*system_, dt, SystemCentre(), position_, size_);
    // This is the full size, not half, so the element stays on screen while particles drift up to
    // half a size past its rectangle.
    halfExtents_ = size_;
}

void BGPartSys::Load(const script::LuaObject& table)
{
    const std::string name = BGElementsSH::GetTableString(table, "PartSys", "");
    // Without the key the time is -1, which means no run ahead.
    startTime_ = BGElementsSH::GetTableFloat(table, "StartTime", -1.0f);
    preRunPending_ = startTime_ > 0.0f;
    SetResource(name);
    BGElement::Load(table);
}

void BGPartSys::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    writer.WriteString("PartSys", name_);
    writer.WriteFloat("StartTime", startTime_);
}

void BGPartSys::OnReset()
{
    if (system_) BGPartSysKill(*system_);
    // Arms the run ahead again, so the effect restarts as it did after loading instead of from an
    // empty picture.
    preRunPending_ = startTime_ > 0.0f;
}

void BGPartSys::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    name_ = other.GetResourceName();
}

bool BGPartSys::SetResource(const std::string& name)
{
    name_ = name;
    // The former system goes back first, whatever the new name is; with an empty or refused name
    // the element is left without one, and Tick and Render then draw and move nothing.
    GiveBackSystem();
    if (name.empty() || !BGElementsAcceptName(name, "particle")) return false;
    system_ = part2d::Part2DCache::Instance().Acquire(name);
    return system_ != nullptr;
}

} // namespace background
