// A UI cutscene frame at 1366 x 768 beside drawing its widgets directly: 40 widgets of one panel
// with pictures, animated by 40 elements (position, size, rotation and colour keyed over two
// seconds) whose widget pictures sit in the atlas, against the same 40 widgets drawn each frame
// with RenderAt. Both go through RecordingGraphics (the 2D path's building without a card), once
// per 1/60 s frame. frame_ms is a frame's cost; budget_share that cost over the 16.7 ms of a
// 60 Hz frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../scene/bench_pictures.h"
#include "core/log.h"
#include "cutscene/ui_cutscene.h"
#include "graphics/atlas_cache.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

constexpr uint32_t kUICutsceneBenchWidth = 1366;
constexpr uint32_t kUICutsceneBenchHeight = 768;
constexpr int kUICutsceneBenchWidgets = 40;
constexpr float kUICutsceneBenchFrame = 1.0f / 60.0f;
constexpr double kUICutsceneBenchBudgetMs = 1000.0 / 60.0;

void UICutsceneBenchQuietLog()
{
    auto& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

// A recording device with render targets, and a panel of 40 widgets in a grid of 8 x 5.
class UICutsceneBenchScene {
public:
    UICutsceneBenchScene()
    {
        UICutsceneBenchQuietLog();
        Graphics::Destroy();
        gfx::SetScreenSize(kUICutsceneBenchWidth, kUICutsceneBenchHeight);
        recording = static_cast<SceneBenchRecording*>(Graphics::Create(std::make_unique<SceneBenchRecording>(64, 64)));
        if (!recording) return;
        recording->EnableRenderTargets();
        ui::UIManager::Instance().ResetForTests();
        AtlasCache::ResetForTests();
        panel = ui::UIManager::Instance().AddEmptyPanel("bench_stage");
        panel->Create("bench_stage", {0.0f, 0.0f}, {1.0f, 1.0f});
        panel->SetSourceFile("ui/bench_stage.ui");
        for (int i = 0; i < kUICutsceneBenchWidgets; ++i) {
            const std::string name = "w" + std::to_string(i);
            auto* widget = new ui::UIWidget(panel, name);
            widget->Create(name, {0.02f + 0.12f * static_cast<float>(i % 8), 0.05f + 0.18f * static_cast<float>(i / 8)},
                           {0.1f, 0.15f});
            widget->SetStateImage(ui::UIWidget::kStateOff, "ui_img/button_off.png");
            panel->AddChild(widget);
            widgets.push_back(widget);
        }
    }
    ~UICutsceneBenchScene()
    {
        ui::UIManager::Instance().ResetForTests();
        AtlasCache::ResetForTests();
        Graphics::Destroy();
    }
    UICutsceneBenchScene(const UICutsceneBenchScene&) = delete;
    UICutsceneBenchScene& operator=(const UICutsceneBenchScene&) = delete;

    SceneBenchRecording* recording = nullptr;
    ui::UIWidget* panel = nullptr;
    std::vector<ui::UIWidget*> widgets;
};

void BM_UICutsceneFrame40Elements(benchmark::State& state)
{
    UICutsceneBenchScene scene;
    if (!scene.recording) {
        state.SkipWithError("no device");
        return;
    }
    double seconds = 0.0;
    {
        cutscene::UICutscene cutscene;
        cutscene.SetUIFile("ui/bench_stage.ui");
        for (int i = 0; i < kUICutsceneBenchWidgets; ++i) {
            auto* element = new cutscene::UICutsceneElement(&cutscene);
            cutscene.AddElement(element);
            cutscene::CutsceneTimeline& t = element->GetTimelines();
            const float x = 0.07f + 0.12f * static_cast<float>(i % 8);
            const float y = 0.12f + 0.18f * static_cast<float>(i / 8);
            t.SetVec2Key("Pos", 0, {x, -0.2f});
            t.SetVec2Key("Pos", 60, {x, y});
            t.SetVec2Key("Size", 0, {0.01f, 0.015f});
            t.SetVec2Key("Size", 60, {0.1f, 0.15f});
            t.SetFloatKey("Rotation", 0, 90.0f);
            t.SetFloatKey("Rotation", 60, 0.0f);
            t.SetVec4Key("Color", 0, {1.0f, 1.0f, 1.0f, 0.0f});
            t.SetVec4Key("Color", 120, {1.0f, 1.0f, 1.0f, 1.0f});
            element->SetWidget("w" + std::to_string(i));
        }
        cutscene.RecomputeLength();
        // The pictures are drawn once, before timing.
        cutscene.Tick(0.0f, true);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            scene.recording->ClearCalls();
            if (cutscene.HasEnded()) cutscene.SetTime(0.0f);
            cutscene.Tick(kUICutsceneBenchFrame, true);
            cutscene.Render({0.0f, 0.0f}, 1.0f);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // One quad per element, or the pictures never made it into a page.
        state.counters["quads"] = static_cast<double>(scene.recording->FindAll("DrawVertex2D").size());
        cutscene.ReleaseResources();
    }
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["frame_ms"] = seconds * 1000.0 / frames;
    state.counters["budget_share"] = seconds * 1000.0 / frames / kUICutsceneBenchBudgetMs;
}
BENCHMARK(BM_UICutsceneFrame40Elements)->Unit(benchmark::kMillisecond);

void BM_Widgets40RenderAt(benchmark::State& state)
{
    UICutsceneBenchScene scene;
    if (!scene.recording) {
        state.SkipWithError("no device");
        return;
    }
    double seconds = 0.0;
    float offset = 0.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.recording->ClearCalls();
        // A moving offset, as an animation moves its widgets.
        offset = offset > 0.2f ? 0.0f : offset + 0.001f;
        for (ui::UIWidget* widget : scene.widgets) widget->RenderAt({0.0f, offset}, 1.0f, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["quads"] = static_cast<double>(scene.recording->FindAll("DrawVertex2D").size());
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["frame_ms"] = seconds * 1000.0 / frames;
    state.counters["budget_share"] = seconds * 1000.0 / frames / kUICutsceneBenchBudgetMs;
}
BENCHMARK(BM_Widgets40RenderAt)->Unit(benchmark::kMillisecond);

}  // namespace
