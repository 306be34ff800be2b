/*
 * Checks how FileList turns wildcard patterns into a list of entries, and what it reports about
 * each entry. The fixture builds a small folder tree in a temporary folder and enters it, so the
 * relative patterns in the tests resolve there. Scan adds matches to the list, Clear empties it,
 * and the getters then read entries by index. Since an index is only a position in scan order,
 * tests either control the order of scans or look the index up by path.
 */
#include "core/file_list.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using num::FileList;

// A folder of files, entered as the working folder so that patterns can be relative.
class FileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(::getcwd(buf, sizeof(buf)), nullptr);
        oldCwd = buf;
        // The folders and files below are created with relative names, so the working folder has
        // to change first.
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
        ASSERT_EQ(::mkdir("data", 0755), 0);
        ASSERT_EQ(::mkdir("data/Sub", 0755), 0);
        for (const char* name : {"b.LUA", "a.lua", "C.lua", "readme", "notes.txt", ".hidden.lua", "file.tar.gz"}) {
            testsupport::WriteText(std::string("data/") + name, "12345");
        }
        testsupport::WriteText("data/Sub/deep.lua", "x");
    }
    // The old working folder is restored while dir still exists; dir is destroyed only with the
    // fixture, after this has run.
    void TearDown() override { EXPECT_EQ(::chdir(oldCwd.c_str()), 0); }

    static std::vector<std::string> Paths(const FileList& list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(list.GetPath(i));
        return out;
    }

    testsupport::TempDir dir;
    std::string oldCwd;
};

TEST_F(FileListTest, MatchesWithoutRegardToCaseAndSortsByName)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"data/*.lua", {"data/.hidden.lua", "data/a.lua", "data/b.LUA", "data/C.lua"}},
        {"data/?.LuA", {"data/a.lua", "data/b.LUA", "data/C.lua"}},
        {"data\\*.txt", {"data/notes.txt"}},
        {"DATA/sub/*.lua", {"data/Sub/deep.lua"}},
        {"data/READ*", {"data/readme"}},
        {"data/readme.*", {"data/readme"}},
        {"data/*e*.*z", {"data/file.tar.gz"}},
        {"data/*.*",
         {"data/.hidden.lua", "data/a.lua", "data/b.LUA", "data/C.lua", "data/file.tar.gz",
          "data/notes.txt", "data/readme", "data/Sub"}},
        {"data/*.lu", {}},
        {"data/", {}},
        {"", {}},
        {"missing/*.*", {}},
        {"data/readme/*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        FileList list;
        list.Scan(c.pattern);
        EXPECT_EQ(Paths(list), c.paths);
    }
}

TEST_F(FileListTest, ScansAppendInScanOrder)
{
    FileList list;
    list.Scan("data/*.txt");
    list.Scan("data/*.lua");
    list.Scan("nothing/*.lua");
    // notes.txt is already listed, and the second match is added again: duplicates are kept, and
    // sorting covers one scan at a time.
    list.Scan("data/notes.*");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"data/notes.txt", "data/.hidden.lua", "data/a.lua",
                                                     "data/b.LUA", "data/C.lua", "data/notes.txt"}));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);

    // Without a folder part the working folder is listed and paths are bare names.
    list.Scan("DATA");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"data"}));
}

