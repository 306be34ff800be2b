/*
 * Checks how rows of the two Lua tables, achievements and triggers, turn into records, which
 * defaults stand in for absent or mistyped keys, and what a failed or repeated load leaves behind.
 * LoadTables takes achievement rows as its first text and trigger rows as its second; the results
 * are then read through the fixture's data and triggers. Achievements are looked up by name or id,
 * triggers by position. The last test reads the tables in the source tree instead, so edits to
 * that data can make it fail.
 */
#include "achievement_test_env.h"

#include <string>

using gameflow::AchievementInfo;
using gameflow::AchievementTriggerInfo;

namespace {

class AchievementDataTest : public achievementtest::AchievementTest {};

// Levels 3, Priority 5 and Points 20 differ from the defaults 1, -1 and 0, so a key that is not
// read cannot pass unnoticed.
TEST_F(AchievementDataTest, AchievementRowReadsEveryKey)
{
    LoadTables(R"({ Name = "Boss", Levels = 3, Header = "ACH_BOSS", Body = "ACH_BOSS_TXT",
                    Icon = "boss[_off|_on]", Sound = "fanfare", GoogleID = "g1", Priority = 5, Hidden = true,
                    Group = "Story", Reward = "gold", Loot = "coin[3], gem[1] | key", Points = 20 },)",
               "");
    // The lookup ignores case, while the stored name keeps the spelling of the row.
    const AchievementInfo* row = data.Find("BOSS");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, "Boss");
    // The hash ignores case as well, so "boss" gives the value of "Boss"; the cast matches the
    // signed field.
    EXPECT_EQ(row->hash, static_cast<int32_t>(num::HashName("boss", true)));
    EXPECT_EQ(row->levels, 3);
    EXPECT_EQ(row->header, "ACH_BOSS");
    EXPECT_EQ(row->body, "ACH_BOSS_TXT");
    EXPECT_EQ(row->icon, "boss[_off|_on]");
    EXPECT_EQ(row->sound, "fanfare");
    EXPECT_EQ(row->googleId, "g1");
    EXPECT_EQ(row->priority, 5);
    EXPECT_TRUE(row->hidden);
    EXPECT_EQ(row->group, "Story");
    EXPECT_EQ(row->groupHash, static_cast<int32_t>(num::HashName("STORY", true)));
    EXPECT_EQ(row->reward, "gold");
    // Commas and bars both separate loot, so the text yields coin, gem and key; the number in
    // brackets becomes the index.
    ASSERT_EQ(row->loot.size(), 3u);
    EXPECT_EQ(row->loot[0].name.GetName(), "coin");
    EXPECT_EQ(row->loot[0].index, 3);
    EXPECT_EQ(row->loot[2].name.GetName(), "key");
    EXPECT_EQ(row->points, 20);
    EXPECT_EQ(row->id, 0);
}

TEST_F(AchievementDataTest, MissingOrMistypedKeysTakeDefaults)
{
    // "Plain" leaves the keys out and "Odd" gives five of them the wrong Lua type; both must end
    // up alike. Hidden = "yes" stays false although Lua treats a string as true, and Points = true
    // does not become 1.
    LoadTables(R"({ Name = "Plain" },
                  { Name = "Odd", Levels = "many", Priority = "high", Hidden = "yes", Header = {}, Points = true },)",
               "");
    for (const char* name : {"Plain", "Odd"}) {
        SCOPED_TRACE(name);
        const AchievementInfo* row = data.Find(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->levels, 1);
        EXPECT_EQ(row->priority, -1);
        EXPECT_FALSE(row->hidden);
        EXPECT_EQ(row->header, "");
        EXPECT_EQ(row->icon, "");
        EXPECT_EQ(row->groupHash, -1);
        EXPECT_TRUE(row->loot.empty());
        EXPECT_EQ(row->points, 0);
    }
}

TEST_F(AchievementDataTest, DuplicateNameKeepsFirstRowAndUsesUpAnId)
{
    // Ids are handed out as 0 for "First", 1 for the dropped "first" and 2 for "Third"; the plain
    // string takes none.
    LoadTables(R"({ Name = "First", Header = "A" },
                  { Name = "first", Header = "B" },
                  "not a row",
                  { Name = "Third" },)",
               "");
    ASSERT_EQ(data.GetCount(), 2u);
    EXPECT_EQ(data.Find("FIRST")->header, "A");
    EXPECT_EQ(data.Find("Third")->id, 2);
    EXPECT_TRUE(Logged("Duplicate named set entry: ")) << Log();

    EXPECT_EQ(data.FindById(0), data.Find("First"));
    // The duplicate leaves a hole in the ids, so an id is no index into GetRows: "Third" has id 2
    // but sits at index 1.
    EXPECT_EQ(data.FindById(1), nullptr);
    EXPECT_EQ(data.FindById(2), data.Find("Third"));
    EXPECT_EQ(data.FindById(3), nullptr);
    ASSERT_EQ(data.GetRows().size(), 2u);
    EXPECT_EQ(data.GetRows()[1]->name, "Third");
}

