/*
 * Runs short Lua chunks through ScriptHelper and checks the values read back, the log text and the
 * Lua stack. Run wraps a string as a file and passes it to DoBlock, while DoFile reads real files
 * below a temporary data root. Values come out as LuaObjects, which hold on to their state and
 * must turn to nil when it closes. Other tests push chunks past the instruction, memory and time
 * limits, or past budgets shared by several chunks or states. The limits and the log are global to
 * the process, so the fixture resets them around each test.
 */
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/allocation_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <clocale>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

using script::LuaObject;
using script::ScriptHelper;

// The largest single C++ allocation made while tracking is on: what the engine builds outside
// the Lua state's memory cap.
namespace {

// A reference to the capture's own text, not a copy: clearing it empties the captured log, and new
// lines appear in it by themselves.
std::string& g_scripthelperLog = testsupport::LogCapture::Text();

class ScriptHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        // Several tests change limits, switch compiled scripts on or leave a load open without
        // undoing it. They rely on this reset and the one in TearDown.
        ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        // Closes each listed state once. A test that closes a state itself must keep it out of the
        // list, by calling ScriptHelper::NewState directly or by erasing it.
        for (lua_State* L : states) ScriptHelper::DestroyState(L);
        ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    lua_State* NewState()
    {
        // False leaves the standard libraries out, as for a data file.
        lua_State* L = ScriptHelper::NewState(false);
        states.push_back(L);
        return L;
    }
    bool Run(lua_State* L, const std::string& text, const std::string& name = "test.lua")
    {
        vfs::FileData file;
        file.name = name;
        // Takes the length from the string, so bytecode with zero bytes in it arrives complete.
        // The name is what the log and Lua's own messages call the chunk.
        file.Assign(text.data(), static_cast<uint32_t>(text.size()));
        return ScriptHelper::DoBlock(L, file);
    }
    void WriteData(const std::string& name, const std::string& text) { dir.Write(name, text); }
    bool Logged(const std::string& text) const { return g_scripthelperLog.find(text) != std::string::npos; }

    testsupport::TempDir dir;
    std::vector<lua_State*> states;
};

// Real bytecode, made by a plain state.
std::string Compile(const std::string& source)
{
    // A bare Lua state is needed here because dumping has nothing to do with the helper, whose
    // states refuse bytecode.
    lua_State* L = luaL_newstate();
    std::string out;
    // Loading compiles the chunk without running it. If that fails, the result stays empty, which
    // the caller notices by checking the first bytes.
    if (luaL_loadstring(L, source.c_str()) == 0) {
        // Lua hands over the dump in pieces, so the writer appends; returning 0 tells it to go on.
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &out);
    }
    lua_close(L);
    return out;
}

// Most names state what the field is for. The short, extra and named vectors have the wrong count
// or the wrong keys, and "numtext" and "booltext" are strings that look like other types.
const char kReaderFixture[] = R"(
T = {
    pos = 2.7, neg = -2.7, numtext = '5', zero = 0, three = 3, half = 0.5, yes = true, no = false,
    booltext = 'true', quarter = 0.25, text = 'hello', huge = 1e300, sub = {},
    v2 = {1, 2}, v2short = {3}, v2named = {x = 1, y = 2}, v2text = {'a', 7},
    v4 = {1, 0.5, 0, 1}, v4short = {1, 0.5, 0}, v4extra = {1, 2, 3, 4, n = 5},
}
)";

} // namespace

TEST_F(ScriptHelperTest, TypedReadersTakeOnlyTheirKindInBothForms)
{
    lua_State* L = NewState();
    ASSERT_TRUE(Run(L, kReaderFixture));
    const LuaObject table = ScriptHelper::GetGlobal(L, "T");
    ASSERT_TRUE(table.IsTable());
    lua_getglobal(L, "T");
    // The second form of the readers takes a stack index. The table stays at this index for the
    // whole test, and the stack height is compared with it at the end.
    const int t = lua_gettop(L);

    struct IntCase { const char* key; int32_t expected; };
    // Numbers are cut toward zero, so 2.7 gives 2 and -2.7 gives -2. A numeric string is not
    // converted, unlike in plain Lua, and 1e300 is held to the top of the int32 range.
    for (const IntCase& c : {IntCase{"pos", 2}, {"neg", -2}, {"numtext", 99}, {"yes", 99}, {"missing", 99},
                             {"huge", INT32_MAX}, {"sub", 99}}) {
        EXPECT_EQ(ScriptHelper::GetTableInt(table, c.key, 99), c.expected) << c.key;
        EXPECT_EQ(ScriptHelper::GetTableInt(L, t, c.key, 99), c.expected) << c.key;
    }

    struct BoolCase { const char* key; bool def; bool expected; };
    // A number counts as true unless it is zero; 0.5 is not cut to an integer first. Rows that
    // read a value use the opposite default, and the string 'true' appears with both defaults to
    // show that it is not read at all.
    for (const BoolCase& c : {BoolCase{"zero", true, false}, {"three", false, true}, {"half", true, false},
                              {"yes", false, true}, {"no", true, false}, {"booltext", false, false},
                              {"booltext", true, true}, {"missing", true, true}}) {
        EXPECT_EQ(ScriptHelper::GetTableBool(table, c.key, c.def), c.expected) << c.key;
        EXPECT_EQ(ScriptHelper::GetTableBool(L, t, c.key, c.def), c.expected) << c.key;
    }

    struct NumberCase { const char* key; double expected; };
    for (const NumberCase& c : {NumberCase{"quarter", 0.25}, {"neg", -2.7}, {"numtext", -1.0}, {"yes", -1.0},
                                {"missing", -1.0}}) {
        EXPECT_DOUBLE_EQ(ScriptHelper::GetTableDouble(table, c.key, -1.0), c.expected) << c.key;
        EXPECT_FLOAT_EQ(ScriptHelper::GetTableFloat(table, c.key, -1.0f), static_cast<float>(c.expected)) << c.key;
        EXPECT_FLOAT_EQ(ScriptHelper::GetTableFloat(L, t, c.key, -1.0f), static_cast<float>(c.expected)) << c.key;
    }
    // An int is held to its range, but a float too large for the type becomes infinity.
    EXPECT_TRUE(std::isinf(ScriptHelper::GetTableFloat(table, "huge", 0.0f)));

    struct StringCase { const char* key; const char* expected; };
    // The number 3 gives the default although Lua itself would turn it into a string, so a reader
    // accepts just its own type.
    for (const StringCase& c : {StringCase{"text", "hello"}, {"numtext", "5"}, {"three", "def"}, {"sub", "def"},
                                {"missing", "def"}}) {
        EXPECT_EQ(ScriptHelper::GetTableString(table, c.key, "def"), c.expected) << c.key;
        EXPECT_EQ(ScriptHelper::GetTableString(table, std::string(c.key), std::string("def")), c.expected) << c.key;
        EXPECT_EQ(ScriptHelper::GetTableString(L, t, c.key, "def"), c.expected) << c.key;
    }

    const math::Vec2 d2(5, 6);
    struct Vec2Case { const char* key; math::Vec2 expected; };
    // The count must be exactly two, or the whole default is returned. After that each element is
    // judged alone: {'a', 7} keeps the default x of 5 and takes the y of 7. In "v2named" the count
    // fits, but there is no element 1 or 2, so both stay at their defaults.
    for (const Vec2Case& c : {Vec2Case{"v2", {1, 2}}, {"v2short", {5, 6}}, {"v2named", {5, 6}}, {"v2text", {5, 7}},
                              {"v4", {5, 6}}, {"text", {5, 6}}}) {
        for (math::Vec2 got : {ScriptHelper::GetTableVec2(table, c.key, d2), ScriptHelper::GetTableVec2(L, t, c.key, d2)}) {
            EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.key;
            EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.key;
        }
    }

    const math::Vec4 d4(9, 8, 7, 6);
    struct Vec4Case { const char* key; math::Vec4 expected; };
    // "v4extra" holds four good elements, but the named field makes five pairs, so it is refused
    // as a whole just like the short one.
    for (const Vec4Case& c : {Vec4Case{"v4", {1, 0.5f, 0, 1}}, {"v4short", {9, 8, 7, 6}}, {"v4extra", {9, 8, 7, 6}},
                              {"missing", {9, 8, 7, 6}}}) {
        for (math::Vec4 got : {ScriptHelper::GetTableVec4(table, c.key, d4), ScriptHelper::GetTableVec4(L, t, c.key, d4)}) {
            EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.key;
            EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.key;
            EXPECT_FLOAT_EQ(got.z, c.expected.z) << c.key;
            EXPECT_FLOAT_EQ(got.w, c.expected.w) << c.key;
        }
    }

    // The readers leave the stack as they found it.
    EXPECT_EQ(lua_gettop(L), t);

    // Value forms follow the same rules.
    EXPECT_EQ(ScriptHelper::ToIntOr(table.GetByName("neg"), 0), -2);
    EXPECT_EQ(ScriptHelper::ToIntOr(table.GetByName("numtext"), 4), 4);
    EXPECT_EQ(ScriptHelper::ToStringOr(table.GetByName("three"), "x"), "x");
    EXPECT_FLOAT_EQ(ScriptHelper::ToVec2Or(table.GetByName("v2"), d2).y, 2.0f);
    EXPECT_FLOAT_EQ(ScriptHelper::GetTableFloatPath(L, "T", "quarter", 0.0f), 0.25f);
    // Without a state the path reader returns the default rather than failing.
    EXPECT_FLOAT_EQ(ScriptHelper::GetTableFloatPath(nullptr, "T", "quarter", 3.0f), 3.0f);
}

