/*
 * Exercises what a prop shows and where: measured render bounds, hit tests, widget and bubble
 * anchors, bounce, glow, highlight, render groups and effects. Each test loads small data tables,
 * places props through AddProp and drives them with Tick and Render. Results are read back from
 * the prop, the log or the calls recorded by a graphics double. The bounds come from a fake pixel
 * read-back, so a test that needs given pixels must set them before it adds the prop. Tables,
 * graphics and animation cache are process-wide, which is why the fixture replaces them in SetUp
 * and clears up in TearDown.
 */
#include "../world/hst_pose_fixture.h"
#include "../world/hst_world_fixture.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_tile.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "ui/sprite_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>
#include <string>

using hst::HSTProp;

namespace hsttest {
namespace {

// Props with pictures: a single quad, two quads with a gap between them, and one record per
// WidgetAnchor the attach tests need.
constexpr const char* kRenderProps = R"(Props = {
  { Name = "basin", States = "clean", BaseAnim = "basin", AccessDir = "DOWN" },
  { Name = "rack", States = "clean", BaseAnim = "rack", UseVAnimCollision = true },
  { Name = "plain", States = "clean", BaseAnim = "rack" },
  { Name = "sign_rb", States = "clean", BaseAnim = "basin" },
  { Name = "sign_lt", States = "clean", BaseAnim = "basin", WidgetAnchor = "LeftTop[LeftTop]" },
  { Name = "sign_cb", States = "clean", BaseAnim = "basin", WidgetAnchor = "center[Bottom]" },
  { Name = "sign_tr", States = "clean", BaseAnim = "basin", WidgetAnchor = "Top[RIGHT]" },
  { Name = "sign_bad", States = "clean", BaseAnim = "basin", WidgetAnchor = "Middle[LeftBottom]" },
  { Name = "sign_badw", States = "clean", BaseAnim = "basin", WidgetAnchor = "Left[Sideways]" },
  { Name = "stool", States = "clean", ActiveLogic = "seat", AccessDir = "DOWN" },
  { Name = "desk", States = "clean", BaseAnim = "basin", ActiveLogic = "table" },
  { Name = "bare", States = "clean" },
  { Name = "bare_up", States = "clean", AccessDir = "UP" },
})";

