/*
 * Builds packs with ArchiveWriter, often damages them on purpose, loads them through Archive and
 * checks the bytes read back, the cache counters and the log. The helpers address the format by
 * byte offset: header words at 4 (version), 8 (entry count), 12 (directory offset), 16 (its packed
 * size) and 20 (its inflated size), with the first entry's data at 36, so a change of format has
 * to be followed here. Caching policy and logger are shared by the whole process, so the fixture
 * resets both around a test. Taking the log also starts a new one, so a test must fetch a message
 * before it takes the log again.
 */
#include "core/archive.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/named_set.h"
#include "support/allocation_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using util::Logger;
using vfs::Archive;
using vfs::ArchiveWriter;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Compressible bytes: repeated lines.
Bytes Lines(uint32_t size, char seed)
{
    Bytes b(size);
    // With seed 'a' this gives abcdefgabc... with a newline as the 40th byte of each line. The
    // highest letter is seed + 6, so seeds up to 't' stay within the lowercase letters.
    for (uint32_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i % 40 == 39 ? '\n' : seed + i % 7);
    return b;
}

// Incompressible bytes from a fixed generator.
Bytes Noise(uint32_t size, uint32_t seed)
{
    Bytes b(size);
    for (auto& x : b) {
        // The multiplication wraps at 32 bits by design, so the same seed gives the same bytes on
        // any platform. The result is taken from bits 16 to 23, because the low bits of such a
        // generator repeat after very few steps.
        seed = seed * 1103515245u + 12345u;
        x = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

// Reads a little-endian 32-bit value. There is no bounds check, so at + 3 must lie inside b. The
// top byte is widened to unsigned before its shift: as a plain int, a byte of 0x80 or more shifted
// by 24 would not fit.
uint32_t Word(const Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The counterpart of Word, lowest byte first: 276 (0x114) is written as 14 01 00 00. The four
// bytes must already exist, since nothing is resized.
void SetWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes Compress(const Bytes& in)
{
    // compressBound gives the worst-case size, so the output buffer cannot be too small. n goes in
    // as the capacity and comes back as the length used, which the resize below cuts to.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes out(n);
    compress(out.data(), &n, in.data(), static_cast<uLong>(in.size()));
    out.resize(n);
    return out;
}

// The directory of a pack, inflated.
Bytes Directory(const Bytes& pack)
{
    // Trusts the header words, so the pack has to be intact: its offset and sizes are used without
    // checks to slice the packed directory out.
    Bytes dir(Word(pack, 20));
    uLongf n = dir.size();
    const Bytes packed(pack.begin() + Word(pack, 12), pack.begin() + Word(pack, 12) + Word(pack, 16));
    // A non-fatal EXPECT, because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(uncompress(dir.data(), &n, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    return dir;
}

// Replaces the pack's directory (the writer puts it last) by dir, compressed.
void ReplaceDirectory(Bytes& pack, const Bytes& dir)
{
    // Cutting at the directory offset drops the old directory and leaves header and entry data in
    // place, which works because nothing follows the directory.
    pack.resize(Word(pack, 12));
    const Bytes packed = Compress(dir);
    // Only the packed size is updated. The entry count at 8 and the inflated size at 20 keep their
    // old values, which is how the damage cases get a directory that disagrees with its header.
    SetWord(pack, 16, static_cast<uint32_t>(packed.size()));
    pack.insert(pack.end(), packed.begin(), packed.end());
}

// Sets one 32-bit field (256 offset, 260 stored, 268 unpacked, 272 flags) of directory entry i.
void PatchEntry(Bytes& pack, uint32_t i, uint32_t field, uint32_t value)
{
    // The directory is compressed, so a field can't be changed in place: it is inflated, patched
    // and packed again. Entries follow in the order they were added, so field 268 of entry 1 sits
    // at 276 + 268 = 544. The inflated size stays the same, and the header remains consistent.
    Bytes dir = Directory(pack);
    SetWord(dir, i * Archive::kEntrySize + field, value);
    ReplaceDirectory(pack, dir);
}

Bytes Build(const ArchiveWriter& writer)
{
    Bytes pack;
    EXPECT_TRUE(writer.Build(pack));
    return pack;
}

// Copies the bytes out for comparison. Null data with size 0, as after a failed read, gives an
// empty vector.
Bytes DataOf(const vfs::FileData& f) { return Bytes(f.data, f.data + f.size); }

// Gives a test a temporary folder, default caching policy and a fresh log, and hides whether a
// pack is loaded from disk or from memory.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archive::ResetPolicyForTests();
        StartLog();
    }
    void TearDown() override
    {
        // Repeated here because a test may stop at a failed ASSERT with its own policy still set.
        Archive::ResetPolicyForTests();
        Logger::GetInstance().ResetForTests();
    }

    // Points the logger at a new, numbered file. The logger is reset first, and its levels are set
    // before Init so that they apply from the first line on.
    void StartLog()
    {
        Logger& log = Logger::GetInstance();
        log.ResetForTests();
        // Sends all levels to the file, so a test that expects an empty log also catches mere
        // warnings.
        for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToFile);
        log.SetLevelFlags(Logger::MSG_INIT, Logger::kOff);  // no session banner
        logPath_ = dir.File("log" + std::to_string(logCount_++) + ".txt");
        log.Init(logPath_, false);
    }
    // What was logged since the last call.
    std::string TakeLog()
    {
        // The logger is shut down before its file is read, and the text is read before StartLog,
        // which moves logPath_ on to the next file.
        Logger::GetInstance().Shutdown();
        std::string text = testsupport::ReadText(logPath_);
        StartLog();
        return text;
    }

    std::string WritePack(const Bytes& pack, const std::string& name = "pack.arc")
    {
        const std::string path = dir.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone opens the path. A second call with the same name replaces the first file;
        // pass another name to keep two packs on disk.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pack.data()),
                                                    static_cast<std::streamsize>(pack.size()));
        return path;
    }

    // Loads from disk (fromDisk) or from memory.
    bool Load(Archive& archive, const Bytes& pack, bool fromDisk)
    {
        if (fromDisk) return archive.LoadArchive(WritePack(pack));
        // Several tests pass a temporary pack and read entries after it is gone, so a memory load
        // must not depend on the caller's buffer staying alive.
        return archive.LoadArchiveFromMemory("memory.arc", pack.data(), static_cast<uint32_t>(pack.size()));
    }

    // Destroyed with the fixture, which is after TearDown has reset the logger that writes into
    // it.
    testsupport::TempDir dir;
    std::string logPath_;
    int logCount_ = 0;
};

} // namespace

