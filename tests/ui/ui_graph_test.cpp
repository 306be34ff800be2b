// The graph: node y from the nodes, range, zero band and height; the accelerating rise and
// drop with their events; an area that follows a moved panel; the fill, column, level, point
// and mark images through the recording Graphics; and its .ui keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "ui/ui_graph.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using widgetenv::BoxOf;
using widgetenv::QuadBox;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using math::Vec4;
using ui::UIGraph;
using ui::UIWidget;

// The 1024 x 512 screen of the widget environment.
constexpr float kGraphScreenW = 1024.0f;
constexpr float kGraphScreenH = 512.0f;

// One recorded quad with the name of the picture bound when it was drawn, its bounding box in
// pixels and its raw vertices.
struct GraphDraw {
    std::string image;
    QuadBox box;
    std::vector<Vertex2D> vertices;
};

class GraphTest : public widgetenv::WidgetEnv {
protected:
    // The five names are the ones the tests put into their image keys, so a part can later be told
    // apart by the name of its bound picture.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        for (const char* name : {"fill.png", "point.png", "column.png", "level.png", "mark.png"}) {
            graphics_->Add(name, 64, 64);
        }
    }

    // A graph loaded from the keys of body, without parent.
    std::unique_ptr<UIGraph> LoadGraph(const std::string& body)
    {
        // The body goes inside the table constructor as it is, so it must be a comma-separated
        // list of Lua keys; a trailing comma is allowed.
        const std::string text = "W = { Name = 'graph', " + body + " }";
        LuaChunk chunk(text);
        // EXPECT is used instead of ASSERT because a fatal assertion needs a void function and
        // this one returns the graph.
        EXPECT_TRUE(chunk.Ok()) << text;
        auto graph = std::make_unique<UIGraph>(nullptr, "graph");
        EXPECT_TRUE(graph->Load(chunk.W()));
        return graph;
    }

    // Rises at a constant speed of 1 for dt: the height becomes dt (at most 1).
    static void RiseTo(UIGraph& graph, float height)
    {
        graph.Rise(true);
        graph.Update(height);
    }

    // The quads drawn since the last clear, each with the picture bound for it.
    std::vector<GraphDraw> Draws() const
    {
        std::vector<GraphDraw> out;
        // Carries the binding from call to call, since one SetTexture may serve many quads. It
        // stays empty until the first binding and becomes empty again when a null texture is
        // bound.
        std::string bound;
        for (const auto& call : graphics_->GetCalls()) {
            if (call.name == "SetTexture") {
                const auto* image = static_cast<const Image*>(call.object);
                bound = image ? image->GetName() : std::string();
            } else if (call.name == "DrawVertex2D") {
                out.push_back({bound, BoxOf(call), call.vertices});
            }
        }
        return out;
    }
    // Filters a fresh scan of the recorded calls, so the result covers everything since the last
    // clear and keeps the drawing order.
    std::vector<GraphDraw> DrawsOf(const std::string& image) const
    {
        std::vector<GraphDraw> out;
        for (const GraphDraw& draw : Draws()) {
            if (draw.image == image) out.push_back(draw);
        }
        return out;
    }
    // Clearing first makes the counts those of a single render. Render must return true even when
    // it draws nothing, as with an invalid area; false is what a hidden graph answers.
    std::vector<GraphDraw> RenderGraph(UIGraph& graph)
    {
        graphics_->ClearCalls();
        EXPECT_TRUE(graph.Render(false));
        return Draws();
    }
};

