#include "graphics/dynamic_image.h"

#include <algorithm>

#include "graphics/graphics.h"

namespace {

// Never destroyed: an image that lives in a static of its own may outlast any registry torn
// down at exit, and its destructor still looks itself up.
std::vector<DynamicImage*>& Registry()
{
    static std::vector<DynamicImage*>* registry = [] {
        auto* list = new std::vector<DynamicImage*>();
        list->reserve(100);
        return list;
    }();
    return *registry;
}

} // namespace

DynamicImage::DynamicImage(uint16_t width, uint16_t height, uint16_t bitsPerPixel) : bitsPerPixel_(bitsPerPixel)
{
    width_ = width;
    height_ = height;
    Registry().push_back(this);
}

DynamicImage::~DynamicImage()
{
    std::vector<DynamicImage*>& registry = Registry();
    auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end()) registry.erase(it);
}

bool DynamicImage::Load(const std::string& name)
{
    CreateTexture();
    return Image::Load("dynamic");
}

bool DynamicImage::Bind(int32_t stage)
{
    return true;
}

bool DynamicImage::Upload(const uint32_t* pixels)
{
    return false;
}

void DynamicImage::Restore()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !graphics->IsDeviceUsable()) return;
    ReleaseTexture();
    CreateTexture();
}

void DynamicImage::ReleaseAllTextures()
{
    for (DynamicImage* image : Registry()) image->ReleaseTexture();
}

const std::vector<DynamicImage*>& DynamicImage::GetRegistry()
{
    return Registry();
}