// World fixture with a 10 by 8 tile grid, recording graphics and two packed animations: "basin"
// with one quad, "rack" with two quads 40 pixels apart from start to start. Records that share an
// animation differ in one setting, so a difference in the result comes from that setting.
class HSTPropRenderTest : public HSTWorldTest {
protected:
    // The order matters: graphics and pictures come first, then the tables and the animation
    // cache, so that the first AddProp in a test finds its record, state and animation. The log is
    // cleared last, so messages from the loading are not mistaken for the test's own.
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        // The cast is valid because the line above has just handed over an object of this very
        // type. Graphics owns it; the fixture borrows the pointer.
        graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        graphics->EnableRenderTargets();
        for (const char* picture : {"bowl.png", "left.png", "right.png"}) graphics->Add(picture, 32, 64);
        ui::SpriteSet::Instance().Clear();
        ui::SpriteSet::Instance().SetLazy(false);
        WriteData(hst::HSTPropData::kFile, kRenderProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, R"(PropStates = { { Name = "clean" } })");
        hst::HSTPropStateData::Instance().Load();
        bones::VAnimFile* file = vanimtest::PackInMemory(
            {MakeQuadPose("basin", {{"bowl", 0.0f}}), MakeQuadPose("rack", {{"left", 0.0f}, {"right", 40.0f}})});
        ASSERT_NE(file, nullptr);
        vanims_.AddFile(file);
        bones::VAnimCache::Install(&vanims_);
        level->CreateTiles(10, 8);
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The installed cache is a member of this fixture and dies with it, so the global pointer
        // has to be taken back first or later tests would look into a destroyed object.
        bones::VAnimCache::Install(nullptr);
        // The state table is shared by the whole process; emptying it keeps this fixture's "clean"
        // record from leaking into other tests.
        WriteData(hst::HSTPropStateData::kFile, "PropStates = {}");
        hst::HSTPropStateData::Instance().Load();
        HSTWorldTest::TearDown();
        Graphics::Destroy();
    }
    // Painted pixels of the off-screen picture: the rectangle from (left, top) to (right,
    // bottom), edges included, in a 64-pixel-wide read-back.
    void PaintReadBack(int left, int top, int right, int bottom)
    {
        // The buffer is 64 by 64 in row order, so pixel (3, 5) is at index 5 * 64 + 3 = 323.
        // Coordinates must stay within 0 to 63. Each call starts again from zeroed pixels, so
        // rectangles from earlier calls do not add up.
        graphics->readBackWidth = 64;
        graphics->readBackPixels.assign(64 * 64, 0u);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) graphics->readBackPixels[y * 64 + x] = 0xFF102030u;
        }
    }
    // Counts measurements: a prop that measures its bounds reads the pixels back once, so an
    // unchanged count proves that the stored bounds were used.
    size_t ReadBacks() const { return graphics->CountCalls("ImageCache::ReadPixels"); }
    // The corner of the picture's box, relative to its anchor: unflipped pictures are mirrored.
    static math::Vec2 Corner(HSTProp& prop)
    {
        // GetBounds answers in the animation's own unmirrored space. Mirroring turns the span lo.x
        // to hi.x into -hi.x to -lo.x, so a box from -10 to 30 has its left edge at -30. The y
        // values are unaffected.
        math::Vec2 lo;
        math::Vec2 hi;
        prop.GetAnimation()->GetBounds(lo, hi);
        return math::Vec2(-hi.x, lo.y);
    }

    // Borrowed from the Graphics singleton; usable from SetUp until Graphics::Destroy in TearDown.
    SpriteTestGraphics* graphics = nullptr;
    // Built without a pack of its own; its content is the one file that SetUp adds.
    bones::VAnimCache vanims_{bones::VAnimCache::NoPack{}};
};

// Checks both the measured values and how often they are measured: once when the prop is added,
// not during 60 frames of Tick and Render, and once more after an invalidation.
TEST_F(HSTPropRenderTest, RenderBoundsComeFromThePaintedPixelsOnceAndNotEveryFrame)
{
    PaintReadBack(3, 5, 10, 20);
    HSTProp* basin = AddProp("basin", 2, 2);
    ASSERT_NE(basin, nullptr);
    ASSERT_NE(basin->GetAnimation(), nullptr);
    // The measurement has already happened inside AddProp, which is why the pixels were painted
    // before it.
    EXPECT_EQ(ReadBacks(), 1u);
    EXPECT_TRUE(basin->AreRenderBoundsValid());
    const math::Vec2 corner = Corner(*basin);
    // A pixel offset becomes screen units by dividing x by 800 and y by 600, then moves to the
    // picture's corner. Painted column 3 gives 3 / 800 = 0.00375 to the right of that corner.
    EXPECT_FLOAT_EQ(basin->GetRenderMin().x, 3.0f / 800.0f + corner.x);
    EXPECT_FLOAT_EQ(basin->GetRenderMin().y, 5.0f / 600.0f + corner.y);
    // The maximum is the last painted pixel itself, column 10 and row 20, not the one after it.
    EXPECT_FLOAT_EQ(basin->GetRenderMax().x, 10.0f / 800.0f + corner.x);
    EXPECT_FLOAT_EQ(basin->GetRenderMax().y, 20.0f / 600.0f + corner.y);

    // A second of play: no read-back at all.
    for (int frame = 0; frame < 60; ++frame) {
        basin->Tick(1.0f / 60.0f);
        basin->Render({0.0f, 0.0f}, 1.0f);
    }
    EXPECT_EQ(ReadBacks(), 1u);
    // Invalidated bounds are measured again on the next tick, once.
    basin->InvalidateRenderBounds();
    basin->Tick(0.016f);
    basin->Tick(0.016f);
    // Two ticks after the invalidation add one read-back, not two: the first measures and marks
    // the bounds valid, the second finds them valid.
    EXPECT_EQ(ReadBacks(), 2u);
}

