#include "cutscene/video_cache.h"

namespace cutscene {

Video::~Video() = default;

void Video::Tick(float dt, uint32_t /*flags*/)
{
    if (dt > 0.0f) elapsed_ += dt;
}

void Video::Render(const math::Vec2& /*position*/, float /*scale*/) {}

VideoCache::~VideoCache() = default;

Video* VideoCache::GetVideo(const std::string& /*name*/)
{
    return nullptr;
}

void VideoCache::ReleaseVideo(Video* /*video*/) {}

} // namespace cutscene
