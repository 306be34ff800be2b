#include <array>

#include "graphics/font_texture.h"
#include "graphics/gl/gl_font_texture.h"
#include "shader_fixture.h"

namespace {

TEST(GlyphTexels, Encodings)
{
    struct Case {
        uint16_t value;
        int32_t row, rows;
        bool shaders;
        uint32_t texel;
    };
    const Case cases[] = {
        // No outline: the fill byte is 255.
        {0x80FF, 0, 4, false, 0x80FFFFFFu},
        {0x80FF, 0, 4, true, 0x800000FFu},
        // Outline coverage 255 around a fill of 0x40: black outline, white fill in plain.
        {0xFF40, 2, 4, false, 0xFF404040u},
        {0xFF40, 2, 4, true, 0xFF7EBF40u},
        {0x0000, 9, 10, true, 0x00E1FF00u},
        // 256 rows and more: the ramp step is 0.
        {0x1234, 200, 300, true, 0x1200CB34u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfx::EncodeGlyphTexel(c.value, c.row, c.rows, c.shaders), c.texel)
            << std::hex << c.value << " row " << std::dec << c.row;
    }
    // Ten rows ramp 0, 25, ..., 225.
    for (int32_t r = 0; r < 10; ++r) EXPECT_EQ((gfx::EncodeGlyphTexel(0, r, 10, true) >> 16) & 0xFFu, 25u * r);
}

TEST(GlyphTexels, PlacementClearsTheCellAndClipsToTheTexture)
{
    constexpr int32_t kSize = 8;
    // Guard words after the texture catch a write at index == size.
    std::array<uint32_t, kSize * kSize + kSize> texels;
    texels.fill(0xDEADBEEFu);
    const uint16_t glyph[3 * 3] = {0xFFFF, 0xFFFF, 0xFFFF, 0x80FF, 0x80FF, 0x80FF, 0x40FF, 0x40FF, 0x40FF};

    // A cell in the middle: cleared, glyph rows from baseline - top offset.
    GlyphCell cell{2, 2, 4, 4, 4, 4};
    gfx::WriteGlyphTexels(texels.data(), kSize, kSize, kSize, cell, 2, glyph, 3, 3, 1, 1, false);
    EXPECT_EQ(texels[2 * kSize + 2], 0u) << "cleared";
    EXPECT_EQ(texels[3 * kSize + 3], 0xFFFFFFFFu);
    EXPECT_EQ(texels[4 * kSize + 5], 0x80FFFFFFu);
    EXPECT_EQ(texels[5 * kSize + 3], 0x40FFFFFFu);
    EXPECT_EQ(texels[1 * kSize + 3], 0xDEADBEEFu) << "outside the cell";

    // A top offset beyond baseline + cell y starts at row 0, not above the texture.
    texels.fill(0xDEADBEEFu);
    cell = GlyphCell{0, 0, 3, 3, 3, 3};
    gfx::WriteGlyphTexels(texels.data(), kSize, kSize, kSize, cell, 0, glyph, 3, 3, 0, 5, false);
    EXPECT_EQ(texels[0], 0x40FFFFFFu) << "every row lands on row 0, the last one wins";
    EXPECT_EQ(texels[kSize], 0u);

    // A glyph reaching past the bottom and right edges writes nothing outside the texture.
    texels.fill(0xDEADBEEFu);
    cell = GlyphCell{6, 6, 4, 4, 4, 4};
    gfx::WriteGlyphTexels(texels.data(), kSize, kSize, kSize, cell, 1, glyph, 3, 3, 1, 0, false);
    EXPECT_EQ(texels[7 * kSize + 7], 0xFFFFFFFFu);
    for (int32_t i = kSize * kSize; i < kSize * kSize + kSize; ++i) EXPECT_EQ(texels[i], 0xDEADBEEFu) << i;
    EXPECT_EQ(texels[6 * kSize + 5], 0xDEADBEEFu);
}

class FontTextureTest : public shadertest::ShaderDevice {
protected:
    std::vector<uint32_t> ReadTexture(uint32_t texture, int32_t width, int32_t height)
    {
        std::vector<uint32_t> out(static_cast<size_t>(width) * height);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }
};

TEST_F(FontTextureTest, UploadsGlyphsInTheEncodingOfTheFontShaders)
{
    // The product's own shaders: both default font packages compile.
    Open(testsupport::SourceDir() + "/data");
    ASSERT_TRUE(graphics_->HasDefaultFontShaders()) << gltest::g_log;
    EXPECT_EQ(gltest::g_log.find("Shader compilation failed"), std::string::npos) << gltest::g_log;
    EXPECT_NE(graphics_->FindShader("diffuse_blur"), nullptr);

    GLFontTexture font("test", graphics_.get());
    const uint16_t glyph[2 * 2] = {0xFFFF, 0x8000, 0x40FF, 0x0080};
    EXPECT_FALSE(font.StartTextureCache());
    EXPECT_FALSE(font.CopyGlyph(GlyphCell{}, glyph, 2, 2, 0, 0));
    EXPECT_TRUE(font.EndTextureCache());
    font.BindTexture();

    font.textureWidth = 16;
    font.textureHeight = 8;
    font.baselineOffset = 2;
    ASSERT_TRUE(font.CreateTexture());
    // Sized only: the first batch makes the texture, all transparent black.
    EXPECT_TRUE(font.IsPending());
    EXPECT_EQ(font.GetTexture(), 0u);
    ASSERT_TRUE(font.StartTextureCache());
    EXPECT_FALSE(font.IsPending());
    ASSERT_NE(font.GetTexture(), 0u);
    EXPECT_EQ(ReadTexture(font.GetTexture(), 16, 8), std::vector<uint32_t>(16 * 8, 0u));
    EXPECT_EQ(font.GetPitch(), 64);
    ASSERT_TRUE(font.CopyGlyph(GlyphCell{4, 1, 4, 4, 4, 4}, glyph, 2, 2, 1, 2));
    EXPECT_TRUE(font.EndTextureCache());
    EXPECT_FALSE(font.IsLocked());

    const std::vector<uint32_t> texels = ReadTexture(font.GetTexture(), 16, 8);
    EXPECT_EQ(texels, font.GetTexels());
    EXPECT_EQ(texels[1 * 16 + 5], 0xFF0000FFu);
    EXPECT_EQ(texels[1 * 16 + 6], 0x8000FF00u);
    EXPECT_EQ(texels[2 * 16 + 5], 0x407F00FFu);
    EXPECT_EQ(texels[2 * 16 + 6], 0x007F7F80u);

    // Binding hands the texture size to the font shaders.
    font.BindTexture();
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), font.GetTexture());
    EXPECT_FLOAT_EQ(graphics_->GetShaderParamWidth(), 16.0f);
    EXPECT_FLOAT_EQ(graphics_->GetShaderParamHeight(), 8.0f);

    font.ReleaseDeviceData();
    EXPECT_EQ(font.GetTexture(), 0u);
    EXPECT_FALSE(font.StartTextureCache());
}

