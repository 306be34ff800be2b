// Writing through the temporary file, the rolling backup, and what happens to damaged,
// missing or refused save files: no saved profile may be lost on any of these paths.
#include "game_rms_fixture.h"
#include "support/allocation_limit.h"

using namespace rmstest;

namespace {

// Both texts are compared whole with what the store shows, so a change of wording there has to be
// made here as well.
const std::u16string kRestoredText = u"Your profile has been corrupted and successfully restored from backup.";
const std::u16string kResetText = u"Your profile has been corrupted, and is being reset.";

// MakeTwoSaves leaves the files on disk and their expected bytes in first and second; a test then
// damages, removes or blocks a file and compares bytes, so a rewritten file shows up as well as a
// lost one.
class RmsRecovery : public RmsTest {
protected:
    // Two good saves: the backup holds Anna, the save file Anna and Bert.
    void MakeTwoSaves(bool compressed)
    {
        // Some tests call this once per loop pass, and a .crc file left by the pass before would
        // upset their checks.
        Clean();
        TestStore a(Folder(), kFile, true, compressed);
        // On an empty folder Load writes a fresh file, so the first Save rolls that file into the
        // backup and the second Save rolls Anna's image over it.
        a.Load();
        a.AddProfile("Anna", "", "");
        ASSERT_TRUE(a.Save());
        first = ReadBytes(SavePath());
        a.AddProfile("Bert", "", "");
        ASSERT_TRUE(a.Save());
        second = ReadBytes(SavePath());
        ASSERT_EQ(ReadBytes(BackupPath()), first);
        ASSERT_NE(first, second);
    }

    void Clean()
    {
        for (const std::string& path : {SavePath(), BackupPath(), SidePath(".crc"), SidePath(".tmp"), SidePath(".old")}) {
            util::DeleteFile(path);
        }
    }

    std::vector<uint8_t> first, second;
};

struct Damage {
    const char* name;
    bool compressed;
    // A plain function pointer, so the lambdas in the table below can capture nothing.
    void (*apply)(std::vector<uint8_t>&);
};

class RmsDamage : public RmsRecovery, public ::testing::WithParamInterface<Damage> {};

} // namespace

TEST_P(RmsDamage, DamagedSaveIsKeptAndTheBackupCopied)
{
    for (bool keepCorrupt : {false, true}) {
        SCOPED_TRACE(keepCorrupt ? "keeps the corrupt copy" : "drops the corrupt copy");
        MakeTwoSaves(GetParam().compressed);
        std::vector<uint8_t> damaged = second;
        GetParam().apply(damaged);
        // Only the save is damaged; the backup still holds first.
        WriteBytes(SavePath(), damaged);

        TestStore store(Folder(), kFile, true, GetParam().compressed);
        store.keepCorrupt = keepCorrupt;
        store.Load();
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_FALSE(store.HasLoadFailed());
        EXPECT_TRUE(store.IsRestoredFromBackup());
        // Even a truncated or empty file is reported under the checksum error, not under one of
        // its own.
        EXPECT_TRUE(store.HasError(GameRMS::kErrorChecksum));
        // Bert was added after the backup's image was written, so the restore costs that last save
        // and nothing older.
        EXPECT_EQ(store.Names(), std::vector<std::string>{"Anna"});
        ASSERT_EQ(store.messages.size(), 1u);
        EXPECT_EQ(store.messages[0].first, u"Saved Game Corrupted");
        EXPECT_EQ(store.messages[0].second, kRestoredText);
        EXPECT_NE(LogText().find("Invalid CRC32! Trying to restore from backup"), std::string::npos);
        EXPECT_NE(LogText().find("Savegame successfully restored from backup"), std::string::npos);
        // The backup was copied, not consumed.
        EXPECT_EQ(ReadBytes(BackupPath()), first);
        EXPECT_EQ(ReadBytes(SavePath()), first);
        EXPECT_EQ(util::IsFile(SidePath(".crc")), keepCorrupt);
        if (keepCorrupt) {
            EXPECT_EQ(ReadBytes(SidePath(".crc")), damaged);
        }

        // The next save must not push the restored data out of the backup slot unseen.
        store.AddProfile("Cleo", "", "");
        // The restored save equals first, so rolling it into the backup slot leaves the same bytes
        // there.
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadBytes(BackupPath()), first);
        // The log accumulates; without this the second pass could find its messages in the text of
        // the first.
        LogText().clear();
    }
}

