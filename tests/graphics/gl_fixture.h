// A GL device on Mesa's software renderer under SDL's offscreen driver: the back buffer is read
// back with glReadPixels, rows top first.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_image_cache.h"
#include "support/test_support.h"

// Mesa's software renderer leaks small blocks from its shader JIT on every program it compiles
// (a bare SDL + GL program shows the same); their stacks end in generated code, so no
// suppression can name them. Leak checking is off in the test programs that run GL (test_*_gl);
// the address and undefined-behaviour checks stay on. Inline and kept: several test files of the
// program include this header, and the sanitizer looks the function up by name.
extern "C" __attribute__((used)) inline const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace gltest {

inline std::string g_log;
inline void CaptureLog(const char* text)
{
    g_log += text;
    g_log += '\n';
}

// Every log line goes to g_log (and to a file in the folder, which the logger needs to start).
inline void CaptureLogLines(const testsupport::TempDir& folder)
{
    util::Logger& log = util::Logger::GetInstance();
    log.ResetForTests();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) {
        log.SetLevelFlags(level, util::Logger::kToFile | util::Logger::kToMessageHook);
    }
    log.messageHook = &CaptureLog;
    log.Init(folder.File("zel.log"), false);
    g_log.clear();
}

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

// One back-buffer pixel of the device, read back after drawing.
inline Pixel ReadPixel(GLGraphics& graphics, int x, int y)
{
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(graphics.ReadBackBuffer(x, y, 1, 1, rgba));
    if (rgba.size() < 3) return Pixel{};
    return Pixel{rgba[0], rgba[1], rgba[2]};
}

inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << ")";
}

inline bool Near(const Pixel& a, const Pixel& b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline Pixel Rgb(uint32_t argb)
{
    return Pixel{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)};
}

// A texture of ARGB texels, rows top first, nearest filtering, no mip levels.
inline GLuint MakeTexture(int width, int height, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> rgba;
    for (uint32_t c : argb) {
        rgba.push_back(static_cast<uint8_t>(c >> 16));
        rgba.push_back(static_cast<uint8_t>(c >> 8));
        rgba.push_back(static_cast<uint8_t>(c));
        rgba.push_back(static_cast<uint8_t>(c >> 24));
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

inline void Quad(Vertex2D out[6], float x0, float y0, float x1, float y1, uint32_t colour, float u0 = 0.0f,
                 float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
{
    const float c[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                           {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (int i = 0; i < 6; ++i) {
        out[i] = Vertex2D{};
        out[i].x = c[i][0];
        out[i].y = c[i][1];
        out[i].color = colour;
        out[i].u = c[i][2];
        out[i].v = c[i][3];
    }
}

// The device made the renderer's instance, with a pool of render targets, a square window and a
// scene begun; null (the log in g_log) when the device does not start. Graphics owns it.
inline GLGraphics* StartInstanceWithTargets(const testsupport::TempDir& folder, uint32_t size,
                                            GLCachePool** poolOut = nullptr)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CaptureLogLines(folder);
    GLGraphics::ResetProcessStateForTests();
    Graphics::Destroy();
    auto device = std::make_unique<GLGraphics>();
    GLGraphics* gl = device.get();
    gl->SetSleepFunction([](uint32_t) {});
    Graphics::Create(std::move(device));
    auto pool = std::make_unique<GLCachePool>();
    if (poolOut) *poolOut = pool.get();
    gl->SetImageCachePool(std::move(pool));
    if (!gl->Init() || !gl->InitWindow(size, size, false, false)) return nullptr;
    gl->ResetRenderStates();
    gl->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    return gl->BeginScene() ? gl : nullptr;
}

class GLDevice : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 32;
    static constexpr uint32_t kHeight = 32;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        CaptureLogLines(folder_);
        GLGraphics::ResetProcessStateForTests();
        graphics_ = std::make_unique<GLGraphics>();
        graphics_->SetSleepFunction([this](uint32_t ms) { slept_ += ms; });
        ASSERT_TRUE(graphics_->Init()) << g_log;
        ASSERT_TRUE(graphics_->InitWindow(kWidth, kHeight, false, false)) << g_log;
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        ASSERT_TRUE(graphics_->BeginScene()) << g_log;
    }

    void TearDown() override
    {
        for (GLuint t : textures_) glDeleteTextures(1, &t);
        graphics_.reset();
        util::Logger::GetInstance().ResetForTests();
    }

    GLuint Texture(int width, int height, const std::vector<uint32_t>& argb)
    {
        textures_.push_back(MakeTexture(width, height, argb));
        return textures_.back();
    }

    Pixel At(int x, int y)
    {
        return ReadPixel(*graphics_, x, y);
    }

    std::vector<Pixel> All()
    {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(graphics_->ReadBackBuffer(0, 0, kWidth, kHeight, rgba));
        std::vector<Pixel> out;
        for (size_t i = 0; i < rgba.size(); i += 4) out.push_back(Pixel{rgba[i], rgba[i + 1], rgba[i + 2]});
        return out;
    }

    void FillScreen(uint32_t colour)
    {
        Vertex2D v[6];
        Quad(v, 0, 0, kWidth, kHeight, colour);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    }

    // A white two-texture quad from (x0, y0) to (x1, y1), as the stages hold them now.
    void DrawFatQuad(float x0, float y0, float x1, float y1)
    {
        FatVertex2D v[4];
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].color = 0xFFFFFFFFu;
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        graphics_->DrawFatIndexVertex2D(v, 4, indices, 6, gfx::PRIM_TRIANGLELIST);
    }

    testsupport::TempDir folder_;
    std::unique_ptr<GLGraphics> graphics_;
    std::vector<GLuint> textures_;
    uint32_t slept_ = 0;
};

} // namespace gltest