// Fonts are all created at start-up, before the first frame; their textures wait for a use.
TEST_F(FontTextureTest, TheTextureIsMadeAtItsFirstUse)
{
    testsupport::TempDir empty;
    Open(empty.Path());
    const uint16_t glyph[1] = {0xFF40};

    // A glyph outside a batch makes it (and uploads the glyph at once).
    GLFontTexture byGlyph("glyph", graphics_.get());
    byGlyph.textureWidth = byGlyph.textureHeight = 4;
    ASSERT_TRUE(byGlyph.CreateTexture());
    EXPECT_TRUE(byGlyph.GetTexels().empty()) << "no texels before the first use";
    ASSERT_TRUE(byGlyph.CopyGlyph(GlyphCell{0, 0, 4, 4, 4, 4}, glyph, 1, 1, 0, 0));
    ASSERT_NE(byGlyph.GetTexture(), 0u);
    EXPECT_EQ(ReadTexture(byGlyph.GetTexture(), 4, 4)[0], 0xFF404040u);

    // A font drawn before any glyph samples transparent texels, not an unbound unit.
    GLFontTexture byBind("bind", graphics_.get());
    byBind.textureWidth = byBind.textureHeight = 4;
    ASSERT_TRUE(byBind.CreateTexture());
    byBind.BindTexture();
    ASSERT_NE(byBind.GetTexture(), 0u);
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), byBind.GetTexture());
    EXPECT_EQ(ReadTexture(byBind.GetTexture(), 4, 4), std::vector<uint32_t>(16, 0u));

    // Grown before its first use: made at the new size.
    GLFontTexture grown("grown", graphics_.get());
    grown.textureWidth = grown.textureHeight = 4;
    ASSERT_TRUE(grown.CreateTexture());
    ASSERT_TRUE(grown.Resize(8, 4));
    EXPECT_TRUE(grown.IsPending());
    EXPECT_EQ(grown.textureWidth, 8);
    ASSERT_TRUE(grown.StartTextureCache());
    EXPECT_EQ(grown.GetPitch(), 32);
    EXPECT_EQ(grown.GetTexels().size(), 32u);
    grown.EndTextureCache();

    // A device loss before the first use forgets it: the font creates it again.
    GLFontTexture lost("lost", graphics_.get());
    lost.textureWidth = lost.textureHeight = 4;
    ASSERT_TRUE(lost.CreateTexture());
    lost.ReleaseDeviceData();
    EXPECT_FALSE(lost.IsPending());
    EXPECT_FALSE(lost.StartTextureCache());
    EXPECT_EQ(lost.GetTexture(), 0u);
}

