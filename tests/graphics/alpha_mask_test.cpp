/*
 * Checks how one-bit hit masks are built, stored, recycled and looked up. One fixture points the
 * log capture, the mask cache and the VFS data root at a temporary folder, and later tests write
 * mask archives there for the cache to load. Bits reach a mask from literal bytes, from decoded
 * pictures, from archive entries or from a texture read back through OpenGL, and are then read
 * with TestPixel or compared byte by byte. The cache is a singleton, so it is reset around each
 * test, and a mask taken with Acquire goes back through ReleaseMask, which also nulls the caller's
 * pointer.
 */
#include "graphics/alpha_mask.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/math_vector.h"
#include "core/object_edges.h"
#include "core/vfs.h"
#include "fake_surface.h"
#include "gl_context.h"
#include "graphics/gl/gl_surface.h"
#include "graphics/image_decoders.h"
#include "graphics/image_encoders.h"
#include "support/test_support.h"


namespace {

// Bound by reference, so a search sees what has been logged up to that moment and not a copy taken
// at start-up.
std::string& g_alphaMaskLog = testsupport::LogCapture::Text();

class AlphaMaskTest : public ::testing::Test {
protected:
    // The cache and the VFS are process-wide, so state from an earlier test is dropped before the
    // data root moves to this test's folder. Archive names such as precache/mask_ui.bin then
    // resolve inside it.
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        AlphaMaskCache::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        AlphaMaskCache::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // A mask archive at a path under the data folder; entries are name -> bytes.
    void WriteArchive(const std::string& name, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
    {
        // Returns void because the ASSERT macros need that. A failed assertion leaves only this
        // helper, and the calling test goes on.
        vfs::ArchiveWriter writer;
        for (const auto& [entry, bytes] : entries) ASSERT_TRUE(writer.AddEntry(entry, bytes.data(), bytes.size()));
        util::CreateDirectory(dir.File("precache"));
        ASSERT_TRUE(writer.WriteToFile(dir.File(name)));
    }

    // Multiplying by the odd number 37 keeps neighbouring bytes different, and another seed shifts
    // the whole sequence. With seed 1 the bytes run 1, 38, 75, with seed 2 they run 2, 39, 76, so
    // a mask filled from the wrong entry shows up in a comparison.
    static std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
    {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37);
        return bytes;
    }

