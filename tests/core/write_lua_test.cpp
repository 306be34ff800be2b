/*
 * Checks the Lua text writer and reader against each other, against literal expected text, and
 * against an installed Lua 5.1 interpreter. In the round-trip tests, awkward strings, keys and
 * floats go out through WriteLua, the writer is closed, and ReadLua or the interpreter must return
 * the same values. Other tests walk nested tables and provoke failures to pin down what the reader
 * and writer then return, log and leave on disk. The fixture gives each test its own folder, which
 * is also the data root, and a captured log that tests clear before checking for a message.
 */
#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "file_size_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using script::ReadLua;
using script::ScriptHelper;
using script::WriteLua;

namespace {

// A reference to the capture's own text, not a copy, so clearing it here empties the log that
// Logged searches.
std::string& g_writeLuaLog = testsupport::LogCapture::Text();

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class WriteLuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        // Reset comes before setting the root so that the new instance, not a left-over one,
        // points at this test's folder. Relative names such as "level.lua" depend on it.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }
    bool Logged(const std::string& text) const { return g_writeLuaLog.find(text) != std::string::npos; }

    // As a member it outlives TearDown, so the folder object still exists while the log capture is
    // being stopped.
    testsupport::TempDir dir;
};

// Copies out what the writer has produced so far. The writer must have been opened with
// OpenMemory: the cast is unchecked and would misread any other kind of file.
std::string MemoryText(WriteLua& writer)
{
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    // The size is passed explicitly because the buffer is treated as raw bytes, not as a
    // NUL-terminated string.
    return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

// Strings that break naive escaping: every byte value, escapes followed by digits, NULs,
// line ends, long brackets, and text far beyond any line buffer.
std::vector<std::string> TrickyStrings()
{
    std::vector<std::string> out;
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    out.push_back(all);
    // The literals are split so that C++ does not take the digits into the escapes, and the length
    // 6 keeps the NUL. In Lua, byte 1 written as \1 before the character 2 would read back as \12,
    // a single line feed.
    out.push_back(std::string("\x01" "2\x1f" "9\0" "0", 6));
    out.push_back("line\nnext\r\n\ttab \\n not a newline");
    out.push_back("quote \" and \\\" and ]] [[ and \\");
    out.push_back("C:\\data\\infos\\x.lua");
    out.push_back("");
    // 40,001 bytes in all. If each backslash is escaped with another, the second half doubles in
    // length, so the written form is longer than the source.
    out.push_back(std::string(20000, 'x') + "\"" + std::string(20000, '\\'));
    out.push_back("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80 \xff\xfe");
    // The fixed seed makes the 40 random strings the same on every run, so the index in a failure
    // message identifies the same string again. Lengths run from 0 to 299.
    std::mt19937 random(1234);
    for (int i = 0; i < 40; ++i) {
        std::string s(random() % 300, '\0');
        for (char& c : s) c = static_cast<char>(random() & 0xFF);
        out.push_back(s);
    }
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a signed char of 0x80 or above would give a negative index into
    // digits. Byte 0xff becomes "ff".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// Pins the exact text, since tabs, commas and number formats are all part of the comparison.
// Memory output allows checking it without closing the writer first.
TEST_F(WriteLuaTest, WritesTheLineFormat)
{
    WriteLua w;
    ASSERT_TRUE(w.OpenMemory());
    w.BeginTable("Source");
    w.WriteString("Type", "a\"b\\c");
    w.WriteInt("i", -3);
    // 4000000000 does not fit a signed 32-bit integer and the next value is the largest unsigned
    // 64-bit one, so formatting either as signed would show up as a negative number.
    w.WriteUInt("u", 4000000000u);
    w.WriteUInt64("big", 18446744073709551615ull);
    w.WriteFloat("f", 0.1f);
    // Floats are written with six decimals, so 0.0000004 becomes 0.000000.
    w.WriteFloat("tiny", 0.0000004f);
    w.WriteVec2("v", math::Vec2(1, 2));
    w.WriteVec4("c", math::Vec4(1, 0.5f, 0, 1));
    // A null key opens an unnamed table: just the brace, with no "name =" line before it.
    w.BeginTable(nullptr);
    // PrintfIndented adds the indentation and the line end itself. Printf below adds neither,
    // which is why its format carries the newline and its text starts at column zero.
    w.PrintfIndented("x = %d, y = %.2f,", 5, 0.25);
    w.Printf("-- %s\n", "note");
    w.EndTable(true);
    w.EndTable(false);
    // One end more than there were begins. The text is still written, as "},", but the depth stays
    // at 0 instead of going negative.
    w.EndTable(true);
    EXPECT_EQ(w.GetDepth(), 0);
    EXPECT_EQ(MemoryText(w),
              "Source =\n"
              "{\n"
              "\tType = \"a\\\"b\\\\c\",\n"
              "\ti = -3,\n"
              "\tu = 4000000000,\n"
              "\tbig = 18446744073709551615,\n"
              "\tf = 0.100000,\n"
              "\ttiny = 0.000000,\n"
              "\tv = { 1.000000, 2.000000 },\n"
              "\tc = { 1.000000, 0.500000, 0.000000, 1.000000 },\n"
              "\t{\n"
              "\t\tx = 5, y = 0.25,\n"
              "-- note\n"
              "\t},\n"
              "}\n"
              "},\n");
}

TEST_F(WriteLuaTest, IndentationUsesTabsOrSpacesAndStopsAt255Levels)
{
    WriteLua w;
    EXPECT_STREQ(w.GetIndent(), "");
    ASSERT_TRUE(w.OpenMemory());
    // The indent text stops growing at 255, but the depth goes on counting. After 298 ends, 300 -
    // 298 leaves 2 levels; a depth capped at 255 would have run out before that.
    for (int i = 0; i < 300; ++i) w.BeginTable(nullptr);
    EXPECT_EQ(std::string(w.GetIndent()), std::string(255, '\t'));
    for (int i = 0; i < 298; ++i) w.EndTable();
    EXPECT_EQ(std::string(w.GetIndent()), "\t\t");
    w.SetUseTabs(false);
    // Three spaces per level, so six at depth 2. Switching the style affects the current depth at
    // once.
    EXPECT_EQ(std::string(w.GetIndent()), "      ");
    w.WriteInt("k", 1);
    // The last 13 characters are six spaces, the six of "k = 1," and the line end.
    EXPECT_EQ(MemoryText(w).substr(MemoryText(w).size() - 13), "      k = 1,\n");
}

TEST_F(WriteLuaTest, TextAndKeysReadBackExactly)
{
    const std::vector<std::string> strings = TrickyStrings();
    const std::u16string wide = u"wide \u00e9\u4e2d \U0001F600";
    // Lua accepts a bare key only if it is an identifier and not a reserved word, so "end", "1st"
    // or "a.b" written bare would make the whole file fail to load.
    const char* oddKeys[] = {"end", "with space", "1st", "", "nil", "a.b"};
    const float floats[] = {0.5f, -0.0f, 1e30f, INFINITY, -INFINITY, NAN};
    // Finer than six decimals: these read back as AsWritten says.
    const float rounded[] = {1.0f / 3.0f, 512.0f / 600.0f, 123456.789f, -2.0000001f, 1e-7f};

    const std::string path = dir.File("out.lua");
    {
        WriteLua w;
        ASSERT_TRUE(w.Open(path));
        w.BeginTable("Saved");
        w.BeginTable("Strings");
        for (size_t i = 0; i < strings.size(); ++i) w.WriteString(("s" + std::to_string(i)).c_str(), strings[i]);
        w.EndTable();
        w.BeginTable("Keys");
        for (const char* key : oddKeys) w.WriteString(key, key);
        w.EndTable();
        w.BeginTable("Floats");
        for (size_t i = 0; i < std::size(floats); ++i) w.WriteFloat(("f" + std::to_string(i)).c_str(), floats[i]);
        for (size_t i = 0; i < std::size(rounded); ++i) w.WriteFloat(("r" + std::to_string(i)).c_str(), rounded[i]);
        w.EndTable();
        w.WriteWideString("Wide", wide);
        w.EndTable(false);
        // The writer must be closed successfully before the same path is opened for reading below.
        ASSERT_TRUE(w.Close());
    }

    ReadLua r;
    ASSERT_TRUE(r.Open(path, ReadLua::kKeepCase));
    ASSERT_TRUE(r.PushTable("Saved"));
    std::string text;
    r.GetString("Wide", text, "");
    EXPECT_EQ(text, num::ToString(wide));
    ASSERT_TRUE(r.PushTable("Strings"));
    for (size_t i = 0; i < strings.size(); ++i) {
        // The default differs from the strings written, so a lost key fails instead of passing on
        // left-over text. Comparing as hex keeps control bytes readable in a failure.
        r.GetString(("s" + std::to_string(i)).c_str(), text, "<missing>");
        EXPECT_EQ(Hex(text), Hex(strings[i])) << "string " << i;
    }
    ASSERT_TRUE(r.PopTable());
    ASSERT_TRUE(r.PushTable("Keys"));
    for (const char* key : oddKeys) {
        r.GetString(key, text, "<missing>");
        EXPECT_EQ(text, key);
    }
    ASSERT_TRUE(r.PopTable());
    ASSERT_TRUE(r.PushTable("Floats"));
    for (size_t i = 0; i < std::size(floats); ++i) {
        // 12345 is in neither array, so a key that was not found cannot pass as a correct value.
        float value = 12345.0f;
        r.GetFloat(("f" + std::to_string(i)).c_str(), value, 12345.0f);
        // NaN never compares equal, even to itself, so it needs its own check.
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, floats[i]) << "float " << i;
            EXPECT_EQ(WriteLua::AsWritten(floats[i]), floats[i]) << "float " << i;
            // -0.0 equals 0.0, so only the sign bit shows whether the minus sign survived.
            EXPECT_EQ(std::signbit(value), std::signbit(floats[i])) << "float " << i;
        }
    }
    for (size_t i = 0; i < std::size(rounded); ++i) {
        float value = 12345.0f;
        r.GetFloat(("r" + std::to_string(i)).c_str(), value, 12345.0f);
        // 1/3 is written as 0.333333 and reads back as the float nearest to that, not as the
        // original. AsWritten must predict that result without a file.
        EXPECT_EQ(value, WriteLua::AsWritten(rounded[i])) << "rounded " << i;
        // Rounding twice changes nothing more, so a value that is loaded and saved repeatedly does
        // not drift.
        EXPECT_EQ(WriteLua::AsWritten(value), value) << "rounded " << i;
    }
}

