// Widget drawing through the recording Graphics: the drawing path by rotation, mirroring, the
// state cross-fade, the render transform, the render cache, and the per-frame update of timed
// steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shader.h"
#include "ui/ui_mover.h"
#include "ui/ui_skin.h"
#include "support/widget_event_counter.h"
#include "widget_env.h"

namespace {

using testsupport::CountWidgetEvent;
using ui::UIWidget;
using widgetenv::BoxOf;
using widgetenv::FakeTarget;
using widgetenv::QuadBox;

// A step whose end and input blocking the test decides.
class TestStep : public ui::UIMover {
public:
    // A null updates means the step isn't counted. The tests create steps with new, hand them to
    // AddMover and leave them there, so no test deletes one itself.
    TestStep(UIWidget* widget, int* updates = nullptr) : ui::UIMover(widget, 0.0f, 1.0f, true), updates_(updates) {}
    void Update(float) override
    {
        if (updates_) ++*updates_;
        // Ends the step from within its own update, whereas End() finishes it between two updates.
        // The widget reacts one update later in the first case, so the tests need both ways.
        if (finishOnUpdate) finished_ = true;
    }
    bool BlocksInput() const override { return blocks; }
    void End() { finished_ = true; }
    bool finishOnUpdate = false;
    bool blocks = true;

private:
    // Points at an int of the test, which has to outlive the step.
    int* updates_;
};

class WidgetRenderTest : public widgetenv::WidgetEnv {
protected:
    // One box per DrawVertex2D call, in call order, so index 0 is what was painted first. Tests
    // that check which image lies on top depend on that order.
    std::vector<QuadBox> Draws() const
    {
        std::vector<QuadBox> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) out.push_back(BoxOf(*call));
        return out;
    }
};

TEST_F(WidgetRenderTest, RotationChoosesTheDrawingPath)
{
    // 1024 x 512 screen: the widget covers pixels 256..512 x 128..192, centre (384, 160).
    struct Case {
        float rotation;
        bool rotated;
    };
    // The switch lies between 0.005 and 0.011 degrees. The angle isn't compared around the full
    // turn: 359.995 is as close to upright as 0.005, yet it takes the rotated path.
    const Case cases[] = {{0.0f, false}, {0.005f, false}, {0.011f, true}, {90.0f, true}, {359.995f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        GiveImage(*widget, 0, "off.png");
        widget->SetRotation(c.rotation);
        graphics_->ClearCalls();
        ASSERT_TRUE(widget->Render(false));
        const std::vector<QuadBox> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        // Render leaves its anchor in the sprite, and that reveals the path taken. The centre is
        // 0.25 + 0.25 / 2 = 0.375 across and 0.25 + 0.125 / 2 = 0.3125 down.
        const ui::UISprite& sprite = widget->GetSprite(0);
        if (c.rotated) {
            EXPECT_FLOAT_EQ(sprite.position.x, 0.375f);  // the centre
            EXPECT_FLOAT_EQ(sprite.position.y, 0.3125f);
        } else {
            EXPECT_FLOAT_EQ(sprite.position.x, 0.25f);  // the top-left corner
            EXPECT_FLOAT_EQ(sprite.position.y, 0.25f);
            // Fractions times the screen size: 0.25 x 1024 = 256 and 0.25 x 512 = 128, up to 0.5 x
            // 1024 = 512 and 0.375 x 512 = 192.
            EXPECT_NEAR(draws[0].x0, 256.0f, 0.01f);
            EXPECT_NEAR(draws[0].y0, 128.0f, 0.01f);
            EXPECT_NEAR(draws[0].x1, 512.0f, 0.01f);
            EXPECT_NEAR(draws[0].y1, 192.0f, 0.01f);
        }
        // Every path turns about the same centre.
        EXPECT_NEAR((draws[0].x0 + draws[0].x1) * 0.5f, 384.0f, 0.5f);
        EXPECT_NEAR((draws[0].y0 + draws[0].y1) * 0.5f, 160.0f, 0.5f);
        if (c.rotation == 90.0f) {
            // Standing upright: 64 pixels wide, 256 tall.
            EXPECT_NEAR(draws[0].x1 - draws[0].x0, 64.0f, 0.5f);
            EXPECT_NEAR(draws[0].y1 - draws[0].y0, 256.0f, 0.5f);
        }
    }
}

TEST_F(WidgetRenderTest, HiddenAndDraggedWidgetsDrawOnlyWhenForced)
{
    auto widget = MakeWidget("w", {0.1f, 0.1f}, {0.2f, 0.2f});
    GiveImage(*widget, 0, "off.png");
    struct Case {
        bool visible;
        bool dragged;
        bool force;
        bool drawn;
    };
    // Force overrides both reasons for not drawing, hidden and dragged.
    const Case cases[] = {
        {true, false, false, true},  {false, false, false, false}, {false, false, true, true},
        {true, true, false, false},  {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.dragged << c.force);
        widget->SetVisible(c.visible);
        // All cases share one widget, so a case without dragging must pass null to end the drag of
        // an earlier one.
        Manager().BeginDrag(c.dragged ? widget.get() : nullptr);
        graphics_->ClearCalls();
        // The return value and the recorded calls are checked separately, as Render could report a
        // draw that it never made.
        EXPECT_EQ(widget->Render(c.force), c.drawn);
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), c.drawn ? 1u : 0u);
    }
    // The last case leaves the widget dragged, so the drag ends here, before the widget is
    // destroyed at the end of the test.
    Manager().BeginDrag(nullptr);
}