TEST_F(ArchiveTest, CompressedAndStoredEntriesReadBack)
{
    struct Item {
        std::string name;
        Bytes bytes;
        bool compress;
        uint32_t expectedFlags;
    };
    // Asking for compression is only a request: the flag is expected where packing saves space.
    // The empty item is stored too, since even an empty zlib stream takes some bytes for its
    // header and checksum.
    const std::vector<Item> items = {
        {"infos/constants.lua", Lines(20000, 'a'), true, Archive::kFlagCompressed},
        {"fonts/main.ttf", Noise(5000, 7), true, 0},  // does not shrink: stored
        {"readme.txt", Text("hello pack"), false, 0},
        {"empty.bin", {}, true, 0},
    };
    ArchiveWriter writer;
    for (const Item& item : items) {
        ASSERT_TRUE(writer.AddEntry(item.name, item.bytes.data(), static_cast<uint32_t>(item.bytes.size()),
                                    item.compress));
    }
    // Disk and memory loads have to behave alike, so the same checks run over both.
    for (bool fromDisk : {true, false}) {
        SCOPED_TRACE(fromDisk ? "disk" : "memory");
        Archive archive;
        ASSERT_TRUE(Load(archive, Build(writer), fromDisk));
        EXPECT_EQ(archive.GetCount(), items.size());
        for (const Item& item : items) {
            SCOPED_TRACE(item.name);
            const Archive::FileEntry* entry = archive.Find(item.name);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->flags, item.expectedFlags);
            EXPECT_EQ(entry->unpackedSize, item.bytes.size());

            vfs::FileData byKey;
            // Looks the entry up by the hash of its name instead of by the name; both ways must
            // give the same bytes.
            ASSERT_TRUE(archive.GetFile(num::HashName(item.name, true), byKey));
            EXPECT_EQ(DataOf(byKey), item.bytes);
            // Under the default policy the caller gets a copy of its own.
            EXPECT_TRUE(byKey.owned);
            // Any case finds it.
            std::string upper = item.name;
            // The cast to unsigned char matters because toupper is undefined for negative values
            // other than EOF, which a plain char may hold.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            vfs::FileData byName;
            ASSERT_TRUE(archive.GetFileByName(upper, byName));
            EXPECT_EQ(DataOf(byName), item.bytes);
        }
        // A missing name leaves the caller's data alone.
        vfs::FileData kept;
        kept.Assign("abc", 3);
        EXPECT_FALSE(archive.GetFileByName("fonts/missing.ttf", kept));
        EXPECT_EQ(DataOf(kept), Text("abc"));
    }
    // Neither the good reads nor the lookup of a missing name may log anything.
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ArchiveTest, FirstOfEqualNamesWinsAndLongNamesAreCut)
{
    ArchiveWriter writer;
    // AddRawEntry takes the stored bytes, unpacked size and flags as given, which lets the test
    // write names that collide. The three differ only in case and so count as one name.
    writer.AddRawEntry("gfx/Logo.png", Text("first"), 5, 0);
    writer.AddRawEntry("GFX/LOGO.PNG", Text("second"), 6, 0);
    writer.AddRawEntry("gfx/logo.png", Text("third"), 5, 0);
    // A name filling its whole 256-byte field without a terminating zero.
    const std::string longName(300, 'n');
    writer.AddRawEntry(longName, Text("long"), 4, 0);

    Archive archive;
    ASSERT_TRUE(Load(archive, Build(writer), true));
    // Four entries went in; the two later logos are dropped, which leaves the first logo and the
    // long name.
    EXPECT_EQ(archive.GetCount(), 2u);
    vfs::FileData out;
    ASSERT_TRUE(archive.GetFileByName("gfx/logo.png", out));
    EXPECT_EQ(DataOf(out), Text("first"));

    // The 300 letters are cut to the 256 the name field holds, so the entry is found under that
    // shorter name. Reading it needs an explicit length limit, as no zero ends it inside the
    // field.
    const std::string cut = longName.substr(0, Archive::kNameSize);
    ASSERT_TRUE(archive.GetFileByName(cut, out));
    EXPECT_EQ(DataOf(out), Text("long"));
    EXPECT_EQ(archive.Find(cut)->name, cut);
}

