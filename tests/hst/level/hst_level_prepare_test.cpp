// A level file coming in: owned upgrades swap their props and decorations (a stage also keeps
// the prop choice), props that hide during cutscenes are hidden and tiles get their logics; the
// same for a temporary level, with the upgrades of the whole game.
#include "../world/hst_world_fixture.h"
#include "core/keywords.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_tile_logic.h"
#include "hst/world/hst_deco.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsttest {
namespace {

// Adds nothing to its base: a type of its own lets a dynamic_cast prove that a tile's logic came
// from the factory registered in SetUp.
class PrepareMatLogic : public hst::HSTTileLogic {
public:
    using HSTTileLogic::HSTTileLogic;
};

hst::HSTTileLogic* MakePrepareMatLogic(hst::HSTTile* tile) { return new PrepareMatLogic(tile); }

// Names() lists the objects in the order of this table, so the expected lists depend on the order
// of these rows. Only tile 2,3 carries data, which leaves every other tile as a counterexample for
// the logic checks.
inline const char* kPrepareLevel = R"(HST = { Config = { Width = 6, Height = 5 },
  Tiles = { { x = 2, y = 3, Data = "prep_mat" } },
  Objs = {
    { Type = "PROP", Data = "seat_up", x = 1, y = 1 },
    { Type = "PROP", Data = "oven", x = 2, y = 2 },
    { Type = "PROP", Data = "screen", x = 3, y = 3 },
    { Type = "DECO", Data = "rug", x = 4, y = 4 },
  } })";

class HSTLevelPrepareTest : public HSTWorldTest {
protected:
    // The tables, the logic factory and the owned upgrades must all be in place before a test
    // loads the level, because preparing it looks them up by name. Loading itself is left to the
    // tests, since they differ in how they load.
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        std::string props = kWorldProps;
        // The row goes in front of the last closing brace, so it becomes part of the shared prop
        // table instead of trailing after it.
        props.insert(props.rfind('}'), R"(  { Name = "screen", States = "idle", HideDuringCutscene = 1 },
)");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "rug" }, { Name = "lamp" } })");
        hst::HSTDecoData::Instance().Load();
        WriteData(hst::HSTTileData::kFile, R"(Tiles = { { Name = "prep_mat", Logic = "t_prep_mat[door]" } })");
        hst::HSTTileData::Instance().Load();
        // The key is the part of the tile's Logic text before the bracket; "door" is the argument
        // and plays no part in finding the factory.
        hst::HSTTileLogic::Register("t_prep_mat", &MakePrepareMatLogic);
        // Seats from stage 1 on, ovens only where the whole game's upgrades count, tables never owned.
        WriteData(hst::HSTUpgradeData::kFile, R"(Upgrades = {
  { Name = "Deluxe", AvailableFromIndex = 1, AvailableUntilIndex = 60, ReplaceProp = "seat_up[seat_down], table[]",
    ReplaceDeco = "rug[lamp]" },
  { Name = "Ovens", AvailableFromIndex = 60, AvailableUntilIndex = 60, ReplaceProp = "oven[table]" },
  { Name = "Tables", AvailableFromIndex = 1, AvailableUntilIndex = 60, ReplaceProp = "seat_up[oven]" },
})");
        hst::HSTUpgradeData::Instance().Load();
        ::Keywords::SetProfileSource(&profileSource);
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        hst::HSTProfile* profile = save.SelectProfile(0);
        // "Tables" is left out on purpose. It would turn seat_up into an oven, so a seat_down in
        // the results shows that upgrades not owned are passed over.
        profile->AddUpgrade("Deluxe");
        profile->AddUpgrade("Ovens");
        WriteData("levels/prep.lua", kPrepareLevel);
        WriteData("levels/prep_wp.lua", "HST = {}");
        // Stage 2 lies within 1 to 60, so "Deluxe" applies, but outside 60 to 60, so "Ovens" does
        // not although the profile owns it.
        stage.Index = 2;
        level->SetStage(&stage);
        testsupport::LogCapture::Clear();
    }
    // The save data and the keyword source are global. The source is a member of this fixture, so
    // the global pointer to it has to go before the fixture does.
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const hst::HSTObj* obj : level->GetObjects().Objects()) {
            const auto* prop = dynamic_cast<const hst::HSTProp*>(obj);
            // A prop is named by its current record, which a swap changes; other objects, and
            // props without a record, are named by their data.
            names.push_back(prop && prop->GetInfo() ? prop->GetInfo()->Name.GetName() : obj->GetData());
            if (!obj->IsVisible()) names.back() += " (hidden)";
        }
        return names;
    }

    hst::HSTStageInfo stage;
    FirstProfileKeywords profileSource;
};

TEST_F(HSTLevelPrepareTest, AStageSwapsOwnedUpgradesHidesCutscenePropsAndMakesTileLogics)
{
    ASSERT_TRUE(level->Load("levels/prep.lua", "levels/prep_wp.lua", true, false, ""));
    // seat_up and rug follow "Deluxe", the oven waits for stage 60, and the screen stays in the
    // level but invisible.
    EXPECT_EQ(Names(), (std::vector<std::string>{"seat_down", "oven", "screen (hidden)", "lamp"}));
    EXPECT_EQ(Controller().GetRefValue("seat_up"), "seat_down");
    // The empty entry table[] records no choice, so the lookup gives back the name it was asked
    // for.
    EXPECT_EQ(Controller().GetRefValue("table"), "table");
    EXPECT_NE(dynamic_cast<PrepareMatLogic*>(level->GetTile(2, 3)->GetLogic()), nullptr);
    EXPECT_EQ(level->GetTile(2, 2)->GetLogic(), nullptr);
}

TEST_F(HSTLevelPrepareTest, WithoutPrepareNothingChanges)
{
    // The third argument is off here: the objects keep their file names, the screen stays visible
    // and the mat gets no logic.
    ASSERT_TRUE(level->Load("levels/prep.lua", "levels/prep_wp.lua", false, false, ""));
    EXPECT_EQ(Names(), (std::vector<std::string>{"seat_up", "oven", "screen", "rug"}));
    EXPECT_EQ(level->GetTile(2, 3)->GetLogic(), nullptr);
}

TEST_F(HSTLevelPrepareTest, ATemporaryLevelTakesTheWholeGamesUpgradesWithoutRecordingChoices)
{
    ASSERT_TRUE(level->SetStageTemporary("levels/prep.lua", "levels/prep_wp.lua", ""));
    // Unlike on stage 2, the oven has become a table, since "Ovens" counts once the whole game is
    // considered.
    EXPECT_EQ(Names(), (std::vector<std::string>{"seat_down", "table", "screen (hidden)", "lamp"}));
    // The props were swapped, yet both lookups return the name asked for: a temporary level must
    // not leave choices behind in the controller.
    EXPECT_EQ(Controller().GetRefValue("seat_up"), "seat_up");
    EXPECT_EQ(Controller().GetRefValue("oven"), "oven");
    EXPECT_NE(dynamic_cast<PrepareMatLogic*>(level->GetTile(2, 3)->GetLogic()), nullptr);
}

} // namespace
} // namespace hsttest
