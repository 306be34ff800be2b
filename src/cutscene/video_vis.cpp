/*
 * Draws and animates the pictures of a video's objects, one class per kind of content, created by
 * type name through a factory. A visual keeps a plain pointer to its owner object, so the owner
 * has to outlive it; place, scale, colour and flip are read from the owner at the time of use, and
 * several kinds write their size or the rectangle they drew back to it. SetImage loads the
 * content, Update advances it and Render draws it with the caller's offset and scale. The alpha
 * biped adds a step: PreRender fills an offscreen target, which Render then draws as one quad.
 * Positions and sizes are fractions of the screen.
 */
#include "cutscene/video_vis.h"

#include <cmath>
#include <utility>

#include "core/log.h"
#include "core/vfs.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/theora_stream.h"
#include "scene/bones/biped_instance.h"
#include "scene/bones/vanim_instance.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/sfx_softbody.h"
#include "ui/ui_sprite.h"

namespace cutscene {

namespace {

template <class T>
VideoVisBase* MakeVisual(VidObjBase* owner)
{
    // The visual is returned as an owning raw pointer; whoever asked the factory for it has to
    // delete it.
    return new T(owner);
}

VideoVisFactory& GetVideoVisFactory()
{
    // Built on the first call and never deleted, so a visual can still be created while other
    // statics are being destroyed. A new kind of visual needs its name registered here, or
    // CreateFromName cannot make it.
    static VideoVisFactory* factory = [] {
        auto* made = new VideoVisFactory;
        made->Register("sprite", &MakeVisual<VideoVisSprite>);
        made->Register("biped", &MakeVisual<VideoVisBiped>);
        made->Register("p2d", &MakeVisual<VideoVisP2D>);
        made->Register("alpha_biped", &MakeVisual<VideoVisAlphaBiped>);
        made->Register("softbody", &MakeVisual<VideoVisSoftbody>);
        made->Register("vanim", &MakeVisual<VideoVisVAnim>);
        made->Register("ogv", &MakeVisual<VideoVisStream>);
        return made;
    }();
    return *factory;
}

// Image names come from data: they reach files only inside the data folder.
bool IsUsableImageName(const std::string& name)
{
    // An empty name passes because it stands for no picture, not for a bad path; callers that must
    // not go on to load with it test for it themselves.
    if (name.empty() || vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_BADDATA) << "Refusing video image outside the data folder: " << name;
    return false;
}

// The rectangle centred on the owner's screen position, its size scaled by the screen scale.
bool InOwnerRectangle(const VidObjBase* owner, const math::Vec2& point)
{
    // An object at (0.5, 0.5) with size 0.2 x 0.1 and scale 2 has half extents 0.2 and 0.1, so it
    // is hit from 0.3 to 0.7 across and from 0.4 to 0.6 down, edges included.
    const math::Vec2 p = owner->GetScreenPos();
    const math::Vec2 g = owner->GetScreenScale();
    const float hx = 0.5f * g.x * owner->size.x;
    const float hy = 0.5f * g.y * owner->size.y;
    return point.x >= p.x - hx && point.x <= p.x + hx && point.y >= p.y - hy && point.y <= p.y + hy;
}

bool IsMirrored(const VidObjBase* owner)
{
    // An owner without a video counts as not mirrored. Callers compare the answer with the owner's
    // flipped flag, so a flipped object in a mirrored video is drawn the plain way round.
    return owner != nullptr && owner->video != nullptr && owner->video->IsMirrored();
}

// The smallest power of two 2^k (k from 1 to 31) not below n; 0 when there is none.
uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    // A width of 1920 gives 2048 and 1024 stays 1024; 0 and 1 both give 2, since k starts at 1.
    // Only a value above 2^31 falls out of the loop, and stopping at 31 keeps the shift within 32
    // bits.
    for (int k = 1; k <= 31; ++k) {
        if ((1u << k) >= n) return 1u << k;
    }
    return 0;
}

// A fresh animation from its start, with its bone pictures.
void LoadBiped(bones::BipedInstance& biped, const std::string& name)
{
    // Cleared before the name is looked at, so an empty name leaves an empty biped instead of the
    // previous animation.
    biped.Clear();
    if (name.empty()) return;
    biped.SetAnimation(name, false);
    biped.LoadBoneSprites();
}

// Draws the biped at the owner's place as the biped visual does; answers whether a bone drew
// and, then, the rectangle the bones covered.
bool DrawBiped(bones::BipedInstance& biped, const VidObjBase* owner, const math::Vec2& offset, float scale,
               uint32_t colour, bool additive, math::Vec2& drawnMin, math::Vec2& drawnMax)
{
    const math::Vec2 p = owner->GetScreenPos();
    const math::Vec2 g = owner->GetScreenScale();
    // Offset and scale are worked into the position and size here, which is why Render below gets
    // a zero offset. The biped takes a single scale, so only the x part of the owner's scale
    // counts.
    biped.position = math::Vec2((p.x - offset.x) * scale, (p.y - offset.y) * scale);
    biped.scale = scale * g.x;
    biped.colour = colour;
    biped.SetFlipped(IsMirrored(owner) != owner->flipped);
    biped.additive = additive;
    biped.trackBounds = true;
    // The rectangle starts inside out, with its minimum far above its maximum, so that the first
    // bone tracked replaces both. If it is still inside out after Render, nothing drew, and the
    // output rectangle is left untouched.
    biped.trackedMin = math::Vec2(1e11f, 1e11f);
    biped.trackedMax = math::Vec2(-1e11f, -1e11f);
    biped.Render(math::Vec2(0.0f, 0.0f));
    if (biped.trackedMax.x < biped.trackedMin.x || biped.trackedMax.y < biped.trackedMin.y) return false;
    drawnMin = biped.trackedMin;
    drawnMax = biped.trackedMax;
    return true;
}

// The animation time at t seconds: the biped counts frames.
void SeekBiped(bones::BipedInstance& biped, float t)
{
    // Going back to the start first makes t an absolute time: Update adds to the current time, so
    // without the reset two seeks to the same t would end in different places. Zero or a negative
    // t stays at the start.
    biped.ResetTime();
    // Advancing from 0 wraps the time into the animation as playing does.
    if (t > 0.0f) biped.Update(t);
}

bool BipedHasShape(const bones::BipedInstance& biped)
{
    return biped.GetSlotCount() > 0 && biped.GetSlot(0) != nullptr;
}

} // namespace

