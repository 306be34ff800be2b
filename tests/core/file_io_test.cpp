/*
 * Checks file streams, replacement of a file by way of a temporary one, in-memory files and the
 * helpers for paths and folders. Tests that touch the disk work in a temporary folder and read the
 * result back by other means than the class under test. Failures are provoked for real where
 * possible: a device that is always full, a limit on file size, FIFOs, links and a process that
 * has ended. The recurring rule is that a failure must be reported to the caller and must not
 * damage data already on disk.
 */
#include "core/file_io.h"
#include "core/log.h"
#include "file_size_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

// The names in a folder, sorted: a safe write must leave no temporary file behind.
std::vector<std::string> FileIOTestNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes go to a temporary file beside the target, which takes the target's place only on a
// successful close.
constexpr uint32_t kFileIOTestSafe = util::FILE_WRITE | util::FILE_BINARY | util::FILE_REPLACE_SAFELY;

} // namespace

// The same WriteText call yields four bytes in binary mode, "abc" and its zero, but three in text
// mode.
TEST(FileIOTest, WriteTextStoresTerminatorOnlyInBinaryMode)
{
    TempDir dir;
    {
        util::FileIO f;
        ASSERT_TRUE(f.Open(dir.File("bin"), util::FILE_WRITE | util::FILE_BINARY));
        EXPECT_TRUE(f.WriteText("abc"));
        EXPECT_TRUE(f.CloseChecked());
    }
    {
        util::FileIO f;
        ASSERT_TRUE(f.Open(dir.File("txt"), util::FILE_WRITE | util::FILE_TEXT));
        EXPECT_TRUE(f.WriteText("abc"));
        EXPECT_TRUE(f.CloseChecked());
    }
    // The length is given because a string built from the literal alone would stop at the zero and
    // miss the very byte being tested.
    EXPECT_EQ(testsupport::ReadText(dir.File("bin")), std::string("abc\0", 4));
    EXPECT_EQ(testsupport::ReadText(dir.File("txt")), "abc");
}

TEST(FileIOTest, ModesAppendAndUpdate)
{
    TempDir dir;
    std::string p = dir.File("f");
    testsupport::WriteText(p, "hello");
    {
        util::FileIO f;
        ASSERT_TRUE(f.Open(p, util::FILE_APPEND | util::FILE_BINARY));
        // There is no explicit close: the destructor at the end of this block must write the
        // buffered bytes before the file is read back.
        EXPECT_TRUE(f.Write(" world", 6));
    }
    EXPECT_EQ(testsupport::ReadText(p), "hello world");
    {
        util::FileIO f;
        // Update decides the mode even when append and write are set too. The 11 bytes are still
        // there, so nothing was truncated, and the write after SetPos(0) lands at the start rather
        // than at the end.
        ASSERT_TRUE(f.Open(p, util::FILE_UPDATE | util::FILE_APPEND | util::FILE_WRITE | util::FILE_BINARY));
        EXPECT_EQ(f.GetSize(), 11u);
        f.SetPos(0);
        EXPECT_TRUE(f.Write("J", 1));
    }
    EXPECT_EQ(testsupport::ReadText(p), "Jello world");
    util::FileIO r;
    ASSERT_TRUE(r.Open(p, util::FILE_READ | util::FILE_BINARY));
    char buf[32] = {};
    // Reading nothing succeeds and does not move the position, as the Tell of 5 after the next
    // read shows.
    EXPECT_TRUE(r.Read(buf, 0));
    EXPECT_TRUE(r.Read(buf, 5));
    EXPECT_EQ(r.Tell(), 5u);
    // Six of the 11 bytes remain and 20 are asked for.
    EXPECT_FALSE(r.Read(buf, 20)) << "a short read is a failure";
}

