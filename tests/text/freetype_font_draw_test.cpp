// Text drawn through the GL device with the product's font shaders, checked in the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "graphics/gl_fixture.h"
#include "core/vfs.h"
#include "graphics/gl/gl_shader.h"
#include "text/bitmap_font.h"
#include "text/freetype_font.h"

namespace {

class TextDrawTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        gltest::CaptureLogLines(logFolder_);
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        GLGraphics::ResetProcessStateForTests();
        gfx::gl::ShaderLibrary::ResetForTests();
        auto owned = std::make_unique<GLGraphics>();
        owned->SetSleepFunction([](uint32_t) {});
        graphics_ = owned.get();
        Graphics::Create(std::move(owned));
        ASSERT_EQ(Graphics::GetInstance(), graphics_);
        ASSERT_TRUE(graphics_->Init()) << gltest::g_log;
        ASSERT_TRUE(graphics_->InitWindow(kSize, kSize, false, false)) << gltest::g_log;
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        ASSERT_TRUE(graphics_->BeginScene()) << gltest::g_log;
        ASSERT_TRUE(graphics_->HasDefaultFontShaders()) << gltest::g_log;
    }

    void TearDown() override
    {
        font_.reset();
        Graphics::Destroy();
        gfx::gl::ShaderLibrary::ResetForTests();
        vfs::VFS::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    gltest::Pixel At(int x, int y)
    {
        return gltest::ReadPixel(*graphics_, x, y);
    }

    testsupport::TempDir logFolder_;
    GLGraphics* graphics_ = nullptr;
    std::unique_ptr<FreetypeFont> font_;
};

