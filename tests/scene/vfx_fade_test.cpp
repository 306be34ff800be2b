// Screen fades: every registered name at its first frame, early on and at its last frame, the
// worked midway examples, the tile drawing rules (window against carried pieces, the texture
// rectangle), names in any case and counts below 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "core/random.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "scene/vfx/vfx_fade.h"

namespace {

// Width and height differ, so a piece that mixed up its axes would land at the wrong unit
// coordinate. DrawAt divides by these two values, which must match the size given to
// gfx::SetScreenSize in SetUp.
constexpr float kFadeScreenW = 1000.0f;
constexpr float kFadeScreenH = 500.0f;

// A drawn quad in unit-square terms of a picture drawn over the whole screen.
struct FadeQuad {
    // The limits start inside out, so the first vertex replaces all of them. A call without
    // vertices would leave x0 greater than x1.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    std::vector<uint32_t> alphas;  // per vertex
};

class FadeTest : public ::testing::Test {
protected:
    // Global state is reset before the screen size is set, because a later reset could undo it.
    // The static_cast holds only because the instance created just before is a RecordingGraphics.
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(static_cast<uint32_t>(kFadeScreenW), static_cast<uint32_t>(kFadeScreenH));
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics_ = static_cast<RecordingGraphics*>(Graphics::GetInstance());
        // Restarts the random sequence for each test, so shuffles and random picks do not depend
        // on which tests ran before.
        num::SeedRand15(7);
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // Takes ownership of the raw pointer from the factory. An unknown name gives null, so callers
    // check the result before they dereference it. The default counts are the ones the expected
    // values in kFadeRows are worked out for.
    static std::unique_ptr<vfx::Fade> Make(const std::string& name, int columns = 8, int rows = 6)
    {
        return std::unique_ptr<vfx::Fade>(vfx::FadeFactory::Instance().Create(name, columns, rows));
    }

    // Draws the fade over the whole screen and gives its quads.
    std::vector<FadeQuad> DrawAt(vfx::Fade& fade, float progress, const math::Vec2& uvMax = {1.0f, 1.0f})
    {
        // Without this, FindAll would also return the quads of earlier draws, and the piece counts
        // would grow with each call in a test.
        graphics_->ClearCalls();
        fade.Render(progress, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, uvMax);
        std::vector<FadeQuad> quads;
        for (const RecordingGraphics::Call* call : graphics_->FindAll("DrawVertex2D")) {
            // A call with fewer than two integers yields -1 and fails the comparison instead of
            // reading past the end of the vector.
            EXPECT_EQ(call->ints.size() >= 2 ? call->ints[1] : -1, gfx::PRIM_TRIANGLELIST);
            FadeQuad q;
            for (const Vertex2D& v : call->vertices) {
                q.x0 = std::min(q.x0, v.x / kFadeScreenW);
                q.y0 = std::min(q.y0, v.y / kFadeScreenH);
                q.x1 = std::max(q.x1, v.x / kFadeScreenW);
                q.y1 = std::max(q.y1, v.y / kFadeScreenH);
                q.u0 = std::min(q.u0, v.u);
                q.v0 = std::min(q.v0, v.v);
                q.u1 = std::max(q.u1, v.u);
                q.v1 = std::max(q.v1, v.v);
                // Alpha is the top byte of the packed colour: 0x7FFFFFFF gives 127. The values
                // keep the order of the call's vertices.
                q.alphas.push_back(v.color >> 24);
            }
            quads.push_back(q);
        }
        return quads;
    }