TEST_F(ScriptHelperTest, ReadingOffNilOrDeadValuesGivesDefaultsSilently)
{
    // Made without the fixture's NewState because the test closes it itself; TearDown would
    // otherwise close it a second time.
    lua_State* L = ScriptHelper::NewState(false);
    ASSERT_TRUE(Run(L, "T = { n = 4, inner = { x = 1 } } S = 'str' Yes = true"));
    LuaObject inner = ScriptHelper::GetField(ScriptHelper::GetGlobal(L, "T"), "inner");
    LuaObject number = ScriptHelper::GetField(ScriptHelper::GetGlobal(L, "T"), "n");
    // Cleared after the setup, so the check at the end covers the reads alone, before and after
    // the state is closed.
    g_scripthelperLog.clear();

    const LuaObject nil;
    EXPECT_EQ(ScriptHelper::GetTableInt(nil, "x", 7), 7);
    EXPECT_TRUE(ScriptHelper::GetField(nil, "x").IsNil());
    EXPECT_EQ(ScriptHelper::GetTableInt(number, "x", 7), 7);
    // Indexing a string gives the default too, with no error raised and no message logged.
    EXPECT_EQ(ScriptHelper::GetTableString(ScriptHelper::GetGlobal(L, "S"), "len", "d"), "d");
    EXPECT_TRUE(ScriptHelper::GetGlobal(L, "Nothing").IsNil());
    EXPECT_EQ(ScriptHelper::GetTableInt(inner, "x", 7), 1);

    // A value that outlives its state reads as nil instead of touching freed memory, numbers
    // and booleans (kept in the object itself) as much as tables.
    const LuaObject yes = ScriptHelper::GetGlobal(L, "Yes");
    ASSERT_TRUE(yes.GetBoolean());
    // From here `inner`, `number` and `yes` refer to a closed state, and each access has to notice
    // that before it touches Lua.
    ScriptHelper::DestroyState(L);
    EXPECT_TRUE(inner.IsNil());
    EXPECT_TRUE(number.IsNil());
    EXPECT_EQ(number.GetInteger(), 0);
    // Push reports false, so a caller must check it before counting on a value on the stack.
    EXPECT_FALSE(number.Push());
    EXPECT_TRUE(yes.IsNil());
    EXPECT_FALSE(yes.GetBoolean());
    EXPECT_EQ(ScriptHelper::GetTableInt(inner, "x", 7), 7);
    // Copying a dead value gives another dead one, not a copy tied to the old state.
    LuaObject copy = inner;
    EXPECT_EQ(copy.GetState(), nullptr);
    EXPECT_EQ(g_scripthelperLog, "");
}

TEST_F(ScriptHelperTest, DeadValuesStayDeadWhenTheirStateRecordIsReused)
{
    // A closed state's bookkeeping goes to the next state, registry slot numbers and all: the
    // values of the old state must neither read the new one nor give back its slots.
    lua_State* first = ScriptHelper::NewState(false);
    ASSERT_TRUE(Run(first, "T = { s = 'old', n = 1, sub = { 1 } }"));
    const LuaObject oldTable = ScriptHelper::GetGlobal(first, "T");
    LuaObject oldText = oldTable.GetByName("s");
    LuaObject oldNumber = oldTable.GetByName("n");
    // Held by pointer so the test can destroy it at a chosen moment, while the second state is
    // running.
    auto oldSub = std::make_unique<LuaObject>(oldTable.GetByName("sub"));
    script::LuaStateInfo* firstInfo = script::GetStateInfo(first);
    ScriptHelper::DestroyState(first);

    lua_State* second = NewState();
    // A precondition, not the point of the test: if the new state had another record, the checks
    // below would pass without showing anything.
    ASSERT_EQ(script::GetStateInfo(second), firstInfo) << "the record is reused";
    // The same shape of table as before, so the new values are likely to get the slot numbers that
    // the old ones still remember.
    ASSERT_TRUE(Run(second, "T = { s = 'new', n = 2, sub = { 2 } }"));
    const LuaObject newTable = ScriptHelper::GetGlobal(second, "T");
    const LuaObject newText = newTable.GetByName("s");
    const LuaObject newSub = newTable.GetByName("sub");

    for (const LuaObject* dead : std::vector<const LuaObject*>{&oldTable, &oldText, &oldNumber, oldSub.get()}) {
        EXPECT_TRUE(dead->IsNil());
        EXPECT_EQ(dead->GetState(), nullptr);
        EXPECT_FALSE(dead->Push());
    }
    EXPECT_EQ(oldText.GetString(), "");
    EXPECT_EQ(oldNumber.GetInteger(), 0);
    const int top = lua_gettop(second);
    EXPECT_TRUE(LuaObject(oldSub->GetByIndex(1)).IsNil());
    // Destroying one dead object and overwriting another are the two ways a slot could be handed
    // back. Done wrongly, either would free a slot that now belongs to the second state, and the
    // reads after the collection would show it.
    oldSub.reset();
    oldText = LuaObject();
    lua_gc(second, LUA_GCCOLLECT, 0);
    EXPECT_EQ(newText.GetString(), "new");
    EXPECT_EQ(newSub.GetByIndex(1).GetInteger(), 2);
    EXPECT_EQ(newTable.GetByName("n").GetInteger(), 2);
    EXPECT_EQ(lua_gettop(second), top);
}