// The salon is zoomed to fit the window after the day's props were measured, and a prop that
// changes its state is measured again at the new zoom: both must find their picture, or the
// badges and markers that hang on the bounds stand at a different place on each prop.
TEST_F(HSTPropRenderTest, RenderBoundsStayOnThePictureWhateverTheZoomTheyWereMeasuredAt)
{
    // The double hands out the same pixels at both zooms, so the two props must end up with the
    // same offsets from their anchors. A measurement that let the current zoom into the stored
    // bounds would make them differ.
    PaintReadBack(3, 5, 10, 20);
    level->SetZoom(1.0f);
    HSTProp* early = AddProp("basin", 2, 2);
    level->SetZoom(1.5f);
    HSTProp* late = AddProp("basin", 5, 2);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(late, nullptr);
    const math::Vec2 corner = Corner(*early);
    // Goes through both measuring zooms and a third, 0.75, at which neither prop was measured.
    for (const float zoom : {1.0f, 1.5f, 0.75f}) {
        level->SetZoom(zoom);
        for (HSTProp* prop : {early, late}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (prop == early ? ", measured at 1" : ", measured at 1.5"));
            // World position to screen: subtract the camera offset, then scale. It is worked out
            // anew for each zoom because the stored bounds are relative to this anchor.
            const math::Vec2 anchor = (prop->GetAnchor() - level->GetCameraOffset()) * zoom;
            math::Vec2 lo;
            math::Vec2 hi;
            prop->GetBubbleAnchorBounds(lo, hi);
            // The stored offset is scaled when it is asked for. At zoom 1.5 the painted column 3
            // lies 3 / 800 * 1.5 = 0.005625 from the scaled corner.
            EXPECT_FLOAT_EQ(lo.x, anchor.x + (3.0f / 800.0f + corner.x) * zoom);
            EXPECT_FLOAT_EQ(lo.y, anchor.y + (5.0f / 600.0f + corner.y) * zoom);
            EXPECT_FLOAT_EQ(hi.x, anchor.x + (10.0f / 800.0f + corner.x) * zoom);
            EXPECT_FLOAT_EQ(hi.y, anchor.y + (20.0f / 600.0f + corner.y) * zoom);
        }
    }
}

// A read-back without a painted pixel gives no rectangle to measure, so the bounds fall back to
// those of the last drawing. Without a fallback, whatever hangs on the prop would have an empty
// box as its anchor.
TEST_F(HSTPropRenderTest, TransparentPictureTakesItsDrawnBounds)
{
    graphics->readBackWidth = 64;
    graphics->readBackPixels.assign(64 * 64, 0u);
    HSTProp* basin = AddProp("basin", 2, 2);
    // Drawn bounds exist after a Render, so the prop is drawn first and then made to measure
    // again.
    basin->Render({0.0f, 0.0f}, 1.0f);
    basin->InvalidateRenderBounds();
    basin->Tick(0.016f);
    math::Vec2 drawnMin;
    math::Vec2 drawnMax;
    basin->GetAnimation()->GetDrawnBounds(drawnMin, drawnMax);
    // Guards the comparison below: two empty rectangles would be equal and prove nothing.
    ASSERT_GT(drawnMax.x, drawnMin.x);
    math::Vec2 lo;
    math::Vec2 hi;
    basin->GetBubbleAnchorBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, drawnMin.x);
    EXPECT_FLOAT_EQ(lo.y, drawnMin.y);
    EXPECT_FLOAT_EQ(hi.x, drawnMax.x);
    EXPECT_FLOAT_EQ(hi.y, drawnMax.y);
}

