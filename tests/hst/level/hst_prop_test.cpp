/*
 * Checks props as objects of the level: creation from their records, state changes, seat logic,
 * use counting, reset, saving and the choice of animation. The first group runs on the plain world
 * fixture, where props have no pictures. The second adds a pack of animations held in memory, and
 * states that name a suffix. There the chosen animation depends on the prop's base name, its
 * state, an identity taken from another prop and an override, and it is compared by name after
 * each change.
 */
#include "../world/hst_pose_fixture.h"
#include "../world/hst_world_fixture.h"
#include "core/write_lua.h"
#include "hst/world/hst_actor.h"
#include "hst_prop_script_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using hst::HSTProp;
using hst::HSTPropLogic;

namespace hsttest {
namespace {

using HSTPropTest = HSTWorldTest;

// The record is found in spite of the capitals in "TABLE", and the log later names the prop as the
// record spells it.
TEST_F(HSTPropTest, PropsComeFromTheFactoryWithTheirRecordAndFirstState)
{
    HSTProp* table = AddProp("TABLE", 4, 5);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsProp());
    EXPECT_EQ(table->GetState().GetName(), "clean");
    EXPECT_FLOAT_EQ(table->GetClickPriority(), 2.0f);
    // A state the state table lacks is refused and the prop keeps its state.
    table->SetState("dirty", false);
    EXPECT_EQ(table->GetState().GetName(), "dirty");
    table->SetState("broken", false);
    EXPECT_EQ(table->GetState().GetName(), "dirty");
    EXPECT_TRUE(Logged("Invalid state specified for prop table - state: broken"));
}

TEST_F(HSTPropTest, MissingAnimationLeavesThePropWithout)
{
    HSTProp* oven = AddProp("oven", 1, 1);
    ASSERT_NE(oven, nullptr);
    // A prop without a picture is a normal prop, not a failed one. Tick and Render below have no
    // expectation; they must cope with the null animation.
    EXPECT_EQ(oven->GetAnimation(), nullptr);
    oven->Tick(0.1f);
    oven->Render({0.0f, 0.0f}, 1.0f);
}

// The use tile is the prop's tile moved one step in AccessDir, or by the offset in the logic's
// parameters if there is one. From (10, 10), "seat_up" gives (10, 9), no direction gives the tile
// itself, and the offset (-2, 3) gives (8, 13).
TEST_F(HSTPropTest, SeatUseTileFollowsAccessDirUnlessItsParametersGiveAnOffset)
{
    struct Case {
        const char* record;
        int32_t useX;
        int32_t useY;
    };
    const Case cases[] = {
        {"seat_up", 10, 9},     {"seat_down", 10, 11}, {"seat_left", 9, 10},
        {"seat_right", 11, 10}, {"seat_none", 10, 10}, {"seat_offset", 8, 13},
    };
    for (const Case& c : cases) {
        HSTProp* seat = AddProp(c.record, 10, 10);
        ASSERT_NE(seat, nullptr) << c.record;
        HSTPropLogic* logic = seat->GetLogic();
        ASSERT_NE(logic, nullptr) << c.record;
        int32_t x = 0;
        int32_t y = 0;
        logic->GetUseTile(x, y);
        EXPECT_EQ(x, c.useX) << c.record;
        EXPECT_EQ(y, c.useY) << c.record;
    }
    // A negative offset packs into its byte.
    EXPECT_EQ(AddProp("seat_offset", 0, 0)->GetLogic()->GetUseTileOffset(), 0xFE03);
}

TEST_F(HSTPropTest, LogicIsMadeOnceAndKeptAndUnknownKindsAreLogged)
{
    HSTProp* seat = AddProp("seat_up", 2, 2);
    HSTPropLogic* logic = seat->GetLogic();
    ASSERT_NE(logic, nullptr);
    // The same pointer comes back, so what the logic remembers, such as who is seated, lasts
    // between calls.
    EXPECT_EQ(seat->GetLogic(), logic);
    EXPECT_EQ(AddProp("oven", 3, 3)->GetLogic(), nullptr);

    HSTProp* other = AddProp("oven", 4, 4);
    EXPECT_EQ(HSTPropLogic::CreateFromName("juggler", other, ""), nullptr);
    EXPECT_TRUE(Logged("Unable to create object juggler"));
    // A known kind without a prop is refused as well, since there is nothing for the logic to
    // belong to.
    EXPECT_EQ(HSTPropLogic::CreateFromName("seat", nullptr, ""), nullptr);
}

TEST_F(HSTPropTest, ASeatTakesNoActorWhoIsNotACustomerOutsideACutscene)
{
    // The cast relies on "seat" records creating this class; GetLogic returns the base type.
    auto* seat = static_cast<hst::HSTPropLogicTableGroup*>(AddProp("seat_up", 2, 2)->GetLogic());
    AddProp("table", 3, 2);
    hst::HSTActor plain(level.get());
    EXPECT_FALSE(seat->OnActorSeated(&plain));
    EXPECT_EQ(seat->GetSeatedActor(), nullptr);
    // Since the actor was refused, leaving is refused too: the seat did not hold them.
    EXPECT_FALSE(seat->OnActorLeft(&plain));
}

// Two uses are queued and three reported done: 2, 1, 0 and again 0. A count of -1 would swallow
// the next queued use.
TEST_F(HSTPropTest, UseCountNeverGoesBelowZero)
{
    HSTProp* oven = AddProp("oven", 1, 1);
    oven->SetIsQueuedForUse(true);
    oven->SetIsQueuedForUse(true);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    EXPECT_EQ(oven->GetUseCount(), 1);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    EXPECT_EQ(oven->GetUseCount(), 0);
}

TEST_F(HSTPropTest, ResetReturnsToTheStartingState)
{
    HSTProp* table = AddProp("table", 1, 1);
    table->SetState("dirty", 0);
    table->SetIsQueuedForUse(true);
    table->PlayFX("steam", {0.0f, 0.0f});
    EXPECT_TRUE(Logged("Prop table called for FX: steam which doesn't exist"));
    EXPECT_TRUE(table->GetPlayingFX().empty());
    // Activation without an actor has to be accepted.
    table->Activate(nullptr);
    // Reset takes back what belongs to the prop, here its state, but not the pending use. If it
    // cleared the count, the later OnQueuedUseDone would have no use left to settle.
    table->Reset();
    EXPECT_EQ(table->GetState().GetName(), "clean");
    // The actor on its way still comes; its use is still counted.
    EXPECT_EQ(table->GetUseCount(), 1);
}

// Saves the prop into a table and looks at the file twice: through the reader for the value, and
// as plain text for the order of the keys, which a lookup by name cannot show.
TEST_F(HSTPropTest, SaveStateWritesGroupFirst)
{
    HSTProp* table = AddProp("table", 3, 4, "window");
    script::WriteLua writer;
    ASSERT_TRUE(writer.Open(dir.File("prop.lua")));
    writer.BeginTable("P");
    EXPECT_TRUE(table->SaveState(writer));
    writer.EndTable(false);
    // The file has to be closed before it is read, or part of the text might still be in the
    // writer's buffer.
    ASSERT_TRUE(writer.Close());
    script::ReadLua reader;
    ASSERT_TRUE(reader.Open("prop.lua"));
    ASSERT_TRUE(reader.PushTable("P"));
    std::string group;
    reader.GetString("Group", group, "");
    EXPECT_EQ(group, "window");
    // "Group" leads the table, ahead of the common keys.
    std::string text;
    {
        FILE* file = std::fopen(dir.File("prop.lua").c_str(), "r");
        ASSERT_NE(file, nullptr);
        char buffer[512] = {};
        // Reads one byte less than the buffer holds; the length comes from fread, so no terminator
        // is needed.
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, file));
        std::fclose(file);
    }
    EXPECT_LT(text.find("Group"), text.find("Type"));
}