TEST_F(ScriptHelperTest, TableIterationVisitsEveryPairOnce)
{
    lua_State* L = NewState();
    ASSERT_TRUE(Run(L, "T = { 10, 20, a = 'x', b = { }, [7] = true } E = {}"));
    const LuaObject table = ScriptHelper::GetGlobal(L, "T");
    // Counts all pairs, not just the list part: elements 1 and 2, "a", "b" and key 7 make 5.
    EXPECT_EQ(table.GetCount(), 5);

    std::set<std::string> seen;
    int steps = 0;
    for (script::LuaTableIterator it(table); it.IsValid(); it.Next()) {
        ++steps;
        const LuaObject& key = it.GetKey();
        // Number keys are written out as text so that both kinds fit in one set. Five steps
        // together with five different keys mean that no pair came twice and none was left out.
        seen.insert(key.IsString() ? key.GetString() : std::to_string(key.GetInteger()));
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "7", "a", "b"}));

    script::LuaTableIterator empty(ScriptHelper::GetGlobal(L, "E"));
    EXPECT_FALSE(empty.IsValid());
    // Moving on an iterator that has already ended is allowed and reports false.
    EXPECT_FALSE(empty.Next());
    script::LuaTableIterator notTable(table.GetByName("a"));
    EXPECT_FALSE(notTable.IsValid());
    // The two iterators are still alive here, so one that has nothing to visit must not keep
    // values on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHelperTest, PrintJoinsStringsAndNumbersOnly)
{
    lua_State* L = NewState();
    struct Case { const char* call; const char* logged; };
    // Strings and numbers are joined without separators, while nil and booleans are skipped, so
    // print(1, 'a', nil, true, 2.5) gives "1a2.5". LOG and _ALERT write in the same form.
    for (const Case& c : {Case{"print(1, 'a', nil, true, 2.5)", "1a2.5  [MSG_SCRIPT]"},
                          {"LOG(0.1, ' ', 1e20, ' ', -3)", "0.1 1e+20 -3  [MSG_SCRIPT]"},
                          {"_ALERT('alert')", "alert  [MSG_SCRIPT]"}}) {
        g_scripthelperLog.clear();
        ASSERT_TRUE(Run(L, c.call)) << c.call;
        // Compares the first log line alone, up to its line break.
        EXPECT_EQ(g_scripthelperLog.substr(0, g_scripthelperLog.find('\n')), c.logged) << c.call;
    }
    // With nothing to join, no line is written at all, not even an empty one.
    for (const char* silent : {"print()", "print(nil)", "print({}, false)"}) {
        g_scripthelperLog.clear();
        ASSERT_TRUE(Run(L, silent, "quiet.lua"));
        EXPECT_EQ(g_scripthelperLog.find("MSG_SCRIPT"), std::string::npos) << silent;
    }
}

TEST_F(ScriptHelperTest, PrintJoinsOnlyWhatTheLogKeeps)
{
    // A hundred arguments of one megabyte each would join to 100 MB outside the memory cap.
    std::string call = "local s = 'x' for i = 1, 20 do s = s .. s end print(s";
    // Doubling 'x' 20 times gives 2^20 characters. Every tenth of the 99 further arguments is a
    // number, so both kinds are met along the way, and 91 of the 100 arguments are the long
    // string.
    for (int i = 1; i < 100; ++i) call += i % 10 == 0 ? ", 7" : ", s";
    call += ")";
    lua_State* L = NewState();
    g_scripthelperLog.clear();
    // Room is reserved first so that growth of the captured log does not count as a large
    // allocation.
    g_scripthelperLog.reserve(1u << 16);
    testsupport::ResetLargestAllocation();
    const bool ran = Run(L, call);
    // Read before the checks, whose messages and strings may allocate memory as well.
    const size_t largest = testsupport::LargestAllocation();
    EXPECT_TRUE(ran);
    // A single argument is already 1 MB, so staying below 64 KB means that the strings were cut
    // before joining and not afterwards.
    EXPECT_LT(largest, 64u * 1024u);
    EXPECT_TRUE(Logged(std::string(1000, 'x')));
}

TEST_F(ScriptHelperTest, StatesHaveNoStandardLibraries)
{
    // The loaders' scoped state is a data state like any other: a panel file cannot do what a
    // data table cannot.
    script::ScopedState scoped;
    for (lua_State* L : {NewState(), scoped.Get()}) {
        ASSERT_NE(L, nullptr);
        // Most calls fail because the global they name is nil. The last one uses no global: it
        // fails because strings have no methods until the string library is opened.
        for (const char* call : {"x = string.format('%d', 1)", "f = io.open('x')", "os.execute('true')",
                                 "require('x')", "loadstring('x = 1')()", "setmetatable({}, {})",
                                 "x = math.floor(1)", "t = {} table.insert(t, 1)", "x = ('a'):upper()"}) {
            g_scripthelperLog.clear();
            EXPECT_FALSE(Run(L, call, "lib.lua")) << call;
            EXPECT_TRUE(Logged("Unable to parse script file lib.lua")) << call;
        }
    }
    // Opening the libraries gives only the harmless ones.
    lua_State* withLibs = ScriptHelper::NewState(true);
    // Listed by hand, since the fixture's NewState cannot open the libraries; TearDown then closes
    // this state too.
    states.push_back(withLibs);
    EXPECT_TRUE(Run(withLibs, "x = string.format('%d', math.floor(2.5)) t = {} table.insert(t, x)"));
    // floor(2.5) is 2, formatted and then inserted, so one value shows that string, math and table
    // all work. The three calls after it show that io, os and loadstring are still missing.
    EXPECT_EQ(ScriptHelper::GetGlobal(withLibs, "t").GetByIndex(1).GetString(), "2");
    EXPECT_FALSE(Run(withLibs, "io.open('x')"));
    EXPECT_FALSE(Run(withLibs, "os.exit(1)"));
    EXPECT_FALSE(Run(withLibs, "loadstring('x = 1')"));
}