// Guards against the writer and reader sharing the same mistake: an independent Lua must decode
// the strings to the same bytes. Skipped where the interpreter is absent.
TEST_F(WriteLuaTest, StockInterpreterReadsTheTextBack)
{
    if (access("/usr/bin/lua5.1", X_OK) != 0) GTEST_SKIP() << "lua5.1 is not installed";
    const std::vector<std::string> strings = TrickyStrings();
    const std::string data = dir.File("saved.lua");
    {
        WriteLua w;
        ASSERT_TRUE(w.Open(data));
        w.BeginTable("T");
        // Keys start at s1 because the checking script counts from 1.
        for (size_t i = 0; i < strings.size(); ++i) w.WriteString(("s" + std::to_string(i + 1)).c_str(), strings[i]);
        w.WriteString("end", "reserved");
        w.EndTable(false);
        ASSERT_TRUE(w.Close());
    }
    const std::string script = dir.File("check.lua");
    // Hex output gives one line per string even when the string holds line feeds or NULs. The
    // extra parentheses around gsub drop its second result, the match count, which io.write would
    // otherwise print.
    testsupport::WriteText(script,
                           "dofile(arg[1])\n"
                           "for i = 1, tonumber(arg[2]) do\n"
                           "  local s = T['s' .. i]\n"
                           "  io.write((s:gsub('.', function(c) return string.format('%02x', c:byte()) end)), '\\n')\n"
                           "end\n"
                           "io.write(T['end'], '\\n')\n");

    // Run the interpreter directly (no shell), reading its output through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string count = std::to_string(strings.size());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/usr/bin/lua5.1", "lua5.1", script.c_str(), data.c_str(), count.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child at once, without running the test
        // program's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    // The parent has to give up its copy of the write end, or read would never report end of file
    // and the loop below would hang.
    close(fds[1]);
    std::string output;
    char buffer[65536];
    // Drain the pipe before waiting. The long string alone yields 80,002 hex digits, and a child
    // blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    std::string expected;
    for (const std::string& s : strings) expected += Hex(s) + "\n";
    expected += "reserved\n";
    EXPECT_EQ(output, expected);
}

