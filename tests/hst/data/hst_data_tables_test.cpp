// The registry of the framework's tables: its order and files, the start-up order, and the
// developer reload with its block while a level runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/state_holder.h"
#include "hst/data/hst_data_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst_table_test_env.h"

namespace {

using hsttest::HSTTableTest;

TEST(HSTDataTableRegistry, TwentySevenTablesInClassOrderWithTheirFiles)
{
    const auto registry = hst::GetDataTableRegistry();
    ASSERT_EQ(registry.size(), 27u);
    std::set<std::string> files;
    for (size_t i = 0; i < registry.size(); ++i) {
        const hst::HSTDataTableEntry& entry = registry[i];
        if (i > 0) {
            EXPECT_LT(std::string(registry[i - 1].className), std::string(entry.className));
        }
        EXPECT_EQ(std::string(entry.file).rfind("infos/", 0), 0u) << entry.file;
        files.insert(entry.file);
    }
    EXPECT_EQ(files.size(), 27u);

    const auto count = [&](auto pick) { return std::count_if(registry.begin(), registry.end(), pick); };
    EXPECT_EQ(count([](const auto& e) { return e.atStartup; }), 23);
    EXPECT_EQ(count([](const auto& e) { return e.reloads; }), 22);
    EXPECT_EQ(count([](const auto& e) { return e.cutscenes; }), 2);

    // The start-up tables in registry order, then the cutscene table and its triggers.
    const auto order = hst::GetPreloadOrder();
    ASSERT_EQ(order.size(), 25u);
    EXPECT_STREQ(order[0]->className, "HSTAchievementData");
    EXPECT_STREQ(order[22]->className, "HSTWhoswhoData");
    EXPECT_STREQ(order[23]->className, "HSTCutsceneData");
    EXPECT_STREQ(order[24]->className, "HSTCutsceneTriggerData");
    for (const auto* entry : order) {
        EXPECT_STRNE(entry->className, "HSTOurStoriesData");
        EXPECT_STRNE(entry->className, "HSTUpgradeEffectData");
    }
}

TEST_F(HSTTableTest, PreloadBuildsEachTableOnceAndLogsItsCount)
{
    WriteData("infos/stages.lua", "Stages = { { Name = \"a\", Index = 1 }, { Name = \"b\", Index = 2 } }");
    // The table lives for the process: a test run earlier may have built it from its own file.
    hst::HSTStageData::Instance().Load();
    const auto order = hst::GetPreloadOrder();
    size_t stage = order.size();
    for (size_t i = 0; i < order.size(); ++i) {
        if (std::string(order[i]->className) == "HSTStageData") stage = i;
    }
    ASSERT_LT(stage, order.size());
    EXPECT_TRUE(hst::PreloadDataTable(stage));
    // Another test of the program may have built the table before; the count is its own.
    const size_t count = hst::HSTStageData::Instance().GetCount();
    EXPECT_TRUE(Logged("HSTStageData: " + std::to_string(count) + " records from infos/stages.lua")) << Log();
    EXPECT_FALSE(hst::PreloadDataTable(order.size()));
}

TEST_F(HSTTableTest, ReloadReadsTheFilesAgainButNotWhileALevelRuns)
{
    WriteData("infos/stages.lua", "Stages = { { Name = \"a\", Index = 1 } }");
    hst::HSTStageData& stages = hst::HSTStageData::Instance();
    stages.Load();
    ASSERT_EQ(stages.GetCount(), 1u);
    WriteData("infos/stages.lua", "Stages = { { Name = \"a\", Index = 1 }, { Name = \"b\", Index = 4 } }");

    {
        hst::DataTableReloadBlock level;
        EXPECT_TRUE(hst::DataTableReloadBlock::IsHeld());
        EXPECT_FALSE(hst::ReloadDataTables());
        EXPECT_EQ(stages.GetCount(), 1u);
        EXPECT_TRUE(Logged("not read again while a level runs")) << Log();
    }
    EXPECT_FALSE(hst::DataTableReloadBlock::IsHeld());

    // Through the engine's reload list, as the developer key does it.
    hst::RegisterDataTableReload();
    hst::RegisterDataTableReload();
    script::DataTableRegistry::GetInstance().ReloadAll();
    EXPECT_EQ(stages.GetCount(), 2u);
    EXPECT_EQ(stages.GetMaxIndex(), 4);
}

} // namespace