// A pack of made-up animations and records whose states name a PropAnim.
class HSTPropAnimTest : public HSTWorldTest {
protected:
    // The three records cover the cases of a "dirty" state: "basin" has a picture for it, "lamp"
    // has just its base picture, and "ghost" has neither. The tables and the cache are ready
    // before a test adds its first prop.
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        WriteData(hst::HSTPropData::kFile, R"(Props = {
  { Name = "basin", States = "clean,dirty", BaseAnim = "basin" },
  { Name = "lamp", States = "clean,dirty", BaseAnim = "lamp", IsFlipped = true },
  { Name = "ghost", States = "clean,dirty", BaseAnim = "ghost_only_told_once" },
})");
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile,
                  R"(PropStates = { { Name = "clean" }, { Name = "dirty", PropAnim = "dirty" } })");
        hst::HSTPropStateData::Instance().Load();
        bones::VAnimFile* file = vanimtest::PackInMemory({MakeQuadPose("basin", {{"bowl", 0.0f}}),
                                                          MakeQuadPose("basin_dirty", {{"foam", 0.0f}}),
                                                          MakeQuadPose("lamp", {{"shade", 0.0f}})});
        ASSERT_NE(file, nullptr);
        vanims_.AddFile(file);
        bones::VAnimCache::Install(&vanims_);
        // Props look for their render group on load: none here, and no missing file either.
        WriteData(hst::HSTRenderGroupData::kFile, "RenderGroups = {}");
        hst::HSTRenderGroupData::Instance().Load();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The cache is a member of the fixture, so the global pointer must not outlast it.
        bones::VAnimCache::Install(nullptr);
        WriteData(hst::HSTPropStateData::kFile, "PropStates = {}");
        hst::HSTPropStateData::Instance().Load();
        HSTWorldTest::TearDown();
    }
    // Gives a missing animation a readable name, so a failed comparison prints text and does not
    // follow a null pointer.
    static std::string AnimName(const HSTProp* prop)
    {
        return prop->GetAnimation() ? prop->GetAnimation()->animationName : std::string("(none)");
    }

    bones::VAnimCache vanims_{bones::VAnimCache::NoPack{}};
};

