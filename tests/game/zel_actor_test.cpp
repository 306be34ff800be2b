// The salon actor's drawing rules: the patience heart row, the staff bed's draw order by stage,
// cleaners walking home, texture swaps and overrides from the animation-modifier table, anchors
// and the side-facing bubble of seated customers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/zel_bubble.h"
#include "hst/hst_stage_table.h"
#include "zel_action_world.h"

namespace {

// Both coordinates, with the place of the call in a failure.
#define ExpectVec(v, ex, ey)                     \
    do {                                         \
        const math::Vec2 got = (v);              \
        EXPECT_NEAR(got.x, (ex), 1e-5f) << #v;   \
        EXPECT_NEAR(got.y, (ey), 1e-5f) << #v;   \
    } while (false)

// An actor whose every animation exists, so requests take the names asked for.
class AnimatedActor : public zeltest::CountingActor {
public:
    using CountingActor::CountingActor;

protected:
    bool AnimationExists(const std::string&) const override { return true; }
};

// Makes the level build the AnimatedActor above and a real ZELBubble, which is what lets the casts
// to ZELActor and ZELBubble in the tests succeed.
class AnimatedConfig : public zeltest::ActionWorldConfig {
public:
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override { return new AnimatedActor(level); }
    hst::HSTBubble* CreateBubble(hst::HSTLevel* level) override { return new ZELBubble(level); }
};

class ZELActorTest : public zeltest::ZELActionWorldTest {
public:
    // The base sets up the world first, then the animated config takes the instance's place, so it
    // is in force before a test spawns its first actor. The three actors share a rig and differ in
    // their group, which is what the bed and walk-home rules look at.
    void SetUp() override
    {
        ZELActionWorldTest::SetUp();
        hst::HSTConfig::SetInstance(&animated);
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Helper", Groups = "self", BoneRig = "rig1" },
            { Name = "Mop", Groups = "cleaner", BoneRig = "rig1" } })");
        hst::HSTActorData::Instance().Load();
        std::string props = hsttest::CustomerProps("t_counter");
        // The last closing brace ends the whole table, so inserting in front of it adds the two
        // beds as further entries. Appending them to the end of the text would put them outside
        // the table.
        props.insert(props.rfind('}'), "  { Name = \"env5_facilitator_zelbed\", States = \"idle\" },\n  { Name = \"env6_facilitator_zelbed\", States = \"idle\" },\n");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
    }
    // The last served group and the two tables are global and outlive the test. The group pointer
    // is dropped and the tables are reloaded from emptied files before the base takes the world
    // down, so that the next test starts without them.
    void TearDown() override
    {
        g_LastServedGroup = {};
        WriteData(ZELAnimModData::kFile, "AnimationModifiers = {}");
        ZELAnimModData::Get().Load();
        WriteData(ZELAnchorOffsets::kFile, "q = {}");
        ZELAnchorOffsets::Get().Load();
        ZELActionWorldTest::TearDown();
    }
    // Returns null when the spawned object is missing or is not a ZELActor, so callers assert on
    // the result before using it. The tile is set after spawning and therefore does not decide the
    // spawn tile.
    ZELActor* SpawnSalon(const std::string& name, int32_t x, int32_t y)
    {
        auto* actor = dynamic_cast<ZELActor*>(Spawn(name));
        if (actor) actor->SetTile(x, y);
        return actor;
    }

    // A member and not a local of SetUp, because SetInstance is given its address and the config
    // has to stay alive while the test body runs.
    AnimatedConfig animated;
};

