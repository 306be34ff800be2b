// The UI layer's cost per frame and per load, on one generated panel of 500 buttons (three
// state pictures and a short label each) read from a `.ui` file in a temporary data folder.
//
// BM_UIFrame: UIManager::Update + Render of that panel, visible and hidden, through the
// recording Graphics (the UI's own work plus the recording of every draw) and through GLGraphics
// on SDL's offscreen driver (Mesa's software GL when there is no display). Counters: time and
// draw calls per frame.
// BM_AddPanel / BM_BarePanelChunk / BM_AddPanelAgainstBareLua: building the panel from its file
// (sandboxed state, factory, pictures, text) against a bare luaL_loadbuffer + lua_pcall of the
// same text; the last one reports the ratio. Loads run on the recording Graphics, whose
// pictures are made without decoding a file, so the figure is the UI's own.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/font_texture.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/image.h"
#include "graphics/image_encoders.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "no_card_surface.h"
#include "platform/mouse.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// In sanitizer builds: the driver's buffer swap keeps a few allocations that the leak checker
// cannot attribute. Benchmarks measure speed; the tests are where leaks are checked.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
constexpr int kButtons = 500;
constexpr int kColumns = 25;
constexpr const char* kPanelFile = "ui/bench_panel.ui";
constexpr const char* kFontName = "BenchFont";
constexpr float kFrameTime = 1.0f / 60.0f;

// ---- Data ----------------------------------------------------------------------------------

std::string PanelText()
{
    const int rows = (kButtons + kColumns - 1) / kColumns;
    const float w = 1.0f / kColumns;
    const float h = 1.0f / static_cast<float>(rows);
    std::string text = "System = { AssetWidth = 0, AssetHeight = 0 }\n"
                       "Panel = {\n  Name = \"bench_panel\",\n  Pos = { 0, 0 },\n  Size = { 1, 1 },\n"
                       "  Children = {\n";
    for (int i = 0; i < kButtons; ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        text += "    { Name = \"Button" + std::to_string(i) + "\", Pos = { " + std::to_string(column * w) + ", " +
                std::to_string(row * h) + " }, Size = { " + std::to_string(w * 0.9f) + ", " +
                std::to_string(h * 0.9f) +
                " },\n      MouseOff = \"ui_img/bench_off.png\", MouseOver = \"ui_img/bench_over.png\","
                " MouseClick = \"ui_img/bench_click.png\",\n      Font = \"" +
                kFontName + "\", Text = \"Item " + std::to_string(i) + "\", Localize = false },\n";
    }
    text += "  },\n}\n";
    return text;
}

bool WritePicture(const std::string& path, uint32_t argbTint)
{
    constexpr uint32_t kWidth = 64, kHeight = 32;
    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(y * kWidth + x) * 4];
            const bool edge = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
            p[0] = static_cast<uint8_t>(argbTint >> 16);
            p[1] = static_cast<uint8_t>(argbTint >> 8);
            p[2] = static_cast<uint8_t>(argbTint);
            p[3] = edge ? 0x60 : 0xFF;
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    return gfx::EncodePng(rgba.data(), kWidth, kHeight, true, bytes, error) &&
           gfx::WriteImageFile(path, bytes, error);
}

// The temporary data folder: the panel file and its three pictures; removed at exit.
struct DataFolder {
    std::string root;
    std::string panelText;
    bool ok = false;

    DataFolder()
    {
        util::Logger& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        root = (std::filesystem::temp_directory_path() / ("ui_panel_bench_" + std::to_string(getpid()))).string();
        panelText = PanelText();
        std::error_code ec;
        std::filesystem::create_directories(root + "/ui_img", ec);
        ok = util::MakePath(root + "/" + kPanelFile, panelText.data(), static_cast<uint32_t>(panelText.size())) &&
             WritePicture(root + "/ui_img/bench_off.png", 0x3060C0) &&
             WritePicture(root + "/ui_img/bench_over.png", 0x40A0E0) &&
             WritePicture(root + "/ui_img/bench_click.png", 0x204080);
        vfs::VFS::GetInstance().SetDataRoot(root);
        // Far from every button, so that no widget is hovered.
        input::Mouse::GetInstance().GetState(0)->position = math::Vec2(-1.0f, -1.0f);
    }
    ~DataFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const DataFolder& GetData()
{
    static DataFolder data;
    return data;
}

// ---- The recording device with pictures and a glyph texture that need no card ------------------

class NoCardFontTexture : public FontTexture {
public:
    using FontTexture::FontTexture;
    void BindTexture() override {}
    bool CreateTexture() override { return true; }
    bool ReleaseTexture() override { return true; }
    bool StartTextureCache() override { return true; }
    bool EndTextureCache() override { return true; }
    bool CopyGlyph(const GlyphCell&, const uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool Resize(int32_t, int32_t) override { return true; }
    int32_t GetMaxSize() const override { return 4096; }
};

class BenchRecordingGraphics : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        return benchui::NoCardImage(path, 64, 32);
    }
    FontTexture* CreateFreetypeFont(const std::string& fontName) override { return new NoCardFontTexture(fontName); }
};

// ---- The installed device, font and panel ----------------------------------------------------

enum class Backend { None, Recording, GL };
Backend g_backend = Backend::None;

void TearDown()
{
    ui::UIManager::Instance().DeleteAllPanels();
    FontManager::GetInstance().RemoveFont(kFontName);
    Graphics::Destroy();
    g_backend = Backend::None;
}

