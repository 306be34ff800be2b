// Frame costs of the scene layer at 1366 x 768. Particles: 20,000 live particles of one group,
// ticked and drawn each frame through RecordingGraphics (the 2D path's building and batching
// without a card) and through GLGraphics on SDL's offscreen driver, beside a bare loop that only
// moves the same particles; counters give particles per second and draw calls per frame.
// Vertex animations: 100 instances of the menu fountain, with and without interpolation, in the
// same two ways; counters give vertices per second and draw calls per frame. The fountain comes
// from the built pack (data/vanim/mega.p2k) and the particle picture from data/particles, so
// build the demo data first.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "core/log.h"
#include "core/random.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/bones/vanim_instance.h"
#include "scene/part2d/part2d.h"
#include "scene/part2d/part2d_group.h"

// The driver's buffer swap keeps a few allocations the leak checker cannot attribute.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kSceneBenchWidth = 1366;
constexpr uint32_t kSceneBenchHeight = 768;
constexpr int32_t kSceneBenchParticles = 20000;
constexpr int32_t kSceneBenchInstances = 100;
constexpr float kSceneBenchFrame = 1.0f / 60.0f;
constexpr const char* kSceneBenchParticleImage = "particles/sparkle.png";
constexpr const char* kSceneBenchAnimation = "menu_fountain";

// The GL device, counting what reaches it.
class SceneBenchGL : public GLGraphics {
public:
    // Each forwarded draw counts as one call, so the totals hold what the scene sends to the
    // device after its own batching.
    void DrawVertex2D(const Vertex2D* vertices, uint32_t count, int32_t kind) override
    {
        ++calls;
        // The parameter hides the member of the same name, so the running total needs this->.
        this->vertices += count;
        GLGraphics::DrawVertex2D(vertices, count, kind);
    }
    // Adds the vertices handed over, not the indices: a quad of 4 vertices and 6 indices counts as
    // 4.
    void DrawIndexVertex2D(const Vertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount, int32_t kind) override
    {
        ++calls;
        this->vertices += vertexCount;
        GLGraphics::DrawIndexVertex2D(vertices, vertexCount, indices, indexCount, kind);
    }
    // Both totals only grow; a benchmark zeroes what it reports just before its timed loop, which
    // keeps setup draws out.
    uint64_t calls = 0;
    uint64_t vertices = 0;
};

