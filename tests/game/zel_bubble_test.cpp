// The customer's bubble (animation names, pop, payment pictures, emote time, stage modifiers,
// hit rectangles) and the HUD's combo bubble (its state chain, the frame's fit at the screen's
// edges and the blinking cross).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/zel_autoform_bubble.h"
#include "game/zel_bubble.h"
#include "hst/hst_stage_table.h"
#include "hst/hst_text_fixture.h"
#include "support/test_support.h"
#include "zel_action_world.h"

namespace {

// Both coordinates, with the place of the call in a failure.
#define ExpectVec(v, ex, ey)                     \
    do {                                         \
        const math::Vec2 got = (v);              \
        EXPECT_NEAR(got.x, (ex), 1e-5f) << #v;   \
        EXPECT_NEAR(got.y, (ey), 1e-5f) << #v;   \
    } while (false)

TEST(ZELBubble, TheAnimationFollowsTheItemCountTheSideAndAVariant)
{
    struct Case {
        size_t items;
        bool side;
        bool right;
        const char* variant;
        const char* animation;
    };
    // One and two items have animations of their own, while three share the one for four. A
    // variant takes the place of the count, so two items with "_big" ask for bubble_active_big and
    // not for an x2 name.
    const std::vector<Case> cases = {
        {1, false, false, "", "bubble_active_x1"},
        {2, false, false, "", "bubble_active_x2"},
        {3, false, false, "", "bubble_active_x4"},
        {4, false, false, "", "bubble_active_x4"},
        {1, true, false, "", "bubble_active_x1_left"},
        {1, true, true, "", "bubble_active_x1_right"},
        // More than one item always sits on the right; the drawing mirrors it when it belongs left.
        {2, true, false, "", "bubble_active_x2_right"},
        {2, false, false, "_big", "bubble_active_big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        ZELBubble bubble(nullptr);
        bubble.SetSideMode(c.side, c.right);
        // The parentheses choose the vector constructor that repeats a value, so this is an order
        // of c.items cakes.
        bubble.ShowOrder(std::vector<std::string>(c.items, "item_cake"), true, c.variant);
        EXPECT_EQ(bubble.GetActiveAnimation(), c.animation);
        // The part list holds four item places whatever the order's size.
        EXPECT_EQ(bubble.GetPartNames(), (std::vector<std::string>{"bubble", "item1", "item2", "item3", "item4"}));
    }
    // Without the animation the bubble hides, and says which one it lacked.
    testsupport::ScopedLogCapture log;
    // The same request as the first case above. The name asked for is kept even when the animation
    // is lacking, which is why the cases can compare names without any animation data.
    ZELBubble missing(nullptr);
    missing.ShowOrder({"item_cake"}, true, "");
    EXPECT_TRUE(missing.IsHidden());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Can't set bubble animation bubble_active_x1"));
}

TEST(ZELBubble, ItPopsOpenIntoTheActiveStateAndShrinksFiveTimesFasterShut)
{
    // At the start the bubble is 0.8 wide and 0.6 high. After 0.05 the width has reached 1.0 while
    // the height is only at 0.7, so it opens sideways first. Beside the customer the two starting
    // values change places.
    ExpectVec(ZELBubble::PopScale(0.0f, true, false, false), 0.8f, 0.6f);
    const math::Vec2 early = ZELBubble::PopScale(0.05f, true, false, false);
    EXPECT_FLOAT_EQ(early.x, 1.0f);
    EXPECT_FLOAT_EQ(early.y, 0.7f);
    ExpectVec(ZELBubble::PopScale(1.0f, true, false, false), 1.0f, 1.0f);
    // Beside the customer the bubble grows along the other axis.
    ExpectVec(ZELBubble::PopScale(0.0f, true, false, true), 0.6f, 0.8f);
    // While closing, both axes shrink together by the time given: 1 - 0.25 is 0.75. The call after
    // it asks for no pop, and the scale is 1 at whatever time.
    ExpectVec(ZELBubble::PopScale(0.25f, true, true, false), 0.75f, 0.75f);
    ExpectVec(ZELBubble::PopScale(0.3f, false, false, false), 1.0f, 1.0f);

    ZELBubble bubble(nullptr);
    bubble.ShowOrder({"item_cake"}, true, "");
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateOpening);
    // The ticks add up to 0.45 and then 0.55, on either side of the half second that opening
    // takes.
    bubble.Tick(0.45f);
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateOpening);
    bubble.Tick(0.1f);
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateActive);
    bubble.SetState(hst::HSTBubble::kStateClosing);
    // Closing takes a fifth of the opening time, 0.1 s: at 0.09 it still runs and at 0.11 it is
    // over, and the finished bubble is hidden as well.
    bubble.Tick(0.09f);
    EXPECT_FALSE(bubble.IsFinished());
    bubble.Tick(0.02f);
    EXPECT_TRUE(bubble.IsFinished());
    EXPECT_TRUE(bubble.IsHidden());
}