    // googletest builds a new fixture object for each test, so archives written by one test are
    // not seen by the next.
    testsupport::TempDir dir;
};

// A texel's bit index is y * width + x, held in byte index / 8 at bit index % 8. On the 3 x 3 mask
// texel (1, 2) has index 7, the top bit of byte 0, and (2, 2) has index 8, the lowest bit of byte
// 1. Rows are therefore not aligned to bytes.
TEST_F(AlphaMaskTest, BitsAreRowMajorLeastSignificantFirst)
{
    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    AlphaMask* mask = cache.Acquire(3, 3);
    ASSERT_NE(mask, nullptr);
    // Nine texels need nine bits, which round up to two bytes and leave seven padding bits.
    EXPECT_EQ(mask->byteSize, 2);

    struct Case {
        uint8_t bytes[2];
        int x, y;  // the only texel set
    } cases[] = {
        {{0x01, 0x00}, 0, 0},
        {{0x02, 0x00}, 1, 0},
        {{0x08, 0x00}, 0, 1},  // bit 3: row 1 starts at index 3
        {{0x80, 0x00}, 1, 2},  // bit 7
        {{0x00, 0x01}, 2, 2},  // bit 0 of byte 1
    };
    for (const Case& c : cases) {
        mask->SetMask(c.bytes, 2);
        // The loops run one texel past each side, so negative and too large coordinates must
        // answer false as well.
        for (int y = -1; y <= 3; ++y) {
            for (int x = -1; x <= 3; ++x) {
                EXPECT_EQ(mask->TestPixel(x, y), x == c.x && y == c.y) << x << "," << y;
            }
        }
    }
    // Buffers of the right size must not log the size warning. Checking this now gives meaning to
    // the search for the same warning further down.
    EXPECT_EQ(g_alphaMaskLog.find("SetMask"), std::string::npos);

    // Texels outside the mask stay false even when the padding bits are set.
    const uint8_t all[2] = {0xFF, 0xFF};
    mask->SetMask(all, 2);
    EXPECT_TRUE(mask->TestPixel(2, 2));
    // Without a check on x, (3, 0) would have index 3 and read the set bit of texel (0, 1). In the
    // same way (0, 3) would have index 9, a set padding bit inside the buffer, so a check on the
    // buffer size alone would not be enough.
    EXPECT_FALSE(mask->TestPixel(3, 0));
    EXPECT_FALSE(mask->TestPixel(0, 3));

    // A buffer of the wrong size is reported and copied only as far as both reach.
    const uint8_t longer[3] = {0x00, 0x00, 0xFF};
    mask->SetMask(longer, 3);
    EXPECT_NE(g_alphaMaskLog.find("SetMask: Passed buffer size is not what is expected"), std::string::npos);
    // The first two bytes of the longer buffer are zero and must still be copied, which clears the
    // bit set by the previous call. The third byte has no place in the mask.
    EXPECT_FALSE(mask->TestPixel(2, 2));
    const uint8_t shorter[1] = {0xFF};
    mask->SetMask(shorter, 1);
    EXPECT_TRUE(mask->TestPixel(0, 0));
    // Only byte 0 is supplied this time. Texel (2, 2) lives in byte 1, which the previous call
    // left at zero.
    EXPECT_FALSE(mask->TestPixel(2, 2));

    AlphaMaskCache::ReleaseMask(&mask);
    EXPECT_EQ(mask, nullptr);

    // A mask without area has no bit buffer, so TestPixel has to refuse the coordinates before it
    // reads anything.
    AlphaMask empty(nullptr, 0, 5);
    EXPECT_EQ(empty.GetBits(), nullptr);
    EXPECT_FALSE(empty.TestPixel(0, 0));
}

// Follows alpha from a PNG through the decoder into mask bits. A texel counts as opaque from alpha
// 2 upwards, and both 0 and 1 are transparent. The bits are laid out for the padded texture, not
// for the picture.
TEST_F(AlphaMaskTest, AlphaAboveOneIsOpaqueAndTexturesArePadded)
{
    // 3 x 5 picture: the texture is 4 x 8 with the picture in the top-left corner.
    const uint8_t alphas[] = {0, 1, 2, 255, 128, 1, 0, 3, 2, 1, 0, 0, 200, 1, 2};
    std::vector<uint8_t> rgba(3 * 5 * 4, 0x80);
    // Only the fourth byte of each texel changes. The colour stays at 0x80, so colour cannot
    // explain a difference between texels.
    for (int i = 0; i < 15; ++i) rgba[i * 4 + 3] = alphas[i];

    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(gfx::EncodePng(rgba.data(), 3, 5, true, png, error)) << error;
    gfx::DecodedImage image;
    ASSERT_TRUE(gfx::DecodeImage(png.data(), png.size(), image, error)) << error;

    std::vector<uint8_t> bits;
    uint32_t tw = 0, th = 0;
    ASSERT_TRUE(gfx::AlphaBitsFromImage(image, bits, tw, th));
    EXPECT_EQ(tw, 4u);
    EXPECT_EQ(th, 8u);
    // The padded 4 x 8 texture has 32 texels, one bit each, which makes 4 bytes. The 15 texels of
    // the picture alone would have needed only 2.
    ASSERT_EQ(bits.size(), 4u);

    AlphaMask mask(nullptr, 4, 8);
    mask.SetMask(bits.data(), static_cast<int32_t>(bits.size()));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The range tests come first because they also keep the index inside the alphas array.
            // That index uses the picture's width of 3, while the mask's rows are 4 texels wide.
            // Texel (0, 1) is alphas[3], which is 255, so it is opaque.
            const bool opaque = x < 3 && y < 5 && alphas[y * 3 + x] > 1;
            EXPECT_EQ(mask.TestPixel(x, y), opaque) << x << "," << y;
        }
    }

    // Power-of-two pictures are not padded.
    std::vector<uint8_t> square(4 * 2 * 4, 0xFF);
    gfx::AlphaBitsFromRgba(square.data(), 4, 2, 4, 2, bits);
    // Eight opaque texels give exactly one full byte. The vector still held four bytes from the
    // picture before, so this also shows that old output is replaced.
    EXPECT_EQ(bits, std::vector<uint8_t>{0xFF});

    // Pictures without alpha give no mask.
    std::vector<uint8_t> jpeg;
    // JPEG stores no alpha, so the alpha values in the source array are lost on encoding and the
    // decoded image has none to offer.
    ASSERT_TRUE(gfx::EncodeJpeg(rgba.data(), 3, 5, 90, jpeg, error)) << error;
    ASSERT_TRUE(gfx::DecodeImage(jpeg.data(), jpeg.size(), image, error)) << error;
    EXPECT_FALSE(gfx::AlphaBitsFromImage(image, bits, tw, th));
}