// ---- Base ------------------------------------------------------------------------------------------

VideoVisBase::~VideoVisBase() = default;

void VideoVisBase::SetVoiceLink(const void* link, const std::string& voice, const std::string& second)
{
    // Link and names change together: a null link, or a visual that does not accept links, clears
    // all three, so names never stay behind without their link.
    if (link != nullptr && AcceptsVoiceLink()) {
        voiceLink_ = link;
        voiceName_ = voice;
        voiceSecond_ = second;
        return;
    }
    voiceLink_ = nullptr;
    voiceName_.clear();
    voiceSecond_.clear();
}

VideoVisBase* VideoVisBase::CreateFromName(const std::string& type, VidObjBase* owner)
{
    VideoVisBase* visual = type.empty() ? nullptr : GetVideoVisFactory().Create(type, owner);
    if (visual == nullptr) {
        LOG_MSG(MSG_ERROR) << "unable to create visual object " << type;
        return nullptr;
    }
    // Set only after construction, so a visual's constructor cannot rely on its type name.
    visual->type_.Assign(type);
    return visual;
}

// ---- Sprite ----------------------------------------------------------------------------------------

VideoVisSprite::VideoVisSprite(VidObjBase* owner) : VideoVisBase(owner), sprite_(std::make_unique<ui::UISprite>()) {}

VideoVisSprite::~VideoVisSprite() = default;

void VideoVisSprite::Place(const math::Vec2& offset, float scale)
{
    // Converts from the video's coordinates to the drawing target's. At x 0.6 with offset 0.1 and
    // scale 0.5 the sprite lands at 0.25; a width of 0.2 with an owner scale of 2 stays 0.2.
    const math::Vec2 p = owner_->GetScreenPos();
    const math::Vec2 g = owner_->GetScreenScale();
    sprite_->size = math::Vec2(owner_->size.x * scale * g.x, owner_->size.y * scale * g.y);
    sprite_->position = math::Vec2((p.x - offset.x) * scale, (p.y - offset.y) * scale);
}