TEST(ZELBubble, PaymentLevelsPickThePictureAndAnEmoteWithoutTimeStays)
{
    struct Case {
        int32_t level;
        const char* picture;
    };
    // The picture number is one below the level, but not below 1: level 1 and level 2 both give
    // payment1, and level 5 gives payment4.
    for (const Case& c : std::vector<Case>{{1, "payment1"}, {2, "payment1"}, {3, "payment2"}, {5, "payment4"}}) {
        ZELBubble bubble(nullptr);
        bubble.ShowPayment(true, true);
        bubble.SetPaymentLevel(c.level);
        EXPECT_EQ(bubble.GetPaymentLevel(), c.level);
        // Guards the front() that follows, which is undefined on an empty list.
        ASSERT_EQ(bubble.GetImages().size(), 1u);
        EXPECT_EQ(bubble.GetImages().front(), c.picture) << c.level;
    }
    // The patience hearts the group hands its bubble set the payment level.
    ZELBubble paid(nullptr);
    paid.ShowPayment(true, true);
    // Goes through the same rule as SetPaymentLevel: four hearts give payment3.
    paid.SetHearts(4, 10.0f);
    EXPECT_EQ(paid.GetImages().front(), "payment3");

    ZELBubble emote(nullptr);
    // A time of 0 means no limit. The 0.6 s tick takes the bubble through its opening, and a
    // hundred seconds more must not close it.
    emote.ShowEmote("emote_angry", 0, true, true);
    emote.Tick(0.6f);
    ASSERT_EQ(emote.GetState(), hst::HSTBubble::kStateActive);
    for (int i = 0; i < 100; ++i) emote.Tick(1.0f);
    EXPECT_EQ(emote.GetState(), hst::HSTBubble::kStateActive);
    ZELBubble timed(nullptr);
    timed.ShowEmote("emote_happy", 2, true, true);
    timed.Tick(0.6f);
    // 2.1 s is just over the two seconds this emote was given, so it leaves the active state by
    // itself.
    timed.Tick(2.1f);
    EXPECT_EQ(timed.GetState(), hst::HSTBubble::kStateClosing);
}

