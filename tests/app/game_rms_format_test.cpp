// The save file's two layouts, its checksum, the compressed container and the data owners'
// chunks.
#include <zlib.h>

#include "game_rms_fixture.h"

using namespace rmstest;

namespace {

// One of the four combinations of layout and compression. The two flags go straight to the
// TestStore constructor as its third and fourth arguments, and the name becomes the suffix of the
// generated test name.
struct Layout {
    const char* name;
    bool chunked;
    bool compressed;
};

// Runs one body against each Layout value, so a change to either layout or to the container has to
// keep the same settings and profiles readable in all four forms.
class RmsRoundTrip : public RmsTest, public ::testing::WithParamInterface<Layout> {};

// The plain image inside a file, checked against the container's fields on the way.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file)
{
    // The container is a 32-byte header, the packed bytes and a closing marker word. Word 0 is the
    // magic, 4 the checksum, 8 the method, 24 the packed size and 28 the plain size.
    EXPECT_EQ(Word(file, 0), GameRMS::kCompressedMagic);
    EXPECT_EQ(Word(file, file.size() - 4), GameRMS::kCompressedEnd);
    const uint32_t packed = Word(file, 24);
    // 36 is the 32-byte header plus the 4-byte end marker, so a container with 1000 packed bytes
    // is exactly 1036 bytes long.
    EXPECT_EQ(file.size(), packed + 36u);
    EXPECT_EQ(Word(file, 8), 0u);
    const std::vector<uint8_t> body(file.begin() + 32, file.begin() + 32 + packed);
    // The container checksum covers just the packed body and is stored outside it. SIZE_MAX as the
    // offset of the word to leave out matches no position, so the whole body counts.
    EXPECT_EQ(Word(file, 4), LonghandChecksum(body, SIZE_MAX));
    std::vector<uint8_t> image(Word(file, 28));
    // uncompress takes the buffer's capacity in length and overwrites it with the number of bytes
    // produced, which is why it is compared with the image size again after the call.
    uLongf length = image.size();
    EXPECT_EQ(uncompress(image.data(), &length, body.data(), packed), Z_OK);
    EXPECT_EQ(length, image.size());
    return image;
}

} // namespace

