#include "ui/sprite_set.h"

#include "graphics/image.h"

namespace ui {

SpriteInstance::~SpriteInstance() { delete image; }
bool SpriteInstance::LoadImage() { return true; }
void SpriteInstance::Recalc() {}
std::string SpriteInstance::GetImagePath() const { return imageFile; }
void SpriteInstance::ReleaseImage() {}
void SpriteInstance::DeleteImage() { delete image; image = nullptr; }
void SpriteInstance::GetFrameUV(int32_t, math::Vec2&, math::Vec2&) const {}
void SpriteInstance::GetUVAtTime(float, math::Vec2&, math::Vec2&) const {}
void SpriteInstance::GetFrameSize(math::Vec2&) const {}
bool SpriteInstance::Advance(uint32_t&, float&, float, bool) const { return true; }
float SpriteInstance::GetCycleLength() const { return 1.0f; }
void SpriteInstance::WriteRecord(uint8_t*) const {}
bool SpriteInstance::ReadRecord(const uint8_t*) { return false; }

SpriteSet& SpriteSet::Instance()
{
    static SpriteSet set;
    return set;
}
SpriteSet::SpriteSet() {}
SpriteSet::~SpriteSet() = default;
void SpriteSet::AddSet(const std::string&, bool) {}
bool SpriteSet::LoadCache(const std::string&) { return false; }
bool SpriteSet::LoadCacheFromMemory(const uint8_t*, size_t) { return false; }
std::vector<uint8_t> SpriteSet::BuildCache() const { return {}; }
bool SpriteSet::WriteCache(const std::string&) const { return false; }
SpriteInstance* SpriteSet::Find(std::string_view name) { return NamedSet::Find(name); }
SpriteInstance* SpriteSet::CreateInstance(const std::string&, const std::string&, int32_t, int32_t, bool, bool,
                                          int32_t, int32_t, bool, int32_t, bool, bool, int32_t, int32_t, bool)
{
    return nullptr;
}
void SpriteSet::ReleaseUnused(bool) {}
void SpriteSet::DropLocalizedImages() {}
void SpriteSet::ClearInstances() { NamedSet::Clear(); }
void SpriteSet::Clear() { ClearInstances(); }
void SpriteSet::SetLanguage(const std::string&) {}
const std::string& SpriteSet::GetLanguage()
{
    static const std::string language = "english";
    return language;
}
void SpriteSet::SetLoadingHook(std::function<void()>) {}

} // namespace ui
