// Sprite throughput of the 2D path: N textured, tinted 64 x 64 sprites per frame, built with
// gfx::BuildQuad into the shared scratch array and drawn in batches through GLGraphics, for a
// fixed number of frames. Reports frames per second and draw calls per frame. Runs on SDL's
// offscreen driver (Mesa's software GL when there is no display).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_dynamic_image.h"
#include "graphics/gl/gl_graphics.h"

// In sanitizer builds: the driver's buffer swap keeps a few allocations that the leak checker
// cannot attribute (no frame pointers inside the driver). Benchmarks measure speed; the tests
// are where leaks are checked.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
constexpr uint32_t kSpriteSize = 64;
constexpr int64_t kFrames = 10;

struct Device {
    std::unique_ptr<GLGraphics> graphics;
    std::unique_ptr<GLDynamicImage> sprite;
};

// One device and one sprite texture for the whole run; null when GL cannot start here.
Device* GetDevice()
{
    static Device* device = [] () -> Device* {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The device logs its start-up; keep the benchmark's output to its table.
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);

        static Device d;
        d.graphics = std::make_unique<GLGraphics>();
        if (!d.graphics->Init() || !d.graphics->InitWindow(kScreenWidth, kScreenHeight, false, false)) return nullptr;
        gfx::SetScreenSize(kScreenWidth, kScreenHeight);

        // A 64 x 64 picture with an alpha edge, so blending does real work.
        d.sprite = std::make_unique<GLDynamicImage>(kSpriteSize, kSpriteSize, 32);
        d.sprite->Load("");
        std::vector<uint32_t> pixels(kSpriteSize * kSpriteSize);
        for (uint32_t y = 0; y < kSpriteSize; ++y) {
            for (uint32_t x = 0; x < kSpriteSize; ++x) {
                const bool edge = x < 4 || y < 4 || x >= kSpriteSize - 4 || y >= kSpriteSize - 4;
                pixels[y * kSpriteSize + x] = (edge ? 0x40000000u : 0xFF000000u) | ((x * 4) << 16) | ((y * 4) << 8) | 0x80u;
            }
        }
        if (!d.sprite->Upload(pixels.data())) return nullptr;
        return &d;
    }();
    return device;
}

void BM_Sprites(benchmark::State& state)
{
    Device* device = GetDevice();
    if (!device) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    GLGraphics& graphics = *device->graphics;
    const int64_t sprites = state.range(0);
    const math::Vec2 size{static_cast<float>(kSpriteSize) / kScreenWidth, static_cast<float>(kSpriteSize) / kScreenHeight};
    const math::Vec2 uv0{0.0f, 0.0f};
    const math::Vec2 uv1{1.0f, 1.0f};

    // Whole quads that fit in the scratch array make one draw call.
    Vertex2D* scratch = gfx::GetScratchVertices();
    const int64_t perBatch = gfx::kScratchVertexCount / 6;

    uint64_t drawCalls = 0;
    for (auto _ : state) {
        graphics.ResetRenderStates();
        graphics.Clear(0xFF202020u, 1.0f, 0, true, true, true);
        if (!graphics.BeginScene()) {
            state.SkipWithError("BeginScene failed");
            return;
        }
        graphics.SetTexture(0, device->sprite.get());
        for (int64_t first = 0; first < sprites; first += perBatch) {
            const int64_t count = std::min(perBatch, sprites - first);
            for (int64_t i = 0; i < count; ++i) {
                const uint32_t n = static_cast<uint32_t>(first + i);
                // A fixed scatter over the screen, each sprite with its own tint.
                const math::Vec2 position{static_cast<float>((n * 7919u) % 1000u) / 1000.0f * (1.0f - size.x),
                                          static_cast<float>((n * 104729u) % 1000u) / 1000.0f * (1.0f - size.y)};
                const num::ColorARGB tint = 0xC0000000u | ((n * 2654435761u) & 0x00FFFFFFu);
                gfx::BuildQuad(position, size, uv0, uv1, tint, scratch + 6 * i);
            }
            graphics.DrawVertex2D(scratch, static_cast<uint32_t>(6 * count), gfx::PRIM_TRIANGLELIST);
        }
        drawCalls += graphics.GetDrawCallsThisScene();
        graphics.EndScene();
        graphics.Present();
        // Count a frame once the card (here the software rasteriser) has finished it.
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws_per_frame"] =
        benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
    state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(BM_Sprites)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