void VideoVisSprite::Render(const math::Vec2& offset, float scale)
{
    if (!sprite_->HasImage()) return;
    Place(offset, scale);
    sprite_->colour = owner_->colour;
    sprite_->rotation = owner_->rotation;
    sprite_->additive = owner_->additive;
    // Equal flags mean no flip, or two that cancel out. Otherwise the texture is swapped left to
    // right and the angle negated, as a mirror image turns the other way. Both are put back
    // afterwards: the sprite keeps its texture coordinates between frames, so a swap left in place
    // would flip the picture on every other draw.
    if (owner_->flipped == IsMirrored(owner_)) {
        sprite_->RenderRotated();
    } else {
        std::swap(sprite_->uv1.x, sprite_->uv2.x);
        sprite_->rotation = -sprite_->rotation;
        sprite_->RenderRotated();
        std::swap(sprite_->uv1.x, sprite_->uv2.x);
        sprite_->rotation = -sprite_->rotation;
    }
    const math::Vec2 half(sprite_->size.x * 0.5f, sprite_->size.y * 0.5f);
    // The rectangle is in the target's coordinates, after offset and scale, not in the video's.
    owner_->drawnMin = math::Vec2(sprite_->position.x - half.x, sprite_->position.y - half.y);
    owner_->drawnMax = math::Vec2(sprite_->position.x + half.x, sprite_->position.y + half.y);
}

void VideoVisSprite::DebugRender(const math::Vec2& offset, float scale)
{
    if (!mask_ || !sprite_->HasImage()) return;
    Place(offset, scale);
    // Only the mask tint is borrowed, a translucent red in alpha, red, green, blue order; the
    // sprite's own colour goes back so that the tint does not outlive this call.
    const uint32_t colour = sprite_->colour;
    sprite_->colour = 0xA0FF0000u;
    sprite_->RenderRotated();
    sprite_->colour = colour;
}

bool VideoVisSprite::Update(float dt)
{
    // A disabled or hidden object is not advanced, so its animation stands still until it is shown
    // again.
    if (!owner_->enabled || !owner_->visible) return false;
    return sprite_->Load(dt);
}

void VideoVisSprite::SetImage(const std::string& name)
{
    image_ = name;
    if (!IsUsableImageName(name)) {
        // A refused name also drops the picture shown before, so the sprite never shows something
        // other than what image_ names.
        sprite_->Release();
        return;
    }
    // The picture's own rectangle: textures are padded to powers of two here, and the whole
    // texture would draw the picture shrunk into its corner.
    sprite_->Setup(name);
    // The object takes the picture's size, but only from a picture that loaded; after a failed
    // load it keeps the size it had.
    if (sprite_->HasImage()) sprite_->GetSize(owner_->size, 1.0f);
}

void VideoVisSprite::RefreshResources()
{
    sprite_->Reload();
}

void VideoVisSprite::Seek(float t)
{
    sprite_->SetTime(t);
}

void VideoVisSprite::Renew()
{
    // SetImage is handed its own stored name, which leaves image_ unchanged; the owner's size is
    // taken from the picture again, replacing any size set since.
    SetImage(image_);
}

bool VideoVisSprite::HitTest(const math::Vec2& point) const
{
    return sprite_->HitTest(point, true);
}

bool VideoVisSprite::HasShape() const
{
    return sprite_->HasImage();
}

void VideoVisSprite::SetVoiceLink(const void* link, const std::string& voice, const std::string& second)
{
    VideoVisBase::SetVoiceLink(link, voice, second);
    // With the link gone, a sprite left showing another picture returns to the object's own. Setup
    // is called directly rather than SetImage, so the owner's size is not touched.
    if (voiceLink_ == nullptr && sprite_->name != image_ && IsUsableImageName(image_)) sprite_->Setup(image_);
}

// ---- Biped -----------------------------------------------------------------------------------------

VideoVisBiped::VideoVisBiped(VidObjBase* owner) : VideoVisBase(owner), biped_(std::make_unique<bones::BipedInstance>()) {}