TEST(ZELBubble, TheHitRectangleEndsAboveTheAnchorAndGrowsWithTheItems)
{
    const math::Vec2 anchor(0.5f, 0.5f);
    struct Case {
        size_t items;  // 0: an emote
        math::Vec2 point;
        bool hit;
    };
    // Moves each point a hair inside or outside an edge, so that float rounding on the edge itself
    // does not decide the case.
    const float e = 1e-5f;
    // With the anchor at 0.5, an order's rectangle ends at 0.45, which is 0.05 above the anchor.
    // Two items widen it from 0.02562 to 0.04246 on the right, and three raise its top from
    // 0.13203 to 0.17203 above the anchor. An emote is as wide as one item but reaches from 0.4 to
    // 0.55, so it also covers the anchor itself.
    const std::vector<Case> cases = {
        {1, {0.5f - 0.02562f + e, 0.5f - 0.13203f + e}, true},
        {1, {0.5f - 0.02562f - e, 0.4f}, false},
        {1, {0.5f, 0.45f - e}, true},
        {1, {0.5f, 0.45f + e}, false},
        {2, {0.5f + 0.04246f - e, 0.4f}, true},
        {2, {0.5f, 0.5f - 0.13203f - e}, false},
        {3, {0.5f, 0.5f - 0.17203f + e}, true},
        {0, {0.5f, 0.55f - e}, true},
        {0, {0.5f, 0.4f - e}, false},
        {0, {0.5f + 0.02562f + e, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        ZELBubble bubble(nullptr);
        if (c.items == 0) {
            bubble.ShowEmote("emote_happy", 0, true, true);
        } else {
            bubble.ShowOrder(std::vector<std::string>(c.items, "item_cake"), true, "");
        }
        // Set by hand because no level places this bubble; the rectangle is measured from this
        // point.
        bubble.anchor = anchor;
        EXPECT_EQ(bubble.HitTest(c.point), c.hit);
    }
}

// A fixture with a level, since the ghost orders come from the logic of the level's stage.
class ZELBubbleStageTest : public zeltest::ZELActionWorldTest {};

TEST_F(ZELBubbleStageTest, GhostOrdersFadeWithinOneToThirtySeconds)
{
    struct Case {
        const char* logic;
        float seconds;
    };
    // The number in brackets is the fading time in seconds, held between 1 and 30: 0.5 becomes 1,
    // 100 becomes 30 and 8 stays as it is.
    for (const Case& c : std::vector<Case>{{"ghost_orders[0.5]", 1.0f}, {"ghost_orders[100]", 30.0f},
                                           {"ghost_orders[8]", 8.0f}}) {
        SCOPED_TRACE(c.logic);
        hst::HSTStageInfo stage;
        stage.Logic = c.logic;
        level->SetStage(&stage);
        // The logic text has to be applied before the bubble is made. The timer is checked
        // straight after construction, with nothing shown or ticked, so the bubble picks the
        // modifier up in its constructor.
        level->ApplyStageLogic();
        ZELBubble bubble(level.get());
        EXPECT_TRUE(bubble.HasGhostOrders());
        EXPECT_FLOAT_EQ(bubble.GetGhostTimer().duration, c.seconds);
        EXPECT_FLOAT_EQ(bubble.GetGhostTimer().remaining, c.seconds);
        // The stage dies with this iteration, so the level must let go of its address first.
        level->SetStage(nullptr);
    }
    hst::HSTStageInfo plain;
    level->SetStage(&plain);
    // The same level still carries ghost_orders[8] from the last case; applying a stage without
    // logic has to clear it.
    level->ApplyStageLogic();
    ZELBubble bubble(level.get());
    EXPECT_FALSE(bubble.HasGhostOrders());
    EXPECT_EQ(bubble.GetItemShader(), nullptr);
    level->SetStage(nullptr);
}

class ZELAutoFormTest : public HSTTextFixture {
protected:
    // Opening needs the dialog style, and the item table turns item names into the sprites shown.
    // Both are written before a test opens its bubble.
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        WriteStyles(R"({ Name = "dialog", SpriteSet = "dlg" })");
        data_.Write(hst::HSTItemData::kFile, R"(Items = {
  { Name = "foam", Sprite = "icon_foam" }, { Name = "oil", Sprite = "icon_oil" },
  { Name = "salt", Sprite = "icon_salt" }, { Name = "spa", Sprite = "icon_spa" } })");
        hst::HSTItemData::Instance().Load();
    }
    void TearDown() override
    {
        // The item table is a single shared instance, so it is reloaded empty to keep these four
        // items out of later tests.
        data_.Write(hst::HSTItemData::kFile, "Items = {}");
        hst::HSTItemData::Instance().Load();
        HSTTextFixture::TearDown();
    }
    // The states the bubble passes through, ticking 0.05 s at a time, until it rests or closes.
    static std::vector<int32_t> Chain(ZELAutoFormBubble& bubble)
    {
        // Begins with the state at the call, so a chain lists the state that was just set as well.
        // After that a state is added when it changes, and -1 stands for closed.
        std::vector<int32_t> seen{bubble.GetState()};
        // A negative remaining time means the bubble rests and will not move on by itself. The
        // limit of 200 ticks, 10 s in all, ends the loop if a chain neither rests nor closes.
        for (int i = 0; i < 200 && !bubble.IsClosed() && bubble.GetTransition().remaining >= 0.0f; ++i) {
            bubble.Tick(0.05f);
            if (bubble.IsClosed()) {
                seen.push_back(-1);
            } else if (bubble.GetState() != seen.back()) {
                seen.push_back(bubble.GetState());
            }
        }
        return seen;
    }
    static num::HashedNameList Items(std::initializer_list<const char*> names)
    {
        num::HashedNameList list;
        for (const char* name : names) list.push_back(num::HashedName(name));
        return list;
    }
};