// Fills store a, saves it, checks the raw bytes on disk and then loads them into a fresh store b.
// Checking both sides matters: a writer and reader that changed together would still agree with
// each other but no longer with existing files.
TEST_P(RmsRoundTrip, EverySettingAndProfileComesBack)
{
    const Layout layout = GetParam();
    TestStore a(Folder(), kFile, layout.chunked, layout.compressed);
    a.Load();
    ASSERT_TRUE(a.IsLoaded());
    TestChunk* owner = Owner(a);
    ASSERT_NE(owner, nullptr);
    owner->global = 0x1234;
    ASSERT_TRUE(a.AddProfile("Anna", "two", "three"));
    ASSERT_TRUE(a.AddProfile("Bert", "", ""));
    ASSERT_TRUE(a.AddProfile("Cleo", "x", "y"));
    // Profile 1 is left out on purpose, so the owner's values sit at indices 0 and 2 and a reader
    // that shifts or packs the entries would be noticed.
    owner->perProfile[0] = 7;
    owner->perProfile[2] = 9;
    a.GetProfile(1).triples[1999] = {1, 2, 3};
    a.GetProfile(1).values[2999] = -5;
    a.GetProfile(2).smallValues[0] = 42;
    a.GetProfile(2).flags |= GameRMS::kProfileFullscreen;
    // Adding a profile makes it current, so index 2 is selected at this point. Moving to 1 shows
    // that the stored index is read back, not derived from the last profile.
    a.SetProfile(1);
    a.SetLanguage("german");
    a.SetHints(true);
    a.SetSystemCursor(true);
    a.SetNotifications(false);
    a.GetHeader().musicVolume = 12.5f;
    ASSERT_TRUE(a.Save());

    // The bytes on disk, field by field.
    const std::vector<uint8_t> file = ReadBytes(SavePath());
    const std::vector<uint8_t> image = layout.compressed ? Inflate(file) : file;
    // The checks below read up to offset 320 (316 plus 4 tag bytes), so a shorter image has to
    // stop the test here.
    ASSERT_GT(image.size(), 320u);
    if (layout.chunked) {
        // A chunked image opens with two size words, the header's 308 and the profile record's
        // 40772. The header itself starts at offset 8, which puts its version at 12 and its
        // checksum at 20.
        EXPECT_EQ(Word(image, 0), 308u);
        EXPECT_EQ(Word(image, 4), 40772u);
        EXPECT_EQ(Word(image, 8), GameRMS::kChunkedMagic);
        EXPECT_EQ(Word(image, 12), 136u);
        // Comparing with literal bytes as well as with the constant pins the byte order on disk,
        // and catches a change to the constant itself.
        EXPECT_EQ(std::memcmp(image.data() + 8, "FSVQ", 4), 0);
        EXPECT_EQ(Word(image, 20), LonghandChecksum(image, 20));
        EXPECT_EQ(std::memcmp(image.data() + 316, "KNHC", 4), 0);  // the first profile chunk
    } else {
        // The fixed layout has no size words in front, so the same header fields sit 8 bytes
        // earlier: magic at 0, version at 4, checksum at 12.
        EXPECT_EQ(Word(image, 0), GameRMS::kFixedMagic);
        EXPECT_EQ(Word(image, 4), 135u);
        EXPECT_EQ(Word(image, 12), LonghandChecksum(image, 12));
        // All seven records are written even though three are in use: 308 + 7 * 40772 = 285712
        // bytes. The comparison is a lower bound because more data may follow the records.
        EXPECT_GE(image.size(), 308u + 7 * 40772u);
    }

    TestStore b(Folder(), kFile, layout.chunked, layout.compressed);
    b.Load();
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_FALSE(b.HasLoadFailed());
    EXPECT_FALSE(b.IsRestoredFromBackup());
    EXPECT_TRUE(b.errors.empty());
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
    EXPECT_EQ(b.GetCurrentProfileIndex(), 1);
    EXPECT_STREQ(b.GetLanguage(), "german");
    EXPECT_TRUE(b.GetHints());
    EXPECT_TRUE(b.GetSystemCursor());
    EXPECT_FALSE(b.GetNotifications());
    EXPECT_TRUE(b.IsFullscreen());
    EXPECT_EQ(b.GetHeader().musicVolume, 12.5f);
    // The checksum belongs to the file image. After a load the header in memory holds zero there,
    // although the word on disk was filled in.
    EXPECT_EQ(b.GetHeader().checksum, 0u);
    for (int32_t i = 0; i < 3; ++i) {
        // The whole record is compared as raw bytes, so bytes behind a text's terminator and
        // unused entries have to survive as well.
        EXPECT_EQ(std::memcmp(&b.GetProfile(i), &a.GetProfile(i), sizeof(GameRMSProfile)), 0) << "profile " << i;
    }
    TestChunk* read = dynamic_cast<TestChunk*>(b.FindChunk(TestChunk::kId, false));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->global, 0x1234u);
    EXPECT_EQ(read->storedVersion, 3u);
    // The owner's global value is expected from both layouts, its values per profile just from the
    // chunked one.
    if (layout.chunked) {
        EXPECT_EQ(read->perProfile[0], 7u);
        EXPECT_EQ(read->perProfile[2], 9u);
    }
}

// The names end up in the test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, RmsRoundTrip,
                         ::testing::Values(Layout{"chunked", true, false}, Layout{"chunked_zlib", true, true},
                                           Layout{"fixed", false, false}, Layout{"fixed_zlib", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one save file through its conversion: written in the fixed layout, loaded by a chunked
// store, rewritten, then loaded and saved again. Each store is closed before the next one opens
// the same file.
TEST_F(RmsTest, FixedLayoutIsReadThenReplacedOnceKeepingAnOldCopy)
{
    std::vector<uint8_t> fixed, backup;
    {
        TestStore old(Folder(), kFile, false, false);
        old.Load();
        old.AddProfile("Anna", "", "");
        old.AddProfile("Bert", "", "");
        ASSERT_TRUE(old.Save());
        fixed = ReadBytes(SavePath());
        // The backup is captured before the conversion to show later that the converting save left
        // it as it was.
        backup = ReadBytes(BackupPath());
    }
    std::vector<uint8_t> firstChunked;
    {
        TestStore store(Folder(), kFile, true, true);
        store.Load();
        EXPECT_EQ(store.Names(), (std::vector<std::string>{"Anna", "Bert"}));
        // Loading does not convert anything. The flag describes the file on disk and stays true
        // until a save has replaced that file.
        EXPECT_TRUE(store.IsFixedLayoutOnDisk());
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.IsFixedLayoutOnDisk());
        // The .old file must be byte for byte the fixed file, so the player's data from before the
        // conversion can still be recovered.
        EXPECT_EQ(ReadBytes(SidePath(".old")), fixed);
        EXPECT_EQ(ReadBytes(BackupPath()), backup);  // the conversion save does not roll it
        // Kept because the next ordinary save has to move exactly these bytes into the backup.
        firstChunked = ReadBytes(SavePath());
        EXPECT_EQ(Word(firstChunked, 0), GameRMS::kCompressedMagic);
    }
    // The converted file reads back as the chunked layout; later saves roll the backup.
    TestStore store(Folder(), kFile, true, true);
    store.Load();
    EXPECT_TRUE(store.errors.empty());
    EXPECT_FALSE(store.HasLoadFailed());
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Anna", "Bert"}));
    store.AddProfile("Cleo", "", "");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(BackupPath()), firstChunked);
    // The second save must not touch the .old copy. If it did, the fixed file would be replaced by
    // a chunked one and lost.
    EXPECT_EQ(ReadBytes(SidePath(".old")), fixed);
}

