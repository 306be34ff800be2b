// The salon's floating texts on a recording device with off-screen targets in memory and the
// demo's real FreeType fonts: 16 texts made in one frame (each rendered once into a target from
// the pool) beside drawing the same 16 texts straight with their fonts, as a frame would without
// the targets. Figures: microseconds per frame of 16 beside the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/font_list.h"
#include "app/game_script.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "game/rules/zel_floater.h"
#include "graphics/draw2d.h"
#include "graphics/font_texture.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "../../ui/memory_targets.h"

namespace {

// Compares the cost of making 16 floating texts in one frame with that of drawing the same words
// and numbers directly through their fonts. Each benchmark first builds a FloaterBenchWorld, which
// installs a recording device, a pool of in-memory targets and then the fonts, and takes them down
// again at the end. The timed loops sum their own clock readings and the number of recorded device
// calls, and Report divides both by the frames run. The call list is emptied after each frame, so
// that no frame is counted twice.
constexpr int32_t kTexts = 16;
// In microseconds, the unit of the figure it stands beside.
constexpr double kFrameBudget = 16700.0;
using FrameClock = std::chrono::steady_clock;

class FloaterBenchGraphics : public RecordingGraphics {
public:
    FontTexture* CreateFreetypeFont(const std::string& fontName) override
    {
        return new benchgfx::MemoryFontTexture(fontName);
    }
};

// Owns the process-wide device and fonts for one benchmark run. Two must not be alive at once,
// since both would use the same singletons.
class FloaterBenchWorld {
public:
    FloaterBenchWorld()
    {
        // Google Benchmark may call a benchmark function several times while settling on an
        // iteration count, and each call builds a new world; these settings are needed only once
        // per process.
        static const bool quiet = [] {
            auto& log = util::Logger::GetInstance();
            for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
            gfx::SetScreenSize(1366, 768);
            vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
            return true;
        }();
        (void)quiet;
        Graphics::Create(std::make_unique<FloaterBenchGraphics>());
        // The cast holds because the line above has just installed a device of a derived type. The
        // pointer does not own it and is dead after Graphics::Destroy.
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
        graphics->SetImageCachePool(std::make_unique<benchgfx::MemoryCachePool>());
        FontManager& fonts = FontManager::GetInstance();
        // The font manager is a singleton that outlives each world, so it is shut down before
        // being set up on the new device.
        fonts.Shutdown();
        fonts.Init("", 0, 0);
        // The target is set before ResetFonts runs the font list, so that the list has a manager
        // to fill.
        fontlist::SetFontTarget(&fonts);
        GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    }
    ~FloaterBenchWorld()
    {
        // Reverse of the set-up: the fonts go while the device that made their textures still
        // exists.
        FontManager::GetInstance().Shutdown();
        fontlist::SetFontTarget(nullptr);
        Graphics::Destroy();
    }
    // A copy would run the tear-down a second time on the same singletons.
    FloaterBenchWorld(const FloaterBenchWorld&) = delete;
    FloaterBenchWorld& operator=(const FloaterBenchWorld&) = delete;

    static bool HasFonts()
    {
        FontManager& fonts = FontManager::GetInstance();
        return fonts.GetFont("FloatingText") && fonts.GetFont("FloatingNumber");
    }

    RecordingGraphics* graphics = nullptr;
};

const char* const kWords[] = {"Perfect", "Great job", "Combo!", "Nice&Tidy", "Happy customer", "Tip"};

// With no frames run the divisor is 1, which avoids a division by zero. For example, 1,000 frames
// in 0.5 s give 500 us per frame.
void Report(benchmark::State& state, double seconds, int64_t frames, size_t calls)
{
    const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["us_per_frame_of_16"] = seconds * 1e6 / count;
    state.counters["device_calls_per_frame"] = static_cast<double>(calls) / count;
    state.counters["frame_budget_us"] = kFrameBudget;
}

// 16 texts made in one frame: line breaking, layout, one render into a pooled target each.
void BM_FloatersMadeInOneFrame(benchmark::State& state)
{
    FloaterBenchWorld world;
    if (!FloaterBenchWorld::HasFonts()) {
        state.SkipWithError("the demo's font list gave no floating-text fonts");
        return;
    }
    // Declared after the world, so it is destroyed first, while the device and the pool are still
    // there.
    ZELFloater floater;
    floater.position = {0.5f, 0.5f};
    double seconds = 0.0;
    int64_t frames = 0;
    size_t calls = 0;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        // The six words repeat and the numbers run from 25 to 40: text 7 is "Great job" with 32.
        for (int32_t i = 0; i < kTexts; ++i) floater.AddText(kWords[i % 6], 0xFFD040u, 25 + i, false, 0);
        seconds += std::chrono::duration<double>(FrameClock::now() - start).count();
        ++frames;
        calls += world.graphics->GetCalls().size();
        // Keeps the clean-up out of the library's own time as well; the seconds summed above have
        // already stopped.
        state.PauseTiming();
        floater.ClearAll();
        world.graphics->ClearCalls();
        state.ResumeTiming();
    }
    Report(state, seconds, frames, calls);
}
BENCHMARK(BM_FloatersMadeInOneFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same 16 texts and numbers drawn straight to the screen with their fonts.
void BM_FloaterTextsDrawnStraight(benchmark::State& state)
{
    FloaterBenchWorld world;
    if (!FloaterBenchWorld::HasFonts()) {
        state.SkipWithError("the demo's font list gave no floating-text fonts");
        return;
    }
    FontManager& fonts = FontManager::GetInstance();
    Font* text = fonts.GetFont("FloatingText");
    Font* number = fonts.GetFont("FloatingNumber");
    std::vector<std::vector<std::u16string>> lines;
    // The lines are broken before the loop, so this figure holds the drawing and the number
    // strings but no line breaking.
    for (int32_t i = 0; i < kTexts; ++i) lines.push_back(ZELFloater::BreakLines(num::ToWString(kWords[i % 6])));
    double seconds = 0.0;
    int64_t frames = 0;
    size_t calls = 0;
    for (auto _ : state) {
        const auto start = FrameClock::now();
        for (int32_t i = 0; i < kTexts; ++i) {
            // Heights are fractions of the screen: text 0 starts at 0.1 and text 15 at 0.85. Each
            // line moves y down by 0.02, so the number after a one-line text 0 is drawn at 0.12.
            float y = 0.1f + 0.05f * static_cast<float>(i);
            for (const std::u16string& line : lines[static_cast<size_t>(i)]) {
                text->DrawText(line, {0.4f, y}, {1.0f, 1.0f}, 84, 0xFFFFD040u);
                y += 0.02f;
            }
            number->DrawText(num::ToWString("+" + std::to_string(25 + i)), {0.6f, y}, {1.0f, 1.0f}, 84, 0xFFFFD040u);
        }
        seconds += std::chrono::duration<double>(FrameClock::now() - start).count();
        ++frames;
        calls += world.graphics->GetCalls().size();
        world.graphics->ClearCalls();
    }
    Report(state, seconds, frames, calls);
}
BENCHMARK(BM_FloaterTextsDrawnStraight)->Unit(benchmark::kMicrosecond);

} // namespace