VideoVisBiped::~VideoVisBiped() = default;

void VideoVisBiped::Render(const math::Vec2& offset, float scale)
{
    math::Vec2 lo;
    math::Vec2 hi;
    // When no bone drew, the owner keeps the rectangle of the last draw that did.
    if (DrawBiped(*biped_, owner_, offset, scale, owner_->colour, owner_->additive, lo, hi)) {
        owner_->drawnMin = lo;
        owner_->drawnMax = hi;
    }
}

void VideoVisBiped::DebugRender(const math::Vec2& offset, float scale)
{
    if (!mask_) return;
    math::Vec2 lo;
    math::Vec2 hi;
    DrawBiped(*biped_, owner_, offset, scale, 0x96FF0000u, owner_->additive, lo, hi);
}

bool VideoVisBiped::Update(float dt)
{
    if (!owner_->enabled || !owner_->visible) return false;
    return biped_->Update(dt);
}

void VideoVisBiped::SetImage(const std::string& name)
{
    image_ = name;
    LoadBiped(*biped_, name);
    math::Vec2 lo(0.0f, 0.0f);
    math::Vec2 hi(0.0f, 0.0f);
    biped_->GetBounds(lo, hi);
    // The bounds are relative to the biped's position. Bounds from (-0.1, -0.3) to (0.1, 0) give a
    // size of 0.2 x 0.3, and at (0.5, 0.8) a drawn rectangle from (0.4, 0.5) to (0.6, 0.8). It
    // gives the owner a rectangle before the first Render, which then replaces it with one that
    // includes offset and scale.
    owner_->size = math::Vec2(hi.x - lo.x, hi.y - lo.y);
    const math::Vec2 p = owner_->GetScreenPos();
    owner_->drawnMin = math::Vec2(p.x + lo.x, p.y + lo.y);
    owner_->drawnMax = math::Vec2(p.x + hi.x, p.y + hi.y);
}

void VideoVisBiped::Reset()
{
    biped_->ResetTime();
}

void VideoVisBiped::Seek(float t)
{
    SeekBiped(*biped_, t);
}

void VideoVisBiped::RefreshResources()
{
    biped_->LoadTextures();
}

bool VideoVisBiped::HitTest(const math::Vec2& point) const
{
    return biped_->PickBone(point, 0.0f) != nullptr;
}

bool VideoVisBiped::HasShape() const
{
    return BipedHasShape(*biped_);
}

// ---- Alpha biped -----------------------------------------------------------------------------------

VideoVisAlphaBiped::VideoVisAlphaBiped(VidObjBase* owner)
    : VideoVisBase(owner), biped_(std::make_unique<bones::BipedInstance>())
{
    // The target is made up front if graphics is already running; otherwise Render draws the bones
    // directly until a later Renew makes one.
    Renew();
}

VideoVisAlphaBiped::~VideoVisAlphaBiped()
{
    ReleaseTarget();
}

void VideoVisAlphaBiped::ReleaseTarget()
{
    if (target_ != nullptr) gfx::ReleaseImageCache(target_);
    target_ = nullptr;
    // The finished picture goes with the target, so a new target is not drawn until PreRender has
    // filled it.
    drawn_ = false;
}

void VideoVisAlphaBiped::Renew()
{
    // Does nothing while a target exists, so it can be called on each showing. A new target covers
    // the whole screen rounded up to powers of two: 1920 x 1080 needs 2048 x 2048.
    if (target_ != nullptr || Graphics::GetInstance() == nullptr) return;
    const uint32_t w = PowerOfTwoAtLeast(gfx::GetScreenWidth());
    const uint32_t h = PowerOfTwoAtLeast(gfx::GetScreenHeight());
    if (w == 0 || h == 0) return;
    target_ = gfx::GetImageCache(static_cast<int32_t>(w), static_cast<int32_t>(h), 32, __FILE__, __func__, __LINE__);
}

void VideoVisAlphaBiped::ClearVoiceLink()
{
    VideoVisBase::ClearVoiceLink();
    ReleaseTarget();
}