// Covers moving through tables by name, by index and by iteration. Indexes are zero-based, while
// the Lua elements they reach count from 1.
TEST_F(WriteLuaTest, ReaderWalksNestedTables)
{
    testsupport::WriteText(dir.File("level.lua"),
                           "Level =\n{\n"
                           "  Props = { { Name = 'a', X = 1 }, 5, 'skip', { Name = 'b', X = 2.5 }, { Name = 'c' } },\n"
                           "  Empty = { },\n"
                           "  Two = { { }, { } },\n"
                           "  Three = { { N = 1 }, { N = 2 }, { N = 3 } },\n"
                           "  Pos = { 3, 4 },\n"
                           "}\n"
                           "Sparse = { [2] = { } }\n"
                           "Gap = { { }, [3] = { } }\n");
    ReadLua r;
    ASSERT_TRUE(r.Open("level.lua"));
    EXPECT_FALSE(r.PushTable("Missing"));
    ASSERT_TRUE(r.PushTable("Level"));
    // The size counts key and value pairs, not only the array part: Props, Empty, Two, Three and
    // Pos make 5.
    EXPECT_EQ(r.GetTableSize(), 5);
    math::Vec2 pos;
    r.GetVec2("Pos", pos, math::Vec2(0, 0));
    EXPECT_EQ(pos.x, 3.0f);
    EXPECT_EQ(pos.y, 4.0f);

    // The loaders' pattern: iterate the records, reading fields with defaults.
    ASSERT_TRUE(r.PushTable("Props"));
    // A successful start already stands on the first record, hence the do-while: calling
    // NextTableEntry first would skip it.
    ASSERT_TRUE(r.StartTableIteration(0));
    std::vector<std::string> names;
    std::vector<float> xs;
    do {
        std::string name;
        float x = 0;
        r.GetString("Name", name, "?");
        r.GetFloat("X", x, -1);
        names.push_back(name);
        xs.push_back(x);
    } while (r.NextTableEntry());
    EXPECT_FALSE(r.NextTableEntry());
    // Iteration must be ended explicitly even after NextTableEntry has answered false. The second
    // call finds nothing left to end.
    EXPECT_TRUE(r.EndTableIteration());
    EXPECT_FALSE(r.EndTableIteration());
    // The 5 and 'skip' in Props are passed over, because iteration stops only at elements that are
    // tables. The third record has no X and takes the default -1.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(xs, (std::vector<float>{1, 2.5f, -1}));
    EXPECT_EQ(r.GetTableSize(), 5);  // back on Props
    ASSERT_TRUE(r.PopTable());

    // Starting past the end logs; an empty table just answers false.
    ASSERT_TRUE(r.PushTable("Two"));
    g_writeLuaLog.clear();
    // Two holds indexes 0 and 1, so 2 is past the end. A failed start has nothing to end, so the
    // next start follows directly.
    EXPECT_FALSE(r.StartTableIteration(2));
    EXPECT_TRUE(Logged("Invalid StartIndex 2 for table iteration"));
    EXPECT_TRUE(r.StartTableIteration(1));
    EXPECT_FALSE(r.NextTableEntry());
    EXPECT_TRUE(r.EndTableIteration());
    ASSERT_TRUE(r.PopTable());
    ASSERT_TRUE(r.PushTable("Empty"));
    g_writeLuaLog.clear();
    EXPECT_FALSE(r.StartTableIteration(0));
    EXPECT_EQ(g_writeLuaLog, "");
    ASSERT_TRUE(r.PopTable());

    // A failed step leaves the reader where it was.
    ASSERT_TRUE(r.PushTable("Three"));
    EXPECT_FALSE(r.PushTableIndex(5));
    EXPECT_FALSE(r.PushTableIndex(-1));
    EXPECT_FALSE(r.PushTable("N"));
    EXPECT_EQ(r.GetTableSize(), 3);
    // Index 2 is Lua element 3, whose N is 3.
    ASSERT_TRUE(r.PushTableIndex(2));
    int n = 0;
    r.GetInt("N", n, 0);
    EXPECT_EQ(n, 3);
    ASSERT_TRUE(r.PopTable());
    EXPECT_EQ(r.GetTableSize(), 3);

    // An index is reachable only within the table's pair count, even when the element exists.
    r.PopAll();
    ASSERT_TRUE(r.PushTable("Sparse"));
    // Sparse has one pair, so only index 0 is within range, although Lua element 2 exists.
    EXPECT_FALSE(r.PushTableIndex(1));
    EXPECT_EQ(r.GetTableSize(), 1);
    ASSERT_TRUE(r.PopTable());
    ASSERT_TRUE(r.PushTable("Gap"));
    // Gap has two pairs, which puts index 2 out of range although Lua element 3 exists.
    EXPECT_FALSE(r.PushTableIndex(2));
    ASSERT_TRUE(r.PushTableIndex(0));
    ASSERT_TRUE(r.PopTable());
    EXPECT_EQ(r.GetTableSize(), 2);
    ASSERT_TRUE(r.PopTable());

    // Leaving everything returns to the globals; unbalanced state is undone by the destructor.
    r.PopAll();
    EXPECT_FALSE(r.PopTable());
    EXPECT_TRUE(r.PushTable("Level"));
    EXPECT_TRUE(r.PushTable("Three"));
    EXPECT_TRUE(r.StartTableIteration(0));
}