    // Borrowed from the Graphics singleton, so it must not be used once TearDown has destroyed the
    // instance.
    RecordingGraphics* graphics_ = nullptr;
};

// Real centres lie between 0 and 1, so -1 cannot clash with one. The exact float comparison works
// because the value is copied into the table and not computed.
constexpr float kAny = -1.0f;  // a coordinate the shuffle decides

// The expected centre is that of the box around all drawn pieces together, not of a single piece.
// BoxRight, for example, draws the six boxes of the first column, whose common box is centred at
// 1/16 across and 0.5 down.
struct FadeRow {
    const char* name;
    int earlyCount;  // pieces drawn at progress 0.05
    float earlyX;    // centre of what they cover then
    float earlyY;
    int lastCount;   // pieces drawn at progress 1
};

// With 8 columns and 6 rows: strips are 1/8 wide, bands 1/6 high, boxes 1/8 x 1/6.
const FadeRow kFadeRows[] = {
    {"Alpha", 1, 0.5f, 0.5f, 1},
    {"Zoom", 1, 0.5f, 0.5f, 1},
    {"SlideRight", 1, 0.05f, 0.5f, 1},
    {"SlideLeft", 1, 0.95f, 0.5f, 1},
    {"SlideDown", 1, 0.5f, 0.05f, 1},
    {"SlideUp", 1, 0.5f, 0.95f, 1},
    {"PanRight", 1, 0.05f, 0.5f, 1},
    {"PanLeft", 1, 0.95f, 0.5f, 1},
    {"PanDown", 1, 0.5f, 0.05f, 1},
    {"PanUp", 1, 0.5f, 0.95f, 1},
    {"CurtainRight", 1, 1.0f / 16, 0.5f, 8},
    {"CurtainLeft", 1, 15.0f / 16, 0.5f, 8},
    {"CurtainDown", 1, 0.5f, 1.0f / 12, 6},
    {"CurtainUp", 1, 0.5f, 11.0f / 12, 6},
    {"SliceDownRight", 1, 1.0f / 16, 0.05f, 8},
    {"SliceDownLeft", 1, 15.0f / 16, 0.05f, 8},
    {"SliceDownRandom", 1, kAny, 0.05f, 8},
    {"SliceUpRight", 1, 1.0f / 16, 0.95f, 8},
    {"SliceUpLeft", 1, 15.0f / 16, 0.95f, 8},
    {"SliceUpRandom", 1, kAny, 0.95f, 8},
    {"SliceCrossRight", 1, 1.0f / 16, 0.95f, 8},
    {"SliceCrossLeft", 1, 15.0f / 16, 0.95f, 8},
    {"SliceRightDown", 1, 0.05f, 1.0f / 12, 6},
    {"SliceRightUp", 1, 0.05f, 11.0f / 12, 6},
    {"SliceRightRandom", 1, 0.05f, kAny, 6},
    {"SliceLeftDown", 1, 0.95f, 1.0f / 12, 6},
    {"SliceLeftUp", 1, 0.95f, 11.0f / 12, 6},
    {"SliceLeftRandom", 1, 0.95f, kAny, 6},
    {"SliceCrossDown", 1, 0.95f, 1.0f / 12, 6},
    {"SliceCrossUp", 1, 0.95f, 11.0f / 12, 6},
    {"BoxRight", 6, 1.0f / 16, 0.5f, 48},
    {"BoxLeft", 6, 15.0f / 16, 0.5f, 48},
    {"BoxDown", 8, 0.5f, 1.0f / 12, 48},
    {"BoxUp", 8, 0.5f, 11.0f / 12, 48},
    // Shrinking boxes start at 1.9 times their size, cut at the picture's edge.
    {"BoxOutRight", 6, 0.090625f, 0.5f, 48},
    {"BoxOutLeft", 6, 1.0f - 0.090625f, 0.5f, 48},
    {"BoxOutDown", 8, 0.5f, 1.45f / 12, 48},
    {"BoxOutUp", 8, 0.5f, 1.0f - 1.45f / 12, 48},
};

TEST_F(FadeTest, EveryNameFromNothingToThePictureInPlace)
{
    // The table and the registry are both held to kFadeCount, so a new fade needs a row here, a
    // registration and a raised constant together.
    ASSERT_EQ(std::size(kFadeRows), vfx::FadeFactory::kFadeCount);
    EXPECT_EQ(vfx::FadeFactory::Instance().GetRegistry().GetCount(), vfx::FadeFactory::kFadeCount);
    for (const FadeRow& row : kFadeRows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<vfx::Fade> fade = Make(row.name);
        // A failed ASSERT leaves the whole test, so the names after this one are not checked in
        // that run.
        ASSERT_NE(fade, nullptr);
        EXPECT_TRUE(fade->softEdges);

        EXPECT_TRUE(DrawAt(*fade, 0.0f).empty());

        const std::vector<FadeQuad> early = DrawAt(*fade, 0.05f);
        ASSERT_EQ(static_cast<int>(early.size()), row.earlyCount);
        FadeQuad all;
        for (const FadeQuad& q : early) {
            all.x0 = std::min(all.x0, q.x0);
            all.y0 = std::min(all.y0, q.y0);
            all.x1 = std::max(all.x1, q.x1);
            all.y1 = std::max(all.y1, q.y1);
        }
        if (row.earlyX != kAny) {
            // Worked for BoxOutRight: a box 0.125 wide at 1.9 times its size is 0.2375 wide around
            // 0.0625, so it spans -0.05625 to 0.18125. Cut at 0, its centre moves to 0.090625.
            EXPECT_NEAR((all.x0 + all.x1) * 0.5f, row.earlyX, 1e-3f);
        }
        if (row.earlyY != kAny) {
            EXPECT_NEAR((all.y0 + all.y1) * 0.5f, row.earlyY, 1e-3f);
        }

        // At the end every piece is opaque, in place and shows its own part of the picture;
        // the pieces tile the picture exactly.
        const std::vector<FadeQuad> last = DrawAt(*fade, 1.0f);
        ASSERT_EQ(static_cast<int>(last.size()), row.lastCount);
        float area = 0.0f;
        for (const FadeQuad& q : last) {
            // Texture and screen coordinates can be compared directly only because DrawAt's
            // default uvMax of 1, 1 maps the texture onto the unit square.
            EXPECT_NEAR(q.u0, q.x0, 1e-4f);
            EXPECT_NEAR(q.u1, q.x1, 1e-4f);
            EXPECT_NEAR(q.v0, q.y0, 1e-4f);
            EXPECT_NEAR(q.v1, q.y1, 1e-4f);
            for (uint32_t a : q.alphas) EXPECT_EQ(a, 255u);
            area += (q.x1 - q.x0) * (q.y1 - q.y0);
        }
        // With 48 boxes each piece covers 1/48, about 0.021, so a single lost piece is far outside
        // the tolerance.
        EXPECT_NEAR(area, 1.0f, 1e-4f);
    }
}

TEST_F(FadeTest, AlphaFollowsProgressAndStopsAtOne)
{
    std::unique_ptr<vfx::Fade> fade = Make("Alpha");
    const std::vector<FadeQuad> half = DrawAt(*fade, 0.5f);
    ASSERT_EQ(half.size(), 1u);
    // Half of 255 is 127.5, and the expected value is that number cut down, not rounded up.
    // Progress 1.2 below must stop at 255 and must not spill into the neighbouring colour bytes.
    for (uint32_t a : half[0].alphas) EXPECT_EQ(a, 127u);
    const std::vector<FadeQuad> over = DrawAt(*fade, 1.2f);
    ASSERT_EQ(over.size(), 1u);
    for (uint32_t a : over[0].alphas) EXPECT_EQ(a, 255u);
    EXPECT_FLOAT_EQ(over[0].x1, 1.0f);
}

TEST_F(FadeTest, SlideShowsAWindowOntoThePictureAndPanMovesThePicture)
{
    // A texture whose picture fills its top-left half across and quarter down.
    const math::Vec2 uvMax(0.5f, 0.25f);
    // The temporary fade lives until the end of the full statement, and the quads come back by
    // value, so nothing refers to it afterwards. At a quarter of the progress half the width is
    // open, and half of uvMax.x gives u1 = 0.25.
    const std::vector<FadeQuad> slide = DrawAt(*Make("SlideRight"), 0.25f, uvMax);
    ASSERT_EQ(slide.size(), 1u);
    EXPECT_FLOAT_EQ(slide[0].x0, 0.0f);
    EXPECT_FLOAT_EQ(slide[0].x1, 0.5f);
    EXPECT_FLOAT_EQ(slide[0].u0, 0.0f);
    EXPECT_FLOAT_EQ(slide[0].u1, 0.25f);
    EXPECT_FLOAT_EQ(slide[0].v1, 0.25f);

    // Corners top-left, top-right, bottom-right, bottom-left: the entering edge is clear.
    graphics_->ClearCalls();
    // Renders directly because a FadeQuad does not keep the vertex positions that belong to its
    // alphas.
    Make("SlideRight")->Render(0.25f, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f});
    const RecordingGraphics::Call* call = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(call, nullptr);
    for (const Vertex2D& v : call->vertices) {
        // Positions are in pixels here: the left edge lies at 0 and the right edge at 500, so a
        // limit of 1 separates them.
        const bool left = v.x < 1.0f;
        EXPECT_EQ(v.color >> 24, left ? 127u : 0u) << v.x << "," << v.y;
    }

