// Typed access to video cutscene entries of the entry cache, as the boot splash and the screen
// effects see them. Tests install recording caches through Install.
#pragma once

#include <string>

#include "core/installable.h"
#include "cutscene/video.h"

namespace cutscene {

class VideoCache : public num::Installable<VideoCache> {
public:
    virtual ~VideoCache();

    // The video of that name from the entry cache; null for an empty name, a file that does not
    // load or an entry of another kind.
    virtual Video* GetVideo(const std::string& name);
    // Gives a borrowed video back.
    virtual void ReleaseVideo(Video* video);
};

} // namespace cutscene
