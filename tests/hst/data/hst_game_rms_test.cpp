/*
 * Checks how the profile store writes and reads the framework's own block for each profile, and
 * what survives when that block is damaged. Helpers build blocks byte by byte, and a store
 * subclass can put such a block into a real save file. The fixture then drops the store and loads
 * the file with a new one, as a restart would. Further cases cover files written by the plain
 * game-flow store, the id mark after the profiles, and the limits on profiles and stages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/chunk_stream.h"
#include "core/file_io.h"
#include "gameflow/screens/game_flow_rms.h"
#include "hst_profile_env.h"

namespace {

using hsttest::ProfileTest;
using testsupport::LogCapture;

std::vector<uint8_t> Bytes(util::MemoryFile& file)
{
    // Copies the bytes out, so the result stays usable after the memory file is gone.
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Offsets such as 9 and 13 are not aligned for an int32_t, so the value is copied rather than
    // read through a cast pointer. Nothing checks the range: the caller must know that four bytes
    // follow the offset.
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Builds a block with a 13-byte header: five lead bytes, the version at offset 5, the text size at
// offset 9, then the text. The size is passed apart from the text so that a case can state a wrong
// one, such as -1 or 1000.
std::vector<uint8_t> Block(int32_t version, int32_t size, const std::string& text)
{
    std::vector<uint8_t> out = {0x0A, 't', 's', 'h', 0};
    out.resize(13);
    std::memcpy(out.data() + 5, &version, 4);
    std::memcpy(out.data() + 9, &size, 4);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// A store that writes a damaged framework block for one profile.
class DamagingStore : public hst::HSTGameRMS {
public:
    using HSTGameRMS::HSTGameRMS;
    // Replaces the block of one slot and leaves the others to the real store, so a saved file has
    // a damaged block between whole ones.
    bool WriteProfileCustom(util::AbstractFile& file, int32_t index) override
    {
        if (index != damaged) return HSTGameRMS::WriteProfileCustom(file, index);
        return file.Write(damage.data(), static_cast<uint32_t>(damage.size()));
    }
    // No slot has the index -1, so a new store writes whole blocks until a test sets this.
    int32_t damaged = -1;
    std::vector<uint8_t> damage;
};

class HSTGameRMSTest : public ProfileTest {
protected:
    void SetUp() override
    {
        // Capture starts before the base set-up, so that messages logged during it are caught as
        // well; TearDown undoes the two in reverse order.
        LogCapture::Start(logDir.Path());
        ProfileTest::SetUp();
    }
    void TearDown() override
    {
        ProfileTest::TearDown();
        LogCapture::Stop();
    }
    std::unique_ptr<hst::HSTGameRMS> MakeStore() override
    {
        return std::make_unique<DamagingStore>(saves.Path(), "test.rms");
    }
    // The cast holds as long as the store came from MakeStore above, which makes a DamagingStore.
    DamagingStore& Damaging() { return static_cast<DamagingStore&>(*store); }
    // A new store over the saved file, as the next start of the game reads it.
    void Reload()
    {
        // Without this reset the new store would be built while the old one still lived, since the
        // right side of the assignment runs first.
        store.reset();
        store = MakeStore();
        store->Load();
    }
    std::string SavePath() const { return saves.File("test.rms"); }
    std::string KeptPath() const { return saves.File("test.crc"); }

    // Holds the captured log, so capture has to stop in TearDown, before this member is destroyed.
    testsupport::TempDir logDir;
};

TEST_F(HSTGameRMSTest, EachProfileBlockHasTheLeadByteHeaderTextAndKeywords)
{
    AddProfiles({"a", "b", "c"});
    for (int32_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        store->SetProfile(slot);
        // A different value per slot, 5, 6 and 7, keeps the three keyword sets from being alike.
        Data().SetKeyword("L1High", 5 + slot);
        util::MemoryFile file;
        file.Open();
        ASSERT_TRUE(store->WriteProfileCustom(file, slot));
        const std::vector<uint8_t> bytes = Bytes(file);
        ASSERT_GE(bytes.size(), 13u);
        // Nine bytes: the lead byte, "tsh" with its zero, and version 4 as a little-endian
        // integer.
        const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 9);
        EXPECT_EQ(head, (std::vector<uint8_t>{0x0A, 't', 's', 'h', 0, 4, 0, 0, 0}));
        const int32_t size = IntAt(bytes, 9);
        const std::string text = hsttest::WriteProfileText(*Profile(slot));
        // Must stop the test on a mismatch, because the next lines use size as an offset into the
        // bytes.
        ASSERT_EQ(size, static_cast<int32_t>(text.size()));
        EXPECT_EQ(std::string(bytes.begin() + 13, bytes.begin() + 13 + size), text);
        // The keyword set follows the text.
        EXPECT_EQ(static_cast<uint32_t>(IntAt(bytes, 13 + size)), Keywords::kMagicBase | Keywords::kFormatVersion);
    }
}

TEST_F(HSTGameRMSTest, SaveAndLoadKeepProfilesKeywordsAndTheMark)
{
    // The second name has a quote, a backslash and a two-byte UTF-8 letter, which would break the
    // Lua text if they were written without escaping.
    AddProfiles({"a", "quote\" \\ \xC3\xA9", "c"});
    store->SetProfile(1);
    Profile(1)->SetMoney(77);
    Profile(1)->CompleteLevel("L9", 300, 4, 1, 1, true);
    ASSERT_TRUE(store->Save());
    EXPECT_NE(store->GetMark(), 0u);
    const uint32_t mark = store->GetMark();

    Reload();
    ASSERT_EQ(Data().GetProfileCount(), 3);
    EXPECT_EQ(Profile(1)->GetName(), "quote\" \\ \xC3\xA9");
    EXPECT_EQ(Profile(1)->GetMoney(), 77);
    // Completing "L9" unlocked the next stage, so 10 must come back along with the score.
    EXPECT_EQ(Profile(1)->GetHighestStageUnlocked(), 10);
    EXPECT_EQ(Data().GetCurrentProfile(), Profile(1));
    EXPECT_EQ(Profile(1)->GetHighScore("L9"), 300);
    EXPECT_EQ(store->GetMark(), mark);
    EXPECT_FALSE(store->HasDamagedBlock());
    // A copy of the file is kept when a block is damaged; a whole file must leave none.
    EXPECT_FALSE(std::filesystem::exists(KeptPath()));
}

TEST_F(HSTGameRMSTest, RefusedBlocksKeepTheProfileWithDefaults)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        const char* log;
        // Whether the stream must be back where the block began. This is expected when the magic
        // or version is refused, and left unchecked in the other cases.
        bool positionRestored;
    };
    const std::string lua = "Profile = { m_Name = \"x\", m_Money = 5 }";
    const Case cases[] = {
        {"version 3", Block(3, static_cast<int32_t>(lua.size()), lua), "RMS seems to be invalid!", true},
        {"wrong magic", [&] { auto b = Block(4, 3, "abc"); b[2] = 'X'; return b; }(), "RMS seems to be invalid!", true},
        {"negative size", Block(4, -1, lua), "runs past its block", false},
        {"size past the stream", Block(4, 1000, lua), "runs past its block", false},
        {"failing Lua", Block(4, 17, "Profile = { m_Nam"), "Error loading player data chunk", false},
        {"Lua that raises", Block(4, 12, "error('boom')"), "Error loading player data chunk", false},
        {"cut short before the header", {0x0A, 't', 's'}, "cut short", false},
    };
    AddProfiles({"kept"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture::Clear();
        // Three bytes before the block make its start differ from the start of the stream, so a
        // reader that went back to 0 instead of 3 would be noticed.
        std::vector<uint8_t> bytes = {1, 2, 3};
        bytes.insert(bytes.end(), c.block.begin(), c.block.end());
        vfs::FileData stream;
        stream.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream.position = 3;
        // A value other than the default, so the 0 expected below proves that the profile was
        // reset.
        Profile(0)->SetMoney(9);
        // A refused block is no failure of the load: the call still returns true, and the trouble
        // shows in the log and in HasDamagedBlock.
        EXPECT_TRUE(store->LoadProfileCustom(stream, 0));
        EXPECT_TRUE(LogCapture::Contains(c.log)) << LogCapture::Text();
        if (c.positionRestored) {
            EXPECT_EQ(stream.position, 3u);
        }
        ASSERT_EQ(Data().GetProfileCount(), 1);
        EXPECT_EQ(Profile(0)->GetName(), "kept");
        EXPECT_EQ(Profile(0)->GetMoney(), 0);
        EXPECT_TRUE(store->HasDamagedBlock());
    }
}

TEST_F(HSTGameRMSTest, DamagedBlocksInTheFileKeepEveryProfileAndACopy)
{
    // A refused version, a size far past the stream, Lua that does not parse, and a block that
    // ends inside its header. The size 0x7FFFFFF0 is 15 below the largest int32_t, so adding an
    // offset of 16 or more to it no longer fits in 32 signed bits.
    const std::vector<std::vector<uint8_t>> damages = {
        Block(3, 4, "xxxx"), Block(4, 0x7FFFFFF0, ""), Block(4, 9, "Profile ="), {0x0A, 't'},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.size());
        // Removes the save and the kept copy of the previous round; otherwise an old copy could be
        // compared with the new file.
        for (const auto& entry : std::filesystem::directory_iterator(saves.Path())) std::filesystem::remove(entry);
        Reload();
        AddProfiles({"a", "b", "c"});
        for (int32_t i = 0; i < 3; ++i) Profile(i)->SetMoney(10 + i);
        // This holds for the present store alone. Reload makes a new one with damaged back at -1,
        // which is why the later Save writes whole blocks.
        Damaging().damaged = 1;
        Damaging().damage = damage;
        ASSERT_TRUE(store->Save());
        const std::vector<uint8_t> written = hsttest::ReadFile(SavePath());

        Reload();
        ASSERT_EQ(store->GetProfileCount(), 3);
        ASSERT_EQ(Data().GetProfileCount(), 3);
        EXPECT_EQ(Profile(0)->GetMoney(), 10);
        EXPECT_EQ(Profile(1)->GetName(), "b");
        // Slot 1 had 11 before the save and falls back to 0, while its name survives. Slots 0 and
        // 2 keep 10 and 12, so the loader finds the block after the damaged one.
        EXPECT_EQ(Profile(1)->GetMoney(), 0);
        EXPECT_EQ(Profile(2)->GetMoney(), 12);
        EXPECT_TRUE(store->HasDamagedBlock());
        // The kept copy is the damaged file byte for byte, not a new save of what could be read.
        EXPECT_EQ(hsttest::ReadFile(KeptPath()), written);

        // The next save is whole again; the copy stays.
        ASSERT_TRUE(store->Save());
        Reload();
        EXPECT_FALSE(store->HasDamagedBlock());
        EXPECT_EQ(Profile(2)->GetMoney(), 12);
        EXPECT_EQ(hsttest::ReadFile(KeptPath()), written);
    }
}

TEST_F(HSTGameRMSTest, AFileOfTheGameFlowStoreLoadsEveryProfile)
{
    // Store, profile data and file all go, so that the old store below starts from nothing.
    store.reset();
    Data().Clear();
    std::filesystem::remove(SavePath());
    {
        // The inner scope ends this store before the framework's store opens the same file.
        gameflow::GameFlowRMS old(saves.Path(), "test.rms");
        old.Load();
        for (const char* name : {"ann", "bob", "cy\"d"}) ASSERT_TRUE(old.AddProfile(name, "english", ""));
        old.SetProfile(1);
        ASSERT_TRUE(old.Save());
    }
    // Clears what the old store may have left in memory, so the profiles checked below come from
    // the file.
    Data().Clear();
    LogCapture::Clear();
    store = MakeStore();
    store->Load();
    ASSERT_EQ(store->GetProfileCount(), 3);
    ASSERT_EQ(Data().GetProfileCount(), 3);
    EXPECT_EQ(Profile(0)->GetName(), "ann");
    EXPECT_EQ(Profile(2)->GetName(), "cy\"d");
    EXPECT_EQ(Profile(2)->GetHighestStageUnlocked(), 1);
    EXPECT_EQ(Data().GetCurrentProfile(), Profile(1));
    // The old store writes no mark. Its absence is logged and gives 0, but it does not count as
    // damage.
    EXPECT_EQ(store->GetMark(), 0u);
    EXPECT_FALSE(store->HasDamagedBlock());
    EXPECT_TRUE(LogCapture::Contains("Failed to skip rms id mark!"));
    EXPECT_FALSE(std::filesystem::exists(KeptPath()));
}

TEST_F(HSTGameRMSTest, LoadCustomReadsTheMarkOrGoesOnWithout)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t mark;
        bool bothLines;
    };
    // Fewer than four bytes give no mark and both messages. A bare mark is little-endian: 78 56 34
    // 12 reads as 0x12345678. The last case puts the mark in a chunk, whose length 12 counts the
    // eight header bytes and the four of the mark.
    const Case cases[] = {
        {{}, 0, true},
        {{1, 2, 3}, 0, true},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678u, false},
        {{'K', 'N', 'H', 'C', 12, 0, 0, 0, 0x21, 0x43, 0x65, 0x07}, 0x07654321u, false},
    };
    AddProfiles({"a", "b"});
    store->SetProfile(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        LogCapture::Clear();
        vfs::FileData stream;
        stream.Assign(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        // Moves the current profile away from the store's slot 1, so the last check shows that
        // LoadCustom selects it again, with or without a mark.
        Data().SelectProfile(0);
        EXPECT_TRUE(store->LoadCustom(stream));
        EXPECT_EQ(store->GetMark(), c.mark);
        EXPECT_EQ(LogCapture::Contains("Error loading rms id mark!"), c.bothLines);
        EXPECT_EQ(LogCapture::Contains("Failed to skip rms id mark!"), c.bothLines);
        EXPECT_EQ(Data().GetCurrentProfile(), Profile(1));
    }
}

TEST_F(HSTGameRMSTest, FiveProfilesAtMostAndTheStageQueries)
{
    AddProfiles({"a", "b", "c", "d", "e"});
    // A sixth profile is refused, and neither the store nor the profile data may grow: the two
    // counts have to stay equal.
    EXPECT_FALSE(store->AddProfile("f", "english", ""));
    EXPECT_EQ(store->GetProfileCount(), 5);
    EXPECT_EQ(Data().GetProfileCount(), 5);
    EXPECT_EQ(store->GetMaxProfiles(), 5);

    // One above and one below the range: 61 is answered as 60 and 0 as 1. A slot without a profile
    // also answers 1, and its image is empty text.
    Profile(0)->SetHighestStageUnlocked(61);
    Profile(1)->SetHighestStageUnlocked(0);
    Profile(2)->SetProfileImage("cat");
    EXPECT_EQ(store->GetHighestStageUnlocked(0), 60);
    EXPECT_EQ(store->GetHighestStageUnlocked(1), 1);
    EXPECT_EQ(store->GetHighestStageUnlocked(5), 1);
    EXPECT_EQ(store->GetProfileImage(2), "cat");
    EXPECT_EQ(store->GetProfileImage(6), "");
    // A new profile turns hints on and becomes current.
    store->DeleteProfile(4);
    // Hints go off first, so that finding them on afterwards is the work of AddProfile. The
    // deletion before it made room below the limit of five.
    store->SetHints(false);
    ASSERT_TRUE(store->AddProfile("g", "english", ""));
    EXPECT_TRUE(store->GetHints());
    EXPECT_EQ(Data().GetCurrentProfile(), Profile(4));
    EXPECT_EQ(Profile(4)->GetName(), "g");
}

} // namespace
