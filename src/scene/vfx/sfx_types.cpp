#include "scene/vfx/sfx_types.h"

#include "scene/part2d.h"
#include "scene/vfx/vfx_system.h"

namespace vfx {

namespace {
int32_t g_sfxTypeNextId = 0;
}

SFXType::SFXType(VFXSystemInfo* info, float scale) : info_(info), done_(info == nullptr), id_(++g_sfxTypeNextId), scale_(scale)
{
    delay_.remaining = -1.0f;
}
SFXType::~SFXType() = default;
void SFXType::ResetIdsForTests() { g_sfxTypeNextId = 0; }
void SFXType::Start() { started_ = true; }
void SFXType::SetPositions(const math::Vec2& position, const math::Vec2& second)
{
    position_ = position;
    secondPosition_ = second;
}
void SFXType::SetDelay(float seconds)
{
    delay_.duration = delay_.remaining = seconds;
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
void SFXType::Step(float) {}
bool SFXType::IsBGLayer() const { return false; }
bool SFXType::IsBackLayer() const { return false; }
bool SFXType::IsUILayer() const { return false; }
bool SFXType::IsCustomLayer() const { return false; }
VFXSystem* SFXType::GetSystem() const { return system_; }
void SFXType::PlayStartSound() const {}

SFXSet::~SFXSet() = default;

Part2DSFXSet::Part2DSFXSet(VFXSystem* system) : system_(system) {}
Part2DSFXSet::~Part2DSFXSet() = default;
void Part2DSFXSet::Render(const math::Vec2&, float) {}
void Part2DSFXSet::Tick(float) {}
bool Part2DSFXSet::Load(const std::string&) { return false; }
void Part2DSFXSet::Emit(int32_t, const math::Vec2&) {}
void Part2DSFXSet::EmitSpread(int32_t, const math::Vec2&, const math::Vec2&) {}
void Part2DSFXSet::SetScale(float) {}
Part2DSFXSetEx::~Part2DSFXSetEx() = default;

SFXP2D::SFXP2D(VFXSystemInfo* info, float scale) : SFXType(info, scale) {}
SFXP2D::~SFXP2D() = default;
void SFXP2D::Start() { SFXType::Start(); }
void SFXP2D::Update(float) {}
void SFXP2D::Render(const math::Vec2&, float) {}

SFXVideo::SFXVideo(VFXSystemInfo* info, float scale) : SFXType(info, scale) {}
SFXVideo::~SFXVideo() = default;
void SFXVideo::Start() { SFXType::Start(); }
void SFXVideo::Update(float) {}
void SFXVideo::OnFinish() {}
void SFXVideo::Render(const math::Vec2&, float) {}
void SFXVideo::SetColor(const math::Vec4& colour) { colour_ = colour; colourChanged_ = true; }

SFXSprite::~SFXSprite() = default;
void SFXSprite::Start() { SFXType::Start(); }
SFXSound::~SFXSound() = default;
void SFXSound::Start() { SFXType::Start(); }

} // namespace vfx
