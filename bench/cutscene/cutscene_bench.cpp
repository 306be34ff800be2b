// Frame costs of cutscene content at 1366 x 768. Particle groups: 8 groups of 250 slots each,
// their timelines keyed over two seconds, advanced, emitted, moved and drawn through
// RecordingGraphics (the 2D path's building without a card) once per 1/60 s frame. The counter
// budget_share gives a frame's cost as a share of the 16.7 ms a 60 Hz frame has.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../scene/bench_pictures.h"
#include "core/log.h"
#include "core/random.h"
#include "cutscene/particle_cutscene.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace {

constexpr uint32_t kCutsceneBenchWidth = 1366;
constexpr uint32_t kCutsceneBenchHeight = 768;
constexpr int kCutsceneBenchGroups = 8;
constexpr int32_t kCutsceneBenchSlots = 250;
constexpr float kCutsceneBenchFrame = 1.0f / 60.0f;
constexpr double kCutsceneBenchBudgetMs = 1000.0 / 60.0;

void CutsceneBenchQuietLog()
{
    auto& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

std::vector<std::unique_ptr<cutscene::ParticleCutsceneGroup>> CutsceneBenchGroups()
{
    std::vector<std::unique_ptr<cutscene::ParticleCutsceneGroup>> groups;
    for (int i = 0; i < kCutsceneBenchGroups; ++i) {
        auto group = std::make_unique<cutscene::ParticleCutsceneGroup>();
        group->AllocParticles(kCutsceneBenchSlots);
        group->SetSource(i % 2 ? "burst_sphere" : "sphere");
        group->SetTexture("cutscene_img/heart.png");
        group->SetAdditive(i % 2 == 0);
        cutscene::CutsceneTimeline& t = group->GetTimelines();
        const float x = 0.1f + 0.1f * static_cast<float>(i);
        t.SetVec2Key("Pos", 0, {x, 0.8f});
        t.SetVec2Key("Pos", 60, {x, 0.2f});
        t.SetVec2Key("Lifespan", 0, {0.5f, 1.0f});
        t.SetVec2Key("PartSize", 0, {1.0f, 0.2f});
        t.SetVec4Key("ColorStart", 0, {1.0f, 0.5f, 0.8f, 1.0f});
        t.SetVec4Key("ColorEnd", 60, {1.0f, 1.0f, 1.0f, 0.0f});
        t.SetFloatKey("InitialForce", 0, 0.3f);
        t.SetFloatKey("Direction", 0, 0.0f);
        t.SetFloatKey("Direction", 60, 180.0f);
        t.SetVec2Key("Gravity", 0, {0.0f, 0.2f});
        t.UpdateFrameRange();
        group->JumpToFrame(0);
        groups.push_back(std::move(group));
    }
    return groups;
}

void BM_ParticleGroupsRecording(benchmark::State& state)
{
    CutsceneBenchQuietLog();
    num::ResetRandomForTests(7);
    Graphics::Destroy();
    gfx::SetScreenSize(kCutsceneBenchWidth, kCutsceneBenchHeight);
    auto* recording =
        static_cast<SceneBenchRecording*>(Graphics::Create(std::make_unique<SceneBenchRecording>(64, 64)));
    if (!recording) {
        state.SkipWithError("no device");
        return;
    }
    {
        auto groups = CutsceneBenchGroups();
        // A second of play first, so the rings are full when timing starts.
        for (int i = 0; i < 60; ++i) {
            for (auto& group : groups) {
                group->AdvanceTime(kCutsceneBenchFrame);
                group->Update(kCutsceneBenchFrame);
            }
        }
        double live = 0.0;
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            recording->ClearCalls();
            for (auto& group : groups) {
                // Keyed over two seconds and played again, as a looping entry does.
                if (group->GetFrame() >= 120) group->JumpToFrame(0);
                group->AdvanceTime(kCutsceneBenchFrame);
                group->Update(kCutsceneBenchFrame);
                group->Render({0.0f, 0.0f}, 1.0f);
                live += group->GetLive();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
        state.counters["live_particles"] = live / frames;
        state.counters["budget_share"] = seconds * 1000.0 / frames / kCutsceneBenchBudgetMs;
    }
    Graphics::Destroy();
}
BENCHMARK(BM_ParticleGroupsRecording)->Unit(benchmark::kMillisecond);

}  // namespace
