// One decorated log message into a file, with the stream written out after every message (as
// the game logs) and with the stream left to its own buffering, to show what the per-message
// write costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"

namespace {

std::string TempLogPath()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/zel.log";
}

void LogMessages(benchmark::State& state, bool flushEachMessage)
{
    util::Logger& log = util::Logger::GetInstance();
    log.ResetForTests();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kToFile);
    const std::string path = TempLogPath();
    log.Init(path, false);
    log.flushAfterMessage = flushEachMessage;
    int i = 0;
    for (auto _ : state) {
        LOG_MSG(MSG_COMMENT) << "Loaded picture pictures/salon_chair_" << i++ << ".png in " << 0.25f << " ms";
    }
    log.Flush(true);
    log.ResetForTests();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_LogMessageWrittenEachTime(benchmark::State& state) { LogMessages(state, true); }
void BM_LogMessageBufferedByStream(benchmark::State& state) { LogMessages(state, false); }

} // namespace

BENCHMARK(BM_LogMessageWrittenEachTime);
BENCHMARK(BM_LogMessageBufferedByStream);
