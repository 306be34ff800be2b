// Sprite throughput of the 2D path at 1366 x 768: N textured, tinted sprites (64 x 64 or 8 x 8,
// with an alpha edge so that blending does real work) per frame, built with gfx::BuildQuad into
// the shared scratch array and drawn in batches through GLGraphics with the render states'
// reset (blending, alpha test). Every iteration draws one frame through the specialised
// combiner programs and one through the general combiner, so both meet the same machine load;
// the counters give sprites per second for each and their ratio. A second benchmark counts heap
// allocations per frame once the frames are warm. Runs on SDL's offscreen driver (Mesa's
// software GL when there is no display).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "bench_once.h"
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

constexpr uint32_t kScreenWidth = 1366;
constexpr uint32_t kScreenHeight = 768;
constexpr int64_t kFrames = 8;
constexpr int64_t kAllocationFrames = 100;

struct Device {
    SDL_Window* window = nullptr;
    std::unique_ptr<GLGraphics> graphics;
    std::unique_ptr<GLDynamicImage> large;
    std::unique_ptr<GLDynamicImage> small;
};

std::unique_ptr<GLDynamicImage> MakeSprite(uint32_t size)
{
    auto sprite = std::make_unique<GLDynamicImage>(size, size, 32);
    sprite->Load("");
    std::vector<uint32_t> pixels(size * size);
    const uint32_t border = std::max<uint32_t>(1, size / 16);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const bool edge = x < border || y < border || x >= size - border || y >= size - border;
            pixels[y * size + x] = (edge ? 0x40000000u : 0xFF000000u) | ((x * 255 / size) << 16) |
                                   ((y * 255 / size) << 8) | 0x80u;
        }
    }
    if (!sprite->Upload(pixels.data())) return nullptr;
    return sprite;
}

// One device, a window of the screen's size (so that the present is a plain copy) and the two
// sprite textures for the whole run; null when GL cannot start here.
Device* GetDevice()
{
    static Device* device = [] () -> Device* {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The device logs its start-up; keep the benchmark's output to its table.
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);

        static Device d;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        d.window = SDL_CreateWindow("sprites", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!d.window) return nullptr;
        d.graphics = std::make_unique<GLGraphics>();
        d.graphics->SetWindow(d.window);
        if (!d.graphics->Init() || !d.graphics->InitWindow(kScreenWidth, kScreenHeight, false, false)) return nullptr;
        SDL_GL_SetSwapInterval(0);
        gfx::SetScreenSize(kScreenWidth, kScreenHeight);
        d.large = MakeSprite(64);
        d.small = MakeSprite(8);
        if (!d.large || !d.small) return nullptr;
        return &d;
    }();
    return device;
}

// One frame of n sprites of the given size; false when the scene cannot start. With state
// changes, every batch also switches blending and a stage operation back and forth, as screens
// that mix layers do.
bool DrawFrame(Device& device, uint32_t spriteSize, int64_t sprites, bool stateChanges = false)
{
    GLGraphics& graphics = *device.graphics;
    const math::Vec2 size{static_cast<float>(spriteSize) / kScreenWidth, static_cast<float>(spriteSize) / kScreenHeight};
    const math::Vec2 uv0{0.0f, 0.0f};
    const math::Vec2 uv1{1.0f, 1.0f};
    // Whole quads that fit in the scratch array make one draw call.
    Vertex2D* scratch = gfx::GetScratchVertices();
    const int64_t perBatch = gfx::kScratchVertexCount / 6;

    graphics.ResetRenderStates();
    graphics.Clear(0xFF202020u, 1.0f, 0, true, true, true);
    if (!graphics.BeginScene()) return false;
    graphics.SetTexture(0, spriteSize == 64 ? device.large.get() : device.small.get());
    for (int64_t first = 0, batch = 0; first < sprites; first += perBatch, ++batch) {
        const int64_t count = std::min(perBatch, sprites - first);
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t n = static_cast<uint32_t>(first + i);
            // A fixed scatter over the screen, each sprite with its own tint.
            const math::Vec2 position{static_cast<float>((n * 7919u) % 1000u) / 1000.0f * (1.0f - size.x),
                                      static_cast<float>((n * 104729u) % 1000u) / 1000.0f * (1.0f - size.y)};
            const num::ColorARGB tint = 0xC0000000u | ((n * 2654435761u) & 0x00FFFFFFu);
            gfx::BuildQuad(position, size, uv0, uv1, tint, scratch + 6 * i);
        }
        if (stateChanges) {
            graphics.SetAdditiveBlend(batch % 2 == 1);
            graphics.SetTexStage(0, gfx::TSS_COLOROP, batch % 2 == 1 ? gfx::TOP_ADD : gfx::TOP_MODULATE);
        }
        graphics.DrawVertex2D(scratch, static_cast<uint32_t>(6 * count), gfx::PRIM_TRIANGLELIST);
    }
    graphics.EndScene();
    graphics.Present();
    // Count a frame once the card (here the software rasteriser) has finished it.
    glFinish();
    return true;
}

