// Hit masks: one bit per texel of a surface's texture, set where the texel is opaque, so that
// clickable pictures are hit-tested against their shape. Masks come from the texture's pixels
// or from precomputed mask archives ("precache/mask_<id>.bin"), and are recycled by exact size
// through the process-wide AlphaMaskCache. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/named_set.h"

class Surface;
class AlphaMaskCache;

namespace gfx {
struct DecodedImage;
}

class AlphaMask {
public:
    // A cleared mask of width x height texels; no bits when either side is below 1 or the
    // size does not fit.
    AlphaMask(AlphaMaskCache* owner, int32_t w, int32_t h);
    // Leaves its cache's lists (unless the cache is the one deleting it).
    ~AlphaMask();
    AlphaMask(const AlphaMask&) = delete;
    AlphaMask& operator=(const AlphaMask&) = delete;

    // Copies min(n, byte size) bytes; a different n logs a warning.
    void SetMask(const uint8_t* bytes, int32_t n);
    // Bit x + y * width; false outside the mask or without bits.
    bool TestPixel(int32_t x, int32_t y) const;
    void Clear();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetByteSize() const { return byteSize; }
    const uint8_t* GetBits() const { return bits.get(); }
    bool IsStale() const { return stale; }

    AlphaMaskCache* cache = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t byteSize = 0;
    // Bit (y * width + x) is bit (index % 8) of byte (index / 8), least significant first.
    std::unique_ptr<uint8_t[]> bits;
    // Set when the device was reset; the owner rebuilds the mask.
    bool stale = false;
};

class AlphaMaskCache {
public:
    struct MaskArchive {
        std::string folderId;
        vfs::Archive archive;
    };

    static constexpr uint32_t kDefaultBudget = 256000;

    static AlphaMaskCache& GetInstance();
    // Whether the process-wide cache exists right now (masks ask before touching theirs).
    static bool Exists();
    // Tests only: deletes the cache (its free masks and archives); the next use makes a new one.
    // Masks still handed out survive, detached from it.
    static void ResetForTests();

    AlphaMaskCache();
    ~AlphaMaskCache();
    AlphaMaskCache(const AlphaMaskCache&) = delete;
    AlphaMaskCache& operator=(const AlphaMaskCache&) = delete;

    // A cleared mask of exactly w x h, reused from the free list when one fits; null when a side
    // is below 1.
    AlphaMask* Acquire(int32_t w, int32_t h);
    // Fills the mask from the archive of the surface's folder; true when it did.
    bool LoadFromArchive(AlphaMask* mask, const Surface* surface);
    // The same by resource name ("ui/button.png": folder id "ui", entry "button").
    bool LoadFromArchive(AlphaMask* mask, const std::string& resourceName);
    // From the used list to the end of the free list.
    void Recycle(AlphaMask* mask);
    // Gives a mask back (recycled while its cache exists, deleted otherwise); *mask becomes null.
    static void ReleaseMask(AlphaMask** mask);

    // name: an id (no "/", "\" or ".") for "precache/mask_<id>.bin", or a file path, which
    // needs a folder id. Relative paths are read under the file system's data folder.
    void LoadCache(const std::string& name, const std::string& folderId);
    // Every "precache/mask_<id>.bin" on disk, each under its id.
    void LoadAll();
    // Registers an opened archive under key; false (with a warning) when the key is taken.
    bool AddArchive(const std::string& key, std::unique_ptr<MaskArchive> archive, const std::string& file);
    bool HasArchive(const std::string& folderId) const { return archives_.Contains(folderId); }
    size_t GetArchiveCount() const { return archives_.GetCount(); }

    void MarkAllStale();
    // Byte sums count masks with bits only.
    void GetStats(uint32_t& usedBytes, uint32_t& usedCount, uint32_t& freeBytes, uint32_t& freeCount) const;
    // Deletes every free mask, and every used one when asked.
    void Shutdown(bool deleteUsed);

    uint32_t GetBudget() const { return budget_; }
    void SetBudget(uint32_t bytes) { budget_ = bytes; }
    bool IsClearing() const { return clearing_; }
    const std::vector<AlphaMask*>& GetFreeList() const { return free_; }
    const std::vector<AlphaMask*>& GetUsedList() const { return used_; }

private:
    friend class AlphaMask;

    void TrimFreeList();
    // Deletes a mask with the clearing flag raised, so it does not look for itself.
    void DeleteMask(AlphaMask* mask);
    void Forget(AlphaMask* mask);

    std::vector<AlphaMask*> free_;
    std::vector<AlphaMask*> used_;
    uint32_t budget_ = kDefaultBudget;
    bool clearing_ = false;
    num::NamedSet<MaskArchive*> archives_;
};

namespace gfx {

// A surface's hit mask: a mask of the texture's size from the cache, filled from a mask archive
// when one holds the picture, otherwise from the texture's alpha. Null (the mask given back)
// when the surface has no texture or its pixels carry no alpha.
AlphaMask* BuildSurfaceAlphaMask(Surface& surface);

// The mask bits a surface made from this decoded file would have, computed on the CPU: the
// texture is the picture padded to powers of two (top-left), and only files whose pixels carry
// alpha (32-bit ARGB and DXT5) give bits. False otherwise, or for compressed levels.
bool AlphaBitsFromImage(const DecodedImage& image, std::vector<uint8_t>& bits, uint32_t& textureWidth,
                        uint32_t& textureHeight);

// Bits of an RGBA picture (rows top-down) placed in the top-left corner of a textureWidth x
// textureHeight texture: set where alpha is above 1.
void AlphaBitsFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t textureWidth,
                       uint32_t textureHeight, std::vector<uint8_t>& bits);

} // namespace gfx