// Follows one 16 x 4 mask from the used list to the free list and back. Reuse depends on width and
// height both matching, not on the byte count.
TEST_F(AlphaMaskTest, MasksAreRecycledByExactSize)
{
    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    EXPECT_EQ(cache.Acquire(0, 4), nullptr);
    EXPECT_EQ(cache.Acquire(4, -1), nullptr);

    AlphaMask* a = cache.Acquire(16, 4);
    ASSERT_NE(a, nullptr);
    const uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    a->SetMask(ones, 8);
    cache.MarkAllStale();
    EXPECT_TRUE(a->stale);
    // ReleaseMask nulls the pointer it is given, so the address is kept here to recognise the same
    // mask when it comes back.
    AlphaMask* keep = a;
    AlphaMaskCache::ReleaseMask(&a);
    EXPECT_EQ(a, nullptr);

    uint32_t usedBytes, usedCount, freeBytes, freeCount;
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount, 0u);
    EXPECT_EQ(freeCount, 1u);
    // 16 x 4 texels are 64 bits, so the waiting mask accounts for 8 bytes.
    EXPECT_EQ(freeBytes, 8u);

    // Same area, other shape: a new mask.
    AlphaMask* other = cache.Acquire(4, 16);
    // 4 x 16 also takes 8 bytes, but its rows are laid out differently, so the waiting mask does
    // not qualify.
    EXPECT_NE(other, keep);
    // Same size: the waiting mask, cleared and no longer stale.
    AlphaMask* again = cache.Acquire(16, 4);
    EXPECT_EQ(again, keep);
    EXPECT_FALSE(again->stale);
    // The mask was filled with ones before its release. Its first and last texels now read false,
    // so Acquire hands out a recycled mask with its bits cleared.
    EXPECT_FALSE(again->TestPixel(0, 0));
    EXPECT_FALSE(again->TestPixel(15, 3));
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount, 2u);
    // Two masks of 8 bytes each are in use, and taking the waiting one has emptied the free list.
    EXPECT_EQ(usedBytes, 16u);
    EXPECT_EQ(freeCount, 0u);

    // A mask deleted by its owner leaves the used list.
    delete other;
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount, 1u);

    AlphaMaskCache::ReleaseMask(&again);
    AlphaMask* nothing = nullptr;
    // A null mask pointer and a null address are both accepted, so callers need no check of their
    // own before releasing.
    AlphaMaskCache::ReleaseMask(&nothing);
    AlphaMaskCache::ReleaseMask(nullptr);

    // Shutdown without deleting used masks keeps them; with it, everything goes.
    AlphaMask* held = cache.Acquire(8, 8);
    // The free list holds the 16 x 4 mask at this point. Shutdown drops it whatever the argument,
    // and the argument decides only about masks still in use.
    cache.Shutdown(false);
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount, 1u);
    EXPECT_EQ(freeCount, 0u);
    // This call deletes the mask that held points to, so held must not be released or read
    // afterwards.
    cache.Shutdown(true);
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount + freeCount, 0u);
    (void)held;
}

