// The painting mini-games' mask through GLGraphics at 1366 x 768: a 1024 x 1024 fill picture
// (205 x 205 = 42k cells of 5 x 5 pixels) painted all over, one brush stroke across it, then the
// mask redrawn from the grid into its target in batches of 1,600 vertices; beside the same cells
// drawn one draw call each. Figures: milliseconds and draw calls per redraw beside the 16.7 ms
// frame. Runs on SDL's offscreen driver (Mesa's software GL when there is no display).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench_once.h"
#include "core/log.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/rules/zel_util.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/image_cache.h"

// Times the painted mask's redraw in two ways, batched by the game's own RedrawMask and cell by
// cell. GetDevice makes one GL device on its first call and both benchmarks share it, so it has to
// succeed before a PaintedFill draws anything. Each pass resets the device's draw counter, draws,
// waits for GL to finish and only then stops the clock. Report turns the summed seconds and the
// last pass's draw count into the counters shown.
extern "C" const char* __asan_default_options()
{
    // The AddressSanitizer runtime calls this by name at start-up for its default options; in a
    // build without the sanitizer nothing calls it.
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kScreenWidth = 1366;
constexpr uint32_t kScreenHeight = 768;
constexpr int32_t kPicture = 1024;
constexpr double kFrameMs = 16.7;

// The fill-mask game with its grid laid out by hand: every cell in the area and painted.
class PaintedFill : public ZELMinigameFillMask {
public:
    PaintedFill()
    {
        fillWidth_ = fillHeight_ = kPicture;
        // Adding 4 before the division rounds up for cells of 5 pixels: 1028 / 5 gives 205, where
        // 1024 / 5 would give 204 and leave the last 4 pixels without a cell.
        cols_ = rows_ = (kPicture + 4) / kCellPixels;
        grid_.assign(static_cast<size_t>(cols_) * rows_, kPainted);
        // The size comes before BuildBrush, which takes no argument and can learn it only from the
        // object.
        brushSize_ = 4;
        BuildBrush();
    }
    // A stroke along the middle row, as PaintStroke stamps it.
    void Stroke()
    {
        for (uint32_t x = 0; x < cols_; ++x) StampBrush(static_cast<int32_t>(x), static_cast<int32_t>(rows_ / 2));
    }
    // The same cells, one draw call for each cell's two quads.
    void DrawCellsOneByOne(float s)
    {
        Graphics* graphics = Graphics::GetInstance();
        // With a destination factor of one, what is already in the target is kept whole and
        // overlapping quads add to it.
        graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_ONE);
        graphics->SetTexture(0, nullptr);
        Vertex2D* quad = gfx::GetScratchVertices();
        const float px = 1.0f / static_cast<float>(gfx::GetScreenWidth());
        const float py = 1.0f / static_cast<float>(gfx::GetScreenHeight());
        const auto screen = [px, py](float x, float y) { return math::Vec2(x * px, y * py); };
        for (uint32_t j = 0; j < rows_; ++j) {
            for (uint32_t k = 0; k < cols_; ++k) {
                if (!(grid_[static_cast<size_t>(j) * cols_ + k] & 2)) continue;
                const float x = static_cast<float>(k) * s, y = static_cast<float>(j) * s;
                // The fainter quad is twice the cell's side and centred on it, so it spills over
                // the neighbours: with s = 4, cell 10 covers 40 to 44 and this quad covers 38 to
                // 46.
                gfx::BuildQuad(screen(x - s * 0.5f, y - s * 0.5f), screen(2.0f * s, 2.0f * s), {0.0f, 0.0f},
                               {1.0f, 1.0f}, 0x78000000u, quad);
                gfx::BuildQuad(screen(x, y), screen(s, s), {0.0f, 0.0f}, {1.0f, 1.0f}, 0xA0000000u, quad + 4);
                graphics->DrawVertex2D(quad, 4, gfx::PRIM_TRIANGLESTRIP);
                graphics->DrawVertex2D(quad + 4, 4, gfx::PRIM_TRIANGLESTRIP);
            }
        }
        // The blend mode is device state that outlives this call, so it is set to inverse source
        // alpha for whatever draws next.
        graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    }
};

GLGraphics* GetDevice()
{
    // The lambda runs once per process and its result is kept, null included: after a failed start
    // each later call returns null at once and its benchmark is skipped.
    static GLGraphics* device = []() -> GLGraphics* {
        // The last argument 0 leaves a driver already chosen in the environment alone. SDL reads
        // the variable while starting video, so it must be set before that.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        // SDL applies the GL attributes when it creates the window and context, so they have to
        // come first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window =
            SDL_CreateWindow("fill", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return nullptr;
        auto* graphics = dynamic_cast<GLGraphics*>(Graphics::Create(std::make_unique<GLGraphics>()));
        if (!graphics) return nullptr;
        graphics->SetWindow(window);
        if (!graphics->Init() || !graphics->InitWindow(kScreenWidth, kScreenHeight, false, false)) return nullptr;
        // Without this a swap could wait for the display's refresh.
        SDL_GL_SetSwapInterval(0);
        gfx::SetScreenSize(kScreenWidth, kScreenHeight);
        return graphics;
    }();
    return device;
}

// seconds is the sum over all iterations, draws the count of a single one, so only the time is
// divided. For example, 0.05 s over 10 iterations is 5 ms, about 0.3 of a frame.
void Report(benchmark::State& state, double seconds, uint32_t draws)
{
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["frame_ms"] = kFrameMs;
    state.counters["of_frame"] = ms / kFrameMs;
}

void BM_FillMaskStrokeAndRedraw(benchmark::State& state)
{
    GLGraphics* graphics = GetDevice();
    if (!graphics) {
        state.SkipWithError("no GL device");
        return;
    }
    PaintedFill game;
    double seconds = 0.0;
    uint32_t draws = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        graphics->ResetSceneCounters();
        game.Stroke();
        game.RedrawMask();
        // GL may only queue the commands; waiting here puts the drawing itself inside the measured
        // time.
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draws = graphics->GetDrawCallsThisScene();
    }
    // Marks the run as an error, so that a redraw with nowhere to draw is not taken for a fast
    // one.
    if (!game.GetMaskTarget()) state.SkipWithError("no render target");
    Report(state, seconds, draws);
}
BENCHMARK(BM_FillMaskStrokeAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::FixedIterations(10));

void BM_FillMaskOneDrawPerCell(benchmark::State& state)
{
    GLGraphics* graphics = GetDevice();
    if (!graphics) {
        state.SkipWithError("no GL device");
        return;
    }
    PaintedFill game;
    // Four pixels a cell gives a target of 820 x 820. The factor must match the 4.0f passed to
    // DrawCellsOneByOne, or the grid would not fit the target.
    ImageCache* cells = ZELUtil::GetImageCache(static_cast<int32_t>(game.GetCols()) * 4,
                                               static_cast<int32_t>(game.GetRows()) * 4, false);
    if (!cells) {
        state.SkipWithError("no render target");
        return;
    }
    double seconds = 0.0;
    uint32_t draws = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        graphics->ResetSceneCounters();
        if (cells->BeginRender()) {
            // The cells are blended onto what is there, so without the clear each iteration would
            // add to the last one's picture.
            cells->Clear(0);
            game.DrawCellsOneByOne(4.0f);
            cells->EndRender();
        }
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draws = graphics->GetDrawCallsThisScene();
    }
    gfx::ReleaseImageCache(cells);
    Report(state, seconds, draws);
}
BENCHMARK(BM_FillMaskOneDrawPerCell)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::FixedIterations(3));

} // namespace