TEST_F(WidgetRenderTest, FlippedWidgetMirrorsEveryStateImageOnce)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    // A negative width is how a flip is requested; the assertion below confirms that it set the
    // flag.
    widget->SetSize({-0.25f, 0.125f});
    ASSERT_TRUE(widget->GetFlipX());
    GiveImage(*widget, 0, "off.png");
    GiveImage(*widget, 1, "over.png");
    // Off, over, off again, and each drawn twice in a row: the left edge always shows u = 1.
    for (int32_t state : {0, 0, 1, 1, 0, 0}) {
        SCOPED_TRACE(state);
        // Drawing the same state twice catches a mirror that is applied again on each draw: the
        // second draw would then swap u back. Returning to state 0 catches the same mistake across
        // a state change.
        widget->SetMouseStateRaw(state);
        graphics_->ClearCalls();
        ASSERT_TRUE(widget->Render(false));
        const auto* call = graphics_->FindLast("DrawVertex2D");
        ASSERT_NE(call, nullptr);
        const QuadBox box = BoxOf(*call);
        for (const Vertex2D& v : call->vertices) {
            // Only u is mirrored: 1 on the left edge and 0 on the right, while v still runs from 0
            // at the top to 1 at the bottom. The exact comparison with x0 relies on the box
            // holding unrounded vertex coordinates.
            EXPECT_FLOAT_EQ(v.u, v.x == box.x0 ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(v.v, v.y == box.y0 ? 0.0f : 1.0f);
        }
    }
}

TEST_F(WidgetRenderTest, FadingImageGoesFromOpaqueToClearWhateverTheWidgetAlpha)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "off.png");
    GiveImage(*widget, 1, "over.png");
    // Alpha 0x40 is about a quarter, far from the 255 at which the fading image starts, so a fade
    // multiplied by the widget's alpha would show up at once.
    widget->SetColorPacked(0x40FF8000u);
    // A quarter turn sends both images down the rotated path, where each needs the same centre.
    widget->SetRotation(90.0f);
    widget->SetStateFadeTime(1.0f);
    widget->SetMouseStateRaw(1);

    struct Step {
        float dt;
        int draws;
        // With a fade time of 1 the alpha is 255 x (1 - elapsed), cut to a whole number. After 0.5
        // it is 127.5, so 127; after 0.75 it is 63.75, so 63. At 1.05 the fade is over, only one
        // image is drawn and this field isn't read.
        uint32_t fadeAlpha;
    };
    // Over first in the widget colour, then the fading off image with its own alpha.
    const Step steps[] = {{0.0f, 2, 255}, {0.5f, 2, 127}, {0.25f, 2, 63}, {0.3f, 1, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dt);
        // The time adds up on one widget, so the steps depend on their order in the table.
        widget->Update(s.dt);
        graphics_->ClearCalls();
        ASSERT_TRUE(widget->Render(false));
        const std::vector<QuadBox> draws = Draws();
        ASSERT_EQ(static_cast<int>(draws.size()), s.draws);
        EXPECT_EQ(draws[0].colour, 0x40FF8000u);
        if (s.draws == 2) {
            EXPECT_EQ(draws[1].colour >> 24, s.fadeAlpha);
            EXPECT_EQ(draws[1].colour & 0xFFFFFFu, 0xFF8000u);
            // Both turn about the same centre.
            EXPECT_NEAR(draws[1].x0, draws[0].x0, 0.01f);
            EXPECT_NEAR(draws[1].y1, draws[0].y1, 0.01f);
        }
    }
}

