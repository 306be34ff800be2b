/*
 * Checks a virtual file system that answers a name from a background copy, then from mounted packs
 * in order, then from loose files in a data folder. Each test builds its own folder and packs,
 * calls the singleton, and compares the returned bytes and names with the captured log, which
 * tells a refused name from one that is merely missing. The tests also cover the limits on loose
 * files: they must lie inside the data folder even through links, be regular files and stay within
 * a size for their kind.
 */
#include "core/archive.h"
#include "core/background_loader.h"
#include "core/log.h"
#include "core/vfs.h"
#include "support/allocation_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using util::Logger;
using vfs::VFS;

namespace {

std::string g_vfsLog;
void CaptureVfsLog(const char* text)
{
    g_vfsLog += text;
}

int CountInLog(const std::string& needle)
{
    int n = 0;
    for (size_t at = g_vfsLog.find(needle); at != std::string::npos; at = g_vfsLog.find(needle, at + 1)) ++n;
    return n;
}

std::string Text(const vfs::FileData& f)
{
    // A missing file and an empty one both give an empty string, so tests that must tell them
    // apart also look at the data pointer.
    return f.data ? std::string(reinterpret_cast<const char*>(f.data), f.size) : std::string();
}

class VfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger& log = Logger::GetInstance();
        log.ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToConsole);
        log.Init(logDir.File("zel.log"), false);
        log.consoleHook = CaptureVfsLog;
        g_vfsLog.clear();

        // The reset comes before SetDataRoot, which would otherwise be undone. The member fs was
        // bound when the fixture was constructed, before this call, so the reset has to keep the
        // same instance.
        VFS::ResetForTests();
        vfs::BackgroundLoader::ResetForTests();
        vfs::Archive::ResetPolicyForTests();
        VFS::GetInstance().SetDataRoot(root.Path());
    }
    void TearDown() override
    {
        // Runs while the temporary folders still exist, since members are destroyed only after
        // TearDown; packs are let go before their files disappear.
        VFS::ResetForTests();
        vfs::BackgroundLoader::ResetForTests();
        Logger::GetInstance().ResetForTests();
    }

    void Loose(const std::string& name, const std::string& text)
    {
        // Creates missing parent folders and leaves existing ones alone, so one folder can be
        // filled by several calls.
        std::filesystem::create_directories(std::filesystem::path(root.File(name)).parent_path());
        testsupport::WriteText(root.File(name), text);
    }
    // Writes a pack under the data folder and returns its path.
    std::string Pack(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        vfs::ArchiveWriter writer;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a string.
        for (const auto& [name, text] : entries) EXPECT_TRUE(writer.AddEntry(name, text.data(), uint32_t(text.size())));
        std::string path = root.File(file);
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    // Kept apart from the data folder, so the log file cannot turn up in a listing or lookup.
    testsupport::TempDir logDir;
    testsupport::TempDir root;
    VFS& fs = VFS::GetInstance();
};

