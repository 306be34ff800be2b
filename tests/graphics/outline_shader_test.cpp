// The game's two-pass "diffuse_blur" outline on a real device, drawn as the patience hearts draw
// it: each heart through the passes, then the heart again over its outline. The pass targets are
// cleaned only over what they may hold; the picture must be the one whole-target clears give,
// and one outline must cost no full-screen clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/gl/gl_shader.h"
#include "shader_fixture.h"
#include "support/test_support.h"

namespace {

using gltest::g_log;

constexpr uint32_t kWide = 96;
constexpr uint32_t kHigh = 64;
constexpr uint32_t kBackground = 0xFF304860u;
constexpr int kHeartWidth = 16;
constexpr int kHeartHeight = 14;

// A red heart, its edge's alpha the share of the texel inside the curve (4 x 4 samples).
std::vector<uint32_t> HeartTexels()
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < kHeartHeight; ++y) {
        for (int x = 0; x < kHeartWidth; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = (x + (sx + 0.5) / 4.0) / kHeartWidth * 2.6 - 1.3;
                    const double py = 1.25 - (y + (sy + 0.5) / 4.0) / kHeartHeight * 2.6;
                    const double a = px * px + py * py - 1.0;
                    if (a * a * a - px * px * py * py * py <= 0.0) ++inside;
                }
            }
            texels.push_back((static_cast<uint32_t>(inside * 255 / 16) << 24) | 0x00E02040u);
        }
    }
    return texels;
}

class OutlineShaderTest : public shadertest::ShaderDevice {
protected:
    void SetUp() override
    {
        Open(testsupport::SourceDir() + "/data", kWide, kHigh);
        ASSERT_EQ(g_log.find("Shader compilation failed"), std::string::npos) << g_log;
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        graphics_->SetDefaultBlend();
        heart_ = gltest::MakeTexture(kHeartWidth, kHeartHeight, HeartTexels());
        outline_.reset(graphics_->GetShaderPackage("diffuse_blur"));
        ASSERT_NE(outline_, nullptr);
        ASSERT_EQ(static_cast<GLShader*>(outline_.get())->GetPassCount(), 2);
    }
    void TearDown() override
    {
        outline_.reset();
        if (heart_ != 0) glDeleteTextures(1, &heart_);
        Library().SetClearWholeTargets(false);
        ShaderDevice::TearDown();
    }

    gfx::gl::ShaderLibrary& Library() { return gfx::gl::ShaderLibrary::GetInstance(); }

    void Heart(float x, float y, uint32_t colour)
    {
        Vertex2D v[6];
        gltest::Quad(v, x, y, x + kHeartWidth, y + kHeartHeight, colour);
        gfx::gl::BindTexture(0, heart_);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
        gfx::gl::BindTexture(0, 0);
    }
    // The outline first, then the heart over it.
    void OutlinedHeart(float x, float y, uint32_t colour = 0xFFFFFFFFu)
    {
        if (outlined_) {
            outline_->Begin();
            Heart(x, y, colour);
            outline_->End();
        }
        Heart(x, y, colour);
    }
    // A row of overlapping hearts at fractional positions, the last of them half clear, and one
    // apart; a Present in the middle fills the first pass target with the scene's copy.
    std::vector<uint8_t> DrawHearts()
    {
        Fill(0, 0, kWide, kHigh, kBackground);
        OutlinedHeart(10.25f, 20.5f);
        OutlinedHeart(22.25f, 20.5f);
        graphics_->EndScene();
        EXPECT_TRUE(graphics_->Present());
        EXPECT_TRUE(graphics_->BeginScene());
        OutlinedHeart(34.25f, 20.5f);
        OutlinedHeart(46.6f, 24.3f, 0x80FFFFFFu);
        OutlinedHeart(72.0f, 4.0f);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(graphics_->ReadBackBuffer(0, 0, kWide, kHigh, rgba));
        return rgba;
    }
    // One heart drawn as the hearts draw it, its outline through DrawPicture.
    void KeptHeart(float x, float y, bool keep, uint32_t colour = 0xFFFFFFFFu)
    {
        Shader::Picture picture;
        picture.key = "heart";
        picture.at = math::Vec2(x, y);
        picture.size = math::Vec2(kHeartWidth, kHeartHeight);
        picture.colour = colour;
        picture.keep = keep;
        outline_->DrawPicture(picture, [&](const math::Vec2& shift) { Heart(x + shift.x, y + shift.y, colour); });
        Heart(x, y, colour);
    }
    std::vector<uint8_t> Screen()
    {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(graphics_->ReadBackBuffer(0, 0, kWide, kHigh, rgba));
        return rgba;
    }
    // How many pixels differ, and the first of them.
    int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::string& first)
    {
        int differing = 0;
        for (uint32_t y = 0; y < kHigh; ++y) {
            for (uint32_t x = 0; x < kWide; ++x) {
                const gltest::Pixel p = PixelOf(a, static_cast<int>(x), static_cast<int>(y));
                const gltest::Pixel q = PixelOf(b, static_cast<int>(x), static_cast<int>(y));
                if (p == q) continue;
                if (differing++ == 0) {
                    std::ostringstream text;
                    text << "(" << x << ", " << y << "): " << p << " against " << q;
                    first = text.str();
                }
            }
        }
        return differing;
    }
    gltest::Pixel PixelOf(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kWide + static_cast<size_t>(x)) * 4;
        return gltest::Pixel{rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    GLuint heart_ = 0;
    std::unique_ptr<Shader> outline_;
    bool outlined_ = true;
};

