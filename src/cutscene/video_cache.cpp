#include "cutscene/video_cache.h"

namespace cutscene {

Video::~Video() = default;

void Video::Tick(float dt, uint32_t /*flags*/)
{
    if (dt > 0.0f) elapsed_ += dt;
}

void Video::Render(const math::Vec2& /*position*/, float /*scale*/) {}

namespace {

VideoCache* g_installedVideoCache = nullptr;

} // namespace

VideoCache::~VideoCache() = default;

VideoCache& VideoCache::Instance()
{
    static VideoCache nullCache;
    return g_installedVideoCache ? *g_installedVideoCache : nullCache;
}

void VideoCache::Install(VideoCache* cache)
{
    g_installedVideoCache = cache;
}

Video* VideoCache::GetVideo(const std::string& /*name*/)
{
    return nullptr;
}

void VideoCache::ReleaseVideo(Video* /*video*/) {}

} // namespace cutscene