// Patches count and current index in a valid fixed image and checks what the reader makes of them.
// The count is brought into 0 to 7, and a current index that is too large becomes the last
// profile: 9 and 8 turn into 7 and 6.
TEST_F(RmsTest, FixedLayoutCountAndCurrentAreBroughtIntoRange)
{
    TestStore store(Folder(), kFile, false, false);
    store.Load();
    for (const char* n : {"A", "B", "C"}) store.AddProfile(n, "", "");
    std::vector<uint8_t> image;
    ASSERT_TRUE(store.BuildImage(image));
    // The less obvious rows: a count of -1 becomes 0 while current stays 0, a negative current
    // such as -4 is kept as it is, and count 0 with current 2 gives -1, meaning no profile.
    const struct {
        int32_t count, current;
        int32_t wantCount, wantCurrent;
    } cases[] = {{9, 8, 7, 6}, {-1, 0, 0, 0}, {3, 9, 3, 2}, {3, -4, 3, -4}, {0, 2, 0, -1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> edited = image;
        // Count and current are the last two words of the 308-byte header, at offsets 300 and 304.
        PutWord(edited, 300, uint32_t(c.count));
        PutWord(edited, 304, uint32_t(c.current));
        // The checksum has to be computed again after the edits, otherwise the load would end at
        // the checksum and never reach the range handling.
        PutWord(edited, 12, LonghandChecksum(edited, 12));
        TestStore reader(Folder(), kFile, false, false);
        ASSERT_EQ(reader.LoadImage(edited), GameRMS::ImageResult::kOk);
        EXPECT_EQ(reader.GetProfileCount(), c.wantCount) << c.count;
        EXPECT_EQ(reader.GetCurrentProfileIndex(), c.wantCurrent) << c.count;
        // Whatever the file said, a new profile lands in a real slot.
        if (reader.GetProfileCount() < 7) {
            ASSERT_TRUE(reader.AddProfile("New", "", ""));
            // The new profile goes to the slot given by the corrected count. With count 3 and
            // current -4 it lands in slot 3, so the odd current index plays no part.
            EXPECT_STREQ(reader.GetProfile(c.wantCount).name, "New");
        }
    }
}

// The image itself is intact, so the answer is kRefused with a bad data error, not the result used
// for a damaged file.
TEST_F(RmsTest, ChunkedFileIsRefusedByAStoreWithoutTheChunkedLayout)
{
    TestStore store(Folder(), kFile, true, false);
    store.Load();
    std::vector<uint8_t> image;
    ASSERT_TRUE(store.BuildImage(image));
    TestStore plain(Folder(), kFile, false, false);
    EXPECT_EQ(plain.LoadImage(image), GameRMS::ImageResult::kRefused);
    EXPECT_TRUE(plain.HasError(GameRMS::kErrorBadData));
}

namespace {

// Describes an image whose size words may disagree with the bytes that follow them. Keeping the
// claimed and the real size apart lets a row build a longer, a shorter or a lying record.
struct HandBuilt {
    const char* name;
    uint32_t headerSize;  // the size word
    uint32_t headerBytes;  // what the file holds
    uint32_t recordSize;    // the size word
    uint32_t recordBytes;   // what each chunk holds
    // The number of profiles the header claims; chunks is how many profile chunks are really
    // written.
    int32_t count;
    int32_t chunks;
    GameRMS::ImageResult result;
    // Profiles expected after the load. It is compared just for kOk rows, since a refused image
    // has no result to count.
    int32_t loaded;
    const char* log;
};

class RmsHandBuilt : public RmsTest, public ::testing::WithParamInterface<HandBuilt> {};

} // namespace

TEST_P(RmsHandBuilt, ReadsWhatTheSizeWordsSay)
{
    const HandBuilt c = GetParam();
    ImageBuilder builder;
    // The current index is always the last claimed profile, which becomes -1 when the count is 0.
    builder.Header(c.headerSize, c.recordSize, c.count, c.count - 1, c.headerBytes);
    for (int32_t j = 0; j < c.chunks; ++j) builder.Profile(c.recordBytes, "P" + std::to_string(j));
    std::vector<uint8_t> image = builder.Finish();

    TestStore store(Folder(), kFile, true, false);
    EXPECT_EQ(store.LoadImage(image), c.result);
    if (c.result == GameRMS::ImageResult::kOk) {
        ASSERT_EQ(store.GetProfileCount(), c.loaded);
        // The names show that reading resumed at the right byte. If the surplus of P0 were not
        // skipped, P1 would be read from the wrong place.
        for (int32_t i = 0; i < c.loaded; ++i) EXPECT_EQ(std::string(store.GetProfile(i).name), "P" + std::to_string(i));
        if (c.loaded > 0) {
            EXPECT_EQ(store.GetCurrentProfileIndex(), c.loaded - 1);
        }
    }
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
}

// A header of 400 bytes has 400 - 308 = 92 to skip, and a record of 41000 has 228. A 200-byte
// header ends before the count at header offset 300, so no profile is loaded. Refused are a record
// claiming 40772 bytes in a chunk of 100, three claimed profiles with two chunks, and a header
// size of 4000 that runs past the end.
INSTANTIATE_TEST_SUITE_P(
    Images, RmsHandBuilt,
    ::testing::Values(
        HandBuilt{"header_400_skips_92", 400, 400, 40772, 40772, 1, 1, GameRMS::ImageResult::kOk, 1, ""},
        HandBuilt{"header_200_reads_200", 200, 200, 40772, 40772, 0, 0, GameRMS::ImageResult::kOk, 0, ""},
        HandBuilt{"record_larger_skips_rest", 308, 308, 41000, 41000, 2, 2, GameRMS::ImageResult::kOk, 2, ""},
        HandBuilt{"record_past_its_chunk", 308, 308, 40772, 100, 1, 1, GameRMS::ImageResult::kRefused, 0,
                  "Skipping profile 0 because it failed to load!!"},
        HandBuilt{"count_beyond_chunks", 308, 308, 40772, 40772, 3, 2, GameRMS::ImageResult::kRefused, 0, ""},
        HandBuilt{"header_past_end", 4000, 308, 40772, 40772, 0, 0, GameRMS::ImageResult::kRefused, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The header claims ten profiles with the last one current. Seven are kept, the surplus chunks 7,
// 8 and 9 are dropped with one log line each, and the current index 9 is brought down to 6. The
// load still succeeds.
TEST_F(RmsTest, TenProfileChunksLogEveryDiscardedOne)
{
    ImageBuilder builder;
    builder.Header(308, 40772, 10, 9);
    for (int j = 0; j < 10; ++j) builder.Profile(40772, "P" + std::to_string(j));
    std::vector<uint8_t> image = builder.Finish();
    TestStore store(Folder(), kFile, true, false);
    ASSERT_EQ(store.LoadImage(image), GameRMS::ImageResult::kOk);
    EXPECT_EQ(store.GetProfileCount(), 7);
    EXPECT_EQ(store.GetCurrentProfileIndex(), 6);
    EXPECT_STREQ(store.GetProfile(6).name, "P6");
    for (int j = 7; j < 10; ++j) {
        EXPECT_NE(LogText().find("Too many profiles to load (" + std::to_string(j) +
                                 " vs 7); discarding extra profile!!"),
                  std::string::npos);
    }
    // Profile 6 is the last that fits, so a message about it would mean the limit is off by one.
    EXPECT_EQ(LogText().find("(6 vs 7)"), std::string::npos);
}

// A record of 40000 bytes is 772 short of the full 40772. The reader takes what is there and
// leaves the tail as the reset made it.
TEST_F(RmsTest, ShortRecordLeavesTheRestAtResetValues)
{
    ImageBuilder builder;
    builder.Header(308, 40000, 1, 0);
    builder.Profile(40000, "Anna");
    std::vector<uint8_t> image = builder.Finish();
    TestStore store(Folder(), kFile, true, false);
    ASSERT_EQ(store.LoadImage(image), GameRMS::ImageResult::kOk);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&store.GetProfile(0));
    EXPECT_STREQ(store.GetProfile(0).name, "Anna");
    // Text fields end inside their bytes even when the file filled them completely.
    EXPECT_EQ(store.GetProfile(0).second[249], '\0');
    EXPECT_EQ(store.GetProfile(0).third[249], '\0');
    // The three text fields take 3 * 250 = 750 bytes, so the untouched filler 0x11 starts right
    // behind them. ASSERT stops at the first wrong byte instead of reporting thousands.
    for (size_t i = 750; i < 40000; ++i) ASSERT_EQ(bytes[i], 0x11) << i;
    for (size_t i = 40000; i < sizeof(GameRMSProfile); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(RmsTest, ChecksumCoversEveryByteButItsOwnWord)
{
    TestStore store(Folder(), kFile, true, false);
    store.Load();
    store.AddProfile("Anna", "", "");
    std::vector<uint8_t> image;
    ASSERT_TRUE(store.BuildImage(image));
    // The expected word comes from the store's own function and from the fixture's separate one,
    // so an error in the former cannot confirm itself.
    EXPECT_EQ(Word(image, 20), GameRMS::ComputeChecksum(image.data(), uint32_t(image.size()), 20));
    EXPECT_EQ(Word(image, 20), LonghandChecksum(image, 20));
    // The offsets surround the checksum word at 20 to 23: the very first byte, the bytes right
    // before and after the word, one inside the first profile chunk and the last byte of the
    // image.
    for (size_t at : {size_t(0), size_t(19), size_t(24), size_t(320), image.size() - 1}) {
        std::vector<uint8_t> bad = image;
        bad[at] ^= 0x01;
        TestStore reader(Folder(), kFile, true, false);
        // The checksum outranks later checks. Flipping byte 0 turns the header size 308 into 309,
        // yet the answer is still kBadChecksum.
        EXPECT_EQ(reader.LoadImage(bad), GameRMS::ImageResult::kBadChecksum) << at;
    }
}

namespace {

// One way to damage a container, with the log text it must cause. All rows end in the same result,
// so the text is what tells which check turned the file away. Lambdas without captures convert to
// the plain function pointer.
struct ContainerDamage {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* log;
};

class RmsContainer : public RmsTest, public ::testing::WithParamInterface<ContainerDamage> {};

} // namespace

TEST_P(RmsContainer, DamagedContainerIsUnreadable)
{
    TestStore store(Folder(), kFile, true, true);
    store.Load();
    store.AddProfile("Anna", "", "");
    std::vector<uint8_t> image;
    ASSERT_TRUE(store.BuildImage(image));
    TestStore good(Folder(), kFile, true, true);
    // Loading from a copy leaves image untouched for the damage step, whatever LoadImage does to
    // the vector it is given.
    std::vector<uint8_t> copy = image;
    // The undamaged container has to load first, otherwise a failure below would prove nothing
    // about the damage.
    ASSERT_EQ(good.LoadImage(copy), GameRMS::ImageResult::kOk);

    GetParam().damage(image);
    // Dropping earlier lines makes sure the text found below comes from the damaged load.
    LogText().clear();
    TestStore reader(Folder(), kFile, true, true);
    EXPECT_EQ(reader.LoadImage(image), GameRMS::ImageResult::kUnreadable);
    EXPECT_NE(LogText().find(GetParam().log), std::string::npos) << LogText();
    EXPECT_EQ(reader.GetProfileCount(), 0);
}

// The checksum covers just the packed body, so the words around it need checks of their own. A
// plain size wrong by one fails in both directions, which means it must match exactly. Cutting to
// 20 bytes removes the packed size at 24, and a plain size of 0xFFFFFFF0 has to end as an ordinary
// failure.
INSTANTIATE_TEST_SUITE_P(
    Damage, RmsContainer,
    ::testing::Values(
        ContainerDamage{"one_byte_longer", [](std::vector<uint8_t>& b) { b.push_back(0); },
                        "Unexpected compressed file size!!"},
        ContainerDamage{"cut_inside_header", [](std::vector<uint8_t>& b) { b.resize(20); },
                        "Invalid compressed file size!!"},
        ContainerDamage{"hash_changed", [](std::vector<uint8_t>& b) { PutWord(b, 4, Word(b, 4) + 1); },
                        "Invalid compressed file checksum!!"},
        ContainerDamage{"unknown_method", [](std::vector<uint8_t>& b) { PutWord(b, 8, 1); },
                        "Failed to uncompress data!!"},
        ContainerDamage{"size_one_more_than_packed", [](std::vector<uint8_t>& b) { PutWord(b, 28, Word(b, 28) + 1); },
                        "Failed to uncompress data!!"},
        ContainerDamage{"size_one_less_than_packed", [](std::vector<uint8_t>& b) { PutWord(b, 28, Word(b, 28) - 1); },
                        "Failed to uncompress data!!"},
        ContainerDamage{"first_reserved_word_set", [](std::vector<uint8_t>& b) { PutWord(b, 12, 1); },
                        "Invalid compressed file header!!"},
        ContainerDamage{"second_reserved_word_set", [](std::vector<uint8_t>& b) { PutWord(b, 16, 1); },
                        "Invalid compressed file header!!"},
        ContainerDamage{"last_reserved_word_set", [](std::vector<uint8_t>& b) { PutWord(b, 20, 0x80000000u); },
                        "Invalid compressed file header!!"},
        ContainerDamage{"end_marker_changed", [](std::vector<uint8_t>& b) { b.back() ^= 0x01; },
                        "Invalid compressed file end marker!!"},
        ContainerDamage{"end_marker_zeroed", [](std::vector<uint8_t>& b) { PutWord(b, b.size() - 4, 0); },
                        "Invalid compressed file end marker!!"},
        ContainerDamage{"size_beyond_any_inflation", [](std::vector<uint8_t>& b) { PutWord(b, 28, 0xFFFFFFF0u); },
                        "Failed to uncompress data!!"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Writes eight bytes but reads only four: the store must still find the next owner.
class ShortReader : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 0x54524853;  // "SHRT"
    static GameRMSChunk* Create() { return new ShortReader; }
    uint32_t GetId() override { return kId; }
    bool HasGlobalData() override { return true; }
    bool WriteGlobalData(util::AbstractFile& file) override { return file.Write("12345678", 8); }
    bool LoadGlobalData(vfs::FileData& file, uint32_t) override
    {
        char four[4];
        return file.Read(four, 4);
    }
};

// The counts live outside the owners because they are read after the store has let go of them. The
// test sets both to zero before use.
int g_persistentResets = 0;
int g_destroyed = 0;

// An owner that outlives the store. Create hands out the same static object each time, so a store
// that deleted it would destroy memory that did not come from new.
class Persistent : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 0x53524550;  // "PERS"
    static GameRMSChunk* Create()
    {
        static Persistent one;
        return &one;
    }
    uint32_t GetId() override { return kId; }
    bool IsPersistent() override { return true; }
    void Reset() override { ++g_persistentResets; }
};

// An owner from the heap that counts its destruction, as the counterpart to Persistent.
class Counted : public TestChunk {
public:
    static constexpr uint32_t kId = 0x544E4F43;  // "CONT"
    static GameRMSChunk* Create() { return new Counted; }
    ~Counted() override { ++g_destroyed; }
    uint32_t GetId() override { return kId; }
};

} // namespace

// Checks that chunks are bounded by their stored size. Four of ShortReader's eight bytes stay
// unread, and the value 77 of the other owner must come through all the same.
TEST_F(RmsTest, OwnersReadOnlyTheirOwnChunks)
{
    GameRMSChunk::Register(ShortReader::kId, &ShortReader::Create);
    std::vector<uint8_t> image;
    {
        TestStore a(Folder(), kFile, true, false);
        a.Load();
        // Passing true creates the owner if it is missing. Without an owner in the store there
        // would be no chunk of this kind in the image.
        ASSERT_NE(a.FindChunk(ShortReader::kId, true), nullptr);
        Owner(a)->global = 77;
        ASSERT_TRUE(a.BuildImage(image));
    }
    TestStore b(Folder(), kFile, true, false);
    ASSERT_EQ(b.LoadImage(image), GameRMS::ImageResult::kOk);
    // Store b was never asked to create an owner, so finding one with false shows that the load
    // made it from the registered creator.
    auto* owner = dynamic_cast<TestChunk*>(b.FindChunk(TestChunk::kId, false));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->global, 77u);

    // Without a creator the chunk is skipped and named in the log.
    GameRMSChunk::ResetFactoryForTests();
    // The reset above drops both creators, so TestChunk is registered again and ShortReader stays
    // unknown.
    GameRMSChunk::Register(TestChunk::kId, &TestChunk::Create);
    LogText().clear();
    TestStore c(Folder(), kFile, true, false);
    ASSERT_EQ(c.LoadImage(image), GameRMS::ImageResult::kOk);
    EXPECT_NE(LogText().find("Unknown data chunk ID detected: " + std::to_string(ShortReader::kId)), std::string::npos);
    EXPECT_EQ(dynamic_cast<TestChunk*>(c.FindChunk(TestChunk::kId, false))->global, 77u);
}

// Two chunks with the same ID carry 5 and 6. The first wins, the second is logged and skipped, and
// the file is still accepted.
TEST_F(RmsTest, DuplicateOwnerChunkIsSkipped)
{
    ImageBuilder builder;
    builder.Header(308, 40772, 0, -1);
    // The inner chunks are nested in the container chunk, so each has to be ended before the next
    // begins, and the container last.
    util::ChunkWriter container(builder.File());
    container.BeginWithIdVersion(GameRMS::kContainerId, 0);
    for (uint32_t value : {5u, 6u}) {
        util::ChunkWriter inner(builder.File());
        inner.BeginWithIdVersion(TestChunk::kId, 1);
        builder.Word(value);
        inner.End();
    }
    container.End();
    std::vector<uint8_t> image = builder.Finish();

    TestStore store(Folder(), kFile, true, false);
    ASSERT_EQ(store.LoadImage(image), GameRMS::ImageResult::kOk);
    EXPECT_EQ(dynamic_cast<TestChunk*>(store.FindChunk(TestChunk::kId, false))->global, 5u);
    EXPECT_NE(LogText().find("Duplicate chunk data found, ID: " + std::to_string(TestChunk::kId)), std::string::npos);
}

TEST_F(RmsTest, OwnerRefusingItsDataRefusesTheFile)
{
    std::vector<uint8_t> image;
    {
        TestStore a(Folder(), kFile, true, false);
        a.Load();
        Owner(a)->global = TestChunk::kRefuse;
        // Writing the value works; the owner turns it down when reading, and that one refusal is
        // enough to refuse the whole file.
        ASSERT_TRUE(a.BuildImage(image));
    }
    TestStore b(Folder(), kFile, true, false);
    EXPECT_EQ(b.LoadImage(image), GameRMS::ImageResult::kRefused);
    EXPECT_TRUE(b.HasError(GameRMS::kErrorBadData));
}

TEST_F(RmsTest, ResetChunksDeletesAllButPersistentOwners)
{
    GameRMSChunk::Register(Persistent::kId, &Persistent::Create);
    GameRMSChunk::Register(Counted::kId, &Counted::Create);
    g_persistentResets = g_destroyed = 0;
    TestStore store(Folder(), kFile, true, false);
    store.Load();
    ASSERT_NE(store.FindChunk(Persistent::kId, true), nullptr);
    ASSERT_NE(store.FindChunk(Counted::kId, true), nullptr);
    EXPECT_EQ(store.FindChunk(0x12345678, true), nullptr);
    EXPECT_NE(LogText().find("Unknown data chunk ID detected: 305419896"), std::string::npos);
    // Two owners, because asking for the unknown ID must not leave an empty entry behind.
    EXPECT_EQ(store.GetChunks().size(), 2u);

    store.ResetChunks();
    EXPECT_TRUE(store.GetChunks().empty());
    EXPECT_FALSE(store.IsLoaded());
    // The persistent owner is reset once in place of being deleted, and it leaves the store's list
    // like the other one.
    EXPECT_EQ(g_persistentResets, 1);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(store.Save());  // nothing is written before a load
}