TEST_F(ScriptHelperTest, DoFileLowerCasesUnlessAbsoluteOrKept)
{
    WriteData("infos/tiles.lua", "Tiles = 1");
    WriteData("Data/X.lua", "X = 2");
    lua_State* L = NewState();

    // The request is lower-cased before the file is looked up, so the file system sees a
    // lower-case name and reports nothing.
    EXPECT_TRUE(ScriptHelper::DoFile(L, "Infos/Tiles.lua"));
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "Tiles", 0), 1);
    EXPECT_TRUE(Logged("LUA Script loaded from infos/tiles.lua"));
    EXPECT_FALSE(Logged("Case sensitivity error"));

    // An absolute path keeps its case. Lower-cased, it would miss the file "Data/X.lua" written
    // above.
    EXPECT_TRUE(ScriptHelper::DoFile(L, dir.File("Data/X.lua")));
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "X", 0), 2);

    // Kept case reaches the file system as given (which then reports the upper case).
    g_scripthelperLog.clear();
    // The result is not checked, because the log line alone shows that the name arrived unchanged.
    ScriptHelper::DoFile(L, "Data/X.lua", true);
    EXPECT_TRUE(Logged("Case sensitivity error"));

    g_scripthelperLog.clear();
    EXPECT_FALSE(ScriptHelper::DoFile(L, "infos/missing.lua"));
    EXPECT_TRUE(Logged("Unable to load script file infos/missing.lua"));
    g_scripthelperLog.clear();
    EXPECT_FALSE(ScriptHelper::DoFile(L, ""));
    // The gap before the full stop is where the empty name stands.
    EXPECT_TRUE(Logged("Failed to load script file . Program may become unstable."));
}

TEST_F(ScriptHelperTest, PrecompiledChunksAreRefusedEverywhere)
{
    const std::string bytecode = Compile("Compiled = 1");
    // Shows that Compile produced real bytecode, which starts with the escape character and "Lua".
    // Without this check, an empty string would make the refusal below mean nothing.
    ASSERT_EQ(bytecode.substr(0, 4), "\x1bLua");
    lua_State* L = NewState();

    EXPECT_FALSE(Run(L, bytecode, "b.lua"));
    EXPECT_TRUE(Logged("Unable to parse script file b.lua"));
    EXPECT_TRUE(ScriptHelper::GetGlobal(L, "Compiled").IsNil());

    // With compiled scripts on, a text .luac is used, and bytecode falls back to the source.
    WriteData("infos/a.lua", "Which = 'source'");
    WriteData("infos/a.luac", "Which = 'compiled'");
    WriteData("infos/b.lua", "Which = 'source b'");
    WriteData("infos/b.luac", bytecode);
    // With the switch on, a request for a .lua file tries the .luac beside it first. The extension
    // does not make a file bytecode: its content decides, so "a.luac" with plain text runs.
    ScriptHelper::SetCompiledScripts(true);
    g_scripthelperLog.clear();
    EXPECT_TRUE(ScriptHelper::DoFile(L, "infos/a.lua"));
    EXPECT_TRUE(Logged("Processing infos/a.luac"));
    EXPECT_EQ(ScriptHelper::GetTableString(LuaObject::Globals(L), "Which", ""), "compiled");
    EXPECT_TRUE(ScriptHelper::DoFile(L, "infos/b.lua"));
    // "b.luac" is refused for its content, and the source next to it runs instead, so the caller
    // still sees success.
    EXPECT_EQ(ScriptHelper::GetTableString(LuaObject::Globals(L), "Which", ""), "source b");
    EXPECT_TRUE(ScriptHelper::GetGlobal(L, "Compiled").IsNil());

    // A script cannot include bytecode either.
    WriteData("infos/inc.lua", bytecode);
    ScriptHelper::SetCompiledScripts(false);
    // A refused include does not stop the script that asked for it: `After` is still set, while
    // `Compiled` stays nil.
    EXPECT_TRUE(Run(L, "dofile('infos/inc.lua') After = 1"));
    EXPECT_TRUE(ScriptHelper::GetGlobal(L, "Compiled").IsNil());
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "After", 0), 1);
}

TEST_F(ScriptHelperTest, DofileRunsDataRelativeFilesOnly)
{
    // The root moves one folder down so that "outside.lua" is a real file just beyond it. A
    // refusal then cannot be mistaken for a file that does not exist.
    vfs::VFS::GetInstance().SetDataRoot(dir.File("data"));
    WriteData("data/infos/part.lua", "Shared = Shared + 1");
    WriteData("outside.lua", "Escaped = true");
    lua_State* L = NewState();

    // Both spellings reach the same file: names are lower-cased and backslashes are read as
    // slashes. Starting from 1, two runs of the part give 3.
    EXPECT_TRUE(Run(L, "Shared = 1 dofile('Infos/Part.lua') dofile('infos\\\\part.lua')"));
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "Shared", 0), 3);

    // The cases leave the folder at the start of the path, from within a subfolder, with
    // backslashes, by an absolute path and by a drive letter.
    for (const char* call : {"dofile('../outside.lua')", "dofile('infos/../../outside.lua')",
                             "dofile('..\\\\outside.lua')", "dofile('/etc/passwd')", "dofile('C:/x.lua')"}) {
        g_scripthelperLog.clear();
        EXPECT_TRUE(Run(L, call)) << call;  // the script cannot tell
        EXPECT_TRUE(Logged("Refused to load a script outside the data folder")) << call;
    }
    EXPECT_TRUE(ScriptHelper::GetGlobal(L, "Escaped").IsNil());

    // Arguments that are not strings get a different message, and here too the calling script runs
    // on.
    for (const char* call : {"dofile(5)", "dofile()", "dofile({})"}) {
        g_scripthelperLog.clear();
        EXPECT_TRUE(Run(L, call));
        EXPECT_TRUE(Logged("Unable to load file!  [MSG_SCRIPT]")) << call;
    }
}

