// Vertex grids and the swirl grid: sizes and their limit, the regular layout, drawing as a strip
// or as triangles that keep one winding, the texture rectangle and binding, the swirl's angles,
// timer and failure cases, and the alpha hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "scene/vfx/vfx_swirl_grid.h"
#include "scene/vfx/vfx_vertex_grid.h"
#include "support/test_support.h"

namespace {

using math::Vec2;

constexpr float kGridPi = 3.14159265f;

// A target whose texture holds the picture in its top-left half across and quarter down.
class GridHalfTarget : public ImageCache {
public:
    GridHalfTarget() { SetUVScale(0.5f, 0.25f); }
    bool Create(uint32_t, uint32_t, uint32_t) override { return true; }
    void Clear(uint32_t) override {}
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t stage) override { boundStages.push_back(stage); }
    std::vector<int32_t> boundStages;
};

class VertGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1000, 500);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics_ = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // The angle (degrees, 0..360) by which the vertex turned about the grid's centre.
    static float TurnOf(const vfx::VFXGridVertex& v)
    {
        const float from = std::atan2(v.rest.y - 0.5f, v.rest.x - 0.5f);
        const float to = std::atan2(v.position.y - 0.5f, v.position.x - 0.5f);
        float degrees = (to - from) * 180.0f / kGridPi;
        while (degrees < 0.0f) degrees += 360.0f;
        return degrees;
    }

    RecordingGraphics* graphics_ = nullptr;
};

TEST_F(VertGridTest, SetSizeLaysOutARegularGridAndRefusesZeroAndOversizedGrids)
{
    testsupport::ScopedLogCapture log;
    vfx::VFXVertGrid grid;
    EXPECT_EQ(grid.GetVertexCount(), 0u);
    EXPECT_EQ(grid.GetVertex(0, 0), nullptr);
    grid.SetSize(4, 2);
    ASSERT_EQ(grid.columns, 5u);
    ASSERT_EQ(grid.rows, 3u);
    const vfx::VFXGridVertex* v = grid.GetVertex(3, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->position.x, 0.75f);
    EXPECT_FLOAT_EQ(v->position.y, 0.5f);
    EXPECT_FLOAT_EQ(v->rest.x, 0.75f);
    EXPECT_FLOAT_EQ(v->uv.y, 0.5f);
    EXPECT_FLOAT_EQ(v->color.w, 1.0f);
    EXPECT_EQ(grid.GetVertex(5, 0), nullptr);
    EXPECT_EQ(grid.GetVertex(0, 3), nullptr);

    grid.GetVertex(1, 1)->position = {0.9f, 0.9f};
    grid.ResetVertices();
    EXPECT_FLOAT_EQ(grid.GetVertex(1, 1)->position.x, 0.25f);

    struct Case {
        uint32_t cellsX, cellsY;
        uint32_t columns, rows;
        bool refusedLine;
    };
    // 141 x 141 vertices fit the shared scratch array of 20000; one column more does not.
    const Case cases[] = {
        {0, 12, 5, 3, false},           {12, 0, 5, 3, false},
        {140, 140, 141, 141, false},    {141, 140, 141, 141, true},
        {0xFFFFFFFFu, 1, 141, 141, true}, {1, 9999, 2, 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cellsX << " x " << c.cellsY);
        log.Clear();
        grid.SetSize(c.cellsX, c.cellsY);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(log.Contains("is too large to draw"), c.refusedLine);
    }
}