TEST_F(HSTPropRenderTest, WithoutRenderTargetsThePictureBoxStandsInAndIsNotAskedAgain)
{
    // Has to come before AddProp, which takes the first measurement.
    graphics->DeleteImageCachePool();
    HSTProp* basin = AddProp("basin", 2, 2);
    EXPECT_TRUE(Logged("Could not create ImageCache to calculate render min, max!"));
    testsupport::LogCapture::Clear();
    basin->Tick(0.016f);
    // The fallback counts as a valid result. If it did not, the failed attempt and its log line
    // would come back on each tick.
    EXPECT_FALSE(Logged("Could not create ImageCache"));
    math::Vec2 lo;
    math::Vec2 hi;
    basin->GetAnimation()->GetBounds(lo, hi);
    // The animation's box is mirrored here too: the left edge is -hi.x and the right edge is
    // -lo.x.
    EXPECT_FLOAT_EQ(basin->GetRenderMin().x, -hi.x);
    EXPECT_FLOAT_EQ(basin->GetRenderMax().x, -lo.x);
    EXPECT_FLOAT_EQ(basin->GetRenderMax().y, hi.y);
}

// "rack" and "plain" show the same animation and differ in UseVAnimCollision. With it a point must
// lie in one of the parts; without it the measured box is enough, and that spans the gap.
TEST_F(HSTPropRenderTest, VAnimCollisionHitsPaintedPartsOnlyAndTheBoxHitsTheGapToo)
{
    // Two 20-pixel quads with 20 pixels between them; the read-back paints the whole span.
    PaintReadBack(0, 0, 59, 39);
    HSTProp* rack = AddProp("rack", 2, 2);
    HSTProp* plain = AddProp("plain", 2, 2);
    // Render fills in the parts' drawnBounds, which the test points below are taken from.
    rack->Render({0.0f, 0.0f}, 1.0f);
    plain->Render({0.0f, 0.0f}, 1.0f);
    const bones::VAnimInstance::PartData* left = rack->GetAnimation()->FindPart(num::HashedName("left"));
    const bones::VAnimInstance::PartData* right = rack->GetAnimation()->FindPart(num::HashedName("right"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Unflipped pictures are mirrored: take the parts in screen order.
    if (left->drawnBounds[0] > right->drawnBounds[0]) std::swap(left, right);
    // drawnBounds holds left, top, right, bottom. The height is the middle of one part, so x alone
    // decides between hit and miss.
    const float y = (left->drawnBounds[1] + left->drawnBounds[3]) * 0.5f;
    const float gapX = (left->drawnBounds[2] + right->drawnBounds[0]) * 0.5f;
    // Makes sure that the gap point really lies between the parts; with touching parts the "gap"
    // row would test nothing.
    ASSERT_LT(left->drawnBounds[2], gapX);
    ASSERT_LT(gapX, right->drawnBounds[0]);
    struct Case {
        const char* where;
        float x;
        bool rackHit;
    };
    const Case cases[] = {
        {"first part", (left->drawnBounds[0] + left->drawnBounds[2]) * 0.5f, true},
        {"first part's edge", left->drawnBounds[2], true},
        {"gap", gapX, false},
        {"second part", (right->drawnBounds[0] + right->drawnBounds[2]) * 0.5f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rack->ContainsPoint({c.x, y}), c.rackHit) << c.where;
        EXPECT_TRUE(plain->ContainsPoint({c.x, y})) << c.where;
    }
}

// WidgetAnchor reads as prop point[widget point]: the named point of the widget is laid on the
// named point of the prop. Letter case is ignored, as "center" and "RIGHT" show. A missing anchor,
// or an unknown word in either half, falls back to the right bottom for that half alone.
TEST_F(HSTPropRenderTest, WidgetAttachPositionByWidgetAnchor)
{
    PaintReadBack(8, 4, 39, 35);
    const math::Vec2 w(0.1f, 0.05f);
    struct Case {
        const char* record;
        float propX, propY;      // share of the prop's rectangle
        float widgetX, widgetY;  // share of the widget taken off
        const char* logged;
    };
    // Shares run from 0 (left or top) to 1 (right or bottom), and a word that names one axis
    // leaves the other at 0.5. "Top[RIGHT]" is the prop's (0.5, 0) and the widget's (1, 0.5), so
    // the 0.1 by 0.05 widget starts 0.1 left of the prop's middle and 0.025 above its top.
    const Case cases[] = {
        {"sign_rb", 1.0f, 1.0f, 1.0f, 1.0f, nullptr},
        {"sign_lt", 0.0f, 0.0f, 0.0f, 0.0f, nullptr},
        {"sign_cb", 0.5f, 0.5f, 0.5f, 1.0f, nullptr},
        {"sign_tr", 0.5f, 0.0f, 1.0f, 0.5f, nullptr},
        {"sign_bad", 1.0f, 1.0f, 0.0f, 1.0f, "Invalid prop attach point for prop sign_bad: Middle"},
        {"sign_badw", 0.0f, 0.5f, 1.0f, 1.0f, "Invalid widget attach point for prop sign_badw: Sideways"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture::Clear();
        HSTProp* sign = AddProp(c.record, 3, 3);
        ASSERT_NE(sign, nullptr) << c.record;
        math::Vec2 lo;
        math::Vec2 hi;
        sign->GetBubbleAnchorBounds(lo, hi);
        ASSERT_GT(hi.x, lo.x);
        const math::Vec2 at = sign->GetWidgetAttachPosition(w);
        // Start at the prop's low corner, go the prop's share of its size, then step back by the
        // widget's share of its own size to reach the widget's top left.
        EXPECT_FLOAT_EQ(at.x, lo.x + (hi.x - lo.x) * c.propX - w.x * c.widgetX) << c.record;
        EXPECT_FLOAT_EQ(at.y, lo.y + (hi.y - lo.y) * c.propY - w.y * c.widgetY) << c.record;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.record;
        }
    }
}

TEST_F(HSTPropRenderTest, AccessTileWalksToTheFirstWalkableTileAndStopsAtTheGridsEdge)
{
    // Two different obstacles in column 4: a blocked tile in row 3 and a tile with walk cost zero
    // in row 4. The search has to pass over both.
    level->GetTile(4, 3)->SetBlocked(true);
    level->GetTile(4, 4)->SetWalkCost(0.0f);
    struct Case {
        const char* record;
        int32_t x, y;
        int32_t accessX, accessY;
        bool logged;
    };
    // The search starts one tile from the prop in AccessDir. From (4, 2) downwards it skips rows 3
    // and 4 and stops at row 5. The grid's last row is 7, so from (5, 7) the next step leaves it;
    // the prop's own tile is answered and a message logged.
    const Case cases[] = {
        {"stool", 1, 1, 1, 2, false},
        {"stool", 4, 2, 4, 5, false},  // past a blocked tile and one that costs nothing to walk
        {"stool", 5, 7, 5, 7, true},   // the last row: the last tile inside the grid
        {"stool", 4, 6, 4, 7, false},
        {"bare_up", 2, 0, 2, 0, true},
        {"bare", 3, 3, 3, 3, false},  // no AccessDir: the prop's own tile
    };
    for (const Case& c : cases) {
        testsupport::LogCapture::Clear();
        HSTProp* prop = AddProp(c.record, c.x, c.y);
        ASSERT_NE(prop, nullptr);
        // -1 is outside the grid, so an output that was not written cannot pass for an answer.
        int32_t x = -1;
        int32_t y = -1;
        prop->GetAccessTile(x, y);
        EXPECT_EQ(x, c.accessX) << c.record << " " << c.x << "," << c.y;
        EXPECT_EQ(y, c.accessY) << c.record << " " << c.x << "," << c.y;
        EXPECT_EQ(Logged("no walkable access tile"), c.logged) << c.record << " " << c.x << "," << c.y;
    }
}

// The bounce lasts 0.25 seconds: 0.075 is progress 0.3 and 0.15 is 0.6. It squashes wide and low
// first, then stretches narrow and tall, and moves the prop's y on the way.
TEST_F(HSTPropRenderTest, BounceSquashesThenRestoresAndARestartKeepsTheFirstRestY)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    const float restY = basin->GetPosition().y;
    basin->StartBounce();
    basin->Tick(0.075f);  // progress 0.3: the widest squash
    EXPECT_NEAR(basin->GetAnimation()->scale.x, 1.2f, 1e-4f);
    EXPECT_NEAR(basin->GetAnimation()->scale.y, 0.8f, 1e-4f);
    EXPECT_NE(basin->GetPosition().y, restY);
    // Restarted mid-way: the timer starts again, the rest y stays the first one.
    basin->StartBounce();
    basin->Tick(0.15f);  // progress 0.6
    // Shows that the restart set the timer back: without it the progress would be (0.075 + 0.15) /
    // 0.25 = 0.9, not 0.6.
    EXPECT_NEAR(basin->GetAnimation()->scale.x, 0.8f, 1e-4f);
    EXPECT_NEAR(basin->GetAnimation()->scale.y, 1.2f, 1e-4f);
    basin->Tick(0.0f);  // a standing frame changes nothing
    EXPECT_TRUE(basin->IsBouncing());
    // 0.15 + 0.11 = 0.26 seconds since the restart, just past the end.
    basin->Tick(0.11f);
    EXPECT_FALSE(basin->IsBouncing());
    // The restart came while the prop was displaced. Had it taken that y as the resting one, the
    // prop would stay shifted after the bounce.
    EXPECT_FLOAT_EQ(basin->GetPosition().y, restY);
    EXPECT_FLOAT_EQ(basin->GetAnimation()->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(basin->GetAnimation()->scale.y, 1.0f);
}

TEST_F(HSTPropRenderTest, GlowRunsOutAndIsIgnoredWhileThePauseHolds)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    basin->SetGlow(true, 0.5f);
    basin->Tick(0.4f);
    EXPECT_TRUE(basin->IsGlowing());
    // 0.4 + 0.2 = 0.6 seconds exceeds the 0.5 that were asked for.
    basin->Tick(0.2f);
    EXPECT_FALSE(basin->IsGlowing());
    // A duration of zero means no time limit, not an immediate end: the glow is still there after
    // 100 seconds.
    basin->SetGlow(true, 0.0f);
    basin->Tick(100.0f);
    EXPECT_TRUE(basin->IsGlowing());
    level->SetPaused(true);
    // During a pause the request is dropped, even one that would switch the glow off.
    basin->SetGlow(false, 0.0f);
    EXPECT_TRUE(basin->IsGlowing());
}

TEST_F(HSTPropRenderTest, UseHighlightDrawsTheAnimationAgainAdditivelyThenRestoresAlphaBlending)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    graphics->ClearCalls();
    basin->Render({0.0f, 0.0f}, 1.0f);
    const size_t plainDraws = graphics->GetCalls().size();
    // A plain render leaves the destination blend untouched; the values collected below therefore
    // come from the highlight pass.
    EXPECT_EQ(graphics->GetRenderMode(gfx::RM_DESTBLEND), -1);

    basin->SetHighlighted(true);
    graphics->ClearCalls();
    basin->Render({0.0f, 0.0f}, 1.0f);
    std::vector<int64_t> destBlends;
    for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
        // Keeps the destination blend changes in call order. The first must switch to additive and
        // the last must switch back, or whatever is drawn afterwards would be added to the screen
        // as well.
        if (call.name == "SetRenderMode" && call.ints.size() == 2 && call.ints[0] == gfx::RM_DESTBLEND) {
            destBlends.push_back(call.ints[1]);
        }
    }
    EXPECT_EQ(destBlends, (std::vector<int64_t>{gfx::BLEND_ONE, gfx::BLEND_INVSRCALPHA}));
    EXPECT_GT(graphics->GetCalls().size(), plainDraws);
    // The parts are white again for the next frame.
    for (const auto& part : basin->GetAnimation()->parts) EXPECT_EQ(part->colour, 0xFFFFFFFFu);
}

