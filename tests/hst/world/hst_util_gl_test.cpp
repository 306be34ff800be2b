// The outline's two ways on a real device: the product's "solid_color" shader and the
// texture-stage settings used without it both paint the texture's opaque texels in the one
// colour and leave its clear texels out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/shader_fixture.h"
#include "support/test_support.h"

namespace {

using gltest::Pixel;

class SolidColorGLTest : public shadertest::ShaderDevice {};

TEST_F(SolidColorGLTest, ShaderAndStagesPaintTheSilhouetteInOneColour)
{
    Open(testsupport::SourceDir() + "/data");
    EXPECT_EQ(gltest::g_log.find("Shader compilation failed"), std::string::npos) << gltest::g_log;
    ASSERT_NE(graphics_->FindShader("solid_color"), nullptr) << gltest::g_log;

    // Left half opaque (a colour the outline must hide), right half clear.
    std::vector<uint32_t> texels(8, 0x00FFFFFFu);
    for (int i = 0; i < 4; ++i) texels[i] = 0xFF0000FFu;
    const GLuint texture = gltest::MakeTexture(8, 1, texels);
    const uint32_t colour = 0xFFFF8040u;
    const uint32_t background = 0xFF204020u;

    struct Case {
        const char* what;
        bool shader;
    };
    for (const Case& c : {Case{"shader", true}, Case{"texture stages", false}}) {
        SCOPED_TRACE(c.what);
        graphics_->ResetRenderStates();
        graphics_->SetDefaultBlend();
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        gfx::gl::BindTexture(0, 0);
        Fill(0, 0, kWidth, kHeight, background);
        gfx::gl::BindTexture(0, texture);
        Vertex2D quad[6];
        if (c.shader) {
            std::unique_ptr<Shader> shader(graphics_->GetShaderPackage("solid_color"));
            ASSERT_NE(shader, nullptr);
            shader->SetParameter("solid_color", num::ColorFromARGB(colour));
            shader->Begin();
            // The vertex colour plays no part.
            gltest::Quad(quad, 0, 0, kWidth, kHeight, 0x80123456u);
            graphics_->DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
            shader->End();
        } else {
            graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
            graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
            graphics_->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
            graphics_->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
            gltest::Quad(quad, 0, 0, kWidth, kHeight, colour);
            graphics_->DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
        }
        gfx::gl::BindTexture(0, 0);
        EXPECT_TRUE(gltest::Near(At(4, 16), gltest::Rgb(colour))) << At(4, 16);
        EXPECT_TRUE(gltest::Near(At(24, 16), gltest::Rgb(background))) << At(24, 16);
    }
    glDeleteTextures(1, &texture);
}

} // namespace