TEST_F(WidgetRenderTest, ChildrenDrawInListOrderThroughTheRenderTransform)
{
    // The panel gets no image of its own, so the two draws expected below belong to the children.
    auto panel = MakeWidget("panel", {0.25f, 0.25f}, {0.5f, 0.5f});
    UIWidget* first = AddChild(*panel, "first", {0.0f, 0.0f}, {0.125f, 0.125f});
    UIWidget* second = AddChild(*panel, "second", {0.25f, 0.0f}, {0.125f, 0.125f});
    GiveImage(*first, 0, "a.png");
    GiveImage(*second, 0, "b.png");
    graphics_->ClearCalls();
    // The offset is subtracted first and the zoom applied to the result; the other order would put
    // the first child at 0.25 x 2 - 0.25 = 0.25 instead of 0.
    ASSERT_TRUE(panel->RenderAt({0.25f, 0.0f}, 2.0f, false));
    const std::vector<QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // first at screen (0.25, 0.25) -> ((0.25 - 0.25) x 2, 0.25 x 2) = (0, 0.5): pixels (0, 256).
    EXPECT_NEAR(draws[0].x0, 0.0f, 0.01f);
    EXPECT_NEAR(draws[0].y0, 256.0f, 0.01f);
    // The zoom scales sizes too: 0.125 x 1024 x 2 = 256 pixels wide.
    EXPECT_NEAR(draws[0].x1, 256.0f, 0.01f);
    // second at screen x 0.5 -> 0.5: pixel 512.
    EXPECT_NEAR(draws[1].x0, 512.0f, 0.01f);
    // The children take over the zoom of the panel's render and still hold it afterwards.
    EXPECT_EQ(second->GetRenderZoom(), 2.0f);
}

TEST_F(WidgetRenderTest, CacheTargetSidesArePowersOfTwo)
{
    struct Case {
        float widthPixels;
        float heightPixels;
        uint32_t sideW;
        uint32_t sideH;
    };
    // Each side is rounded up on its own: 100 becomes 128, 30 becomes 32 and 129 becomes 256,
    // while an exact 128 stays. The smallest side is 2, even for a single pixel.
    const Case cases[] = {{100, 30, 128, 32}, {1, 1, 2, 2}, {128, 64, 128, 64}, {129, 2, 256, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPixels << "x" << c.heightPixels);
        // Dividing by 1024 and 512 is exact in floats, so 128 pixels can't come out slightly
        // larger and be rounded up to 256.
        auto widget = MakeWidget("w", {0.5f, 0.5f}, {c.widthPixels / 1024.0f, c.heightPixels / 512.0f});
        widget->SetDrawFromCache(true);
        widget->SetCacheRect({0.0f, 0.0f}, {1.0f, 1.0f});
        // The fill happens in Update, with no Render needed. A step of 0 is enough.
        widget->Update(0.0f);
        auto* target = static_cast<FakeTarget*>(widget->GetCacheImage());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), c.sideW);
        EXPECT_EQ(target->GetHeight(), c.sideH);
        // Targets come back from the pool between cases: count this fill only.
        EXPECT_GE(target->begins, 1);
        // Every begin must be matched by an end, however often this pooled target was used before.
        EXPECT_EQ(target->ends, target->begins);
        ASSERT_FALSE(target->clears.empty());
        // Alpha 0, so parts of the target that the widget doesn't cover stay transparent. Only the
        // last clear is checked, since a reused target may still list earlier ones.
        EXPECT_EQ(target->clears.back(), 0x00FFFFFFu);
        // Drawn back where it belongs.
        EXPECT_EQ(widget->GetScreenPosition().x, 0.5f);
        EXPECT_FALSE(widget->IsRenderingIntoCache());
    }
}