// Installs the device (once per kind; the other kind is torn down first) and the font; false
// when it cannot start here.
bool Use(Backend backend)
{
    if (!GetData().ok) return false;
    if (g_backend == backend) return true;
    if (g_backend != Backend::None) TearDown();
    if (backend == Backend::Recording) {
        Graphics::Create(std::make_unique<BenchRecordingGraphics>());
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto owned = std::make_unique<GLGraphics>();
        GLGraphics* graphics = owned.get();
        Graphics::Create(std::move(owned));
        if (!graphics->Init() || !graphics->InitWindow(kScreenWidth, kScreenHeight, false, false)) {
            Graphics::Destroy();
            return false;
        }
        SDL_GL_SetSwapInterval(0);
    }
    gfx::SetScreenSize(kScreenWidth, kScreenHeight);
    g_backend = backend;
    if (!FontManager::GetInstance().AddFreetypeFont(kFontName, "dejavusans", 0, 14, false, false, 400, 0, 0)) {
        TearDown();
        return false;
    }
    return true;
}

ui::UIWidget* LoadPanel()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* panel = manager.FindPanelByFile(kPanelFile)) return panel;
    return manager.AddPanel(kPanelFile);
}

// ---- Frames -----------------------------------------------------------------------------------

// One frame; returns the seconds spent in the UI's update and drawing (for GL until the card
// has finished them), the clear and the present left out.
double Frame(Graphics& graphics, bool gl)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    graphics.ResetRenderStates();
    graphics.Clear(0xFF202020u, 1.0f, 0, true, true, true);
    graphics.BeginScene();
    if (gl) glFinish();
    const auto start = Clock::now();
    manager.Update(kFrameTime);
    manager.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    graphics.EndScene();
    if (gl) glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    graphics.Present();
    return seconds;
}

// Arguments: 0 recording Graphics, 1 GLGraphics; panel visible (1) or hidden (0).
void BM_UIFrame(benchmark::State& state)
{
    const bool gl = state.range(0) == 1;
    if (!Use(gl ? Backend::GL : Backend::Recording)) {
        state.SkipWithError(gl ? "no GL context on the offscreen driver" : "no data folder");
        return;
    }
    ui::UIWidget* panel = LoadPanel();
    if (!panel) {
        state.SkipWithError("the generated panel did not load");
        return;
    }
    panel->SetVisible(state.range(1) == 1);
    Graphics& graphics = *Graphics::GetInstance();
    auto* recording = gl ? nullptr : static_cast<RecordingGraphics*>(&graphics);

    // The first frames lay text out and fill the glyph cache: not part of the count.
    for (int i = 0; i < 3; ++i) {
        Frame(graphics, gl);
        if (recording) recording->ClearCalls();
    }
    double seconds = 0.0;
    uint64_t drawCalls = 0;
    for (auto _ : state) {
        const double s = Frame(graphics, gl);
        drawCalls += graphics.GetDrawCallsThisScene();
        if (recording) recording->ClearCalls();
        seconds += s;
        state.SetIterationTime(s);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / frames : 0.0;
    state.counters["draws_per_frame"] = frames > 0 ? static_cast<double>(drawCalls) / frames : 0.0;
    state.counters["widgets"] = kButtons + 1;
}
// Recording before GL: each device is started once.
BENCHMARK(BM_UIFrame)
    ->ArgNames({"gl", "visible"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- Loading ----------------------------------------------------------------------------------

// Seconds to build the panel from its file; the panel is deleted again afterwards (not counted).
double TimeAddPanel(bool& loaded)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    const auto start = Clock::now();
    ui::UIWidget* panel = manager.AddPanel(kPanelFile);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    loaded = panel != nullptr;
    if (panel) manager.RemovePanel(panel, true);
    return seconds;
}

double TimeBareChunk(const std::string& text)
{
    const auto start = Clock::now();
    lua_State* L = luaL_newstate();
    if (luaL_loadbuffer(L, text.data(), text.size(), "panel") == 0) lua_pcall(L, 0, 0, 0);
    lua_close(L);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The panel from the frame benchmarks goes first, so that every load really builds.
bool PrepareLoads(benchmark::State& state)
{
    if (!Use(Backend::Recording)) {
        state.SkipWithError("no data folder");
        return false;
    }
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* panel = manager.FindPanelByFile(kPanelFile)) manager.RemovePanel(panel, true);
    return true;
}

void BM_AddPanel(benchmark::State& state)
{
    if (!PrepareLoads(state)) return;
    bool loaded = true;
    for (auto _ : state) {
        bool ok = false;
        state.SetIterationTime(TimeAddPanel(ok));
        loaded = loaded && ok;
    }
    if (!loaded) state.SkipWithError("the generated panel did not load");
}
BENCHMARK(BM_AddPanel)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BarePanelChunk(benchmark::State& state)
{
    const std::string& text = GetData().panelText;
    for (auto _ : state) state.SetIterationTime(TimeBareChunk(text));
}
BENCHMARK(BM_BarePanelChunk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AddPanelAgainstBareLua(benchmark::State& state)
{
    if (!PrepareLoads(state)) return;
    const std::string& text = GetData().panelText;
    double panelSeconds = 0.0, bareSeconds = 0.0;
    bool loaded = true;
    for (auto _ : state) {
        bool ok = false;
        const double panel = TimeAddPanel(ok);
        loaded = loaded && ok;
        panelSeconds += panel;
        bareSeconds += TimeBareChunk(text);
        state.SetIterationTime(panel);
    }
    if (!loaded) {
        state.SkipWithError("the generated panel did not load");
        return;
    }
    state.counters["panel_ms"] = benchmark::Counter(panelSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bareSeconds > 0 ? panelSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_AddPanelAgainstBareLua)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