// The bubble sits centred on the top edge of the table's bounds. It is raised by 0.15 when the
// table has exactly one seat, that seat is in front of it, and the sitter has reached the seat's
// tile.
TEST_F(HSTPropRenderTest, TableBubbleRisesOnlyWhileItsOneSeatInFrontIsTaken)
{
    PaintReadBack(0, 0, 19, 39);
    HSTProp* desk = AddProp("desk", 3, 3);
    HSTProp* stool = AddProp("stool", 3, 4);
    HSTProp* behind = AddProp("stool", 3, 2);
    hst::HSTTableGroup tables;
    tables.table = desk;
    auto* group = new hst::HSTCustomerGroup(level.get());
    Controller().AddCustomerGroup(group);
    group->SetTableGroup(&tables);
    hst::HSTActor sitter(level.get());
    group->AddMember(&sitter, stool);
    desk->SetBubble(new hst::HSTBubble(level.get()));
    math::Vec2 lo;
    math::Vec2 hi;
    // Taken once: neither the table nor the camera moves, so the same bounds serve as the
    // reference for each case.
    desk->GetBubbleAnchorBounds(lo, hi);

    struct Case {
        const char* what;
        HSTProp* seat;
        int32_t sitterY;  // the stool's seat tile is row 5
        float raise;
    };
    // Each row breaks one condition. A stool's seat tile is one row below it, so the stool in row
    // 4 needs the sitter in row 5. In the last row the sitter is properly seated in row 3, but the
    // stool stands in row 2, behind the table in row 3.
    const Case cases[] = {
        {"seated in front", stool, 5, 0.15f},
        {"still walking", stool, 4, 0.0f},
        {"seat behind the table", behind, 3, 0.0f},
    };
    for (const Case& c : cases) {
        tables.seats = {c.seat};
        sitter.SetTile(3, c.sitterY);
        desk->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_FLOAT_EQ(desk->GetBubble()->anchor.x, (lo.x + hi.x) * 0.5f) << c.what;
        EXPECT_NEAR(desk->GetBubble()->anchor.y, lo.y - c.raise, 1e-5f) << c.what;
    }
    // Two seats: no raise.
    tables.seats = {stool, behind};
    // The sitter is back on the front stool, so the second seat is the one thing that stops the
    // raise.
    sitter.SetTile(3, 5);
    desk->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(desk->GetBubble()->anchor.y, lo.y, 1e-5f);
    // The group is not deleted here and would keep a pointer to the local table group after the
    // function returns.
    group->SetTableGroup(nullptr);
}