TEST_F(WidgetRenderTest, HalfCacheRectangleShowsTheRightHalfAsOneQuad)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});  // 256 x 64 pixels
    GiveImage(*widget, 0, "off.png");
    AddChild(*widget, "child", {0.0f, 0.0f}, {0.1f, 0.1f});
    GiveImage(*widget->FindChild("child"), 0, "child.png");
    widget->SetDrawFromCache(true);
    // The rectangle is in fractions of the widget, not of the screen: u from 0.5 to 1 is its right
    // half.
    widget->SetCacheRect({0.5f, 0.0f}, {1.0f, 1.0f});
    graphics_->ClearCalls();
    widget->Update(0.0f);
    // The fill drew the widget and its child at the cache's origin.
    std::vector<QuadBox> fill = Draws();
    // The fill draws the whole tree, parent first. The widget sits at pixel (256, 128) on the
    // screen but is moved to (0, 0) for the fill.
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_NEAR(fill[0].x0, 0.0f, 0.01f);
    EXPECT_NEAR(fill[0].y0, 0.0f, 0.01f);

    graphics_->ClearCalls();
    ASSERT_TRUE(widget->Render(false));
    const std::vector<QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The quad covers only the chosen half: 256 + 0.5 x 256 = 384. A full-width quad would stretch
    // the half image over the widget.
    EXPECT_NEAR(draws[0].x0, 384.0f, 0.01f);
    EXPECT_NEAR(draws[0].x1, 512.0f, 0.01f);
    EXPECT_NEAR(draws[0].y0, 128.0f, 0.01f);
    EXPECT_NEAR(draws[0].y1, 192.0f, 0.01f);
    // The widget's 256 x 64 pixels are already powers of two, so the target has no unused margin
    // and the texture coordinates equal the cache rectangle.
    EXPECT_FLOAT_EQ(draws[0].u0, 0.5f);
    EXPECT_FLOAT_EQ(draws[0].u1, 1.0f);
    EXPECT_FLOAT_EQ(draws[0].v1, 1.0f);
    // The child's picture comes out of the same target, so one bind and one quad replace the two
    // draws of the fill.
    EXPECT_EQ(static_cast<FakeTarget*>(widget->GetCacheImage())->binds, 1);
}

TEST_F(WidgetRenderTest, CacheRectangleIsClampedAndEmptyOnesDrawNothing)
{
    struct Case {
        math::Vec2 a, b;
        bool valid;
        // The first corner is in x and y, the second in z and w.
        math::Vec4 stored;
    };
    // Both corners are clamped to 0..1, and the second is never left below the first. The smallest
    // width that counts as valid lies between 0.000005 and 0.00002.
    const Case cases[] = {
        {{-1.0f, 0.0f}, {2.0f, 1.0f}, true, {0.0f, 0.0f, 1.0f, 1.0f}},
        {{0.6f, 0.0f}, {0.4f, 1.0f}, false, {0.6f, 0.0f, 0.6f, 1.0f}},  // u1 raised to u0
        {{0.0f, 0.0f}, {0.00002f, 1.0f}, true, {0.0f, 0.0f, 0.00002f, 1.0f}},
        {{0.0f, 0.0f}, {0.000005f, 1.0f}, false, {0.0f, 0.0f, 0.000005f, 1.0f}},
    };
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "off.png");
    widget->SetDrawFromCache(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.b.x);
        widget->SetCacheRect(c.a, c.b);
        EXPECT_EQ(widget->IsCacheRectValid(), c.valid);
        EXPECT_FLOAT_EQ(widget->GetCacheRect().x, c.stored.x);
        EXPECT_FLOAT_EQ(widget->GetCacheRect().z, c.stored.z);
        graphics_->ClearCalls();
        // With an invalid rectangle Render returns false and doesn't fall back to drawing the
        // widget normally.
        EXPECT_EQ(widget->Render(false), c.valid);
    }
}