TEST(VfsNames, NormalizeAndLowerCase)
{
    struct Case {
        const char* in;
        const char* normalized;
        const char* lowered;
    };
    // NormalizePath keeps the last folder and the file name, turns backslashes into slashes and
    // leaves capitals alone, while LowerCaseName changes nothing but case. A last folder called
    // data is dropped when other folders precede it, so "a/b/data/x.png" becomes "x.png", yet
    // "data/x.png" stays whole.
    const Case cases[] = {
        {"infos/constants.lua", "infos/constants.lua", "infos/constants.lua"},
        {"data/infos/constants.lua", "infos/constants.lua", "data/infos/constants.lua"},
        {"a/b/data/x.png", "x.png", "a/b/data/x.png"},
        {"a/b/DATA/x.png", "x.png", "a/b/data/x.png"},
        {"data/x.png", "data/x.png", "data/x.png"},
        {"Fonts\\font.ttf", "Fonts/font.ttf", "fonts\\font.ttf"},
        {"x.png", "x.png", "x.png"},
        {"/Infos/Constants.lua", "Infos/Constants.lua", "/Infos/Constants.lua"},
        {"C:/Games/X.lua", "Games/X.lua", "C:/games/x.lua"},
        {"1:/A.lua", "1:/A.lua", "1:/a.lua"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // NormalizePath changes its argument in place, so it gets a copy.
        std::string p = c.in;
        VFS::NormalizePath(p);
        EXPECT_EQ(p, c.normalized) << c.in;
        EXPECT_EQ(VFS::LowerCaseName(c.in), c.lowered) << c.in;
    }
}

TEST_F(VfsTest, LookupRules)
{
    Loose("infos/constants.lua", "disk constants");
    Loose("Fonts/Main.TTF", "disk font");
    Loose("empty.txt", "");
    Loose("only/disk.txt", "disk only");
    Loose("shared.txt", "disk shared");
    ASSERT_TRUE(fs.MountArchive(Pack("a.arc", {{"shared.txt", "pack a"}, {"fonts/packed.ttf", "packed font"}})));
    ASSERT_TRUE(fs.MountArchive(Pack("b.arc", {{"shared.txt", "pack b"}, {"infos/archived.lua", "archived"}})));

    struct Case {
        const char* name;
        bool found;
        const char* text;
        const char* outName;
        int caseErrors;
    };
    // The returned name shows which source answered: a disk hit carries the name in lower case
    // with its separators kept, a pack hit the reduced name with its capitals. The case error
    // concerns capitals in the request for a disk file, not capitals on disk, so "fonts/main.ttf"
    // finds "Fonts/Main.TTF" without one.
    const Case cases[] = {
        {"infos/constants.lua", true, "disk constants", "infos/constants.lua", 0},
        {"Infos/Constants.lua", true, "disk constants", "infos/constants.lua", 1},
        {"infos\\constants.lua", true, "disk constants", "infos\\constants.lua", 0},
        // Stored with capitals on disk: found by matching each component without case.
        {"fonts/main.ttf", true, "disk font", "fonts/main.ttf", 0},
        // The first mounted pack wins over later packs and the disk.
        {"shared.txt", true, "pack a", "shared.txt", 0},
        // Packs look at the last folder only.
        {"data/fonts/packed.ttf", true, "packed font", "fonts/packed.ttf", 0},
        {"x/y/fonts/packed.ttf", true, "packed font", "fonts/packed.ttf", 0},
        // Keeps its case and still finds the pack entry.
        {"/Infos/Archived.lua", true, "archived", "Infos/Archived.lua", 0},
        {"empty.txt", true, "", "empty.txt", 0},
        {"missing.txt", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const Case& c : cases) {
        g_vfsLog.clear();
        vfs::FileData out;
        // Filled beforehand so that a miss has to clear the result instead of leaving old bytes
        // behind.
        out.Assign("stale", 5);
        EXPECT_EQ(fs.GetFile(c.name, out), c.found) << c.name;
        EXPECT_EQ(Text(out), c.text) << c.name;
        EXPECT_EQ(CountInLog("Case sensitivity error!"), c.caseErrors) << c.name;
        if (c.found) {
            EXPECT_EQ(out.name, c.outName) << c.name;
            EXPECT_EQ(out.position, 0u);
        } else {
            EXPECT_EQ(out.data, nullptr) << c.name;
            EXPECT_EQ(out.size, 0u);
            EXPECT_EQ(g_vfsLog, "") << c.name;  // not found is not an error of the file system
        }
    }

    // Loose files carry one zero byte after their bytes, also when empty.
    vfs::FileData empty;
    ASSERT_TRUE(fs.GetFile("empty.txt", empty));
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.data[0], 0);

    g_vfsLog.clear();
    vfs::FileData f;
    ASSERT_TRUE(fs.GetFile("Infos/Constants.lua", f));
    EXPECT_NE(g_vfsLog.find("corrected to infos/constants.lua"), std::string::npos) << g_vfsLog;

    // A pack mounted at the front hides the name in every earlier pack; unmounting restores it.
    const std::string front = Pack("front.arc", {{"shared.txt", "front"}});
    ASSERT_TRUE(fs.MountArchive(front, true));
    ASSERT_TRUE(fs.GetFile("shared.txt", f));
    EXPECT_EQ(Text(f), "front");
    EXPECT_TRUE(fs.UnmountArchive(front));
    ASSERT_TRUE(fs.GetFile("shared.txt", f));
    EXPECT_EQ(Text(f), "pack a");
    fs.UnmountAll();
    ASSERT_TRUE(fs.GetFile("shared.txt", f));
    EXPECT_EQ(Text(f), "disk shared");
}

TEST_F(VfsTest, CaseInsensitiveLookupSeesFilesAddedLater)
{
    Loose("sounds/Bell.OGG", "bell");
    // An old folder, so its listing may be kept between lookups.
    const std::string folder = root.File("sounds");
    // The second entry is the modification time. Adding a file moves it to the present, which is
    // how a kept listing can be recognised as out of date.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);

    vfs::FileData f;
    ASSERT_TRUE(fs.GetFile("sounds/bell.ogg", f));
    // This miss makes the folder's listing known without the file; the next lookup must not repeat
    // the stale answer.
    EXPECT_FALSE(fs.GetFile("sounds/drum.ogg", f));
    Loose("sounds/DRUM.ogg", "drum");
    ASSERT_TRUE(fs.GetFile("sounds/drum.ogg", f));
    EXPECT_EQ(Text(f), "drum");
    EXPECT_TRUE(fs.FileExists("Sounds/Drum.OGG"));
}

TEST_F(VfsTest, LooseFilesStayInsideTheDataFolder)
{
    testsupport::TempDir outside;
    testsupport::WriteText(outside.File("secret.txt"), "secret");
    Loose("infos/a.lua", "inside");
    const std::string rootName = std::filesystem::path(root.Path()).filename().string();
    // The two temporary folders are taken to be neighbours, so "../" and this name lead to a file
    // that exists. The miss then comes from the refusal, which the log check confirms.
    const std::string outsideName = std::filesystem::path(outside.Path()).filename().string();

    struct Case {
        std::string name;
        bool found;
        bool refused;
    };
    // The last name has a zero byte inside. Its length is given as 20 (11 characters, the zero, 8
    // more) because a string built from the bare literal would end at the zero.
    const Case cases[] = {
        {"infos/../infos/a.lua", true, false},
        {"./infos/a.lua", true, false},
        {root.File("infos/a.lua"), true, false},
        {"../" + outsideName + "/secret.txt", false, true},
        {"infos/../../" + outsideName + "/secret.txt", false, true},
        {"..\\" + outsideName + "\\secret.txt", false, true},
        {outside.File("secret.txt"), false, true},
        {root.File("../" + outsideName + "/secret.txt"), false, true},
        // Goes out and comes back in: refused all the same.
        {"../" + rootName + "/infos/a.lua", false, true},
        // The system would see only "infos/a.lua".
        {std::string("infos/a.lua\0/../../x", 20), false, true},
    };
    for (const Case& c : cases) {
        g_vfsLog.clear();
        vfs::FileData out;
        EXPECT_EQ(fs.GetFile(c.name, out), c.found) << c.name;
        EXPECT_EQ(fs.FileExists(c.name), c.found) << c.name;
        // Compared with zero rather than an exact count, since both GetFile and FileExists run
        // after the log was cleared and either may report the refusal.
        EXPECT_EQ(CountInLog("Refused a file name") > 0, c.refused) << c.name << "\n" << g_vfsLog;
        if (!c.found) {
            EXPECT_EQ(out.data, nullptr);
        }
    }

    // The loose-file reader itself takes trusted paths (the save store's) as given.
    vfs::FileData save;
    ASSERT_TRUE(fs.LoadDiskFile(outside.File("secret.txt"), save));
    EXPECT_EQ(Text(save), "secret");
    EXPECT_EQ(save.name, outside.File("secret.txt"));
    EXPECT_FALSE(fs.LoadDiskFile(outside.Path(), save));  // a folder is not a file
}

TEST_F(VfsTest, LinksMayNotLeadOutOfTheDataFolder)
{
    namespace stdfs = std::filesystem;
    testsupport::TempDir outside;
    testsupport::WriteText(outside.File("x.lua"), "outside");
    Loose("infos/a.lua", "inside");
    // A relative link target is resolved from the folder that holds the link. From infos, the
    // first ".." of up.lua reaches the data folder and the second its parent, while the targets of
    // in.lua and alias stay inside.
    stdfs::create_symlink(outside.File("x.lua"), root.File("out.lua"));
    stdfs::create_directory_symlink(outside.Path(), root.File("ext"));
    stdfs::create_symlink("infos/a.lua", root.File("in.lua"));
    stdfs::create_directory_symlink("infos", root.File("alias"));
    // Starts inside, climbs out through "..".
    stdfs::create_symlink("../../" + stdfs::path(outside.Path()).filename().string() + "/x.lua",
                          root.File("infos/up.lua"));
    // Points inside the data folder at nothing, so it must count as missing and not as refused.
    stdfs::create_symlink(root.File("missing.lua"), root.File("dangling.lua"));

    struct Case {
        std::string name;
        const char* text;  // null: not found
        bool refused;      // logged as leading outside
    };
    const Case cases[] = {
        {"out.lua", nullptr, true},
        {"ext/x.lua", nullptr, true},
        {"EXT/X.LUA", nullptr, true},
        {root.File("ext/x.lua"), nullptr, true},
        {"infos/up.lua", nullptr, true},
        {"in.lua", "inside", false},
        {"alias/a.lua", "inside", false},
        {"dangling.lua", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_vfsLog.clear();
        vfs::FileData out;
        EXPECT_EQ(fs.GetFile(c.name, out), c.text != nullptr);
        EXPECT_EQ(Text(out), c.text ? c.text : "");
        EXPECT_EQ(CountInLog("leads outside the data folder") > 0, c.refused) << g_vfsLog;
        EXPECT_EQ(fs.FileExists(c.name), c.text != nullptr);
        EXPECT_EQ(fs.FindDataFile(c.name).empty(), c.text == nullptr);
    }

    // Listings: nothing through the folder link, no link to a file outside, no dangling link.
    struct Listing {
        const char* folder;
        std::vector<std::string> names;
        bool refused;
    };
    // Loose names are added to the list but not counted, so FindFiles returns 0 in each row.
    // Listing "" keeps in.lua, refuses out.lua and leaves out dangling.lua; alias and infos are
    // marked refused because of up.lua.
    const Listing listings[] = {
        {"ext", {}, true},
        {"", {"in.lua"}, true},
        {"alias", {"alias/a.lua"}, true},
        {"infos", {"infos/a.lua"}, true},
    };
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.folder);
        g_vfsLog.clear();
        std::vector<std::string> found;
        EXPECT_EQ(fs.FindFiles(found, l.folder, "lua", true), 0);
        // The order in which a folder yields its entries is not what is tested here.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, l.names);
        EXPECT_EQ(CountInLog("leads outside the data folder") > 0, l.refused) << g_vfsLog;
    }

    // Language packs are not found through a language folder that lies elsewhere.
    std::filesystem::create_directory(outside.File("localization"));
    testsupport::WriteText(outside.File("localization/english.bin"), "x");
    // The matching pack does exist in the data folder, so a count of 0 comes from the refused
    // language folder and not from a missing pack.
    Pack("english.arc", {{"a.txt", "a"}});
    stdfs::create_directory_symlink(outside.File("localization"), root.File("localization"));
    g_vfsLog.clear();
    EXPECT_EQ(fs.MountLocalizationPaks(".arc"), 0);
    EXPECT_EQ(CountInLog("leads outside the data folder"), 1) << g_vfsLog;

    // A data folder that is itself reached through a link works as the real folder does.
    testsupport::TempDir elsewhere;
    stdfs::create_directory_symlink(root.Path(), elsewhere.File("data"));
    // Files resolve to their real location, so the root has to be resolved as well; compared by
    // its spelling, each file would seem to lie outside.
    fs.SetDataRoot(elsewhere.File("data"));
    vfs::FileData out;
    EXPECT_TRUE(fs.GetFile("in.lua", out));
    EXPECT_TRUE(fs.GetFile(elsewhere.File("data/alias/a.lua"), out));
    EXPECT_EQ(Text(out), "inside");
    EXPECT_FALSE(fs.GetFile("ext/x.lua", out));
}