void ExpectGraphNodeY(const UIGraph& graph, const std::vector<float>& want)
{
    // The fatal check keeps the loop from reading past a shorter node list. It leaves only this
    // helper, so the calling test goes on.
    ASSERT_EQ(graph.GetNodeY().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(graph.GetNodeY()[i], want[i], 1e-5f) << "node " << i;
}

TEST_F(GraphTest, ConstructedFlatAndDroppedWithPixelSizedParts)
{
    UIGraph graph(nullptr, "graph");
    EXPECT_EQ(graph.GetKind(), UIWidget::KIND_GRAPH);
    EXPECT_STREQ(UIWidget::GetKindName(graph.GetKind()), "graph");
    EXPECT_EQ(graph.GetAnimState(), UIGraph::STATE_DROPPED);
    EXPECT_EQ(graph.GetHeight(), 0.0f);
    EXPECT_EQ(graph.GetSpeed(), 1.0f);
    EXPECT_EQ(graph.GetNodes(), (std::vector<float>{0.0f, 0.0f}));
    // The point size is a half extent: 4 pixels here give the 8 pixel quads expected in the point
    // test. The mark size below is the full extent.
    EXPECT_FLOAT_EQ(graph.GetPointSize().x, 4.0f / kGraphScreenW);
    EXPECT_FLOAT_EQ(graph.GetPointSize().y, 4.0f / kGraphScreenH);
    EXPECT_FLOAT_EQ(graph.GetMarkSize().x, 8.0f / kGraphScreenW);
    EXPECT_FLOAT_EQ(graph.GetColumnWidth(), 1.0f / kGraphScreenW);
    EXPECT_FLOAT_EQ(graph.GetLevelHeight(), 1.0f / kGraphScreenH);
    // With an interval this large, a curve of up to 1000 nodes gets columns at its two ends only.
    EXPECT_EQ(graph.GetColumnEvery(), 1000);

    // The lookup name is written "Graph", while the kind name checked above is "graph". The maker
    // returns a raw pointer that the caller owns.
    ui::WidgetMaker maker = ui::FindWidgetMaker("Graph");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<UIWidget> made(maker(nullptr));
    EXPECT_NE(dynamic_cast<UIGraph*>(made.get()), nullptr);
}

TEST_F(GraphTest, NodeYFollowRangeZeroBandAndHeight)
{
    // Area top 0.2, height 0.4 unless a zero band takes part of it.
    const std::string area = "Pos = {0.1, 0.2}, Size = {0.5, 0.4}, HeightSpeed = 1, HeightAxeleration = 0, ";
    struct Case {
        const char* label;
        std::string body;
        float height;
        std::vector<float> y;
    };
    // With t as the node's place in the range, y is bottom - height * (band + t * (area - band)).
    // For the middle node of "zero band" that is 0.6 - 1 * (0.1 + 0.5 * 0.3) = 0.35. The height
    // scales the band too, so at half height the smallest node stands at 0.6 - 0.05 = 0.55.
    const Case cases[] = {
        {"full height", "Nodes = {0, 50, 100}", 1.0f, {0.6f, 0.4f, 0.2f}},
        {"half height", "Nodes = {0, 50, 100}", 0.5f, {0.6f, 0.5f, 0.4f}},
        {"flat", "Nodes = {0, 50, 100}", 0.0f, {0.6f, 0.6f, 0.6f}},
        // The smallest node stands the zero band above the base line.
        {"zero band", "Nodes = {0, 50, 100}, ZeroHeight = 0.1", 1.0f, {0.5f, 0.35f, 0.2f}},
        {"zero band, half", "Nodes = {0, 100}, ZeroHeight = 0.1", 0.5f, {0.55f, 0.4f}},
        {"fixed range", "Nodes = {0, 50, 100}, RangeAuto = false, Range = {0, 200}", 1.0f, {0.6f, 0.5f, 0.4f}},
        {"offsets", "Nodes = {0, 100}, TLOffset = {0.05, 0.1}, BROffset = {0, 0.1}", 1.0f, {0.5f, 0.3f}},
        // All equal: the span counts as 1 and the curve lies on the area's bottom edge.
        {"equal nodes", "Nodes = {5, 5, 5}", 1.0f, {0.6f, 0.6f, 0.6f}},
        {"negative nodes", "Nodes = {-10, -20, 0}", 1.0f, {0.4f, 0.6f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto graph = LoadGraph(area + c.body);
        // A height of 0 is left without any Update, so the flat case also shows that Load alone
        // builds the node y.
        if (c.height > 0.0f) RiseTo(*graph, c.height);
        EXPECT_FLOAT_EQ(graph->GetHeight(), c.height);
        ExpectGraphNodeY(*graph, c.y);
    }
}

TEST_F(GraphTest, AreaNoHigherThanTheZeroBandLeavesNodeYAndDrawsNothing)
{
    // The second case loses its width, 0.5 - 0.5, and the third its height, 0.4 - 0.3 - 0.1. One
    // missing dimension is enough to make the area invalid.
    const char* bodies[] = {
        "ZeroHeight = 0.2",                // area height 0.2, less the band a second time: 0
        "BROffset = {0.5, 0}",             // no width left
        "TLOffset = {0, 0.3}, BROffset = {0, 0.1}",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto graph = LoadGraph(std::string("Pos = {0.1, 0.2}, Size = {0.5, 0.4}, Nodes = {0, 50, 100}, "
                                           "GraphFillImage = 'fill.png', GraphPointImage = 'point.png', ") +
                               body);
        RiseTo(*graph, 1.0f);
        EXPECT_FALSE(graph->IsAreaValid());
        // Three nodes were loaded, yet the node y are still the two zeros from construction. With
        // an invalid area the two lists can differ in length, so the node count must not be used
        // to index the node y.
        ExpectGraphNodeY(*graph, {0.0f, 0.0f});
        EXPECT_TRUE(RenderGraph(*graph).empty());
    }
}

TEST_F(GraphTest, JustAboveTheZeroBandTheAreaIsValid)
{
    // The band counts twice: it is taken off the area height, and what is left must still be
    // higher than the band. The size must therefore exceed two bands; 0.4 would fail here and 0.5
    // passes.
    auto graph = LoadGraph("Pos = {0, 0.25}, Size = {0.5, 0.5}, ZeroHeight = 0.2, Nodes = {0, 100}");
    EXPECT_TRUE(graph->IsAreaValid()); // 0.5 - 0.2 - 0.2 = 0.1 left
}

TEST_F(GraphTest, NodesKeyNeedsTwoEntriesAndCountsOthersAsZero)
{
    struct Case {
        const char* nodes;
        std::vector<float> want;
    };
    // Fewer than two entries, or a value that is no table, leave the constructed pair of zeros. In
    // a long enough table an entry that is no number becomes 0 instead of being dropped, so the
    // nodes after it keep their index.
    const Case cases[] = {
        {"{7}", {0.0f, 0.0f}},
        {"{}", {0.0f, 0.0f}},
        {"'many'", {0.0f, 0.0f}},
        {"{3, 4}", {3.0f, 4.0f}},
        {"{1, 'x', true, 3}", {1.0f, 0.0f, 0.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        auto graph = LoadGraph(std::string("Nodes = ") + c.nodes);
        EXPECT_EQ(graph->GetNodes(), c.want);
    }
}

TEST_F(GraphTest, RiseAcceleratesAndFiresRisenOnce)
{
    auto graph = LoadGraph("Pos = {0, 0}, Size = {0.5, 0.5}, Nodes = {0, 100}");
    EventLog log;
    graph->SetEvent(UIWidget::EVENT_GRAPH_RISEN, &log, &EventLog::Record);
    // Both events go into one log, so a stray dropped event during the rise would show up in the
    // comparison below.
    graph->SetEvent(UIWidget::EVENT_GRAPH_DROPPED, &log, &EventLog::Record);

    graph->Rise(false);
    EXPECT_EQ(graph->GetAnimState(), UIGraph::STATE_RISING);
    graph->Update(0.1f);
    // The acceleration is added before the move: the speed becomes 1 + 1 * 0.1 = 1.1, and that new
    // speed gives the height 1.1 * 0.1 = 0.11.
    EXPECT_FLOAT_EQ(graph->GetSpeed(), 1.1f);
    EXPECT_FLOAT_EQ(graph->GetHeight(), 0.11f);
    EXPECT_TRUE(log.events.empty());
    // The node y follow the height every frame.
    ExpectGraphNodeY(*graph, {0.5f, 0.5f - 0.11f * 0.5f});

    int updates = 1;
    // The limit of 100 ends the loop if the graph never gets there. By the same steps the height
    // is 0.98 after seven updates and passes 1 in the eighth.
    while (graph->GetAnimState() == UIGraph::STATE_RISING && updates < 100) {
        graph->Update(0.1f);
        ++updates;
    }
    EXPECT_EQ(graph->GetAnimState(), UIGraph::STATE_RISEN);
    // Exact equality holds because the height is capped: the last step would have gone to about
    // 1.16.
    EXPECT_EQ(graph->GetHeight(), 1.0f);
    EXPECT_EQ(log.events, (std::vector<int32_t>{UIWidget::EVENT_GRAPH_RISEN}));
    ExpectGraphNodeY(*graph, {0.5f, 0.0f});

    // Risen is stable: no further event, no further speed.
    const float speed = graph->GetSpeed();
    graph->Update(0.1f);
    graph->Update(0.1f);
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(graph->GetSpeed(), speed);
}

TEST_F(GraphTest, ReachingExactlyFullHeightFiresOnceInThatUpdate)
{
    auto graph = LoadGraph("Pos = {0, 0}, Size = {0.5, 0.5}, HeightAxeleration = 0");
    EventLog log;
    graph->SetEvent(UIWidget::EVENT_GRAPH_RISEN, &log, &EventLog::Record);
    graph->Rise(true);
    // Two halves add up to exactly 1 in floating point, so this tests the boundary itself.
    // Reaching 1 is enough, and the event belongs to the update that reaches it, not to the
    // following one.
    graph->Update(0.5f);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(graph->GetAnimState(), UIGraph::STATE_RISING);
    graph->Update(0.5f);
    EXPECT_EQ(graph->GetHeight(), 1.0f);
    EXPECT_EQ(graph->GetAnimState(), UIGraph::STATE_RISEN);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(GraphTest, DropKeepsOrResetsTheSpeedAndFiresDroppedOnce)
{
    auto graph = LoadGraph("Pos = {0, 0}, Size = {0.5, 0.5}, HeightSpeed = 2, HeightAxeleration = 10");
    EventLog log;
    graph->SetEvent(UIWidget::EVENT_GRAPH_DROPPED, &log, &EventLog::Record);
    graph->Rise(true);
    graph->Update(0.1f); // speed 3, height 0.3
    EXPECT_FLOAT_EQ(graph->GetHeight(), 0.3f);

    // Turning round mid-way with the speed kept: 3 + 1 = 4, height 0.3 - 0.4 < 0.
    graph->Drop(false);
    // The step would end at 0.3 - 0.4 = -0.1; the height stops at exactly 0 and the event fires in
    // the same update.
    graph->Update(0.1f);
    EXPECT_FLOAT_EQ(graph->GetSpeed(), 4.0f);
    EXPECT_EQ(graph->GetHeight(), 0.0f);
    EXPECT_EQ(graph->GetAnimState(), UIGraph::STATE_DROPPED);
    EXPECT_EQ(log.events, (std::vector<int32_t>{UIWidget::EVENT_GRAPH_DROPPED}));
    // A dropped graph stays at rest, so another update must not repeat the event.
    graph->Update(0.1f);
    EXPECT_EQ(log.events.size(), 1u);

    // A reset starts from the height speed again: 2 + 1 = 3, height 0.3.
    graph->Rise(true);
    graph->Update(0.1f);
    // Had the speed of 4 been kept, this update would have given speed 5 and height 0.5.
    EXPECT_FLOAT_EQ(graph->GetSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(graph->GetHeight(), 0.3f);
}

TEST_F(GraphTest, DelegateThatDeletesTheGraphEndsTheUpdate)
{
    // Ownership is released because the delegate deletes the graph; a unique_ptr would delete it a
    // second time.
    auto* graph = LoadGraph("Pos = {0, 0}, Size = {0.5, 0.5}").release();
    graph->SetEvent(UIWidget::EVENT_GRAPH_RISEN, graph, [](void* object, int32_t, UIWidget*) {
        delete static_cast<UIGraph*>(object);
    });
    graph->Rise(true);
    // Five seconds take the height far past 1, so the delegate runs inside this call. The false
    // result tells the caller that the widget is gone, and nothing may touch the graph afterwards.
    EXPECT_FALSE(graph->Update(5.0f));
}

TEST_F(GraphTest, RunTimeNodesRebuildTheCurve)
{
    auto graph = LoadGraph("Pos = {0, 0.2}, Size = {0.5, 0.4}, Nodes = {0, 100}");
    RiseTo(*graph, 1.0f);
    // The new node goes to the end, and the curve is rebuilt at once: no Update or Render comes
    // before the check.
    graph->AddNode(50.0f);
    ExpectGraphNodeY(*graph, {0.6f, 0.2f, 0.4f});
    EXPECT_TRUE(graph->SetNode(0, 100.0f));
    ExpectGraphNodeY(*graph, {0.2f, 0.2f, 0.6f}); // range 50..100 now
    // With three nodes the valid indices are 0 to 2. An index outside them is refused with false
    // and changes nothing that the next checks rely on.
    EXPECT_FALSE(graph->SetNode(3, 1.0f));
    EXPECT_FALSE(graph->SetNode(-1, 1.0f));
    // The node y list must grow from three to five entries, and the automatic range becomes
    // 10..50, which puts the nodes 0.1 apart.
    graph->SetNodes({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    ExpectGraphNodeY(*graph, {0.6f, 0.5f, 0.4f, 0.3f, 0.2f});
    graph->AddLevel(30.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false);
    ASSERT_EQ(graph->GetLevels().size(), 1u);
    // The level uses the same range as the nodes: 30 is the middle of 10..50, so it lies halfway
    // between 0.6 and 0.2. Its y is ready without a render.
    EXPECT_NEAR(graph->GetLevels()[0].y, 0.4f, 1e-6f);
}

TEST_F(GraphTest, AreaFollowsTheScreenPositionOfAMovedPanel)
{
    auto panel = MakeWidget("panel", {0.1f, 0.1f}, {0.8f, 0.8f});
    LuaChunk chunk("W = { Pos = {0.1, 0.1}, Size = {0.4, 0.4}, Nodes = {0, 100}, GraphFillImage = 'fill.png' }");
    auto* graph = new UIGraph(panel.get(), "graph");
    ASSERT_TRUE(graph->Load(chunk.W()));
    ASSERT_TRUE(panel->AddChild(graph));
    // The child position is relative to the panel, so the screen position is 0.1 + 0.1.
    ASSERT_FLOAT_EQ(graph->GetScreenPosition().x, 0.2f);
    RiseTo(*graph, 1.0f);
    ExpectGraphNodeY(*graph, {0.6f, 0.2f});

    struct Case {
        Vec2 panelAt;
        float left;
        float top;
    };
    // The first case leaves the panel where it was. The second moves it by 0.2 and 0.15, and the
    // graph must follow by the same amounts.
    const Case cases[] = {{{0.1f, 0.1f}, 0.2f, 0.2f}, {{0.3f, 0.25f}, 0.4f, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        panel->SetPosition(c.panelAt);
        graphics_->ClearCalls();
        // No Update comes between the move and this call, so Render itself has to notice the new
        // screen position and rebuild the node y checked below.
        ASSERT_TRUE(graph->Render(false));
        const auto drawn = DrawsOf("fill.png");
        // Two nodes make one segment and therefore one fill quad, whose box covers the whole area
        // here.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].box.x0, c.left * kGraphScreenW, 1e-3f);
        EXPECT_NEAR(drawn[0].box.x1, (c.left + 0.4f) * kGraphScreenW, 1e-3f);
        EXPECT_NEAR(drawn[0].box.y0, c.top * kGraphScreenH, 1e-3f);
        EXPECT_NEAR(drawn[0].box.y1, (c.top + 0.4f) * kGraphScreenH, 1e-3f);
        ExpectGraphNodeY(*graph, {c.top + 0.4f, c.top});
    }
}

TEST_F(GraphTest, FillIsOneTrapezoidPerSegmentTexturedInPerspective)
{
    auto graph = LoadGraph("Pos = {0.1, 0.2}, Size = {0.5, 0.4}, Nodes = {0, 50, 100}, GraphFillImage = 'fill.png'");
    RiseTo(*graph, 1.0f);
    // The lambda is called on the spot: it renders first and then picks out the fill quads, so the
    // list can be const.
    const auto fills = [&] {
        RenderGraph(*graph);
        return DrawsOf("fill.png");
    }();
    ASSERT_EQ(fills.size(), 2u);
    // Vertices: bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
    struct Corner {
        size_t vertex;
        float x;
        float y;
        float rhw;
    };
    // In these rows rhw equals the height of the vertical edge over the area height: 0 / 0.4, 0.2
    // / 0.4 and 0.4 / 0.4. The first node lies on the base line, so vertices 0 and 1 coincide and
    // the first trapezoid shrinks to a triangle.
    const Corner first[] = {{0, 0.1f, 0.6f, 0.0f}, {1, 0.1f, 0.6f, 0.0f}, {2, 0.35f, 0.4f, 0.5f}, {4, 0.35f, 0.6f, 0.5f}};
    // The left edge repeats the right edge of the first segment in position and rhw, so
    // neighbouring trapezoids meet without a gap. Vertices 3 and 5 are copies of 2 and 0 and are
    // left out of the tables.
    const Corner second[] = {{0, 0.35f, 0.6f, 0.5f}, {1, 0.35f, 0.4f, 0.5f}, {2, 0.6f, 0.2f, 1.0f}, {4, 0.6f, 0.6f, 1.0f}};
    for (int segment = 0; segment < 2; ++segment) {
        const Corner* corners = segment == 0 ? first : second;
        for (int k = 0; k < 4; ++k) {
            const Corner& c = corners[k];
            const Vertex2D& v = fills[static_cast<size_t>(segment)].vertices[c.vertex];
            SCOPED_TRACE(testing::Message() << "segment " << segment << " vertex " << c.vertex);
            EXPECT_NEAR(v.x, c.x * kGraphScreenW, 1e-3f);
            EXPECT_NEAR(v.y, c.y * kGraphScreenH, 1e-3f);
            EXPECT_NEAR(v.rhw, c.rhw, 1e-5f);
        }
    }
}

TEST_F(GraphTest, ColumnsStandAtEveryNthNodeAndBothEndsOnlyWithAFill)
{
    const std::string base =
        "Pos = {0, 0}, Size = {0.875, 0.5}, Nodes = {1, 2, 3, 4, 5, 6, 7, 8}, GraphColumnImage = 'column.png', "
        "GraphColumnEvery = 3, GraphColumnColor = {1, 1, 1, 1}, HeightAxeleration = 0, ";
    auto graph = LoadGraph(base + "GraphFillImage = 'fill.png'");
    RiseTo(*graph, 0.5f);
    RenderGraph(*graph);
    const auto columns = DrawsOf("column.png");
    ASSERT_EQ(columns.size(), 4u);
    // Every third node gives 0, 3 and 6; node 7 is no multiple of 3 and is there as the last node.
    const int nodes[] = {0, 3, 6, 7};
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(nodes[i]);
        // 0.125 apart (128 pixels); one pixel wide, centred on the node; down to the base line.
        const float centre = static_cast<float>(nodes[i]) * 128.0f;
        // The first column reaches from -0.5 to 0.5 pixels: a column at the area's edge is neither
        // moved inwards nor cut.
        EXPECT_NEAR(columns[i].box.x0, centre - 0.5f, 1e-3f);
        EXPECT_NEAR(columns[i].box.x1, centre + 0.5f, 1e-3f);
        EXPECT_NEAR(columns[i].box.y0, graph->GetNodeY()[static_cast<size_t>(nodes[i])] * kGraphScreenH, 1e-3f);
        EXPECT_NEAR(columns[i].box.y1, 0.5f * kGraphScreenH, 1e-3f);
        // Alpha 1 times height 0.5 is 127.5 of 255, which is cut down to 127, not rounded up.
        EXPECT_EQ(columns[i].box.colour >> 24, 127u); // alpha x height
    }

    auto bare = LoadGraph(base + "GraphPointImage = 'point.png'");
    RiseTo(*bare, 0.5f);
    RenderGraph(*bare);
    EXPECT_TRUE(DrawsOf("column.png").empty());
    // The points prove that this graph did render, so the missing columns come from the missing
    // fill image.
    EXPECT_FALSE(DrawsOf("point.png").empty());

    // Flat: no columns either.
    auto flat = LoadGraph(base + "GraphFillImage = 'fill.png'");
    RenderGraph(*flat);
    EXPECT_TRUE(DrawsOf("column.png").empty());
    // The fill is still submitted when flat: eight nodes give seven trapezoids, each without
    // height.
    EXPECT_EQ(DrawsOf("fill.png").size(), 7u);
}

TEST_F(GraphTest, PointsFormOnePixelStepsAlongTheLongerAxis)
{
    struct Case {
        const char* label;
        std::string body;
        size_t count;
        float width;  // quad size in pixels
        float height;
    };
    // The count for a segment is its longer side in pixels plus 2. "steep" takes 256 + 2 from its
    // height, since its width is only 2 pixels; "three nodes" has two segments of 32 pixels, each
    // with 34 points of its own. In "sized" the given 8 x 2 pixels are half extents, so the quads
    // measure 16 x 4.
    const Case cases[] = {
        // 64 pixels across, flat: 64 + 2 points, each 8 pixels when no size is given.
        {"flat", "Size = {0.0625, 0.5}, Nodes = {3, 3}", 66u, 8.0f, 8.0f},
        // 2 pixels across, 256 down at full height.
        {"steep", "Size = {0.001953125, 0.5}, Nodes = {0, 1}", 258u, 8.0f, 8.0f},
        {"sized", "Size = {0.0625, 0.5}, Nodes = {3, 3}, GraphPointSize = {0.0078125, 0.00390625}", 66u, 16.0f, 4.0f},
        {"three nodes", "Size = {0.0625, 0.5}, Nodes = {3, 3, 3}", 2u * 34u, 8.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto graph = LoadGraph("Pos = {0.25, 0.25}, GraphPointImage = 'point.png', " + c.body);
        RiseTo(*graph, 1.0f);
        RenderGraph(*graph);
        const auto points = DrawsOf("point.png");
        ASSERT_EQ(points.size(), c.count);
        EXPECT_NEAR(points[0].box.x1 - points[0].box.x0, c.width, 1e-3f);
        EXPECT_NEAR(points[0].box.y1 - points[0].box.y0, c.height, 1e-3f);
        // The first centre sits half a pixel up and left of the first node.
        EXPECT_NEAR((points[0].box.x0 + points[0].box.x1) * 0.5f, 256.0f - 0.5f, 1e-3f);
        EXPECT_NEAR((points[0].box.y0 + points[0].box.y1) * 0.5f, graph->GetNodeY()[0] * kGraphScreenH - 0.5f,
                    1e-3f);
    }
}

TEST_F(GraphTest, PointsAreDrawnEvenWhenFlat)
{
    auto graph = LoadGraph("Pos = {0.25, 0.25}, Size = {0.0625, 0.5}, Nodes = {0, 10}, GraphPointImage = 'point.png'");
    RenderGraph(*graph);
    // While flat, the longer side is the width, 64 pixels, which gives 64 + 2 points. Columns and
    // levels are skipped in this state.
    EXPECT_EQ(DrawsOf("point.png").size(), 66u);
}

TEST_F(GraphTest, LevelsAndMarksFadeWithTheHeight)
{
    auto graph = LoadGraph("Pos = {0.1, 0.2}, Size = {0.5, 0.4}, Nodes = {0, 50, 100}, HeightAxeleration = 0, "
                           "GraphLevelImage = 'level.png', GraphLevelYShift = 0.01, GraphMarkImage = 'mark.png'");
    // The level is given as a node value, 50 in the range 0..100, while a mark is given as a node
    // index.
    graph->AddLevel(50.0f, Vec4(1.0f, 0.0f, 0.0f, 1.0f), true);
    graph->AddMark(1, Vec4(0.0f, 1.0f, 0.0f, 1.0f), false);
    graph->AddMark(3, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false); // past the last node: skipped
    graph->AddMark(-1, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false);

    // Flat: a mark is drawn at any height (fully faded), a level not at all.
    RenderGraph(*graph);
    EXPECT_TRUE(DrawsOf("level.png").empty());
    // Only the mark on node 1 is left of the three; the indices 3 and -1 were accepted by AddMark
    // and are passed over when drawing.
    ASSERT_EQ(DrawsOf("mark.png").size(), 1u);
    EXPECT_EQ(DrawsOf("mark.png")[0].box.colour >> 24, 0u);

    RiseTo(*graph, 0.5f);
    RenderGraph(*graph);
    const auto levels = DrawsOf("level.png");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0].box.x0, 0.1f * kGraphScreenW, 1e-3f);
    EXPECT_NEAR(levels[0].box.x1, 0.6f * kGraphScreenW, 1e-3f);
    // At the level's full-height y (not animated), moved by the shift; one pixel high.
    EXPECT_NEAR(levels[0].box.y0, 0.41f * kGraphScreenH, 1e-3f);
    // The level's y is 0.6 - 0.5 * 0.4 = 0.4 plus the shift of 0.01. If it followed the animation,
    // half height would put it at 0.5 before the shift.
    EXPECT_NEAR(levels[0].box.y1 - levels[0].box.y0, 1.0f, 1e-3f);
    // The colour is packed as alpha, red, green, blue. The alpha byte 0x7F is the level's alpha 1
    // times height 0.5, and the red stays at full strength.
    EXPECT_EQ(levels[0].box.colour, 0x7FFF0000u);
    EXPECT_TRUE(graph->GetLevelSprite().IsAdditive());

    const auto marks = DrawsOf("mark.png");
    ASSERT_EQ(marks.size(), 1u);
    // 8 x 8 pixels centred on node 1 at half height (y 0.5).
    EXPECT_NEAR(marks[0].box.x0, 0.35f * kGraphScreenW - 4.0f, 1e-3f);
    // Node 1 is the middle of 0.1..0.6, so x is 0.35. The mark size of 8 pixels is the full width,
    // which leaves 4 on either side.
    EXPECT_NEAR(marks[0].box.x1, 0.35f * kGraphScreenW + 4.0f, 1e-3f);
    EXPECT_NEAR(marks[0].box.y0, 0.5f * kGraphScreenH - 4.0f, 1e-3f);
    EXPECT_EQ(marks[0].box.colour, 0x7F00FF00u);

    graph->ClearLevels();
    graph->ClearMarks();
    RenderGraph(*graph);
    // The image keys are still set, so it is the empty lists alone that stop the drawing.
    EXPECT_TRUE(DrawsOf("level.png").empty());
    EXPECT_TRUE(DrawsOf("mark.png").empty());
}

TEST_F(GraphTest, EveryPartFollowsTheRenderOffsetAndZoom)
{
    auto graph = LoadGraph("Pos = {0.25, 0.25}, Size = {0.5, 0.5}, Nodes = {0, 50, 100}, "
                           "GraphFillImage = 'fill.png', GraphPointImage = 'point.png', "
                           "GraphColumnImage = 'column.png', GraphColumnEvery = 1, "
                           "GraphLevelImage = 'level.png', GraphMarkImage = 'mark.png'");
    graph->AddLevel(50.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false);
    graph->AddMark(1, Vec4(1.0f, 1.0f, 1.0f, 1.0f), false);
    RiseTo(*graph, 1.0f);
    const std::vector<GraphDraw> plain = RenderGraph(*graph);
    // Each part must appear in the plain render, otherwise the comparison below would pass without
    // having tested it.
    for (const char* image : {"fill.png", "point.png", "column.png", "level.png", "mark.png"}) {
        ASSERT_FALSE(DrawsOf(image).empty()) << image;
    }

    for (const testsupport::RenderTransformCase& c : testsupport::kRenderTransformCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y << " zoom " << c.zoom);
        graphics_->ClearCalls();
        ASSERT_TRUE(graph->RenderAt(c.offset, c.zoom, false));
        const std::vector<GraphDraw> moved = Draws();
        // The quads are compared by index, so both their number and their order must stay the
        // same. For the points this means that the one-pixel steps are counted before the zoom: a
        // zoomed curve gets larger steps, not more points.
        ASSERT_EQ(moved.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(moved[i].image, plain[i].image);
            ASSERT_EQ(moved[i].vertices.size(), plain[i].vertices.size());
            for (size_t k = 0; k < plain[i].vertices.size(); ++k) {
                const Vertex2D& was = plain[i].vertices[k];
                const Vertex2D& now = moved[i].vertices[k];
                SCOPED_TRACE(testing::Message() << plain[i].image << " quad " << i << " vertex " << k);
                // The offset is a share of the screen and is taken off before the zoom. With
                // offset 0.25 and zoom 2, a vertex at x 768 goes to (768 - 256) * 2 = 1024.
                EXPECT_NEAR(now.x, (was.x - c.offset.x * kGraphScreenW) * c.zoom, 1e-2f);
                EXPECT_NEAR(now.y, (was.y - c.offset.y * kGraphScreenH) * c.zoom, 1e-2f);
                // The perspective of the fill does not change with the zoom.
                EXPECT_NEAR(now.rhw, was.rhw, 1e-5f);
            }
        }
    }
}

TEST_F(GraphTest, HiddenGraphDrawsNothingUnlessForced)
{
    auto graph = LoadGraph("Pos = {0, 0}, Size = {0.5, 0.5}, Nodes = {0, 1}, GraphFillImage = 'fill.png'");
    graph->SetVisible(false);
    graphics_->ClearCalls();
    // A hidden graph answers false and submits nothing; passing true draws it although it is still
    // invisible.
    EXPECT_FALSE(graph->Render(false));
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(graph->Render(true));
    EXPECT_EQ(DrawsOf("fill.png").size(), 1u);
}

TEST_F(GraphTest, SavedKeysReadBackWithEscapedImageNames)
{
    // A quote, a backslash and a newline in one name: written to a Lua string without escapes,
    // each could end or change it.
    const std::string odd = "odd \"name\\\n.png";
    graphics_->Add(odd, 64, 64);
    // The name passes through two levels of escaping. The C++ literal leaves two backslashes and
    // \n for Lua, which reads them as one backslash and a newline.
    LuaChunk chunk("W = { Name = 'graph', Pos = {0.1, 0.2}, Size = {0.5, 0.4}, Tip = 'tip', "
                   "Nodes = {1.5, -2, 30}, ZeroHeight = 0.05, TLOffset = {0.01, 0.02}, BROffset = {0.03, 0.04}, "
                   "HeightSpeed = 3, HeightAxeleration = 0.5, GraphFillImage = 'odd \"name\\\\\\n.png', "
                   "GraphFillColor = {1, 0, 0, 1}, GraphFillAdditive = true, GraphPointImage = 'point.png', "
                   "GraphPointSize = {0.01, 0.02}, GraphColumnImage = 'column.png', GraphColumnAdditive = true, "
                   "GraphColumnWidth = 0.004, GraphColumnEvery = 4, GraphColumnColor = {0, 0, 1, 0.5} }");
    ASSERT_TRUE(chunk.Ok());
    UIGraph graph(nullptr, "graph");
    ASSERT_TRUE(graph.Load(chunk.W()));
    ASSERT_EQ(graph.GetFillSprite().GetImageName(), odd);

    const std::string saved = SaveText(graph);
    EXPECT_EQ(saved.find("Tip"), std::string::npos) << saved;
    // This search also covers RangeAuto. Neither key was loaded, so the automatic range is in use
    // and nothing about it is written.
    EXPECT_EQ(saved.find("Range"), std::string::npos) << saved;
    LuaChunk again(saved);
    ASSERT_TRUE(again.Ok()) << saved;
    // Loading into a new graph makes sure that the values checked below come from the saved text
    // and not from the first object.
    UIGraph copy(nullptr, "graph");
    ASSERT_TRUE(copy.Load(again.W()));
    EXPECT_EQ(copy.GetFillSprite().GetImageName(), odd);
    EXPECT_EQ(copy.GetFillSprite().GetCornerColor(0), 0xFFFF0000u);
    EXPECT_TRUE(copy.GetFillSprite().IsAdditive());
    EXPECT_EQ(copy.GetPointSprite().GetImageName(), "point.png");
    // The other two sprites are additive and this one had no such key, so the flags must not spill
    // over from one part to another.
    EXPECT_FALSE(copy.GetPointSprite().IsAdditive());
    EXPECT_FLOAT_EQ(copy.GetPointSize().y, 0.02f);
    EXPECT_EQ(copy.GetColumnSprite().GetImageName(), "column.png");
    EXPECT_TRUE(copy.GetColumnSprite().IsAdditive());
    EXPECT_FLOAT_EQ(copy.GetColumnWidth(), 0.004f);
    EXPECT_EQ(copy.GetColumnEvery(), 4);
    EXPECT_FLOAT_EQ(copy.GetColumnColor().w, 0.5f);
    EXPECT_EQ(copy.GetNodes(), (std::vector<float>{1.5f, -2.0f, 30.0f}));
    EXPECT_FLOAT_EQ(copy.GetZeroHeight(), 0.05f);
    EXPECT_FLOAT_EQ(copy.GetTopLeftOffset().y, 0.02f);
    EXPECT_FLOAT_EQ(copy.GetBottomRightOffset().x, 0.03f);
    EXPECT_FLOAT_EQ(copy.GetHeightSpeed(), 3.0f);
    // Loading the height speed also sets the current speed, so a first Rise(false) already starts
    // from it.
    EXPECT_FLOAT_EQ(copy.GetSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(copy.GetHeightAcceleration(), 0.5f);
}

} // namespace
