// The pack archive's directory is compressed, so mutated packs rarely get past its inflate.
// This target builds a valid pack around the fuzzer's bytes instead and reads every entry:
//   bytes 0-1   length L of the entries area (little-endian, cut to what follows)
//   next L      the entries area, placed right after the 36-byte header (file offset 36)
//   the rest    the inflated directory: one entry per 276 bytes, the last one zero-padded
// The directory is deflated and appended after the entries area, and the header is filled in
// to match, so every input reaches the directory's reader.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/file_io.h"
#include "core/log.h"
#include "fuzz_setup.h"

namespace {

// Entries may claim up to 1032 times their stored size; this caps what one input inflates.
constexpr uint64_t kInflateBudget = 16u << 20;

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool BuildPack(const uint8_t* data, size_t size, std::vector<uint8_t>& pack, uint32_t& count)
{
    if (size < 2) return false;
    size_t areaLength = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    if (areaLength > size) areaLength = size;

    std::vector<uint8_t> directory(data + areaLength, data + size);
    count = static_cast<uint32_t>((directory.size() + vfs::Archive::kEntrySize - 1) / vfs::Archive::kEntrySize);
    directory.resize(static_cast<size_t>(count) * vfs::Archive::kEntrySize, 0);

    uLongf packedSize = compressBound(static_cast<uLong>(directory.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, directory.data(), static_cast<uLong>(directory.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return false;
    }
    pack.assign(vfs::Archive::kHeaderSize, 0);
    pack.insert(pack.end(), data, data + areaLength);
    const uint32_t dirOffset = static_cast<uint32_t>(pack.size());
    pack.insert(pack.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    PutWord(pack, 0, vfs::Archive::kMagic);
    PutWord(pack, 4, vfs::Archive::kVersion);
    PutWord(pack, 8, count);
    PutWord(pack, 12, dirOffset);
    PutWord(pack, 16, static_cast<uint32_t>(packedSize));
    PutWord(pack, 20, static_cast<uint32_t>(directory.size()));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size > (1u << 20)) return 0;

    std::vector<uint8_t> pack;
    uint32_t count = 0;
    if (!BuildPack(data, size, pack, count)) return 0;

    vfs::Archive archive;
    // A well-formed directory that fails to load may only do so for an entry's fields.
    if (!archive.LoadArchiveFromMemory("fuzz.arc", pack.data(), static_cast<uint32_t>(pack.size()))) return 0;
    if (archive.GetCount() > count) __builtin_trap();

    std::vector<std::string> names;
    archive.FindFiles(names, "fonts", "ttf");
    archive.CollectFiles(names, ".", "lua;png|");

    uint64_t budget = kInflateBudget;
    for (const auto* entry : archive.GetEntries()) {
        if (entry->name.size() > vfs::Archive::kNameSize) __builtin_trap();
        const uint32_t claimed = entry->unpackedSize;
        if (claimed > budget) continue;
        budget -= claimed;
        vfs::FileData out;
        if (!archive.GetFile(archive.KeyOf(entry->name), out)) continue;
        if (out.size > claimed || (out.size > 0 && !out.data)) __builtin_trap();
        uint8_t sum = 0;
        for (uint32_t i = 0; i < out.size; i += 61) sum = static_cast<uint8_t>(sum + out.data[i]);
        (void)sum;
    }
    uint32_t cachedCount = 0, cachedBytes = 0;
    archive.AddCacheStats(cachedCount, cachedBytes);
    if (cachedCount > archive.GetCount()) __builtin_trap();
    return 0;
}