    const std::vector<FadeQuad> pan = DrawAt(*Make("PanRight"), 0.25f, uvMax);
    ASSERT_EQ(pan.size(), 1u);
    EXPECT_FLOAT_EQ(pan[0].x1, 0.5f);
    // The same half of the screen is covered as in the slide, but it shows the right half of the
    // picture, which is 0.25 to 0.5 in this texture.
    EXPECT_FLOAT_EQ(pan[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(pan[0].u1, 0.5f);
}

TEST_F(FadeTest, CurtainStripsOpenOneAfterAnother)
{
    std::unique_ptr<vfx::Fade> fade = Make("CurtainRight", 4, 6);
    const std::vector<FadeQuad> quads = DrawAt(*fade, 0.5f);
    ASSERT_EQ(quads.size(), 3u);  // the fourth is still closed
    // Each strip trails the one before it by a third of its full opening: 1, 2/3, 1/3, and 0 for
    // the fourth, which draws nothing.
    const float widths[] = {0.25f, 0.25f * 2 / 3, 0.25f / 3};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(quads[k].x1 - quads[k].x0, widths[k], 1e-5f);
        // Strips widen from their own middle, so the centres stay at 0.125, 0.375 and 0.625
        // whatever the width.
        EXPECT_NEAR((quads[k].x0 + quads[k].x1) * 0.5f, 0.125f + 0.25f * static_cast<float>(k), 1e-5f);
        EXPECT_NEAR(quads[k].u0, quads[k].x0, 1e-5f);  // a window onto the picture at rest
    }
}

TEST_F(FadeTest, BoxUpRevealsTheBottomRowFirst)
{
    std::unique_ptr<vfx::Fade> fade = Make("boxup", 3, 3);
    const std::vector<FadeQuad> quads = DrawAt(*fade, 0.3f);
    ASSERT_EQ(quads.size(), 6u);  // rows at 0.6 and 0.1 of their size; the top one not yet
    // The middle row's cells start at 1/3 and their boxes are still smaller than the cell, so a
    // box at or above that line could only belong to the top row.
    for (const FadeQuad& q : quads) EXPECT_GT(q.y0, 1.0f / 3);
}

TEST_F(FadeTest, NamesInAnyCaseAndUnknownNames)
{
    std::unique_ptr<vfx::Fade> a = Make("boxup");
    std::unique_ptr<vfx::Fade> b = Make("BoxUp");
    // These pointers only look into the objects; a and b keep ownership and must outlive them.
    auto* fa = dynamic_cast<vfx::BoxSlideFade*>(a.get());
    auto* fb = dynamic_cast<vfx::BoxSlideFade*>(b.get());
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fa->rowOrder, fb->rowOrder);
    EXPECT_EQ(fa->byRows, fb->byRows);
    EXPECT_EQ(fa->shrink, fb->shrink);
    EXPECT_EQ(Make("Nope"), nullptr);
    EXPECT_EQ(Make(""), nullptr);
}

