// File names from data: whatever the bytes, a loose-file path never leaves the data folder,
// and the pack key form keeps at most one folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/vfs.h"

namespace {

const char* const kRoot = "/zel-fuzz/data";

bool StaysInside(const std::string& path)
{
    const std::string prefix = std::string(kRoot) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return false;
    size_t start = prefix.size();
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return path.find('\\') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        // Refusals are logged; with no log file they would pile up in memory.
        for (int l = 0; l < util::Logger::kLevelCount; ++l) util::Logger::GetInstance().SetLevelFlags(l, util::Logger::kOff);
        vfs::VFS::GetInstance().SetDataRoot(kRoot);
        return true;
    }();
    (void)quiet;

    const std::string name(reinterpret_cast<const char*>(data), size);
    std::string diskPath;
    if (vfs::VFS::GetInstance().ResolveDataPath(name, diskPath) && !StaysInside(diskPath)) std::abort();

    const std::string lower = vfs::VFS::LowerCaseName(name);
    if (lower.size() != name.size()) std::abort();

    std::string reduced = name;
    vfs::VFS::NormalizePath(reduced);
    if (reduced.find_first_of("/\\") != reduced.find_last_of("/\\")) std::abort();
    return 0;
}
