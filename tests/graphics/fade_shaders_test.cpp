// The game's "variable_alpha" and "desaturate" packages on a real device: what they draw with and
// without a texture, and that nothing of them stays bound once they end, even when a shader
// begun inside them (the glyph passes) has ended in between.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shader_fixture.h"
#include "support/test_support.h"

namespace {

using gltest::Near;
using gltest::Pixel;

class FadeShadersTest : public shadertest::DemoShaderDevice {
protected:
    // A quad over the whole screen, white, through the texture when one is given.
    void Cover(GLuint texture, uint32_t colour = 0xFFFFFFFFu)
    {
        gfx::gl::BindTexture(0, texture);
        Fill(0, 0, kWidth, kHeight, colour);
        gfx::gl::BindTexture(0, 0);
    }
    void Black() { Cover(0, 0xFF000000u); }
    GLuint Texture(uint32_t argb)
    {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        texture_ = gltest::MakeTexture(2, 2, std::vector<uint32_t>(4, argb));
        return texture_;
    }

};

TEST_F(FadeShadersTest, PackagesOfTheGameData)
{
    Shader* fade = graphics_->FindShader("variable_alpha");
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(fade->GetDefaults().size(), 1u);
    EXPECT_EQ(fade->GetDefaults()[0].name, "alpha_mul");
    EXPECT_EQ(fade->GetDefaults()[0].type, ShaderParam::kFloat);
    EXPECT_FLOAT_EQ(fade->GetDefaults()[0].values[0], 1.0f);
    EXPECT_NE(graphics_->FindShader("desaturate"), nullptr);

    // A clone answers its parameter as its owner left it, which the glyph passes read.
    std::unique_ptr<Shader> clone(graphics_->GetShaderPackage("variable_alpha"));
    ASSERT_NE(clone, nullptr);
    clone->SetParameter("alpha_mul", 0.25f);
    clone->Begin();
    float alpha = -1.0f;
    EXPECT_TRUE(clone->GetParameter("alpha_mul", alpha));
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    clone->End();
}

TEST_F(FadeShadersTest, AlphaMulScalesWhatIsDrawnWithAndWithoutATexture)
{
    struct Case {
        const char* what;
        float alphaMul; // < 0: left at the default
        uint32_t texel; // 0: no texture bound
        uint32_t vertex;
        Pixel expected;
    };
    const Case cases[] = {
        {"default, plain colour", -1.0f, 0, 0xFFFFFFFFu, {255, 255, 255}},
        {"half, plain colour", 0.5f, 0, 0xFFFFFFFFu, {128, 128, 128}},
        {"zero, plain colour", 0.0f, 0, 0xFFFFFFFFu, {0, 0, 0}},
        {"half of a half-clear vertex", 0.5f, 0, 0x80FFFFFFu, {64, 64, 64}},
        {"texel times vertex colour", 1.0f, 0xFFFF8000u, 0xFFFFFF00u, {255, 128, 0}},
        {"half, textured", 0.5f, 0xFF00FF00u, 0xFFFFFFFFu, {0, 128, 0}},
        {"above one stays opaque", 4.0f, 0xFF0000FFu, 0xFFFFFFFFu, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Black();
        std::unique_ptr<Shader> fade(graphics_->GetShaderPackage("variable_alpha"));
        ASSERT_NE(fade, nullptr);
        if (c.alphaMul >= 0.0f) fade->SetParameter("alpha_mul", c.alphaMul);
        fade->Begin();
        Cover(c.texel != 0 ? Texture(c.texel) : 0, c.vertex);
        fade->End();
        EXPECT_TRUE(Near(At(16, 16), c.expected, 3)) << At(16, 16);
    }
}

TEST_F(FadeShadersTest, DesaturateGreysByLuminanceAndKeepsAlpha)
{
    struct Case {
        const char* what;
        uint32_t texel;
        uint8_t grey;
    };
    // Over black a half-clear texel shows half its grey.
    const Case cases[] = {{"red", 0xFFFF0000u, 76}, {"green", 0xFF00FF00u, 150}, {"blue", 0xFF0000FFu, 29},
                          {"white", 0xFFFFFFFFu, 255}, {"half-clear red", 0x80FF0000u, 38}};
    std::unique_ptr<Shader> grey(graphics_->GetShaderPackage("desaturate"));
    ASSERT_NE(grey, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Black();
        grey->Begin();
        Cover(Texture(c.texel));
        grey->End();
        EXPECT_TRUE(Near(At(16, 16), Pixel{c.grey, c.grey, c.grey}, 3)) << At(16, 16);
    }
}

TEST_F(FadeShadersTest, NothingOfTheFadeOutlivesItsEnd)
{
    std::unique_ptr<Shader> fade(graphics_->GetShaderPackage("variable_alpha"));
    std::unique_ptr<Shader> glyphs(graphics_->GetShaderPackage("DefaultFontFill"));
    ASSERT_TRUE(fade && glyphs);
    fade->SetParameter("alpha_mul", 0.0f);
    Black();
    fade->Begin();
    // A pass begun and ended inside gives the fade back, still at its value.
    glyphs->Begin();
    glyphs->End();
    EXPECT_EQ(Shader::GetCurrent(), fade.get());
    Cover(0);
    EXPECT_TRUE(Near(At(16, 16), Pixel{0, 0, 0})) << "the fade was lost inside: " << At(16, 16);
    fade->End();
    EXPECT_EQ(Shader::GetCurrent(), nullptr);
    EXPECT_EQ(gfx::gl::GetPixelProgram(), 0u);
    // The next draw is the plain one, opaque.
    Cover(0);
    EXPECT_TRUE(Near(At(16, 16), Pixel{255, 255, 255})) << At(16, 16);
}

} // namespace
