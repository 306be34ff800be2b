// A Surface with no texture behind it: the sizes are set by the test, binding is counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image.h"
#include "graphics/surface.h"

class FakeSurface : public Surface {
public:
    // imageWidth/imageHeight 0: an unpadded texture.
    FakeSurface(uint32_t textureWidth, uint32_t textureHeight, float scale = 1.0f, uint32_t imageWidth = 0,
                uint32_t imageHeight = 0)
    {
        textureWidth_ = textureWidth;
        textureHeight_ = textureHeight;
        textureScale_ = scale;
        imageWidth_ = imageWidth;
        imageHeight_ = imageHeight;
    }

    void SetDepth(uint32_t depth) { depth_ = depth; }

    // Made without reading a file, so the resource manager can "load" it by any name.
    void CacheResource() override { loadState_ = res::LOAD_MADE; }
    bool Bind(int32_t stage) override
    {
        boundStages.push_back(stage);
        return true;
    }
    std::unique_ptr<uint32_t[]> ReadPixels() override { return nullptr; }
    std::unique_ptr<float[]> ReadPixelsFloat() override { return nullptr; }
    void GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third) override
    {
        total = first = second = third = 0;
    }
    void InitTexture() override {}

    std::vector<int32_t> boundStages;
};

// A picture of this name on a fake surface, "loaded" as a device would hand it over.
inline Image* MakeFakeImage(const std::string& name, std::unique_ptr<FakeSurface> surface)
{
    auto* image = new Image;
    image->SetName(name);
    surface->CacheResource();
    image->AdoptSurface(std::move(surface));
    return image;
}