// Destroying the cache while a mask is still held clears the mask's back pointer. The holder can
// still release the mask later, and the release must not go through whatever cache happens to be
// the current singleton.
TEST_F(AlphaMaskTest, MasksOutliveTheirCache)
{
    AlphaMask* mask = AlphaMaskCache::GetInstance().Acquire(8, 8);
    ASSERT_NE(mask, nullptr);
    AlphaMaskCache::ResetForTests();
    EXPECT_FALSE(AlphaMaskCache::Exists());
    EXPECT_EQ(mask->cache, nullptr);
    // A new cache must not receive it, nor be touched by it.
    AlphaMaskCache& fresh = AlphaMaskCache::GetInstance();
    // GetInstance creates the cache when there is none, while Exists only asks. That is why Exists
    // was checked before this new instance was requested.
    EXPECT_TRUE(AlphaMaskCache::Exists());
    AlphaMaskCache::ReleaseMask(&mask);
    EXPECT_EQ(mask, nullptr);
    EXPECT_TRUE(fresh.GetFreeList().empty());
}

// Acquire trims the free list when its total exceeds the budget, dropping the largest mask, then
// the smallest, then the largest again until the rest fits. With 400, 100, 300 and 200 bytes and a
// budget of 250, the total of 1000 falls to 600, then 500, then 200, and only the 200-byte mask is
// left. Trimming does not start with fewer than three masks waiting, and a budget of 0 turns it
// off.
TEST_F(AlphaMaskTest, TrimmingDropsTheLargestAndSmallestInTurn)
{
    struct Case {
        const char* what;
        std::vector<int32_t> freeBytes;  // each mask is 8 x bytes texels
        uint32_t budget;
        std::vector<int32_t> left;       // free sizes after acquiring a 1-byte mask, sorted
    } cases[] = {
        {"largest first, then stop", {1000, 2000, 300000}, 256000, {1000, 2000}},
        {"alternating ends", {400, 100, 300, 200}, 250, {200}},
        {"down to nothing", {10, 20, 30}, 1, {}},
        {"within the budget", {1000, 2000, 3000}, 256000, {1000, 2000, 3000}},
        {"fewer than three waiting", {300000, 300000}, 256000, {300000, 300000}},
        {"no budget", {300000, 300000, 300000}, 0, {300000, 300000, 300000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlphaMaskCache::ResetForTests();
        AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
        // Zero switches trimming off while the free list is being built, so the listed sizes are
        // all still there when the real budget is set.
        cache.SetBudget(0);
        std::vector<AlphaMask*> made;
        for (int32_t bytes : c.freeBytes) made.push_back(cache.Acquire(8 * bytes, 1));
        // Releasing starts only after the whole set has been acquired. Otherwise the second
        // 300000-byte request would be served by the first mask, and the list would hold one mask
        // instead of two or three.
        for (AlphaMask*& m : made) AlphaMaskCache::ReleaseMask(&m);
        cache.SetBudget(c.budget);

        // No waiting mask is 8 x 1, so this request cannot be met from the free list. Whatever is
        // missing from the list afterwards was trimmed.
        AlphaMask* fresh = cache.Acquire(8, 1);
        ASSERT_NE(fresh, nullptr);
        std::vector<int32_t> left;
        for (const AlphaMask* m : cache.GetFreeList()) left.push_back(m->byteSize);
        // Only the surviving sizes matter here, not their order in the free list.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        AlphaMaskCache::ReleaseMask(&fresh);
    }
}

// An archive is registered under a folder id, and a picture path is split into folder, which picks
// the archive, and file name without extension, which picks the entry. For ui/button.png those are
// ui and button. Case, slash direction and extension make no difference.
TEST_F(AlphaMaskTest, ArchivesAreFoundByFolderId)
{
    // 16 x 8 texels: 16 bytes.
    const std::vector<uint8_t> button = Pattern(16, 1), icon = Pattern(16, 2);
    // The entry called short is one byte less than a 16 x 8 mask needs, which gives the lookup a
    // name that exists but does not fit.
    WriteArchive("precache/mask_ui.bin", {{"button", button}, {"short", Pattern(15, 3)}});
    WriteArchive("precache/MASK_Shop.BIN", {{"icon", icon}});
    WriteArchive("masks.bin", {{"button", icon}});
    // The id between mask_ and .bin is empty here. If LoadAll took this file, a picture without a
    // folder could find its button entry.
    WriteArchive("precache/mask_.bin", {{"button", icon}});
    testsupport::WriteText(dir.File("precache/mask_broken.bin"), "CRAT but not really an archive");

    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    AlphaMask* mask = cache.Acquire(16, 8);
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(cache.LoadFromArchive(mask, "ui/button.png"));  // nothing loaded yet

    cache.LoadCache("ui", "");
    EXPECT_TRUE(cache.HasArchive("ui"));
    EXPECT_NE(g_alphaMaskLog.find("Loaded precached mask file precache/mask_ui.bin"), std::string::npos);
    // The id is compared without regard to case, so UI is the archive already loaded as ui. The
    // second request is logged and the count stays at one.
    cache.LoadCache("UI", "");
    EXPECT_NE(g_alphaMaskLog.find("Duplicate alphamaskcache bin file for folder id UI"), std::string::npos);
    EXPECT_EQ(cache.GetArchiveCount(), 1u);

    // A path needs a folder id.
    cache.LoadCache("masks.bin", "");
    EXPECT_EQ(cache.GetArchiveCount(), 1u);
    // With an explicit id the first argument is used as a path under the data root, so an archive
    // outside precache can serve the folder menu.
    cache.LoadCache("masks.bin", "menu");
    EXPECT_TRUE(cache.HasArchive("menu"));
    // Missing and broken files are passed over.
    cache.LoadCache("nothing", "");
    EXPECT_EQ(cache.GetArchiveCount(), 2u);

    // Every mask_<id>.bin whose id is not empty, in any case; the broken one is skipped.
    cache.LoadAll();
    EXPECT_TRUE(cache.HasArchive("shop"));
    EXPECT_FALSE(cache.HasArchive(""));
    EXPECT_FALSE(cache.HasArchive("broken"));
    // The three are ui, menu and shop. LoadAll meets ui again without adding it twice, and the
    // archive loaded by path stays registered.
    EXPECT_EQ(cache.GetArchiveCount(), 3u);

    struct Lookup {
        std::string name;
        bool found;
        const std::vector<uint8_t>* bytes;
    } lookups[] = {
        {"ui/button.png", true, &button},
        {"UI\\Button.PNG", true, &button},
        {"shop/icon.tga", true, &icon},
        {"menu/button.dds", true, &icon},
        {"ui/short.png", false, nullptr},    // made for another size
        {"ui/missing.png", false, nullptr},
        {"other/button.png", false, nullptr},
        {"button.png", false, nullptr},       // folder "./"
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        // Clearing first means that the bits compared below come from this lookup and not from the
        // one before.
        mask->Clear();
        EXPECT_EQ(cache.LoadFromArchive(mask, l.name), l.found);
        // For a failed lookup only the return value is checked. The contents of the mask are left
        // open.
        if (!l.found) continue;
        ASSERT_EQ(mask->byteSize, 16);
        EXPECT_EQ(std::vector<uint8_t>(mask->GetBits(), mask->GetBits() + 16), *l.bytes);
    }

    // An entry is only used for a mask of its size.
    AlphaMask* small = cache.Acquire(8, 8);
    // 8 x 8 texels need 8 bytes, and the entry has 16. A size mismatch makes the lookup fail
    // instead of copying a part.
    EXPECT_FALSE(cache.LoadFromArchive(small, "ui/button.png"));
    EXPECT_FALSE(cache.LoadFromArchive(nullptr, "ui/button.png"));
    // The cast names the overload that takes a surface, which must accept null just as the mask
    // argument does.
    EXPECT_FALSE(cache.LoadFromArchive(mask, static_cast<const Surface*>(nullptr)));
    AlphaMaskCache::ReleaseMask(&small);
    AlphaMaskCache::ReleaseMask(&mask);
}

// BuildSurfaceAlphaMask tries the archives for the surface's name first and the texture's pixels
// after that. The fake surface offers no pixels, so success here can only come from the archive.
TEST_F(AlphaMaskTest, SurfacesTakeTheirMaskFromTheArchiveOrGiveItBack)
{
    // A 16 x 16 mask has 256 bits, which is 32 bytes. Any other length would be refused by the
    // archive lookup.
    const std::vector<uint8_t> bits = Pattern(32, 9);
    WriteArchive("precache/mask_ui.bin", {{"button", bits}});
    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    cache.LoadAll();

    FakeSurface button(16, 16);
    button.Load("ui/Button.png");
    AlphaMask* mask = gfx::BuildSurfaceAlphaMask(button);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 16);
    EXPECT_EQ(std::vector<uint8_t>(mask->GetBits(), mask->GetBits() + 32), bits);

    // Not in any archive, and the fake texture has no pixels to read: no mask, nothing held.
    FakeSurface plain(16, 16);
    plain.Load("ui/plain.png");
    EXPECT_EQ(gfx::BuildSurfaceAlphaMask(plain), nullptr);
    uint32_t usedBytes, usedCount, freeBytes, freeCount;
    cache.GetStats(usedBytes, usedCount, freeBytes, freeCount);
    EXPECT_EQ(usedCount, 1u);
    // The one free mask was acquired for the plain surface and handed back when no bits could be
    // found. The one in use is still the button's.
    EXPECT_EQ(freeCount, 1u);

    // A surface that was never made has no texture.
    FakeSurface unloaded(16, 16);
    EXPECT_EQ(gfx::BuildSurfaceAlphaMask(unloaded), nullptr);
    AlphaMaskCache::ReleaseMask(&mask);
}

// A picture on screen hit-tested through its mask.
class MaskShape : public math::ObjectEdgeBase {
public:
    // The mask is kept by reference, so it has to outlive the shape.
    MaskShape(const AlphaMask& mask, math::Vec2 position, math::Vec2 size) : mask_(mask), position_(position), size_(size) {}
    bool HitTest(const math::Vec2& p) override
    {
        // Maps a screen position to texel coordinates. Halfway across a picture 64 texels wide, u
        // is 32, and at the right edge it is 64, which is already outside the mask.
        const float u = (p.x - position_.x) / size_.x * static_cast<float>(mask_.width);
        const float v = (p.y - position_.y) / size_.y * static_cast<float>(mask_.height);
        // The floor matters just left of and above the picture. A u of -0.3 becomes -1 and misses,
        // whereas a bare cast would cut it to 0 and hit the first column.
        return mask_.TestPixel(static_cast<int32_t>(std::floor(u)), static_cast<int32_t>(std::floor(v)));
    }
    math::Vec2 GetPosition() const override { return position_; }
    math::Vec2 GetSize() const override { return size_; }

private:
    const AlphaMask& mask_;
    math::Vec2 position_, size_;
};

TEST_F(AlphaMaskTest, OutlineOfACirclePicture)
{
    // A 64 x 64 picture of a disc of radius 24 texels, shown at 128 x 128 pixels.
    const int side = 64;
    std::vector<uint8_t> rgba(side * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Distances are taken from texel centres, hence the half. The middle of 64 texels lies
            // at 32, on the border between two texels, so the disc is symmetric.
            const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
            // Alpha 1 outside the disc is the highest value that still counts as transparent, so
            // the outline also depends on the threshold.
            rgba[(y * side + x) * 4 + 3] = dx * dx + dy * dy <= 24.0f * 24.0f ? 255 : 1;
        }
    }
    std::vector<uint8_t> bits;
    gfx::AlphaBitsFromRgba(rgba.data(), side, side, side, side, bits);
    AlphaMask mask(nullptr, side, side);
    mask.SetMask(bits.data(), static_cast<int32_t>(bits.size()));

    // With 1000 pixels to a screen unit, 128 pixels are 0.128 units and each of the 64 texels
    // covers 0.002. The radius of 24 texels is therefore 0.048.
    math::SetScreenMetrics(1000, 1000);
    const math::Vec2 pos{0.3f, 0.2f}, size{0.128f, 0.128f};
    const math::Vec2 centre = pos + size / 2.0f;
    const float radius = 0.048f, texel = 0.002f, step = 0.002f;
    for (int kind : {math::ObjectEdge::KIND_SCANLINES, math::ObjectEdge::KIND_RADIAL, math::ObjectEdge::KIND_TRACED}) {
        SCOPED_TRACE(kind);
        MaskShape shape(mask, pos, size);
        math::ObjectEdge edge;
        edge.Build(shape, 2.0f, 0.0f, false, kind);
        // Guards the loop below, which would pass without checking anything if the outline were
        // empty.
        ASSERT_GT(edge.GetCount(), 30u);
        for (const math::Vec2& p : edge.GetPoints()) {
            // Outline points are relative to the shape's position, so pos is added before
            // measuring from the centre.
            const float d = (pos + p - centre).Length();
            // The tolerance is two texels plus one step, 0.006 units or three texels. It leaves
            // room for the stair-stepped edge of the disc and for the spacing at which the outline
            // is sampled.
            EXPECT_NEAR(d, radius, 2.0f * texel + step) << p.x << ", " << p.y;
        }
    }
    // The screen metrics are global, so they are put back for the tests that follow.
    math::ResetScreenMetricsForTests();
}

