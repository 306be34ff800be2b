// A picture surface that needs no graphics card: benchmarks of the UI measure widget work over
// the recording device, not texture uploads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/image.h"
#include "graphics/surface.h"

namespace benchui {

class NoCardSurface : public Surface {
public:
    NoCardSurface(uint32_t width, uint32_t height)
    {
        textureWidth_ = width;
        textureHeight_ = height;
        loadState_ = res::LOAD_MADE;
    }
    void CacheResource() override { loadState_ = res::LOAD_MADE; }
    bool Bind(int32_t) override { return true; }
    std::unique_ptr<uint32_t[]> ReadPixels() override { return nullptr; }
    std::unique_ptr<float[]> ReadPixelsFloat() override { return nullptr; }
    void GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third) override
    {
        total = first = second = third = 0;
    }
    void InitTexture() override {}
};

// A picture named after its path, of the given size, with no card behind it: what the benches'
// recording devices load in place of every picture file.
inline Image* NoCardImage(const std::string& path, uint32_t width, uint32_t height)
{
    auto* image = new Image;
    image->SetName(path);
    image->AdoptSurface(std::make_unique<NoCardSurface>(width, height));
    return image;
}

}  // namespace benchui
