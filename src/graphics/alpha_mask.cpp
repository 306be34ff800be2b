/*
 * Keeps one-bit-per-texel opacity masks for hit tests and recycles them, since masks of the same
 * size are asked for again and again. BuildSurfaceAlphaMask is the main path: it takes a mask from
 * the cache, fills it from a precomputed archive or else from the texture's alpha, and gives it
 * back if neither works. The cache tracks masks by raw pointer in a used and a free list, while
 * each mask points back at its cache. That back pointer, the count of live caches and the clearing
 * flag together decide whether a dying mask may touch the lists. Nothing here locks, so one thread
 * must own all of it.
 */
#include "graphics/alpha_mask.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/background_loader.h"
#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/vfs.h"
#include "graphics/image_decoders.h"
#include "graphics/surface.h"

namespace {

// Made on first use by GetInstance. At exit the count below is still readable after this pointer
// is destroyed, because a plain int has no destructor.
std::unique_ptr<AlphaMaskCache> g_instance;
// Caches alive right now; masks look here before touching theirs.
int g_liveCaches = 0;

uint32_t BytesOf(const AlphaMask* mask)
{
    return mask->bits ? static_cast<uint32_t>(mask->byteSize) : 0u;
}

bool Erase(std::vector<AlphaMask*>& list, AlphaMask* mask)
{
    auto it = std::find(list.begin(), list.end(), mask);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// A data name as a disk path under the file system's data folder, matched without regard to
// case when the exact name does not exist. Empty when there is no such file, or when a link
// would lead out of the data folder.
std::string FindDataFile(const std::string& name)
{
    return vfs::VFS::GetInstance().FindDataFile(name);
}

// With no data root set, the pattern stays relative as given.
std::string UnderDataRoot(const std::string& pattern)
{
    std::string root = vfs::VFS::GetInstance().GetDataRoot();
    if (root.empty()) return pattern;
    util::EnsureTrailingSlash(root);
    return root + pattern;
}

} // namespace

// ---- AlphaMask ---------------------------------------------------------------------------

AlphaMask::AlphaMask(AlphaMaskCache* owner, int32_t w, int32_t h) : cache(owner)
{
    if (w < 1 || h < 1) return;
    // Rows are not padded to whole bytes: a 10 x 3 mask is 30 bits, and (30 + 7) / 8 gives 4
    // bytes. The 64-bit product cannot overflow for two 32-bit sides.
    const int64_t bytes = (static_cast<int64_t>(w) * h + 7) / 8;
    if (bytes > INT32_MAX) return;
    // The trailing () zeroes the bits. The sizes are set only after the allocation succeeds, so a
    // mask without bits reports 0 x 0 and 0 bytes.
    bits.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    if (!bits) return;
    width = w;
    height = h;
    byteSize = static_cast<int32_t>(bytes);
}

AlphaMask::~AlphaMask()
{
    // The order matters: a detached mask has a null cache, and clearing_ may be read only while a
    // cache is alive. With clearing_ raised, the deleting code has already taken the mask off its
    // list.
    if (cache && AlphaMaskCache::Exists() && !cache->clearing_) cache->Forget(this);
}

void AlphaMask::SetMask(const uint8_t* bytes, int32_t n)
{
    if (n != byteSize) LOG_MSG(MSG_WARNING) << "SetMask: Passed buffer size is not what is expected";
    if (!bits || !bytes || n <= 0) return;
    // A shorter buffer overwrites only the front; the bytes after it keep their old bits.
    std::memcpy(bits.get(), bytes, static_cast<size_t>(std::min(n, byteSize)));
}

bool AlphaMask::TestPixel(int32_t x, int32_t y) const
{
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return false;
    // For a width of 10, texel (3, 2) is index 23, which is bit 7 of byte 2.
    const int64_t index = static_cast<int64_t>(y) * width + x;
    return ((bits[static_cast<size_t>(index / 8)] >> (index % 8)) & 1u) != 0;
}

void AlphaMask::Clear()
{
    if (bits) std::memset(bits.get(), 0, static_cast<size_t>(byteSize));
}

// ---- AlphaMaskCache ----------------------------------------------------------------------

AlphaMaskCache& AlphaMaskCache::GetInstance()
{
    if (!g_instance) g_instance = std::make_unique<AlphaMaskCache>();
    return *g_instance;
}

bool AlphaMaskCache::Exists()
{
    return g_liveCaches > 0;
}

void AlphaMaskCache::ResetForTests()
{
    g_instance.reset();
}

AlphaMaskCache::AlphaMaskCache()
{
    // The set owns the archives it holds, which is why AddArchive lets go of its pointer once the
    // set has accepted it.
    archives_.SetOwnsEntries(true);
    archives_.SetCaseInsensitive(true);
    ++g_liveCaches;
}

AlphaMaskCache::~AlphaMaskCache()
{
    // Only the free masks are deleted here. The used ones belong to their holders until released,
    // so they are detached below instead.
    Shutdown(false);
    // Masks still handed out outlive the cache: they must not reach back into it.
    for (AlphaMask* mask : used_) mask->cache = nullptr;
    used_.clear();
    --g_liveCaches;
}

// Looks for a free mask of exactly the same sides before allocating. The result stays on the used
// list until ReleaseMask or Recycle takes it back.
AlphaMask* AlphaMaskCache::Acquire(int32_t w, int32_t h)
{
    if (w < 1 || h < 1) return nullptr;
    AlphaMask* mask = nullptr;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if ((*it)->width == w && (*it)->height == h) {
            mask = *it;
            free_.erase(it);
            // Recycle leaves the old picture's bits in place, so they have to be wiped before the
            // mask is handed out again.
            mask->Clear();
            mask->stale = false;
            break;
        }
    }
    if (!mask) {
        mask = new AlphaMask(this, w, h);
        if (!mask->bits) {
            LOG_MSG(MSG_ERROR) << "AlphaMaskCache: cannot make a mask of " << w << " x " << h;
            // The failed mask is on neither list yet, so it can be deleted without any list
            // clean-up.
            DeleteMask(mask);
            return nullptr;
        }
    }
    mask->cache = this;
    used_.push_back(mask);
    // Runs after the push so that the new mask counts towards the total. Trimming removes free
    // masks only, so the one being returned stays.
    TrimFreeList();
    return mask;
}