TEST_F(FadeTest, CountsBelowTwoGiveTwo)
{
    for (int count : {-3, 0, 1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(DrawAt(*Make("CurtainRight", count, count), 1.0f).size(), 2u);
        EXPECT_EQ(DrawAt(*Make("CurtainDown", count, count), 1.0f).size(), 2u);
        // Both counts are raised here, giving 2 x 2 boxes, while a curtain uses only the count
        // along its own direction.
        EXPECT_EQ(DrawAt(*Make("BoxOutUp", count, count), 1.0f).size(), 4u);
    }
    EXPECT_EQ(DrawAt(*Make("CurtainRight", 2, 1), 1.0f).size(), 2u);
}

TEST_F(FadeTest, ShuffledPiecesStillCoverEveryPlaceOnce)
{
    for (uint32_t seed : {1u, 2u, 99u}) {
        num::SeedRand15(seed);
        auto fade = Make("SliceRightRandom", 3, 9);
        auto* slices = dynamic_cast<vfx::BaseSliceFade*>(fade.get());
        ASSERT_NE(slices, nullptr);
        std::set<int> places;
        for (const vfx::FadeTile& tile : slices->GetTiles()) {
            // Multiplying by the nine rows turns the position into a row number from 0 to 8, and
            // rounding removes float error. Two pieces on one row would merge in the set and leave
            // fewer than nine entries.
            places.insert(static_cast<int>(std::lround(tile.pos.y * 9.0f)));
            // A strip's place in the shuffled order must not change which part of the picture it
            // shows.
            EXPECT_EQ(tile.uvA.y, tile.pos.y);
        }
        EXPECT_EQ(places.size(), 9u);

        vfx::BoxSlideFade boxes(4, 3, vfx::FADE_ORDER_SHUFFLED, vfx::FADE_ORDER_SHUFFLED, 0, 0);
        std::set<std::pair<long, long>> cells;
        for (const vfx::FadeTile& tile : boxes.GetTiles()) {
            cells.insert({std::lround(tile.pos.x * 4.0f), std::lround(tile.pos.y * 3.0f)});
        }
        EXPECT_EQ(cells.size(), 12u);
    }
}

TEST_F(FadeTest, RandomFadesComeFromTheRegistry)
{
    std::set<std::type_index> kinds;
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<vfx::Fade> fade(vfx::FadeFactory::Instance().CreateRandom(8, 6));
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->columns, 8);
        EXPECT_EQ(fade->rows, 6);
        const vfx::Fade& made = *fade;
        // Fade is polymorphic, so typeid on the reference gives the concrete class. Several names
        // share a class, which is why there are fewer kinds than names.
        kinds.insert(typeid(made));
    }
    EXPECT_EQ(kinds.size(), 7u);  // every concrete kind turns up
}