// The name is BaseAnim plus "_" plus the state's PropAnim: "basin" in "dirty" looks for
// "basin_dirty". A state without PropAnim uses BaseAnim alone, and so does one whose combined name
// is not in the pack.
TEST_F(HSTPropAnimTest, StateAnimationIsBaseAnimWithSuffixElseBaseAnimAlone)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    HSTProp* lamp = AddProp("lamp", 3, 2);
    ASSERT_NE(basin, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(AnimName(basin), "basin");
    basin->SetState("dirty", 0);
    EXPECT_EQ(AnimName(basin), "basin_dirty");
    // No "lamp_dirty": the record's own animation stays, and that is no fault of the data.
    lamp->SetState("dirty", 0);
    EXPECT_EQ(AnimName(lamp), "lamp");
    basin->SetState("clean", 0);
    EXPECT_EQ(AnimName(basin), "basin");
    // The absent "lamp_dirty" must stay out of the log, because falling back to the base picture
    // is an ordinary case.
    EXPECT_TRUE(NoComplaints()) << testsupport::LogCapture::Text();
}

// Search order for a prop that took another's place: its own name with the suffix, then the
// replaced prop's name with the suffix, then its own base name. "lamp" in "dirty" finds no
// "lamp_dirty" and so shows "basin_dirty".
TEST_F(HSTPropAnimTest, AReplacementShowsTheReplacedPropsStatePicturesWhenItHasNone)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    HSTProp* lamp = AddProp("lamp", 3, 2);
    // Hands over more than the position: the target also takes on the source's identity, which the
    // name lookup uses later.
    basin->CopyPositionTo(*lamp);
    EXPECT_EQ(lamp->GetIdentityName().GetName(), "basin");
    lamp->SetState("dirty", false);
    EXPECT_EQ(AnimName(lamp), "basin_dirty");
    // Its own Init keeps the identity while its grant item stays the same.
    ASSERT_TRUE(lamp->Init("lamp"));
    EXPECT_EQ(lamp->GetIdentityBaseAnim(), "basin");
    lamp->SetState("dirty", false);
    EXPECT_EQ(AnimName(lamp), "basin_dirty");
    // Its own picture without a state suffix.
    lamp->SetState("clean", false);
    // "clean" has no suffix, so the lamp's own picture is found first and the basin's is not
    // needed.
    EXPECT_EQ(AnimName(lamp), "lamp");
}

TEST_F(HSTPropAnimTest, AnAnimationOverrideHidesTheStatesPictureUntilInitClearsIt)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    // Takes effect at once, while the state is still "clean", and uses the same suffix rule as a
    // state's PropAnim.
    basin->SetAnimOverride("dirty");
    EXPECT_EQ(AnimName(basin), "basin_dirty");
    basin->SetState("dirty", false);
    basin->SetState("clean", false);
    // Two state changes have passed, and neither brought its own picture back. The override is
    // stored on the prop, not in the state, and Init is what removes it.
    EXPECT_EQ(AnimName(basin), "basin_dirty");
    ASSERT_TRUE(basin->Init("basin"));
    EXPECT_EQ(AnimName(basin), "basin");
}