TEST(FileIOTest, ReadAtReadsWhereAskedAndLeavesThePositionAlone)
{
    TempDir dir;
    const std::string p = dir.File("f");
    testsupport::WriteText(p, "0123456789");
    util::FileIO f;
    ASSERT_TRUE(f.Open(p, util::FILE_READ | util::FILE_BINARY));
    char buf[16] = {};
    // Moves the stream to 2, so that a ReadAt which disturbed the position would be noticed at the
    // end.
    ASSERT_TRUE(f.Read(buf, 2));
    struct Case {
        uint64_t offset;
        uint32_t length;
        bool ok;
        const char* bytes;
    };
    // The file has 10 bytes. 6 + 4 ends exactly at the end and works, and so does a zero length at
    // offset 10; 7 + 4 would need an eleventh byte and fails, although three bytes could have been
    // read.
    for (const Case& c : {Case{6, 4, true, "6789"}, {0, 10, true, "0123456789"}, {9, 1, true, "9"},
                          {10, 0, true, ""}, {7, 4, false, ""}, {10, 1, false, ""}, {1u << 20, 1, false, ""}}) {
        // The zeros also end the string compared below: the longest read is 10 bytes in a buffer
        // of 16.
        std::memset(buf, 0, sizeof(buf));
        EXPECT_EQ(f.ReadAt(c.offset, buf, c.length), c.ok) << c.offset << "+" << c.length;
        if (c.ok) {
            EXPECT_STREQ(buf, c.bytes) << c.offset;
        }
    }
    // The stream goes on from where it stood.
    EXPECT_EQ(f.Tell(), 2u);
    // Continues with bytes 2, 3 and 4, whatever offsets ReadAt was given in between.
    ASSERT_TRUE(f.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "234");
    f.Close();
    EXPECT_FALSE(f.ReadAt(0, buf, 1));
}

// After a failed Open the object behaves like one never opened: transfers fail, sizes and
// positions are 0, and Flush succeeds because nothing is waiting to be written.
TEST(FileIOTest, ClosedFileAnswersAsClosed)
{
    TempDir dir;
    util::FileIO f;
    EXPECT_FALSE(f.Open(dir.File("missing/none"), util::FILE_READ));
    EXPECT_FALSE(f.IsOpen());
    char c;
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_FALSE(f.WriteString("x"));
    EXPECT_FALSE(f.Read(&c, 1));
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.Tell(), 0u);
}

TEST(FileIOTest, FailedWriteIsReportedAtFlushAndClose)
{
    // /dev/full accepts the open and fails every write that reaches it.
    struct stat st{};
    // The device is not present on every system, so the test is skipped rather than failed without
    // it.
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    util::FileIO f;
    ASSERT_TRUE(f.Open("/dev/full", util::FILE_WRITE | util::FILE_BINARY));
    // Success here means only that the bytes were accepted into the buffer. A caller that needs to
    // know about the disk must look at Flush, Sync or CloseChecked.
    EXPECT_TRUE(f.Write("data", 4)) << "buffered, not yet known";
    EXPECT_FALSE(f.Flush());
    // The stream may have dropped its buffer: the failure must stay reported.
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.Sync());
    // Reports the earlier failure but still closes the file, so the object can be opened again.
    EXPECT_FALSE(f.CloseChecked());
    EXPECT_FALSE(f.IsOpen());

    // A write too large for the buffer fails at once; the flush after it has nothing left to
    // write and must still answer false.
    const std::vector<char> block(1 << 20, 'x');
    // Reuses the same object, whose last file ended in failure; the new Open has to forget that.
    ASSERT_TRUE(f.Open("/dev/full", util::FILE_WRITE | util::FILE_BINARY));
    EXPECT_FALSE(f.Write(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.CloseChecked());

    // Opening again starts clean.
    ASSERT_TRUE(f.Open(dir.File("ok.bin"), util::FILE_WRITE | util::FILE_BINARY));
    EXPECT_TRUE(f.Write("data", 4));
    EXPECT_TRUE(f.Flush());
    EXPECT_TRUE(f.CloseChecked());
}