TEST_F(WriteLuaTest, FailuresAreLoggedAndLeaveDefaults)
{
    WriteLua w;
    ASSERT_TRUE(w.Open(dir.File("a.lua")));
    // The refused call names the new path in the log, not the one already open.
    EXPECT_FALSE(w.Open(dir.File("b.lua")));
    EXPECT_TRUE(Logged("WriteLua file already open: unable to open at " + dir.File("b.lua")));

    WriteLua bad;
    g_writeLuaLog.clear();
    EXPECT_FALSE(bad.Open(dir.File("no/such/folder/x.lua")));
    EXPECT_TRUE(Logged("Unable to open WriteLua file at " + dir.File("no/such/folder/x.lua")));
    // After a failed open the writer ignores calls, so callers need not check before each write.
    // The depth stays 0.
    bad.BeginTable("T");
    bad.WriteString("k", "v");
    EXPECT_EQ(bad.GetDepth(), 0);
    // This folder exists, yet the open fails: a writer whose first open failed cannot be reused.
    EXPECT_FALSE(bad.Open(dir.File("c.lua")));

    // On Linux, /dev/full opens normally but fails every write as if the disk were full, so the
    // error has to surface through Close.
    if (access("/dev/full", W_OK) == 0) {
        WriteLua full;
        ASSERT_TRUE(full.Open("/dev/full"));
        full.BeginTable("T");
        full.WriteString("k", std::string(100000, 'v'));
        full.EndTable(false);
        EXPECT_FALSE(full.Close());
    }

    ReadLua r;
    g_writeLuaLog.clear();
    EXPECT_FALSE(r.Open("missing.lua"));
    EXPECT_TRUE(Logged("\t Error loading script file missing.lua"));
    // A reader without a script has no Lua state, yet lookups still answer: false for tables, the
    // caller's default for values, 0 for the size.
    EXPECT_EQ(r.GetState(), nullptr);
    EXPECT_FALSE(r.PushTable("T"));
    int value = 0;
    r.GetInt("k", value, 42);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(r.GetTableSize(), 0);
}