void AlphaMaskCache::TrimFreeList()
{
    // A budget of 0 means no limit, and fewer than three free masks are kept whatever they weigh.
    if (budget_ == 0 || free_.size() < 3) return;
    uint64_t total = 0;
    // Used masks count too, so when they alone exceed the budget the whole free list is dropped.
    for (const AlphaMask* mask : used_) total += BytesOf(mask);
    for (const AlphaMask* mask : free_) total += BytesOf(mask);
    if (total <= budget_) return;

    std::stable_sort(free_.begin(), free_.end(),
                     [](const AlphaMask* a, const AlphaMask* b) { return a->byteSize < b->byteSize; });
    // Largest first, then smallest, and so on from both ends.
    bool fromEnd = true;
    // With 400 bytes in use, free masks of 100, 200, 500 and 800 and a budget of 1000, the total
    // of 2000 falls to 1200, 1100 and then 600 as 800, 100 and 500 go; the 200 stays.
    while (total > budget_ && !free_.empty()) {
        AlphaMask* mask;
        if (fromEnd) {
            mask = free_.back();
            free_.pop_back();
        } else {
            mask = free_.front();
            free_.erase(free_.begin());
        }
        total -= BytesOf(mask);
        DeleteMask(mask);
        fromEnd = !fromEnd;
    }
}

void AlphaMaskCache::DeleteMask(AlphaMask* mask)
{
    // The former value is put back rather than false, so a caller that had already raised the flag
    // keeps it raised. The mask must be off both lists before this call, because its destructor
    // will not remove it.
    const bool was = clearing_;
    clearing_ = true;
    delete mask;
    clearing_ = was;
}

// Called from the mask's destructor, when someone deletes a mask directly instead of releasing it.
// A list that does not hold the mask is left unchanged.
void AlphaMaskCache::Forget(AlphaMask* mask)
{
    Erase(used_, mask);
    Erase(free_, mask);
}

void AlphaMaskCache::Recycle(AlphaMask* mask)
{
    if (!mask) return;
    // A mask that is already free is ignored, otherwise a second release would list it twice and
    // two callers could get the same mask. One found on neither list is adopted as free.
    if (!Erase(used_, mask) && std::find(free_.begin(), free_.end(), mask) != free_.end()) return;
    mask->cache = this;
    free_.push_back(mask);
}

