// Sprite tests share this: a recording Graphics whose LoadImageFromFile serves made-up pictures
// (texture size, picture size, optional ARGB pixels) by path, a temp data folder, a
// 1000 x 500 screen and an empty global sprite set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/fake_surface.h"
#include "graphics/image.h"
#include "graphics/image_decoders.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_sprite.h"

// A texture with readable pixels (so hit masks can be built from it).
class PixelSurface : public FakeSurface {
public:
    PixelSurface(uint32_t textureWidth, uint32_t textureHeight, uint32_t imageWidth, uint32_t imageHeight,
                 std::vector<uint32_t> argb)
        : FakeSurface(textureWidth, textureHeight, 1.0f, imageWidth, imageHeight), argb_(std::move(argb))
    {
        loadState_ = res::LOAD_MADE;
        if (!argb_.empty()) sourceFormat_ = gfx::FORMAT_A8R8G8B8;
    }
    std::unique_ptr<uint32_t[]> ReadPixels() override
    {
        if (argb_.empty()) return nullptr;
        auto out = std::make_unique<uint32_t[]>(argb_.size());
        std::copy(argb_.begin(), argb_.end(), out.get());
        return out;
    }

private:
    std::vector<uint32_t> argb_;
};

class SpriteTestGraphics : public RecordingGraphics {
public:
    struct Picture {
        uint32_t textureWidth = 64;
        uint32_t textureHeight = 64;
        uint32_t imageWidth = 0;   // 0: the texture is not padded
        uint32_t imageHeight = 0;
        std::vector<uint32_t> argb; // textureWidth x textureHeight, or empty
    };

    Image* LoadImageFromFile(const std::string& path) override
    {
        loads.push_back(path);
        auto it = pictures.find(path);
        if (it == pictures.end()) return nullptr;
        const Picture& p = it->second;
        auto* image = new Image;
        image->SetName(path);
        image->AdoptSurface(
            std::make_unique<PixelSurface>(p.textureWidth, p.textureHeight, p.imageWidth, p.imageHeight, p.argb));
        return image;
    }

    void Add(const std::string& path, uint32_t textureWidth, uint32_t textureHeight, uint32_t imageWidth = 0,
             uint32_t imageHeight = 0)
    {
        Picture p;
        p.textureWidth = textureWidth;
        p.textureHeight = textureHeight;
        p.imageWidth = imageWidth;
        p.imageHeight = imageHeight;
        pictures[path] = p;
    }

    std::map<std::string, Picture> pictures;
    std::vector<std::string> loads;
};

class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1000, 500);
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        graphics_ = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        ResetSprites();
    }
    void TearDown() override
    {
        ResetSprites();
        Graphics::Destroy();
        vfs::VFS::ResetForTests();
        gfx::ResetForTests();
    }

    static void ResetSprites()
    {
        ui::SpriteSet& set = ui::SpriteSet::Instance();
        set.Clear();
        set.SetLazy(false);
        set.SetTexelInset(0.5f);
        ui::SpriteSet::SetLanguage("english");
        ui::UISprite::SetDeferAllLoading(false);
        ui::UISprite::SetDeferSpriteSetLoading(false);
        ui::UISprite::SetDeviceUVInset(false);
    }

    // Writes a sprites file into the data folder; returns its data name.
    std::string WriteSprites(const std::string& name, const std::string& body)
    {
        testsupport::WriteText(data_.File(name), "Sprites = {\n" + body + "\n}\n");
        return name;
    }

    // Makes an empty file in the data folder (for existence checks of localised pictures).
    void Touch(const std::string& name)
    {
        const std::filesystem::path path = data_.File(name);
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteText(path.string(), "x");
    }

    testsupport::TempDir data_;
    SpriteTestGraphics* graphics_ = nullptr;
};