TEST_F(ZELActorTest, HeartRowsShowTheLastHeartByWhatIsLeftOfIt)
{
    using H = ZELActor;
    struct Case {
        float left;
        int32_t hearts;
        std::vector<int32_t> sprites;
        uint32_t lastAlpha;
    };
    // The share left times five gives the hearts' worth still held: 0.45 makes 2.25, so two full
    // hearts and a quarter in the third. From a half upwards the last heart shows full (0.5 makes
    // 2.5, 0.1 makes 0.5), from a quarter it shows half, and below that it shows the blinking low
    // one (0.403 makes 2.015).
    const std::vector<Case> cases = {
        // 0.45 of the wait left: the third heart holds a quarter, which already shows half.
        {0.45f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartHalf}, 255},
        {0.5f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartFull}, 255},
        {0.999f, 5, {H::kHeartFull, H::kHeartFull, H::kHeartFull, H::kHeartFull, H::kHeartFull}, 255},
        // Just under a quarter: the low heart, blinking (4h = 0.06, 0.01 into a 0.05 period).
        {0.403f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartLow}, 51},
        {0.09f, 1, {H::kHeartHalf}, 255},
        {0.1f, 1, {H::kHeartFull}, 255},
        {0.0f, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const std::vector<ZELActor::HeartDraw> row = ZELActor::LayoutPatienceHearts(c.left, c.hearts);
        // The sizes must agree before the loop, which indexes both vectors with the same i.
        ASSERT_EQ(row.size(), c.sprites.size());
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].sprite, c.sprites[i]) << i;
            // Five hearts at a pitch of 0.75 widths span 3.75, and half of that is 1.875. The row
            // starts at this left edge whatever its length, so a shorter row loses hearts on the
            // right and does not move to the centre.
            EXPECT_FLOAT_EQ(row[i].offsetWidths, -1.875f + 0.75f * static_cast<float>(i));
        }
        // With no time left the row is empty, and back() on an empty vector is undefined. The
        // tolerance of one step absorbs rounding of the alpha: 0.01 of a 0.05 period is 0.2, and
        // 0.2 of 255 is 51.
        if (!row.empty()) {
            EXPECT_NEAR(static_cast<double>(row.back().alpha), c.lastAlpha, 1.0);
        }
    }
}

TEST_F(ZELActorTest, TheStaffBedDrawsBehindTheSelfActorOnItsStages)
{
    struct Case {
        int32_t index;
        const char* bed;
        int32_t bedX;
        bool raised;
    };
    // The columns are written as if the actor stood on column 10, so 11 is a bed one tile to its
    // right. The raised cases pair a stage with its own bed one or two tiles away. The others
    // break one condition at a time: the wrong bed for the stage, a stage outside the rule, or a
    // bed three tiles away.
    const std::vector<Case> cases = {
        {45, "env5_facilitator_zelbed", 11, true},  {55, "env6_facilitator_zelbed", 11, true},
        {74, "env5_facilitator_zelbed", 11, true},  {41, "env5_facilitator_zelbed", 12, true},
        {51, "env6_facilitator_zelbed", 12, true},  {45, "env6_facilitator_zelbed", 11, false},
        {55, "env5_facilitator_zelbed", 11, false}, {76, "env5_facilitator_zelbed", 11, false},
        {30, "env5_facilitator_zelbed", 11, false}, {45, "env5_facilitator_zelbed", 13, false},
    };
    // Each case in its own stretch of columns, away from the beds of the others.
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.bed + " at " + std::to_string(c.bedX));
        hst::HSTStageInfo stage;
        stage.Index = c.index;
        level->SetStage(&stage);
        // Takes the column from the case's frame into this stretch: with x at 6 and bedX at 11 the
        // bed stands on column 7, one to the right of the actors.
        hst::HSTProp* bed = AddProp(c.bed, x + c.bedX - 10, 28);
        ZELActor* helper = SpawnSalon("Helper", x, 20);
        ZELActor* mop = SpawnSalon("Mop", x, 20);
        x += 6;
        ASSERT_TRUE(helper && mop && bed);
        // A tick of zero seconds is enough to work out the depth, and no time passes that could
        // move the actor.
        helper->Tick(0.0f);
        mop->Tick(0.0f);
        const float tile = level->GetTileHeight();
        // The actor stands on row 20 and the bed on row 28. Ten added rows bring the actor to 30,
        // past the bed, while without them it stays short of it. The raise goes into the depth
        // itself, so the sort offset remains zero.
        EXPECT_FLOAT_EQ(helper->GetDepth(), (20.0f + (c.raised ? 10.0f : 0.0f)) * tile);
        EXPECT_FLOAT_EQ(helper->GetSortOffset(), 0.0f);
        // Only the player's own actor is moved in front.
        EXPECT_FLOAT_EQ(mop->GetDepth(), 20.0f * tile);
        level->RemoveObject(helper);
        level->RemoveObject(mop);
        level->RemoveObject(bed);
        // The stage is a local whose address the level was given, so it is taken back before the
        // iteration ends and the stage is destroyed.
        level->SetStage(nullptr);
    }
}