TEST_F(WriteLuaTest, AFileThatCannotBeWrittenWholeLeavesTheOldOne)
{
    const std::string path = dir.File("level.lua");
    {
        WriteLua w;
        ASSERT_TRUE(w.Open(path));
        w.BeginTable("Level");
        w.WriteInt("Stage", 3);
        w.EndTable(false);
        ASSERT_TRUE(w.Close());
    }
    const std::string old = testsupport::ReadText(path);
    ASSERT_EQ(old, "Level =\n{\n\tStage = 3,\n}\n");
    {
        // Declared before the writer so that the limit still holds while the writer is destroyed.
        // It ends with the block, before the checks below.
        coretests::ScopedFileSizeLimit full(16 * 1024);
        ASSERT_TRUE(full.IsActive());
        WriteLua w;
        ASSERT_TRUE(w.Open(path));
        w.BeginTable("Level");
        // About 200,000 bytes against a limit of 16,384, so the write cannot complete.
        for (int i = 0; i < 200; ++i) w.WriteString("Note", std::string(1000, 'x'));
        w.EndTable(false);
        EXPECT_FALSE(w.Close());
    }
    EXPECT_EQ(testsupport::ReadText(path), old);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // Only Lua files and names containing .tmp are counted, so anything else in the folder
        // does not disturb the result. The one expected is level.lua itself.
        if (entry.path().extension() == ".lua" || entry.path().string().find(".tmp") != std::string::npos) ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left beside the old one";
}