// When the picture ends, the running action is ended, the waiting ones are deleted unstarted, and
// the OnAnimationComplete list takes their place. Were later loops handled as well, "done" would
// be started again each time.
TEST_F(HSTPropAnimTest, TheEndOfTheAnimationDropsTheQueueForItsListOnce)
{
    // This fixture does not derive from the script one, so the traced actions have to be
    // registered here.
    hst::HSTPropAction::Register("t_step", &MakeTraceStep);
    hst::HSTPropAction::Register("t_hold", &MakeTraceHold);
    WriteData(hst::HSTPropStateData::kFile, R"(PropStates = {
        { Name = "clean", OnAnimationComplete = "t_step[done]" }, { Name = "dirty", PropAnim = "dirty" } })");
    // Reloaded before AddProp, so the prop enters a "clean" state that already has its completion
    // list.
    hst::HSTPropStateData::Instance().Load();
    HSTProp* basin = AddProp("basin", 2, 2);
    ASSERT_NE(basin->GetAnimation(), nullptr);
    // "run" holds the queue until something ends it from outside, so "next" can be reached by no
    // other way than the end of "run".
    basin->AddActions("t_hold[run], t_step[next]", basin, false, "");
    ActionTrace().clear();
    // The looping picture ends every half second; only its first end is handled.
    for (int i = 0; i < 30; ++i) basin->Tick(0.1f);
    const std::vector<std::string>& trace = ActionTrace();
    // Counts whole lines in the shared trace; an exact number catches a repeat that a plain search
    // would miss.
    const auto count = [&trace](const std::string& line) { return std::count(trace.begin(), trace.end(), line); };
    EXPECT_EQ(count("prop start run"), 1);
    EXPECT_EQ(count("prop end run"), 1);
    EXPECT_EQ(count("prop delete next"), 1);
    // "next" was deleted without having started, so dropping an action from the queue does not run
    // it.
    EXPECT_EQ(count("prop start next"), 0);
    EXPECT_EQ(count("prop start done"), 1);
    EXPECT_EQ(count("prop end done"), 1);
}

// Two props and a change of state ask for the same absent animation, yet the message appears once.
// It names the base animation; the absent name with the suffix is not reported.
TEST_F(HSTPropAnimTest, AMissingAnimationIsLoggedOncePerName)
{
    HSTProp* first = AddProp("ghost", 1, 1);
    HSTProp* second = AddProp("ghost", 2, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetState("dirty", 0);
    second->SetState("clean", 0);
    EXPECT_EQ(first->GetAnimation(), nullptr);
    // The count depends on this name not having been reported before, so no other test in the file
    // places a "ghost".
    EXPECT_EQ(CountLogged("no vertex animation ghost_only_told_once"), 1u) << testsupport::LogCapture::Text();
    EXPECT_TRUE(Logged("[MSG_BADDATA]"));
    EXPECT_FALSE(Logged("ghost_only_told_once_dirty"));
}

TEST_F(HSTPropAnimTest, PictureStandsOnTheBottomCentreOfItsTileAndFollowsIsFlipped)
{
    HSTProp* basin = AddProp("basin", 4, 6);
    HSTProp* lamp = AddProp("lamp", 5, 6);
    // The picture's position and mirroring are compared after a render, here with no camera offset
    // and zoom 1, so screen and world positions agree.
    for (HSTProp* prop : {basin, lamp}) prop->Render({0.0f, 0.0f}, 1.0f);
    // From the tile's corner, half a width across and a full height down: the middle of the bottom
    // edge, where the picture's foot belongs.
    const math::Vec2 foot = level->GetTileCorner(4, 6) + math::Vec2(level->GetTileWidth() * 0.5f, level->GetTileHeight());
    ASSERT_NE(basin->GetAnimation(), nullptr);
    EXPECT_FLOAT_EQ(basin->GetAnimation()->position.x, foot.x);
    EXPECT_FLOAT_EQ(basin->GetAnimation()->position.y, foot.y);
    EXPECT_FALSE(basin->GetAnimation()->flipped);
    EXPECT_TRUE(lamp->GetAnimation()->flipped);
}

} // namespace
} // namespace hsttest
