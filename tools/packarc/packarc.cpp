// packarc: writes and lists the engine's pack archives.
//   packarc create out.arc <folder>   packs every file under the folder
//   packarc list in.arc               lists the entries the engine will see
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/archive.h"
#include "core/log.h"

namespace {

int Usage()
{
    std::fputs("usage: packarc create <out.arc> <folder>\n"
               "       packarc list <in.arc>\n",
               stderr);
    return 2;
}

// Errors and warnings straight to stderr, without source prefixes; the rest stays quiet.
void QuietLog()
{
    util::Logger& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
    for (int level : {util::Logger::MSG_BADDATA, util::Logger::MSG_FATAL, util::Logger::MSG_ERROR,
                      util::Logger::MSG_WARNING}) {
        log.SetLevelFlags(level, util::Logger::kToDebugger);
    }
    log.decorate = false;
    log.Init("/dev/null", true);
}

// True when path lies inside folder (the pack would end up packing itself).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto f = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

int Create(const std::string& out, const std::string& folder)
{
    if (IsInside(out, folder)) {
        std::fprintf(stderr, "packarc: write %s outside the folder it packs\n", out.c_str());
        return 1;
    }
    vfs::ArchiveWriter writer;
    if (!writer.AddFolder(folder)) return 1;
    if (!writer.WriteToFile(out)) return 1;
    std::printf("%s: %u entries\n", out.c_str(), writer.GetCount());
    return 0;
}

int List(const std::string& path)
{
    vfs::Archive archive;
    if (!archive.LoadArchive(path)) return 1;
    std::vector<const vfs::Archive::FileEntry*> entries = archive.GetEntries();
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->name < b->name; });
    uint64_t packed = 0, unpacked = 0;
    for (const auto* e : entries) {
        const bool z = (e->flags & vfs::Archive::kFlagCompressed) != 0;
        std::printf("%10u %10u %-6s %s\n", e->unpackedSize, e->storedSize, z ? "zlib" : "stored",
                    e->name.c_str());
        packed += e->storedSize;
        unpacked += e->unpackedSize;
    }
    std::printf("%zu entries, %llu bytes, %llu stored\n", entries.size(),
                static_cast<unsigned long long>(unpacked), static_cast<unsigned long long>(packed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QuietLog();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "create" && argc == 4) return Create(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    return Usage();
}
