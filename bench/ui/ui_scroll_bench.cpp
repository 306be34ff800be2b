// A scroll list of fixed-size items (4 columns, 0.2 x 0.05 cells in a 0.8 x 0.8 list) gliding
// up and down without pause for 1,000 frames at 60 frames per second, with 100, 1,000 and
// 10,000 items. The glide covers the same screen distance per frame whatever the item count,
// so the three must cost the same: the list's work follows the visible cells.
//
// BM_ScrollListGlide: UIManager::Update + Render per frame through a recording Graphics whose
// pictures and render targets need no card (its draw records are dropped every frame). Counters:
// time, item fill callbacks and draw calls per frame. Run alone for figures on its own device:
//   bench_ui --benchmark_filter=ScrollList
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench_once.h"
#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "no_card_surface.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_widget.h"

namespace {

using ScrollClock = std::chrono::steady_clock;

constexpr float kScrollFrameTime = 1.0f / 60.0f;
constexpr int kScrollFrames = 1000;
// Screen units per second: the 100-item list's range (0.45) in about 1.7 seconds.
constexpr float kScrollBenchSpeed = 0.27f;

// A render target without a device: partly visible cells still go through their cache.
class ScrollBenchTarget : public ImageCache {
public:
    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bitsPerPixel;
        return true;
    }
    void Clear(uint32_t) override {}
    bool BeginRender() override { return true; }
    void EndRender() override {}
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t) override {}
};

class ScrollBenchTargetPool : public ImageCachePool {
public:
    ~ScrollBenchTargetPool() override { DeleteAll(); }
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<ScrollBenchTarget>(); }
};

class ScrollBenchGraphics : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        return benchui::NoCardImage(path, 64, 64);
    }
};

int64_t g_scrollFills = 0;

void ScrollBenchFill(ui::UIScrollList*, ui::UIWidget*, ui::UIScrollList::ItemData, void*)
{
    ++g_scrollFills;
}

void BM_ScrollListGlide(benchmark::State& state)
{
    util::Logger& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);

    // Another benchmark of this program may have left its device; the list runs on it then.
    const bool ownDevice = Graphics::GetInstance() == nullptr;
    if (ownDevice) {
        Graphics::Create(std::make_unique<ScrollBenchGraphics>());
        Graphics::GetInstance()->SetImageCachePool(std::make_unique<ScrollBenchTargetPool>());
    }
    gfx::SetScreenSize(1024, 768);
    input::Mouse::GetInstance().GetState(0)->position = math::Vec2(-1.0f, -1.0f);
    auto* recording = dynamic_cast<RecordingGraphics*>(Graphics::GetInstance());

    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* panel = manager.AddEmptyPanel("scroll_bench");
    panel->Create("scroll_bench", {0.0f, 0.0f}, {1.0f, 1.0f});
    auto* sample = new ui::UIWidget(panel, "scroll_cell");
    sample->Create("scroll_cell", {0.0f, 0.0f}, {0.2f, 0.05f});
    sample->SetStateImage(0, "scroll_cell.png");
    panel->AddChild(sample);
    auto* list = new ui::UIScrollList(panel, "scroll_list",
                                      ui::UIScrollList::FLAG_SCROLL_VERT | ui::UIScrollList::FLAG_SMOOTH_SCROLL |
                                          ui::UIScrollList::FLAG_CAN_SORT | ui::UIScrollList::FLAG_HIDE_CONTROLS);
    list->Create("scroll_list", {0.1f, 0.1f}, {0.8f, 0.8f});
    panel->AddChild(list);
    list->SetControlName(ui::UIScrollList::CONTROL_SAMPLE, "scroll_cell");
    list->SetCounts(4, 0, 0, 0);
    list->SetScrollSpeed(kScrollBenchSpeed);
    list->SetItemCallback(ui::UIScrollList::ITEM_FILL, &ScrollBenchFill, nullptr);
    const auto items = static_cast<intptr_t>(state.range(0));
    for (intptr_t i = 1; i <= items; ++i) list->AddItem(reinterpret_cast<void*>(i));
    manager.Update(0.0f);
    manager.Render({0.0f, 0.0f}, 1.0f);
    if (recording) recording->ClearCalls();

    g_scrollFills = 0;
    int64_t draws = 0;
    int64_t frames = 0;
    double seconds = 0.0;
    bool down = true;
    for (auto _ : state) {
        // Glide to one end, then back to the other.
        if (list->GetQueuedCommandCount() == 0) {
            const float end = down ? list->GetScrollRange().y : 0.0f;
            list->ScrollToOffset({0.0f, end}, false, false);
            down = !down;
        }
        const auto start = ScrollClock::now();
        manager.Update(kScrollFrameTime);
        manager.Render({0.0f, 0.0f}, 1.0f);
        seconds += std::chrono::duration<double>(ScrollClock::now() - start).count();
        ++frames;
        if (recording) {
            draws += static_cast<int64_t>(recording->FindAll("DrawVertex2D").size());
            recording->ClearCalls();
        }
    }
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["fills_per_frame"] = frames > 0 ? static_cast<double>(g_scrollFills) / static_cast<double>(frames) : 0.0;
    state.counters["draws_per_frame"] = frames > 0 ? static_cast<double>(draws) / static_cast<double>(frames) : 0.0;
    state.counters["pool"] = static_cast<double>(list->GetPool().size());

    manager.RemovePanel(panel, true);
    if (ownDevice) Graphics::Destroy();
}

BENCHMARK(BM_ScrollListGlide)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(benchsupport::FixedIterations(kScrollFrames))->Unit(benchmark::kMicrosecond);

}  // namespace
