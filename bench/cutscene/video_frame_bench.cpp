// One frame of a busy video cutscene at 1366 x 768: 200 objects with 10 keys each (170 sprites,
// 14 vertex animations, 14 particle systems, and 2 mask sprites over 40 of the sprites), ticked
// at 1/60 s and drawn, through RecordingGraphics (the video's own work and the 2D path's
// building without a card) and through GLGraphics on SDL's offscreen driver. Beside it, a bare
// loop that only builds and draws the 170 sprites' quads with gfx::BuildQuad. The counters
// ms_per_frame and budget_ms put a frame beside the 16.7 ms a 60 Hz frame has. The pictures,
// the fountain's pack and the particle system come from data/: build the demo data first.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../scene/bench_pictures.h"
#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_image_cache.h"
#include "graphics/recording_graphics.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "ui/ui_sprite.h"

// The driver's buffer swap keeps a few allocations the leak checker cannot attribute.
extern "C" __attribute__((used)) inline const char* __asan_default_options()
{
    // The AddressSanitizer runtime looks this function up by name for its default options. Nothing
    // here calls it, so the "used" attribute is what makes the compiler emit the inline function
    // at all.
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kVideoBenchWidth = 1366;
constexpr uint32_t kVideoBenchHeight = 768;
constexpr float kVideoBenchFrame = 1.0f / 60.0f;
constexpr double kVideoBenchBudgetMs = 1000.0 / 60.0;
constexpr int kVideoBenchSprites = 170;
constexpr int kVideoBenchMasked = 40;
constexpr int kVideoBenchAnimations = 14;
constexpr int kVideoBenchParticles = 14;
constexpr int kVideoBenchMasks = 2;
constexpr int kVideoBenchKeys = 10;
// With ten keys the frames run 0, 12, 24 and so on up to 9 * 12 = 108.
constexpr int kVideoBenchKeyStep = 12;
const char* const kVideoBenchPictures[] = {"effects/foam.png", "effects/snowflake.png", "effects/sparkle_flash.png",
                                           "effects/drop.png"};

void VideoBenchQuietLog()
{
    util::Logger& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

// The device of one benchmark, with render targets; gone again with the guard.
struct VideoBenchDevice {
    // Make sets one of these two according to the path asked for, and BeginFrame and EndFrame
    // choose their work by which one is set. Neither owns the device: Graphics::Create takes it
    // over and Graphics::Destroy ends it.
    RecordingGraphics* recording = nullptr;
    GLGraphics* gl = nullptr;
    // This also runs when a benchmark returns early, including after Make has failed halfway.
    ~VideoBenchDevice() { Graphics::Destroy(); }

    // Any earlier device is destroyed before a new one is made, so benchmarks can follow one
    // another in one process. False means that the caller must skip the benchmark.
    bool Make(bool useGL)
    {
        VideoBenchQuietLog();
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        Graphics::Destroy();
        gfx::SetScreenSize(kVideoBenchWidth, kVideoBenchHeight);
        if (!useGL) {
            recording = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<SceneBenchRecording>(64, 64)));
            if (recording) recording->EnableRenderTargets();
            return recording != nullptr;
        }
        // The window is made by the first GL benchmark and reused by the later ones. A failure is
        // kept as well: the initialiser runs once, so later GL benchmarks find the same null and
        // are skipped.
        static SDL_Window* window = []() -> SDL_Window* {
            // The last argument 0 keeps a driver already set in the environment. SDL picks its
            // video driver during initialisation, so this has to come first.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
            // SDL reads the context attributes when a window and its context are created, so they
            // must be set before SDL_CreateWindow.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            return SDL_CreateWindow("video", 0, 0, kVideoBenchWidth, kVideoBenchHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        }();
        if (!window) return false;
        gl = static_cast<GLGraphics*>(Graphics::Create(std::make_unique<GLGraphics>()));
        gl->SetWindow(window);
        gl->SetImageCachePool(std::make_unique<GLCachePool>());
        if (!gl->Init() || !gl->InitWindow(kVideoBenchWidth, kVideoBenchHeight, false, false)) return false;
        // No waiting for the display's refresh, which would otherwise hide the real cost of a
        // frame. The interval belongs to the current context, so this must follow the device's
        // set-up.
        SDL_GL_SetSwapInterval(0);
        gfx::SetScreenSize(kVideoBenchWidth, kVideoBenchHeight);
        return true;
    }
    // The recording device needs no preparation. On the GL path the states are reset and the
    // target cleared, so every frame starts from the same point; false tells the caller to stop
    // its loop.
    bool BeginFrame()
    {
        if (!gl) return true;
        gl->ResetRenderStates();
        gl->Clear(0xFF202020u, 1.0f, 0, true, true, true);
        return gl->BeginScene();
    }
    void EndFrame()
    {
        // Dropping the recorded calls each frame keeps the list from growing with the number of
        // iterations.
        if (recording) {
            recording->ClearCalls();
            return;
        }
        gl->EndScene();
        gl->Present();
        // Present may return while the card is still working; glFinish waits until it is done. As
        // EndFrame lies inside the timed span, the card's work is counted too.
        glFinish();
    }
};

// The demo's vertex animations in a cache of their own, installed for the benchmark.
struct VideoBenchAnimations {
    VideoBenchAnimations() : cache(bones::VAnimCache::NoPack{})
    {
        auto* file = new bones::VAnimFile;
        // Only a file that failed to load is deleted here; a loaded one is handed to the cache.
        if (file->Load(bones::VAnimCache::kPackFile)) {
            cache.AddFile(file);
        } else {
            delete file;
        }
        bones::VAnimCache::Install(&cache);
    }
    // The destructor body runs before the cache member is destroyed, so the installed pointer is
    // taken back while it is still valid.
    ~VideoBenchAnimations() { bones::VAnimCache::Install(nullptr); }
    bones::VAnimCache cache;
};

// One object table: ten keys 12 frames apart at seeded places.
std::string VideoBenchObject(const char* type, const char* visual, const std::string& image, int id, bool mask,
                             bool canMask)
{
    num::Random& random = num::GetRandom();
    std::string text = std::string("{ Type = \"") + type + "\", Vis = \"" + visual + "\", VisImage = \"" + image +
                       "\", ID = " + std::to_string(id) + ", Size = { 0.05, 0.05 }, Mask = " + (mask ? "1" : "0") +
                       ", CanMask = " + (canMask ? "1" : "0") + ", Timeline = {\n";
    // Key k lies at frame k * 12, so k = 3 gives frame 36. Each key draws its own place, rotation
    // and scale from the shared generator, so the number and order of objects decide what each one
    // gets.
    for (int k = 0; k < kVideoBenchKeys; ++k) {
        const math::Vec2 at = random.RangeVec2({0.05f, 0.05f}, {0.95f, 0.95f});
        text += "  { Frame = " + std::to_string(k * kVideoBenchKeyStep) + ", Pos = { " + std::to_string(at.x) + ", " +
                std::to_string(at.y) + " }, Rotation = " + std::to_string(random.RangeFloat(-30.0f, 30.0f)) +
                ", Scale = " + std::to_string(random.RangeFloat(0.8f, 1.5f)) + ", Image = \"" + image +
                "\", Easing1 = \"quad[inout]\" },\n";
    }
    return text + "} },\n";
}

std::string VideoBenchText()
{
    // The fixed seed gives the same text on each call, so the recording and GL runs play the same
    // scene.
    num::ResetRandomForTests(7);
    std::string text = "VideoSettings = { Looping = 1, AbsoluteRes = 1, MaskMin = { 0.1, 0.1 }, MaskMax = { 0.9, 0.9 }, "
                       "TotalMin = { 0, 0 }, TotalMax = { 1, 1 } }\nVideoObjects = {\n";
    // IDs follow the order of the text: masks 0 and 1, sprites 2 to 171, vertex animations 172 to
    // 185, particle systems 186 to 199. That makes the 200 objects BM_VideoFrame checks for, so a
    // changed count has to be changed there too.
    int id = 0;
    for (int i = 0; i < kVideoBenchMasks; ++i) {
        text += VideoBenchObject("sprite", "sprite", "effects/foam.png", id++, true, false);
    }
    for (int i = 0; i < kVideoBenchSprites; ++i) {
        // The pictures take turns, and CanMask is set on the first 40 sprites only.
        text += VideoBenchObject("sprite", "sprite", kVideoBenchPictures[i % 4], id++, false, i < kVideoBenchMasked);
    }
    for (int i = 0; i < kVideoBenchAnimations; ++i) {
        text += VideoBenchObject("vanim", "vanim", "menu_fountain", id++, false, false);
    }
    for (int i = 0; i < kVideoBenchParticles; ++i) {
        text += VideoBenchObject("partsys", "p2d", "particles/sparkle.p2d", id++, false, false);
    }
    return text + "}\n";
}

// The scene loaded into a video of its own and played a second, so particles and masks run.
std::unique_ptr<cutscene::Video> VideoBenchScene()
{
    // The scene takes the route of a script file: the text is wrapped as a file in memory, run in
    // a fresh Lua state, and LoadState then reads the tables it left there. A script that fails to
    // run gives null.
    const std::string text = VideoBenchText();
    script::ScopedState state;
    vfs::FileData file;
    file.name = "bench.lua";
    file.Assign(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    if (!state.Get() || !script::ScriptHelper::DoBlock(state.Get(), file)) return nullptr;
    auto video = std::make_unique<cutscene::Video>();
    video->SetName("bench");
    video->LoadState(state.Get());
    video->ResetState();
    for (int i = 0; i < 60; ++i) video->Tick(kVideoBenchFrame, false);
    return video;
}

void BM_VideoFrame(benchmark::State& state)
{
    // The order of these locals matters: they are destroyed in reverse, so the video goes before
    // the animation cache and the cache before the device, on the early returns as well.
    VideoBenchDevice device;
    if (!device.Make(state.range(0) != 0)) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    VideoBenchAnimations animations;
    std::unique_ptr<cutscene::Video> video = VideoBenchScene();
    if (!video || video->GetObjects().size() != 200) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // The first frames load pictures and build shaders: they are left out of the figure.
    for (int i = 0; i < 10 && device.BeginFrame(); ++i) {
        video->Tick(kVideoBenchFrame, false);
        video->Render({0.0f, 0.0f}, 1.0f);
        device.EndFrame();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        if (!device.BeginFrame()) break;
        // The clock starts after BeginFrame, so the clear is not in ms_per_frame, although the
        // library's own time column includes it.
        const auto start = std::chrono::steady_clock::now();
        video->Tick(kVideoBenchFrame, false);
        video->Render({0.0f, 0.0f}, 1.0f);
        device.EndFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The floor of 1 avoids a division by zero. For example, 120 iterations taking 0.6 s give 0.6
    // * 1000 / 120 = 5 ms per frame.
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
    state.counters["budget_ms"] = kVideoBenchBudgetMs;
    // Reads 1 when the video reports that it needs its mask after the last frame, so a run without
    // masking shows in the results.
    state.counters["masked"] = video->IsMaskNeeded() ? 1.0 : 0.0;
    video.reset();
}
BENCHMARK(BM_VideoFrame)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: the 170 sprites' quads built and drawn, one call each, nothing else.
void BM_VideoBareQuads(benchmark::State& state)
{
    VideoBenchDevice device;
    if (!device.Make(state.range(0) != 0)) {
        state.SkipWithError("no GL 3.3 context on the offscreen driver");
        return;
    }
    std::vector<ui::UISprite> sprites(4);
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i].Setup(kVideoBenchPictures[i]);
    // The same seed for each run, so both devices draw the quads at the same places.
    num::ResetRandomForTests(7);
    std::vector<math::Vec2> places;
    for (int i = 0; i < kVideoBenchSprites; ++i) places.push_back(num::GetRandom().RangeVec2({0.05f, 0.05f}, {0.95f, 0.95f}));
    Graphics* graphics = Graphics::GetInstance();
    // Loading happens before the loop, so the timed frames only bind pictures.
    for (ui::UISprite& sprite : sprites) sprite.Load(0.0f);
    double seconds = 0.0;
    for (auto _ : state) {
        if (!device.BeginFrame()) break;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kVideoBenchSprites; ++i) {
            Vertex2D* vertices = gfx::GetScratchVertices();
            const int count = gfx::BuildQuad(places[static_cast<size_t>(i)], {0.05f, 0.05f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                                             0xFFFFFFFFu, vertices);
            // Neighbouring quads use different pictures, so each of the 170 draws is preceded by a
            // change of texture.
            sprites[static_cast<size_t>(i % 4)].BindTexture(0);
            graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
        }
        device.EndFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
    state.counters["budget_ms"] = kVideoBenchBudgetMs;
    // The sprites are destroyed here, while the device still exists.
    sprites.clear();
}
BENCHMARK(BM_VideoBareQuads)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
