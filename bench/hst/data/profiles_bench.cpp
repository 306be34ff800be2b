// Saving and loading five profiles of 500 keywords each through the framework's store, beside
// the game-flow store without the framework's block. Both build the file image in memory and
// read it back (no disk), compressed as the framework's store keeps its file.
//
// BM_FrameworkStore: HSTGameRMS::BuildImage + LoadImage; BM_GameFlowStore: the same on a plain
// gameflow::GameFlowRMS (compressed too) with the same five profile records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "gameflow/screens/game_flow_rms.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"

namespace {

constexpr int32_t kProfiles = 5;
constexpr int32_t kKeywords = 500;

void SilenceLog()
{
    auto& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

std::string BenchFolder()
{
    return (std::filesystem::temp_directory_path() / "zel_profiles_bench").string();
}

template <class Store>
void AddProfiles(Store& store)
{
    for (int32_t i = 0; i < kProfiles; ++i) store.AddProfile("player " + std::to_string(i), "english", "");
}

void SaveAndLoad(benchmark::State& state, GameRMS& store)
{
    std::vector<uint8_t> image;
    for (auto _ : state) {
        image.clear();
        if (!store.BuildImage(image)) state.SkipWithError("the image was not built");
        if (store.LoadImage(image) != GameRMS::ImageResult::kOk) state.SkipWithError("the image did not load");
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["bytes"] = static_cast<double>(image.size());
}

void BM_FrameworkStore(benchmark::State& state)
{
    SilenceLog();
    hst::HSTGameRMS store(BenchFolder(), "bench.rms");
    store.Reset();
    AddProfiles(store);
    hst::HSTSaveData& data = hst::HSTSaveData::Instance();
    for (int32_t slot = 0; slot < kProfiles; ++slot) {
        store.SetProfile(slot);
        for (int32_t k = 0; k < kKeywords; ++k) data.SetKeyword("Level" + std::to_string(k) + "High", k * 10 + slot);
    }
    SaveAndLoad(state, store);
    data.Clear();
}
BENCHMARK(BM_FrameworkStore)->Unit(benchmark::kMicrosecond);

// Compressed like the framework's store, so only the block tells them apart.
class PlainStore : public gameflow::GameFlowRMS {
public:
    using GameFlowRMS::GameFlowRMS;
    bool UseCompression() override { return true; }
};

void BM_GameFlowStore(benchmark::State& state)
{
    SilenceLog();
    PlainStore store(BenchFolder(), "bench.rms");
    store.Reset();
    AddProfiles(store);
    SaveAndLoad(state, store);
}
BENCHMARK(BM_GameFlowStore)->Unit(benchmark::kMicrosecond);

} // namespace
