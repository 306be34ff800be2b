// Upload throughput of the dynamic vertex and index buffers, by the size classes the drawing
// code uses. Runs on SDL's offscreen driver (Mesa's software GL when there is no display).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/vertex_buffer.h"

namespace {

// One hidden window with a GL 3.3 core context for the whole run.
bool EnsureContext()
{
    static bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return window && SDL_GL_CreateContext(window) != nullptr;
    }();
    return ready;
}

// Round-robin over a set of buffers, as a draw of each size class does.
void BM_VertexUpload(benchmark::State& state)
{
    if (!EnsureContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    const uint32_t capacity = static_cast<uint32_t>(state.range(0));
    const uint32_t count = capacity - 1;
    std::vector<std::unique_ptr<GLVertexBuffer>> buffers;
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(
            std::make_unique<GLVertexBuffer>(static_cast<int32_t>(capacity), sizeof(Vertex2D), gfx::kFormatVertex2D));
    }
    std::vector<Vertex2D> vertices(count);
    size_t next = 0;
    for (auto _ : state) {
        bool ok = buffers[next++ % buffers.size()]->Upload(vertices.data(), count);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * sizeof(Vertex2D));
}
BENCHMARK(BM_VertexUpload)->Arg(32)->Arg(128)->Arg(1024)->Arg(65536);

void BM_IndexUpload(benchmark::State& state)
{
    if (!EnsureContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    const uint32_t capacity = static_cast<uint32_t>(state.range(0));
    const uint32_t count = capacity - 1;
    GLIndexBuffer buffer(static_cast<int32_t>(capacity));
    std::vector<uint16_t> indices(count);
    std::iota(indices.begin(), indices.end(), uint16_t{0});
    for (auto _ : state) {
        bool ok = buffer.Upload(indices.data(), count);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * sizeof(uint16_t));
}
BENCHMARK(BM_IndexUpload)->Arg(32)->Arg(1024)->Arg(65536);

} // namespace
