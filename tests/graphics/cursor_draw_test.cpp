// The software cursor's picture through a recording renderer, and PNG decoding for cursor
// files.
#include "graphics/cursor_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "graphics/image_encoders.h"
#include "graphics/recording_graphics.h"

namespace {

// The renderer and the gfx screen settings are global, so each test starts and ends by destroying
// the one and resetting the other. Pixel figures in the tests rest on the 800 by 600 screen.
class CursorDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
        auto owned = std::make_unique<RecordingGraphics>();
        // The plain pointer is taken before ownership moves to Graphics; it must not be used after
        // Graphics::Destroy.
        graphics = owned.get();
        Graphics::Create(std::move(owned));
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }
    RecordingGraphics* graphics = nullptr;
};

TEST_F(CursorDrawTest, PictureIsOneQuadOfItsPixelSizeAtThePosition)
{
    gfx::CursorImageSprite sprite;
    sprite.Render(); // nothing to draw yet
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 0u);

    auto image = std::make_unique<Image>();
    image->SetSize(32, 16);
    // Kept only to compare identity later, since the sprite takes over the image.
    Image* picture = image.get();
    sprite.SetImage(std::move(image));
    ASSERT_TRUE(sprite.HasImage());
    EXPECT_EQ(sprite.GetImageWidth(), 32u);
    // Cutting u at 0.75 also narrows the quad: 0.75 * 32 = 24 pixels, so the right edge lies at
    // 400 + 24 = 424.
    sprite.SetUV({0.0f, 0.0f}, {0.75f, 1.0f});
    sprite.SetPosition({0.5f, 0.25f});
    sprite.Render();

    const RecordingGraphics::Call* draw = graphics->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->vertices.size(), 6u);
    EXPECT_EQ(graphics->GetBoundImage(0), picture);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, maxU = 0.0f;
    for (const Vertex2D& v : draw->vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        maxU = std::max(maxU, v.u);
    }
    // The clipped three quarters of 32 pixels across, 16 down, from (400, 150).
    EXPECT_NEAR(minX, 400.0f, 1e-3f);
    EXPECT_NEAR(maxX, 424.0f, 1e-3f);
    EXPECT_NEAR(minY, 150.0f, 1e-3f);
    EXPECT_NEAR(maxY, 166.0f, 1e-3f);
    EXPECT_FLOAT_EQ(maxU, 0.75f);

    // A name the resource manager does not know leaves no picture.
    sprite.Setup("cursors/none.png", {0.0f, 0.0f}, {1.0f, 1.0f});
    // The sprite still held the earlier picture, so a failed lookup has to clear it, not keep it.
    EXPECT_FALSE(sprite.HasImage());
}

TEST_F(CursorDrawTest, LinkDecodesPngPicturesOfCursorSize)
{
    gfx::RendererCursorLink link;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_NE(link.CreateSprite(), nullptr);
    link.GetScreenSize(w, h);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);

    struct Case {
        uint32_t width, height;
        bool decodes;
    };
    // The last two sizes sit on either side of the limit: 1024 pixels across still decodes, 1025
    // does not.
    for (const Case& c : {Case{3, 2, true}, Case{1024, 1, true}, Case{1025, 1, false}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4, 0);
        // A red of 10 with an alpha of 200 shows that channel order and partial alpha survive the
        // round trip unchanged.
        pixels[0] = 10;
        pixels[3] = 200;
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(gfx::EncodePng(pixels.data(), c.width, c.height, true, png, error)) << error;
        rgba.clear();
        EXPECT_EQ(link.DecodePng(png.data(), png.size(), w, h, rgba), c.decodes) << c.width;
        if (!c.decodes) continue;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(rgba, pixels);
    }
    // A correct PNG signature followed by three stray bytes gets past a signature check, so the
    // decoder itself has to report the failure.
    const uint8_t broken[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    EXPECT_FALSE(link.DecodePng(broken, sizeof broken, w, h, rgba));
}

} // namespace