TEST_F(FileListTest, EntryFields)
{
    ASSERT_EQ(::chmod("data/notes.txt", 0444), 0);
    // 5 March 2009, 09:07:00 UTC.
    const struct timespec times[2] = {{1236244020, 0}, {1236244020, 1234500}};
    // The second timespec is the modification time; only it has nanoseconds, so mixing up the two
    // times would show in lastWriteTime.
    ASSERT_EQ(::utimensat(AT_FDCWD, "data/readme", times, 0), 0);

    FileList list;
    list.Scan("data/*.*");
    auto indexOf = [&](const std::string& path) {
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.GetPath(i) == path) return i;
        }
        return -1;
    };
    const int32_t readme = indexOf("data/readme");
    const int32_t sub = indexOf("data/Sub");
    const int32_t hidden = indexOf("data/.hidden.lua");
    const int32_t notes = indexOf("data/notes.txt");
    ASSERT_GE(readme, 0);
    ASSERT_GE(sub, 0);
    ASSERT_GE(hidden, 0);
    ASSERT_GE(notes, 0);

    EXPECT_EQ(list.GetFileSize(readme), 5u);
    const FileList::Entry* e = list.GetEntry(readme);
    ASSERT_NE(e, nullptr);
    // Day, month, hour and minute are padded to two places with spaces, not zeros.
    EXPECT_EQ(e->timeText, " 5: 3:2009- 9 7");
    // Counted in units of 100 ns from the year 1601: 1236244020 s * 10000000 + 116444736000000000
    // gives the first number, and 1234500 ns / 100 gives the 12345.
    EXPECT_EQ(e->lastWriteTime, 128807176200000000ULL + 12345ULL);
    EXPECT_EQ(e->attributes, 0u);

    EXPECT_TRUE(list.HasAttribute(sub, FileList::ATTR_DIRECTORY));
    EXPECT_FALSE(list.HasAttribute(readme, FileList::ATTR_DIRECTORY));
    EXPECT_TRUE(list.HasAttribute(hidden, FileList::ATTR_HIDDEN));
    // The scan does not list "..", so indexOf returns -1 and this also covers an index out of
    // range.
    EXPECT_FALSE(list.HasAttribute(indexOf("data/.."), FileList::ATTR_HIDDEN));
    // One bit of the mask is enough: the chmod made notes.txt read-only, and its name has no
    // leading point.
    EXPECT_TRUE(list.HasAttribute(notes, FileList::ATTR_READONLY | FileList::ATTR_HIDDEN));
    EXPECT_FALSE(list.HasAttribute(readme, FileList::ATTR_READONLY));
}

TEST_F(FileListTest, NamePartsAndOutOfRange)
{
    FileList list;
    // Each of these scans matches one entry, so the indices 0 to 3 in the table follow the order
    // of the calls.
    list.Scan("data/file.tar.gz");
    list.Scan("data/readme");
    list.Scan("data/.hidden.lua");
    list.Scan("data");
    ASSERT_EQ(list.GetCount(), 4);

    struct Case {
        int32_t index;
        const char* fileName;
        const char* extension;
    };
    const Case cases[] = {
        {0, "file.tar", "gz"},
        {1, "readme", "data/readme"}, // no point: the whole path
        {2, ".hidden", "lua"},
        {3, "data", "data"},
        {-1, "", ""},
        {4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.GetFileName(c.index), c.fileName);
        EXPECT_EQ(list.GetExtension(c.index), c.extension);
    }
    EXPECT_EQ(list.GetPath(4), "");
    EXPECT_EQ(list.GetPath(-1), "");
    EXPECT_EQ(list.GetFileSize(-1), 0u);
    EXPECT_FALSE(list.HasAttribute(4, ~0u));
    EXPECT_EQ(list.GetEntry(4), nullptr);
}

TEST_F(FileListTest, AbsolutePatternsKeepTheirFolder)
{
    FileList list;
    list.Scan(dir.Path() + "/data/a.*");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{dir.Path() + "/data/a.lua"}));

    // A pattern in the root keeps its "/", so the path names the entry found.
    list.Clear();
    list.Scan("/");
    EXPECT_EQ(list.GetCount(), 0);
    // Cuts out the first folder of the path: for "/tmp/x" the next slash is at 4, so 3 characters
    // from position 1 give "tmp".
    const std::string top = dir.Path().substr(1, dir.Path().find('/', 1) - 1);
    list.Scan("/" + top);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/" + top}));
    EXPECT_TRUE(list.HasAttribute(0, FileList::ATTR_DIRECTORY));
}

} // namespace