TEST_F(OutlineShaderTest, HeartsLookAsWithWholeTargetClears)
{
    Library().SetClearWholeTargets(true);
    const std::vector<uint8_t> whole = DrawHearts();
    Library().SetClearWholeTargets(false);
    const std::vector<uint8_t> cleaned = DrawHearts();
    ASSERT_EQ(whole.size(), cleaned.size());
    ASSERT_EQ(whole.size(), size_t{kWide} * kHigh * 4);
    std::string first;
    const int differing = Differing(whole, cleaned, first);
    EXPECT_EQ(differing, 0) << "first at " << first;

    // The outline is there: the same hearts without it give another picture. The screen's far
    // corners stay as they were.
    outlined_ = false;
    const std::vector<uint8_t> plain = DrawHearts();
    outlined_ = true;
    EXPECT_NE(plain, cleaned);
    const gltest::Pixel background = gltest::Rgb(kBackground);
    EXPECT_EQ(PixelOf(cleaned, 2, 60), background);
    EXPECT_EQ(PixelOf(cleaned, 94, 40), background);
}

TEST_F(OutlineShaderTest, AnOutlineClearsNoWholeTarget)
{
    // The first outline of the frame clears the first target whole: the scene's copy from the
    // last Present fills it.
    OutlinedHeart(10.0f, 10.0f);
    const gfx::gl::TargetWork before = gfx::gl::GetTargetWork();
    OutlinedHeart(40.0f, 30.0f);
    const gfx::gl::TargetWork& after = gfx::gl::GetTargetWork();
    EXPECT_EQ(after.fullClears - before.fullClears, 0u);
    EXPECT_LE(after.areaClears - before.areaClears, 3u);
    // Into the first target, through both passes, back to the scene.
    EXPECT_EQ(after.switches - before.switches, 4u);

    // A clear inside the shader may reach any pixel of the first target: the second pass, which
    // draws into it, clears it whole (the caller's clear is the other one counted).
    const gfx::gl::TargetWork cleared = gfx::gl::GetTargetWork();
    outline_->Begin();
    graphics_->Clear(0xFFFFFFFFu, 1.0f, 0, true, false, false);
    Heart(20.0f, 20.0f, 0xFFFFFFFFu);
    outline_->End();
    EXPECT_EQ(gfx::gl::GetTargetWork().fullClears - cleared.fullClears, 2u);
    const gfx::gl::TargetWork next = gfx::gl::GetTargetWork();
    OutlinedHeart(60.0f, 30.0f);
    EXPECT_EQ(gfx::gl::GetTargetWork().fullClears - next.fullClears, 0u);
}

} // namespace