TEST_F(ZELActorTest, IdleCleanersWalkHomeOnlyWhenBothTileCoordinatesDiffer)
{
    hst::HSTStageInfo stage;
    // Ties the cleaner to waypoint 1, the same one looked up below as home. Spawning takes the
    // spawn tile from it.
    stage.Actors.push_back({num::HashedName("Mop"), 1});
    level->SetStage(&stage);
    const hst::HSTWP* home = level->FindWaypoint(hst::HSTWP::kBasic, 1);
    ASSERT_NE(home, nullptr);
    struct Case {
        int32_t dx;
        int32_t dy;
        bool walks;
    };
    // Offsets from the home tile. Being off in one coordinate alone, by three rows or by two
    // columns, leaves the cleaner where it is; off in both, it sets out.
    for (const Case& c : std::vector<Case>{{0, 0, false}, {0, 3, false}, {2, 0, false}, {2, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        ZELActor* mop = SpawnSalon("Mop", home->GetTileX() + c.dx, home->GetTileY() + c.dy);
        ASSERT_NE(mop, nullptr);
        // The cleaner has already been moved by dx and dy here, so this also checks that SetTile
        // leaves the spawn tile alone.
        EXPECT_EQ(mop->GetSpawnTileX(), home->GetTileX());
        EXPECT_EQ(mop->GetSpawnTileY(), home->GetTileY());
        mop->Tick(0.0f);
        // The walk may already have started or may still be waiting in the queue after the tick,
        // and either counts as walking.
        const bool queued = mop->GetCurrentAction() || !mop->GetQueue().empty();
        EXPECT_EQ(queued, c.walks);
        level->RemoveObject(mop);
    }
    level->SetStage(nullptr);

    // Not listed by the stage: the spawn tile stays (0, 0).
    ZELActor* stray = SpawnSalon("Mop", 3, 3);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->GetSpawnTileX(), 0);
    EXPECT_EQ(stray->GetSpawnTileY(), 0);
}

TEST_F(ZELActorTest, RepeatedTextureKeysApplyInTurnAndOverridesFollowTheNeededItem)
{
    // The chair key stands three times in one list. Repeats are told apart by an underscore added
    // for each earlier one, giving chair, chair_ and chair__, so that a later swap does not
    // replace the one before it.
    WriteData(ZELAnimModData::kFile, R"(AnimationModifiers = {
        { Animation = "work", Modifier = "chair[hair,hair_wet], chair[top,top_cape], chair[legs,legs_up], bread[top,top_crumbs]",
          Override = "cake[work_cake]" },
        { Animation = "work_cake", Modifier = "cake[face,face_cream]", Override = "cake[work]" },
    })");
    ZELAnimModData::Get().Load();
    ZELActor* actor = SpawnSalon("Cust", 5, 5);
    ASSERT_NE(actor, nullptr);

    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true, "chair");
    EXPECT_EQ(actor->GetUtilityProp().GetName(), "chair");
    for (const char* line : {"Add replacement -> chair to hair_wet because of utility prop: chair",
                             "Add replacement -> chair_ to top_cape because of utility prop: chair",
                             "Add replacement -> chair__ to legs_up because of utility prop: chair"}) {
        EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
    }
    // Three chair swaps end at two underscores; a third underscore would mean that an entry was
    // applied once too often.
    EXPECT_FALSE(Logged("chair___")) << Log();

    // The group last served still needs bread and cake: cake (the last) overrides first; the
    // override's own override back to "work" is not followed.
    ZELCustomerGroup* group = SeatGroup(table, {"bread", "cake"});
    // SetAnimation gets no group as an argument; it finds the needed and received items through
    // this global.
    g_LastServedGroup.group = group;
    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true);
    EXPECT_TRUE(Logged("Override animation -> work to work_cake because of item needed: work_cake")) << Log();
    EXPECT_EQ(actor->GetCurrentAnimation().GetName(), "work_cake");
    // This call named no prop, so the chair of the earlier call must be gone and not carried over.
    EXPECT_TRUE(actor->GetUtilityProp().GetName().empty());

    // Nothing needed any more: the last received item's swaps apply.
    group->GetNeeds().clear();
    // With the needs empty, cake no longer overrides and the animation stays "work". Bread is now
    // the last item received, so its swap comes from the same table row.
    group->GetServed() = {"bread"};
    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true);
    EXPECT_TRUE(Logged("Add replacement -> bread to top_crumbs because of item received: bread")) << Log();
    EXPECT_EQ(actor->GetCurrentAnimation().GetName(), "work");
}

