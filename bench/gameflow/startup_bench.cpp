// Start-up time of the game: how long a fresh process takes to its window, the first splash
// frame, the end of loading and the first main-menu frame, with every splash page skipped at its
// first frame, and, in runs of their own, to the first drawn frame of level 1 (the child goes
// from the loading screen straight to the game state on "STAGE_1", without the menu or a fade),
// beside a bare baseline (SDL, a window, a GL context, one present) and the goal of one second. Each run is a new process (this program started again in a child mode), timed
// from just before it is spawned; the children print their marks on a monotonic clock.
// A last kind of run leaves the game on its main menu without input and measures what the idle
// menu costs: the cores the process keeps busy (the software rasteriser's threads included),
// the main thread's share and the frames drawn per second, over kIdleSeconds.
//
//   bench_gameflow [runs]       runs of each kind (5 by default), then the medians
//   bench_gameflow --idle-only  only the idle-menu runs (3)
//
// It runs under the video driver the environment picks (SDL_VIDEODRIVER=offscreen headless).
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_level.h"
#include "game/screens/zel_game_state.h"
#include "game/screens/zel_loading_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"

extern char** environ;

// The driver's buffer swap keeps a few allocations that the leak checker cannot attribute.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr double kGoalSeconds = 1.0;
// A run that has not reached the menu (or the level) after this many frames has failed.
constexpr int kMaxFrames = 20000;
constexpr const char* kFirstStage = "STAGE_1";
// The idle menu: input stops once the menu shows; the first seconds settle, the rest are measured.
constexpr double kIdleSettleSeconds = 3.0;
constexpr double kIdleSeconds = 10.0;

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The time and the CPU time the process (all its threads) has used by then: on a busy machine
// the wall time follows the load, the CPU time much less.
void Mark(const char* name)
{
    std::printf("mark %s %.9f %.9f\n", name, Now(), CpuSeconds(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stdout);
}

// A figure that is not a time since the spawn.
void Figure(const char* name, double value)
{
    std::printf("figure %s %.9f\n", name, value);
    std::fflush(stdout);
}

// ---- Child: the bare baseline --------------------------------------------------------------

int RunBaseline()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          static_cast<int>(ZELApp::kDefaultWidth),
                                          static_cast<int>(ZELApp::kDefaultHeight), SDL_WINDOW_OPENGL);
    if (!window) return 1;
    Mark("window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    using ClearFn = void (*)(unsigned);
    if (auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"))) clear(0x00004000u);
    SDL_GL_SwapWindow(window);
    Mark("present");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---- Child: the game -------------------------------------------------------------------------

void PushSkipKey()
{
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&e);
    }
}