void VideoVisAlphaBiped::SetVisible(bool visible)
{
    // A hidden biped gives its screen-sized target back. Hiding goes through ClearVoiceLink, and
    // showing only makes the target again; it does not set a link.
    if (visible) {
        Renew();
    } else {
        ClearVoiceLink();
    }
}

bool VideoVisAlphaBiped::PreRender(float)
{
    // A hidden biped is not drawn: its picture is made again on the tick that shows it.
    if (target_ == nullptr || !owner_->visible || !target_->BeginRender()) return true;
    // The target still holds the last tick's picture, so without the clear the bones would leave
    // trails.
    target_->Clear(0);
    // PreRender is given no offset or scale, so it takes the video's. Both are remembered with the
    // picture, because Render may be asked for different ones.
    const Video* video = owner_->video;
    const math::Vec2 offset = video != nullptr ? video->GetRenderOffset() : math::Vec2(0.0f, 0.0f);
    const float scale = video != nullptr ? video->GetRenderScale() : 1.0f;
    // Untinted and opaque here: the colour and the alpha go on the quad, once, over the whole
    // picture.
    drawn_ = DrawBiped(*biped_, owner_, offset, scale, 0xFFFFFFFFu, false, drawnMin_, drawnMax_);
    target_->EndRender();
    drawnOffset_ = offset;
    drawnScale_ = scale;
    if (drawn_) {
        owner_->drawnMin = drawnMin_;
        owner_->drawnMax = drawnMax_;
    }
    return true;
}

void VideoVisAlphaBiped::Render(const math::Vec2& offset, float scale)
{
    Graphics* graphics = Graphics::GetInstance();
    // Without a target the bones are drawn straight to the screen, and colour and alpha then apply
    // to each bone by itself, so overlaps show when the object is translucent.
    if (target_ == nullptr || graphics == nullptr) {
        math::Vec2 lo;
        math::Vec2 hi;
        if (DrawBiped(*biped_, owner_, offset, scale, owner_->colour, owner_->additive, lo, hi)) {
            owner_->drawnMin = lo;
            owner_->drawnMax = hi;
        }
        return;
    }
    if (!drawn_ || target_->GetWidth() == 0 || target_->GetHeight() == 0) return;
    math::Vec2 lo = drawnMin_;
    math::Vec2 hi = drawnMax_;
    const bool moved = offset.x != drawnOffset_.x || offset.y != drawnOffset_.y;
    // The picture was placed for the offset and scale of PreRender; only a different request needs
    // a new place. The test for zero keeps the division below valid.
    if ((moved || std::fabs(scale - drawnScale_) > 0.00001f) && drawnScale_ != 0.0f) {
        // Back to content units, then placed as asked.
        const auto place = [&](const math::Vec2& v) {
            // An edge drawn at 0.5 with offset 0 and scale 1, now asked for with offset 0.1 and
            // scale 2, goes to (0.5 / 1 + 0 - 0.1) * 2 = 0.8.
            return math::Vec2((v.x / drawnScale_ + drawnOffset_.x - offset.x) * scale,
                              (v.y / drawnScale_ + drawnOffset_.y - offset.y) * scale);
        };
        lo = place(drawnMin_);
        hi = place(drawnMax_);
    }
    // The screen fills only part of the padded target. At 1920 in 2048 the factor is 0.9375, so a
    // drawn x of 0.5 reads at 0.46875, which is texel 960. The texture coordinates come from
    // drawnMin_ and drawnMax_, not from lo and hi, because the picture stays where PreRender put
    // it even when the quad moves.
    const float su = static_cast<float>(gfx::GetScreenWidth()) / static_cast<float>(target_->GetWidth());
    const float sv = static_cast<float>(gfx::GetScreenHeight()) / static_cast<float>(target_->GetHeight());
    const math::Vec2 uv0(drawnMin_.x * su, drawnMin_.y * sv);
    const math::Vec2 uv1(drawnMax_.x * su, drawnMax_.y * sv);
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildQuad(lo, math::Vec2(hi.x - lo.x, hi.y - lo.y), uv0, uv1, owner_->colour, vertices);
    target_->Bind(0);
    // Blending is a state of the device, so it is switched back right after the draw; otherwise
    // later objects would be added as well.
    if (owner_->additive) graphics->SetAdditiveBlend(true);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    if (owner_->additive) graphics->SetAdditiveBlend(false);
}