TEST_F(AchievementDataTest, TriggerNameLevelIsAtLeastOne)
{
    LoadTables("", R"({ Name = "a" }, { Name = "a[0]" }, { Name = "a[-2]" }, { Name = "a[3]" }, {},)");
    const auto& rows = triggers.GetTriggers();
    ASSERT_EQ(rows.size(), 5u);  // same names, all kept: rows are keyed by position
    // A missing, zero or negative level is raised to 1, and 3 stays. The empty row still takes
    // position 4, with an empty name.
    const int32_t expected[] = {1, 1, 1, 3, 1};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->name.index, expected[i]) << i;
        EXPECT_EQ(rows[i]->position, static_cast<int32_t>(i));
    }
    EXPECT_EQ(rows[0]->name.name.GetName(), "a");
    EXPECT_TRUE(rows[4]->name.name.IsEmpty());
}

TEST_F(AchievementDataTest, TriggerListsSplitAtCommasAndBars)
{
    LoadTables("", R"({ Name = "win[2]", Achievement = "a[3] | b", KeywordsInc = "k1, k2", KeywordsEx = "gone",
                        CounterAbove = "c[5]", CounterBelow = "d[1]|e[2]", TimerAbove = "t[10]", TimerBelow = "u[3]",
                        TriggerIncCounter = "x", TriggerDecCounter = "y", TriggerSetKeyword = "z1 , z2", Reward = "r" },)");
    ASSERT_EQ(triggers.GetTriggers().size(), 1u);
    const AchievementTriggerInfo& t = *triggers.GetTriggers()[0];
    EXPECT_EQ(t.name.index, 2);
    ASSERT_EQ(t.achievement.size(), 2u);
    EXPECT_EQ(t.achievement[1].name.GetName(), "b");
    EXPECT_EQ(t.keywordsInc.size(), 2u);
    EXPECT_TRUE(t.keywordsInc.Contains("K2"));
    EXPECT_TRUE(t.keywordsEx.Contains("gone"));
    // For the counter and timer lists the bracketed number is the threshold, kept as the entry's
    // index.
    EXPECT_EQ(t.counterAbove.FindByString("c")->index, 5);
    EXPECT_EQ(t.counterBelow.FindByString("e")->index, 2);
    EXPECT_EQ(t.timerAbove.FindByString("t")->index, 10);
    EXPECT_EQ(t.timerBelow.FindByString("u")->index, 3);
    EXPECT_TRUE(t.triggerIncCounter.Contains("x"));
    EXPECT_TRUE(t.triggerDecCounter.Contains("y"));
    EXPECT_EQ(t.triggerSetKeyword.size(), 2u);
    EXPECT_EQ(t.reward, "r");
}

TEST_F(AchievementDataTest, MissingFileOrTableLeavesTablesEmpty)
{
    EXPECT_FALSE(data.LoadFile("infos/none.lua"));
    EXPECT_TRUE(Logged("Unable to load Script from ")) << Log();
    // This file loads but lacks the expected table, which is a different failure from a missing
    // file and has its own message.
    WriteData("infos/other.lua", "Something = {}\n");
    EXPECT_FALSE(triggers.LoadFile("infos/other.lua"));
    EXPECT_TRUE(Logged("Unable to find Object AchievementTriggers")) << Log();
    EXPECT_EQ(data.GetCount(), 0u);
    EXPECT_TRUE(triggers.GetTriggers().empty());
}

TEST_F(AchievementDataTest, ReloadStartsIdsAgain)
{
    LoadTables(R"({ Name = "A" }, { Name = "B" },)", "");
    // LoadTables has already read this file once. If rows or the id count survived the second
    // load, there would be more than two rows, or "B" would get id 3.
    data.LoadFile(gameflow::AchievementData::kFileName);
    ASSERT_EQ(data.GetRows().size(), 2u);
    EXPECT_EQ(data.Find("B")->id, 1);
}

TEST_F(AchievementDataTest, ShippedTablesLoadAndTriggersNameKnownCounters)
{
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    ASSERT_TRUE(data.LoadFile(gameflow::AchievementData::kFileName));
    ASSERT_TRUE(triggers.LoadFile(gameflow::AchievementTriggerData::kFileName));
    EXPECT_EQ(Log().find("MSG_ERROR"), std::string::npos) << Log();

    // The shipped data must hold at least one achievement with several levels, one hidden one and
    // one trigger with a timer.
    bool levelled = false, hidden = false, timed = false;
    for (const AchievementInfo* row : data.GetRows()) {
        levelled = levelled || row->levels > 1;
        hidden = hidden || row->hidden;
    }
    for (const AchievementTriggerInfo* t : triggers.GetTriggers()) timed = timed || !t->timerAbove.empty();
    EXPECT_TRUE(levelled);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(timed);
    // The menu's click counter leads to an achievement.
    ASSERT_NE(data.Find("menu_clicker"), nullptr);
    bool counted = false;
    for (const AchievementTriggerInfo* t : triggers.GetTriggers()) {
        // FindByString gives a pointer, used here as a yes or no: the trigger must both name the
        // achievement and watch the counter.
        counted = counted || (t->name.name.GetName() == "menu_clicker" && t->counterAbove.FindByString("menu_clicks"));
    }
    EXPECT_TRUE(counted);
}

} // namespace