TEST_F(VertGridTest, BaseGridDrawsOneStripOverAllBands)
{
    gfx::SetPixelOffsets(3, 4);
    vfx::VFXVertGrid grid;
    grid.SetSize(2, 2);
    grid.position = {0.1f, 0.2f};
    grid.size = {0.5f, 0.5f};
    grid.uvMin = {0.0f, 0.5f};
    grid.uvMax = {0.5f, 1.0f};
    grid.color = {1.0f, 0.5f, 1.0f, 1.0f};
    grid.GetVertex(1, 1)->color = {0.5f, 1.0f, 1.0f, 1.0f};
    grid.Render({0.1f, 0.0f}, 2.0f);

    const RecordingGraphics::Call* call = graphics_->FindLast("DrawIndexVertex2D");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ints.back(), gfx::PRIM_TRIANGLESTRIP);
    ASSERT_EQ(call->vertices.size(), 9u);
    // Band 0 left to right, band 1 right to left, each led in by the previous index.
    EXPECT_EQ(call->indices, (std::vector<uint16_t>{0, 0, 3, 1, 4, 2, 5, 5, 5, 8, 4, 7, 3, 6}));
    // (size x position + grid position - offset) x scale, rounded to pixels, plus the offsets.
    const Vertex2D& middle = call->vertices[4];
    EXPECT_FLOAT_EQ(middle.x, 500.0f + 3.0f);
    EXPECT_FLOAT_EQ(middle.y, 450.0f + 4.0f);
    EXPECT_FLOAT_EQ(middle.u, 0.25f);
    EXPECT_FLOAT_EQ(middle.v, 0.75f);
    EXPECT_EQ(middle.color, num::MakeColorARGB(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(call->vertices[0].color, num::MakeColorARGB(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(call->vertices[8].x, 1000.0f + 3.0f);

    // A grid without vertices draws nothing.
    graphics_->ClearCalls();
    vfx::VFXVertGrid empty;
    empty.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(graphics_->GetCalls().empty());
}

TEST_F(VertGridTest, SetUVRectConvertsThroughTheImageAndBindsStageZero)
{
    vfx::VFXSwirlGrid grid;
    GridHalfTarget image;
    grid.SetUVRect(&image, {0.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_FLOAT_EQ(grid.uvMax.x, 0.5f);
    EXPECT_FLOAT_EQ(grid.uvMax.y, 0.25f);
    EXPECT_EQ(image.boundStages, (std::vector<int32_t>{0}));

    graphics_->ClearCalls();
    grid.SetUVRect(nullptr, {0.1f, 0.2f}, {0.3f, 0.4f});
    EXPECT_FLOAT_EQ(grid.uvMin.y, 0.2f);
    EXPECT_FLOAT_EQ(grid.uvMax.x, 0.3f);
    const RecordingGraphics::Call* cleared = graphics_->FindLast("SetTexture");
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->object, nullptr);
}

TEST_F(VertGridTest, SwirlTurnsMostAtTheCentreAndKeepsTheBorder)
{
    struct Case {
        uint32_t cells;
        uint32_t column, row;
        float degrees;
    };
    // 1/30 from the centre: (1 - 1/15) x 540 = 504, 144 past a whole turn; 0.25 from it
    // (five cells of twenty): 270; 14/30 from it: 36.
    const Case cases[] = {
        {30, 16, 15, 144.0f}, {30, 15, 14, 144.0f}, {30, 15, 1, 36.0f}, {20, 10, 5, 270.0f}, {20, 15, 10, 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells, vertex " << c.column << ", " << c.row);
        vfx::VFXSwirlGrid grid;
        grid.SetSize(c.cells, c.cells);
        grid.maxAngle = 540.0f;
        grid.SetSwirl(1.0f, false, true);
        // At the start nothing has turned.
        EXPECT_FLOAT_EQ(grid.GetVertex(c.column, c.row)->position.x, grid.GetVertex(c.column, c.row)->rest.x);
        grid.Tick(1.0f);
        ASSERT_FLOAT_EQ(grid.GetSwirlProgress(), 1.0f);
        const vfx::VFXGridVertex& v = *grid.GetVertex(c.column, c.row);
        const float dx = v.position.x - 0.5f, dy = v.position.y - 0.5f;
        const float rx = v.rest.x - 0.5f, ry = v.rest.y - 0.5f;
        EXPECT_NEAR(dx * dx + dy * dy, rx * rx + ry * ry, 1e-6f);  // a turn keeps the distance
        EXPECT_NEAR(TurnOf(v), c.degrees, 0.2f);
    }

    vfx::VFXSwirlGrid grid;
    grid.SetSize(30, 30);
    grid.maxAngle = 540.0f;
    grid.SetSwirl(1.0f, false, true);
    grid.Tick(1.0f);
    const vfx::VFXGridVertex& centre = *grid.GetVertex(15, 15);
    EXPECT_FLOAT_EQ(centre.position.x, 0.5f);
    EXPECT_FLOAT_EQ(centre.position.y, 0.5f);
    // The border, and a vertex beyond the radius, stay at rest.
    for (uint32_t k = 0; k < 31; ++k) {
        for (const vfx::VFXGridVertex* v : {grid.GetVertex(k, 0), grid.GetVertex(k, 30), grid.GetVertex(0, k),
                                            grid.GetVertex(30, k)}) {
            EXPECT_FLOAT_EQ(v->position.x, v->rest.x);
            EXPECT_FLOAT_EQ(v->position.y, v->rest.y);
        }
    }
    const vfx::VFXGridVertex& outside = *grid.GetVertex(1, 1);
    EXPECT_FLOAT_EQ(outside.position.x, outside.rest.x);
    EXPECT_FLOAT_EQ(outside.position.y, outside.rest.y);
}

TEST_F(VertGridTest, SetSwirlKeepsTheShorterRemainingTimeOrRestartsWithTheFullTwist)
{
    vfx::VFXSwirlGrid grid;
    EXPECT_FLOAT_EQ(grid.maxAngle, 180.0f);
    EXPECT_FLOAT_EQ(grid.timer.duration, 1.0f);
    grid.timer.remaining = 0.5f;
    grid.SetSwirl(2.0f, false, false);
    EXPECT_FLOAT_EQ(grid.timer.duration, 2.0f);
    EXPECT_FLOAT_EQ(grid.timer.remaining, 0.5f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.75f);

    // Reverse with restart: the full twist shows at once and is undone over the duration.
    grid.SetSize(30, 30);
    grid.maxAngle = 540.0f;
    grid.SetSwirl(1.0f, true, true);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 1.0f);
    EXPECT_NEAR(TurnOf(*grid.GetVertex(15, 8)), 288.0f, 0.2f);  // 7/30 from the centre
    grid.Tick(0.25f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.75f);
    grid.Tick(5.0f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.0f);  // the last shape holds
    EXPECT_NEAR(grid.GetVertex(15, 8)->position.y, grid.GetVertex(15, 8)->rest.y, 1e-6f);

    // A duration of 0 or less changes only the direction.
    grid.SetSwirl(0.0f, false, false);
    EXPECT_FLOAT_EQ(grid.timer.duration, 1.0f);
    EXPECT_FALSE(grid.reverse);
}

TEST_F(VertGridTest, SwirlLeavesSmallAndDegenerateGridsAlone)
{
    testsupport::ScopedLogCapture log;
    // Three vertices across: too few to swirl.
    vfx::VFXSwirlGrid small;
    small.SetSize(2, 8);
    small.timer.remaining = 0.0f;
    small.Tick(0.5f);
    EXPECT_FLOAT_EQ(small.GetVertex(1, 3)->position.x, 0.5f);
    EXPECT_FLOAT_EQ(small.GetVertex(1, 3)->position.y, 0.375f);

    // Four across turn.
    vfx::VFXSwirlGrid four;
    four.SetSize(3, 3);
    four.timer.remaining = 0.0f;
    four.Tick(0.5f);
    EXPECT_NE(four.GetVertex(1, 1)->position.x, four.GetVertex(1, 1)->rest.x);

    // The first and the last rest positions on one point: no radius to turn about.
    vfx::VFXSwirlGrid flat;
    flat.SetSize(4, 4);
    flat.GetVertex(0, 0)->rest = {0.5f, 0.5f};
    flat.GetVertex(4, 4)->rest = {0.5f, 0.5f};
    flat.GetVertex(2, 1)->position = {0.7f, 0.1f};
    flat.timer.remaining = 0.0f;
    flat.Tick(0.5f);
    EXPECT_TRUE(log.Contains("--- PROGRAMMER ASSERT!!! ---"));
    EXPECT_FLOAT_EQ(flat.GetVertex(2, 1)->position.x, 0.7f);
    EXPECT_FLOAT_EQ(flat.GetVertex(2, 2)->position.x, 0.5f);
}

TEST_F(VertGridTest, SwirlDrawsTrianglesThatAllKeepOneWinding)
{
    vfx::VFXSwirlGrid grid;
    grid.SetSize(10, 10);
    grid.maxAngle = 540.0f;
    grid.SetSwirl(1.0f, true, true);  // fully twisted: many cells folded over
    grid.Render({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* call = graphics_->FindLast("DrawIndexVertex2D");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ints.back(), gfx::PRIM_TRIANGLELIST);
    ASSERT_EQ(call->indices.size(), 10u * 10u * 6u);
    for (size_t t = 0; t < call->indices.size(); t += 3) {
        const Vertex2D& a = call->vertices[call->indices[t]];
        const Vertex2D& b = call->vertices[call->indices[t + 1]];
        const Vertex2D& c = call->vertices[call->indices[t + 2]];
        const float turn = (c.y - b.y) * (b.x - a.x) - (b.y - a.y) * (c.x - b.x);
        EXPECT_LE(turn, 0.0f) << "triangle " << t / 3;
    }
    // Each cell still uses its own four vertices.
    EXPECT_EQ(call->indices[0], 0);
    EXPECT_EQ(call->indices[1] + call->indices[2], 1 + 12);
}

TEST_F(VertGridTest, HitTestInterpolatesTheAlphaOfTheCellUnderThePoint)
{
    vfx::VFXVertGrid grid;
    EXPECT_FALSE(grid.HitTest({0.5f, 0.5f}, 0.0f));
    grid.SetSize(2, 2);
    grid.position = {0.2f, 0.2f};
    grid.size = {0.4f, 0.4f};
    grid.GetVertex(1, 1)->color.w = 0.0f;  // the middle fades out
    struct Case {
        Vec2 point;
        float threshold;
        bool hit;
    };
    const Case cases[] = {
        {{0.21f, 0.21f}, 0.9f, true},   {{0.4f, 0.4f}, 0.1f, false}, {{0.3f, 0.3f}, 0.7f, true},
        {{0.3f, 0.3f}, 0.8f, false},    {{0.59f, 0.59f}, 0.9f, true},  {{0.61f, 0.3f}, 0.0f, false},
        {{0.19f, 0.3f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " at " << c.threshold);
        EXPECT_EQ(grid.HitTest(c.point, c.threshold), c.hit);
    }
    grid.size = {0.0f, 0.4f};
    EXPECT_FALSE(grid.HitTest({0.2f, 0.3f}, 0.0f));
}

} // namespace