void VideoVisAlphaBiped::DebugRender(const math::Vec2& offset, float scale)
{
    if (!mask_) return;
    math::Vec2 lo;
    math::Vec2 hi;
    DrawBiped(*biped_, owner_, offset, scale, 0x96FF0000u, owner_->additive, lo, hi);
}

bool VideoVisAlphaBiped::Update(float dt)
{
    if (!owner_->enabled || !owner_->visible) return false;
    return biped_->Update(dt);
}

void VideoVisAlphaBiped::SetImage(const std::string& name)
{
    image_ = name;
    // Unlike the plain biped, this leaves the owner's size alone; its drawn rectangle comes from
    // PreRender or from the direct draw.
    LoadBiped(*biped_, name);
}

void VideoVisAlphaBiped::Reset()
{
    biped_->ResetTime();
}

void VideoVisAlphaBiped::Seek(float t)
{
    SeekBiped(*biped_, t);
}

void VideoVisAlphaBiped::RefreshResources()
{
    biped_->LoadTextures();
}

bool VideoVisAlphaBiped::HitTest(const math::Vec2& point) const
{
    return biped_->PickBone(point, 0.0f) != nullptr;
}

bool VideoVisAlphaBiped::HasShape() const
{
    return BipedHasShape(*biped_);
}

// ---- Vertex animation ------------------------------------------------------------------------------

VideoVisVAnim::VideoVisVAnim(VidObjBase* owner) : VideoVisBase(owner), anim_(std::make_unique<bones::VAnimInstance>()) {}

VideoVisVAnim::~VideoVisVAnim() = default;

void VideoVisVAnim::Pose(bool mirrorRotation)
{
    // The instance keeps its own copy of place, colour and flip, so Pose has to run before each
    // draw or it shows the owner's previous state. The angle is negated only for a flipped object,
    // and only when the caller asks for it.
    const bool flip = IsMirrored(owner_) != owner_->flipped;
    anim_->SetPartColor(owner_->colour);
    anim_->additive = owner_->additive;
    anim_->position = owner_->GetScreenPos();
    anim_->scale = owner_->GetScreenScale();
    anim_->flipped = flip;
    anim_->SetRotation(mirrorRotation && flip ? -owner_->rotation : owner_->rotation);
}

void VideoVisVAnim::Render(const math::Vec2& offset, float scale)
{
    Pose(false);
    anim_->Render(offset, scale);
}

void VideoVisVAnim::DebugRender(const math::Vec2& offset, float scale)
{
    Pose(true);
    anim_->DebugDraw(offset, scale);
}

bool VideoVisVAnim::Update(float dt)
{
    if (!owner_->enabled || !owner_->visible) return false;
    return anim_->Update(dt);
}

void VideoVisVAnim::SetImage(const std::string& name)
{
    image_ = name;
    anim_->SetAnimation(name);
}

void VideoVisVAnim::Reset()
{
    anim_->time = 0.0f;
}

void VideoVisVAnim::Seek(float t)
{
    // The instance keeps seconds, run at its speed.
    anim_->time = anim_->HasAnimation() ? t * anim_->speed : t * kCutsceneFrameLength;
}

void VideoVisVAnim::RefreshResources()
{
    anim_->LoadTextures();
}

bool VideoVisVAnim::HitTest(const math::Vec2& point) const
{
    return anim_->PartAtPoint(point) != nullptr;
}

bool VideoVisVAnim::HasShape() const
{
    return anim_->HasAnimation();
}

// ---- Particle system -------------------------------------------------------------------------------

VideoVisP2D::~VideoVisP2D()
{
    ReleaseSystem();
}

void VideoVisP2D::ReleaseSystem()
{
    if (system_ == nullptr) return;
    // The system belongs to the particle cache, so it is released there and not deleted. Clearing
    // the pointer lets the destructor and SetImage both call this without a double release.
    part2d::Part2DCache::Instance().Release(system_);
    system_ = nullptr;
}

