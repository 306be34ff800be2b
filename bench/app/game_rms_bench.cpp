// Save and load of a full store: seven profiles with filled tables, compressed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "core/log.h"

namespace {

// Times saving and loading of a game store, first in memory and then through a folder on disk.
// Both benchmarks silence the log, fill a store through Fill outside the timed loop, and then
// repeat a write followed by a read into a second store object. The subclass switches on the
// chunked format and compression, so the times include packing and unpacking.
class FullStore : public GameRMS {
public:
    using GameRMS::GameRMS;
    bool UseChunkedFormat() override { return true; }
    bool UseCompression() override { return true; }
};

void Quiet()
{
    util::Logger& log = util::Logger::GetInstance();
    for (int l = 0; l < util::Logger::kLevelCount; ++l) log.SetLevelFlags(l, util::Logger::kOff);
}

void Fill(GameRMS& store)
{
    for (int i = 0; i < GameRMS::kMaxProfiles; ++i) {
        store.AddProfile("Player " + std::to_string(i), "second", "third");
        GameRMSProfile& p = store.GetProfile(i);
        for (int k = 0; k < 2000; ++k) p.triples[k] = {k * i, k % 7, 10000 - k};
        // The product is unsigned and wraps modulo 2^32, giving scattered values that compress
        // worse than the short cycles of k % 7 and k & 15. For i = 0 and k = 1 the stored value is
        // 2654435761 >> 8 = 10368889.
        for (int k = 0; k < 3000; ++k) p.values[k] = (k * 2654435761u) >> (i + 8);
        for (int k = 0; k < 1000; ++k) p.smallValues[k] = k & 15;
    }
}

// Building the compressed image and reading it back, without the disk.
void BM_SaveLoadImage(benchmark::State& state)
{
    Quiet();
    FullStore store("/nonexistent/", "bench.rms");
    store.Reset();
    Fill(store);
    std::vector<uint8_t> image;
    FullStore reader("/nonexistent/", "bench.rms");
    for (auto _ : state) {
        store.BuildImage(image);
        // The copy gives LoadImage bytes of its own, and its cost is part of the measured time.
        std::vector<uint8_t> copy = image;
        benchmark::DoNotOptimize(reader.LoadImage(copy));
    }
    state.counters["file_bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_SaveLoadImage)->Unit(benchmark::kMillisecond);

// The whole Save and Load through the file system, temporary file and fsync included.
void BM_SaveLoadDisk(benchmark::State& state)
{
    Quiet();
    std::string pattern = (std::filesystem::temp_directory_path() / "rms_bench_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on pattern holds the real
    // folder name.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        // The inner block ends the store's life before the folder is removed.
        FullStore store(pattern, "bench.rms");
        store.Load();
        Fill(store);
        for (auto _ : state) {
            store.Save();
            FullStore reader(pattern, "bench.rms");
            reader.Load();
            benchmark::DoNotOptimize(reader.GetProfileCount());
        }
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SaveLoadDisk)->Unit(benchmark::kMillisecond);

} // namespace
