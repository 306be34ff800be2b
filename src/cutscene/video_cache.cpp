/*
 * Looks videos up in the shared entry cache and hands them back; an entry of another kind is
 * released at once and answered as null, so a caller only owes a release for a non-null result.
 */
#include "cutscene/video_cache.h"

#include "core/log.h"
#include "cutscene/vfx_entry_cache.h"

namespace cutscene {

VideoCache::~VideoCache() = default;

Video* VideoCache::GetVideo(const std::string& name)
{
    VFXEntry* entry = VFXEntryCache::Instance().GetEntry("Video", name);
    if (entry == nullptr) return nullptr;
    auto* video = dynamic_cast<Video*>(entry);
    if (entry->GetTypeName() != "video" || video == nullptr) {
        LOG_MSG(MSG_ERROR) << "Invalid data returned!";
        VFXEntryCache::Instance().ReleaseEntry(entry);
        return nullptr;
    }
    return video;
}

void VideoCache::ReleaseVideo(Video* video)
{
    VFXEntryCache::Instance().ReleaseEntry(video);
}

} // namespace cutscene