// The main menu left alone: the process's and the main thread's CPU time and the frames over
// kIdleSeconds, after kIdleSettleSeconds on the menu.
int IdleOnMenu(ZELApp& application)
{
    const double settleEnd = Now() + kIdleSettleSeconds;
    while (Now() < settleEnd) {
        if (!application.Tick()) return 1;
    }
    const double wall0 = Now(), cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                 thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // Each tick on the menu draws one frame.
    double frames = 0.0;
    while (Now() - wall0 < kIdleSeconds) {
        if (!application.Tick()) return 1;
        frames += 1.0;
    }
    const double wall = Now() - wall0;
    Figure("idle_cores", (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / wall);
    Figure("idle_main_thread", (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) / wall);
    Figure("idle_fps", frames / wall);
    return 0;
}

// toLevel: on the first frame after loading the game state is entered at once on the first
// stage, and the run ends at the first frame that drew its level. idle: the run stays on the
// menu (IdleOnMenu).
int RunGame(const std::string& home, bool toLevel, bool idle = false)
{
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
    auto* window = new ZELAppHandler();
    ZELApp* application = ZELApp::Launch(window, "Zel", ZELApp::kDefaultWidth, ZELApp::kDefaultHeight, "",
                                         home + "/zel.log");
    if (!application) return 1;
    Mark("window");
    const bool started = application->Start("Zel");
    bool splashSeen = false, loaded = false, menu = false, level = false, leaving = false;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    const auto done = [&] { return toLevel ? level : menu; };
    for (int frame = 0; started && frame < kMaxFrames && !done(); ++frame) {
        if (!application->Tick()) break;
        const gameflow::GameState* current = flow.GetCurrentState();
        const auto* loading = dynamic_cast<const ZELLoadingState*>(current);
        if (loading && loading->GetPhase() == 1) {
            if (!splashSeen) Mark("splash");
            splashSeen = true;
            // Every page is skipped as soon as it shows.
            PushSkipKey();
        }
        if (!loaded && (!loading || loading->GetPhase() > 2)) {
            Mark("loaded");
            loaded = true;
        }
        if (!toLevel && current && current->GetName() == ZELLoadingState::kNextState) {
            Mark("menu");
            menu = true;
        }
        if (toLevel && !leaving && current && current->GetName() == ZELLoadingState::kNextState) {
            auto* game = dynamic_cast<ZELGameState*>(flow.Find(ZELGameState::kStateName));
            if (!game) break;
            game->SetPendingStage(kFirstStage);
            flow.TransitionToState(ZELGameState::kStateName, 0.0f);
            leaving = true;
        }
        const auto* game = dynamic_cast<const ZELGameState*>(current);
        if (toLevel && game && game->GetLevel() && game->GetLevel()->GetStage()) {
            Mark("level");
            level = true;
        }
    }
    int idleResult = 0;
    if (idle && done()) idleResult = IdleOnMenu(*application);
    if (done()) application->CloseWindow();
    ZELApp::Finish(application, started);
    util::Logger::GetInstance().Shutdown();
    SDL_Quit();
    return done() && idleResult == 0 ? 0 : 1;
}

// ---- Parent ----------------------------------------------------------------------------------

// Spawns this program in a child mode; the marks it printed as seconds after the spawn.
bool RunChild(const char* mode, const std::string& home, std::map<std::string, double>& marks)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The game's log lines would bury the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv = {self.data(), const_cast<char*>(mode), const_cast<char*>(home.c_str()), nullptr};
    pid_t pid = 0;
    const double start = Now();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t at = 0;
    while ((at = output.find("mark ", at)) != std::string::npos) {
        char name[32] = {};
        double when = 0.0, cpu = 0.0;
        const int read = std::sscanf(output.c_str() + at, "mark %31s %lf %lf", name, &when, &cpu);
        if (read >= 2) marks[name] = when - start;
        if (read == 3) marks[std::string(name) + "_cpu"] = cpu;
        at += 5;
    }
    at = 0;
    while ((at = output.find("figure ", at)) != std::string::npos) {
        char name[32] = {};
        double value = 0.0;
        if (std::sscanf(output.c_str() + at, "figure %31s %lf", name, &value) == 2) marks[name] = value;
        at += 7;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time since the spawn and, beside it, the median CPU time of the process by then.
void PrintRow(const char* what, const std::vector<double>& values, const std::vector<double>& cpu)
{
    const double median = Median(values);
    if (median < 0.0) {
        std::printf("  %-34s %10s\n", what, "-");
        return;
    }
    std::printf("  %-34s %8.1f ms %8.1f ms CPU %s\n", what, median * 1000.0, Median(cpu) * 1000.0,
                median <= kGoalSeconds ? "" : "(over the goal)");
}

void PrintIdle(std::map<std::string, std::vector<double>>& idle, int runs)
{
    std::printf(" zel, main menu without input for %.0f s (median of %d runs)\n", kIdleSeconds, runs);
    const auto row = [&](const char* what, const char* key, double scale, const char* unit) {
        const double median = Median(idle[key]);
        if (median < 0.0) {
            std::printf("  %-34s %10s\n", what, "-");
        } else {
            std::printf("  %-34s %8.1f %s\n", what, median * scale, unit);
        }
    };
    row("process CPU", "idle_cores", 100.0, "% of a core");
    row("main thread CPU", "idle_main_thread", 100.0, "% of a core");
    row("frames drawn", "idle_fps", 1.0, "per second");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--baseline") == 0) return RunBaseline();
    if (argc >= 3 && std::strcmp(argv[1], "--game") == 0) return RunGame(argv[2], false);
    if (argc >= 3 && std::strcmp(argv[1], "--level") == 0) return RunGame(argv[2], true);
    if (argc >= 3 && std::strcmp(argv[1], "--idle") == 0) return RunGame(argv[2], false, true);

    const bool idleOnly = argc >= 2 && std::strcmp(argv[1], "--idle-only") == 0;
    const int runs = idleOnly ? 0 : argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kIdleRuns = 3;
    char homeTemplate[] = "/tmp/zel_startup_XXXXXX";
    const char* home = mkdtemp(homeTemplate);
    if (!home) return 1;

    std::map<std::string, std::vector<double>> baseline, game, level, idle;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        std::map<std::string, double> marks;
        if (RunChild("--baseline", home, marks)) {
            for (const auto& [name, seconds] : marks) baseline[name].push_back(seconds);
        } else {
            ++failures;
        }
        marks.clear();
        if (RunChild("--game", home, marks)) {
            for (const auto& [name, seconds] : marks) game[name].push_back(seconds);
        } else {
            ++failures;
        }
        marks.clear();
        if (RunChild("--level", home, marks)) {
            for (const auto& [name, seconds] : marks) level[name].push_back(seconds);
        } else {
            ++failures;
        }
    }
    for (int run = 0; run < kIdleRuns; ++run) {
        std::map<std::string, double> marks;
        if (RunChild("--idle", home, marks)) {
            for (const auto& [name, value] : marks) idle[name].push_back(value);
        } else {
            ++failures;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    if (idleOnly) {
        PrintIdle(idle, kIdleRuns);
        if (failures > 0) std::printf("%d run(s) failed\n", failures);
        return failures > 0 ? 1 : 0;
    }

    std::printf("Start-up, median of %d runs, from process spawn (goal %.0f ms):\n", runs, kGoalSeconds * 1000.0);
    std::printf(" baseline (SDL, window, GL context, one present)\n");
    PrintRow("window", baseline["window"], baseline["window_cpu"]);
    PrintRow("first present", baseline["present"], baseline["present_cpu"]);
    std::printf(" zel (splash pages skipped at their first frame)\n");
    PrintRow("window", game["window"], game["window_cpu"]);
    PrintRow("first splash frame", game["splash"], game["splash_cpu"]);
    PrintRow("end of loading", game["loaded"], game["loaded_cpu"]);
    PrintRow("first MainMenu frame", game["menu"], game["menu_cpu"]);
    std::printf(" zel, straight from loading to the game state on %s\n", kFirstStage);
    PrintRow("end of loading", level["loaded"], level["loaded_cpu"]);
    PrintRow("first drawn frame of level 1", level["level"], level["level_cpu"]);
    PrintIdle(idle, kIdleRuns);
    if (failures > 0) std::printf("%d run(s) failed\n", failures);
    return failures > 0 ? 1 : 0;
}
