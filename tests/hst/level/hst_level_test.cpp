// The level's grid, clock and object list: pending additions, removal once an object allows it,
// the drawing passes in draw order, and picking under the mouse.
#include "../world/hst_obj_fixture.h"

#include "core/timer.h"

namespace {

using hst::HSTLevel;
using hst::HSTObj;
using hsttest::TraceObj;

class HSTLevelTest : public hsttest::HSTObjTest {};

// The valid columns are 0 to 65 and the rows 0 to 47. The cases take the two end corners and one
// step beyond each edge, where the answer is a null tile and not a clamped one.
TEST_F(HSTLevelTest, GridHasTilesOnlyInside66By48)
{
    struct Case {
        int32_t x, y;
        bool exists;
    };
    const Case cases[] = {{0, 0, true},    {65, 47, true},  {66, 47, false},
                          {65, 48, false}, {-1, 0, false}, {0, -1, false}};
    for (const Case& c : cases) {
        const hst::HSTTile* tile = level->GetTile(c.x, c.y);
        ASSERT_EQ(tile != nullptr, c.exists) << c.x << "," << c.y;
        if (!tile) continue;
        EXPECT_EQ(tile->GetX(), c.x);
        EXPECT_EQ(tile->GetY(), c.y);
        EXPECT_EQ(tile->GetLevel(), level.get());
        EXPECT_TRUE(tile->IsWalkable());
    }
}

TEST_F(HSTLevelTest, TileIsWalkableWithACostAboveZeroAndNoBlock)
{
    hst::HSTTile* tile = level->GetTile(3, 3);
    // A cost of 0 makes the tile unwalkable without any block, and a block does so whatever the
    // cost. Lifting the block is enough afterwards because the cost of 2.5 was kept.
    tile->SetWalkCost(0.0f);
    EXPECT_FALSE(tile->IsWalkable());
    tile->SetWalkCost(2.5f);
    tile->SetBlocked(true);
    EXPECT_FALSE(tile->IsWalkable());
    tile->SetBlocked(false);
    EXPECT_TRUE(tile->IsWalkable());
}

TEST_F(HSTLevelTest, AnObjectAddedDuringATickWaitsForTheNextAndRemovalWaitsForCanRemove)
{
    TraceObj* first = Add("first");
    TraceObj* added = nullptr;
    // The callback adds its object only once; the later ticks of this test find the pointer set
    // and return early.
    first->onTick = [&](TraceObj&) {
        if (added) return;
        added = new TraceObj(level.get(), &trace, "added");
        level->AddObject(added);
        EXPECT_EQ(level->GetObjects().PendingSize(), 1u);
    };
    level->Tick(0.1f);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->ticks.empty()) << "not ticked in the walk that added it";
    EXPECT_EQ(level->GetObjects().Size(), 2u);
    EXPECT_EQ(level->GetObjects().PendingSize(), 0u);

    // The removal is asked for once and stays pending. While the object refuses, it remains in the
    // list and goes on ticking; the tick after it agrees deletes it without a second request.
    added->canRemove = false;
    level->RemoveObject(added);
    level->SetFocus(added);
    level->Tick(0.1f);
    EXPECT_EQ(level->GetObjects().Size(), 2u) << "kept while it cannot go";
    EXPECT_EQ(added->ticks.size(), 1u);

    added->canRemove = true;
    trace.clear();
    level->Tick(0.1f);
    EXPECT_EQ(level->GetObjects().Size(), 1u);
    EXPECT_EQ(level->GetObjects().At(0), first);
    // The focus was on the deleted object and must be cleared with it, or the level would keep a
    // dangling pointer.
    EXPECT_EQ(level->GetFocus(), nullptr);
    // The object itself is gone, so its deletion can be read only from the trace, which the
    // fixture keeps.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "added:delete"), trace.end());
}

TEST_F(HSTLevelTest, ObjectsTickLastFirstByTheScaledTimeAndSeeNoTimeWhilePaused)
{
    TraceObj* a = Add("a");
    TraceObj* b = Add("b");
    level->SetTimeScale(2.0f);
    level->Tick(0.25f);
    // The list is walked from its end, so the object added last ticks first.
    EXPECT_EQ(trace, (std::vector<std::string>{"b:tick", "a:tick"}));
    ASSERT_EQ(a->ticks.size(), 1u);
    EXPECT_FLOAT_EQ(a->ticks[0], 0.5f);
    level->SetPaused(true);
    level->Tick(0.25f);
    ASSERT_EQ(b->ticks.size(), 2u);
    // A paused level still ticks its objects, but with a time step of 0.
    EXPECT_EQ(b->ticks[1], 0.0f);
}

uint64_t g_levelClockMs = 0;

