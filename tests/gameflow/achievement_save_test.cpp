/*
 * Moves achievement progress from one Achievements object to another through binary blocks, Lua
 * tables and token strings, and checks that refused input leaves the stores as they were. Fill
 * puts known values into one profile slot and the global counter set; AchievementSaveDump turns
 * the stores into text, so two states can be compared as strings. Calls such as SetCounter and
 * GetCounter act on the slot in profile.current, which the tests therefore set before reading a
 * loaded profile back. The token string tests also fix the exact text format, and the last test
 * the order of the log output.
 */
#include "achievement_test_env.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/state_holder.h"
#include "core/write_lua.h"

using gameflow::Achievements;

namespace {

// Every set of every store as sorted token text.
std::string AchievementSaveDump(Achievements& a)
{
    // Set -1 is the global set and the profile slots follow it. Sorting makes equal content give
    // equal text whatever the order of insertion, and the separators reveal an entry that moved to
    // another set or store.
    std::string all;
    for (int32_t s = 0; s < Achievements::kStoreCount; ++s) {
        for (int32_t set = -1; set < Keywords::kProfileSlots; ++set) {
            std::string part;
            a.GetStore(static_cast<Achievements::Store>(s)).Export(part, set, true);
            all += part + ";";
        }
        all += "\n";
    }
    return all;
}

// Copies the bytes out, so the result stays valid after the memory file is gone.
std::vector<uint8_t> AchievementSaveBytes(util::MemoryFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

class AchievementSaveTest : public achievementtest::AchievementTest {
protected:
    // Fill awards "win", so its row has to be loaded before a test starts.
    void SetUp() override
    {
        AchievementTest::SetUp();
        LoadTables("{ Name = 'win' },", "");
    }
    // Objects made in one test share the fixture's tables and its current profile, and differ only
    // in their stores.
    std::unique_ptr<Achievements> Make() { return std::make_unique<Achievements>(&data, &triggers); }

    // A profile with something in each store, flags on one entry, and a global counter.
    void Fill(Achievements& a, int32_t slot)
    {
        // The current slot decides where the local entries go, so it is set first and put back to
        // 0 at the end.
        profile.current = slot;
        a.SetKeyword("met_boss");
        a.SetCounter("customers", 12);
        // The entry exists because SetKeyword has just added it to this slot; the flags are set on
        // it directly so that the round trips have a nonzero value to carry.
        a.GetStore(Achievements::kStoreKeywords).GetLocalSet(slot)->Find("met_boss")->flags = 4;
        a.GetStore(Achievements::kStoreActiveTimers).SetKeyword("shift", true, 30, false);
        a.GetStore(Achievements::kStoreInactiveTimers).SetKeyword("break", true, 7, false);
        // Level 2 cannot be mistaken for the level 1 of a plain award.
        a.Award(data.Find("win"), 2);
        a.AwardHidden("secret");
        // The false as second argument sends this entry to the global set, which a profile block
        // does not have to carry.
        a.GetStore(Achievements::kStoreCounters).SetKeyword("everyone", false, 3, false);
        profile.current = 0;
    }
    std::vector<uint8_t> ProfileBlock(Achievements& a, int32_t slot)
    {
        util::MemoryFile file;
        file.Open();
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a vector.
        EXPECT_TRUE(a.SaveProfileBinary(file, slot));
        return AchievementSaveBytes(file);
    }
    // Hands back how far the stream was read as well, on failure too, so that callers can check
    // where a refused block stopped.
    static bool LoadProfile(Achievements& a, const std::vector<uint8_t>& bytes, int32_t slot, uint32_t* position = nullptr)
    {
        vfs::FileData stream;
        stream.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool ok = a.LoadProfileBinary(stream, slot);
        if (position) *position = stream.position;
        return ok;
    }
};

TEST_F(AchievementSaveTest, ProfileBlockRoundTrip)
{
    auto a = Make();
    Fill(*a, 2);
    const std::vector<uint8_t> block = ProfileBlock(*a, 2);
    // Four bytes of head and four of end mark are the least a block can hold; the byte checks
    // below need them to be there.
    ASSERT_GE(block.size(), 8u);
    // The first byte is the version, here 1, and three fixed tag bytes follow it.
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(std::memcmp(block.data() + 1, "\x68\x63\x61", 3), 0);
    EXPECT_EQ(std::memcmp(block.data() + block.size() - 4, "\x3C\x77\x56\x01", 4), 0);

    auto b = Make();
    Fill(*b, 5);  // another slot that the load leaves alone
    const std::string otherSlot = AchievementSaveDump(*b);
    ASSERT_TRUE(LoadProfile(*b, block, 2));
    profile.current = 2;
    EXPECT_TRUE(b->HasKeyword("met_boss"));
    EXPECT_EQ(b->GetCounter("customers"), 12);
    // "shift" was stored as 30 and "break" as 7, so the limits 29 and 8 lie just one off the
    // stored values.
    EXPECT_TRUE(b->IsTimerAbove("shift", 29.0f));
    EXPECT_TRUE(b->IsTimerBelow("break", 8.0f));
    EXPECT_EQ(b->GetLevel(data.Find("win")), 2);
    EXPECT_TRUE(b->HasAchievement("secret", 1));
    EXPECT_EQ(b->GetStore(Achievements::kStoreKeywords).GetLocalSet(2)->Find("met_boss")->flags, 4);
    profile.current = 5;
    EXPECT_EQ(b->GetCounter("customers"), 12);
    // The dump must differ now because slot 2 was filled; that slot 5 survived is what the counter
    // check above shows.
    EXPECT_NE(AchievementSaveDump(*b), otherSlot);
}

TEST_F(AchievementSaveTest, WholeBlockRoundTrip)
{
    auto a = Make();
    Fill(*a, 0);
    Fill(*a, 6);
    util::MemoryFile file;
    file.Open();
    ASSERT_TRUE(a->SaveBinary(file));
    auto b = Make();
    vfs::FileData stream;
    stream.Assign(file.GetBuffer(), file.GetSize());
    ASSERT_TRUE(b->LoadBinary(stream));
    // The load has to use up the block exactly, with no bytes left over.
    EXPECT_EQ(stream.position, stream.size);
    // The stand-in save store keeps profile sets in their own blocks: the whole block holds
    // the global sets.
    EXPECT_EQ(b->GetStore(Achievements::kStoreCounters).GetValue("everyone", false, true), 3);
}

TEST_F(AchievementSaveTest, VersionZeroBlockHasNoInactiveTimers)
{
    auto a = Make();
    Fill(*a, 1);
    std::vector<uint8_t> block = ProfileBlock(*a, 1);
    // Drop the InactiveTimers store block: it sits just before the end mark.
    util::MemoryFile timers;
    timers.Open();
    // Written a second time just to learn how many bytes this store takes up in the block.
    ASSERT_TRUE(a->GetStore(Achievements::kStoreInactiveTimers).SaveBinaryLocal(timers, 1));
    // Cuts out the timer bytes and keeps the four of the end mark. The cast keeps the iterator
    // arithmetic signed.
    block.erase(block.end() - 4 - static_cast<std::ptrdiff_t>(timers.GetSize()), block.end() - 4);
    block[0] = 0x00;

    auto b = Make();
    // The current profile is 0 here, so "kept" goes to slot 0 and "kept_too" to slot 1, the one
    // being loaded.
    b->GetStore(Achievements::kStoreInactiveTimers).SetKeyword("kept", true, 2, false);
    profile.current = 1;
    b->GetStore(Achievements::kStoreInactiveTimers).SetKeyword("kept_too", true, 2, false);
    ASSERT_TRUE(LoadProfile(*b, block, 1));
    EXPECT_EQ(b->GetCounter("customers"), 12);
    // An old block says nothing about inactive timers, so the load leaves those of its own slot
    // alone instead of clearing them, and "break" does not arrive.
    EXPECT_EQ(b->GetStore(Achievements::kStoreInactiveTimers).GetValue("kept_too", true, false), 2);
    EXPECT_EQ(b->GetStore(Achievements::kStoreInactiveTimers).GetValue("break", true, false), 0);

    // A version above 1 is refused right after the head, which is why the position stops at 4.
    block[0] = 0x02;
    uint32_t position = 0;
    const std::string before = AchievementSaveDump(*b);
    EXPECT_FALSE(LoadProfile(*b, block, 1, &position));
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(AchievementSaveDump(*b), before);
}

TEST_F(AchievementSaveTest, DamagedBlocksChangeNothing)
{
    auto a = Make();
    Fill(*a, 0);
    const std::vector<uint8_t> block = ProfileBlock(*a, 0);

    auto b = Make();
    Fill(*b, 0);
    // Makes the target differ from the block: a partly applied load would turn 99 back into 12 or
    // lose "only_here".
    b->SetCounter("customers", 99);
    b->IncCounter("only_here");
    const std::string before = AchievementSaveDump(*b);

    // Every cut short of the whole block.
    for (size_t length = 0; length < block.size(); ++length) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
        uint32_t position = 0;
        EXPECT_FALSE(LoadProfile(*b, cut, 0, &position)) << length;
        // Fewer than four bytes cannot hold the head; the stream is then left at its end.
        if (length < 4) {
            EXPECT_EQ(position, length) << "moved to the end";
        }
        EXPECT_EQ(AchievementSaveDump(*b), before) << length;
    }
    // Flipped bits in the tag, the first store's tag, its entry count and the end mark.
    for (size_t at : {size_t{1}, size_t{3}, size_t{4}, size_t{8}, block.size() - 1, block.size() - 4}) {
        // Starts from the intact block on each turn, so that one damaged byte at a time is tested.
        std::vector<uint8_t> flipped = block;
        flipped[at] ^= 0x40;
        EXPECT_FALSE(LoadProfile(*b, flipped, 0)) << at;
        EXPECT_EQ(AchievementSaveDump(*b), before) << at;
    }
    EXPECT_TRUE(Logged("Achievement block refused")) << Log();
    // Out of range slots are refused too.
    EXPECT_FALSE(LoadProfile(*b, block, 7));
    EXPECT_EQ(AchievementSaveDump(*b), before);
}

TEST_F(AchievementSaveTest, LuaTablesRoundTrip)
{
    auto a = Make();
    Fill(*a, 0);
    Fill(*a, 3);
    {
        // The writer is closed before the file is read back below.
        script::WriteLua writer;
        ASSERT_TRUE(writer.Open(dir.File("saved.lua")));
        writer.BeginTable("Saved");
        ASSERT_TRUE(a->SaveLua(writer));
        writer.EndTable(false);
        ASSERT_TRUE(writer.Close());
    }
    const std::string text = testsupport::ReadText(dir.File("saved.lua"));
    // Starting from 0 works for the first table too, since the opening of "Saved" comes before it
    // in the file.
    size_t last = 0;
    for (int32_t s = 0; s < Achievements::kStoreCount; ++s) {
        const size_t at = text.find(Achievements::GetLuaTableName(static_cast<Achievements::Store>(s)));
        ASSERT_NE(at, std::string::npos) << s;
        EXPECT_GT(at, last) << "tables in store order";
        last = at;
    }

    script::StateHolder holder;
    ASSERT_TRUE(holder.Load("saved.lua"));
    auto b = Make();
    ASSERT_TRUE(b->LoadLua(holder.GetTable("Saved")));
    // The Lua form carries slots 0 and 3 as well as the global sets, so here the complete dumps
    // must match.
    EXPECT_EQ(AchievementSaveDump(*b), AchievementSaveDump(*a));

    // This writer was never opened, so saving to it has to report failure.
    script::WriteLua closed;
    EXPECT_FALSE(a->SaveLua(closed));
}

TEST_F(AchievementSaveTest, LuaTablesWithAWrongKeyChangeNothing)
{
    // "Bad" pairs a valid counter table with a keyword entry of the wrong type. Refusing it
    // without a trace means that counter "c" must not be stored either.
    WriteData("tables.lua", R"(
Good = { Achievement_Counters = { Globals = { { Name = "c", Val = 5, Flags = 0 } }, Locals = {} } }
Bad = { Achievement_Counters = { Globals = { { Name = "c", Val = 5, Flags = 0 } }, Locals = {} },
        Achievement_Keywords = "oops" }
NotATable = 3
)");
    script::StateHolder holder;
    ASSERT_TRUE(holder.Load("tables.lua"));
    auto a = Make();
    const std::string before = AchievementSaveDump(*a);
    EXPECT_FALSE(a->LoadLua(holder.GetTable("NotATable")));
    EXPECT_FALSE(a->LoadLua(holder.GetTable("Bad")));
    EXPECT_EQ(AchievementSaveDump(*a), before);
    EXPECT_TRUE(a->LoadLua(holder.GetTable("Good")));  // the missing keys count as read
    EXPECT_EQ(a->GetStore(Achievements::kStoreCounters).GetValue("c", false, true), 5);
}

TEST_F(AchievementSaveTest, TokenStringExport)
{
    auto a = Make();
    // The old text shows that the export replaces the string rather than adding to it; with empty
    // stores it succeeds and gives an empty string.
    std::string out = "stale";
    EXPECT_TRUE(a->ExportToString(out, 0, true));
    EXPECT_EQ(out, "");
    a->SetKeyword("met_boss");
    a->SetCounter("customers", 12);
    EXPECT_TRUE(a->ExportToString(out, 0, true));
    // Store names and entry lists alternate between bars, and empty stores are left out. A value
    // of 1 is not written, so "met_boss" stands without brackets.
    EXPECT_EQ(out, "Keywords|met_boss|Counters|customers[12]");
    a->GetStore(Achievements::kStoreKeywords).GetLocalSet(0)->Find("met_boss")->flags = 3;
    a->GetStore(Achievements::kStoreHiddenAchievementsTriggered).SetKeyword("zz", false, 1, false);
    a->GetStore(Achievements::kStoreHiddenAchievementsTriggered).SetKeyword("aa", false, 2, false);
    EXPECT_TRUE(a->ExportToString(out, 0, true));
    // Nonzero flags go in inner brackets after the value, so the value 1 has to be written out
    // here.
    EXPECT_EQ(out, "Keywords|met_boss[1[3]]|Counters|customers[12]");
    EXPECT_TRUE(a->ExportToString(out, -1, true));
    // Set -1 exports the global entries. They were added as "zz", "aa" and come out sorted.
    EXPECT_EQ(out, "HiddenAchievementsTriggered|aa[2],zz");
    EXPECT_FALSE(a->ExportToString(out, 7, true));
    // A refused slot still empties the string.
    EXPECT_EQ(out, "");
}

TEST_F(AchievementSaveTest, TokenStringImport)
{
    struct Case {
        const char* text;
        bool clearFirst;
        bool result;
        int32_t customers;  // after import over a stored 5
        bool metBoss;
        const char* logged;
    };
    // An import keeps the larger value unless the set is cleared first. An unknown store name
    // makes the result false, yet the pairs after it are still applied. A count that does not pair
    // up is refused before any clearing, so the stored 5 survives clearFirst. The bar inside
    // "odd[1|2]" does not split, which leaves three tokens.
    const Case cases[] = {
        {"Keywords|met_boss|Counters|customers[12]", false, true, 12, true, nullptr},
        {"keywords|met_boss", false, true, 5, true, nullptr},
        {"Counters|customers[2]", false, true, 5, false, nullptr},  // the larger stays
        {"Counters|customers[2]", true, true, 2, false, nullptr},
        {"Counters|customers[0]", false, true, 5, false, nullptr},
        {"Trophies|cup|Counters|customers[9]", false, false, 9, false, "Unknown TokenID: Trophies"},
        {"Keywords|met_boss|Counters", true, false, 5, false, "Imported achievement tokens not formatted in pairs!!"},
        {"Counters|odd[1|2]|x", false, false, 5, false, "not formatted in pairs"},
        {"", true, true, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Empties the log so that a message found below comes from this case and not an earlier
        // one.
        testsupport::LogCapture::Clear();
        auto a = Make();
        a->SetCounter("customers", 5);
        EXPECT_EQ(a->ImportFromString(c.text, 0, c.clearFirst), c.result);
        EXPECT_EQ(a->GetCounter("customers"), c.customers);
        EXPECT_EQ(a->HasKeyword("met_boss"), c.metBoss);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << Log();
            EXPECT_TRUE(Logged("MSG_BADDATA")) << Log();
        }
    }
}

TEST_F(AchievementSaveTest, TokenImportAddressesOneSet)
{
    auto a = Make();
    a->SetCounter("customers", 5);
    // Clearing is limited to the addressed set: the global one is emptied and filled, while
    // "customers" in slot 0 keeps its 5. "global_one" has no brackets and so counts as 1.
    EXPECT_TRUE(a->ImportFromString("Counters|global_one|ActiveTimers|shift[40]", -1, true));
    EXPECT_EQ(a->GetCounter("customers"), 5);
    EXPECT_EQ(a->GetStore(Achievements::kStoreCounters).GetValue("global_one", false, true), 1);
    EXPECT_EQ(a->GetStore(Achievements::kStoreActiveTimers).GetValue("shift", false, true), 40);
    // Set -1 is the lowest accepted and 7 lies past the last slot, so both sides of the range are
    // tried.
    EXPECT_FALSE(a->ImportFromString("Counters|x", 7, false));
    EXPECT_FALSE(a->ImportFromString("Counters|x", -2, false));
}

TEST_F(AchievementSaveTest, LogDumpBannersInOrder)
{
    auto a = Make();
    a->SetCounter("customers", 12);
    a->OutputLog();
    const char* banners[] = {"ACHIEVEMENT KEYWORDS", "ACHIEVEMENT COUNTERS", "ACHIEVEMENT TIMERS",
                             "ACHIEVEMENT INACTIVE TIMERS", "ACHIEVEMENTS TRIGGERED", "HIDDEN ACHIEVEMENTS TRIGGERED"};
    size_t last = 0;
    for (const char* banner : banners) {
        // Searching from the previous hit enforces the order. It also catches a missing
        // "ACHIEVEMENTS TRIGGERED": the search would land inside the hidden banner, and the next
        // one, starting there, would find nothing.
        const size_t at = Log().find(banner, last);
        ASSERT_NE(at, std::string::npos) << banner << "\n" << Log();
        last = at;
    }
    EXPECT_NE(Log().find("customers"), std::string::npos);
    EXPECT_NE(Log().find(std::string(75, '=')), std::string::npos);
}

} // namespace