namespace {

TEST_F(OutlineShaderTest, AKeptOutlineLooksAsThePassesDrawIt)
{
    struct Case {
        float x, y;
        uint32_t colour;
    };
    // Part-pixel places, a half-clear heart, and a place rounding up to the next whole pixel.
    const Case cases[] = {{20.25f, 20.5f, 0xFFFFFFFFu}, {33.6f, 17.3f, 0x80FFFFFFu}, {14.999f, 22.0f, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Fill(0, 0, kWide, kHigh, kBackground);
        OutlinedHeart(c.x, c.y, c.colour);
        const std::vector<uint8_t> passes = Screen();

        // The first run keeps its result; the picture is the passes' own.
        const gfx::gl::TargetWork before = gfx::gl::GetTargetWork();
        Fill(0, 0, kWide, kHigh, kBackground);
        KeptHeart(c.x, c.y, true, c.colour);
        EXPECT_EQ(gfx::gl::GetTargetWork().keptFills - before.keptFills, 1u);
        std::string first;
        EXPECT_EQ(Differing(passes, Screen(), first), 0) << "first at " << first;

        // Drawn again, elsewhere by whole pixels: from the kept target, without a switch or a
        // clear, and as the passes draw it there.
        const float x = c.x + 19.0f, y = c.y + 8.0f;
        Fill(0, 0, kWide, kHigh, kBackground);
        OutlinedHeart(x, y, c.colour);
        const std::vector<uint8_t> movedPasses = Screen();
        Fill(0, 0, kWide, kHigh, kBackground);
        const gfx::gl::TargetWork again = gfx::gl::GetTargetWork();
        KeptHeart(x, y, false, c.colour);
        const gfx::gl::TargetWork& after = gfx::gl::GetTargetWork();
        EXPECT_EQ(after.keptDraws - again.keptDraws, 1u);
        EXPECT_EQ(after.switches - again.switches, 0u);
        EXPECT_EQ(after.fullClears + after.areaClears - again.fullClears - again.areaClears, 0u);
        EXPECT_EQ(Differing(movedPasses, Screen(), first), 0) << "first at " << first;
    }
}

TEST_F(OutlineShaderTest, OutlinesNotKeptRunThePasses)
{
    KeptHeart(20.25f, 20.5f, true);
    const struct {
        const char* what;
        float x, y;
        uint32_t colour;
        bool keep;
    } cases[] = {
        {"another part-pixel place, not to be kept", 20.75f, 20.5f, 0xFFFFFFFFu, false},
        {"another colour", 20.25f, 20.5f, 0xFEFFFFFFu, false},
        {"too near the edge to be kept", 3.25f, 20.5f, 0xFFFFFFFFu, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(0, 0, kWide, kHigh, kBackground);
        OutlinedHeart(c.x, c.y, c.colour);
        const std::vector<uint8_t> passes = Screen();
        Fill(0, 0, kWide, kHigh, kBackground);
        const gfx::gl::TargetWork before = gfx::gl::GetTargetWork();
        KeptHeart(c.x, c.y, c.keep, c.colour);
        const gfx::gl::TargetWork& after = gfx::gl::GetTargetWork();
        EXPECT_EQ(after.keptDraws - before.keptDraws, 0u);
        EXPECT_EQ(after.keptFills - before.keptFills, 0u);
        EXPECT_EQ(after.switches - before.switches, 4u);
        std::string first;
        EXPECT_EQ(Differing(passes, Screen(), first), 0) << "first at " << first;
    }
    // Only the first run was kept.
    EXPECT_EQ(gfx::gl::ShaderLibrary::GetInstance().GetKeptCount(), 1u);

    // Wholly off the screen, a run would draw nothing there: none runs.
    const gfx::gl::TargetWork before = gfx::gl::GetTargetWork();
    KeptHeart(20.0f, kHigh + 13.0f, false);
    KeptHeart(-kHeartWidth - 13.0f, 20.0f, true);
    EXPECT_EQ(gfx::gl::GetTargetWork().switches - before.switches, 0u);
}

} // namespace