TEST_F(FontTextureTest, PlainEncodingWithoutFontShaders)
{
    testsupport::TempDir empty;
    Open(empty.Path());
    ASSERT_FALSE(graphics_->HasDefaultFontShaders());
    GLFontTexture font("plain", graphics_.get());
    font.textureWidth = 4;
    font.textureHeight = 4;
    ASSERT_TRUE(font.CreateTexture());
    const uint16_t glyph[1] = {0xFF40};
    ASSERT_TRUE(font.StartTextureCache());
    ASSERT_TRUE(font.CopyGlyph(GlyphCell{0, 0, 4, 4, 4, 4}, glyph, 1, 1, 0, 0));
    font.EndTextureCache();
    EXPECT_EQ(ReadTexture(font.GetTexture(), 4, 4)[0], 0xFF404040u);
}

TEST_F(FontTextureTest, ResizeKeepsTheTexelsInPlace)
{
    testsupport::TempDir empty;
    Open(empty.Path());
    GLFontTexture font("grow", graphics_.get());
    EXPECT_FALSE(font.Resize(8, 8)) << "no texture yet";
    font.textureWidth = 4;
    font.textureHeight = 4;
    ASSERT_TRUE(font.CreateTexture());
    const uint16_t glyph[2] = {0xFF40, 0x80FF};
    ASSERT_TRUE(font.StartTextureCache());
    ASSERT_TRUE(font.CopyGlyph(GlyphCell{2, 3, 2, 1, 2, 1}, glyph, 2, 1, 0, 0));
    font.EndTextureCache();

    ASSERT_TRUE(font.Resize(8, 4));
    ASSERT_TRUE(font.Resize(8, 8));
    EXPECT_EQ(font.textureWidth, 8);
    EXPECT_EQ(font.textureHeight, 8);
    const std::vector<uint32_t> texels = ReadTexture(font.GetTexture(), 8, 8);
    EXPECT_EQ(texels, font.GetTexels());
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t expected = i == 3 * 8 + 2 ? 0xFF404040u : i == 3 * 8 + 3 ? 0x80FFFFFFu : 0u;
        EXPECT_EQ(texels[i], expected) << i;
    }
    EXPECT_FALSE(font.Resize(font.GetMaxSize() * 2, 8));
    EXPECT_EQ(font.textureWidth, 8);
}

} // namespace
