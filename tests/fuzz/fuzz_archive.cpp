// Feeds arbitrary bytes to the pack archive reader: loading, lookups under every caching
// policy, the listings, and bytes kept after the archive is gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/file_io.h"
#include "core/log.h"
#include "fuzz_setup.h"

namespace {

uint8_t Touch(const vfs::FileData& file)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < file.size; i += 61) sum = static_cast<uint8_t>(sum + file.data[i]);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size > UINT32_MAX) return 0;

    vfs::FileData kept;
    {
        vfs::Archive archive;
        if (!archive.LoadArchiveFromMemory("fuzz.arc", data, static_cast<uint32_t>(size))) return 0;

        std::vector<std::string> names;
        archive.FindFiles(names, "fonts", "ttf");
        archive.CollectFiles(names, "a", "lua;png|");

        // Each entry may inflate to 1032 times its stored size: a few entries are enough.
        std::vector<uint32_t> keys;
        for (const auto* entry : archive.GetEntries()) {
            if (keys.size() == 16) break;
            keys.push_back(archive.KeyOf(entry->name));
        }
        static const bool policies[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
        for (const auto& policy : policies) {
            vfs::Archive::KeepCached = policy[0];
            vfs::Archive::CopyOnGet = policy[1];
            for (uint32_t key : keys) {
                vfs::FileData out;
                if (archive.GetFile(key, out)) Touch(out);
            }
        }
        vfs::Archive::CopyOnGet = false;
        if (!keys.empty()) archive.GetFile(keys.front(), kept);
        vfs::Archive::ResetPolicyForTests();
        uint32_t count = 0, bytes = 0;
        archive.AddCacheStats(count, bytes);
    }
    Touch(kept);
    return 0;
}