TEST_F(ScriptHelperTest, RunawayChunksFailLikeParseErrors)
{
    // Small limits, so that each runaway chunk ends quickly.
    ScriptHelper::SetInstructionLimit(200000);
    ScriptHelper::SetMemoryLimit(4u * 1024u * 1024u);
    lua_State* L = NewState();

    struct Case { const char* text; const char* reason; };
    // The tail call reuses its stack frame, so only the instruction count can stop it. Doubling a
    // string needs few instructions but soon fills 4 MB. The table loop may hit either limit
    // first, so its expected text leaves the kind open.
    for (const Case& c : {Case{"while true do end", "Script instruction limit reached in run.lua"},
                          {"local function f() return f() end f()", "Script instruction limit reached in run.lua"},
                          {"local s = 'x' while true do s = s .. s end", "Script memory limit reached in run.lua"},
                          {"local t = {} for i = 1, 1e9 do t[i] = i end", "limit reached in run.lua"}}) {
        g_scripthelperLog.clear();
        EXPECT_FALSE(Run(L, c.text, "run.lua")) << c.text;
        EXPECT_TRUE(Logged(c.reason)) << c.text;
        EXPECT_TRUE(Logged("Unable to parse script file run.lua")) << c.text;
    }

    // A file that includes itself twice would run 2^200 times: the budget is shared.
    WriteData("loop.lua", "dofile('loop.lua') dofile('loop.lua')");
    g_scripthelperLog.clear();
    EXPECT_FALSE(ScriptHelper::DoFile(L, "loop.lua"));
    EXPECT_TRUE(Logged("Script instruction limit reached in loop.lua"));

    // The state stays usable after a limit was hit.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // A chunk after a failed one must work in the same state. The collection above clears away
    // what the stopped chunks left behind.
    EXPECT_TRUE(Run(L, "Ok = { v = 5 }"));
    EXPECT_EQ(ScriptHelper::GetTableInt(ScriptHelper::GetGlobal(L, "Ok"), "v", 0), 5);

    // Live data left at the cap must not make the readers fail (Lua would panic outside a
    // protected call): the cap holds only while a chunk runs.
    EXPECT_FALSE(Run(L, "Big = {} for i = 1, 1e9 do Big[i] = i .. '' end"));
    const LuaObject big = ScriptHelper::GetGlobal(L, "Big");
    EXPECT_EQ(big.GetByIndex(1).GetString(), "1");
    // Looking up a key of 100000 characters makes Lua allocate a new string while the state is
    // full. It must still succeed and give the default, as no chunk is running.
    EXPECT_EQ(ScriptHelper::GetTableInt(big, std::string(100000, 'k'), 1), 1);
}

TEST_F(ScriptHelperTest, LongStringComparisonsEndAtTheTimeLimit)
{
    // Each comparison is one instruction over 16 MB: the instruction budget alone would
    // let this run for hours.
    ScriptHelper::SetTimeLimit(0.2);
    lua_State* L = NewState();
    // 24 doublings give 2^24 bytes, or 16 MB. The two strings differ only in their last byte, so
    // each comparison has to go through the whole length.
    EXPECT_FALSE(Run(L,
                     "local s='x' for i=1,24 do s=s..s end local a,b=s..'a',s..'b' "
                     "while true do local c=a<b end",
                     "config.ini"));
    EXPECT_TRUE(Logged("Script time limit reached in config.ini"));
    EXPECT_TRUE(Logged("Unable to parse script file config.ini: "));

    // The next chunk gets a fresh budget.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The time spent by the failed chunk is not carried over to the next one.
    EXPECT_TRUE(Run(L, "Ok = 1"));
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "Ok", 0), 1);
}

TEST_F(ScriptHelperTest, ChunksCompareStringsInTheCCollation)
{
    // In the C collation upper case sorts before lower case; a language collation puts
    // "a" before "B".
    locale_t user = static_cast<locale_t>(nullptr);
    // Takes the first language locale that is installed; a null result from newlocale means that
    // the name is not available.
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        user = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (user != static_cast<locale_t>(nullptr)) break;
    }
    if (user == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no language locale installed";
    // Changes the locale of this thread alone and returns the earlier one, which has to be put
    // back.
    const locale_t before = uselocale(user);
    lua_State* L = NewState();
    const bool ran = Run(L, "Less = 'a' < 'B'");
    // Puts the old locale back before any check can leave the test early, and also returns the one
    // that was active after the run. The object can be freed only once it is no longer in use.
    const locale_t after = uselocale(before);
    freelocale(user);
    ASSERT_TRUE(ran);
    // 'a' is 97 and 'B' is 66 in the C collation, so the comparison is false. The default of true
    // makes a missing result fail as well.
    EXPECT_FALSE(ScriptHelper::GetTableBool(LuaObject::Globals(L), "Less", true));
    EXPECT_EQ(after, user);  // the caller's locale is back
}

TEST_F(ScriptHelperTest, ParseErrorsCarryTheInterpretersMessage)
{
    lua_State* L = NewState();
    struct Case { const char* text; const char* logged; };
    for (const Case& c : {Case{"Config = { SaveFile = ", "config.ini: config.ini:1: unexpected symbol near '<eof>'"},
                          {"x = nil + 1", "config.ini: config.ini:1: attempt to perform arithmetic on a nil value"},
                          {"\n\nlocal t\nt.x = 1", "config.ini: config.ini:4: attempt to index local 't' (a nil value)"}}) {
        g_scripthelperLog.clear();
        EXPECT_FALSE(Run(L, c.text, "config.ini")) << c.text;
        EXPECT_TRUE(Logged(std::string("Unable to parse script file ") + c.logged)) << g_scripthelperLog;
    }

    // A long message is shortened for the log.
    g_scripthelperLog.clear();
    EXPECT_FALSE(Run(L, "x = 1 '" + std::string(4096, 'e') + "'", "config.ini"));
    EXPECT_TRUE(Logged("config.ini: config.ini:1: unexpected symbol near ''" + std::string(400, 'e'))) << g_scripthelperLog;
    EXPECT_TRUE(Logged("e...  [MSG_SCRIPT]"));
    // With the checks above, this brackets the cut: at least 400 but fewer than 512 of the 4096
    // letters are kept, followed by "...".
    EXPECT_FALSE(Logged(std::string(512, 'e')));

    // Through the file system the chunk is named after the file as the data names it.
    WriteData("config.ini", "Config = {\n  SaveFile = ,\n}");
    g_scripthelperLog.clear();
    EXPECT_FALSE(ScriptHelper::DoFile(L, "config.ini"));
    // The chunk carries the name used in the request, not the path of the temporary folder, and
    // the line number is the one inside the file.
    EXPECT_TRUE(Logged("Unable to parse script file config.ini: config.ini:2: unexpected symbol near ','")) << g_scripthelperLog;
}