void AlphaMaskCache::ReleaseMask(AlphaMask** mask)
{
    if (!mask || !*mask) return;
    AlphaMask* m = *mask;
    *mask = nullptr;
    // A mask that outlived its cache has a null back pointer and falls through to the plain
    // delete.
    if (Exists() && m->cache) {
        m->cache->Recycle(m);
        return;
    }
    delete m;
}

bool AlphaMaskCache::LoadFromArchive(AlphaMask* mask, const Surface* surface)
{
    if (!mask || !surface) return false;
    return LoadFromArchive(mask, surface->GetName());
}

bool AlphaMaskCache::LoadFromArchive(AlphaMask* mask, const std::string& resourceName)
{
    if (!mask || !mask->bits || archives_.IsEmpty()) return false;
    // Archives are keyed by folder, so the folder part picks the archive and the base name picks
    // the entry inside it.
    MaskArchive* archive = archives_.Find(util::GetFolder(resourceName));
    if (!archive) return false;

    vfs::BackgroundLoader& loader = vfs::BackgroundLoader::GetInstance();
    // Background loading is held off only while the archive is read. No return lies between the
    // two calls, so each pause is followed by its resume.
    loader.PauseForForeground(true);
    vfs::FileData entry;
    const bool found = archive->archive.GetFileByName(util::GetBaseName(resourceName), entry);
    loader.PauseForForeground(false);

    // An entry made for another texture size is no use for this one.
    if (!found || !entry.data || entry.size != static_cast<uint32_t>(mask->byteSize)) return false;
    mask->SetMask(entry.data, mask->byteSize);
    return true;
}

void AlphaMaskCache::LoadCache(const std::string& name, const std::string& folderId)
{
    std::string file, key;
    // A bare id such as "ui" becomes "precache/mask_ui.bin" under the key "ui", unless a folder id
    // overrides the key. A name with a slash, backslash or dot is taken as a path and is ignored
    // without a folder id, as there would be no key.
    if (name.find_first_of("/\\.") == std::string::npos) {
        file = "precache/mask_" + name + ".bin";
        key = folderId.empty() ? name : folderId;
    } else {
        if (folderId.empty()) return;
        file = name;
        key = folderId;
    }
    // Checked before the file is opened, so the first archive for a key wins and a duplicate costs
    // no read.
    if (archives_.Contains(key)) {
        LOG_MSG(MSG_WARNING) << "Duplicate alphamaskcache bin file for folder id " << key;
        return;
    }
    // A missing file is normal: the masks then come from the textures.
    const std::string path = FindDataFile(file);
    if (path.empty()) return;
    auto archive = std::make_unique<MaskArchive>();
    archive->folderId = key;
    if (!archive->archive.LoadArchive(path)) return;
    AddArchive(key, std::move(archive), file);
}

bool AlphaMaskCache::AddArchive(const std::string& key, std::unique_ptr<MaskArchive> archive, const std::string& file)
{
    if (!archive) return false;
    if (archives_.Contains(key)) {
        LOG_MSG(MSG_WARNING) << "Duplicate alphamaskcache bin file for folder id " << key;
        return false;
    }
    archive->folderId = key;
    // Ownership passes only when Add succeeds; on failure the unique_ptr still holds the archive
    // and deletes it.
    if (!archives_.Add(key, archive.get())) return false;
    archive.release();
    LOG_MSG(MSG_COMMENT) << "Loaded precached mask file " << file;
    return true;
}

void AlphaMaskCache::LoadAll()
{
    num::FileList files;
    files.Scan(UnderDataRoot("precache/mask_*.bin"));
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const std::string base = files.GetFileName(i);
        // The prefix "mask_" is 5 characters, so a name no longer than that has no id. "mask_ui"
        // leaves "ui", which LoadCache uses as both file id and key.
        if (base.size() <= 5) continue;
        LoadCache(base.substr(5), std::string());
    }
}

void AlphaMaskCache::MarkAllStale()
{
    // Free masks need no mark, since Acquire resets the flag and clears the bits when it reuses
    // one.
    for (AlphaMask* mask : used_) mask->stale = true;
}

void AlphaMaskCache::GetStats(uint32_t& usedBytes, uint32_t& usedCount, uint32_t& freeBytes, uint32_t& freeCount) const
{
    usedBytes = freeBytes = 0;
    for (const AlphaMask* mask : used_) usedBytes += BytesOf(mask);
    for (const AlphaMask* mask : free_) freeBytes += BytesOf(mask);
    usedCount = static_cast<uint32_t>(used_.size());
    freeCount = static_cast<uint32_t>(free_.size());
}