TEST_F(ArchiveTest, SmallEntriesStayCachedLargeOnesDoNot)
{
    const Bytes small = Lines(1000, 'a');
    const Bytes large = Lines(20000, 'k');
    ArchiveWriter writer;
    writer.AddEntry("small.txt", small.data(), 1000);
    writer.AddEntry("large.txt", large.data(), 20000);
    Archive archive;
    ASSERT_TRUE(Load(archive, Build(writer), true));

    // The second round reads the small entry with the cache already filled. The counters must stay
    // at 1 entry and 1000 bytes, so a hit is not counted twice.
    for (int round = 0; round < 2; ++round) {
        vfs::FileData a, b;
        ASSERT_TRUE(archive.GetFileByName("small.txt", a));
        ASSERT_TRUE(archive.GetFileByName("large.txt", b));
        EXPECT_EQ(DataOf(a), small);
        EXPECT_EQ(DataOf(b), large);
        EXPECT_NE(archive.Find("small.txt")->cached, nullptr);
        EXPECT_EQ(archive.Find("large.txt")->cached, nullptr);  // read and inflated every time
        EXPECT_EQ(archive.GetCachedCount(), 1u);
        EXPECT_EQ(archive.GetCachedBytes(), 1000u);
    }
    // Starting from 2 and 5 instead of zero shows that the statistics are added to the caller's
    // totals: 2 + 1 = 3 and 5 + 1000 = 1005.
    uint32_t count = 2, bytes = 5;
    archive.AddCacheStats(count, bytes);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, 1005u);
}