// Switches off every log level so that writing messages does not end up in the timings.
void SceneBenchQuietLog()
{
    util::Logger& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

void SceneBenchDataRoot() { vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data"); }

// The process-wide device for one benchmark; gone again with the guard.
struct SceneBenchDevice {
    // Borrowed pointers: Graphics owns the device. Each maker function fills in only its own one,
    // and leaves it null on failure.
    SceneBenchRecording* recording = nullptr;
    SceneBenchGL* gl = nullptr;
    // Declare the guard first in a benchmark. Locals are destroyed in reverse order, so particle
    // systems, caches and instances declared after it are gone before the device is.
    ~SceneBenchDevice() { Graphics::Destroy(); }
};

bool SceneBenchMakeRecording(SceneBenchDevice& device)
{
    SceneBenchQuietLog();
    SceneBenchDataRoot();
    // Takes down any device still installed before the new one is created.
    Graphics::Destroy();
    gfx::SetScreenSize(kSceneBenchWidth, kSceneBenchHeight);
    device.recording = static_cast<SceneBenchRecording*>(Graphics::Create(std::make_unique<SceneBenchRecording>(64, 64)));
    return device.recording != nullptr;
}

// Returns false when no window or GL context can be had. A device that was created but failed to
// initialise stays installed until the guard destroys it, so callers only need to skip the run and
// return.
bool SceneBenchMakeGL(SceneBenchDevice& device)
{
    SceneBenchQuietLog();
    SceneBenchDataRoot();
    Graphics::Destroy();
    // Created on the first call and shared by all later GL runs. A failure is kept too: once this
    // is null, each further call returns false without trying again.
    static SDL_Window* window = [] () -> SDL_Window* {
        // Must come before the video subsystem starts, because SDL picks its driver there. The
        // final 0 keeps a value already set in the environment, so the driver can be chosen from
        // outside.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        // The context attributes only affect windows and contexts created after they are set,
        // hence their place before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        return SDL_CreateWindow("scene", 0, 0, kSceneBenchWidth, kSceneBenchHeight,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }();
    if (!window) return false;
    auto* gl = static_cast<SceneBenchGL*>(Graphics::Create(std::make_unique<SceneBenchGL>()));
    gl->SetWindow(window);
    if (!gl->Init() || !gl->InitWindow(kSceneBenchWidth, kSceneBenchHeight, false, false)) return false;
    // Without this, Present could wait for the display's refresh and the figures would show that
    // wait, not the frame's work. It applies to the current context, so it follows InitWindow.
    SDL_GL_SetSwapInterval(0);
    gfx::SetScreenSize(kSceneBenchWidth, kSceneBenchHeight);
    device.gl = gl;
    return true;
}

// ---- Particles ----

// One group of 20,000 particles drifting over the screen, none dying during the run.
std::unique_ptr<part2d::Part2D> SceneBenchParticles(const std::string& image)
{
    // A fixed seed gives every benchmark the same positions and velocities, which is what makes
    // the bare loop and the two devices comparable.
    num::ResetRandomForTests(11);
    auto system = std::make_unique<part2d::Part2D>();
    auto* group = new part2d::Part2DGroup(system.get());
    system->AddGroup(group);
    group->colors = {{1.0f, 0.9f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.8f, 0.0f}};
    // Equal minimum and maximum leave no random spread in size.
    group->sizeFromMin = group->sizeFromMax = {0.01f, 0.01f};
    group->sizeToMin = group->sizeToMax = {0.004f, 0.004f};
    // At 1/60 per tick, a lifespan of 1e6 takes about 60 million ticks to run out, far beyond a
    // run.
    group->lifespan = {1e6f, 1e6f};
    // Sets the capacity and picture before the spawning loop fills the group.
    group->Reset(kSceneBenchParticles, image);
    num::Random& random = num::GetRandom();
    for (int32_t i = 0; i < kSceneBenchParticles; ++i) {
        const math::Vec2 at = random.RangeVec2({0.0f, 0.0f}, {1.0f, 1.0f});
        group->SpawnWithVelocity(at, random.RangeVec2({-0.05f, -0.05f}, {0.05f, 0.05f}));
    }
    return system;
}

// The same particles moved by a plain loop: the floor under the group's tick.
void BM_ParticlesBareMove(benchmark::State& state)
{
    SceneBenchDevice device;
    if (!SceneBenchMakeRecording(device)) {
        state.SkipWithError("no device");
        return;
    }
    auto system = SceneBenchParticles(kSceneBenchParticleImage);
    part2d::Part2DGroup* group = system->GetGroup(0);
    // Fetched once for the whole run; nothing below ticks, resets or spawns into the group, so the
    // array stays as it is.
    part2d::Particle* particles = group->GetParticles();
    const int32_t capacity = group->GetCapacity();
    for (auto _ : state) {
        // Walks every slot up to the capacity, not the live count, and skips dead ones by their
        // flag.
        for (int32_t i = 0; i < capacity; ++i) {
            part2d::Particle& p = particles[i];
            if (p.alive) p.position += p.direction * (kSceneBenchFrame * p.speed);
        }
        // Makes the compiler treat the new positions as read, so it cannot drop or merge the
        // moves.
        benchmark::ClobberMemory();
    }
    // The count is per iteration; the library multiplies it by the iterations and divides by the
    // time. 20,000 particles at 2 ms a frame give 10 million per second.
    state.counters["particles_per_second"] =
        benchmark::Counter(static_cast<double>(group->GetLiveCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParticlesBareMove);

void BM_ParticlesRecording(benchmark::State& state)
{
    SceneBenchDevice device;
    if (!SceneBenchMakeRecording(device)) {
        state.SkipWithError("no device");
        return;
    }
    auto system = SceneBenchParticles(kSceneBenchParticleImage);
    double calls = 0.0;
    for (auto _ : state) {
        // Keeps the recording from growing over the run and makes the count below that of this
        // frame alone.
        device.recording->ClearCalls();
        system->Tick(kSceneBenchFrame);
        system->Render({0.0f, 0.0f}, 1.0f);
        calls += static_cast<double>(device.recording->CountCalls("DrawVertex2D"));
    }
    const double live = static_cast<double>(system->GetGroup(0)->GetLiveCount());
    // Checked after the loop: a single death would mean fewer than 20,000 were ticked and drawn,
    // so the run is reported as an error.
    if (live < kSceneBenchParticles) state.SkipWithError("particles died during the run");
    state.counters["particles_per_second"] = benchmark::Counter(live, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draw_calls_per_frame"] = calls / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticlesRecording)->Unit(benchmark::kMillisecond);

void BM_ParticlesGL(benchmark::State& state)
{
    SceneBenchDevice device;
    if (!SceneBenchMakeGL(device)) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    auto system = SceneBenchParticles(kSceneBenchParticleImage);
    // Catches a missing picture before timing starts, so that frames without particles are not
    // reported as a result.
    if (!system->GetGroup(0)->HasDrawable()) {
        state.SkipWithError("no particle picture: build the demo data first");
        return;
    }
    device.gl->calls = 0;
    for (auto _ : state) {
        device.gl->ResetRenderStates();
        device.gl->Clear(0xFF202020u, 1.0f, 0, true, true, true);
        if (!device.gl->BeginScene()) break;
        system->Tick(kSceneBenchFrame);
        system->Render({0.0f, 0.0f}, 1.0f);
        device.gl->EndScene();
        device.gl->Present();
        // Waits until GL has completed the frame's commands; otherwise the time would cover little
        // more than queueing them.
        glFinish();
    }
    system.reset();
    state.counters["particles_per_second"] =
        benchmark::Counter(kSceneBenchParticles, benchmark::Counter::kIsIterationInvariantRate);
    // At least 1 as divisor, so the division holds even if no frame was completed.
    state.counters["draw_calls_per_frame"] =
        static_cast<double>(device.gl->calls) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ParticlesGL)->Unit(benchmark::kMillisecond);

// ---- Vertex animations ----

// The demo pack in a cache of its own, installed for the benchmark.
struct SceneBenchAnimations {
    // Starts the cache without a pack, so that the one loaded below is its only file. If loading
    // fails, the file is deleted here and the empty cache is still installed; SceneBenchFountains
    // then finds no animation and the benchmark is skipped.
    SceneBenchAnimations() : cache(bones::VAnimCache::NoPack{})
    {
        auto* file = new bones::VAnimFile;
        if (file->Load(bones::VAnimCache::kPackFile)) {
            cache.AddFile(file);
        } else {
            delete file;
        }
        // The installed pointer refers to this object's own member, so the object must stay in
        // place and outlive the instances that use it.
        bones::VAnimCache::Install(&cache);
    }
    // The destructor body runs before members are destroyed, so the pointer is withdrawn while the
    // cache still exists.
    ~SceneBenchAnimations() { bones::VAnimCache::Install(nullptr); }
    bones::VAnimCache cache;
};

// 100 fountains spread over the screen, each at its own time; empty when the pack is missing.
std::vector<bones::VAnimInstance> SceneBenchFountains(bool interpolate)
{
    std::vector<bones::VAnimInstance> instances(kSceneBenchInstances);
    for (int32_t i = 0; i < kSceneBenchInstances; ++i) {
        bones::VAnimInstance& instance = instances[static_cast<size_t>(i)];
        // One failure gives up the whole set, so callers need only test for an empty vector.
        if (!instance.SetAnimation(kSceneBenchAnimation)) return {};
        instance.interpolate = interpolate;
        // A grid of ten by ten: instance 37 is in column 7, row 3, at (0.68, 0.35); the last, 99,
        // is at (0.86, 0.89).
        instance.position = {0.05f + 0.09f * static_cast<float>(i % 10), 0.08f + 0.09f * static_cast<float>(i / 10)};
        // Done here so that loading textures stays outside the timed loop.
        instance.LoadTextures();
        // Spreads the starting times from 0 to 3.663, so the instances are not all at the same
        // point of the animation.
        instance.Update(0.037f * static_cast<float>(i));
    }
    return instances;
}

// The work shared by the recording and GL runs. It advances the instances it is given, so each
// frame continues from the last; clearing and scene calls are left to the caller.
void SceneBenchAnimationFrame(std::vector<bones::VAnimInstance>& instances)
{
    for (bones::VAnimInstance& instance : instances) {
        instance.Update(kSceneBenchFrame);
        instance.Render({0.0f, 0.0f}, 1.0f);
    }
}

void BM_VAnimRecording(benchmark::State& state)
{
    SceneBenchDevice device;
    if (!SceneBenchMakeRecording(device)) {
        state.SkipWithError("no device");
        return;
    }
    SceneBenchAnimations animations;
    // The argument, 0 or 1, turns interpolation off or on. The instances are declared after the
    // cache and so are destroyed before it.
    std::vector<bones::VAnimInstance> instances = SceneBenchFountains(state.range(0) != 0);
    if (instances.empty()) {
        state.SkipWithError("no menu fountain: build the demo data first");
        return;
    }
    double calls = 0.0;
    double vertices = 0.0;
    for (auto _ : state) {
        device.recording->ClearCalls();
        SceneBenchAnimationFrame(instances);
        // This count runs inside the timed loop, so its cost is part of the frame time.
        for (const RecordingGraphics::Call& call : device.recording->GetCalls()) {
            if (call.name != "DrawIndexVertex2D" && call.name != "DrawVertex2D") continue;
            calls += 1.0;
            vertices += static_cast<double>(call.vertices.size());
        }
    }
    const double frames = static_cast<double>(state.iterations());
    // A plain rate, since the vertices are already summed over all frames: the total is divided by
    // the time, without multiplying by the iterations again.
    state.counters["vertices_per_second"] = benchmark::Counter(vertices, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = calls / frames;
}
BENCHMARK(BM_VAnimRecording)->ArgNames({"interpolated"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VAnimGL(benchmark::State& state)
{
    SceneBenchDevice device;
    if (!SceneBenchMakeGL(device)) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    SceneBenchAnimations animations;
    std::vector<bones::VAnimInstance> instances = SceneBenchFountains(state.range(0) != 0);
    if (instances.empty()) {
        state.SkipWithError("no menu fountain: build the demo data first");
        return;
    }
    // Zeroed after the fountains are set up, so both totals cover the timed frames only.
    device.gl->calls = 0;
    device.gl->vertices = 0;
    for (auto _ : state) {
        device.gl->ResetRenderStates();
        device.gl->Clear(0xFF202020u, 1.0f, 0, true, true, true);
        if (!device.gl->BeginScene()) break;
        SceneBenchAnimationFrame(instances);
        device.gl->EndScene();
        device.gl->Present();
        glFinish();
    }
    // Lets the instances go while the installed cache and the GL device still exist.
    instances.clear();
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(device.gl->vertices), benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = static_cast<double>(device.gl->calls) / frames;
}
BENCHMARK(BM_VAnimGL)->ArgNames({"interpolated"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