void VideoVisP2D::SetImage(const std::string& name)
{
    image_ = name;
    ReleaseSystem();
    if (name.empty() || !IsUsableImageName(name)) return;
    system_ = part2d::Part2DCache::Instance().Acquire(name);
}

bool VideoVisP2D::Update(float dt)
{
    if (system_ == nullptr) return false;
    const uint32_t c = owner_->colour;
    // The packed colour holds alpha in the top byte, then red, green and blue, while the vector
    // wants alpha last: 0x80FF4000 becomes about (1, 0.251, 0, 0.502).
    system_->SetColor(math::Vec4(static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                 static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f));
    system_->Tick(dt);
    const math::Vec2 p = owner_->GetScreenPos();
    const math::Vec2 g = owner_->GetScreenScale();
    const math::Vec2 corner(p.x - owner_->size.x * 0.5f, p.y - owner_->size.y * 0.5f);
    const math::Vec2 span(owner_->size.x * g.x, owner_->size.y * g.y);
    // The tick above runs for a hidden object too: particles already out live on and fade away,
    // while new ones are made only while it is visible.
    if (owner_->visible) {
        system_->Generate(dt, corner, span, false);
        owner_->drawnMin = corner;
        owner_->drawnMax = math::Vec2(corner.x + span.x, corner.y + span.y);
    }
    return !system_->HasParticles();
}

void VideoVisP2D::Render(const math::Vec2& offset, float scale)
{
    if (system_ != nullptr) system_->Render(offset, scale);
}

void VideoVisP2D::Renew()
{
    // Only the live particles go; the system stays acquired and can make new ones on the next
    // Update.
    if (system_ != nullptr) system_->KillParticles();
}

bool VideoVisP2D::HitTest(const math::Vec2& point) const
{
    return InOwnerRectangle(owner_, point);
}

// ---- Soft body -------------------------------------------------------------------------------------

VideoVisSoftbody::VideoVisSoftbody(VidObjBase* owner) : VideoVisBase(owner) {}

VideoVisSoftbody::~VideoVisSoftbody() = default;

void VideoVisSoftbody::SetImage(const std::string& name)
{
    image_ = name;
    body_.reset();
    if (name.empty()) return;
    // Its position is the sheet's top left, so the body moves with the object's keys without
    // being dragged through its own simulation.
    auto body = std::make_unique<vfx::SFXSoftbody>(true);
    // The body is kept only once it has loaded, so body_ is either null or usable, and the other
    // methods need no test beyond null. After a failed load the owner keeps its size.
    if (!body->Load(name, true)) return;
    body_ = std::move(body);
    owner_->size = body_->imageSize;
}

void VideoVisSoftbody::Pose()
{
    // Expects a loaded body; Render and Update test for null before calling. The sheet scales
    // evenly, by the x part of the owner's scale.
    body_->colour = owner_->colour;
    body_->additive = owner_->additive;
    body_->mirror = IsMirrored(owner_) != owner_->flipped;
    body_->position = owner_->GetScreenPos();
    body_->sizeScale = owner_->GetScreenScale().x;
}

void VideoVisSoftbody::Render(const math::Vec2& offset, float scale)
{
    if (body_ == nullptr) return;
    Pose();
    body_->Render(offset, scale);
}

void VideoVisSoftbody::DebugRender(const math::Vec2& offset, float scale)
{
    if (body_ == nullptr) return;
    // The origin is the sheet's top left corner, so the far corner is the scaled image size away
    // from it; offset and scale are applied to both afterwards.
    const math::Vec2 origin = body_->GetOrigin();
    const float g = owner_->GetScreenScale().x;
    const math::Vec2 far(origin.x + body_->imageSize.x * g, origin.y + body_->imageSize.y * g);
    dd::Manager::GetInstance().AddBox2D(math::Vec2((origin.x - offset.x) * scale, (origin.y - offset.y) * scale),
                                        math::Vec2((far.x - offset.x) * scale, (far.y - offset.y) * scale), 0xFFFFFFFFu);
    body_->DebugDraw(offset, scale);
}