// Runs through the combinations of KeepCached, CopyOnGet and entry size. CopyOnGet makes a
// difference only for an entry that stays cached: the caller then gets a copy or the cached bytes
// themselves. Otherwise the buffer is handed over and the caller owns it either way.
TEST_F(ArchiveTest, CachingPolicyDecidesWhoOwnsTheBytes)
{
    struct Case {
        const char* what;
        bool keepCached;
        bool copyOnGet;
        uint32_t size;
        bool owned;         // the caller's FileData owns its bytes
        bool sharesCache;   // the caller's bytes are the cached ones
        bool cachedAfter;
    };
    // The default limit is inclusive: 16384 bytes stay cached and 16385 do not. Those two sizes
    // are tested both with copying and with borrowing, as an off-by-one could sit in either path.
    const Case cases[] = {
        {"copies by default", true, true, 1000, true, false, true},
        {"large copy leaves the cache", true, true, 20000, true, false, false},
        {"copy of exactly the limit stays cached", true, true, 16384, true, false, true},
        {"copy one byte over the limit leaves the cache", true, true, 16385, true, false, false},
        {"borrows the cache", true, false, 1000, false, true, true},
        {"large borrow takes the buffer", true, false, 20000, true, false, false},
        {"borrow of exactly the limit shares the cache", true, false, 16384, false, true, true},
        {"borrow one byte over the limit takes the buffer", true, false, 16385, true, false, false},
        {"without caching the caller takes it", false, true, 1000, true, false, false},
        {"without caching or copying too", false, false, 1000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes content = Lines(c.size, 'c');
        ArchiveWriter writer;
        writer.AddEntry("data.txt", content.data(), c.size);
        Archive archive;
        ASSERT_TRUE(Load(archive, Build(writer), false));
        // Set after loading, so the policy has to be looked at when an entry is read, not when the
        // archive is loaded.
        Archive::KeepCached = c.keepCached;
        Archive::CopyOnGet = c.copyOnGet;

        vfs::FileData out;
        ASSERT_TRUE(archive.GetFileByName("data.txt", out));
        const Archive::FileEntry* entry = archive.Find("data.txt");
        EXPECT_EQ(DataOf(out), content);
        EXPECT_EQ(out.owned, c.owned);
        EXPECT_EQ(entry->cached != nullptr, c.cachedAfter);
        // Compares addresses, not contents: a copy has equal bytes at another address and must
        // count as not shared.
        EXPECT_EQ(entry->cached && entry->cached.get() == out.data, c.sharesCache);
        EXPECT_EQ(archive.GetCachedCount(), c.cachedAfter ? 1u : 0u);
        EXPECT_EQ(archive.GetCachedBytes(), c.cachedAfter ? c.size : 0u);

        // Releasing the caller's copy never touches the cache.
        out.Release();
        // After the release a further read must still work, whether it is served from the cache
        // or, where nothing was kept, from the pack again.
        EXPECT_EQ(entry->cached != nullptr, c.cachedAfter);
        ASSERT_TRUE(archive.GetFileByName("data.txt", out));
        EXPECT_EQ(DataOf(out), content);
        // The next case loads under the defaults again. If an ASSERT leaves the loop early,
        // TearDown does this instead.
        Archive::ResetPolicyForTests();
    }
}

// Borrowed bytes are held jointly by the cache and the FileData objects that point at them. They
// have to last until the last holder lets go, even when the archive is already destroyed.
TEST_F(ArchiveTest, BorrowedBytesOutliveTheArchive)
{
    const Bytes font = Lines(3000, 'f');
    ArchiveWriter writer;
    writer.AddEntry("fonts/main.ttf", font.data(), 3000);
    auto archive = std::make_unique<Archive>();
    ASSERT_TRUE(Load(*archive, Build(writer), true));

    // As the font loader does: keep the cache, hand out the cached bytes themselves.
    Archive::CacheLimit = 31457280;
    // Together with the default KeepCached this makes the read return the cached buffer itself, so
    // it is not owned by the caller.
    Archive::CopyOnGet = false;
    vfs::FileData first;
    ASSERT_TRUE(archive->GetFileByName("fonts/main.ttf", first));
    EXPECT_FALSE(first.owned);
    // Taking the entry out of the cache while it is still borrowed shares it.
    Archive::KeepCached = false;
    vfs::FileData second;
    ASSERT_TRUE(archive->GetFileByName("fonts/main.ttf", second));
    // With KeepCached off the entry leaves the cache, but first still uses the buffer. Making
    // second its sole owner would let it free bytes under first, so it gets the same address and
    // owned stays false.
    EXPECT_EQ(second.data, first.data);
    EXPECT_FALSE(second.owned);
    EXPECT_EQ(archive->GetCachedCount(), 0u);

    archive.reset();  // unmounted
    EXPECT_EQ(DataOf(first), font);
    // Dropping one borrower while the other lives on shows that the buffer isn't freed with the
    // first release.
    first.Release();
    EXPECT_EQ(DataOf(second), font);
}

// Applies one kind of damage at a time to a good pack. The load must fail, leave the archive empty
// and name the reason in the log.
TEST_F(ArchiveTest, DamagedArchivesFailToLoad)
{
    ArchiveWriter writer;
    const Bytes text = Lines(4000, 'a');
    writer.AddEntry("infos/a.lua", text.data(), 4000);  // compressed
    writer.AddEntry("b.bin", Noise(300, 3).data(), 300);  // stored
    const Bytes good = Build(writer);
    // Captured by value in the garbage case, where the two zlib header bytes are left alone so
    // that the failure comes from the compressed data behind them.
    const uint32_t dirOffset = Word(good, 12);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    // The two count cases keep count and size in agreement as 32-bit words. 0x0EDCBA99 * 276 is
    // 68,819,692,788, which wraps to 100,216,052, so it is refused only if the product is taken in
    // 64 bits. 15,000,000 * 276 is 4,140,000,000, which still fits, so that pack gets past the
    // size comparison and has to fail later. Messages are substrings of the log line, and several
    // depend on the order of the checks: with version and magic both wrong, the version is
    // reported.
    const std::vector<Case> cases = {
        {"empty file", [](Bytes& b) { b.clear(); }, "illegal version number"},
        {"version 2", [](Bytes& b) { SetWord(b, 4, 2); }, "illegal version number"},
        {"version is checked first", [](Bytes& b) { SetWord(b, 4, 0); b[0] = 'X'; }, "illegal version number"},
        {"other magic", [](Bytes& b) { b[3] = 'X'; }, "illegal magic number"},
        {"header cut short", [](Bytes& b) { b.resize(10); }, "does not match"},
        {"cut after the header", [](Bytes& b) { b.resize(36); }, "read error"},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }, "read error"},
        {"count one more", [](Bytes& b) { SetWord(b, 8, 3); }, "does not match"},
        {"directory size one more", [](Bytes& b) { SetWord(b, 20, 2 * 276 + 1); }, "does not match"},
        {"count whose size wraps 32 bits",
         [](Bytes& b) { SetWord(b, 8, 0x0EDCBA99); SetWord(b, 20, 0x0EDCBA99u * 276u); }, "does not match"},
        {"huge count with a matching size",
         [](Bytes& b) { SetWord(b, 8, 15000000); SetWord(b, 20, 15000000u * 276u); }, "uncompress error"},
        {"directory offset past the end", [](Bytes& b) { SetWord(b, 12, static_cast<uint32_t>(b.size())); },
         "read error"},
        {"garbage directory", [dirOffset](Bytes& b) { for (size_t i = dirOffset + 2; i < b.size(); ++i) b[i] ^= 0x5A; },
         "Z_DATA_ERROR"},
        {"directory holds fewer entries",
         [](Bytes& b) { Bytes d = Directory(b); d.resize(276); ReplaceDirectory(b, d); }, "directory holds 276 of 552"},
        {"directory holds more entries",
         [](Bytes& b) { Bytes d = Directory(b); d.resize(3 * 276, 0); ReplaceDirectory(b, d); }, "Z_BUF_ERROR"},
        {"entry offset past the end",
         [](Bytes& b) { PatchEntry(b, 0, 256, 0x7FFFFFFFu); }, "infos/a.lua lies outside"},
        {"entry size past the end", [](Bytes& b) { PatchEntry(b, 0, 260, 0xFFFFFF00u); }, "infos/a.lua lies outside"},
        {"stored entry larger than the file", [](Bytes& b) { PatchEntry(b, 1, 268, 0x7FFFFFFFu); },
         "b.bin lies outside"},
        {"inflated size beyond any zlib stream", [](Bytes& b) { PatchEntry(b, 0, 268, 0xFFFFFFFFu); },
         "infos/a.lua lies outside the file or has a bad size"},
    };
    for (bool fromDisk : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromDisk ? " (disk)" : " (memory)"));
            // Damage is done to a copy, so the cases don't add up and good can still be loaded at
            // the end.
            Bytes pack = good;
            c.damage(pack);
            Archive archive;
            EXPECT_FALSE(Load(archive, pack, fromDisk));
            EXPECT_EQ(archive.GetCount(), 0u);
            const std::string log = TakeLog();
            EXPECT_NE(log.find("Unable to load archive"), std::string::npos) << log;
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
    }
    Archive missing;
    EXPECT_FALSE(missing.LoadArchive(dir.File("missing.arc")));
    EXPECT_NE(TakeLog().find("Unable to load archive " + dir.File("missing.arc")), std::string::npos);

    // The undamaged pack loads; an empty pack is valid too.
    Archive archive, empty;
    // Loading the untouched pack shows that the failures above came from the damage and not from
    // the way the pack was built.
    EXPECT_TRUE(Load(archive, good, false));
    EXPECT_TRUE(Load(empty, Build(ArchiveWriter()), true));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST_F(ArchiveTest, ClaimedDirectoryIsOnlyAllocatedAsFarAsItInflates)
{
    // Two real entries, a count that claims many more, and enough bytes after the stream that
    // the claim passes the deflate ratio check: only the inflate itself can refuse it.
    ArchiveWriter writer;
    writer.AddEntry("a.txt", "a", 1);
    writer.AddEntry("b.txt", "b", 1);
    const Bytes good = Build(writer);
    struct Case {
        uint32_t count;
        std::string message;
    };
    // A count at the limit is accepted and fails when the stream ends after 2 * 276 = 552 bytes. A
    // count one higher is refused for being over the limit.
    const Case cases[] = {
        {Archive::kMaxEntries,
         "directory holds 552 of " + std::to_string(uint64_t{Archive::kMaxEntries} * Archive::kEntrySize) + " bytes"},
        {Archive::kMaxEntries + 1, "uncompress error: " + std::to_string(Archive::kMaxEntries + 1) +
                                       " entries, at most " + std::to_string(Archive::kMaxEntries) + " are read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes pack = good;
        const Bytes padding = Noise(300000, 5);
        // The noise goes behind the directory's zlib stream, and the packed size is raised to
        // cover it. Inflating stops at the end of the real stream, so the noise only makes the
        // claimed size look plausible.
        pack.insert(pack.end(), padding.begin(), padding.end());
        SetWord(pack, 8, c.count);
        SetWord(pack, 16, Word(pack, 16) + static_cast<uint32_t>(padding.size()));
        SetWord(pack, 20, c.count * Archive::kEntrySize);
        const std::string path = WritePack(pack);

        // Reset just before the load, so that the figure covers the loader and not the packs built
        // above.
        testsupport::ResetLargestAllocation();
        Archive archive;
        EXPECT_FALSE(archive.LoadArchive(path));
        // The bound of 4 MiB leaves room for reading the roughly 300 KB of packed directory, but
        // not for a buffer of the size the header claims.
        EXPECT_LT(testsupport::LargestAllocation(), 4u << 20);
        EXPECT_EQ(archive.GetCount(), 0u);
        const std::string log = TakeLog();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
}

// An allocation that fails must cost no more than the load or read it happened in: the failure is
// logged, and the same Archive object works again afterwards.
TEST_F(ArchiveTest, RunningOutOfMemoryFailsOneLoadOrReadOnly)
{
    // 2,000 entries: a directory of 552,000 bytes once inflated.
    ArchiveWriter many;
    for (int i = 0; i < 2000; ++i) many.AddEntry("f" + std::to_string(i) + ".txt", "x", 1);
    const Bytes manyPack = Build(many);
    for (bool fromDisk : {true, false}) {
        SCOPED_TRACE(fromDisk ? "disk" : "memory");
        Archive archive;
        {
            // 262,144 bytes are less than the 552,000 of the inflated directory. The inner scope
            // lifts the limit before the log is read and the load is repeated.
            testsupport::ScopedAllocationLimit limit(256 * 1024);
            EXPECT_FALSE(Load(archive, manyPack, fromDisk));
        }
        EXPECT_EQ(archive.GetCount(), 0u);
        const std::string log = TakeLog();
        EXPECT_NE(log.find("Unable to load archive"), std::string::npos) << log;
        EXPECT_NE(log.find("out of memory"), std::string::npos) << log;
        // The same archive object loads once memory is there again.
        EXPECT_TRUE(Load(archive, manyPack, fromDisk));
        // The failed attempt must leave nothing behind, or the count would be off here.
        EXPECT_EQ(archive.GetCount(), 2000u);
    }

    // A cached entry whose copy for the caller cannot be made: that read fails, the cache and
    // the next read are unharmed.
    const Bytes big = Lines(1 << 20, 'q');
    ArchiveWriter writer;
    writer.AddEntry("big.txt", big.data(), static_cast<uint32_t>(big.size()));
    Archive archive;
    ASSERT_TRUE(Load(archive, Build(writer), true));
    // Raised to 2 MiB so that the 1 MiB entry stays cached; under the default limit there would be
    // no cached buffer to copy from.
    Archive::CacheLimit = 2u << 20;
    vfs::FileData out;
    // Fills the cache, so the read under the limit has just the caller's copy left to allocate.
    ASSERT_TRUE(archive.GetFileByName("big.txt", out));
    // Old contents make it visible that a failed read clears the caller's data. A missing name, by
    // contrast, leaves it as it was.
    out.Assign("old", 3);
    {
        // 512 KiB is too little for the 1 MiB copy.
        testsupport::ScopedAllocationLimit limit(512 * 1024);
        EXPECT_FALSE(archive.GetFileByName("big.txt", out));
    }
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.size, 0u);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Unable to CacheEntry from archive " + archive.GetPath() + ": out of memory"),
              std::string::npos) << log;
    // The cached buffer survives the failed copy, and the next read is served in full.
    EXPECT_EQ(archive.GetCachedCount(), 1u);
    ASSERT_TRUE(archive.GetFileByName("big.txt", out));
    EXPECT_EQ(DataOf(out), big);
}

