// The metagame room at its busiest: a room of 50 items, every one pulsing (so every one is drawn
// twice, the second time through the tint shader) and flashing (a third draw through the
// outline shader), ticked and drawn once a frame on a recording device. Figure: microseconds per
// frame beside the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/vfs.h"
#include "game/screens/zel_room.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "../../../tests/graphics/fake_surface.h"

namespace {

// Generates a room file, loads it on a device with made-up pictures, and times one tick and render
// per iteration. The data root, the device and its shader packages are set up before the room is
// loaded. A failed load skips the measuring but still runs the cleanup at the end.
constexpr int32_t kItems = 50;
constexpr double kFrameBudget = 16700.0;
using FrameClock = std::chrono::steady_clock;

// Every picture exists, 128 x 128.
class RoomBenchGraphics : public RecordingGraphics {
public:
    // Never touches the disk, so the image paths in the generated room need no files behind them.
    // The size matches the ImageWidth and ImageHeight written there.
    Image* LoadImageFromFile(const std::string& path) override
    {
        return MakeFakeImage(path, std::make_unique<FakeSurface>(128, 128));
    }
};

void BM_PulsingRoomOf50Items(benchmark::State& state)
{
    static const bool quiet = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        return true;
    }();
    (void)quiet;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zel-room-bench";
    // fopen does not create folders, so the level folder has to exist first.
    std::filesystem::create_directories(root / "level");
    std::string text = "Layers = {\n";
    for (int32_t i = 0; i < kItems; ++i) {
        // Names are unique because FlashItem is given a name, while pictures and layers repeat:
        // item 49 uses item1.png on layer 4 at X 980, Y 490.
        text += "{ Name = \"item" + std::to_string(i) + "\", Image = \"room/item" + std::to_string(i % 8) +
                ".png\", LayerID = " + std::to_string(i % 5) + ", X = " + std::to_string(20 * i) + ", Y = " +
                std::to_string(10 * i) + ", Width = 120, Height = 120, ImageWidth = 128, ImageHeight = 128 },\n";
    }
    text += "}\n";
    if (std::FILE* file = std::fopen((root / "level" / "room.lua").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    vfs::VFS::GetInstance().SetDataRoot(root.string());
    gfx::SetScreenSize(1366, 768);
    Graphics::Create(std::make_unique<RoomBenchGraphics>());
    // The static_cast holds because the device created just above derives from RecordingGraphics.
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    graphics->AddShaderPackage(ZELRoom::kOutlineShader);
    graphics->AddShaderPackage(ZELRoom::kHighlightShader);
    double seconds = 0.0;
    int64_t frames = 0;
    size_t calls = 0;
    {
        // The inner scope ends the room before Graphics::Destroy, so it is torn down while its
        // device still exists.
        ZELRoom room;
        if (!room.Load("level/room.lua") || static_cast<int32_t>(room.GetItems().size()) != kItems) {
            state.SkipWithError("the room did not load its 50 items");
        } else {
            for (const auto& item : room.GetItems()) {
                item->pulsing = true;
                room.FlashItem(item->name, true, 10.0f);
            }
            for (auto _ : state) {
                const auto start = FrameClock::now();
                room.Tick(1.0f / 60.0f);
                room.Render();
                seconds += std::chrono::duration<double>(FrameClock::now() - start).count();
                ++frames;
                // Counting and clearing the recorded calls is kept out of the benchmark's own time
                // as well as out of seconds.
                state.PauseTiming();
                calls += graphics->GetCalls().size();
                graphics->ClearCalls();
                state.ResumeTiming();
            }
        }
    }
    // The graphics pointer must not be used after this.
    Graphics::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    // After a skipped run no frame was counted; dividing by 1 then gives zeros instead of a
    // division by zero.
    const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["us_per_frame"] = seconds * 1e6 / count;
    state.counters["device_calls_per_frame"] = static_cast<double>(calls) / count;
    state.counters["frame_budget_us"] = kFrameBudget;
}
BENCHMARK(BM_PulsingRoomOf50Items)->Unit(benchmark::kMicrosecond);

} // namespace
