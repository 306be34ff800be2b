// Pictures without a GL device for the skin and edition tests: a recording Graphics whose
// image files come from the resource manager, where "*.tst" names are 20 x 10 pixel fake
// surfaces, "*.big" names 40 x 20 and "*.pad" names 20 x 10 in a texture padded to 32 x 16.
#pragma once

#include <memory>
#include <string>

#include "core/resman.h"
#include "graphics/fake_surface.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"

namespace uitest {

inline res::TVLResourceFile* MakeSmallSurface() { return new FakeSurface(20, 10); }
inline res::TVLResourceFile* MakeBigSurface() { return new FakeSurface(40, 20); }
// A 20 x 10 picture in a texture padded to 32 x 16.
inline res::TVLResourceFile* MakePaddedSurface() { return new FakeSurface(32, 16, 1.0f, 20, 10); }

class ImageRecordingGraphics : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        RecordingGraphics::LoadImageFromFile(path);
        auto image = std::make_unique<Image>();
        if (!image->Load(path)) return nullptr;
        return image.release();
    }
};

// Installs the fakes for its lifetime.
class ScopedFakeImages {
public:
    ScopedFakeImages()
    {
        res::ResMan::ResetForTests();
        res::ResMan::GetInstance().AddResourceConstructor(&MakeSmallSurface, "tst");
        res::ResMan::GetInstance().AddResourceConstructor(&MakeBigSurface, "big");
        res::ResMan::GetInstance().AddResourceConstructor(&MakePaddedSurface, "pad");
        Graphics::Destroy();
        graphics_ = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<ImageRecordingGraphics>()));
    }
    ~ScopedFakeImages()
    {
        Graphics::Destroy();
        res::ResMan::ResetForTests();
    }
    ScopedFakeImages(const ScopedFakeImages&) = delete;
    ScopedFakeImages& operator=(const ScopedFakeImages&) = delete;

    RecordingGraphics* Get() const { return graphics_; }

private:
    RecordingGraphics* graphics_ = nullptr;
};

}  // namespace uitest