// Here the directory stays valid and the load succeeds; the damage shows when the entry is read
// and inflated.
TEST_F(ArchiveTest, DamagedEntriesFailCleanly)
{
    const Bytes text = Lines(4000, 'a');
    ArchiveWriter writer;
    writer.AddEntry("a.lua", text.data(), 4000);
    const Bytes good = Build(writer);
    // Field 260 of entry 0, its packed size, which the first two cases need to know how far the
    // stream reaches.
    const uint32_t stored = Word(Directory(good), 260);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;  // null: the read succeeds
        uint32_t sizeAfter;
    };
    // The corrupt case starts 8 bytes into the stream, which itself starts at 36. A declared size
    // of 3999 leaves no room for the last byte and fails, while 4100 is harmless: the read
    // succeeds with the 4000 bytes that were really there.
    const std::vector<Case> cases = {
        {"corrupt stream", [stored](Bytes& b) { for (uint32_t i = 8; i < stored; ++i) b[36 + i] ^= 0xA5; },
         "Z_DATA_ERROR", 0},
        {"stream cut short", [stored](Bytes& b) { PatchEntry(b, 0, 260, stored / 2); }, "Z_DATA_ERROR", 0},
        {"inflates past its size", [](Bytes& b) { PatchEntry(b, 0, 268, 3999); }, "Z_BUF_ERROR", 0},
        {"inflates short of its size", [](Bytes& b) { PatchEntry(b, 0, 268, 4100); }, nullptr, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes pack = good;
        c.damage(pack);
        Archive archive;
        ASSERT_TRUE(Load(archive, pack, true));
        // The second attempt would reveal a failed read that had left a partial buffer in the
        // cache.
        for (int attempt = 0; attempt < 2; ++attempt) {
            vfs::FileData out;
            out.Assign("old", 3);
            EXPECT_EQ(archive.GetFileByName("a.lua", out), c.message == nullptr);
            // On failure the size is 0, so the 3 old bytes are gone too.
            EXPECT_EQ(out.size, c.sizeAfter);
            if (c.message == nullptr) {
                EXPECT_EQ(DataOf(out), text);
            }
        }
        const std::string log = TakeLog();
        if (c.message) {
            EXPECT_EQ(archive.Find("a.lua")->cached, nullptr);
            EXPECT_EQ(archive.GetCachedCount(), 0u);
            EXPECT_NE(log.find("Unable to CacheEntry from archive"), std::string::npos) << log;
            EXPECT_NE(log.find("uncompressed returned non-zerro result: " + std::string(c.message)),
                      std::string::npos) << log;
        } else {
            // The cache counts the 4000 bytes inflated, not the 4100 declared.
            EXPECT_EQ(archive.GetCachedBytes(), c.sizeAfter);
            EXPECT_EQ(log, "");
        }
    }
}

