// Keyword blocks come from save files: any bytes must load or fail cleanly, and whatever
// loads must save and load again to the same sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/file_io.h"
#include "core/keywords.h"

namespace {

struct Layout : Keywords::ProfileSource {
    bool oldLayout = true;
    bool perProfile = false;
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return perProfile; }
    bool ReadsOldKeywordLayout() const override { return oldLayout; }
};

std::string Dump(const Keywords& kw)
{
    std::string all;
    std::string part;
    kw.Export(part, -1, true);
    all += part + "|";
    for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) {
        kw.Export(part, slot, true);
        all += part + "|";
    }
    return all;
}

} // namespace

// Input: byte 0 = options (bit 0 old layout, bit 1 clamp negatives off, bits 2..4 the slot of a
// per-profile block), the rest = the block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Layout layout;
    layout.oldLayout = (data[0] & 1) != 0;
    layout.perProfile = !layout.oldLayout;
    const bool clamp = (data[0] & 2) == 0;
    const int32_t slot = (data[0] >> 2) % Keywords::kProfileSlots;
    Keywords::SetProfileSource(&layout);

    vfs::FileData stream;
    stream.Assign(data + 1, static_cast<uint32_t>(size - 1));
    Keywords kw(clamp);
    bool ok = kw.LoadBinary(stream);
    if (ok && !layout.oldLayout) ok = kw.LoadBinaryLocal(stream, slot);
    if (stream.position > stream.size) std::abort();

    if (ok) {
        util::MemoryFile file;
        file.Open();
        if (!kw.SaveBinary(file)) std::abort();
        if (!layout.oldLayout) {
            for (int32_t i = 0; i < Keywords::kProfileSlots; ++i) {
                if (!kw.SaveBinaryLocal(file, i)) std::abort();
            }
        }
        vfs::FileData again;
        again.Assign(file.GetBuffer(), file.GetSize());
        Keywords back(clamp);
        bool reloaded = back.LoadBinary(again);
        for (int32_t i = 0; reloaded && !layout.oldLayout && i < Keywords::kProfileSlots; ++i) {
            reloaded = back.LoadBinaryLocal(again, i);
        }
        if (!reloaded || Dump(back) != Dump(kw)) std::abort();
    }
    Keywords::SetProfileSource(nullptr);
    return 0;
}
