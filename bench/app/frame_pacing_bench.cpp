// The application's frame loop on an idle frame (clear and present, nothing else) over SDL's
// offscreen window and the GL device, with the frame pacer on and off. The offscreen driver's
// buffer swap never waits for a display, as with a driver that ignores vertical sync; under
// Mesa's software renderer the device's own threads do much of the work, so the process CPU time
// is measured. Counters: frames per second and the cores the loop keeps busy on average.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/gl_graphics_service.h"
#include "core/log.h"
#include "core/vfs.h"
#include "platform/window_handler_sdl.h"

// The driver's buffer swap keeps a few allocations that the leak checker cannot attribute; the
// tests are where leaks are checked.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class BenchWindow : public WindowHandlerSDL {
public:
    std::string GetGameFolderName() override { return "zelbench"; }
};

class BenchApp : public GameApp {
public:
    BenchApp(WindowHandler* window, const std::string& logPath) : GameApp(window, 0, logPath) {}
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "bench.rms"; }
    void MountArchives() override {}
    // The game's application keeps the short sleep without focus too.
    bool SleepsWhenInactive() override { return false; }
};

// A menu that does not change: the frame is cleared and shown.
class IdleFrame : public app::GameFlowService {
public:
    void Update() override
    {
        app::GraphicsService& graphics = app::GetGraphics();
        graphics.ResetRenderStates();
        graphics.Clear(0xFF6A3D7Au, 1.0f, 0);
        if (!graphics.BeginScene()) return;
        graphics.EndScene();
        graphics.Present();
    }
};

struct Loop {
    app::GLGraphicsService graphics;
    IdleFrame frame;
    BenchWindow* window = nullptr;
    BenchApp* application = nullptr;
};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One started application for the whole run; null when it cannot start here. It lives until the
// process ends.
Loop* GetLoop()
{
    static Loop* loop = []() -> Loop* {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        char folderTemplate[] = "/tmp/zel_frame_bench_XXXXXX";
        const char* folder = mkdtemp(folderTemplate);
        if (!folder) return nullptr;
        const std::string root = folder;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        vfs::VFS::GetInstance().SetDataRoot(root);
        // A windowed menu of a size a software renderer draws well within one refresh period.
        if (FILE* config = std::fopen((root + "/config.ini").c_str(), "w")) {
            std::fputs("Config = { ForceWidth = 800, ForceHeight = 450 }\n", config);
            std::fclose(config);
        }

        static Loop l;
        app::SetGraphics(&l.graphics);
        app::SetGameFlow(&l.frame);
        l.window = new BenchWindow();
        l.application = new BenchApp(l.window, root + "/zel.log");
        // The start-up logs plenty; keep the benchmark's output to its table.
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        if (!l.window->InitWindow("zelbench", "zelbench", 0, 0, 800, 450)) return nullptr;
        if (!l.application->Init()) return nullptr;
        return &l;
    }();
    return loop;
}

// Arg 1: the pacer sleeps the rest of the refresh period; 0: the plain 1 ms sleep.
void BM_IdleFrame(benchmark::State& state)
{
    Loop* loop = GetLoop();
    if (!loop) {
        state.SkipWithError("no GL device here");
        return;
    }
    loop->window->GetFramePacer().SetEnabled(state.range(0) != 0);
    // Settle: the first frame after a switch has nothing to measure against.
    loop->application->Tick();

    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = WallSeconds();
    for (auto _ : state) {
        loop->application->Tick();
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = WallSeconds() - wallStart;
    state.counters["frames_per_s"] = wall > 0.0 ? static_cast<double>(state.iterations()) / wall : 0.0;
    state.counters["busy_cores"] = wall > 0.0 ? cpu / wall : 0.0;
    state.SetLabel(state.range(0) ? "paced" : "1 ms sleep");
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