// The directory is read at load time and entry data later, so a file that shrinks in between is
// noticed by the read.
TEST_F(ArchiveTest, PackFileCutWhileOpenFailsTheRead)
{
    // Noise does not compress, so the entry takes its full 50,000 bytes on disk and reaches well
    // past the cut at 20,000.
    const Bytes big = Noise(50000, 9);
    ArchiveWriter writer;
    writer.AddEntry("big.bin", big.data(), 50000);
    const std::string path = WritePack(Build(writer));
    Archive archive;
    ASSERT_TRUE(archive.LoadArchive(path));
    std::filesystem::resize_file(path, 20000);
    vfs::FileData out;
    EXPECT_FALSE(archive.GetFileByName("big.bin", out));
    EXPECT_EQ(out.data, nullptr);
    EXPECT_NE(TakeLog().find("error reading from the file."), std::string::npos);
}

// Pins down the two searches. FindFiles matches a whole folder name and one extension, ignoring
// case. CollectFiles looks for a case-sensitive piece of text anywhere in the name and takes a
// list of extensions.
TEST_F(ArchiveTest, FindAndCollectFiles)
{
    ArchiveWriter writer;
    for (const char* name : {"fonts/main.ttf", "fonts/Bold.TTF", "fonts/readme", "sprites/fonts.png", "top.ttf",
                             "/x.ttf", "infos/constants.lua", "infos/items.lua", "infos/items.luac"}) {
        writer.AddEntry(name, "x", 1);
    }
    Archive archive;
    ASSERT_TRUE(Load(archive, Build(writer), false));

    using Names = std::vector<std::string>;
    struct Find {
        std::string folder, extension;
        Names expected;
    };
    // An empty extension matches any file, but an empty folder matches none. "font" finds nothing
    // because part of a folder name is not enough, and "lua" does not match items.luac.
    const std::vector<Find> finds = {
        {"fonts", "ttf", {"fonts/Bold.TTF", "fonts/main.ttf"}},
        {"FONTS", "", {"fonts/Bold.TTF", "fonts/main.ttf", "fonts/readme"}},
        {"fonts", "png", {}},
        {"sprites", "PNG", {"sprites/fonts.png"}},
        {"infos", "lua", {"infos/constants.lua", "infos/items.lua"}},
        {"", "ttf", {}},  // neither top.ttf nor /x.ttf has a folder
        {"font", "", {}},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.folder + " ." + f.extension);
        // The entry already in the list shows that results are appended, while the returned number
        // counts just the new ones.
        Names out = {"kept"};
        EXPECT_EQ(archive.FindFiles(out, f.folder, f.extension), f.expected.size());
        // Fatal, because front() and begin() + 1 below are undefined on an empty vector.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front(), "kept");
        Names found(out.begin() + 1, out.end());
        // The order of the results is not part of the contract, so they are sorted first.
        // Uppercase sorts before lowercase, which is why Bold.TTF precedes main.ttf in the
        // expected lists.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, f.expected);
    }

    struct Collect {
        std::string text, extensions;
        Names expected;
    };
    // The extension list may be split by |, ; or a comma, and the trailing comma in "lua," adds no
    // empty extension that would match everything. Empty text collects nothing, and "fonts" also
    // finds sprites/fonts.png, as the text may sit in the file name.
    const std::vector<Collect> collects = {
        {"fonts", "ttf", {"fonts/Bold.TTF", "fonts/main.ttf"}},
        {"fonts", "", {"fonts/Bold.TTF", "fonts/main.ttf", "fonts/readme", "sprites/fonts.png"}},
        {"fonts", "png|ttf", {"fonts/Bold.TTF", "fonts/main.ttf", "sprites/fonts.png"}},
        {"infos", "lua;luac", {"infos/constants.lua", "infos/items.lua", "infos/items.luac"}},
        {"items", "lua,", {"infos/items.lua"}},
        {"", "lua", {}},
        {"FONTS", "", {}},
    };
    for (const Collect& c : collects) {
        SCOPED_TRACE(c.text + " [" + c.extensions + "]");
        Names out;
        EXPECT_EQ(archive.CollectFiles(out, c.text, c.extensions), c.expected.size());
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out, c.expected);
    }
}