TEST_F(HSTLevelTest, NowIsLatchedOncePerTick)
{
    // The factor of 0.001 turns the clock's milliseconds into seconds, so the 500 added by each
    // tick is half a second.
    util::Timer::SetClockForTests([] { return g_levelClockMs; }, 0.001);
    g_levelClockMs = 1000;
    const float base = util::Timer::GetTime();
    TraceObj* obj = Add("a");
    float seen = -1.0f;
    obj->onTick = [&](TraceObj&) {
        g_levelClockMs += 500;
        seen = level->GetNow();
    };
    level->Tick(0.1f);
    const float first = level->GetNow();
    EXPECT_FLOAT_EQ(seen, first) << "the clock moving during the tick does not move now";
    // The first tick latched now at 1000 ms, and its object then moved the clock to 1500. This
    // tick latches 1500, giving the difference of 0.5, before the object moves the clock again.
    level->SetPaused(true);
    level->Tick(0.1f);
    EXPECT_NEAR(level->GetNow() - first, 0.5f, 1e-4f) << "latched while paused too";
    EXPECT_GE(first, base);
    // Puts the normal clock back; a later test in the same process would otherwise read the fixed
    // value.
    util::Timer::SetClockForTests(nullptr, 0.0);
}

TEST_F(HSTLevelTest, PassesDrawInDrawOrderAndSkipExtraFlaggedObjects)
{
    TraceObj* front = Add("front", 2.0f);
    Add("back", 1.0f);
    TraceObj* grouped = Add("grouped", 3.0f);
    grouped->SetExtraFlag(true);
    // Depth comes from the tile row at the tick.
    front->SetTile(0, 20);
    level->GetObjects().At(1)->SetTile(0, 10);
    grouped->SetTile(0, 30);
    // Depth is worked out here from rows 10, 20 and 30, so this tick has to come between placing
    // the objects and drawing them.
    level->Tick(0.0f);
    trace.clear();
    level->Render();
    // Each pass runs through all its objects before the next begins. The extra-flagged object
    // takes part only in the shadow pass.
    EXPECT_EQ(trace, (std::vector<std::string>{"back:shadow", "front:shadow", "grouped:shadow", "back:render",
                                               "front:render", "back:overlay", "front:overlay"}));
}

// Three objects of equal depth must keep their list order when sorted; with an unstable sort,
// overlapping ones could swap places between frames.
TEST_F(HSTLevelTest, SortKeepsTheListOrderOfEqualObjects)
{
    Add("one");
    Add("two");
    Add("three");
    level->Tick(0.0f);
    trace.clear();
    level->Render();
    EXPECT_EQ(trace[0], "one:shadow");
    EXPECT_EQ(trace[2], "three:shadow");
}

TEST_F(HSTLevelTest, PickScansFromTheTopmostTakingOnlyStrictlyPreferredObjects)
{
    // Objects by "kind:groups@priority" in list order, the last one drawn on top.
    struct Case {
        std::vector<std::string> objects;
        // Index into the row's objects.
        int picked;
    };
    // In the second row the scan starts at prop@3, moves to the customer, which is preferred to a
    // prop, and stays there since prop@2 is not preferred to a customer. Equal props keep the
    // upper one. In the last row the prop's very high priority wins even against the customer
    // above it.
    const Case cases[] = {
        {{"prop@2", "actor@1"}, 0},
        {{"prop@2", "actor:customer@1", "prop@3"}, 1},
        {{"prop@2", "prop@2"}, 1},
        {{"actor@1", "actor@1", "base@1"}, 2},
        // No ordering: customer over prop, prop over actor, actor over customer. The scan
        // from the top still gives one answer.
        {{"actor:customer@1", "prop@2", "actor@1.5"}, 0},
        {{"actor@1.5", "prop@2", "actor:customer@1"}, 0},
        {{"prop@2798", "actor:customer@1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects.back());
        level->GetObjects().DeleteObjects();
        std::vector<HSTObj*> made;
        for (const std::string& form : c.objects) {
            const size_t at = form.find('@');
            TraceObj* obj = hsttest::MakeKind(level.get(), form.substr(0, at)).release();
            obj->SetClickPriority(std::stof(form.substr(at + 1)));
            // All objects of a row stand on one tile, so each of them contains the picked point
            // and only the preference rules decide.
            obj->SetTile(10, 10);
            level->AddObject(obj);
            made.push_back(obj);
        }
        const math::Vec2 inside = level->GetTileCorner(10, 10) + level->GetTileSize() * 0.5f;
        EXPECT_EQ(level->GetObjectAt(inside), made[static_cast<size_t>(c.picked)]);
    }
}

TEST_F(HSTLevelTest, PickTakesTheScreenPointThroughCameraAndZoom)
{
    TraceObj* obj = Add("a");
    obj->SetTile(10, 10);
    level->SetCameraOffset({0.1f, 0.05f});
    level->SetZoom(2.0f);
    const math::Vec2 world = level->GetTileCorner(10, 10) + level->GetTileSize() * 0.5f;
    // A screen point is the world point less the camera offset, times the zoom. Picking undoes
    // this, so the unconverted world point below lands at half its value plus the offset and
    // misses the object.
    EXPECT_EQ(level->GetObjectAt((world - math::Vec2(0.1f, 0.05f)) * 2.0f), obj);
    EXPECT_EQ(level->GetObjectAt(world), nullptr);
    EXPECT_EQ(level->GetObjectAt({0.99f, 0.99f}), nullptr);
}

} // namespace
