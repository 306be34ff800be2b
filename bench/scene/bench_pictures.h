// The recording device of the scene benchmarks: every picture is a texture of one fixed size
// with no card behind it, so the figures measure the scene's own work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "../ui/no_card_surface.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"

class SceneBenchRecording : public RecordingGraphics {
public:
    SceneBenchRecording(uint32_t width, uint32_t height) : width_(width), height_(height) {}
    Image* LoadImageFromFile(const std::string& path) override
    {
        return benchui::NoCardImage(path, width_, height_);
    }

private:
    uint32_t width_;
    uint32_t height_;
};