// AddFolder names an entry after its file and the folder directly around it, in lowercase. Deeper
// paths can therefore collide: a/b/c.lua and z/b/C.lua both become b/c.lua.
TEST_F(ArchiveTest, WriterPacksAFolder)
{
    namespace fs = std::filesystem;
    const std::string root = dir.File("src");
    fs::create_directories(root + "/Fonts");
    fs::create_directories(root + "/a/b");
    fs::create_directories(root + "/z/b");
    testsupport::WriteText(root + "/Top.TXT", "top");
    testsupport::WriteText(root + "/Fonts/Main.ttf", "font");
    testsupport::WriteText(root + "/a/b/c.lua", "first");
    testsupport::WriteText(root + "/z/b/C.lua", "second");  // same name as a/b/c.lua
    testsupport::WriteText(root + "/empty.bin", "");

    ArchiveWriter writer;
    // A name that is already taken is logged and skipped, and the call still succeeds.
    ASSERT_TRUE(writer.AddFolder(root));
    EXPECT_NE(TakeLog().find("the name b/c.lua is already taken"), std::string::npos);
    const std::string path = dir.File("out.arc");
    ASSERT_TRUE(writer.WriteToFile(path));

    Archive archive;
    ASSERT_TRUE(archive.LoadArchive(path));
    std::vector<std::string> names;
    for (const auto* e : archive.GetEntries()) names.push_back(e->name);
    std::sort(names.begin(), names.end());
    // Five files give four entries. Top.TXT lies directly in the root and so gets no folder part.
    EXPECT_EQ(names, (std::vector<std::string>{"b/c.lua", "empty.bin", "fonts/main.ttf", "top.txt"}));
    vfs::FileData out;
    ASSERT_TRUE(archive.GetFileByName("b/c.lua", out));
    // The file under a has to win over the one under z, which makes the order in which the folder
    // is walked matter.
    EXPECT_EQ(DataOf(out), Text("first"));
    ASSERT_TRUE(archive.GetFileByName("empty.bin", out));
    EXPECT_EQ(out.size, 0u);

    EXPECT_FALSE(ArchiveWriter().AddFolder(dir.File("no-such-folder")));
    // AddEntry refuses a name of 256 characters, which would leave no room for a terminating zero,
    // whereas AddRawEntry cuts such names.
    EXPECT_FALSE(ArchiveWriter().AddEntry(std::string(256, 'x'), "x", 1));
}

TEST_F(ArchiveTest, EntriesReadInAnyOrderGiveTheirOwnBytes)
{
    // Many small entries (served from blocks read ahead), and entries larger than such a block,
    // stored and compressed, read in file order, backwards and hopping about.
    std::vector<std::pair<std::string, Bytes>> items;
    for (uint32_t i = 0; i < 60; ++i) {
        // A third of the files are noise and the rest compressible, in sizes from 700 to about
        // 4,000 bytes, so neighbours differ in kind, length and content and a wrong offset shows
        // up.
        Bytes bytes = i % 3 == 0 ? Noise(700 + i * 37, i) : Lines(900 + i * 53, static_cast<char>('a' + i % 20));
        items.emplace_back("folder/file" + std::to_string(i) + ".lua", std::move(bytes));
    }
    items.emplace_back("big/stored.bin", Noise(Archive::kReadAhead + 5000, 77));
    // Two blocks of noise followed by a block of 'z' pack to a little over two blocks. That is
    // less than three, so the entry is compressed, yet its packed data still spans more than one
    // read-ahead block.
    items.emplace_back("big/packed.bin", Noise(Archive::kReadAhead * 2, 78));
    items.back().second.resize(Archive::kReadAhead * 3, 'z');  // shrinks, but not below one block
    items.emplace_back("tail.lua", Lines(300, 'q'));
    ArchiveWriter writer;
    for (const auto& [name, bytes] : items) {
        ASSERT_TRUE(writer.AddEntry(name, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    const Bytes pack = Build(writer);

    std::vector<size_t> forward(items.size()), backward, hopping;
    for (size_t i = 0; i < items.size(); ++i) forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    // Steps of 17 through 63 items: 0, 17, 34, 51, 5 and so on. 17 and 63 share no factor, so each
    // index turns up once; if the number of items became a multiple of 17, some would be skipped.
    for (size_t i = 0; i < items.size(); ++i) hopping.push_back((i * 17) % items.size());
    for (bool fromDisk : {true, false}) {
        for (const auto* order : {&forward, &backward, &hopping}) {
            SCOPED_TRACE(std::string(fromDisk ? "disk " : "memory ") +
                         (order == &forward ? "forward" : order == &backward ? "backward" : "hopping"));
            // Without this the small entries would stay cached after their first read. TearDown
            // restores the policy.
            Archive::KeepCached = false;  // every read goes to the pack
            Archive archive;
            ASSERT_TRUE(Load(archive, pack, fromDisk));
            for (size_t i : *order) {
                vfs::FileData out;
                ASSERT_TRUE(archive.GetFileByName(items[i].first, out)) << items[i].first;
                EXPECT_EQ(DataOf(out), items[i].second) << items[i].first;
            }
        }
    }
    EXPECT_EQ(TakeLog(), "");
}

// Compares a read with zlib's own uncompress over the same stream and size, computing the expected
// outcome at run time instead of writing it down.
TEST_F(ArchiveTest, EntriesInflateAsUncompressWould)
{
    // Whatever zlib's uncompress answers for an entry's stream and size, a read answers too:
    // the same success, the same bytes, the same error name.
    const Bytes text = Lines(3000, 'm');
    const Bytes packed = Compress(text);
    Bytes trailing = packed;
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    // A valid stream that inflates to nothing, unlike the "no bytes" case, which has no stream at
    // all.
    const Bytes empty = Compress({});
    Bytes dictionary;
    {
        // Builds a stream that can't be inflated without a preset dictionary. compress cannot do
        // that, hence the use of the deflate calls themselves.
        z_stream zs{};
        deflateInit(&zs, Z_BEST_COMPRESSION);
        const char dict[] = "mnopqrs";
        // Has to come after deflateInit and before the first deflate, so that the stream header
        // records the dictionary. The letters are the seven that Lines repeats for 'm', and the -
        // 1 leaves out the terminating zero.
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dict), sizeof(dict) - 1);
        // With deflateBound's worst case as room, a single deflate call with Z_FINISH completes
        // the stream.
        dictionary.resize(deflateBound(&zs, static_cast<uLong>(text.size())));
        zs.next_in = const_cast<Bytef*>(text.data());
        zs.avail_in = static_cast<uInt>(text.size());
        zs.next_out = dictionary.data();
        zs.avail_out = static_cast<uInt>(dictionary.size());
        deflate(&zs, Z_FINISH);
        dictionary.resize(zs.total_out);
        deflateEnd(&zs);
    }
    struct Case {
        const char* what;
        Bytes stored;
        uint32_t unpacked;
    };
    const std::vector<Case> cases = {
        {"exact size", packed, 3000},
        {"room to spare", packed, 3500},
        {"one byte short", packed, 2999},
        {"bytes after the stream", trailing, 3000},
        {"cut short", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)), 3000},
        {"cut before its check", Bytes(packed.begin(), packed.end() - 2), 3000},
        {"no bytes", {}, 0},
        {"empty stream, size 0", empty, 0},
        {"empty stream, room", empty, 10},
        {"bytes for size 0", packed, 0},
        {"not zlib", Text("plain text, not a stream"), 3000},
        {"needs a dictionary", dictionary, 3000},
    };
    ArchiveWriter writer;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Stored as given and flagged as compressed, since AddEntry would pack the bytes again.
        // The index in the name leads back to the case.
        writer.AddRawEntry("case" + std::to_string(i), cases[i].stored, cases[i].unpacked, Archive::kFlagCompressed);
    }
    const Bytes pack = Build(writer);
    // Indexed by zlib's return codes 0 to 2; the error codes are negative and handled separately
    // below.
    const char* const names[] = {"Z_OK", "Z_STREAM_END", "Z_NEED_DICT"};
    for (bool fromDisk : {true, false}) {
        Archive archive;
        ASSERT_TRUE(Load(archive, pack, fromDisk));
        // Discards whatever the load logged, so the first case is judged on its own messages.
        TakeLog();
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.what) + (fromDisk ? " (disk)" : " (memory)"));
            Bytes expected(c.unpacked);
            uLongf length = c.unpacked;
            const int rc = uncompress(expected.data(), &length, c.stored.data(), static_cast<uLong>(c.stored.size()));
            // On success length is what was really inflated, so 3500 bytes of room still give
            // 3000. On an error the expected result is empty, whatever uncompress had written by
            // then.
            expected.resize(rc == Z_OK ? length : 0);

            vfs::FileData out;
            EXPECT_EQ(archive.GetFileByName("case" + std::to_string(i), out), rc == Z_OK);
            EXPECT_EQ(DataOf(out), expected);
            // Taken once per case, so a message can't be credited to the wrong entry.
            const std::string log = TakeLog();
            if (rc == Z_OK) {
                EXPECT_EQ(log, "");
            } else {
                const char* name = rc == Z_DATA_ERROR ? "Z_DATA_ERROR" : rc == Z_BUF_ERROR ? "Z_BUF_ERROR"
                                 : rc >= 0 && rc <= 2 ? names[rc] : "other";
                EXPECT_NE(log.find(std::string("non-zerro result: ") + name), std::string::npos) << log;
            }
        }
    }
}

