// Sprite caches come from the data folder: the reader must check the whole file before it
// touches the set, and what it accepts must write back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_setup.h"
#include "ui/sprite_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    ui::SpriteSet& set = ui::SpriteSet::Instance();
    set.Clear();  // each input starts from an empty set (a good cache replaces it anyway)
    const size_t countBefore = set.GetCount();
    const uint32_t generationBefore = set.GetGeneration();
    if (!set.LoadCacheFromMemory(data, size)) {
        // Refused: the set is as it was.
        if (set.GetCount() != countBefore || set.GetGeneration() != generationBefore) std::abort();
        return 0;
    }
    if (size < 12 || set.GetCount() > (size - 12) / ui::SpriteInstance::kRecordSize) std::abort();
    for (const auto& entry : set) {
        const ui::SpriteInstance* s = entry.second;
        if (s->frameCount < 1 || s->columns < 1 || s->rows < 1 || s->users != 0 || s->image) std::abort();
        if (!std::memchr(s->name, 0, sizeof(s->name)) || !std::memchr(s->imageFile, 0, sizeof(s->imageFile))) {
            std::abort();
        }
        if (set.Peek(s->name) != s) std::abort();
        uint32_t loops = 0;
        float time = 0.0f;
        s->Advance(loops, time, 0.25f, true);
    }
    // What was accepted writes back and reads again to the same bytes.
    const std::vector<uint8_t> written = set.BuildCache();
    if (!set.LoadCacheFromMemory(written.data(), written.size())) std::abort();
    if (set.BuildCache() != written) std::abort();
    return 0;
}