TEST_F(WriteLuaTest, AttachReadsAStateItDoesNotOwn)
{
    lua_State* L = ScriptHelper::NewState(false);
    vfs::FileData file;
    const std::string text = "T = { k = 'v' }";
    file.name = "attached.lua";
    file.Assign(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(ScriptHelper::DoBlock(L, file));
    {
        ReadLua r;
        // The second argument decides ownership: false leaves L open when the reader is destroyed,
        // so it can be used again after this block.
        r.Attach(L, false);
        ASSERT_TRUE(r.PushTable("T"));
        std::string v;
        r.GetString("k", v, "");
        EXPECT_EQ(v, "v");
    }
    // Still alive after the reader is gone.
    EXPECT_EQ(ScriptHelper::GetTableString(ScriptHelper::GetGlobal(L, "T"), "k", ""), "v");
    ReadLua owner;
    owner.Attach(L, true);  // now the reader closes it
}

// Uses one table exactly at the cap and one a single entry over it, so an off-by-one in either
// direction fails.
TEST_F(WriteLuaTest, ReaderTablesAreCutAtTheListCap)
{
    const int cap = script::kMaxListEntries;
    lua_State* L = ScriptHelper::NewState(false);
    vfs::FileData file;
    const std::string text = "AtCap = {} for i = 1, " + std::to_string(cap) +
                             " do AtCap[i] = {} end Over = {} for i = 1, " + std::to_string(cap + 1) +
                             " do Over[i] = {} end";
    file.name = "long.lua";
    file.Assign(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(ScriptHelper::DoBlock(L, file));
    ReadLua r;
    r.Attach(L, true);
    for (const char* name : {"AtCap", "Over"}) {
        // Cleared for each table, so a message about one cannot count for the other.
        g_writeLuaLog.clear();
        ASSERT_TRUE(r.PushTable(name));
        EXPECT_EQ(r.GetTableSize(), cap) << name;
        // Compares two truth values: the message must appear for Over and must be absent for
        // AtCap.
        EXPECT_EQ(Logged("cut at " + std::to_string(cap)), std::string(name) == "Over") << name;
        // Elements past the cut are not entered.
        EXPECT_TRUE(r.PushTableIndex(cap - 1));
        EXPECT_TRUE(r.PopTable());
        // Index cap is Lua element cap + 1, which does exist in Over. The refused step enters
        // nothing, so the single pop below leaves the named table.
        EXPECT_FALSE(r.PushTableIndex(cap));
        EXPECT_TRUE(r.PopTable());
    }
}