TEST_F(VfsTest, OnlyRegularFilesAreReadOrListed)
{
    Loose("infos/a.lua", "a");
    // Opening a pipe for reading normally blocks until a writer appears, so its type has to be
    // known before any such open or the test would hang.
    ASSERT_EQ(::mkfifo(root.File("infos/pipe.lua").c_str(), 0644), 0);
    std::filesystem::create_directory(root.File("infos/folder.lua"));
    for (const char* name : {"infos/pipe.lua", "infos/folder.lua"}) {
        SCOPED_TRACE(name);
        vfs::FileData out;
        EXPECT_FALSE(fs.GetFile(name, out));
        EXPECT_FALSE(fs.FileExists(name));
        EXPECT_FALSE(fs.LoadDiskFile(root.File(name), out));
    }
    std::vector<std::string> found;
    fs.FindFiles(found, "infos", "lua", true);
    EXPECT_EQ(found, std::vector<std::string>{"infos/a.lua"});
}

TEST_F(VfsTest, ALooseFileLargerThanItsKindMayHoldIsRefusedBeforeAnyAllocation)
{
    // Sparse files: the sizes cost no disk space.
    struct Case {
        std::string name;
        uint64_t size;
        bool loads;
    };
    // The size 4ull << 30 is exactly 2 to the power of 32, which becomes 0 when cut to 32 bits.
    // The limit must therefore be compared in 64 bits, or this file would pass as empty. The "at"
    // row shows that the limit itself is still allowed.
    const Case cases[] = {
        {"infos/past.lua", vfs::kMaxOtherFileSize + 1, false},
        {"music/past.ogg", vfs::kMaxStreamedFileSize + 1, false},
        {"art/past.png", vfs::kMaxPictureFileSize + 1, false},
        {"levels/huge.dat", 4ull << 30, false},
        {"infos/at.lua", vfs::kMaxOtherFileSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loose(c.name, "");
        ASSERT_EQ(::truncate(root.File(c.name).c_str(), static_cast<off_t>(c.size)), 0);
        g_vfsLog.clear();
        // Reset after the file is prepared, so that only allocations made from here on are
        // measured.
        testsupport::ResetLargestAllocation();
        vfs::FileData out;
        EXPECT_EQ(fs.GetFile(c.name, out), c.loads);
        if (c.loads) {
            EXPECT_EQ(out.size, c.size);
        } else {
            // One mebibyte leaves room for paths and log lines while still exposing a buffer sized
            // after the file.
            EXPECT_LT(testsupport::LargestAllocation(), 1u << 20);
            EXPECT_NE(g_vfsLog.find("File too large to load: " + root.File(c.name)), std::string::npos) << g_vfsLog;
        }
        out.Free();
        ::unlink(root.File(c.name).c_str());
    }
}

TEST_F(VfsTest, FileExistsAsksPacksByReducedNameAndDiskWithoutCase)
{
    Loose("Only/Upper.TXT", "x");
    ASSERT_TRUE(fs.MountArchive(Pack("p.arc", {{"fonts/main.ttf", "f"}})));
    struct Case {
        const char* name;
        bool exists;
    };
    // "only" exists but is a folder, so it does not count as a file.
    const Case cases[] = {
        {"fonts/main.ttf", true},   {"FONTS/MAIN.TTF", true},     {"data/fonts/main.ttf", true},
        {"a/b/fonts/main.ttf", true}, {"only/upper.txt", true},   {"ONLY\\UPPER.txt", true},
        {"fonts/other.ttf", false}, {"only", false},              {"missing.txt", false},
    };
    g_vfsLog.clear();
    for (const Case& c : cases) EXPECT_EQ(fs.FileExists(c.name), c.exists) << c.name;
    // Unlike GetFile, this query reports no case error, even for "ONLY\UPPER.txt", which matches a
    // disk file.
    EXPECT_EQ(g_vfsLog, "");
}

TEST_F(VfsTest, MountsListingsAndCacheUsage)
{
    // A file that is not a pack does not mount and changes nothing.
    Loose("broken.arc", "not a pack at all, not a pack at all");
    EXPECT_EQ(fs.MountArchive(root.File("broken.arc")), nullptr);
    EXPECT_EQ(fs.GetArchiveCount(), 0u);

    const std::string one = Pack("one.arc", {{"fonts/a.ttf", "a"}, {"fonts/b.ttf", "b"}, {"infos/c.lua", "c"}});
    const std::string two = Pack("two.arc", {{"fonts/z.ttf", "z"}, {"infos/d.lua", "d"}});
    ASSERT_TRUE(fs.MountArchive(one));
    ASSERT_TRUE(fs.MountArchive(two));
    EXPECT_TRUE(fs.IsMounted(one));
    EXPECT_FALSE(fs.IsMounted("one.arc"));  // the path exactly as mounted
    EXPECT_FALSE(fs.UnmountArchive("one.arc"));

    Loose("fonts/d.ttf", "d");
    Loose("fonts/E.TTF", "e");
    Loose("fonts/readme.txt", "r");
    std::filesystem::create_directories(root.File("fonts/folder.ttf"));

    std::vector<std::string> found;
    EXPECT_EQ(fs.FindFiles(found, "fonts", "ttf", false), 3);
    // The order inside one pack is not fixed, so the first pack's two names are sorted before
    // comparing; only the order between packs is checked.
    std::vector<std::string> packed(found.begin(), found.begin() + 2);
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(packed, (std::vector<std::string>{"fonts/a.ttf", "fonts/b.ttf"}));
    EXPECT_EQ(found[2], "fonts/z.ttf");  // packs in mount order

    found.clear();
    // The return value covers pack entries alone: three are counted while the list grows to five.
    // Callers must not take it for the list's size.
    EXPECT_EQ(fs.FindFiles(found, "fonts", "ttf", true), 3);  // loose files are not counted
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[3], "fonts/d.ttf");
    // The extension matches without case and the name keeps its spelling. Plain byte order would
    // put "E" before "d", so loose names are ordered without regard to case.
    EXPECT_EQ(found[4], "fonts/E.TTF");

    // Loose files of the data folder itself, never of the file system's root.
    Loose("top.luac", "t");
    found.clear();
    EXPECT_EQ(fs.FindFiles(found, "", "luac", true), 0);
    EXPECT_EQ(found, (std::vector<std::string>{"top.luac"}));

    found.clear();
    EXPECT_EQ(fs.CollectFiles(found, "infos/", "lua"), 2);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"infos/c.lua", "infos/d.lua"}));

    // Starting at 99 proves that both values are written even when the answer is zero.
    uint32_t count = 99, bytes = 99;
    fs.GetCacheUsage(count, bytes);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    vfs::FileData f;
    ASSERT_TRUE(fs.GetFile("fonts/a.ttf", f));
    ASSERT_TRUE(fs.GetFile("infos/d.lua", f));
    fs.GetCacheUsage(count, bytes);
    // Mounting alone caches nothing. Each of the two reads leaves one entry of one byte in its
    // pack, which gives 2 files and 2 bytes.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 2u);

    // Unmounting keeps the order of the others.
    const std::string three = Pack("three.arc", {{"fonts/z.ttf", "z3"}});
    ASSERT_TRUE(fs.MountArchive(three));
    // Removing the first of three packs must leave two.arc ahead of three.arc, so the name they
    // share still gives "z" and not "z3".
    EXPECT_TRUE(fs.UnmountArchive(one));
    ASSERT_TRUE(fs.GetFile("fonts/z.ttf", f));
    EXPECT_EQ(Text(f), "z");
    EXPECT_EQ(fs.GetArchiveCount(), 2u);
    fs.UnmountAll();
    EXPECT_EQ(fs.GetArchiveCount(), 0u);
}

