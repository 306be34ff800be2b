// The scaled frame on the device: a scene drawn into the screen-scale surface and stretched over
// the window looks as it does drawn straight into the window.
#include <gtest/gtest.h>

#include <memory>

#include "gameflow/screen_scale.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_image_cache.h"
#include "graphics/gl_fixture.h"
#include "support/test_support.h"

namespace {

using gltest::Pixel;

class ScreenScaleGLTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 32;

    // The device as the renderer's instance, with its pool of render targets.
    void SetUp() override
    {
        graphics_ = gltest::StartInstanceWithTargets(folder_, kSize);
        ASSERT_NE(graphics_, nullptr) << gltest::g_log;
    }

    void TearDown() override
    {
        scale_.Release();
        Graphics::ShutdownStreams();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    Pixel At(int x, int y) { return gltest::ReadPixel(*graphics_, x, y); }

    // An opaque grey left half, then a half-transparent red sprite over the top half (half on
    // the grey, half on the cleared background) and an additive green one over the bottom half.
    // Sides are in pixels of a frame side wide.
    void DrawScene(float side)
    {
        graphics_->ResetRenderStates();
        const float h = side / 2.0f;
        Vertex2D v[6];
        gltest::Quad(v, 0, 0, h, side, 0xFF808080u);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
        gltest::Quad(v, 0, 0, side, h, 0x80FF0000u);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
        graphics_->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_ONE);
        gltest::Quad(v, 0, h, side, side, 0x8000FF00u);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
        graphics_->ResetRenderStates();
    }

    // The middle of each quarter of the window, row by row.
    std::vector<Pixel> Quarters()
    {
        return {At(8, 8), At(24, 8), At(8, 24), At(24, 24)};
    }

    testsupport::TempDir folder_;
    GLGraphics* graphics_ = nullptr;
    gameflow::ScreenScale scale_;
};

TEST_F(ScreenScaleGLTest, TranslucentDrawingLooksTheSameScaledAsDirect)
{
    DrawScene(static_cast<float>(kSize));
    const std::vector<Pixel> direct = Quarters();
    // Half red over grey and over black, additive green over grey and over black.
    EXPECT_TRUE(gltest::Near(direct[0], Pixel{192, 64, 64})) << direct[0];
    EXPECT_TRUE(gltest::Near(direct[1], Pixel{128, 0, 0})) << direct[1];
    EXPECT_TRUE(gltest::Near(direct[2], Pixel{128, 255, 128})) << direct[2];
    EXPECT_TRUE(gltest::Near(direct[3], Pixel{0, 128, 0})) << direct[3];

    graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    scale_.Init(static_cast<int32_t>(kSize), static_cast<int32_t>(kSize), 16, 16);
    ASSERT_TRUE(scale_.IsActive()) << gltest::g_log;
    ASSERT_TRUE(scale_.BeginDraw()) << gltest::g_log;
    DrawScene(16.0f);
    scale_.EndDraw();
    graphics_->ResetRenderStates();
    scale_.Present();

    const std::vector<Pixel> scaled = Quarters();
    for (size_t i = 0; i < scaled.size(); ++i) {
        EXPECT_TRUE(gltest::Near(scaled[i], direct[i], 3))
            << "quarter " << i << ": " << scaled[i] << " not " << direct[i];
    }
}

} // namespace