// A prop named as BaseObject gathers the group's children that exist in the level and draws them
// within its own Render. A child that is not there is logged and left out, and a removed child
// must leave the list, since the base keeps plain pointers.
TEST_F(HSTPropRenderTest, RenderGroupBaseDrawsItsMembersRightAfterItselfUntilTheyGo)
{
    WriteData(hst::HSTRenderGroupData::kFile,
              R"(RenderGroups = { { Name = "stand", BaseObject = "basin", ChildObjects = "rack, ghost" } })");
    hst::HSTRenderGroupData::Instance().Load();
    HSTProp* rack = AddProp("rack", 2, 3);
    HSTProp* basin = AddProp("basin", 2, 2);
    HSTProp* stool = AddProp("plain", 4, 2);
    testsupport::LogCapture::Clear();
    // Members are looked up by this call, so it has to come after all the props are in the level.
    basin->InitializeSortOffset();
    stool->InitializeSortOffset();
    EXPECT_EQ(basin->GetRenderGroupMembers(), (std::vector<hst::HSTObj*>{rack}));
    EXPECT_TRUE(stool->GetRenderGroupMembers().empty());
    EXPECT_TRUE(rack->GetExtraFlag());
    EXPECT_TRUE(Logged("RenderGroup stand -> rackfound"));
    EXPECT_TRUE(Logged("RenderGroup stand -> ghost not found"));

    // The basin's one quad, then the rack's two.
    graphics->ClearCalls();
    basin->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics->CountCalls("DrawIndexVertex2D"), 3u);
    level->RemoveObject(rack);
    // The removal is followed by a level tick before the list is checked; a step of zero is
    // enough.
    level->Tick(0.0f);
    EXPECT_TRUE(basin->GetRenderGroupMembers().empty());
    WriteData(hst::HSTRenderGroupData::kFile, "RenderGroups = {}");
    hst::HSTRenderGroupData::Instance().Load();
}