void AlphaMaskCache::Shutdown(bool deleteUsed)
{
    const bool was = clearing_;
    // Keeps the destructors from calling Forget. The lists are also swapped into locals first, so
    // the members are already empty while masks are being deleted. Archives stay loaded.
    clearing_ = true;
    if (deleteUsed) {
        // After this, pointers handed out by Acquire are dead, so their holders must not use or
        // release them.
        std::vector<AlphaMask*> used;
        used.swap(used_);
        for (AlphaMask* mask : used) delete mask;
    }
    std::vector<AlphaMask*> waiting;
    waiting.swap(free_);
    for (AlphaMask* mask : waiting) delete mask;
    clearing_ = was;
}

// ---- Building masks ----------------------------------------------------------------------

namespace gfx {

AlphaMask* BuildSurfaceAlphaMask(Surface& surface)
{
    // An unloaded surface is loaded on demand. If it is not fully made after that, the caller gets
    // null and can ask again later.
    if (surface.GetLoadState() == res::LOAD_UNLOADED) surface.InitializeResource();
    if (surface.GetLoadState() != res::LOAD_MADE) return nullptr;
    const uint32_t w = surface.GetTextureWidth(), h = surface.GetTextureHeight();
    if (w > static_cast<uint32_t>(INT32_MAX) || h > static_cast<uint32_t>(INT32_MAX)) return nullptr;

    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    // Acquire takes signed sides, hence the range check above; a side of 0 comes back as null.
    AlphaMask* mask = cache.Acquire(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (!mask) return nullptr;
    // The archive goes first because a hit avoids reading the texture's pixels.
    if (cache.LoadFromArchive(mask, &surface)) return mask;

    std::vector<uint8_t> bits;
    if (surface.ReadAlphaBits(bits) && bits.size() == static_cast<size_t>(mask->byteSize)) {
        mask->SetMask(bits.data(), mask->byteSize);
        return mask;
    }
    AlphaMaskCache::ReleaseMask(&mask);
    return nullptr;
}

void AlphaBitsFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t textureWidth,
                       uint32_t textureHeight, std::vector<uint8_t>& bits)
{
    const uint64_t texels = static_cast<uint64_t>(textureWidth) * textureHeight;
    bits.assign(static_cast<size_t>((texels + 7) / 8), 0);
    // Without pixels the result is still a full-sized mask, with no bit set.
    if (!rgba) return;
    const uint32_t rows = std::min(height, textureHeight), cols = std::min(width, textureWidth);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < cols; ++x) {
            // Alpha 1 is still transparent: only values above it count as opaque.
            if (row[static_cast<size_t>(x) * 4 + 3] <= 1) continue;
            // Source rows step by the picture's width but bits by the texture's. In a 3-wide
            // picture on a 4-wide texture, pixel (1, 2) has its alpha at byte 31 and sets index 9,
            // bit 1 of byte 1.
            const uint64_t index = static_cast<uint64_t>(y) * textureWidth + x;
            bits[static_cast<size_t>(index / 8)] |= static_cast<uint8_t>(1u << (index % 8));
        }
    }
}

bool AlphaBitsFromImage(const DecodedImage& image, std::vector<uint8_t>& bits, uint32_t& textureWidth,
                        uint32_t& textureHeight)
{
    // Outputs are reset first, so each false return leaves no bits and a 0 x 0 size.
    bits.clear();
    textureWidth = textureHeight = 0;
    if (image.compressed || image.faces != 1 || image.levels.empty()) return false;
    if (image.format != FORMAT_A8R8G8B8 && image.format != FORMAT_DXT5) return false;
    const ImageLevel& level = image.levels[0];
    // The level must hold 4 bytes for each pixel, as AlphaBitsFromRgba reads that many without
    // checking. The product is taken in 64 bits so that large sides cannot wrap it.
    if (level.width == 0 || level.height == 0 ||
        level.bytes.size() < static_cast<uint64_t>(level.width) * level.height * 4) {
        return false;
    }
    uint32_t w = level.width, h = level.height;
    // Textures are padded to powers of two with the picture in the top-left corner.
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) {
        w = PaddedTextureSide(w);
        h = PaddedTextureSide(h);
    }
    AlphaBitsFromRgba(level.bytes.data(), level.width, level.height, w, h, bits);
    textureWidth = w;
    textureHeight = h;
    return true;
}

} // namespace gfx