TEST_F(VfsTest, FilesBelowAFolderAreListedAtAnyDepthInsideTheDataFolderOnly)
{
    namespace stdfs = std::filesystem;
    testsupport::TempDir outside;
    testsupport::WriteText(outside.File("far.ogg"), "outside");
    for (const char* name : {"music/top.ogg", "music/b/one.ogg", "music/b/deeper/two.OGG", "music/b/notes.txt",
                             "music/a/three.ogg", "sounds/four.ogg"}) {
        Loose(name, "x");
    }
    stdfs::create_directories(root.File("music/b/folder.ogg"));
    stdfs::create_directory_symlink(outside.Path(), root.File("music/out"));
    // A link back up would loop without the depth limit.
    stdfs::create_directory_symlink("..", root.File("music/a/loop"));
    vfs::VFS& fs = vfs::VFS::GetInstance();

    // An entry already in the list must survive, as results are appended; the returned count
    // leaves it out, hence the minus one below.
    std::vector<std::string> found{"kept"};
    const int count = fs.FindFilesBelow(found, "music", "ogg");
    const std::vector<std::string> expected{"kept", "music/a/three.ogg", "music/b/deeper/two.OGG", "music/b/one.ogg"};
    // The loop link lists the same files again under longer names, as deep as the limit allows.
    ASSERT_GE(found.size(), expected.size());
    // Only these two positions are fixed. A folder's own files come before those of its
    // subfolders, so three.ogg precedes whatever the loop link in the same folder adds.
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 2),
              std::vector<std::string>(expected.begin(), expected.begin() + 2));
    EXPECT_EQ(count, static_cast<int>(found.size()) - 1);
    for (const std::string& name : expected) EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    for (const std::string& name : found) {
        EXPECT_EQ(name.find("out/"), std::string::npos) << name;
        EXPECT_NE(name, "music/top.ogg") << "the folder's own files are FindFiles' part";
        // The limit applies to folders below the starting one; the extra slash is the one that
        // follows "music".
        EXPECT_LE(std::count(name.begin(), name.end(), '/'), vfs::VFS::kMaxFolderDepth + 1) << name;
    }

    found.clear();
    // A folder outside and one that does not exist give the same answer: a count of 0 and an
    // untouched list.
    EXPECT_EQ(fs.FindFilesBelow(found, "../" + stdfs::path(outside.Path()).filename().string(), "ogg"), 0);
    EXPECT_EQ(fs.FindFilesBelow(found, "nothing", "ogg"), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(VfsTest, LocalizationPacksFollowTheLanguageFiles)
{
    Loose("localization/English.bin", "strings");
    Loose("localization/french.bin", "strings");
    Loose("localization/notes.txt", "x");
    Pack("english.arc", {{"images/title.png", "english title"}});
    // Each .bin file names a language, and the pack is looked up beside the localization folder
    // under the lower-case name, so English.bin leads to english.arc. notes.txt is ignored.
    EXPECT_EQ(fs.MountLocalizationPaks(".arc"), 1);  // french.arc is missing: warned, skipped
    EXPECT_TRUE(fs.IsMounted(root.File("english.arc")));
    EXPECT_GT(CountInLog("french.arc"), 0);
    vfs::FileData f;
    ASSERT_TRUE(fs.GetFile("images/title.png", f));
    EXPECT_EQ(Text(f), "english title");

    // A pack already in the list, under this name or another way there, stays in its place once.
    for (const std::string& earlier : {root.File("english.arc"), root.File("localization/../english.arc")}) {
        SCOPED_TRACE(earlier);
        // The first pass would otherwise start with english.arc still mounted from above, ahead of
        // base.arc.
        fs.UnmountAll();
        ASSERT_TRUE(fs.MountArchive(Pack("base.arc", {{"images/other.png", "x"}})));
        ASSERT_TRUE(fs.MountArchive(earlier));
        EXPECT_EQ(fs.MountLocalizationPaks(".arc"), 0);
        // The earlier entry keeps both its position and the spelling it was mounted with, even
        // when that spelling goes through "..".
        EXPECT_EQ(fs.GetMountedPaths(), (std::vector<std::string>{root.File("base.arc"), earlier}));
        std::vector<std::string> found;
        // One picture from each pack: other.png from base.arc and title.png from english.arc.
        EXPECT_EQ(fs.FindFiles(found, "images", "png", false), 2);
    }
}

TEST_F(VfsTest, BackgroundCopyComesFirstAndForegroundReadsAreBracketed)
{
    ASSERT_TRUE(fs.MountArchive(Pack("p.arc", {{"infos/a.lua", "packed"}})));
    const std::string early = "read ahead";
    // The pack holds the same name with other text, so the bytes returned reveal which source
    // answered.
    ASSERT_TRUE(vfs::BackgroundLoader::GetInstance().AddLoadedAsset(
        "infos/a.lua", reinterpret_cast<const uint8_t*>(early.data()), uint32_t(early.size())));

    vfs::FileData f;
    ASSERT_TRUE(fs.GetFile("Infos/A.lua", f));
    EXPECT_EQ(Text(f), "read ahead");
    EXPECT_TRUE(f.owned);
    // The count is -1 until a foreground read has taken place; a hit in the loader's copy returns
    // before one begins.
    EXPECT_EQ(vfs::BackgroundLoader::GetInstance().GetForegroundCount(), -1);  // no foreground read

    vfs::FileData g;
    EXPECT_FALSE(fs.GetFile("missing.lua", g));
    EXPECT_TRUE(fs.GetFile("infos/a.lua", g));  // still the loader's copy
    // The missing name did reach a foreground read. Ending at 0 shows that its begin and end were
    // paired, even though the lookup failed.
    EXPECT_EQ(vfs::BackgroundLoader::GetInstance().GetForegroundCount(), 0);
}

} // namespace

TEST(VfsNames, CacheKeysJoinEverySpellingOfAFile)
{
    // The key lowers case, turns backslashes into slashes, and drops "." components, repeated
    // slashes and a trailing slash, while a leading slash stays. Without this, two spellings of
    // one file would get separate cache entries.
    const struct {
        const char* in;
        const char* key;
    } cases[] = {
        {"sounds/big.flac", "sounds/big.flac"},
        {"sounds/./././big.flac", "sounds/big.flac"},
        {"Sounds\\\\Big.FLAC", "sounds/big.flac"},
        {"./sounds//big.flac/", "sounds/big.flac"},
        {"/abs/./x.png", "/abs/x.png"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vfs::CacheKey(c.in), c.key) << c.in;
}
