// The stage table: its keys, the highest-index stage it derives while loading, and the search
// by index.
#include "hst/data/hst_stage_table.h"
#include "hst_table_test_env.h"

#include <string>

namespace {

using namespace hst;

// Loads stage tables from short Lua texts and checks the records and the results derived from the
// whole list: the highest index, the stage that holds it and the search by index. Each test passes
// its text to WriteAndLoad, which writes the table's file, clears the captured log and loads, so
// log checks see that load alone. Stages are then looked up by name with Find, and the derived
// results are compared with those pointers, which proves identity and not just equal values.
class HSTStageTableTest : public hsttest::HSTTableTest {};

TEST_F(HSTStageTableTest, EveryKeyOfAStageIsReadIntoItsField)
{
    HSTStageData stages;
    WriteAndLoad(stages, R"(Stages = { {
        Name = "Salon1", Index = 4, PreConditions = "stage[3],money[100]", LevelFile = "l1.lua",
        Logic = "tutorial", WaypointsFile = "w1.lua", LevelUISprite = "ui1", Time = 90.5,
        MaxItems = 6, MaxItemsPerOrder = 3, MaxOrderCount = 1, Score1Star = 1, Score2Star = 2,
        Score3Star = 3, Score4Star = 4, Score5Star = 5, SpawnInterval = 8, MaxQueue = 2,
        QueueDir = "Left", Customers = "couple[2], granny", HideDecos = "plant", HideProps = "a|b",
        Actors = "owner[1]", ServiceProps = "counter", RelatedMapDecalIDs = "d1,d2,d3", NoSpawn = 1,
        Event = "rush", BGScene = "bg1", OrderFrequencyModifier = "tea[2]" } })");
    const HSTStageInfo* s = stages.Find("salon1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Index, 4);
    // The comma splits "stage[3],money[100]" into two entries.
    EXPECT_EQ(s->PreConditions.size(), 2u);
    EXPECT_EQ(s->LevelFile, "l1.lua");
    EXPECT_EQ(s->Logic, "tutorial");
    EXPECT_EQ(s->WaypointsFile, "w1.lua");
    EXPECT_EQ(s->LevelUISprite, "ui1");
    EXPECT_FLOAT_EQ(s->Time, 90.5f);
    EXPECT_EQ(s->MaxItems, 6);
    EXPECT_EQ(s->MaxItemsPerOrder, 3);
    EXPECT_EQ(s->MaxOrderCount, 1);
    // Sums the five scores of the text: 1 + 2 + 3 + 4 + 5 = 15.
    EXPECT_EQ(s->Score1Star + s->Score2Star + s->Score3Star + s->Score4Star + s->Score5Star, 15);
    EXPECT_EQ(s->SpawnInterval, 8);
    EXPECT_EQ(s->MaxQueue, 2);
    // The text says "Left"; the names still compare equal because name hashes ignore case.
    EXPECT_EQ(s->QueueDir, num::HashedName("LEFT"));
    // Must stop the test on a wrong size, since the next line reads element 0, where "couple[2]"
    // puts its bracketed number into index.
    ASSERT_EQ(s->Customers.size(), 2u);
    EXPECT_EQ(s->Customers[0].index, 2);
    EXPECT_EQ(s->HideDecos.size(), 1u);
    // A pipe separates names just as a comma does, so "a|b" gives two.
    EXPECT_EQ(s->HideProps.size(), 2u);
    EXPECT_EQ(s->Actors.size(), 1u);
    EXPECT_EQ(s->ServiceProps.size(), 1u);
    EXPECT_EQ(s->RelatedMapDecalIDs.size(), 3u);
    // The Lua number 1 is read as true.
    EXPECT_TRUE(s->NoSpawn);
    EXPECT_EQ(s->Event.GetName(), "rush");
    EXPECT_EQ(s->BGScene, "bg1");
    EXPECT_EQ(s->OrderFrequencyModifier.size(), 1u);
    EXPECT_EQ(stages.GetMaxIndex(), 4);
    EXPECT_EQ(stages.GetLastStage(), s);
}

