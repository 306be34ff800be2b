/*
 * Tests the base classes that turn a Lua table into C++ records, using a small hair colour table
 * as the sample. LoadTable runs a script, walks the entries of one global and passes each table
 * entry to ParseEntry, which builds a record and hands it over through AddRecord. Further tests
 * cover the typed readers, progress notifications and the registry that loads tables again.
 * Records count their own destruction in a global, so tests can follow ownership; that counter,
 * the progress counters and the log are set afresh before each test.
 */
#include "core/hashed_name.h"
#include "core/load_progress.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

using script::LuaObject;
using script::ScriptHelper;

namespace {

// Refers to the capture's own text, so clearing it here empties the captured log.
std::string& g_stateHolderLog = testsupport::LogCapture::Text();

// Raised by each HairColor destructor. Tests compare it with the number of records to find one
// that was leaked or deleted twice.
int g_destroyed = 0;

struct HairColor {
    ~HairColor() { ++g_destroyed; }
    std::string name;
    num::HashedNameList actors;
    uint32_t color = 0;
};

// A table built the way every data table of the game is.
class HairColorTable : public script::StateDataAbstract<HairColor> {
public:
    // The state can be closed straight after reading, because the records hold their own strings
    // and numbers and need nothing more from Lua.
    void Load() override
    {
        LoadTable("infos/haircolors.lua", "HairColors", false);
        CloseState();
    }

protected:
    // Called for each entry that is itself a table; numbers and strings in the list do not get
    // here.
    void ParseEntry(const LuaObject& entry) override
    {
        auto* record = new HairColor;
        record->name = ScriptHelper::GetTableString(entry, "Name", "");
        num::SplitNames(ScriptHelper::GetTableString(entry, "Actors", ""), record->actors);
        // A missing channel reads as 0. The mask keeps the low byte, so 300 becomes 44 and cannot
        // spill into the neighbouring channel.
        const auto channel = [&](const char* key) {
            return static_cast<uint32_t>(ScriptHelper::GetTableInt(entry, key, 0)) & 0xFFu;
        };
        // The top byte is fixed at 0xFF, then red, green and blue follow. R = 200 with no other
        // channel gives 0xFFC80000.
        record->color = 0xFF000000u | channel("R") << 16 | channel("G") << 8 | channel("B");
        // Ownership passes to the table here. A record with an empty or already used name is
        // deleted during the call, so the pointer must not be touched afterwards.
        AddRecord(record->name, record);
    }
};

int g_progressCalls = 0;
void* g_progressUser = nullptr;
// Counts the call and keeps the user pointer, so a test can check that the pointer given to
// SetCallback comes back unchanged.
bool CountProgress(void* user)
{
    ++g_progressCalls;
    g_progressUser = user;
    return true;
}

class StateHolderTest : public ::testing::Test {
protected:
    // The counters are plain globals and would otherwise carry over from the test before.
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        g_destroyed = 0;
        g_progressCalls = 0;
        g_progressUser = nullptr;
        ScriptHelper::ResetForTests();
        util::LoadProgress::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        // Drops a callback whose user pointer may refer to a local of the test that just ended.
        util::LoadProgress::ResetForTests();
        ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    void WriteData(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), text);
    }
    bool Logged(const std::string& text) const { return g_stateHolderLog.find(text) != std::string::npos; }

    testsupport::TempDir dir;
};