double TimeFrame(Device& device, uint32_t spriteSize, int64_t sprites, bool specialised)
{
    device.graphics->SetSpecialisedCombiners(specialised);
    const auto start = std::chrono::steady_clock::now();
    DrawFrame(device, spriteSize, sprites);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: sprite size, sprites per frame.
void BM_Sprites(benchmark::State& state)
{
    Device* device = GetDevice();
    if (!device) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    const uint32_t spriteSize = static_cast<uint32_t>(state.range(0));
    const int64_t sprites = state.range(1);
    // The driver builds its own code for a program at its first draws: not part of the count.
    TimeFrame(*device, spriteSize, sprites, true);
    TimeFrame(*device, spriteSize, sprites, false);

    double specialisedSeconds = 0.0, generalSeconds = 0.0;
    uint64_t drawCalls = 0;
    for (auto _ : state) {
        const double s = TimeFrame(*device, spriteSize, sprites, true);
        drawCalls += device->graphics->GetDrawCallsThisScene();
        const double g = TimeFrame(*device, spriteSize, sprites, false);
        specialisedSeconds += s;
        generalSeconds += g;
        state.SetIterationTime(s + g);
    }
    device->graphics->SetSpecialisedCombiners(true);
    const double drawn = static_cast<double>(sprites) * static_cast<double>(state.iterations());
    const double specialisedRate = drawn / std::max(specialisedSeconds, 1e-9);
    const double generalRate = drawn / std::max(generalSeconds, 1e-9);
    state.counters["specialised_sprites_per_s"] = specialisedRate;
    state.counters["general_sprites_per_s"] = generalRate;
    state.counters["ratio"] = specialisedRate / std::max(generalRate, 1e-9);
    state.counters["draws_per_frame"] = benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Sprites)
    ->ArgNames({"size", "sprites"})
    ->Args({64, 1000})
    ->Args({64, 10000})
    ->Args({64, 50000})
    ->Args({8, 1000})
    ->Args({8, 10000})
    ->Args({8, 50000})
    ->Iterations(benchsupport::FixedIterations(kFrames))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The fixed cost of a draw call: frames of many draws of one small quad each, as UI screens
// make (a panel, a button, a glyph run per call). Each iteration also times a frame without
// draws; us_per_call is the difference over the calls, so clearing and presenting stay out.
void BM_SmallDraws(benchmark::State& state)
{
    Device* device = GetDevice();
    if (!device) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    const int64_t calls = state.range(0);
    GLGraphics& graphics = *device->graphics;
    graphics.SetSpecialisedCombiners(true);
    const math::Vec2 size{8.0f / kScreenWidth, 8.0f / kScreenHeight};
    Vertex2D quad[6];
    const auto frame = [&](int64_t draws) {
        const auto start = std::chrono::steady_clock::now();
        graphics.ResetRenderStates();
        graphics.Clear(0xFF202020u, 1.0f, 0, true, true, true);
        if (!graphics.BeginScene()) return -1.0;
        graphics.SetTexture(0, device->small.get());
        for (int64_t i = 0; i < draws; ++i) {
            const uint32_t n = static_cast<uint32_t>(i);
            const math::Vec2 position{static_cast<float>((n * 7919u) % 1000u) / 1000.0f * (1.0f - size.x),
                                      static_cast<float>((n * 104729u) % 1000u) / 1000.0f * (1.0f - size.y)};
            gfx::BuildQuad(position, size, {0.0f, 0.0f}, {1.0f, 1.0f}, 0xFFFFFFFFu, quad);
            graphics.DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
        }
        graphics.EndScene();
        graphics.Present();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (frame(calls) < 0.0) {
        state.SkipWithError("the scene did not start");
        return;
    }
    frame(0);
    double drawnSeconds = 0.0, emptySeconds = 0.0;
    for (auto _ : state) {
        const double drawn = frame(calls);
        const double empty = frame(0);
        drawnSeconds += drawn;
        emptySeconds += empty;
        state.SetIterationTime(drawn);
    }
    state.counters["us_per_call"] = std::max(drawnSeconds - emptySeconds, 0.0) * 1e6 /
                                    static_cast<double>(std::max<int64_t>(calls * state.iterations(), 1));
    state.counters["empty_frame_ms"] =
        emptySeconds * 1e3 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SmallDraws)->ArgNames({"calls"})->Arg(2000)->Iterations(benchsupport::FixedIterations(20))->UseManualTime()->Unit(benchmark::kMillisecond);

// Heap allocations per frame of the 2D path once it is warm: sprites in batches, with blending
// and stage operations switched between batches. The figure should be 0.
void BM_SpriteAllocations(benchmark::State& state)
{
    Device* device = GetDevice();
    if (!device) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    device->graphics->SetSpecialisedCombiners(true);
    for (int i = 0; i < 3; ++i) DrawFrame(*device, 8, 10000, true);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = benchsupport::AllocationCount();
        for (int64_t frame = 0; frame < kAllocationFrames; ++frame) DrawFrame(*device, 8, 10000, true);
        allocations += benchsupport::AllocationCount() - before;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(kAllocationFrames * state.iterations());
}
BENCHMARK(BM_SpriteAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
