// A wrapped paragraph of 1,000 characters laid out and drawn once per frame through GLGraphics,
// with the glyph cache warm (one font for every frame) and cold (a new font each frame, so every
// glyph is rasterised again). Reports the time per paragraph, the draw calls per paragraph and
// how many times slower the cold cache is. Runs on SDL's offscreen driver.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_once.h"
#include "core/log.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "text/freetype_font.h"

// The AddressSanitizer runtime looks this function up by its unmangled name at start-up, hence
// extern "C"; the option turns the leak check at exit off.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;

// The device, installed as the process's graphics object; null when GL cannot start here.
GLGraphics* GetDevice()
{
    // The lambda runs once per process and its result is kept, null included, so a failed start is
    // not tried again by the second benchmark.
    static GLGraphics* device = []() -> GLGraphics* {
        // Has to come before the window system starts, which is when SDL reads it. The final 0
        // keeps a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        auto owned = std::make_unique<GLGraphics>();
        // Taken before the move, which leaves owned empty; the pointer does not own the device.
        GLGraphics* graphics = owned.get();
        Graphics::Create(std::move(owned));
        if (!graphics->Init() || !graphics->InitWindow(kScreenWidth, kScreenHeight, false, false)) return nullptr;
        gfx::SetScreenSize(kScreenWidth, kScreenHeight);
        return graphics;
    }();
    return device;
}

std::u16string Paragraph()
{
    static const char16_t* const words[] = {u"salon", u"customers", u"arrive", u"queue", u"hair", u"wash",
                                            u"manicure", u"patience", u"hearts", u"combo", u"\u00e9clat",
                                            u"stars", u"cash", u"level", u"upgrade", u"\u00fcber"};
    std::u16string text;
    // 7 and 16 share no factor, so every 16 steps use each word once: indices 0, 7, 14, 5 give
    // "salon patience upgrade wash". The 16 must match the length of words.
    for (size_t i = 0; text.size() < 1000; ++i) {
        text += words[(i * 7) % 16];
        text += u' ';
    }
    // The loop stops at or past 1000 units; the cut makes the length exact, even in the middle of
    // a word.
    text.resize(1000);
    return text;
}

std::unique_ptr<FreetypeFont> MakeFont()
{
    auto font = std::make_unique<FreetypeFont>("bench");
    font->outline = true;
    font->outlineWidth = 2.0f;
    font->Create("dejavusans", 0, 20, false, false, 500);
    font->OpenFace("dejavusans", 0, 20, 500, 0, false);
    return font;
}

// Seconds per warm paragraph, left by BM_ParagraphWarmCache for Report. It stays 0 when that
// benchmark has not run, and cold_over_warm is then left out.
double g_warmSeconds = 0.0;

void Frame(GLGraphics& graphics, FreetypeFont& font, const std::u16string& text, uint64_t& drawCalls)
{
    graphics.ResetRenderStates();
    graphics.Clear(0xFF202020u, 1.0f, 0, true, true, true);
    graphics.BeginScene();
    font.DrawText(text, math::Vec2{0.05f, 0.05f}, math::Vec2{0.6f, 0.9f}, 0, 0xFFFFFFFFu);
    drawCalls += graphics.GetDrawCallsThisScene();
    graphics.EndScene();
    graphics.Present();
    // Waits until GL has finished the frame, so the callers' clocks cover the drawing and not just
    // the issuing of commands.
    glFinish();
}

void Report(benchmark::State& state, double seconds, uint64_t drawCalls)
{
    // For 30 iterations in 0.6 s this is 0.02 s, shown as 20 ms; a cold run at 0.1 s would then
    // give cold_over_warm = 5. The draw total is divided by the iterations by kAvgIterations
    // instead.
    const double perParagraph = seconds / static_cast<double>(state.iterations());
    state.counters["ms_per_paragraph"] = perParagraph * 1000.0;
    state.counters["draws_per_paragraph"] =
        benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
    if (g_warmSeconds > 0.0) state.counters["cold_over_warm"] = perParagraph / g_warmSeconds;
}

void BM_ParagraphWarmCache(benchmark::State& state)
{
    GLGraphics* graphics = GetDevice();
    if (!graphics) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    const std::u16string text = Paragraph();
    auto font = MakeFont();
    uint64_t drawCalls = 0;
    Frame(*graphics, *font, text, drawCalls); // fills the cache
    // Drops the draws of the filling frame, which is not among the iterations the total is divided
    // by.
    drawCalls = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Frame(*graphics, *font, text, drawCalls);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Set before Report, so the warm run's own cold_over_warm is 1.
    g_warmSeconds = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, drawCalls);
}
BENCHMARK(BM_ParagraphWarmCache)->Iterations(benchsupport::FixedIterations(30))->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ParagraphColdCache(benchmark::State& state)
{
    GLGraphics* graphics = GetDevice();
    if (!graphics) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    const std::u16string text = Paragraph();
    uint64_t drawCalls = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Made inside the timed span, so opening the face counts as part of the cold cost. The
        // font is destroyed at the end of the loop body, after seconds has been updated.
        auto font = MakeFont();
        Frame(*graphics, *font, text, drawCalls);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, seconds, drawCalls);
}
BENCHMARK(BM_ParagraphColdCache)->Iterations(benchsupport::FixedIterations(10))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