TEST_F(StateHolderTest, ShippedTableLoadsOnceAndKeepsOnlyRecords)
{
    // Replaces the temporary folder set in SetUp, so this test reads the real data file from the
    // source tree. Adding or removing a hair colour there means changing the count of 6 below.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    HairColorTable table;
    table.Load();

    // Load closed the Lua state, so the checks that follow run on the records alone.
    EXPECT_FALSE(table.HasState());
    ASSERT_EQ(table.GetCount(), 6u);
    EXPECT_EQ(g_stateHolderLog.find("MSG_ERROR"), std::string::npos) << g_stateHolderLog;

    // Lookups ignore case, by text and by a precomputed hash alike.
    const HairColor* honey = table.Find("blonde_honey");
    ASSERT_NE(honey, nullptr);
    EXPECT_EQ(honey->name, "Blonde_Honey");
    // The packed form of red 222, green 184 and blue 119.
    EXPECT_EQ(honey->color, 0xFFDEB877u);
    EXPECT_TRUE(honey->actors.Contains("GIRL_02"));
    // Compares two pointers: the hash route and the text route must reach the same record.
    EXPECT_EQ(table.Find(num::HashedName("PINK_CANDY")), table.Find("Pink_Candy"));
    EXPECT_EQ(table.Find("green_lime"), nullptr);
    EXPECT_EQ(table.Find(num::HashedName("")), nullptr);

    // Every index below the count gives a distinct record; the count itself and below 0 none.
    std::set<const HairColor*> seen;
    for (int32_t i = 0; i < 6; ++i) {
        const HairColor* record = table.GetByIndex(i);
        ASSERT_NE(record, nullptr) << i;
        seen.insert(record);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(table.GetByIndex(6), nullptr);
    EXPECT_EQ(table.GetByIndex(-1), nullptr);
}

TEST_F(StateHolderTest, CountingEveryFieldReadsPastGapsUpToTheFieldCount)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // In the first case the table has three fields, 1, 3 and x, so indexes 1 to 3 are read: 2 is
    // empty and is skipped, and B at 3 is still found. In the last case two fields mean indexes 1
    // and 2, neither of which exists, so nothing is read.
    const Case cases[] = {
        {"HairColors = { [1] = { Name = \"A\" }, [3] = { Name = \"B\" }, x = 1 }", {"A", "B"}},
        {"HairColors = { { Name = \"A\" }, { Name = \"B\" }, Extra = 3 }", {"A", "B"}},
        // Four fields: index 4 is read, the far one is not.
        {"HairColors = { [1] = { Name = \"A\" }, [2] = { Name = \"B\" }, [4] = { Name = \"C\" }, "
         "[536870912] = { Name = \"D\" } }",
         {"A", "B", "C"}},
        {"HairColors = { a = { Name = \"A\" }, b = { Name = \"B\" } }", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteData("infos/haircolors.lua", c.text);
        HairColorTable table;
        // LoadTable reports whether it added a record, so the case with no names must give false.
        EXPECT_EQ(table.LoadTable("infos/haircolors.lua", "HairColors", false), !c.names.empty());
        ASSERT_EQ(table.GetCount(), c.names.size());
        for (const std::string& name : c.names) EXPECT_NE(table.Find(name), nullptr) << name;
    }
}

TEST_F(StateHolderTest, LoadTableBuildsRecordsFromTableEntriesOnly)
{
    struct Case {
        const char* what;
        const char* text;
        // What LoadTable must return: true when at least one record was added, even if others were
        // dropped.
        bool result;
        size_t records;
        int destroyed;  // records deleted while loading
        // Null when the case expects no particular message.
        const char* logged;
    };
    const Case cases[] = {
        {"a number among the entries is skipped",
         "HairColors = { { Name = \"A\" }, 7, { Name = \"B\" } }", true, 2, 0, nullptr},
        {"the first of two equal names wins",
         "HairColors = { { Name = \"Same\", R = 1 }, { Name = \"SAME\", R = 2 }, { Name = \"Other\" } }", true, 2,
         1, "Duplicate named set entry: SAME"},
        {"a record without a name is dropped",
         "HairColors = { { R = 5 }, { Name = \"\" }, { Name = \"Kept\" } }", true, 1, 2, nullptr},
        {"strings and keyed values are not entries",
         "HairColors = { \"x\", Name = \"y\", { Name = \"Z\" } }", true, 1, 0, nullptr},
        {"a sparse table is read at the indexes 1 .. its number of fields",
         "HairColors = { [1] = { Name = \"A\" }, [2] = { Name = \"B\" }, [4] = { Name = \"C\" }, "
         "[536870912] = { Name = \"D\" } }",
         true, 3, 0, nullptr},
        {"an empty table adds nothing", "HairColors = { }", false, 0, 0, nullptr},
        {"a global that is not a table", "HairColors = 5", false, 0, 0, nullptr},
        {"another global name", "Colors = { { Name = \"A\" } }", false, 0, 0, nullptr},
        {"a broken file", "HairColors = { { Name = ", false, 0, 0,
         "Unable to load Script from infos/haircolors.lua!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData("infos/haircolors.lua", c.text);
        g_stateHolderLog.clear();
        // Reset for each case, as the log and the counter are shared by the loop.
        g_destroyed = 0;
        {
            // The table lives in a block of its own, so its records are destroyed before the total
            // is checked below.
            HairColorTable table;
            EXPECT_EQ(table.LoadTable("infos/haircolors.lua", "HairColors", false), c.result);
            EXPECT_EQ(table.GetCount(), c.records);
            EXPECT_EQ(g_destroyed, c.destroyed);
            if (c.logged) {
                EXPECT_TRUE(Logged(c.logged)) << g_stateHolderLog;
            }
        }
        // Each record built must be deleted exactly once, either as rejected or with the table.
        // For the duplicate case that is 1 while loading plus the 2 kept, making 3.
        EXPECT_EQ(g_destroyed, c.destroyed + static_cast<int>(c.records));
    }

    // The kept duplicate is the first one.
    WriteData("infos/haircolors.lua",
              "HairColors = { { Name = \"Same\", R = 1 }, { Name = \"SAME\", R = 2 } }");
    HairColorTable table;
    table.LoadTable("infos/haircolors.lua", "HairColors", false);
    ASSERT_NE(table.Find("same"), nullptr);
    // Red is 1, the value of the first entry; 2 would mean that the later duplicate had replaced
    // it.
    EXPECT_EQ(table.Find("same")->color, 0xFF010000u);
}

TEST_F(StateHolderTest, LongListsAreCutAtTheCap)
{
    const int cap = script::kMaxListEntries;
    // One list exactly at the limit and one just past it, to catch a cap that is off by one.
    for (int entries : {cap, cap + 1}) {
        // The list is built by a loop inside the script, which keeps the file short however large
        // the cap is.
        WriteData("infos/haircolors.lua",
                  "HairColors = {} for i = 1, " + std::to_string(entries) + " do HairColors[i] = { Name = 'n' .. i } end");
        g_stateHolderLog.clear();
        HairColorTable table;
        // Cutting a list is not a failure; the entries up to the cap are kept and the result stays
        // true.
        EXPECT_TRUE(table.LoadTable("infos/haircolors.lua", "HairColors", false));
        EXPECT_EQ(table.GetCount(), static_cast<size_t>(cap));
        // The message must appear for cap + 1 entries and must be absent for exactly cap.
        EXPECT_EQ(Logged("List HairColors in infos/haircolors.lua cut at " + std::to_string(cap) + " entries"),
                  entries > cap);
    }
}

TEST_F(StateHolderTest, RunningOutOfMemoryFailsThatLoadOnly)
{
    // A record that cannot be built ends the load; what was read stays.
    class ExhaustingTable : public HairColorTable {
    protected:
        void ParseEntry(const LuaObject& entry) override
        {
            // Thrown before a record is allocated, so there is nothing to free on the way out.
            if (ScriptHelper::GetTableString(entry, "Name", "") == "Huge") throw std::bad_alloc();
            HairColorTable::ParseEntry(entry);
        }
    };
    WriteData("infos/haircolors.lua", "HairColors = { { Name = 'A' }, { Name = 'Huge' }, { Name = 'B' } }");
    ExhaustingTable table;
    // False although A was added: an exception outweighs the usual rule that a new record means
    // true.
    EXPECT_FALSE(table.LoadTable("infos/haircolors.lua", "HairColors", false));
    EXPECT_TRUE(Logged("Out of memory while reading HairColors from infos/haircolors.lua"));
    // A was read before the failure; B comes after it and is not reached.
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_NE(table.Find("A"), nullptr);
    // The state is closed on this path too, even though the load was broken off.
    EXPECT_FALSE(table.HasState());

    WriteData("infos/haircolors.lua", "HairColors = { { Name = 'C' } }");
    // The same table object can be used again; clearing first removes the A left from the failed
    // load.
    EXPECT_TRUE(table.LoadTable("infos/haircolors.lua", "HairColors", true));
    EXPECT_NE(table.Find("C"), nullptr);
}

TEST_F(StateHolderTest, MissingFileLeavesTableAsItWasAndReloadNeedsClearFirst)
{
    WriteData("infos/haircolors.lua", "HairColors = { { Name = \"A\" }, { Name = \"B\" } }");
    HairColorTable table;
    // LoadTable is called directly here, without the CloseState that Load adds.
    ASSERT_TRUE(table.LoadTable("infos/haircolors.lua", "HairColors", false));
    ASSERT_EQ(table.GetCount(), 2u);

    // Loading the same file again adds nothing: false, records unchanged.
    EXPECT_FALSE(table.LoadTable("infos/haircolors.lua", "HairColors", false));
    // Both names were already present, so the second pass dropped its records as duplicates.
    EXPECT_EQ(table.GetCount(), 2u);

    // A missing file keeps the records and closes the state.
    g_stateHolderLog.clear();
    EXPECT_FALSE(table.LoadTable("infos/missing.lua", "HairColors", false));
    EXPECT_TRUE(Logged("Unable to load Script from infos/missing.lua!")) << g_stateHolderLog;
    // The failed load must leave no state from the earlier file behind, or later reads would
    // quietly use old data.
    EXPECT_FALSE(table.HasState());
    EXPECT_EQ(table.GetCount(), 2u);

    // With clear first the records are rebuilt from the file as it is now.
    WriteData("infos/haircolors.lua", "HairColors = { { Name = \"C\" } }");
    // The last argument empties the table before reading. Without it A and B would remain beside
    // C.
    EXPECT_TRUE(table.LoadTable("infos/haircolors.lua", "HairColors", true));
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_NE(table.Find("c"), nullptr);
    EXPECT_EQ(table.Find("a"), nullptr);

    // Paths are lower-cased before they reach the file system.
    EXPECT_TRUE(table.LoadTable("INFOS/HairColors.LUA", "HairColors", true));
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST_F(StateHolderTest, TypedReadersFallBackOnDefaults)
{
    WriteData("config.lua", "Config = { Width = 1024, Windowed = true, Title = \"Salon\", Height = \"tall\" }");
    // The base reader by itself: it holds a Lua state and looks values up by table and key, with
    // no records involved.
    script::StateHolder holder;

    // No state yet: a warning and the defaults.
    EXPECT_TRUE(holder.GetTable("Config").IsNil());
    EXPECT_TRUE(Logged("Unable to find Object Config : Invalid script file")) << g_stateHolderLog;
    EXPECT_EQ(holder.GetInt("Config", "Width", 7), 7);

    ASSERT_TRUE(holder.Load("config.lua"));
    EXPECT_EQ(holder.GetInt("Config", "Width", 7), 1024);
    EXPECT_TRUE(holder.GetBool("Config", "Windowed", false));
    EXPECT_EQ(holder.GetString("Config", "Title", "x"), "Salon");
    // The field exists but holds the text "tall", so the integer reader returns the default.
    EXPECT_EQ(holder.GetInt("Config", "Height", 768), 768);
    EXPECT_EQ(holder.GetInt("Config", "Depth", 32), 32);
    // A missing table gives the default in the same way as a missing key.
    EXPECT_EQ(holder.GetString("Other", "Title", "none"), "none");

    // A failed load drops the state that was there.
    EXPECT_FALSE(holder.Load("missing.lua"));
    EXPECT_FALSE(holder.HasState());
    // The default of 7, not the 1024 read earlier, shows that the old script is really gone.
    EXPECT_EQ(holder.GetInt("Config", "Width", 7), 7);
}

TEST_F(StateHolderTest, ProgressNotificationsFollowTheLoadingSwitches)
{
    // Three entries, one of them not a table.
    WriteData("infos/haircolors.lua", "HairColors = { { Name = \"A\" }, 3, { Name = \"B\" } }");
    struct Case {
        bool tracking;
        bool perEntry;
        const char* path;
        int calls;
    };
    // Tracking is the main switch: per-entry reports do nothing without it. With both on, the two
    // table entries give one call each and the end of the load gives a third; the number 3 in the
    // list gives none. A missing file still reports its end once.
    const Case cases[] = {
        {false, false, "infos/haircolors.lua", 0},
        {false, true, "infos/haircolors.lua", 0},
        {true, false, "infos/haircolors.lua", 1},
        {true, true, "infos/haircolors.lua", 3},  // after each table entry, then once more
        {true, true, "infos/missing.lua", 1},
    };
    // Its value does not matter; the address serves as a recognisable user pointer.
    int user = 0;
    for (const Case& c : cases) {
        // Four of the cases share a path, so the switches are added to tell them apart in a
        // failure.
        SCOPED_TRACE(std::string(c.path) + (c.tracking ? " tracking" : "") + (c.perEntry ? " per entry" : ""));
        util::LoadProgress& progress = util::LoadProgress::GetInstance();
        progress.SetCallback(&CountProgress, &user);
        progress.SetTracking(c.tracking);
        progress.SetPerEntry(c.perEntry);
        g_progressCalls = 0;
        HairColorTable table;
        table.LoadTable(c.path, "HairColors", false);
        EXPECT_EQ(g_progressCalls, c.calls);
        if (c.calls > 0) {
            // Checked only when a call is expected, since the pointer is not reset between cases.
            EXPECT_EQ(g_progressUser, &user);
        }
    }

    // Tracking without a callback does nothing.
    util::LoadProgress::GetInstance().SetCallback(nullptr, nullptr);
    HairColorTable table;
    EXPECT_TRUE(table.LoadTable("infos/haircolors.lua", "HairColors", false));
}

} // namespace

namespace {

// A table as the game registers them: cleared and read again on every load.
class ReloadedHairColors : public HairColorTable {
public:
    void Load() override
    {
        // Clearing first is what makes a reload work: otherwise an edited entry would be dropped
        // as a duplicate of the old one and the old values would stay.
        LoadTable("infos/haircolors.lua", "HairColors", true);
        CloseState();
    }
};

} // namespace

TEST_F(StateHolderTest, RegisteredTablesReadTheirEditedFileAgain)
{
    WriteData("infos/haircolors.lua", "HairColors = { { Name = \"Red\", R = 200 } }");
    script::DataTableRegistry& registry = script::DataTableRegistry::GetInstance();
    ReloadedHairColors table;
    // The table is filled once by hand, so the later checks can tell a reload from a first load.
    table.Load();
    registry.Register(&table, "infos/haircolors.lua");
    // Registering the same table twice must do no harm; the single Unregister at the end is enough
    // to remove it.
    registry.Register(&table, "infos/haircolors.lua");
    ASSERT_NE(table.Find("red"), nullptr);
    EXPECT_EQ(table.Find("red")->color, 0xFFC80000u);

    WriteData("infos/haircolors.lua", "HairColors = { { Name = \"Red\", R = 100 }, { Name = \"Blue\", B = 9 } }");
    {
        // A table gone before the reload is not touched by it.
        ReloadedHairColors gone;
        // Nothing in this block unregisters the table, so its entry has to disappear when the
        // object is destroyed; otherwise ReloadAll would call through a dangling pointer.
        registry.Register(&gone, "infos/haircolors.lua");
        EXPECT_TRUE(registry.IsRegistered(&gone));
    }
    const size_t reloaded = registry.ReloadAll();
    // A lower bound, because the registry is shared by the process and may hold other tables as
    // well.
    EXPECT_GE(reloaded, 1u);
    EXPECT_EQ(table.GetCount(), 2u);
    ASSERT_NE(table.Find("red"), nullptr);
    // The edited red of 100 is 0x64; before the reload it was 200, or 0xC8.
    EXPECT_EQ(table.Find("red")->color, 0xFF640000u);
    ASSERT_NE(table.Find("blue"), nullptr);
    EXPECT_FALSE(table.HasState());
    EXPECT_TRUE(Logged("Reloading data table infos/haircolors.lua"));

    // A broken edit leaves the table empty and says so, as a first load of it would.
    WriteData("infos/haircolors.lua", "HairColors = {");
    registry.ReloadAll();
    // The table was emptied before the broken file was read, so the old records are not kept as a
    // fallback.
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_TRUE(Logged("Unable to load Script from infos/haircolors.lua!"));
    // Both registrations go with this one call.
    registry.Unregister(&table);
    EXPECT_FALSE(registry.IsRegistered(&table));
}