TEST_F(ZELActorTest, AnchorsFollowTheAnimationFacingAndPose)
{
    // The two records differ in all their numbers, so a matching anchor tells which record was
    // used. The second one applies to the sitting pose and has no left-facing twin.
    WriteData(ZELAnchorOffsets::kFile, R"(q = {
        { b = { 30, -120 }, h = { 5, -80 }, a = "Cust", d = "frontface" },
        { b = { 40, -90 }, h = { 0, -60 }, a = "Cust", d = "rightface", p = "_sitting" },
    })");
    ZELAnchorOffsets::Get().Load();
    ZELActor* actor = SpawnSalon("Cust", 5, 5);
    ASSERT_NE(actor, nullptr);
    ExpectVec(actor->GetBubbleAnchor(), 30.0f, -120.0f);
    ExpectVec(actor->GetSecondAnchor(), 5.0f, -80.0f);

    // The pose is given without the underscore that the record's "_sitting" carries, and still has
    // to match it.
    actor->SetPoseSuffix("sitting");
    actor->SetAnimation("idle_leftface", true, true);
    // The mirrored record of the right-facing one.
    EXPECT_EQ(actor->GetFacing().GetName(), "leftface");
    // Mirroring flips the sign of x, 40 to -40, and leaves the height of -90 as it is.
    ExpectVec(actor->GetBubbleAnchor(), -40.0f, -90.0f);

    // A facing without a record falls back to the anchors of Init.
    actor->SetAnimation("idle_backface", true, true);
    ExpectVec(actor->GetBubbleAnchor(), 30.0f, -120.0f);

    math::Vec2 node;
    EXPECT_TRUE(actor->GetAttachNodePosition(hst::HSTActorAnim::ATTACH_BUBBLE, hst::HSTActorAnim::ATTACH_TOP, node));
    // Negative y points upwards from the actor, so the node for a bubble has to lie above its
    // origin.
    EXPECT_LT(node.y, 0.0f);
}

TEST_F(ZELActorTest, SeatedCustomersGetTheirBubbleBesideThem)
{
    struct Case {
        const char* pose;
        const char* animation;
        bool side;
        bool right;
    };
    // The pose decides whether the bubble goes beside the customer: sitting and mud do, bed and no
    // pose do not. The facing then picks the side, left for leftface and right for the others
    // tried here.
    const std::vector<Case> cases = {
        {"sitting", "idle_rightface", true, true}, {"sitting", "idle_leftface", true, false},
        {"mud", "idle_frontface", true, true},     {"", "idle_frontface", false, false},
        {"bed", "idle_frontface", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pose) + " " + c.animation);
        ZELActor* actor = SpawnSalon("Cust", 5, 5);
        ASSERT_NE(actor, nullptr);
        // Pose and animation are in place before the bubble is shown, since the side is judged
        // from both.
        actor->SetPoseSuffix(c.pose);
        actor->SetAnimation(c.animation, true, true);
        actor->ShowBubble({"item_cake"});
        auto* bubble = dynamic_cast<ZELBubble*>(actor->GetOrderBubble());
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->IsSideMode(), c.side);
        // Which side is meant has no bearing on a bubble above the customer, so it is checked in
        // side mode alone.
        if (c.side) {
            EXPECT_EQ(bubble->IsRightSide(), c.right);
        }
        level->RemoveObject(actor);
    }
}

} // namespace
