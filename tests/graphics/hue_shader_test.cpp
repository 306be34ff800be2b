// The game's "ZELChangeHue" package on a real device: a grey hair picture takes the hair colour
// at mid grey, darker and lighter shades follow it, alpha is kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shader_fixture.h"
#include "support/test_support.h"

namespace {

using gltest::Near;
using gltest::Pixel;

class HueShaderTest : public shadertest::DemoShaderDevice {
protected:
    void Cover(uint32_t texel, uint32_t vertex = 0xFFFFFFFFu)
    {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        texture_ = gltest::MakeTexture(2, 2, std::vector<uint32_t>(4, texel));
        gfx::gl::BindTexture(0, texture_);
        Fill(0, 0, kWidth, kHeight, vertex);
        gfx::gl::BindTexture(0, 0);
    }

};

TEST_F(HueShaderTest, GreyTakesTheBlendColourByItsBrightness)
{
    struct Case {
        const char* what;
        uint32_t texel;
        Pixel expected;
    };
    // Blend colour copper (184, 84, 44); over black.
    const Case cases[] = {
        {"mid grey is the colour", 0xFF808080u, {184, 84, 44}},
        {"black stays black", 0xFF000000u, {0, 0, 0}},
        {"white stays white", 0xFFFFFFFFu, {255, 255, 255}},
        {"dark grey is half the colour", 0xFF404040u, {92, 42, 22}},
        {"a half-clear mid grey shows half", 0x80808080u, {92, 42, 22}},
    };
    std::unique_ptr<Shader> hue(graphics_->GetShaderPackage("ZELChangeHue"));
    ASSERT_NE(hue, nullptr);
    hue->SetParameter("blend_color", math::Vec4(184 / 255.0f, 84 / 255.0f, 44 / 255.0f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(0, 0, kWidth, kHeight, 0xFF000000u);
        hue->Begin();
        Cover(c.texel);
        hue->End();
        EXPECT_TRUE(Near(At(16, 16), c.expected, 4)) << At(16, 16);
    }
}

// The colour comes from blend_color alone: a hair colour laid on the vertices as well does not
// tint a second time, and the vertices give only alpha. In the highlight pass of a pointed-at actor the vertex colour is
// added to the tinted hair, as the other parts add it to their pictures.
TEST_F(HueShaderTest, VertexColourGivesAlphaOrIsAddedInTheHighlight)
{
    struct Case {
        const char* what;
        uint32_t texel;
        uint32_t vertex;
        float addDiffuse;
        Pixel expected;
    };
    // Blend colour copper (184, 84, 44); the highlight colour (51, 51, 51); over black.
    const Case cases[] = {
        {"the hair colour on the vertices tints no second time", 0xFF808080u, 0xFFB8542Cu, 0.0f, {184, 84, 44}},
        {"a dark hair colour on the vertices keeps its shading", 0xFF404040u, 0xFF2A1E18u, 0.0f, {92, 42, 22}},
        {"the vertices' alpha still fades", 0xFF808080u, 0x80FFFFFFu, 0.0f, {92, 42, 22}},
        {"the highlight brightens the tinted hair", 0xFF808080u, 0xFF333333u, 1.0f, {235, 135, 95}},
        {"the highlight keeps the picture's alpha", 0x80808080u, 0xFF333333u, 1.0f, {118, 68, 48}},
        {"the highlight tops out at white", 0xFFFFFFFFu, 0xFF333333u, 1.0f, {255, 255, 255}},
    };
    std::unique_ptr<Shader> hue(graphics_->GetShaderPackage("ZELChangeHue"));
    ASSERT_NE(hue, nullptr);
    hue->SetParameter("blend_color", math::Vec4(184 / 255.0f, 84 / 255.0f, 44 / 255.0f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(0, 0, kWidth, kHeight, 0xFF000000u);
        hue->SetParameter("add_diffuse", c.addDiffuse);
        hue->Begin();
        Cover(c.texel, c.vertex);
        hue->End();
        EXPECT_TRUE(Near(At(16, 16), c.expected, 4)) << At(16, 16);
    }
}

} // namespace
