// Feeds arbitrary bytes to the hit-mask cache as a mask archive: registering it, and filling
// masks from every entry, both of the entry's own size and of sizes it does not match.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/archive.h"
#include "core/log.h"
#include "fuzz_setup.h"
#include "graphics/alpha_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size > UINT32_MAX) return 0;

    auto archive = std::make_unique<AlphaMaskCache::MaskArchive>();
    if (!archive->archive.LoadArchiveFromMemory("precache/mask_fz.bin", data, static_cast<uint32_t>(size))) return 0;
    // Each entry may inflate to many times its stored size: a few are enough.
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (const auto* entry : archive->archive.GetEntries()) {
        if (entries.size() == 16) break;
        entries.emplace_back(entry->name, entry->unpackedSize);
    }

    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    cache.AddArchive("fz", std::move(archive), "fuzz");
    for (const auto& [name, unpacked] : entries) {
        // Entries are looked up by a picture's base name in the folder "fz".
        const std::string picture = "fz/" + name + ".png";
        const int32_t widths[] = {unpacked <= (1u << 20) ? static_cast<int32_t>(unpacked) * 8 : 0, 3, 1};
        for (int32_t w : widths) {
            AlphaMask* mask = cache.Acquire(w, 1);
            if (!mask) continue;
            if (cache.LoadFromArchive(mask, picture)) {
                int32_t opaque = 0;
                for (int32_t x = -1; x <= w; x += 1 + w / 64) opaque += mask->TestPixel(x, 0) ? 1 : 0;
                (void)opaque;
            }
            AlphaMaskCache::ReleaseMask(&mask);
        }
    }
    AlphaMaskCache::ResetForTests();
    return 0;
}