TEST_F(WidgetRenderTest, CacheTargetGoesBackToThePool)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    widget->SetDrawFromCache(true);
    widget->SetCacheRect({0.0f, 0.0f}, {1.0f, 1.0f});
    widget->Update(0.0f);
    ASSERT_EQ(pool_->GetUsedCount(), 1u);

    // Turned off: back on the next update.
    widget->SetDrawFromCache(false);
    // Turning the cache off only marks it: the target stays in use until the next Update returns
    // it.
    EXPECT_EQ(pool_->GetUsedCount(), 1u);
    widget->Update(0.0f);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    EXPECT_EQ(widget->GetCacheImage(), nullptr);

    // Hidden: back at once; a new size too.
    widget->SetDrawFromCache(true);
    // The cache rectangle set at the start is still in force, so turning the cache on again is
    // enough to get a new target.
    widget->Update(0.0f);
    ASSERT_EQ(pool_->GetUsedCount(), 1u);
    widget->SetVisible(false);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    widget->SetVisible(true);
    widget->Update(0.0f);
    // The target's sides follow from the widget's size: 0.3 x 1024 = 307.2 pixels no longer fit a
    // side of 256. The old target goes back at once and the next Update takes a new one.
    widget->SetSize({0.3f, 0.125f});
    EXPECT_EQ(pool_->GetUsedCount(), 0u);

    // Device loss keeps the target but drops its device data.
    widget->Update(0.0f);
    auto* target = static_cast<FakeTarget*>(widget->GetCacheImage());
    ASSERT_NE(target, nullptr);
    widget->ReloadTextures();
    EXPECT_EQ(target->deviceReleases, 1);
    // The same pointer must remain, as the widget keeps its claim on the target and only the
    // device data goes.
    EXPECT_EQ(widget->GetCacheImage(), target);
}

TEST_F(WidgetRenderTest, NoTargetOrOneThatCannotBeginDrawsTheWidgetNormally)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "off.png");
    widget->SetDrawFromCache(true);
    widget->SetCacheRect({0.0f, 0.0f}, {1.0f, 1.0f});
    // Without a pool the Update below can't obtain a target.
    graphics_->DeleteImageCachePool();
    widget->Update(0.0f);
    EXPECT_EQ(widget->GetCacheImage(), nullptr);
    graphics_->ClearCalls();
    // A missing target falls back to the normal drawing path, unlike an empty cache rectangle,
    // which draws nothing.
    EXPECT_TRUE(widget->Render(false));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
}

TEST_F(WidgetRenderTest, LastFinishedStepFiresEvent33Once)
{
    int fired = 0;
    auto widget = MakeWidget("w", {0.1f, 0.1f}, {0.1f, 0.1f});
    widget->SetEvent(UIWidget::EVENT_MOVERS_FINISHED, &fired, &CountWidgetEvent);
    widget->Update(0.1f);
    // The event marks the change from some steps to none, so an empty list alone must not fire it.
    EXPECT_EQ(fired, 0);  // never had steps

    auto* first = new TestStep(widget.get());
    auto* second = new TestStep(widget.get());
    widget->AddMover(first);
    widget->AddMover(second);
    // Already finished when Update arrives, so that same update takes it off the list.
    second->End();
    widget->Update(0.1f);  // one of two gone
    EXPECT_EQ(widget->GetMovers().size(), 1u);
    EXPECT_EQ(fired, 0);
    first->finishOnUpdate = true;
    widget->Update(0.1f);  // runs and finishes: marked done, still listed
    // The pointer is read while the step is still listed. After the next update has removed it,
    // the test doesn't touch it again.
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(fired, 0);
    widget->Update(0.1f);
    EXPECT_TRUE(widget->GetMovers().empty());
    EXPECT_EQ(fired, 1);
    widget->Update(0.1f);
    EXPECT_EQ(fired, 1);
}