// Follows one save file through a completed replacement, a discarded one, a new file, a link and a
// missing folder. After each finished step the folder listing shows that no temporary file
// remains.
TEST(FileIOTest, SafeReplaceLeavesTheOldFileUntilTheNewOneIsClosedWhole)
{
    TempDir dir;
    const std::string save = dir.File("save.rms");
    testsupport::WriteText(save, "old save");
    // Access for the owner alone, so a replacement created with ordinary default permissions would
    // be noticed.
    ASSERT_EQ(::chmod(save.c_str(), 0600), 0);
    {
        util::FileIO f;
        ASSERT_TRUE(f.Open(save, kFileIOTestSafe));
        // The name stays that of the target, although the bytes are going to another file.
        EXPECT_EQ(f.GetName(), save);
        ASSERT_TRUE(f.Write("new save, longer", 16));
        // Flushing pushes the bytes out to the temporary file only; it does not publish them.
        ASSERT_TRUE(f.Flush());
        // A crash here leaves the old file as it was.
        EXPECT_EQ(testsupport::ReadText(save), "old save");
        // The old save and the temporary file beside it.
        EXPECT_EQ(FileIOTestNames(dir.Path()).size(), 2u);
        // This is the step that puts the new file in place of the old one, so its result has to be
        // checked.
        EXPECT_TRUE(f.CloseChecked());
    }
    EXPECT_EQ(testsupport::ReadText(save), "new save, longer");
    EXPECT_EQ(FileIOTestNames(dir.Path()), std::vector<std::string>{"save.rms"});
    struct stat st{};
    ASSERT_EQ(::stat(save.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the new file keeps the old one's permissions";

    // Dropped: the old file stays and nothing is left beside it.
    {
        util::FileIO f;
        ASSERT_TRUE(f.Open(save, kFileIOTestSafe));
        ASSERT_TRUE(f.Write("half", 4));
        // Closes and removes the temporary file, so the four bytes already written never reach the
        // save.
        f.Discard();
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(testsupport::ReadText(save), "new save, longer");
    EXPECT_EQ(FileIOTestNames(dir.Path()), std::vector<std::string>{"save.rms"});

    // A new file, and a link whose file is replaced while the link stays a link.
    ASSERT_TRUE(util::WriteFileSafely(dir.File("fresh.ini"), "a", 1));
    EXPECT_EQ(testsupport::ReadText(dir.File("fresh.ini")), "a");
    ASSERT_EQ(::symlink(save.c_str(), dir.File("link.rms").c_str()), 0);
    // The replacement has to happen at the link's target. Replacing the path as given would turn
    // the link into a regular file and leave save.rms with its old content.
    ASSERT_TRUE(util::WriteFileSafely(dir.File("link.rms"), "through the link", 16));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.rms")));
    EXPECT_EQ(testsupport::ReadText(save), "through the link");
    EXPECT_EQ(FileIOTestNames(dir.Path()), (std::vector<std::string>{"fresh.ini", "link.rms", "save.rms"}));

    // A folder that does not exist: nothing is opened or made.
    util::FileIO missing;
    EXPECT_FALSE(missing.Open(dir.File("no/such/save.rms"), kFileIOTestSafe));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

// Both ways of writing, in one call and as a stream of small pieces, must report failure, log it,
// keep the old bytes and remove the temporary file.
TEST(FileIOTest, SafeReplaceFailingMidWriteKeepsTheOldFileWhole)
{
    TempDir dir;
    const std::string old(3000, 'o');
    // 256 KiB against the 64 KiB limit set below, so the write breaks off about a quarter of the
    // way through.
    const std::vector<char> block(256 * 1024, 'n');
    struct Case {
        const char* label;
        bool (*write)(const std::string& path, const std::vector<char>& bytes);
    };
    const Case cases[] = {
        {"whole file", [](const std::string& path, const std::vector<char>& bytes) {
             return util::WriteFileSafely(path, bytes.data(), bytes.size());
         }},
        {"stream in small writes", [](const std::string& path, const std::vector<char>& bytes) {
             util::FileIO f;
             // Returns true, the wrong answer for this test, so that a failed open cannot pass for
             // the expected write failure.
             if (!f.Open(path, kFileIOTestSafe)) return true;
             // 262144 bytes make 262 writes of 1000 and a last one of 144. The single results are
             // ignored on purpose: CloseChecked has to remember a failure from any of them.
             for (size_t at = 0; at < bytes.size(); at += 1000) {
                 f.Write(bytes.data() + at, static_cast<uint32_t>(std::min<size_t>(1000, bytes.size() - at)));
             }
             return f.CloseChecked();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string save = dir.File("save.rms");
        testsupport::WriteText(save, old);
        testsupport::ScopedLogCapture logs;
        // Starts as true so that the check below can pass only if the write really ran and failed.
        bool written = true;
        {
            // The disk fills up part of the way through the new file.
            coretests::ScopedFileSizeLimit full(64 * 1024);
            ASSERT_TRUE(full.IsActive());
            // The inner block confines the limit to this one call, so it does not affect the
            // checks or the next case's setup.
            written = c.write(save, block);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(logs.Contains("Failed to write " + save + "; the file on disk is kept as it was"));
        // The old content is 3000 bytes, so a truncated or partly overwritten file would show up
        // here.
        EXPECT_EQ(testsupport::ReadText(save), old);
        EXPECT_EQ(FileIOTestNames(dir.Path()), std::vector<std::string>{"save.rms"});
    }
}

// Temporary names have the form target, ".tmp-", process id, "-", number. Opening a safe save
// clears those whose writer is gone, and must touch nothing else in the folder.
TEST(FileIOTest, SafeReplaceRemovesOnlyTheStaleTemporariesOfItsOwnFile)
{
    TempDir dir;
    const std::string level = dir.File("level.lua");
    testsupport::WriteText(level, "old");
    // A writer killed mid-save: its id is no process any more.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without running exit handlers or flushing stream buffers
    // copied from the parent, which could repeat the test program's output.
    if (child == 0) _exit(0);
    int status = 0;
    // An ended child keeps its process id until it has been waited for; only after this call does
    // the id belong to no process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    // The parent of the test program serves as a writer that is still running.
    const std::string alive = std::to_string(::getppid());
    // The last name carries this process's own id, which is alive, but its number belongs to no
    // save in progress. So an id alone is not enough to decide.
    const std::vector<std::string> stale = {"level.lua.tmp-" + dead + "-0", "level.lua.tmp-" + dead + "-17",
                                            "level.lua.tmp-" + self + "-999999"};
    const std::vector<std::string> kept = {
        "level.lua.tmp-" + alive + "-3",     // a live writer's
        "other.lua.tmp-" + dead + "-0",      // another file's
        "level.lua.tmp-" + dead + "-0x",     // not one of this writer's names
        "level.lua.tmp-" + dead,             // nor this
        "level.lua.tmp--0",                  // nor this
        "level.lua.tmp-" + dead + "-1.bak",  // nor this
    };
    for (const std::string& name : stale) testsupport::WriteText(dir.File(name), "stale");
    for (const std::string& name : kept) testsupport::WriteText(dir.File(name), "kept");

    {
        // A save of this process still being written is not stale to a second save meanwhile.
        util::FileIO first;
        ASSERT_TRUE(first.Open(level, kFileIOTestSafe));
        ASSERT_TRUE(first.Write("first", 5));
        util::FileIO second;
        // Opening the second save runs the cleanup while the first one's temporary file exists;
        // losing that file would make the first close fail.
        ASSERT_TRUE(second.Open(level, kFileIOTestSafe));
        ASSERT_TRUE(second.Write("second", 6));
        EXPECT_TRUE(second.CloseChecked());
        // Each save has its own temporary file, so the one closed last wins: "first" replaces
        // "second".
        EXPECT_TRUE(first.CloseChecked());
    }
    EXPECT_EQ(testsupport::ReadText(level), "first");
    std::vector<std::string> expected = kept;
    expected.push_back("level.lua");
    std::sort(expected.begin(), expected.end());
    // An exact comparison, so it catches a stale file left over as well as a kept one removed.
    EXPECT_EQ(FileIOTestNames(dir.Path()), expected);
}

// Open provides 65536 bytes. Writing 65535 leaves that unchanged, but a write that reaches the end
// of the buffer grows it even though it would just fit: 65536 bytes from position 0 raise the
// capacity to 196608. The size follows the bytes written, not the capacity.
TEST(MemoryFileTest, GrowthFollowsCapacityRule)
{
    util::MemoryFile m;
    ASSERT_TRUE(m.Open());
    EXPECT_EQ(m.GetName(), "memory");
    EXPECT_EQ(m.GetFlags(), 0x10u);
    std::vector<uint8_t> block(65536, 7);
    EXPECT_TRUE(m.Write(block.data(), 65535));
    EXPECT_EQ(m.GetCapacity(), 65536u);
    m.SetPos(0);
    EXPECT_TRUE(m.Write(block.data(), 65536));
    EXPECT_EQ(m.GetCapacity(), 196608u);
    EXPECT_EQ(m.GetSize(), 65536u);
}

TEST(MemoryFileTest, ReadStopsAtWrittenEnd)
{
    util::MemoryFile m;
    m.Open();
    EXPECT_TRUE(m.WriteString("abcd"));
    EXPECT_TRUE(m.WriteZeros(2));
    // Four characters and two zeros: WriteString adds no terminator here.
    EXPECT_EQ(m.GetSize(), 6u);
    m.SetPos(0);
    char buf[8] = {};
    EXPECT_TRUE(m.Read(buf, 6));
    // memcmp, because a string comparison would stop at the first of the zeros being checked.
    EXPECT_EQ(std::memcmp(buf, "abcd\0\0", 6), 0);
    EXPECT_FALSE(m.Read(buf, 1)) << "the capacity beyond the written end is not data";
}

TEST(MemoryFileTest, SetPosBeyondBufferLandsOnLastByte)
{
    util::MemoryFile m;
    m.Open();
    // The position is clamped to the last byte of the fresh 65536-byte buffer, and the size moves
    // up with it although nothing was written.
    m.SetPos(1000000);
    EXPECT_EQ(m.Tell(), 65535u);
    EXPECT_EQ(m.GetSize(), 65535u);
}

TEST(MemoryFileTest, FromFileCopiesSource)
{
    TempDir dir;
    testsupport::WriteText(dir.File("src"), "0123456789");
    util::FileIO f;
    ASSERT_TRUE(f.Open(dir.File("src"), util::FILE_READ | util::FILE_BINARY));
    util::MemoryFile m;
    ASSERT_TRUE(m.FromFile(f));
    EXPECT_EQ(m.GetSize(), 10u);
    // The copy is left at its start, so it can be read without a SetPos.
    EXPECT_EQ(m.Tell(), 0u);
    char buf[10];
    EXPECT_TRUE(m.Read(buf, 10));
    EXPECT_EQ(std::string(buf, 10), "0123456789");
}

// A source that reports bytes it then cannot hand over, as a file cut short under the reader.
class ShortSource : public util::AbstractFile {
public:
    void Close() override {}
    // Promises ten bytes while Read below refuses them; that contradiction is what FromFile has to
    // survive.
    uint32_t GetSize() override { return 10; }
    uint32_t Tell() override { return 0; }
    bool Write(const void*, uint32_t) override { return false; }
    bool WriteString(const std::string&) override { return false; }
    bool Read(void*, uint32_t) override { return false; }
    void SetPos(uint32_t) override {}
};

TEST(MemoryFileTest, FromFileThatCannotBeReadLogsAndHoldsNothing)
{
    testsupport::ScopedLogCapture log;
    util::MemoryFile m;
    ASSERT_TRUE(m.Open());
    // Gives the object earlier content, so the test can show that a failed copy does not leave it
    // in place.
    ASSERT_TRUE(m.Write("old", 3));
    ShortSource source;
    EXPECT_FALSE(m.FromFile(source));
    EXPECT_TRUE(log.Contains("Unable to cache data!")) << log.Text();
    EXPECT_EQ(m.GetSize(), 0u);
    EXPECT_EQ(m.GetBuffer(), nullptr);
    // With its buffer gone a write is refused, not made through a null buffer; a new Open
    // starts it afresh.
    EXPECT_FALSE(m.Write("new", 3));
    ASSERT_TRUE(m.Open());
    EXPECT_TRUE(m.Write("new", 3));
    EXPECT_EQ(m.GetSize(), 3u);
}

TEST(FileIOTest, SetPosLogsAFailedSeekWithTheFileAndThePosition)
{
    TempDir dir;
    testsupport::WriteText(dir.File("ten"), "0123456789");
    {
        testsupport::ScopedLogCapture log;
        util::FileIO f;
        ASSERT_TRUE(f.Open(dir.File("ten"), util::FILE_READ | util::FILE_BINARY));
        f.SetPos(4);
        EXPECT_EQ(f.Tell(), 4u);
        // A successful seek must stay silent; otherwise the message checked further down would
        // prove nothing.
        EXPECT_FALSE(log.Contains("SetPos failed")) << log.Text();
    }
    // A seek first writes what is buffered; on /dev/full that fails, and so does the seek.
    struct stat st{};
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    testsupport::ScopedLogCapture log;
    util::FileIO f;
    ASSERT_TRUE(f.Open("/dev/full", util::FILE_WRITE | util::FILE_BINARY));
    // These four bytes stay in the buffer and give the seek something that it must write and
    // cannot.
    ASSERT_TRUE(f.Write("data", 4));
    f.SetPos(2);
    EXPECT_TRUE(log.Contains("FileIO::SetPos failed for the file: /dev/full pos: 2")) << log.Text();
    f.Close();
}

// A read that asks for too much fails and moves the position to the end, so a loop over the data
// cannot stick at the same place.
TEST(FileDataTest, ReadPastEndMovesToEnd)
{
    vfs::FileData d;
    d.Assign("abcdef", 6);
    char buf[8];
    EXPECT_TRUE(d.Read(buf, 4));
    // From position 4, three bytes would end at 7, past the size of 6; the position becomes 6
    // rather than staying at 4.
    EXPECT_FALSE(d.Read(buf, 3));
    EXPECT_EQ(d.position, 6u);
    EXPECT_TRUE(d.Read(buf, 0));
    EXPECT_FALSE(d.Read(buf, 1));
    d.name = "x";
    // Free drops the data and keeps the name, while Release clears the name too.
    d.Free();
    EXPECT_EQ(d.name, "x");
    EXPECT_EQ(d.size, 0u);
    d.Release();
    EXPECT_TRUE(d.name.empty());
}

// CopyFile and RenameFile differ on an existing target: the copy refuses and leaves it alone, the
// rename replaces it.
TEST(FileHelpersTest, RenameDeleteCopyReportRealResults)
{
    TempDir dir;
    std::string a = dir.File("a"), b = dir.File("b"), c = dir.File("c");
    EXPECT_FALSE(util::RenameFile(a, b)) << "nothing to rename";
    EXPECT_FALSE(util::DeleteFile(a));
    testsupport::WriteText(a, "A");
    testsupport::WriteText(b, "B");
    EXPECT_FALSE(util::CopyFile(a, b)) << "copy never overwrites";
    EXPECT_EQ(testsupport::ReadText(b), "B");
    EXPECT_TRUE(util::CopyFile(a, c));
    EXPECT_EQ(testsupport::ReadText(c), "A");
    EXPECT_TRUE(util::RenameFile(a, b)) << "rename replaces the target";
    EXPECT_EQ(testsupport::ReadText(b), "A");
    EXPECT_TRUE(util::DeleteFile(b));
    EXPECT_FALSE(util::FileExists(b));
}

TEST(FileHelpersTest, FoldersAndPaths)
{
    TempDir dir;
    // The backslash counts as a folder separator, so three nested folders are made.
    EXPECT_TRUE(util::MakePath(dir.File("x\\y/z")));
    EXPECT_TRUE(util::IsDirectory(dir.File("x/y/z")));
    EXPECT_TRUE(util::CreateDirectory(dir.File("x/y/z"))) << "an existing folder is fine";
    // With data given, the last part of the path is a file: its folders are created first and then
    // the two bytes are written.
    EXPECT_TRUE(util::MakePath(dir.File("p/q/file.bin"), "12", 2));
    EXPECT_TRUE(util::IsFile(dir.File("p/q/file.bin")));
    EXPECT_FALSE(util::IsFile(dir.File("p/q")));
    EXPECT_EQ(testsupport::ReadText(dir.File("p/q/file.bin")), "12");
    // One path component of 300 characters is refused, and the failure is reported.
    EXPECT_FALSE(util::MakePath(std::string(300, 'a')));
}

// Opening a FIFO for reading normally waits for a writer, and there is none here, so a helper
// without the check would hang this test instead of failing it.
TEST(FileHelpersTest, OnlyRegularFilesAreFilesAndNothingWaitsOnAFifo)
{
    TempDir dir;
    testsupport::ScopedLogCapture log;
    const std::string fifo = dir.File("pipe.lua");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testsupport::WriteText(dir.File("plain.lua"), "x");
    ASSERT_EQ(::symlink(dir.File("plain.lua").c_str(), dir.File("link.lua").c_str()), 0);

    struct Case {
        std::string path;
        bool regular;
    };
    std::vector<Case> cases = {
        {dir.File("plain.lua"), true},
        {dir.File("link.lua"), true},  // links to a regular file are followed
        {fifo, false},
        {dir.Path(), false},
    };
    struct stat st{};
    // Reading /dev/zero never reaches an end, so it stands for devices that must not be read as
    // whole files. It is added only where it really is a character device.
    if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode)) cases.push_back({"/dev/zero", false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::LogCapture::Clear();
        EXPECT_EQ(util::IsFile(c.path), c.regular);
        EXPECT_EQ(util::FileExists(c.path), c.regular);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(util::ReadWholeFile(c.path, bytes), c.regular);
        EXPECT_EQ(util::CopyFile(c.path, dir.File("copy")), c.regular);
        // CopyFile never overwrites, so the copy has to go before the next case. For refused paths
        // there is nothing to delete, and the result is ignored.
        util::DeleteFile(dir.File("copy"));
        for (uint32_t flags : {util::FILE_READ | util::FILE_BINARY, uint32_t(util::FILE_UPDATE | util::FILE_BINARY)}) {
            util::FileIO file;
            EXPECT_EQ(file.Open(c.path, flags), c.regular);
            EXPECT_EQ(file.IsOpen(), c.regular);
        }
        // A folder must be refused as well, but the wording of its message is not checked.
        if (!c.regular && c.path != dir.Path()) {
            EXPECT_TRUE(testsupport::LogCapture::Contains("not a regular file")) << testsupport::LogCapture::Text();
        }
    }
    // A regular file opened through the check reads as before.
    util::FileIO file;
    ASSERT_TRUE(file.Open(dir.File("plain.lua"), util::FILE_READ));
    char c = 0;
    EXPECT_TRUE(file.Read(&c, 1));
    EXPECT_EQ(c, 'x');
}

// Without FILE_NO_FOLLOW links are followed and a device may be written, but a FIFO is refused.
// With the flag the path itself must be a regular file or a new one, so links and devices are
// refused too.
TEST(FileHelpersTest, WritesNeverWaitOnAFifoAndOwnFilesAreRegularAndNoLinks)
{
    TempDir dir;
    testsupport::ScopedLogCapture log;
    const std::string fifo = dir.File("zel.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testsupport::WriteText(dir.File("target"), "kept");
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link").c_str()), 0);

    struct Case {
        std::string path;
        uint32_t flags;
        bool opens;
    };
    const uint32_t own = util::FILE_NO_FOLLOW;
    // The plain append to the link may open because it keeps the target's content; a plain write
    // through it would empty the file whose text is checked at the end.
    std::vector<Case> cases = {
        // A FIFO without a reader: a plain open would block here for good.
        {fifo, util::FILE_WRITE, false},
        {fifo, util::FILE_APPEND, false},
        {fifo, util::FILE_WRITE | util::FILE_REPLACE_SAFELY, false},
        {fifo, util::FILE_WRITE | own, false},
        {fifo, util::FILE_APPEND | own, false},
        // A link at an own file's path is refused, and its target left alone.
        {dir.File("link"), util::FILE_WRITE | own, false},
        {dir.File("link"), util::FILE_APPEND | own, false},
        {dir.File("link"), util::FILE_APPEND, true},
        {dir.File("new.log"), util::FILE_WRITE | own, true},
    };
    struct stat st{};
    if (::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode)) {
        cases.push_back({"/dev/null", util::FILE_WRITE, true});
        // The same device twice: a plain write may open it, but a file of the program's own may
        // not be a device.
        cases.push_back({"/dev/null", util::FILE_WRITE | own, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
        testsupport::LogCapture::Clear();
        util::FileIO file;
        // Nothing is written after a successful open, so only the open itself could change a file.
        EXPECT_EQ(file.Open(c.path, c.flags | util::FILE_TEXT), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(testsupport::LogCapture::Contains("not a regular file")) << testsupport::LogCapture::Text();
        }
    }
    // Covers both sides: the refused write did not truncate the target before giving up, and the
    // permitted append left it alone.
    EXPECT_EQ(testsupport::ReadText(dir.File("target")), "kept");
}

TEST(FileHelpersTest, PathPieces)
{
    struct Case {
        const char* path;
        const char* name;
        const char* base;
        const char* folder;
        const char* extLower;
        const char* stripLower;
        const char* lastFolderAndName;
    };
    // In the second row the extension is taken after the last dot of the whole path, so the dot in
    // the folder name counts: "v2/file" and "folder". A name without a folder gives "./" as its
    // folder. The last row shows that StripExtensionLower keeps the backslash, while
    // GetLastFolderAndName joins its parts with a forward slash.
    const Case cases[] = {
        {"a/b/c.lua", "c.lua", "c", "a/b", "lua", "a/b/c", "b/c.lua"},
        {"Folder.v2/File", "File", "File", "Folder.v2", "v2/file", "folder", "Folder.v2/File"},
        {"name", "name", "name", "./", "", "", "/name"},
        {"x\\Y.PNG", "Y.PNG", "Y", "x", "png", "x\\y", "x/Y.PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(util::GetFileName(c.path), c.name);
        EXPECT_EQ(util::GetBaseName(c.path), c.base);
        EXPECT_EQ(util::GetFolder(c.path), c.folder);
        EXPECT_EQ(util::GetExtensionLower(c.path), c.extLower);
        EXPECT_EQ(util::StripExtensionLower(c.path), c.stripLower);
        EXPECT_EQ(util::GetLastFolderAndName(c.path), c.lastFolderAndName);
    }
    std::string s = "a\\";
    // A trailing backslash is turned into a slash rather than followed by one.
    util::EnsureTrailingSlash(s);
    EXPECT_EQ(s, "a/");
    s = "b";
    util::EnsureTrailingSlash(s);
    EXPECT_EQ(s, "b/");
    s.clear();
    util::EnsureTrailingSlash(s);
    // An empty string stays empty; adding a slash would turn "no folder" into the root folder.
    EXPECT_EQ(s, "");
}
