#include "gameflow/screen_scale.h"

#include "graphics/image_cache.h"

namespace gameflow {

ScreenScaleCamera::ScreenScaleCamera()
    : camera::AbstractCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 60.0f, 1.0f,
                             {1.0f, 5000.0f})
{
}
ScreenScaleCamera::~ScreenScaleCamera() = default;
bool ScreenScaleCamera::Begin(bool) { return true; }
bool ScreenScaleCamera::End() { return true; }
void ScreenScaleCamera::SetViewport(const gfx::Viewport& viewport)
{
    viewport_ = std::make_unique<gfx::Viewport>(viewport);
}

ScreenScale& ScreenScale::Instance()
{
    static ScreenScale instance;
    return instance;
}

ScreenScale::~ScreenScale() = default;
void ScreenScale::Init(int32_t, int32_t, int32_t, int32_t) {}
bool ScreenScale::BeginDraw() { return false; }
void ScreenScale::EndDraw() {}
void ScreenScale::Present() {}
void ScreenScale::Release() {}
bool ScreenScale::OnDeviceLost() { return false; }
bool ScreenScale::OnDeviceReset() { return false; }
void ScreenScale::ResetForTests() {}
void ScreenScale::ApplyViewport() {}

ScreenResolutionData& ScreenResolutionData::Instance()
{
    static ScreenResolutionData* table = [] {
        auto* t = new ScreenResolutionData;
        t->Load();
        return t;
    }();
    return *table;
}

void ScreenResolutionData::Load() { LoadFile(kFileName); }
bool ScreenResolutionData::LoadFile(const std::string&) { return false; }
const ScreenResolutionInfo* ScreenResolutionData::FindBestResolution(int32_t, int32_t,
                                                                     const num::HashedNameList&) const
{
    return nullptr;
}
void ScreenResolutionData::ParseEntry(const script::LuaObject&) {}

} // namespace gameflow
