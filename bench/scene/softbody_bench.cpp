// Costs of soft bodies at 1366 x 768. Step: one 4 ms step of a 32 x 32 "cloth" sheet pinned
// along its top edge with a wind and a wave force; counters give steps per second and the
// share of a 60 Hz frame that 250 steps (one second of simulation) take. Start-up: loading a
// 32 x 32 body whose "StartTime" is 2 seconds, simulated (500 steps) against taken from the
// soft-body cache. The definition is written into a temporary data folder; pictures come from a
// recording device that serves every name.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_pictures.h"
#include "core/log.h"
#include "core/random.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_cache.h"

namespace {

constexpr uint32_t kSoftbodyBenchWidth = 1366;
constexpr uint32_t kSoftbodyBenchHeight = 768;
constexpr double kSoftbodyBenchStepsPerFrameShare = 250.0;
constexpr double kSoftbodyBenchFrameRate = 60.0;
constexpr const char* kSoftbodyBenchDefinition = "cloth32.lua";

// The device, a data folder holding the definition, and a quiet log, for one benchmark.
class SoftbodyBenchSetup {
public:
    SoftbodyBenchSetup()
    {
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        Graphics::Destroy();
        gfx::SetScreenSize(kSoftbodyBenchWidth, kSoftbodyBenchHeight);
        Graphics::Create(std::make_unique<SceneBenchRecording>(256, 128));
        std::string pattern = (std::filesystem::temp_directory_path() / "zel-softbody-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        std::ofstream(root_ + "/" + kSoftbodyBenchDefinition)
            << "Softbody = { Image = 'cloth.png', Type = 'cloth', Width = 32, Height = 32, Clamping = 'top',\n"
               "  Forces = { { Type = 'wind', Acceleration = { 0.5, 1.5 }, Smoothening = 0.25 },\n"
               "             { Type = 'wave', Amplitude = 0.002, HorzScale = 4 } },\n"
               "  StartTime = { 2, 2 } }\n";
        vfs::VFS::GetInstance().SetDataRoot(root_);
        num::ResetRandomForTests(1);
        vfx::SFXSoftbodyCache::Instance().Clear();
    }
    ~SoftbodyBenchSetup()
    {
        vfx::SFXSoftbodyCache::Instance().Clear();
        Graphics::Destroy();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SoftbodyBenchSetup(const SoftbodyBenchSetup&) = delete;
    SoftbodyBenchSetup& operator=(const SoftbodyBenchSetup&) = delete;

private:
    std::string root_;
};

void BM_SoftbodyClothStep(benchmark::State& state)
{
    SoftbodyBenchSetup setup;
    vfx::SFXSoftbody body(true);
    if (!body.Load(kSoftbodyBenchDefinition, false) || !body.IsBuilt()) {
        state.SkipWithError("the cloth did not build");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body.Tick(vfx::SFXSoftbody::kFixedStep);
        benchmark::DoNotOptimize(body.points.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perStep = seconds / static_cast<double>(state.iterations());
    state.counters["steps_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frame_share_250_steps"] = perStep * kSoftbodyBenchStepsPerFrameShare * kSoftbodyBenchFrameRate;
    state.counters["springs"] = static_cast<double>(body.springs.size());
}
BENCHMARK(BM_SoftbodyClothStep);

// Arg 0: simulated start-up; arg 1: taken from the cache.
void BM_SoftbodyStartUp(benchmark::State& state)
{
    SoftbodyBenchSetup setup;
    const bool cached = state.range(0) == 1;
    if (cached) {
        vfx::SFXSoftbody first(true);
        first.Load(kSoftbodyBenchDefinition, true);
        if (!vfx::SFXSoftbodyCache::Instance().Find(kSoftbodyBenchDefinition)) {
            state.SkipWithError("nothing was stored");
            return;
        }
    }
    for (auto _ : state) {
        vfx::SFXSoftbody body(true);
        benchmark::DoNotOptimize(body.Load(kSoftbodyBenchDefinition, cached));
    }
    state.SetLabel(cached ? "from the cache" : "simulated");
}
BENCHMARK(BM_SoftbodyStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