// The highest index goes 3, 7, 7, 7 over the four stages: S7b only equals the maximum, so it does
// not replace S7a, and S5 is below it.
TEST_F(HSTStageTableTest, LastStageIsTheFirstStageWithTheHighestIndex)
{
    HSTStageData stages;
    WriteAndLoad(stages, R"(Stages = {
        { Name = "S3", Index = 3 },
        { Name = "S7a", Index = 7 },
        { Name = "S7b", Index = 7 },
        { Name = "S5", Index = 5 } })");
    EXPECT_EQ(stages.GetCount(), 4u);
    EXPECT_EQ(stages.GetMaxIndex(), 7);
    EXPECT_EQ(stages.GetLastStage(), stages.Find("s7a"));
    EXPECT_EQ(stages.FindByIndex(5), stages.Find("s5"));
    EXPECT_EQ(stages.FindByIndex(3), stages.Find("s3"));
    // Two stages share index 7, so only the index of the result is checked, not which of them is
    // returned.
    const HSTStageInfo* seven = stages.FindByIndex(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->Index, 7);
    // An index no stage has.
    EXPECT_EQ(stages.FindByIndex(4), nullptr);
    EXPECT_EQ(stages.FindByIndex(0), nullptr);
    EXPECT_EQ(stages.FindByIndex(-7), nullptr);
}

// The maximum starts at 0 and only a larger index raises it, so -4, 0 and a missing index leave it
// at 0 with no last stage.
TEST_F(HSTStageTableTest, StagesWithoutAPositiveIndexHaveNoLastStage)
{
    HSTStageData stages;
    WriteAndLoad(stages, R"(Stages = {
        { Name = "Minus", Index = -4 },
        { Name = "Zero", Index = 0 },
        { Name = "None" } })");
    EXPECT_EQ(stages.GetCount(), 3u);
    EXPECT_EQ(stages.GetMaxIndex(), 0);
    EXPECT_EQ(stages.GetLastStage(), nullptr);
    // The search by index has no such limit and finds a negative index too.
    EXPECT_EQ(stages.FindByIndex(-4), stages.Find("minus"));
    // A stage without "Index" has index 0 and is found by it.
    ASSERT_NE(stages.FindByIndex(0), nullptr);
    // Zero and None both have index 0, so either may be the result.
    EXPECT_EQ(stages.FindByIndex(0)->Index, 0);
}

// Names are unique without regard to case, so CAFE is dropped in favour of the earlier Cafe, and
// the entry without a name is dropped as well. Their indexes 9 and 12 must not count, which leaves
// 6 from Spa as the maximum.
TEST_F(HSTStageTableTest, DroppedStageWithTheHighestIndexIsNotTheLastStage)
{
    HSTStageData stages;
    WriteAndLoad(stages, R"(Stages = {
        { Name = "Cafe", Index = 2 },
        { Name = "Spa", Index = 6 },
        { Name = "CAFE", Index = 9 },
        { Index = 12 } })");
    EXPECT_EQ(stages.GetCount(), 2u);
    EXPECT_TRUE(Logged("Duplicate named set entry: CAFE")) << Log();
    EXPECT_EQ(stages.GetMaxIndex(), 6);
    EXPECT_EQ(stages.GetLastStage(), stages.Find("spa"));
    EXPECT_EQ(stages.Find("cafe")->Index, 2);
    EXPECT_EQ(stages.FindByIndex(9), nullptr);
    EXPECT_EQ(stages.FindByIndex(12), nullptr);
}

// Loads the same table object repeatedly; records, maximum and last stage must all come from the
// latest load.
TEST_F(HSTStageTableTest, ReloadDescribesTheNewLoadOnly)
{
    HSTStageData stages;
    WriteAndLoad(stages, R"(Stages = {
        { Name = "Big", Index = 20 },
        { Name = "Small", Index = 1 } })");
    ASSERT_EQ(stages.GetMaxIndex(), 20);

    WriteAndLoad(stages, R"(Stages = {
        { Name = "Small", Index = 3 },
        { Name = "Mid", Index = 8 } })");
    EXPECT_EQ(stages.GetCount(), 2u);
    EXPECT_EQ(stages.Find("big"), nullptr);
    EXPECT_EQ(stages.FindByIndex(20), nullptr);
    // The maximum has to fall from 20 to 8, which fails if the old value is kept as the starting
    // point.
    EXPECT_EQ(stages.GetMaxIndex(), 8);
    EXPECT_EQ(stages.GetLastStage(), stages.Find("mid"));
    ASSERT_NE(stages.Find("small"), nullptr);
    EXPECT_EQ(stages.Find("small")->Index, 3);

    // A reload whose stages have no positive index starts over from 0.
    WriteAndLoad(stages, R"(Stages = { { Name = "Small" } })");
    EXPECT_EQ(stages.GetMaxIndex(), 0);
    EXPECT_EQ(stages.GetLastStage(), nullptr);
}

} // namespace
