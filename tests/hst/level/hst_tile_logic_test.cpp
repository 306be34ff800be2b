// Tile logics: made by keyword from the tile type's Logic entry, refused with a logged line, and
// replaced when the game registers a keyword again.
#include "../world/hst_world_fixture.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/level/hst_tile_logic.h"
#include "hst/world/hst_tile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hsttest {
namespace {

// Refuses the parameters "no"; otherwise keeps them as the base does.
class TileTestLogic : public hst::HSTTileLogic {
public:
    using HSTTileLogic::HSTTileLogic;
    // The && stops at "no", so the base Init does not run for refused parameters.
    bool Init(const std::string& params) override { return params != "no" && HSTTileLogic::Init(params); }
};

// Overrides nothing: it only gives a second dynamic type, so that a dynamic_cast tells which
// creator ran. Unlike the class above it accepts "no".
class TileTestOtherLogic : public hst::HSTTileLogic {
public:
    using HSTTileLogic::HSTTileLogic;
};

hst::HSTTileLogic* MakeTileTestLogic(hst::HSTTile* tile) { return new TileTestLogic(tile); }
hst::HSTTileLogic* MakeTileTestOtherLogic(hst::HSTTile* tile) { return new TileTestOtherLogic(tile); }

class HSTTileLogicTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        hst::HSTTileLogic::Register("t_tile_mat", &MakeTileTestLogic);
        // The first entry spells the keyword in other case than the registration does; the lookup
        // must still find it and pass on only the text between the brackets.
        WriteData(hst::HSTTileData::kFile, R"(Tiles = {
  { Name = "mat", Logic = "T_Tile_Mat[door_a, door_b]" },
  { Name = "shy_mat", Logic = "t_tile_mat[no]" },
  { Name = "odd", Logic = "t_tile_unknown[x]" },
  { Name = "floor" },
})");
        hst::HSTTileData::Instance().Load();
        testsupport::LogCapture::Clear();
    }

    // Every call works on tile (3, 4), so a later call replaces the logic an earlier one left
    // there. Read the returned pointer before calling again.
    hst::HSTTileLogic* LogicOfType(const std::string& type)
    {
        hst::HSTTile* tile = level->GetTile(3, 4);
        tile->SetType(type);
        tile->CreateLogic();
        return tile->GetLogic();
    }
};

TEST_F(HSTTileLogicTest, TheTypesLogicEntryGivesKeywordAndParameters)
{
    hst::HSTTileLogic* logic = LogicOfType("mat");
    ASSERT_NE(dynamic_cast<TileTestLogic*>(logic), nullptr);
    EXPECT_EQ(logic->GetKeyword(), num::HashedName("t_tile_mat"));
    EXPECT_EQ(logic->GetParams(), "door_a, door_b");
    EXPECT_EQ(logic->GetTile(), level->GetTile(3, 4));
    EXPECT_FALSE(LoggedTrouble()) << Log();

    // The tile still carries the mat logic here. A type without a Logic entry has to clear it, and
    // that is no trouble to log.
    EXPECT_EQ(LogicOfType("floor"), nullptr);
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

TEST_F(HSTTileLogicTest, UnknownKeywordsAndRefusedParametersLeaveAPlainTile)
{
    EXPECT_EQ(LogicOfType("odd"), nullptr);
    EXPECT_TRUE(Logged("Unable to create object t_tile_unknown"));
    EXPECT_EQ(LogicOfType("shy_mat"), nullptr);
    EXPECT_TRUE(Logged("Unable to initialize object t_tile_mat"));
    EXPECT_TRUE(level->GetTile(3, 4)->IsWalkable());
    EXPECT_EQ(hst::HSTTileLogic::CreateFromName("t_tile_mat", nullptr, ""), nullptr);
}

TEST_F(HSTTileLogicTest, ARegistrationAgainReplacesTheCreator)
{
    // "no" is the proof: the first creator's logic would refuse it and give null.
    hst::HSTTileLogic::Register("T_TILE_MAT", &MakeTileTestOtherLogic);
    std::unique_ptr<hst::HSTTileLogic> logic(
        hst::HSTTileLogic::CreateFromName("t_tile_mat", level->GetTile(0, 0), "no"));
    EXPECT_NE(dynamic_cast<TileTestOtherLogic*>(logic.get()), nullptr);
    // Register is static, so the replacement would outlast this test.
    hst::HSTTileLogic::Register("t_tile_mat", &MakeTileTestLogic);
}

} // namespace
} // namespace hsttest