TEST_F(TextDrawTest, BlockGlyphShowsFillInsideAndOutlineAround)
{
    font_ = std::make_unique<FreetypeFont>("title");
    font_->outline = true;
    font_->outlineWidth = 3.0f;
    font_->outlineColour = 0xFFFF0000u;
    font_->Create("dejavusans", 0, 32, false, false, 500);
    ASSERT_TRUE(font_->OpenFace("dejavusans", 0, 32, 500, 0, false)) << gltest::g_log;
    ASSERT_NE(font_->GetTexture(), nullptr);

    // A full block, green, from (8, 8) in a box as large as the screen.
    font_->DrawText(std::u16string(u"\u2588"), math::Vec2{8.0f / kSize, 8.0f / kSize}, math::Vec2{1.0f, 1.0f}, 0,
                    0xFF00FF00u);
    const float* box = font_->GetBoundingBox();
    ASSERT_GT(box[2], box[0]) << gltest::g_log;
    const int cx = static_cast<int>((box[0] + box[2]) * 0.5f);
    const int cy = static_cast<int>(box[1] + font_->GetBaseline() * 0.5f);
    EXPECT_TRUE(gltest::Near(At(cx, cy), gltest::Pixel{0, 255, 0})) << At(cx, cy) << " at " << cx << "," << cy;

    // Walking left from the middle of the block: green, then the red ring, then the black screen.
    bool red = false, black = false;
    for (int x = cx; x >= 0; --x) {
        const gltest::Pixel p = At(x, cy);
        if (!red && gltest::Near(p, gltest::Pixel{255, 0, 0}, 8)) red = true;
        if (red && gltest::Near(p, gltest::Pixel{0, 0, 0}, 8)) {
            black = true;
            break;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    EXPECT_EQ(gltest::g_log.find("Shader compilation failed"), std::string::npos);
}

// Under a fade ("variable_alpha", as a widget binds it) the glyph passes take its alpha_mul:
// fill and outline both fade; once the fade ends the same text draws at full strength again.
TEST_F(TextDrawTest, TextUnderAFadeFadesFillAndOutlineAlike)
{
    font_ = std::make_unique<FreetypeFont>("title");
    font_->outline = true;
    font_->outlineWidth = 3.0f;
    font_->outlineColour = 0xFFFF0000u;
    font_->Create("dejavusans", 0, 32, false, false, 500);
    ASSERT_TRUE(font_->OpenFace("dejavusans", 0, 32, 500, 0, false)) << gltest::g_log;
    std::unique_ptr<Shader> fade(graphics_->GetShaderPackage("variable_alpha"));
    ASSERT_NE(fade, nullptr) << gltest::g_log;
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
    graphics_->SetDefaultBlend();

    struct Case {
        const char* what;
        float alphaMul; // < 0: no fade
        uint8_t level;
    };
    for (const Case& c : {Case{"half", 0.5f, 128}, Case{"gone", 0.0f, 0}, Case{"after the fade", -1.0f, 255}}) {
        SCOPED_TRACE(c.what);
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        if (c.alphaMul >= 0.0f) {
            fade->SetParameter("alpha_mul", c.alphaMul);
            fade->Begin();
        }
        font_->DrawText(std::u16string(u"\u2588"), math::Vec2{8.0f / kSize, 8.0f / kSize}, math::Vec2{1.0f, 1.0f}, 0,
                        0xFF00FF00u);
        if (c.alphaMul >= 0.0f) fade->End();
        const float* box = font_->GetBoundingBox();
        ASSERT_GT(box[2], box[0]);
        const int cx = static_cast<int>((box[0] + box[2]) * 0.5f);
        const int cy = static_cast<int>(box[1] + font_->GetBaseline() * 0.5f);
        // Inside the block the faded outline shows through the faded fill.
        const auto under = static_cast<uint8_t>(c.level * (255 - c.level) / 255);
        EXPECT_TRUE(gltest::Near(At(cx, cy), gltest::Pixel{under, c.level, 0}, 4)) << At(cx, cy);
        // The strongest red of the ring left of the block.
        uint8_t ring = 0;
        for (int x = cx; x >= 0; --x) ring = std::max(ring, At(x, cy).r);
        EXPECT_NEAR(ring, c.level, 4);
    }
}

} // namespace

namespace {

// Without an outline the glyph keeps its coverage in alpha: the space around a glyph inside its
// quad stays the screen's colour.
TEST_F(TextDrawTest, GlyphWithoutOutlineFillsOnlyItsShape)
{
    font_ = std::make_unique<FreetypeFont>("plain");
    font_->Create("dejavusans", 0, 40, false, false, 500);
    ASSERT_TRUE(font_->OpenFace("dejavusans", 0, 40, 500, 0, false)) << gltest::g_log;
    // "o": its middle is empty, its ring is drawn.
    font_->DrawText(std::u16string(u"o"), math::Vec2{8.0f / kSize, 8.0f / kSize}, math::Vec2{1.0f, 1.0f}, 0,
                    0xFF00FF00u);
    const float* box = font_->GetBoundingBox();
    ASSERT_GT(box[2], box[0]) << gltest::g_log;
    // Down the middle column: ring, hole, ring.
    const int cx = static_cast<int>((box[0] + box[2]) * 0.5f);
    int first = -1, last = -1;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        if (!gltest::Near(At(cx, y), gltest::Pixel{0, 0, 0}, 8)) {
            if (first < 0) first = y;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << gltest::g_log;
    ASSERT_GT(last, first + 4);
    const int middle = (first + last) / 2;
    EXPECT_TRUE(gltest::Near(At(cx, middle), gltest::Pixel{0, 0, 0}, 8)) << At(cx, middle) << " at " << cx << ","
                                                                         << middle;
    EXPECT_TRUE(gltest::Near(At(cx, first + 1), gltest::Pixel{0, 255, 0}, 40)) << At(cx, first + 1);
}

// The demo bitmap font draws from its picture, and from the alternate picture between two 124
// escapes.
TEST_F(TextDrawTest, BitmapFontDrawsTheAlternatePictureAfterTheSwitch)
{
    BitmapFont font("Score");
    ASSERT_TRUE(font.Create("fonts/digits.lua", 0, 0, false, false, 900)) << gltest::g_log;
    ASSERT_NE(font.GetAltImage(), nullptr);
    // Gold is red over blue, mint is green over red.
    auto count = [&](bool mint) {
        int n = 0;
        for (int y = 0; y < static_cast<int>(kSize); ++y) {
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                const gltest::Pixel p = At(x, y);
                if (mint ? (p.g > p.r + 60) : (p.r > p.b + 60 && p.r > 100)) ++n;
            }
        }
        return n;
    };
    for (const std::u16string& text : {std::u16string(u"0"), std::u16string(u"|0|")}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        graphics_->SetDefaultBlend();
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        font.DrawText(text, math::Vec2{0.0f, 0.0f}, math::Vec2{1.0f, 1.0f}, 0, 0xFFFFFFFFu);
        const bool alternate = text.size() > 1;
        EXPECT_GT(count(alternate), 0);
        EXPECT_EQ(count(!alternate), 0);
    }
}

} // namespace