// Masks computed on the CPU (what the packing tool stores) against the masks the engine reads
// back from the textures it made, on Mesa's software renderer.
class MaskFromTextureTest : public AlphaMaskTest {
protected:
    // The window and context are opened once for the whole suite, while the inherited SetUp still
    // resets the cache and folder before each test.
    static void SetUpTestSuite()
    {
        gltest::OpenGLContext("alpha_mask_test", 64, 64, window_, context_);
    }
    static void TearDownTestSuite()
    {
        gltest::CloseGLContext(window_, context_);
    }

    // Static because the suite-level functions that fill and close them run without a fixture
    // object.
    static SDL_Window* window_;
    static SDL_GLContext context_;
};

SDL_Window* MaskFromTextureTest::window_ = nullptr;
SDL_GLContext MaskFromTextureTest::context_ = nullptr;

std::vector<uint8_t> PngWithAlpha(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0x40);
    // Alphas from 0 to 4 fall on both sides of the threshold. The row number i / w shifts the
    // pattern from row to row: at a width of 100, i * 7 alone grows by 700 per row, a multiple of
    // 5, and the rows would be identical. At width 3, i = 4 gives 28 + 1 = 29 and so alpha 4.
    for (uint32_t i = 0; i < w * h; ++i) rgba[i * 4 + 3] = static_cast<uint8_t>((i * 7 + i / w) % 5);  // 0..4
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(gfx::EncodePng(rgba.data(), w, h, true, png, error)) << error;
    return png;
}

