/*
 * Takes an effect part from its delay through start, updates and drawing to the done flag its
 * owner watches. The base class keeps the delay timer and plays the sound, and each kind adds its
 * own content in Start. Particle and video parts live on until Update finds them finished, while
 * sprite and sound parts are done as soon as they start. Particle and sprite parts read position,
 * flip and system in Start, so these must be set before it.
 */
#include "scene/vfx/sfx_types.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/random.h"
#include "core/vfs.h"
#include "cutscene/video_cache.h"
#include "scene/part2d/part2d.h"
#include "scene/part2d/part2d_group.h"
#include "scene/vfx/vfx_system.h"

namespace vfx {

namespace {

int32_t g_sfxTypeNextId = 0;

// Names from the effect table that reach the file system must stay inside the data.
bool SFXTypeIsSafeName(const std::string& name, const char* what)
{
    // An empty name passes without a message, as there is no path to check.
    if (name.empty() || vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_ERROR) << "Effect " << what << " refused (outside the data): " << name;
    return false;
}

struct SFXTypeLayers {
    num::HashedName bg{"BG"};
    num::HashedName back{"BACK"};
    num::HashedName ui{"UI"};
    num::HashedName custom{"CUSTOM"};
    num::HashedName customAbove{"CUSTOM_ABOVE"};
    num::HashedName customBelow{"CUSTOM_BELOW"};
};

const SFXTypeLayers& SFXTypeLayerNames()
{
    // Built on the first call, so no other static initialiser can meet the names before they
    // exist.
    static const SFXTypeLayers layers;
    return layers;
}

} // namespace

// ---- SFXType ------------------------------------------------------------------------------

SFXType::SFXType(VFXSystemInfo* info, float scale)
    : info_(info), done_(info == nullptr), id_(++g_sfxTypeNextId), scale_(scale)
{
    delay_.duration = 0.0f;
    delay_.remaining = -1.0f;
}

SFXType::~SFXType() = default;

void SFXType::ResetIdsForTests() { g_sfxTypeNextId = 0; }

void SFXType::PlayStartSound() const
{
    if (info_ && !info_->sound.empty()) audio::AudioManager::GetInstance().PlaySound(info_->sound, false);
}

void SFXType::Start()
{
    started_ = true;
    PlayStartSound();
}

void SFXType::SetPositions(const math::Vec2& position, const math::Vec2& second)
{
    position_ = position;
    secondPosition_ = second;
}

void SFXType::SetDelay(float seconds)
{
    delay_.duration = delay_.remaining = seconds;
    // Left at 0, the timer would fail the "< 0" tests and still count as a pending delay.
    if (seconds == 0.0f) delay_.remaining = -1.0f;
}

bool SFXType::TickDelay(float dt)
{
    delay_.remaining -= dt;
    return delay_.remaining < 0.0f;
}

void SFXType::Update(float) {}
void SFXType::OnFinish() {}
void SFXType::Render(const math::Vec2&, float) {}

void SFXType::Step(float dt)
{
    // A part without a delay goes straight to Update and is not started here, so its owner has to
    // call Start itself. Testing started_ as well lets a part that was started early skip the rest
    // of its delay.
    if (delay_.remaining < 0.0f || started_) {
        Update(dt);
        return;
    }
    delay_.remaining -= dt;
    // The step that ends the delay starts the part but does not update it. With a delay of 0.1 and
    // steps of 0.06, the second step calls Start and the third is the first to call Update.
    if (delay_.remaining < 0.0f) Start();
}

bool SFXType::IsBGLayer() const { return info_ && info_->layer == SFXTypeLayerNames().bg; }
bool SFXType::IsBackLayer() const { return info_ && info_->layer == SFXTypeLayerNames().back; }
bool SFXType::IsUILayer() const { return info_ && info_->layer == SFXTypeLayerNames().ui; }

bool SFXType::IsCustomLayer() const
{
    if (!info_) return false;
    const SFXTypeLayers& names = SFXTypeLayerNames();
    return info_->layer == names.custom || info_->layer == names.customAbove || info_->layer == names.customBelow;
}

VFXSystem* SFXType::GetSystem() const { return system_ ? system_ : &VFXSystem::Instance(); }

// ---- Sets ---------------------------------------------------------------------------------

SFXSet::~SFXSet() = default;

Part2DSFXSet::Part2DSFXSet(VFXSystem* system) : system_(system) {}
Part2DSFXSet::~Part2DSFXSet() = default;

bool Part2DSFXSet::Load(const std::string& path)
{
    // The system refuses names outside the data itself.
    particles_ = std::make_unique<part2d::Part2D>();
    return particles_->Load(path);
}

void Part2DSFXSet::Tick(float dt)
{
    if (particles_) particles_->Tick(dt);
}

void Part2DSFXSet::Render(const math::Vec2& offset, float scale)
{
    if (particles_) particles_->Render(offset, scale);
}

// Each emission spawns at most one particle per group and a full pool takes none, so more
// emissions than the largest pool holds change nothing; a huge count from the data would
// otherwise spin here.
int32_t Part2DSFXSet::CapEmitCount(int32_t count) const
{
    // Needs particles_ to be set; both callers check that first. Groups holding 50 and 200 cut a
    // count of 1000 to 200, and without groups the result is at most 0, so nothing is emitted.
    int32_t largest = 0;
    for (int32_t i = 0; i < particles_->GetGroupCount(); ++i) {
        if (const part2d::Part2DGroup* group = particles_->GetGroup(i)) largest = std::max(largest, group->GetCapacity());
    }
    return std::min(count, largest);
}

void Part2DSFXSet::Emit(int32_t count, const math::Vec2& point)
{
    if (!particles_) return;
    // Copied on each emission because Load puts a new particle system in place, which does not
    // know the set's flip.
    particles_->flip = flip;
    count = CapEmitCount(count);
    for (int32_t i = 0; i < count; ++i) particles_->EmitAt(point);
}

void Part2DSFXSet::EmitSpread(int32_t count, const math::Vec2& point, const math::Vec2& range)
{
    if (!particles_) return;
    particles_->flip = flip;
    count = CapEmitCount(count);
    for (int32_t i = 0; i < count; ++i) {
        const math::Vec2 r = num::GetRandom().RangeVec2({0.0f, 0.0f}, range);
        particles_->EmitAt({point.x + r.x, point.y + r.y});
    }
}

void Part2DSFXSet::SetScale(float scale)
{
    // Reaches only the current particle system, so a scale set before Load is lost; SFXP2D
    // therefore sets it again at every draw.
    if (particles_) particles_->scale = scale;
}

Part2DSFXSetEx::~Part2DSFXSetEx() = default;

// ---- P2D ----------------------------------------------------------------------------------

SFXP2D::SFXP2D(VFXSystemInfo* info, float scale) : SFXType(info, scale)
{
    set_.reset(new (std::nothrow) Part2DSFXSetEx(nullptr));
    if (!set_) done_ = true;
}

SFXP2D::~SFXP2D() = default;

void SFXP2D::Start()
{
    if (!info_ || !set_) return;
    SFXType::Start();
    set_->SetSystem(GetSystem());
    // Load has to come before Emit, which does nothing without a particle system. Its result is
    // not checked: Update ends the part once no particle is alive.
    set_->Load(info_->file);
    set_->flip = flip_;
    set_->Emit(info_->particleCount, position_);
}

void SFXP2D::Update(float dt)
{
    if (!set_) {
        done_ = true;
        return;
    }
    set_->Tick(dt);
    // Checked after the tick, so the part ends in the same call in which its last particle dies.
    // Before Start there is no particle system, and an update then ends the part at once.
    const part2d::Part2D* particles = set_->GetParticles();
    if (!particles || !particles->HasParticles()) done_ = true;
}

void SFXP2D::Render(const math::Vec2& offset, float zoom)
{
    if (!set_) return;
    set_->SetScale(scale_);
    set_->Render(offset, zoom);
}

// ---- VIDEO --------------------------------------------------------------------------------

SFXVideo::SFXVideo(VFXSystemInfo* info, float scale) : SFXType(info, scale) {}

SFXVideo::~SFXVideo()
{
    // A part deleted without finishing (Clear) still gives its video back.
    if (video_) OnFinish();
}

void SFXVideo::Start()
{
    if (!info_) return;
    SFXType::Start();
    // On a refused name the sound has already been played and video_ stays null, which makes the
    // next Update end the part.
    if (!SFXTypeIsSafeName(info_->file, "video")) return;
    video_ = cutscene::VideoCache::Instance().GetVideo(info_->file);
    if (video_) {
        // The video belongs to the cache, so its own zoom and colour are remembered and put back
        // after use.
        savedScale_ = video_->GetZoom();
        savedColour_ = video_->GetColor();
    }
}

void SFXVideo::Update(float dt)
{
    if (!video_) {
        done_ = true;
        return;
    }
    // A frame length of 0 would divide by zero, so such a video ends only through Stop. With 10
    // frames of length 0.5, time 4.5 gives frame 9 and plays on, while 4.6 rounds up to 10 and
    // ends.
    if (!video_->IsLooping() && video_->GetFrameLength() > 0.0f) {
        const auto frame = static_cast<int64_t>(std::ceil(video_->GetTime() / video_->GetFrameLength()));
        if (frame >= video_->GetLength()) {
            done_ = true;
            return;
        }
    }
    video_->Tick(dt, false);
}

void SFXVideo::Render(const math::Vec2& offset, float zoom)
{
    if (!video_) return;
    video_->SetMirrored(flip_);
    // Multiplies the remembered zoom, which is restored after drawing, so the scale does not
    // compound from frame to frame.
    video_->SetZoom(scale_ * savedScale_);
    video_->SetPlacementOffset({position_.x - 0.5f, position_.y - 0.5f});
    if (colourChanged_) {
        colourChanged_ = false;
        video_->SetColor(colour_);
    }
    video_->Render(offset, zoom);
    video_->SetZoom(savedScale_);
}

void SFXVideo::OnFinish()
{
    if (!video_) return;
    // The colour is restored before the release, while the video is still held. Clearing the
    // pointer afterwards keeps the destructor from releasing it twice.
    video_->SetColor(savedColour_);
    cutscene::VideoCache::Instance().ReleaseVideo(video_);
    video_ = nullptr;
}

void SFXVideo::SetColor(const math::Vec4& colour)
{
    colour_ = colour;
    // Only noted here and passed on by the next Render, so a colour can be set before Start has
    // fetched the video.
    colourChanged_ = true;
}

// ---- SPRITE and SOUND ---------------------------------------------------------------------

SFXSprite::~SFXSprite() = default;

void SFXSprite::Start()
{
    if (!info_) return;
    SFXType::Start();
    VFXSystem::SpritePool::PoolSprite* sprite = GetSystem()->GetSpritePool().Acquire();
    if (SFXTypeIsSafeName(info_->file, "sprite")) {
        sprite->sprite.SetImageFromPath(info_->file, info_->spriteAdditive, false);
    } else {
        sprite->sprite.Release();
    }
    sprite->position = position_;
    sprite->rotation = 0.0f;
    sprite->scale = info_->spriteScale * scale_;
    sprite->flip = flip_;
    // The pool sprite now carries all the values it needs, so the part can be deleted while the
    // sprite lives on.
    done_ = true;
}

SFXSound::~SFXSound() = default;

void SFXSound::Start()
{
    if (!info_) return;
    SFXType::Start();
    done_ = true;
}

} // namespace vfx