// XOR with a non-zero mask changes a byte whatever it held, so those rows cannot turn into no-ops.
// The truncations round down: 1001 bytes would give 500 in the plain row and 1001 / 4 * 3 = 750 in
// the compressed one. The last argument makes the name part of the test's name, so names keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RmsDamage,
    ::testing::Values(
        Damage{"bit_flip_in_a_name", false, [](std::vector<uint8_t>& b) { b[316 + 8 + 1] ^= 0x20; }},
        Damage{"bit_flip_in_the_checksum", false, [](std::vector<uint8_t>& b) { b[21] ^= 0x01; }},
        Damage{"truncated", false, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        Damage{"empty", false, [](std::vector<uint8_t>& b) { b.clear(); }},
        Damage{"twelve_bytes_of_fixed_magic", false,
               [](std::vector<uint8_t>& b) {
                   // The buffer is zeroed first and the magic written over its start, so nothing
                   // of the old image remains behind it.
                   b.assign(12, 0);
                   PutWord(b, 0, GameRMS::kFixedMagic);
               }},
        Damage{"compressed_bit_flip", true, [](std::vector<uint8_t>& b) { b[40] ^= 0x01; }},
        Damage{"compressed_one_byte_longer", true, [](std::vector<uint8_t>& b) { b.push_back(0); }},
        Damage{"compressed_reserved_word_set", true, [](std::vector<uint8_t>& b) { b[16] = 1; }},
        Damage{"compressed_end_marker_changed", true, [](std::vector<uint8_t>& b) { b.back() ^= 0x01; }},
        Damage{"compressed_truncated", true, [](std::vector<uint8_t>& b) { b.resize(b.size() / 4 * 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RmsRecovery, DamagedSaveWithoutUsableBackupStartsFreshButKeepsTheFile)
{
    for (bool backupDamaged : {false, true}) {
        SCOPED_TRACE(backupDamaged ? "damaged backup" : "no backup");
        MakeTwoSaves(false);
        std::vector<uint8_t> damaged = second;
        // Inverts one byte. Index 400 must lie inside both images, as the backup is damaged at the
        // same place.
        damaged[400] ^= 0xFF;
        WriteBytes(SavePath(), damaged);
        std::vector<uint8_t> badBackup = first;
        badBackup[400] ^= 0xFF;
        if (backupDamaged) WriteBytes(BackupPath(), badBackup);
        else util::DeleteFile(BackupPath());

        TestStore store(Folder(), kFile, true, false);
        store.Load();
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_TRUE(store.HasLoadFailed());
        EXPECT_EQ(store.GetProfileCount(), 0);
        ASSERT_FALSE(store.messages.empty());
        // Only the last message is compared; how many came before it is left open.
        EXPECT_EQ(store.messages.back().second, kResetText);
        EXPECT_NE(LogText().find(backupDamaged ? "Restoring savegame from backup failed" : "Cannot find backup file"),
                  std::string::npos);
        // The damaged file is never deleted, and the fresh file took the save's place only.
        EXPECT_EQ(ReadBytes(SidePath(".crc")), damaged);
        if (backupDamaged) {
            EXPECT_EQ(ReadBytes(BackupPath()), badBackup);
        }
        // A second store reads the file just written, which shows that the reset left a valid
        // image without profiles.
        TestStore fresh(Folder(), kFile, true, false);
        fresh.Load();
        EXPECT_FALSE(fresh.HasLoadFailed());
        EXPECT_EQ(fresh.GetProfileCount(), 0);
        LogText().clear();
    }
}

TEST_F(RmsRecovery, MissingSaveLoadsTheBackupAndKeepsIt)
{
    MakeTwoSaves(true);
    util::DeleteFile(SavePath());
    TestStore store(Folder(), kFile, true, true);
    store.Load();
    // A missing save with a usable backup counts as a successful load, unlike the next test, where
    // neither file exists.
    EXPECT_FALSE(store.HasLoadFailed());
    EXPECT_EQ(store.Names(), std::vector<std::string>{"Anna"});
    EXPECT_EQ(ReadBytes(BackupPath()), first);
    // The save is put back during Load already, before a Save is asked for.
    EXPECT_EQ(ReadBytes(SavePath()), first);
}

TEST_F(RmsRecovery, MissingSaveAndBackupWriteAFreshFileQuietly)
{
    TestStore store(Folder(), kFile, true, true);
    store.Load();
    EXPECT_TRUE(store.IsLoaded());
    // Here HasLoadFailed means that there was nothing to load; the empty messages and errors tell
    // it apart from damage.
    EXPECT_TRUE(store.HasLoadFailed());
    EXPECT_TRUE(store.messages.empty());
    EXPECT_TRUE(store.errors.empty());
    EXPECT_TRUE(util::IsFile(SavePath()));
    EXPECT_FALSE(util::IsFile(BackupPath()));
    EXPECT_FALSE(util::IsFile(SidePath(".tmp")));
}

TEST_F(RmsRecovery, RefusedDataIsSetAsideSoTheBackupSurvives)
{
    const struct {
        const char* name;
        bool recovers;
        bool setAsideFails;
    } cases[] = {{"reset store", false, false}, {"recovered", true, false}, {"cannot set aside", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        {
            // The writing store has a block of its own and is gone before the second store opens
            // the same file.
            TestStore a(Folder(), kFile, true, false);
            a.Load();
            a.AddProfile("Anna", "", "");
            ASSERT_TRUE(a.Save());
            first = ReadBytes(SavePath());
            a.AddProfile("Bert", "", "");
            // Set after the first Save, so only the newer image carries the value that is refused
            // on loading. Its checksum is in order, hence kErrorBadData below and not
            // kErrorChecksum.
            Owner(a)->global = TestChunk::kRefuse;
            ASSERT_TRUE(a.Save());
            second = ReadBytes(SavePath());
        }
        // Declared before the store that is given its address, so it is destroyed after that
        // store.
        FaultyOps ops(SavePath());
        ops.fault = c.setAsideFails ? FaultyOps::kRenameToCrcFails : FaultyOps::kNone;
        TestStore store(Folder(), kFile, true, false);
        store.SetFileOps(&ops);
        store.recoversBadData = c.recovers;
        store.Load();
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_TRUE(store.HasError(GameRMS::kErrorBadData));
        EXPECT_EQ(store.HasLoadFailed(), !c.recovers);
        EXPECT_EQ(store.Names(), c.recovers ? std::vector<std::string>{"Anna"} : std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(BackupPath()), first);
        if (!c.recovers) {
            if (!c.setAsideFails) {
                EXPECT_EQ(ReadBytes(SidePath(".crc")), second);
            }
            // Saving the reset store leaves the last good backup where it was.
            ASSERT_TRUE(store.Save());
            // This holds in the third case too, where the refused file could not be moved away: it
            // must not be rolled over Anna's image.
            EXPECT_EQ(ReadBytes(BackupPath()), first);
        }
    }
}

TEST_F(RmsRecovery, TwoSavesLeaveTheOlderAsBackupAndNoTemporaryFile)
{
    MakeTwoSaves(false);
    EXPECT_EQ(ReadBytes(SavePath()), second);
    EXPECT_FALSE(util::IsFile(SidePath(".tmp")));
}

namespace {

struct Fault {
    const char* name;
    FaultyOps::Fault fault;
    int32_t error;
    bool filesUntouched;  // false: the previous save may sit in the backup slot instead
};

class RmsFault : public RmsRecovery, public ::testing::WithParamInterface<Fault> {};

} // namespace

TEST_P(RmsFault, FailedSaveLosesNoSavedProfile)
{
    MakeTwoSaves(true);
    FaultyOps ops(SavePath());
    TestStore store(Folder(), kFile, true, true);
    store.SetFileOps(&ops);
    store.Load();
    ASSERT_EQ(store.Names(), (std::vector<std::string>{"Anna", "Bert"}));
    store.AddProfile("Cleo", "", "");

    // Armed after Load, so the fault meets the file operations of Save alone.
    ops.fault = GetParam().fault;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasError(GetParam().error));
    // If the final rename fails, the exact place of the old save is left open; the reader below
    // checks that its profiles survive.
    if (GetParam().filesUntouched) {
        EXPECT_EQ(ReadBytes(SavePath()), second);
        EXPECT_EQ(ReadBytes(BackupPath()), first);
    }
    EXPECT_FALSE(util::IsFile(SidePath(".tmp")));
    {
        // This store has no FaultyOps, so it sees the disk as the next start of the program would.
        // If the save is missing, it loads the backup and puts the save back.
        TestStore reader(Folder(), kFile, true, true);
        reader.Load();
        EXPECT_FALSE(reader.HasLoadFailed());
        EXPECT_EQ(reader.Names(), (std::vector<std::string>{"Anna", "Bert"}));
    }

    // Once the fault is gone the same store saves normally.
    ops.fault = FaultyOps::kNone;
    // Cleo is still in the store's memory after the failed Save, so the retry writes all three
    // profiles.
    ASSERT_TRUE(store.Save());
    // Whichever slot held second after the fault, it is the save file again once the reader has
    // loaded, so this Save rolls it into the backup.
    EXPECT_EQ(ReadBytes(BackupPath()), second);
    TestStore reader(Folder(), kFile, true, true);
    reader.Load();
    EXPECT_EQ(reader.Names(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
}

// In the short write row the write claims success, so Save cannot get to kErrorWrite by trusting
// the reported result.
INSTANTIATE_TEST_SUITE_P(
    Faults, RmsFault,
    ::testing::Values(Fault{"open_fails", FaultyOps::kOpenFails, GameRMS::kErrorOpenTemp, true},
                      Fault{"write_fails", FaultyOps::kWriteFails, GameRMS::kErrorWrite, true},
                      Fault{"short_write_reported_as_done", FaultyOps::kShortWrite, GameRMS::kErrorWrite, true},
                      Fault{"backup_rename_fails", FaultyOps::kRenameToBackupFails, GameRMS::kErrorWrite, true},
                      Fault{"final_rename_fails", FaultyOps::kRenameOntoSaveFails, GameRMS::kErrorWrite, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RmsRecovery, UnreadableSaveIsTreatedAsDamaged)
{
    MakeTwoSaves(false);
    FaultyOps ops(SavePath());
    // Armed before Load, unlike in the failed-save test, as here it is the reading that has to
    // fail.
    ops.fault = FaultyOps::kReadFails;
    TestStore store(Folder(), kFile, true, false);
    store.SetFileOps(&ops);
    store.Load();
    // Nothing could be read, the backup included: the store starts fresh, but neither the
    // unreadable save nor the backup is overwritten.
    EXPECT_TRUE(store.HasLoadFailed());
    EXPECT_EQ(ReadBytes(SidePath(".crc")), second);
    EXPECT_EQ(ReadBytes(BackupPath()), first);
}

TEST_F(RmsRecovery, RunningOutOfMemoryFailsTheLoadAndKeepsEveryFile)
{
    // Plain, the whole file cannot be read; compressed, its image cannot be inflated.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        MakeTwoSaves(compressed);
        LogText().clear();
        TestStore store(Folder(), kFile, true, compressed);
        {
            // The limit of 64 * 1024 = 65536 bytes ends with this block, so the checks and the
            // second Load run with normal memory.
            testsupport::ScopedAllocationLimit limit(64 * 1024);
            store.Load();
        }
        EXPECT_FALSE(store.IsLoaded());
        EXPECT_TRUE(store.HasLoadFailed());
        EXPECT_NE(LogText().find("Out of memory loading the save file " + SavePath()), std::string::npos)
            << LogText();
        // Unloaded, the store cannot write a reset image over the player's file.
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(ReadBytes(SavePath()), second);
        EXPECT_EQ(ReadBytes(BackupPath()), first);
        // Lack of memory says nothing about the file's state, so the save is not set aside as
        // damaged.
        EXPECT_FALSE(util::IsFile(SidePath(".crc")));
        EXPECT_FALSE(util::IsFile(SidePath(".tmp")));
        EXPECT_TRUE(store.messages.empty());

        // The same object can load again: the failed attempt leaves nothing behind that blocks a
        // retry.
        store.Load();
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_FALSE(store.HasLoadFailed());
        EXPECT_EQ(store.Names(), (std::vector<std::string>{"Anna", "Bert"}));
    }
}

TEST_F(RmsRecovery, SideFilesLowerCaseTheFileNameOnly)
{
    struct Case {
        const char* folder;
        const char* file;
        const char* tmp;
    };
    // A folder without a closing slash gains one. A name without an extension, ZelSave, just gets
    // .tmp added, and the dot in /Save.D/ is not taken for one. Of X.Y.rms only the last part is
    // replaced, which gives x.y.tmp.
    const Case cases[] = {
        {"/Save/Folder/", "Zel_Quorvik.RMS", "/Save/Folder/zel_quorvik.tmp"},
        {"/Save/Folder", "Zel.rms", "/Save/Folder/zel.tmp"},
        {"/Save.D/", "ZelSave", "/Save.D/zelsave.tmp"},
        {"/A.b/C.d/", "X.Y.rms", "/A.b/C.d/x.y.tmp"},
    };
    for (const Case& c : cases) {
        GameRMS store(c.folder, c.file);
        EXPECT_EQ(store.GetSideFileName(".tmp"), c.tmp);
        EXPECT_EQ(store.GetBackupFileName(), store.GetSavePath() + "_");
    }
    // Written into a folder whose name has capitals, the side files land in that folder.
    const std::string mixed = dir.Path() + "/Mixed.Case";
    ASSERT_TRUE(util::CreateDirectory(mixed));
    TestStore store(mixed, "Zel_Q.rms", true, false);
    store.Load();
    // One Save is enough to get a backup, because Load has already written a fresh file for it to
    // roll aside.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(util::IsFile(mixed + "/Zel_Q.rms"));
    EXPECT_TRUE(util::IsFile(mixed + "/Zel_Q.rms_"));
}
