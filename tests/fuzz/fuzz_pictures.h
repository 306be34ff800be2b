// A recording device on which every picture a fuzzed file names exists (64 x 32 pixels), so the
// readers go past their picture checks into the rest of the data.
#pragma once

#include <memory>
#include <string>

#include "../graphics/fake_surface.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"

class FuzzPictureGraphics : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        return MakeFakeImage(path, std::make_unique<FakeSurface>(64, 32));
    }
};