std::vector<uint8_t> Fixture(const std::string& name)
{
    // A file that cannot be opened yields an empty vector, which the test using it rejects before
    // decoding.
    std::ifstream in(testsupport::SourceDir() + "/tests/graphics/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Computes each mask twice from the same file bytes, once from the decoded image and once through
// a real texture, and expects identical bytes. Padding, threshold and bit order must therefore
// agree on both paths. A 100 x 60 picture, for example, becomes a 128 x 64 mask on either side.
TEST_F(MaskFromTextureTest, CpuMasksEqualTheTexturesMasks)
{
    ASSERT_NE(context_, nullptr) << "no GL 3.3 context: " << SDL_GetError();
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"padded 3 x 5", PngWithAlpha(3, 5)},
        {"padded 100 x 60", PngWithAlpha(100, 60)},
        {"power of two 16 x 8", PngWithAlpha(16, 8)},
        {"DXT5", Fixture("blocks_dxt5.dds")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        gfx::DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(c.file.data(), c.file.size(), image, error)) << error;
        std::vector<uint8_t> cpu;
        uint32_t tw = 0, th = 0;
        ASSERT_TRUE(gfx::AlphaBitsFromImage(image, cpu, tw, th));

        GLSurface surface;
        surface.InitFromMemory(c.file.data(), static_cast<uint32_t>(c.file.size()));
        // InitFromMemory supplies the file bytes and InitTexture then makes the texture. The
        // surface must have reached LOAD_MADE before its size and pixels mean anything.
        surface.InitTexture();
        ASSERT_EQ(surface.GetLoadState(), res::LOAD_MADE) << g_alphaMaskLog;
        EXPECT_EQ(surface.GetTextureWidth(), tw);
        EXPECT_EQ(surface.GetTextureHeight(), th);
        // No archive is loaded in this test, so the bits have to come from the texture.
        AlphaMask* mask = gfx::BuildSurfaceAlphaMask(surface);
        ASSERT_NE(mask, nullptr);
        // The sizes are asserted first because the next line reads byteSize bytes through a raw
        // pointer.
        ASSERT_EQ(static_cast<size_t>(mask->byteSize), cpu.size());
        EXPECT_EQ(std::vector<uint8_t>(mask->GetBits(), mask->GetBits() + mask->byteSize), cpu);
        AlphaMaskCache::ReleaseMask(&mask);
    }
}

} // namespace
