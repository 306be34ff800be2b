// Loose-file lookups in a folder of 2,000 pictures: an exact hit, a name that differs only in
// case, and a miss (the ".dds" tried before every picture).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/vfs.h"

namespace {

constexpr int kFiles = 2000;

struct Folder {
    std::string root;

    Folder()
    {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        std::filesystem::create_directories(root + "/images");
        for (int i = 0; i < kFiles; ++i) {
            std::FILE* f = std::fopen((root + "/images/picture" + std::to_string(i) + ".png").c_str(), "wb");
            if (!f) std::abort();
            std::fputs("png", f);
            std::fclose(f);
        }
        // A folder that has not changed for a while, as installed data is.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, (root + "/images").c_str(), old, 0);
        vfs::VFS::GetInstance().SetDataRoot(root);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Folder& Data()
{
    static Folder folder;
    return folder;
}

void BM_ExactHit(benchmark::State& state)
{
    Data();
    vfs::FileData f;
    for (auto _ : state) benchmark::DoNotOptimize(vfs::VFS::GetInstance().GetFile("images/picture1000.png", f));
}
BENCHMARK(BM_ExactHit);

void BM_CaseMismatchHit(benchmark::State& state)
{
    Data();
    for (auto _ : state) benchmark::DoNotOptimize(vfs::VFS::GetInstance().FileExists("Images/Picture1000.PNG"));
}
BENCHMARK(BM_CaseMismatchHit);

void BM_Miss(benchmark::State& state)
{
    Data();
    for (auto _ : state) benchmark::DoNotOptimize(vfs::VFS::GetInstance().FileExists("images/picture1000.dds"));
}
BENCHMARK(BM_Miss);

} // namespace