TEST_F(WidgetRenderTest, HiddenWidgetRunsItsOwnStepsButNotItsChildren)
{
    int parentSteps = 0;
    int childSteps = 0;
    auto panel = MakeWidget("panel", {0.1f, 0.1f}, {0.5f, 0.5f});
    UIWidget* child = AddChild(*panel, "child", {0.0f, 0.0f}, {0.1f, 0.1f});
    panel->AddMover(new TestStep(panel.get(), &parentSteps));
    child->AddMover(new TestStep(child, &childSteps));
    panel->SetVisible(false);
    // Update returns false for a hidden widget, yet its own step has run by then.
    EXPECT_FALSE(panel->Update(0.1f));
    EXPECT_EQ(parentSteps, 1);
    EXPECT_EQ(childSteps, 0);
    panel->SetVisible(true);
    EXPECT_TRUE(panel->Update(0.1f));
    // The counters keep adding up: the panel has run in both updates, the child only in the
    // visible one.
    EXPECT_EQ(parentSteps, 2);
    EXPECT_EQ(childSteps, 1);
}

TEST_F(WidgetRenderTest, WidgetDeletedByItsFinishedStepsEventStopsCleanly)
{
    auto panel = MakeWidget("panel", {0.1f, 0.1f}, {0.5f, 0.5f});
    UIWidget* child = AddChild(*panel, "child", {0.0f, 0.0f}, {0.1f, 0.1f});
    AddChild(*panel, "after", {0.0f, 0.2f}, {0.1f, 0.1f});
    auto* step = new TestStep(child);
    child->AddMover(step);
    // Ended before the first update, so the event fires during the single Update call below.
    step->End();
    struct Remover {
        UIWidget* panel;
        static void Run(void* object, int32_t, UIWidget* widget)
        {
            // Runs inside the child's own update, while the panel is still going through its
            // children. Neither may use the child after this returns, and the loop has to cope
            // with a list that has become shorter.
            static_cast<Remover*>(object)->panel->RemoveChild(widget, true, true);
        }
    } remover{panel.get()};
    child->SetEvent(UIWidget::EVENT_MOVERS_FINISHED, &remover, &Remover::Run);
    EXPECT_TRUE(panel->Update(0.1f));
    EXPECT_EQ(panel->FindChild("child"), nullptr);
    // The sibling added after the child must survive the removal.
    EXPECT_NE(panel->FindChild("after"), nullptr);
}

TEST_F(WidgetRenderTest, ColorWithAlphaReplacesOnlyTheAlphaByte)
{
    struct Case {
        uint32_t colour;
        float alpha;
        uint32_t expected;
    };
    // The old alpha is replaced, not multiplied: 0x00 with 0.5 gives 0x7F, since 0.5 x 255 = 127.5
    // is cut to 127. An alpha of 2 is limited to 1 and gives 0xFF.
    const Case cases[] = {{0x12345678u, 1.0f, 0xFF345678u}, {0xFF345678u, 0.0f, 0x00345678u},
                          {0x00FFFFFFu, 0.5f, 0x7FFFFFFFu}, {0x80000000u, 2.0f, 0xFF000000u}};
    for (const Case& c : cases) {
        EXPECT_EQ(gfx::ColorWithAlpha(c.colour, c.alpha), c.expected) << std::hex << c.colour;
    }
}

TEST_F(WidgetRenderTest, SkinElementDrawsInPlaceOfTheStateImage)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "off.png");
    ui::UISkin::InstallWidgetLinks();  // the widget deletes its element through them
    // An element whose skin no theme has: the skin draws nothing, and neither does the image.
    widget->SetSkinElement(ui::UISkin::Instance().CreateElement("no_such_skin"));
    // Without this check, zero draws could not be put down to the skin element.
    ASSERT_NE(widget->GetSkinElement(), nullptr);
    graphics_->ClearCalls();
    EXPECT_TRUE(widget->Render(false));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

// A shader that records what the widget asks of it.
class RecordingShader : public Shader {
public:
    bool IsValid() override { return true; }
    // Each overload logs its type with the name, so the test also sees which kind of value the
    // widget passed.
    void SetParameter(const std::string& name, int32_t) override { log.push_back("int " + name); }
    void SetParameter(const std::string& name, const math::Vec4& value) override
    {
        log.push_back("vec4 " + name);
        last = value;
    }
    void SetParameter(const std::string& name, const math::Vec2&) override { log.push_back("vec2 " + name); }
    void SetParameter(const std::string& name, float) override { log.push_back("float " + name); }
    void Begin() override { log.push_back("begin"); }
    void End() override { log.push_back("end"); }
    Shader* Clone() override { return nullptr; }
    std::vector<std::string> log;
    math::Vec4 last;
};

