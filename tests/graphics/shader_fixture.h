// A GL device on a data folder of the test's choosing, for the shader tests.
#pragma once

#include "core/vfs.h"
#include "graphics/gl/gl_shader.h"
#include "graphics/shader.h"
#include "gl_fixture.h"
#include "support/test_support.h"

namespace shadertest {

// The device forwards its shader operations to the shader library itself.
using ShaderGraphics = GLGraphics;

class ShaderDevice : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 32;
    static constexpr uint32_t kHeight = 32;

    // Opens the device with "shaders/" read from dataRoot.
    void Open(const std::string& dataRoot, uint32_t width = kWidth, uint32_t height = kHeight)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        gltest::CaptureLogLines(logFolder_);
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dataRoot);
        GLGraphics::ResetProcessStateForTests();
        gfx::gl::ShaderLibrary::ResetForTests();
        graphics_ = std::make_unique<ShaderGraphics>();
        graphics_->SetSleepFunction([](uint32_t) {});
        ASSERT_TRUE(graphics_->Init()) << gltest::g_log;
        ASSERT_TRUE(graphics_->InitWindow(width, height, false, false)) << gltest::g_log;
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        ASSERT_TRUE(graphics_->BeginScene()) << gltest::g_log;
    }

    void TearDown() override
    {
        graphics_.reset();
        gfx::gl::ShaderLibrary::ResetForTests();
        vfs::VFS::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    gltest::Pixel At(int x, int y)
    {
        return gltest::ReadPixel(*graphics_, x, y);
    }

    void Fill(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        Vertex2D v[6];
        gltest::Quad(v, x0, y0, x1, y1, colour);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    }

    testsupport::TempDir logFolder_;
    std::unique_ptr<ShaderGraphics> graphics_;
};

// The device on the demo's own shader packages, blending as widgets do, with one texture of the
// test's that goes with it.
class DemoShaderDevice : public ShaderDevice {
protected:
    void SetUp() override
    {
        Open(testsupport::SourceDir() + "/data");
        ASSERT_EQ(gltest::g_log.find("Shader compilation failed"), std::string::npos) << gltest::g_log;
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        graphics_->SetDefaultBlend();
    }
    void TearDown() override
    {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        ShaderDevice::TearDown();
    }

    GLuint texture_ = 0;
};

} // namespace shadertest
