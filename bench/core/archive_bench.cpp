// Opening a 1,000-entry pack and reading every entry, against inflating the same bytes with
// plain zlib uncompress. BM_ArchiveAgainstUncompress times both itself and reports the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/log.h"

namespace {

// Compares reading a pack through the archive class with inflating the same compressed bytes
// directly. One Pack, built on first use and shared by the three benchmarks, writes the archive to
// a temporary file and also keeps each entry's stored bytes in memory. ReadArchive opens the file
// and fetches the entries by name, while Uncompress inflates the directory and then the entries.
// Two benchmarks time the sides separately, and the last alternates them within each iteration.
constexpr int kEntries = 1000;

// names, packed and sizes run in parallel: index i means the same entry in each. The object owns
// the temporary file and deletes it when the static instance is destroyed at exit.
struct Pack {
    std::string path;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> packed;  // each entry's stored bytes
    std::vector<uint32_t> sizes;               // and its unpacked size
    std::vector<uint8_t> directory;            // the packed directory
    uint32_t directorySize = 0;

    Pack()
    {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);

        vfs::ArchiveWriter writer;
        for (int i = 0; i < kEntries; ++i) {
            std::string text;
            // Entry lengths vary from 20 to 99 lines without randomness, so each run builds the
            // same texts: entry 0 has 20 lines, entry 1 has 57 and entry 3 has 51.
            const int lines = 20 + (i * 37) % 80;
            for (int l = 0; l < lines; ++l) {
                text += "entry" + std::to_string(i) + " = { x = " + std::to_string(l * 7 + i) + ", name = \"item" +
                        std::to_string(l) + "\" }\n";
            }
            names.push_back("folder" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".lua");
            writer.AddEntry(names.back(), text.data(), static_cast<uint32_t>(text.size()));
        }
        std::vector<uint8_t> bytes;
        writer.Build(bytes);
        // The process id keeps two runs at the same time from sharing a file.
        path = (std::filesystem::temp_directory_path() / ("archive_bench_" + std::to_string(getpid()) + ".arc")).string();
        writer.WriteToFile(path);

        // The same stored bytes, for the plain zlib side.
        vfs::Archive archive;
        archive.LoadArchive(path);
        for (const std::string& name : names) {
            const auto* e = archive.Find(name);
            // Offsets count from the start of the whole image, so an entry's stored bytes can be
            // cut straight out of it.
            packed.emplace_back(bytes.begin() + e->offset, bytes.begin() + e->offset + e->storedSize);
            sizes.push_back(e->unpackedSize);
        }
        auto word = [&](size_t at) {
            // Reads a little-endian word: bytes 0x10 0x27 0 0 give 10000. The top byte is widened
            // to unsigned first, since shifting a value of 128 or more by 24 would reach the sign
            // bit of an int.
            return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        };
        // The header words at 12, 16 and 20 are the directory's offset, packed size and unpacked
        // size.
        directory.assign(bytes.begin() + word(12), bytes.begin() + word(12) + word(16));
        directorySize = word(20);
    }
    ~Pack() { std::remove(path.c_str()); }
};

const Pack& GetPack()
{
    static Pack pack;
    return pack;
}

void ReadArchive(const Pack& pack)
{
    vfs::Archive archive;
    // Opened anew on each call, so reading the directory is part of the cost; Uncompress inflates
    // the directory for the same reason.
    archive.LoadArchive(pack.path);
    for (const std::string& name : pack.names) {
        vfs::FileData out;
        archive.GetFileByName(name, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void Uncompress(const Pack& pack)
{
    std::vector<uint8_t> dir(pack.directorySize);
    // uncompress takes the buffer's capacity in this variable and overwrites it with the length
    // produced, so it is set again for each call.
    uLongf n = dir.size();
    uncompress(dir.data(), &n, pack.directory.data(), static_cast<uLong>(pack.directory.size()));
    benchmark::DoNotOptimize(dir.data());
    for (size_t i = 0; i < pack.packed.size(); ++i) {
        // A zlib stream does not record its unpacked size, so the size saved from the archive has
        // to supply it.
        std::vector<uint8_t> out(pack.sizes[i]);
        uLongf length = out.size();
        uncompress(out.data(), &length, pack.packed[i].data(), static_cast<uLong>(pack.packed[i].size()));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ArchiveOpenAndReadAll(benchmark::State& state)
{
    const Pack& pack = GetPack();
    for (auto _ : state) ReadArchive(pack);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ArchiveOpenAndReadAll)->Unit(benchmark::kMicrosecond);

void BM_PlainUncompress(benchmark::State& state)
{
    const Pack& pack = GetPack();
    for (auto _ : state) Uncompress(pack);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainUncompress)->Unit(benchmark::kMicrosecond);

// Each iteration times both sides; the iteration time is the archive's, and "ratio" is the
// archive's total time over plain zlib's.
void BM_ArchiveAgainstUncompress(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Fetched before the loop so that building the pack is not timed.
    const Pack& pack = GetPack();
    double archiveSeconds = 0, zlibSeconds = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        ReadArchive(pack);
        const auto b = Clock::now();
        Uncompress(pack);
        const auto c = Clock::now();
        const double archive = std::chrono::duration<double>(b - a).count();
        archiveSeconds += archive;
        zlibSeconds += std::chrono::duration<double>(c - b).count();
        // With manual time the library picks its iteration count from the archive's share alone,
        // so the run lasts longer than the reported time suggests.
        state.SetIterationTime(archive);
    }
    state.counters["archive_us"] = benchmark::Counter(archiveSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["zlib_us"] = benchmark::Counter(zlibSeconds * 1e6, benchmark::Counter::kAvgIterations);
    // Totals are divided rather than per-iteration ratios averaged: 30 ms against 20 ms gives 1.5.
    state.counters["ratio"] = zlibSeconds > 0 ? archiveSeconds / zlibSeconds : 0;
}
BENCHMARK(BM_ArchiveAgainstUncompress)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