TEST_F(WidgetRenderTest, ShaderWrapsTheWidgetAndGetsItsColour)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "off.png");
    RecordingShader shader;
    widget->SetShader(&shader, false);
    widget->SetColorPacked(0x80FF0033u);
    ASSERT_TRUE(widget->Render(false));
    // The exact list fixes the order: the colour is set after begin and before end, and nothing
    // else is set.
    EXPECT_EQ(shader.log, (std::vector<std::string>{"begin", "vec4 blend_color", "end"}));
    EXPECT_FLOAT_EQ(shader.last.x, 1.0f);
    EXPECT_FLOAT_EQ(shader.last.y, 0.0f);
    // The packed colour is alpha, red, green, blue from the top byte down, while the vector is
    // red, green, blue, alpha. Blue 0x33 is 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(shader.last.z, 0.2f);
    EXPECT_FLOAT_EQ(shader.last.w, 128.0f / 255.0f);
    // The shader was declared after the widget and is destroyed first, so it is detached while
    // both still exist.
    widget->SetShader(nullptr, false);
}

TEST_F(WidgetRenderTest, TiledImageCoversTheWidgetWithTilesOfItsOwnSize)
{
    // 64 x 64 texels on a 1024 x 512 screen, over a 256 x 64 pixel widget: four tiles.
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    GiveImage(*widget, 0, "tile.png");
    widget->SetTiled(true);
    graphics_->ClearCalls();
    ASSERT_TRUE(widget->Render(false));
    // The loop grows this box by min and max, so a default QuadBox must not start with x0 below
    // 256 or y0 below 128, or that default would remain.
    QuadBox all;
    size_t vertices = 0;
    for (const auto* call : graphics_->FindAll("DrawVertex2D")) {
        const QuadBox box = BoxOf(*call);
        all.x0 = std::min(all.x0, box.x0);
        all.x1 = std::max(all.x1, box.x1);
        all.y0 = std::min(all.y0, box.y0);
        all.y1 = std::max(all.y1, box.y1);
        vertices += call->vertices.size();
    }
    // 256 / 64 = 4 tiles across and 64 / 64 = 1 down, with six vertices for the two triangles of
    // each. Counting vertices instead of calls leaves open whether the tiles share a draw call.
    EXPECT_EQ(vertices, 4u * 6u);
    EXPECT_NEAR(all.x0, 256.0f, 0.01f);
    EXPECT_NEAR(all.x1, 512.0f, 0.01f);
    EXPECT_NEAR(all.y0, 128.0f, 0.01f);
    EXPECT_NEAR(all.y1, 192.0f, 0.01f);
}

TEST_F(WidgetRenderTest, StateSpriteIsCutToTheClipRectangle)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});  // 256..512 x 128..192
    GiveImage(*widget, 0, "off.png");
    graphics_->ClearCalls();
    // The last two arguments are the corners of the clip rectangle. Its right edge at 0.375 x 1024
    // = 384 cuts the 256-pixel widget in half.
    widget->RenderStateSprite({0.25f, 0.25f}, {0.0f, 0.0f}, {0.375f, 1.0f});
    const auto* call = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(call, nullptr);
    const QuadBox box = BoxOf(*call);
    EXPECT_NEAR(box.x0, 256.0f, 0.01f);
    EXPECT_NEAR(box.x1, 384.0f, 0.01f);
    // The texture is cut along with the quad: half the width shows u up to 0.5, where an uncut u
    // would squeeze the whole image into that half.
    EXPECT_NEAR(box.u1, 0.5f, 1e-4f);

    // Nothing to draw without a picture.
    auto empty = MakeWidget("empty", {0.25f, 0.25f}, {0.25f, 0.125f});
    graphics_->ClearCalls();
    empty->RenderStateSprite({0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

}  // namespace
