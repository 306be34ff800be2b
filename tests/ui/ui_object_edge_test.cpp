#include "ui/ui_object_edge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/alpha_mask.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"
#include "widget_env.h"

namespace {

using ui::UIObjectEdge;
using ui::UISprite;
using ui::UIWidget;

class ObjectEdgeTest : public widgetenv::WidgetEnv {
protected:
    // 64 x 64 texels whose left half is transparent.
    void AddHalfPicture(const std::string& name)
    {
        SpriteTestGraphics::Picture picture;
        picture.argb.assign(64 * 64, 0xFFFFFFFFu);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 32; ++x) picture.argb[static_cast<size_t>(y * 64 + x)] = 0x00FFFFFFu;
        }
        graphics_->pictures[name] = picture;
    }
    // Pixel (x, y) of the 1024 x 512 screen in screen units.
    static math::Vec2 Pixel(float x, float y) { return {x / 1024.0f, y / 512.0f}; }
};

TEST_F(ObjectEdgeTest, WidgetOutlineFollowsItsOpaquePixelsAndKeepsTheMaskOn)
{
    AddHalfPicture("half.png");
    auto widget = MakeWidget("half", Pixel(256, 128), Pixel(64, 64));
    widget->SetStateImage(0, "half.png");
    widget->Render(false);  // the mask test uses the picture where it was last drawn
    ASSERT_FALSE(widget->GetUseMask());

    UIObjectEdge edge;
    edge.BuildFromRect(widget->GetScreenPosition(), widget->GetSize(), 2.0f, 0.0f, false);
    ASSERT_GT(edge.GetCount(), 0u);
    EXPECT_LT(edge.GetMin().x, Pixel(2, 0).x);  // a plain box reaches its left border

    edge.BuildFromWidget(widget.get(), 2.0f, 0.0f, false, math::ObjectEdge::KIND_SCANLINES);
    EXPECT_TRUE(widget->GetUseMask());
    ASSERT_GT(edge.GetCount(), 0u);
    EXPECT_GE(edge.GetMin().x, Pixel(24, 0).x);  // points relative to the widget
    EXPECT_FALSE(widget->HitTest(Pixel(256 + 4, 128 + 32)));  // later hit tests keep the mask

    // A null widget leaves nothing of the last outline.
    edge.BuildFromWidget(nullptr, 2.0f, 0.0f, false, 0);
    EXPECT_EQ(edge.GetCount(), 0u);
}

TEST_F(ObjectEdgeTest, SpriteOutlineBuildsTheMaskItNeeds)
{
    AddHalfPicture("half.png");
    UISprite sprite;
    ASSERT_TRUE(sprite.Setup("half.png"));
    sprite.position = Pixel(100, 100);
    ASSERT_EQ(sprite.GetHitMask(), nullptr);

    UIObjectEdge edge;
    edge.BuildFromSprite(&sprite, 2.0f, 0.0f, false, math::ObjectEdge::KIND_SCANLINES);
    EXPECT_NE(sprite.GetHitMask(), nullptr);
    ASSERT_GT(edge.GetCount(), 0u);
    EXPECT_GE(edge.GetMin().x, Pixel(24, 0).x);
    EXPECT_LE(edge.GetMax().x, Pixel(64, 0).x);

    // A mask gone stale with the device is rebuilt before the outline follows it.
    sprite.GetHitMask()->stale = true;
    const size_t count = edge.GetCount();
    edge.BuildFromSprite(&sprite, 2.0f, 0.0f, false, math::ObjectEdge::KIND_SCANLINES);
    ASSERT_NE(sprite.GetHitMask(), nullptr);
    EXPECT_FALSE(sprite.GetHitMask()->IsStale());
    EXPECT_EQ(edge.GetCount(), count);  // built afresh, not appended
}

TEST_F(ObjectEdgeTest, ShapesSitAtTheWidgetsScreenPlaceBordersInside)
{
    auto parent = MakeWidget("parent", Pixel(100, 50), Pixel(400, 300));
    UIWidget* child = AddChild(*parent, "child", Pixel(156, 78), Pixel(64, 64));
    ASSERT_NE(child, nullptr);
    UIObjEdgeWidget shape(child);
    EXPECT_FLOAT_EQ(shape.GetPosition().x, Pixel(256, 0).x);
    EXPECT_FLOAT_EQ(shape.GetPosition().y, Pixel(0, 128).y);

    struct Case {
        float x, y;
        bool outside;
    };
    const Case cases[] = {
        {256, 128, false}, {320, 192, false},  // top-left and bottom-right borders
        {255, 150, true},  {321, 150, true},   // one pixel beyond left and right
        {300, 127, true},  {300, 193, true},   // one pixel beyond top and bottom
    };
    for (const Case& c : cases) EXPECT_EQ(shape.IsOutsideBounds(Pixel(c.x, c.y)), c.outside) << c.x << "," << c.y;
}

} // namespace