bool VideoVisSoftbody::Update(float dt)
{
    if (body_ == nullptr || !owner_->enabled || !owner_->visible) return false;
    // Posed before the tick, so the simulation steps with the place the object has now and not
    // that of the last draw.
    Pose();
    body_->Tick(dt);
    return true;
}

void VideoVisSoftbody::RefreshResources()
{
    if (body_ != nullptr) body_->sprite.Reload();
}

bool VideoVisSoftbody::HitTest(const math::Vec2& point) const
{
    return body_ != nullptr && body_->HitTest(point);
}

// ---- Theora stream ---------------------------------------------------------------------------------

VideoVisStream::VideoVisStream(VidObjBase* owner) : VideoVisBase(owner) {}

VideoVisStream::~VideoVisStream() = default;

void VideoVisStream::SetImage(const std::string& name)
{
    // Setting the same name again keeps the running stream instead of restarting it.
    // RefreshResources therefore clears image_ as well as the stream: otherwise the next SetImage
    // with that name would stop here and leave the object without a stream.
    if (name == image_) return;
    image_ = name;
    stream_.reset();
    Graphics* graphics = Graphics::GetInstance();
    if (name.empty() || graphics == nullptr || !IsUsableImageName(name)) return;
    stream_.reset(graphics->CreateTheoraImage(name));
    if (stream_ == nullptr) return;
    stream_->SetPaused(false);
    // The wait is bounded and its result is not looked at. If no frame has arrived by then, Render
    // simply skips the stream until one is ready.
    stream_->WaitForFrames(kFrameWaitMs, kFrameWaitTries);
    stream_->Tick();
    const float screenW = static_cast<float>(gfx::GetScreenWidth());
    const float screenH = static_cast<float>(gfx::GetScreenHeight());
    if (screenW > 0.0f && screenH > 0.0f) {
        // A stream carrying its alpha beside its colour shows half its width.
        const float width = static_cast<float>(stream_->GetWidth()) * (stream_->HasAlphaBeside() ? 0.5f : 1.0f);
        // The size becomes a fraction of the screen: a stream 1024 wide with its alpha beside it
        // shows 512, which is about 0.267 of a 1920 screen.
        owner_->size = math::Vec2(width / screenW, static_cast<float>(stream_->GetHeight()) / screenH);
    }
}

void VideoVisStream::Render(const math::Vec2& offset, float scale)
{
    Graphics* graphics = Graphics::GetInstance();
    if (stream_ == nullptr || graphics == nullptr || !stream_->IsFrameReady()) return;
    const math::Vec2 p = owner_->GetScreenPos();
    const math::Vec2 g = owner_->GetScreenScale();
    const math::Vec2 centre((p.x - offset.x) * scale, (p.y - offset.y) * scale);
    const math::Vec2 size(owner_->size.x * scale * g.x, owner_->size.y * scale * g.y);
    math::Vec2 uv0(0.0f, 0.0f);
    math::Vec2 uv1(stream_->GetUMax(), stream_->GetVMax());
    float rotation = owner_->rotation;
    // The same flip as for sprites, but on local values, so there is nothing to restore after the
    // draw.
    if (owner_->flipped != IsMirrored(owner_)) {
        std::swap(uv0.x, uv1.x);
        rotation = -rotation;
    }
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildRotatedQuad(centre, size, rotation, uv0, uv1, owner_->colour, vertices);
    graphics->SetTexture(0, stream_.get());
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    owner_->drawnMin = math::Vec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f);
    owner_->drawnMax = math::Vec2(centre.x + size.x * 0.5f, centre.y + size.y * 0.5f);
}

bool VideoVisStream::Update(float)
{
    if (stream_ == nullptr || !owner_->enabled || !owner_->visible) return false;
    // The time step is ignored: Tick takes none, so the stream's pace does not come from the
    // video's dt.
    return stream_->Tick();
}

void VideoVisStream::Seek(float t)
{
    if (stream_ != nullptr) stream_->Seek(t);
}

void VideoVisStream::RefreshResources()
{
    stream_.reset();
    image_.clear();
}

bool VideoVisStream::HitTest(const math::Vec2& point) const
{
    return InOwnerRectangle(owner_, point);
}

} // namespace cutscene