TEST_F(ZELAutoFormTest, TheStatesChainUntilTheBubbleRestsOrCloses)
{
    ZELAutoFormBubble bubble;
    // Three ways through the states are tried: opening goes 0 to 1 and rests, a further ingredient
    // goes 2, 6 and back to 1, and the finished result goes 5, 7, 8, 3 and closes.
    bubble.Open(Items({"foam"}));
    EXPECT_EQ(bubble.GetImages(), std::vector<std::string>{"icon_foam"});
    EXPECT_TRUE(bubble.GetSlot(0).visible);
    EXPECT_FALSE(bubble.GetSlot(1).visible);
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{0, 1}));

    bubble.SetState(2, Items({"foam", "oil"}));
    EXPECT_TRUE(bubble.GetSlot(1).visible);
    // The new icon fades in from nothing, while the one before it is already there.
    EXPECT_FLOAT_EQ(bubble.GetSlot(1).startAlpha, 0.0f);
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{2, 6, 1}));
    // The newest icon has shrunk into the grid.
    EXPECT_FLOAT_EQ(bubble.GetSlot(1).startScale, 0.5f);

    bubble.SetState(5, Items({"foam", "oil", "spa"}));
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{5, 7, 8, 3, -1}));
    // The ingredients faded out and went invisible; the result stays.
    EXPECT_FALSE(bubble.GetSlot(0).visible);
    EXPECT_TRUE(bubble.GetSlot(2).visible);

    // The first bubble has closed, so the failing mix gets a fresh one. It is run to its rest
    // first, and then goes from 9 straight to 3 without the steps of a result.
    ZELAutoFormBubble failed;
    failed.Open(Items({"foam"}));
    Chain(failed);
    failed.SetState(9, Items({"foam", "salt"}));
    EXPECT_EQ(Chain(failed), (std::vector<int32_t>{9, 3, -1}));
}

TEST_F(ZELAutoFormTest, WithoutTheDialogStyleTheBubbleClosesAtOnce)
{
    // Replaces the styles written by SetUp, so "dialog" no longer exists when the bubble looks for
    // it.
    WriteStyles(R"({ Name = "plain", TextFont = "smallfont" })");
    testsupport::ScopedLogCapture log;
    ZELAutoFormBubble bubble;
    bubble.Open(Items({"foam"}));
    EXPECT_TRUE(bubble.IsClosed());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Dialog style autoform doesn't exist! Can't display autoform bubbles!!"));
}

TEST(ZELAutoFormFit, TheFrameStaysOnTheScreenWithItsTailInside)
{
    struct Case {
        const char* what;
        float tip;
        float levelLeft;
        float left;
        float right;
        float tail;
    };
    // A frame 0.2 wide, side pieces 0.02 wide, a tail 0.04 wide.
    const std::vector<Case> cases = {
        {"centred", 0.5f, 0.0f, 0.4f, 0.6f, 0.5f},
        {"exactly at the right edge", 0.9f, 0.0f, 0.8f, 1.0f, 0.9f},
        {"past the right edge", 0.99f, 0.0f, 0.8f, 1.0f, 0.96f},
        {"left of the level", 0.05f, 0.1f, 0.1f, 0.3f, 0.14f},
        {"tail already inside", 0.15f, 0.1f, 0.1f, 0.3f, 0.15f},
        {"level edge exactly at the frame", 0.2f, 0.1f, 0.1f, 0.3f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZELAutoFormBubble::Fit fit = ZELAutoFormBubble::FitFrame(c.tip, 0.2f, c.levelLeft, 0.02f, 0.02f, 0.04f);
        EXPECT_NEAR(fit.left, c.left, 1e-6f);
        EXPECT_NEAR(fit.right, c.right, 1e-6f);
        EXPECT_NEAR(fit.tailX, c.tail, 1e-6f);
    }
}

TEST_F(ZELAutoFormTest, TheCrossBlinksInTheFirstAndThirdEighthOfASecond)
{
    ZELAutoFormBubble bubble;
    bubble.Open(Items({"foam"}));
    // Lets the opening finish, so that the blink is timed from the moment state 9 is set.
    Chain(bubble);
    bubble.SetState(9, Items({"foam", "salt"}));
    struct Case {
        float at;
        bool shown;
    };
    float elapsed = 0.0f;
    // The changes fall at 0.125, 0.25 and 0.375 s. The samples lie at least 0.005 s away from
    // them, so the small errors of adding up ticks do not matter.
    for (const Case& c : std::vector<Case>{{0.01f, true},
                                           {0.12f, true},
                                           {0.13f, false},
                                           {0.24f, false},
                                           {0.26f, true},
                                           {0.37f, true},
                                           {0.38f, false},
                                           {0.49f, false}}) {
        // The times in the table count from the start of the state, so the bubble is ticked by the
        // difference to the previous one.
        bubble.Tick(c.at - elapsed);
        elapsed = c.at;
        // Whether the cross was drawn is known from the last Render, so a tick without drawing
        // would leave the old answer standing.
        bubble.Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(bubble.WasCrossDrawn(), c.shown) << c.at;
    }
}

} // namespace