TEST_F(ScriptHelperTest, ListsAreReadUpToTheirFirstMissingElement)
{
    lua_State* L = NewState();
    // 321 bytes of data whose # may answer 536870912.
    std::string sparse = "Sparse = {[1]=0";
    // Sets the keys 1, 2, 4 and so on up to 2^29, so only 30 entries exist. Lua's # may look for
    // the end by doubling and find each of these keys filled.
    for (long long k = 2; k <= 536870912; k *= 2) sparse += ",[" + std::to_string(k) + "]=0";
    sparse += "}";
    ASSERT_TRUE(Run(L, sparse + " Holes = {1, nil, 3} Three = {1, 2, 3, x = 4} Empty = {} Text = 'abc'"));

    struct Case { const char* list; int max; int length; bool cut; };
    // Counting stops at the first gap: "Sparse" has 1 and 2 but no 3, so it gives 2, and "Holes"
    // gives 1. "Three" with a limit of 3 is not cut, since the named x is no list element. Values
    // that are not tables give 0.
    for (const Case& c : {Case{"Sparse", script::kMaxListEntries, 2, false}, {"Holes", 10, 1, false},
                          {"Three", 3, 3, false}, {"Three", 2, 2, true}, {"Empty", 10, 0, false},
                          {"Text", 10, 0, false}, {"Missing", 10, 0, false}, {"Three", 0, 0, false}}) {
        g_scripthelperLog.clear();
        EXPECT_EQ(script::ListLength(ScriptHelper::GetGlobal(L, c.list), "the list", c.max), c.length)
            << c.list << " " << c.max;
        // The message must appear exactly when elements were left out, so its absence is checked
        // as well. A limit of 0 gives 0 without a message.
        EXPECT_EQ(Logged("List the list cut at " + std::to_string(c.max) + " entries"), c.cut) << c.list;
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHelperTest, AllocatorAccountsForEveryBlock)
{
    lua_State* L = NewState();
    script::LuaStateInfo* info = script::GetStateInfo(L);
    ASSERT_NE(info, nullptr);
    auto luaCount = [L] {
        // Lua reports its memory in two parts, whole kilobytes and the remaining bytes, which
        // together give the exact count.
        return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    };
    // Equality, not a rough match: each block that Lua takes or returns must be counted at the
    // size Lua states, or the two figures drift apart.
    EXPECT_EQ(info->memoryUsed, luaCount());
    ASSERT_TRUE(Run(L, "T = {} for i = 1, 1000 do T[i] = i .. '' end"));
    const size_t peak = info->memoryUsed;
    EXPECT_EQ(peak, luaCount());
    ASSERT_TRUE(Run(L, "T = nil"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Dropping the table and its 1000 strings must lower the count, so freed blocks are subtracted
    // too.
    EXPECT_LT(info->memoryUsed, peak);
    EXPECT_EQ(info->memoryUsed, luaCount());
    EXPECT_EQ(script::GetStateInfo(nullptr), nullptr);
}

TEST_F(ScriptHelperTest, ValueObjectsKeepTheirValueAndGiveTheirSlotsBack)
{
    lua_State* L = NewState();
    ASSERT_TRUE(Run(L, "T = { n = 2.5, z = 0, t = true, f = false, s = 'text', sub = { 1 }, [3] = 'three' }"));
    const LuaObject table = ScriptHelper::GetGlobal(L, "T");
    struct Case {
        const char* key;
        int type;
        bool boolean;  // as Lua tests it: only nil and false are false
        double number;
        const char* text;
    };
    // The getters never convert: a value of another type gives 0 or "". GetBoolean follows Lua, so
    // the number 0 is true here, whereas GetTableBool reads 0 as false.
    for (const Case& c : {Case{"n", LUA_TNUMBER, true, 2.5, ""}, {"z", LUA_TNUMBER, true, 0, ""},
                          {"t", LUA_TBOOLEAN, true, 0, ""}, {"f", LUA_TBOOLEAN, false, 0, ""},
                          {"s", LUA_TSTRING, true, 0, "text"}, {"sub", LUA_TTABLE, true, 0, ""},
                          {"missing", LUA_TNIL, false, 0, ""}}) {
        SCOPED_TRACE(c.key);
        const LuaObject value = table.GetByName(c.key);
        EXPECT_EQ(value.Type(), c.type);
        EXPECT_EQ(value.GetBoolean(), c.boolean);
        EXPECT_EQ(value.GetNumber(), c.number);
        EXPECT_EQ(value.GetString(), c.text);
        // Pushed back, each is the very value in the table.
        const LuaObject copy = value;
        // The copy is pushed first, then T, then the field, so the pushed value lies at -3 and the
        // table's own at -1. A nil value is not pushed at all, so in that case there is nothing to
        // pop.
        if (copy.Push()) {
            lua_getglobal(L, "T");
            lua_getfield(L, -1, c.key);
            EXPECT_TRUE(lua_rawequal(L, -1, -3));
            lua_pop(L, 3);
        } else {
            EXPECT_EQ(c.type, LUA_TNIL);
        }
    }
    EXPECT_EQ(table.GetByIndex(3).GetString(), "three");
    EXPECT_EQ(lua_gettop(L), 0);

    // Values held and let go again use the same few registry slots however many come and go,
    // and a copy keeps its value after the original is gone.
    script::LuaStateInfo* info = script::GetStateInfo(L);
    ASSERT_NE(info, nullptr);
    const int before = info->slotsHandedOut;
    LuaObject kept;
    for (int i = 0; i < 10000; ++i) {
        LuaObject text = table.GetByName("s");
        LuaObject sub = table.GetByName("sub");
        // Takes a copy halfway through, so that its original is destroyed while thousands of later
        // objects come and go.
        if (i == 5000) kept = sub;
    }
    // Two objects live in each pass and `kept` holds a third value, so three slots are enough.
    // Slots that were not given back would add up to thousands.
    EXPECT_LE(info->slotsHandedOut, before + 3);
    EXPECT_EQ(kept.GetByIndex(1).GetInteger(), 1);
    // A string made at run time and then dropped by its table: the objects alone keep it.
    ASSERT_TRUE(Run(L, "T.made = 'made ' .. T.s"));
    const LuaObject made = table.GetByName("made");
    const LuaObject madeCopy = made;
    ASSERT_TRUE(made.IsString());
    // Removes the table that held the values, then makes many new strings, so memory that was
    // freed by mistake would probably be overwritten before the reads below.
    ASSERT_TRUE(Run(L, "T.made = nil T = nil for i = 1, 1000 do local s = 'fill' .. i end"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(kept.GetByIndex(1).GetInteger(), 1) << "held by the object, not by T";
    EXPECT_EQ(made.GetString(), "made text");
    EXPECT_EQ(madeCopy.GetString(), "made text");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHelperTest, StringFieldsActLikeTheValueInLua)
{
    // A string read as a field or element must push back as the same Lua value and survive
    // copies, moves and collection.
    lua_State* L = NewState();
    // The doubled backslash leaves the escape \0 for Lua to read, so the string is three bytes
    // long: 'a', NUL and 'b'. Field "k" holds the text "key", which is itself the name of another
    // field.
    ASSERT_TRUE(Run(L, "T = { nul = 'a\\0b', k = 'key', key = 42, num = '12', [1] = 'first' }"));
    const LuaObject table = ScriptHelper::GetGlobal(L, "T");
    const LuaObject nul = table.GetByName("nul");
    ASSERT_TRUE(nul.IsString());
    // The length is given because a comparison with a plain literal would stop at the NUL after
    // "a".
    EXPECT_EQ(nul.GetString(), std::string("a\0b", 3));
    EXPECT_EQ(table.GetByIndex(1).GetString(), "first");

    // Pushed, it is the very string in the table, embedded NUL and all, and works as a key.
    ASSERT_TRUE(nul.Push());
    lua_getglobal(L, "T");
    lua_getfield(L, -1, "nul");
    EXPECT_TRUE(lua_rawequal(L, -1, -3));
    EXPECT_EQ(lua_objlen(L, -3), 3u);
    lua_pop(L, 3);
    lua_getglobal(L, "T");
    ASSERT_TRUE(table.GetByName("k").Push());
    // lua_rawget replaces the key on top of the stack with the value found, so two entries remain
    // to be popped: the value and the table.
    lua_rawget(L, -2);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);

    // The readers that take a pushed value, and the table readers, treat it as a string.
    EXPECT_EQ(ScriptHelper::ToStringOr(nul, "d"), std::string("a\0b", 3));
    EXPECT_EQ(ScriptHelper::ToIntOr(table.GetByName("num"), 7), 7) << "a numeric string is no number";
    // A string has no fields, elements or pairs as far as these objects are concerned, so the
    // readers answer nil, 0 or an ended iterator.
    EXPECT_TRUE(nul.GetByName("x").IsNil());
    EXPECT_TRUE(nul.GetByIndex(1).IsNil());
    EXPECT_EQ(nul.GetCount(), 0);
    EXPECT_FALSE(script::LuaTableIterator(nul).IsValid());
    EXPECT_EQ(lua_gettop(L), 0);

    // Copies are independent; a moved-from object is nil.
    LuaObject copy = nul;
    LuaObject assigned;
    assigned = copy;
    // The move takes the value out of `copy`, while `nul` and `assigned` hold their own and are
    // checked again below.
    LuaObject moved = std::move(copy);
    EXPECT_TRUE(copy.IsNil());
    EXPECT_EQ(copy.GetString(), "");
    LuaObject moveAssigned = table.GetByName("k");
    moveAssigned = std::move(moved);
    EXPECT_TRUE(moved.IsNil());
    for (const LuaObject* value : std::vector<const LuaObject*>{&nul, &assigned, &moveAssigned}) {
        EXPECT_TRUE(value->IsString());
        EXPECT_EQ(value->GetString(), std::string("a\0b", 3));
    }
    // Dropped by its table and collected, the string still reads and pushes back as itself.
    ASSERT_TRUE(Run(L, "T.made = 'made ' .. T.k"));
    const LuaObject made = table.GetByName("made");
    // After this the object alone refers to the string. The new strings and the full collection
    // would reveal one that was not kept alive.
    ASSERT_TRUE(Run(L, "T.made = nil for i = 1, 1000 do local s = 'fill' .. i end"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(made.GetString(), "made key");
    ASSERT_TRUE(made.Push());
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, as Lua guarantees the pointer only while the string is still held by
    // the stack.
    EXPECT_EQ(std::string(text, length), "made key");
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHelperTest, AllocatorZeroFillsNewBlocksAndKeepsContentsWhenBlocksGrowOrShrink)
{
    lua_State* L = NewState();
    void* ud = nullptr;
    // Makes sure that the state really uses this allocator and fetches the user pointer it
    // expects, so that the direct calls below act on the same account.
    ASSERT_EQ(lua_getallocf(L, &ud), &ScriptHelper::LuaAlloc);
    script::LuaStateInfo* info = script::GetStateInfo(L);
    const size_t usedBefore = info->memoryUsed;

    // New blocks of any size read as zeros.
    for (size_t size : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{512}, size_t{513}, size_t{5000}}) {
        // Follows Lua's allocator protocol: a null block with old size 0 asks for a new one, and a
        // new size of 0 frees it. The sizes lie on both sides of 16 and 512, where a different way
        // of handling blocks would show.
        auto* block = static_cast<unsigned char*>(ScriptHelper::LuaAlloc(ud, nullptr, 0, size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::count(block, block + size, 0), static_cast<std::ptrdiff_t>(size)) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
        std::fill(block, block + size, 0xAB);  // dirty, so a reuse would show
        // The old size must be the true one, since the account is reduced by what the caller
        // states.
        ScriptHelper::LuaAlloc(ud, block, size, 0);
    }
    EXPECT_EQ(info->memoryUsed, usedBefore);

    // One block resized up and down keeps what it held.
    const size_t steps[] = {3, 16, 17, 200, 512, 513, 5000, 100, 40, 1};
    size_t size = 2;
    auto* block = static_cast<unsigned char*>(ScriptHelper::LuaAlloc(ud, nullptr, 0, size));
    // The pattern differs from byte to byte, so shifted contents show up: the first bytes are 1, 8
    // and 15, and byte 37 has wrapped round to 4.
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
    for (size_t next : steps) {
        SCOPED_TRACE(std::to_string(size) + " to " + std::to_string(next));
        block = static_cast<unsigned char*>(ScriptHelper::LuaAlloc(ud, block, size, next));
        ASSERT_NE(block, nullptr);
        // Only the part common to both sizes has to survive. The line after it fills the newly
        // gained bytes with the same pattern, so the next step can check the whole block.
        for (size_t i = 0; i < std::min(size, next); ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        for (size_t i = size; i < next; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
        // A resize replaces the old size in the account. From 200 to 512 it must add 312, not 512.
        EXPECT_EQ(info->memoryUsed, usedBefore + next);
        size = next;
    }
    ScriptHelper::LuaAlloc(ud, block, size, 0);
    EXPECT_EQ(info->memoryUsed, usedBefore);
}

namespace {

// Adds nothing to the fixture; it puts the tests on load budgets into a group with its own name.
class ScriptLoadBudgetTest : public ScriptHelperTest {};

} // namespace

TEST_F(ScriptLoadBudgetTest, ChunksOfOneLoadShareOneTimeBudget)
{
    // An instruction limit this high is out of reach, which leaves time as the one thing that can
    // stop a chunk.
    ScriptHelper::SetInstructionLimit(UINT64_MAX / 2);
    ScriptHelper::SetLoadTimeLimit(0.2);
    lua_State* L = NewState();
    // The returned id is needed to end this load later; the text is what the log calls it.
    const uint64_t load = ScriptHelper::BeginLoad("the test load");

    // The first chunk spends the whole load budget, well inside its own 3 s.
    EXPECT_FALSE(Run(L, "while true do end", "slow.lua"));
    EXPECT_TRUE(Logged("Script time limit reached in slow.lua"));
    // Every further chunk of the load fails at once, named in the log.
    for (const char* name : {"skin1.lua", "skin2.lua"}) {
        g_scripthelperLog.clear();
        // A single assignment is refused, so the budget is checked before the chunk starts and not
        // just while it runs.
        EXPECT_FALSE(Run(L, "Ok = 1", name));
        EXPECT_TRUE(Logged("Script time budget of the test load spent")) << g_scripthelperLog;
        EXPECT_TRUE(Logged(std::string("not running ") + name));
    }
    // Outside a load only the chunk's own budget counts; a new load starts afresh.
    ScriptHelper::EndLoad(load);
    EXPECT_TRUE(Run(L, "Ok = 1"));
    // The used-up time belongs to the old load and does not pass to this one. Its id is dropped
    // because the test ends here.
    ScriptHelper::BeginLoad("the next load");
    EXPECT_TRUE(Run(L, "Ok = 2"));
}

namespace {

// A native that waits without running, as a chunk does whose process is stopped, suspended or
// swapped out: the wall clock moves on, the thread's CPU time hardly at all.
int WaitNative(lua_State* L)
{
    // The argument is in seconds. Sleeping uses next to no processor time, which is the point of
    // the native.
    std::this_thread::sleep_for(std::chrono::duration<double>(luaL_checknumber(L, 1)));
    return 0;
}

} // namespace

TEST_F(ScriptLoadBudgetTest, BudgetsCountTheTimeTheThreadRanNotTheTimeItWaited)
{
    ScriptHelper::SetInstructionLimit(UINT64_MAX / 2);
    ScriptHelper::SetTimeLimit(0.02);
    ScriptHelper::SetLoadTimeLimit(0.02);
    lua_State* L = NewState();
    // Registered as a global, as the state has no library that could wait.
    lua_register(L, "Wait", &WaitNative);
    // Each chunk waits three times its own limit, then runs on past the budget's next look.
    const std::string waits = "Wait(0.06) local n = 0 for i = 1, 1000 do n = n + i end Done = n";

    // Passes although 0.06 seconds go by against a limit of 0.02. The loop after the wait gives
    // the budget a chance to be looked at.
    EXPECT_TRUE(Run(L, waits, "waits.lua")) << g_scripthelperLog;
    const uint64_t load = ScriptHelper::BeginLoad("the test load");
    // Within a load the waits add up to 0.12 seconds against a budget of 0.02, and must not be
    // charged there either.
    for (const char* name : {"first.lua", "second.lua"}) EXPECT_TRUE(Run(L, waits, name)) << g_scripthelperLog;
    // 1 + 2 + ... + 1000 = 500500, so the chunks ran to their end.
    EXPECT_EQ(ScriptHelper::GetTableInt(LuaObject::Globals(L), "Done", 0), 500500);
    EXPECT_FALSE(Logged("limit reached")) << g_scripthelperLog;
    EXPECT_FALSE(Logged("spent")) << g_scripthelperLog;

    // A chunk that runs past the limit is still refused.
    EXPECT_FALSE(Run(L, "while true do end", "spins.lua"));
    EXPECT_TRUE(Logged("Script time limit reached in spins.lua"));
    ScriptHelper::EndLoad(load);
}

TEST_F(ScriptLoadBudgetTest, AScopedLoadLeavesALoadAlreadyRunningToCoverIt)
{
    lua_State* L = NewState();
    // A budget of 0 is spent from the start, so each chunk run inside a load is refused. The name
    // in the log then tells which load is in force.
    ScriptHelper::SetLoadTimeLimit(0.0);
    {
        const script::ScopedLoad level("the level one");
        // No load was open, so this object began one and also ends it when the block closes.
        EXPECT_TRUE(level.Began());
        EXPECT_FALSE(Run(L, "Ok = 1", "level.lua"));
        EXPECT_TRUE(Logged("Script time budget of the level one spent"));
    }
    EXPECT_TRUE(Run(L, "Ok = 1", "after.lua")) << "the scoped load ends with its scope";

    const uint64_t outer = ScriptHelper::BeginLoad("the start-up");
    {
        const script::ScopedLoad level("the level one");
        // With a load already open, the scoped one does not begin its own. The chunk below is
        // therefore charged to the start-up and named after it.
        EXPECT_FALSE(level.Began());
        g_scripthelperLog.clear();
        EXPECT_FALSE(Run(L, "Ok = 1", "level.lua"));
        EXPECT_TRUE(Logged("Script time budget of the start-up spent")) << g_scripthelperLog;
    }
    g_scripthelperLog.clear();
    // Leaving the block must not have ended the outer load, since the scoped object did not begin
    // it.
    EXPECT_FALSE(Run(L, "Ok = 1", "later.lua")) << "the outer load still runs";
    EXPECT_TRUE(Logged("Script time budget of the start-up spent")) << g_scripthelperLog;
    ScriptHelper::EndLoad(outer);
}

TEST_F(ScriptLoadBudgetTest, AnEndedLoadNeverEndsALaterOne)
{
    lua_State* L = NewState();
    ScriptHelper::SetLoadTimeLimit(0.0);
    const uint64_t first = ScriptHelper::BeginLoad("the start-up");
    const uint64_t second = ScriptHelper::BeginLoad("the loading screen");
    // The second load has taken the place of the first, so this old id matches nothing. The chunk
    // below must still be refused in the name of the loading screen.
    ScriptHelper::EndLoad(first);
    EXPECT_FALSE(Run(L, "Ok = 1", "list.lua"));
    EXPECT_TRUE(Logged("Script time budget of the loading screen spent"));
    ScriptHelper::EndLoad(second);
    EXPECT_TRUE(Run(L, "Ok = 1", "list.lua"));
}

TEST_F(ScriptLoadBudgetTest, AllDataStatesTogetherStayUnderTheTotalMemoryCap)
{
    // The first state keeps an 8 MB string, the second would keep 2 MB: both far under their
    // own caps.
    const char* keep = "local s = 'x' for i = 1, 21 do s = s .. s end Keep = s";
    lua_State* first = NewState();
    // 23 doublings give 2^23 bytes, or 8 MB, which stay alive in the global `Keep`.
    ASSERT_TRUE(Run(first, "local s = 'x' for i = 1, 23 do s = s .. s end Keep = s", "first.lua"));
    // Frees the shorter strings made on the way, so the total measured below is close to what the
    // state really keeps.
    lua_gc(first, LUA_GCCOLLECT, 0);
    lua_State* second = NewState();
    const size_t used = ScriptHelper::GetTotalMemoryUsed();
    ASSERT_GT(used, 8u << 20);
    // Leaves 1 MB for everything to come, while the second chunk needs at least the 2^21 bytes, or
    // 2 MB, of its final string.
    ScriptHelper::SetTotalMemoryLimit(used + (1u << 20));

    EXPECT_FALSE(Run(second, keep, "second.lua"));
    EXPECT_TRUE(Logged("Script memory limit of all data states together")) << g_scripthelperLog;
    EXPECT_TRUE(Logged("reached in second.lua"));
    // The state's own cap has a different message, and its absence shows that the shared cap was
    // the one reached.
    EXPECT_FALSE(Logged("Script memory limit reached in"));

    // Once the first state is gone its bytes are free for the others.
    ScriptHelper::DestroyState(first);
    // The state is already closed and stands first in the list, so it is taken out before TearDown
    // would close it again.
    states.erase(states.begin());
    lua_gc(second, LUA_GCCOLLECT, 0);
    g_scripthelperLog.clear();
    // The limit has not changed. The chunk fits now because closing the first state lowered the
    // total by more than 8 MB.
    EXPECT_TRUE(Run(second, keep, "second.lua")) << g_scripthelperLog;
}