// An effect that runs until stopped and writes its drawing into the recording.
class PropDrawPart : public vfx::SFXType {
public:
    using SFXType::SFXType;
    // Does nothing, so the effect does not end by itself and stays until StopFX or StopAllFX.
    void Update(float) override {}
    void Render(const math::Vec2&, float) override
    {
        // Leaves an "fx" entry among the recorded drawing calls, which makes its place before or
        // after the picture visible.
        static_cast<RecordingGraphics*>(Graphics::GetInstance())->Record("fx").text = GetInfo()->name.GetName();
    }
};

TEST_F(HSTPropRenderTest, CustomLayerEffectsDrawBelowAndAboveThePictureAndStopByName)
{
    // The type must be registered before its effects are played, because their records name it.
    vfx::VFXSystemFactory::Instance().Register("PDRAWPART", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* {
        return new PropDrawPart(info, scale);
    });
    WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = {
    { Name = "under", Type = "PDRAWPART", Layer = "CUSTOM_BELOW" },
    { Name = "over", Type = "PDRAWPART", Layer = "CUSTOM" },
    { Name = "plain", Type = "PDRAWPART" },
})");
    vfx::VFXSystemData::Instance().LoadData();
    vfx::VFXSystem::Instance().Reset();
    HSTProp* basin = AddProp("basin", 2, 2);
    // "over" is played before "under" on purpose: the drawing order has to come from the layer,
    // not from the order of the calls.
    basin->PlayFX("over", {0.0f, 0.0f});
    basin->PlayFX("under", {0.0f, 0.0f});
    basin->PlayFX("plain", {0.0f, 0.0f});
    graphics->ClearCalls();
    basin->Render({0.0f, 0.0f}, 1.0f);
    std::string order;
    for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
        if (call.name == "fx") order += call.text + " ";
        // The basin has a single quad, so its picture shows up as one entry.
        if (call.name == "DrawIndexVertex2D") order += "picture ";
    }
    // Effects off the custom layers are the effect system's to draw.
    EXPECT_EQ(order, "under picture over ");

    basin->StopFX("UNDER");
    // The check follows a tick of the effect system and one of the prop, which gives a stopped
    // effect the chance to leave the prop's list. StopFX also matched "under" in another letter
    // case.
    vfx::VFXSystem::Instance().Tick(0.016f);
    basin->Tick(0.016f);
    std::string playing;
    for (const num::HashedName& name : basin->GetPlayingFX()) playing += name.GetName() + " ";
    EXPECT_EQ(playing, "over plain ");
    basin->StopAllFX();
    EXPECT_TRUE(basin->GetPlayingFX().empty());
    vfx::VFXSystem::Instance().Reset();
}

TEST_F(HSTPropRenderTest, UnknownEffectIsReportedAndNotKept)
{
    HSTProp* basin = AddProp("basin", 2, 2);
    basin->PlayFX("no_such_fx", {0.0f, 0.0f});
    EXPECT_TRUE(Logged("Prop basin called for FX: no_such_fx which doesn't exist"));
    EXPECT_TRUE(basin->GetPlayingFX().empty());
    // Nothing is playing at this point; both calls just have to return.
    basin->StopFX("");
    basin->StopAllFX();
}

} // namespace
} // namespace hsttest