// An entry that declares more than its kind of file may hold is left out with a log line, while
// the rest of the pack still loads. The kind follows from the extension.
TEST_F(ArchiveTest, EntriesLargerThanTheirKindMayHoldAreLeftOut)
{
    // Declared sizes at and one past each kind's cap. The stored bytes are only enough to pass
    // the deflate ratio check: nothing here is ever inflated.
    struct Case {
        std::string name;
        uint64_t declared;
        bool kept;
    };
    // The caps are inclusive: a size equal to the cap is kept and one byte more is not.
    const Case cases[] = {
        {"infos/at.lua", vfs::kMaxOtherFileSize, true},
        {"infos/past.lua", vfs::kMaxOtherFileSize + 1, false},
        {"levels/past.dat", vfs::kMaxOtherFileSize + 1, false},
        {"art/at.png", vfs::kMaxPictureFileSize, true},
        {"art/past.dds", vfs::kMaxPictureFileSize + 1, false},
        {"music/at.ogg", vfs::kMaxStreamedFileSize, true},
        {"video/past.ogv", vfs::kMaxStreamedFileSize + 1, false},
    };
    ArchiveWriter writer;
    writer.AddEntry("infos/small.lua", "x = 1", 5);
    for (const Case& c : cases) {
        // Deflate shrinks data by at most about 1032 to 1, so a smaller stored size would be
        // refused as impossible before the cap is looked at. The + 1 makes up for the division
        // rounding down: 2,065 declared bytes give 2 + 1 = 3 stored, enough for 3,096.
        const uint32_t stored = static_cast<uint32_t>(c.declared / 1032 + 1);
        writer.AddRawEntry(c.name, Noise(stored, 3), static_cast<uint32_t>(c.declared), Archive::kFlagCompressed);
    }
    Archive archive;
    // The load itself must succeed, unlike with an entry that lies outside the file, which fails
    // the whole archive.
    ASSERT_TRUE(Load(archive, Build(writer), true));
    const std::string log = TakeLog();
    EXPECT_NE(archive.Find("infos/small.lua"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archive.Find(c.name) != nullptr, c.kept);
        // Checks both directions: a dropped entry has to be reported by name, and a kept one must
        // not be.
        EXPECT_EQ(log.find("entry " + c.name + " declares") != std::string::npos, !c.kept) << log;
    }
}