TEST_F(FadeTest, TilesOutsideTheSquareOrClearDrawNothing)
{
    struct Case {
        const char* what;
        vfx::FadeTile tile;
        bool drawn;
    };
    auto at = [](math::Vec2 pos, math::Vec2 size) {
        vfx::FadeTile t;
        t.pos = pos;
        t.size = size;
        return t;
    };
    vfx::FadeTile corners = at({0.0f, 0.0f}, {1.0f, 1.0f});
    // With singleAlpha off, each of the four corner values counts, so 0.01 at one corner is enough
    // to draw. The copy named clear inherits this setting.
    corners.singleAlpha = false;
    corners.alpha = {0.0f, 0.0f, 0.0f, 0.01f};
    vfx::FadeTile clear = corners;
    // A negative alpha counts as clear, just like 0.
    clear.alpha = {0.0f, -1.0f, 0.0f, 0.0f};
    vfx::FadeTile faint = at({0.0f, 0.0f}, {1.0f, 1.0f});
    faint.alpha[0] = 0.0f;
    faint.alpha[1] = 1.0f;  // only the first counts with one alpha
    // The limits are inclusive: a tile starting exactly at 1.0 is still drawn, while one at 1.01,
    // or one ending at -0.01, is skipped.
    const Case cases[] = {
        {"flat", at({0.0f, 0.0f}, {0.0f, 1.0f}), false},
        {"right of the square", at({1.01f, 0.0f}, {1.0f, 1.0f}), false},
        {"on the right edge", at({1.0f, 0.0f}, {1.0f, 1.0f}), true},
        {"left of the square", at({-1.01f, 0.0f}, {1.0f, 1.0f}), false},
        {"below the square", at({0.0f, 1.01f}, {1.0f, 1.0f}), false},
        {"above the square", at({0.0f, -1.01f}, {1.0f, 1.0f}), false},
        {"one corner visible", corners, true},
        {"all corners clear", clear, false},
        {"single alpha clear", faint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graphics_->ClearCalls();
        // The return value has to agree with what reached the graphics layer, so both are checked
        // against the same flag.
        EXPECT_EQ(c.tile.Draw({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}), c.drawn);
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), c.drawn ? 1u : 0u);
    }
}

TEST_F(FadeTest, ZoomShrinksFromDoubleSizeAndCutsInPositionUnits)
{
    auto fade = Make("Zoom");
    const std::vector<FadeQuad> quads = DrawAt(*fade, 0.5f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x0, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].x1, 1.0f);
    // 1.5 times the size, 0.25 cut at each side of the picture's own coordinates.
    EXPECT_FLOAT_EQ(quads[0].u0, 0.25f);
    // The square spans -0.25 to 1.25, and the overhang of 0.25 is taken off the texture
    // coordinates unscaled. Dividing it by the size of 1.5 would give about 0.167 and 0.833
    // instead.
    EXPECT_FLOAT_EQ(quads[0].u1, 0.75f);
    EXPECT_EQ(quads[0].alphas[0], 127u);
}

}  // namespace
