#include "cutscene/video_vis.h"

#include <utility>

#include "core/log.h"
#include "core/vfs.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/theora_stream.h"
#include "scene/part2d/part2d.h"
#include "ui/ui_sprite.h"

namespace cutscene {

namespace {

template <class T>
VideoVisBase* MakeVisual(VidObjBase* owner)
{
    return new T(owner);
}

VideoVisFactory& GetVideoVisFactory()
{
    static VideoVisFactory* factory = [] {
        auto* made = new VideoVisFactory;
        made->Register("sprite", &MakeVisual<VideoVisSprite>);
        made->Register("p2d", &MakeVisual<VideoVisP2D>);
        made->Register("ogv", &MakeVisual<VideoVisStream>);
        return made;
    }();
    return *factory;
}

// Image names come from data: they reach files only inside the data folder.
bool IsUsableImageName(const std::string& name)
{
    if (name.empty() || vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_BADDATA) << "Refusing video image outside the data folder: " << name;
    return false;
}

// The rectangle centred on the owner's screen position, its size scaled by the screen scale.
bool InOwnerRectangle(const VidObjBase* owner, const math::Vec2& point)
{
    const math::Vec2 p = owner->GetScreenPos();
    const math::Vec2 g = owner->GetScreenScale();
    const float hx = 0.5f * g.x * owner->size.x;
    const float hy = 0.5f * g.y * owner->size.y;
    return point.x >= p.x - hx && point.x <= p.x + hx && point.y >= p.y - hy && point.y <= p.y + hy;
}

bool IsMirrored(const VidObjBase* owner)
{
    return owner != nullptr && owner->video != nullptr && owner->video->IsMirrored();
}

} // namespace

// ---- Base ------------------------------------------------------------------------------------------

VideoVisBase::~VideoVisBase() = default;

void VideoVisBase::SetVoiceLink(const void* link, const std::string& voice, const std::string& second)
{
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
    visual->type_.Assign(type);
    return visual;
}

// ---- Sprite ----------------------------------------------------------------------------------------

VideoVisSprite::VideoVisSprite(VidObjBase* owner) : VideoVisBase(owner), sprite_(std::make_unique<ui::UISprite>()) {}

VideoVisSprite::~VideoVisSprite() = default;

void VideoVisSprite::Place(const math::Vec2& offset, float scale)
{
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
    owner_->drawnMin = math::Vec2(sprite_->position.x - half.x, sprite_->position.y - half.y);
    owner_->drawnMax = math::Vec2(sprite_->position.x + half.x, sprite_->position.y + half.y);
}

void VideoVisSprite::DebugRender(const math::Vec2& offset, float scale)
{
    if (!mask_ || !sprite_->HasImage()) return;
    Place(offset, scale);
    const uint32_t colour = sprite_->colour;
    sprite_->colour = 0xA0FF0000u;
    sprite_->RenderRotated();
    sprite_->colour = colour;
}

bool VideoVisSprite::Update(float dt)
{
    if (!owner_->enabled || !owner_->visible) return false;
    return sprite_->Load(dt);
}

void VideoVisSprite::SetImage(const std::string& name)
{
    image_ = name;
    if (!IsUsableImageName(name)) {
        sprite_->Release();
        return;
    }
    sprite_->Setup(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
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
    if (voiceLink_ == nullptr && sprite_->name != image_ && IsUsableImageName(image_)) sprite_->Setup(image_);
}

// ---- Particle system -------------------------------------------------------------------------------

VideoVisP2D::~VideoVisP2D()
{
    ReleaseSystem();
}

void VideoVisP2D::ReleaseSystem()
{
    if (system_ == nullptr) return;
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
    system_->SetColor(math::Vec4(static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                 static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f));
    system_->Tick(dt);
    const math::Vec2 p = owner_->GetScreenPos();
    const math::Vec2 g = owner_->GetScreenScale();
    const math::Vec2 corner(p.x - owner_->size.x * 0.5f, p.y - owner_->size.y * 0.5f);
    const math::Vec2 span(owner_->size.x * g.x, owner_->size.y * g.y);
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
    if (system_ != nullptr) system_->KillParticles();
}

bool VideoVisP2D::HitTest(const math::Vec2& point) const
{
    return InOwnerRectangle(owner_, point);
}

// ---- Theora stream ---------------------------------------------------------------------------------

VideoVisStream::VideoVisStream(VidObjBase* owner) : VideoVisBase(owner) {}

VideoVisStream::~VideoVisStream() = default;

void VideoVisStream::SetImage(const std::string& name)
{
    if (name == image_) return;
    image_ = name;
    stream_.reset();
    Graphics* graphics = Graphics::GetInstance();
    if (name.empty() || graphics == nullptr || !IsUsableImageName(name)) return;
    stream_.reset(graphics->CreateTheoraImage(name));
    if (stream_ == nullptr) return;
    stream_->SetPaused(false);
    stream_->WaitForFrames(kFrameWaitMs, kFrameWaitTries);
    stream_->Tick();
    const float screenW = static_cast<float>(gfx::GetScreenWidth());
    const float screenH = static_cast<float>(gfx::GetScreenHeight());
    if (screenW > 0.0f && screenH > 0.0f) {
        // A stream carrying its alpha beside its colour shows half its width.
        const float width = static_cast<float>(stream_->GetWidth()) * (stream_->HasAlphaBeside() ? 0.5f : 1.0f);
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
