// Widget pictures on the device: a widget drawn once into an atlas page comes back upright,
// at the keyed place and size, from the rectangle the page's texel mapping gives.
#include <gtest/gtest.h>

#include <memory>

#include "cutscene/cutscene_timeline.h"
#include "cutscene/ui_cutscene.h"
#include "graphics/atlas_cache.h"
#include "graphics/draw2d.h"
#include "graphics/gl_fixture.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using gltest::Pixel;
using math::Vec2;

// Its top half red, its bottom half green, untextured.
class TwoToneWidget : public ui::UIWidget {
public:
    using UIWidget::UIWidget;
    // Draws at the widget's screen position less the render offset, scaled by the zoom, so the
    // same code serves on the screen and inside an atlas page. The two colours let a pixel test
    // tell upright from flipped.
    bool Render(bool) override
    {
        Graphics* graphics = Graphics::GetInstance();
        graphics->SetTexture(0, nullptr);
        const Vec2 position = (GetScreenPosition() - GetRenderOffset()) * GetRenderZoom();
        // Full width but half height: the second quad starts half.y lower, so together they cover
        // the widget's rectangle exactly.
        const Vec2 half(GetSize().x * GetRenderZoom(), GetSize().y * GetRenderZoom() * 0.5f);
        Vertex2D v[6];
        int n = gfx::BuildQuad(position, half, Vec2(0, 0), Vec2(1, 1), 0xFFFF0000u, v);
        graphics->DrawVertex2D(v, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);
        n = gfx::BuildQuad(position + Vec2(0.0f, half.y), half, Vec2(0, 0), Vec2(1, 1), 0xFF00FF00u, v);
        graphics->DrawVertex2D(v, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);
        return true;
    }
};

class UICutsceneGLTest : public ::testing::Test {
protected:
    // On a 32 pixel target the fractions used below fall on whole pixels: 0.125 is 4, 0.25 is 8
    // and 0.625 is 20.
    static constexpr uint32_t kSize = 32;

    // The device comes first, and a failed start leaves before the resets. These clear panels,
    // atlas entries and the native size, which are shared by the whole process.
    void SetUp() override
    {
        graphics_ = gltest::StartInstanceWithTargets(folder_, kSize);
        ASSERT_NE(graphics_, nullptr) << gltest::g_log;
        ui::UIManager::Instance().ResetForTests();
        AtlasCache::ResetForTests();
        cutscene::GetUINativeSize() = {};
    }
    // Runs even when SetUp stopped at its assertion, so it must not touch graphics_. Panels and
    // atlas pages go before the streams and the graphics state are shut down.
    void TearDown() override
    {
        ui::UIManager::Instance().ResetForTests();
        AtlasCache::ResetForTests();
        cutscene::GetUINativeSize() = {};
        Graphics::ShutdownStreams();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    // Rows count from the top: the tests expect the red upper half at the smaller y.
    Pixel At(int x, int y) { return gltest::ReadPixel(*graphics_, x, y); }

    testsupport::TempDir folder_;
    GLGraphics* graphics_ = nullptr;
};

TEST_F(UICutsceneGLTest, AWidgetPictureComesBackUprightAtItsKeyedPlace)
{
    // An 8 x 8 pixel widget at (4, 4) of a panel made in code.
    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel("stage");
    panel->Create("stage", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
    // The cutscene finds its panel by this path, so it must match the one given to SetUIFile
    // below; the assertion on GetPanel proves the match.
    panel->SetSourceFile("ui/stage.ui");
    auto* widget = new TwoToneWidget(panel, "tone");
    widget->Create("tone", Vec2(0.125f, 0.125f), Vec2(0.25f, 0.25f));
    ASSERT_TRUE(panel->AddChild(widget));

    cutscene::UICutscene cutscene;
    cutscene.SetUIFile("ui/stage.ui");
    ASSERT_EQ(cutscene.GetHolder()->GetPanel(), panel);
    auto* element = new cutscene::UICutsceneElement(&cutscene);
    cutscene.AddElement(element);
    // Centred at (20, 20) pixels, at the widget's size.
    element->GetTimelines().SetVec2Key("Pos", 0, Vec2(0.625f, 0.625f));
    element->SetWidget("tone");
    element->SetFrame(0);
    // A forced tick of zero length draws the waiting widget pictures into their page without
    // moving the time.
    cutscene.Tick(0.0f, true);
    AtlasCache::AtlasEntry* picture = element->GetPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->page, nullptr) << gltest::g_log;
    ASSERT_NE(picture->page->target, nullptr);

    // The rectangle is the page's mapping of the picture's texels, the margin left out.
    Vec2 uvMin, uvMax;
    // Page texels are divided by 2048 before ScaleUV maps them. The 8 added for the far corner is
    // the widget's side, 0.25 of 32 pixels.
    picture->page->target->ScaleUV(uvMin, Vec2(picture->x / 2048.0f, picture->y / 2048.0f));
    picture->page->target->ScaleUV(uvMax, Vec2((picture->x + 8) / 2048.0f, (picture->y + 8) / 2048.0f));
    EXPECT_FLOAT_EQ(picture->uvMin.x, uvMin.x);
    EXPECT_FLOAT_EQ(picture->uvMin.y, uvMin.y);
    EXPECT_FLOAT_EQ(picture->uvMax.x, uvMax.x);
    EXPECT_FLOAT_EQ(picture->uvMax.y, uvMax.y);
    EXPECT_FLOAT_EQ(widget->GetScreenPosition().x, 0.125f) << "put back after drawing";

    // Opaque black everywhere, so a black pixel below means that nothing was drawn there.
    graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    graphics_->ResetRenderStates();
    cutscene.Render(Vec2(0.0f, 0.0f), 1.0f);
    // The quad covers 16 to 24 on both axes and changes colour at 20, so row 17 is red and row 22
    // green. Column 26 lies outside it, and (8, 8) lies inside the widget's own 4 to 12.
    EXPECT_TRUE(gltest::Near(At(20, 17), Pixel{255, 0, 0})) << At(20, 17);
    EXPECT_TRUE(gltest::Near(At(20, 22), Pixel{0, 255, 0})) << At(20, 22);
    EXPECT_TRUE(gltest::Near(At(8, 8), Pixel{0, 0, 0})) << "the widget's own place stays empty: " << At(8, 8);
    EXPECT_TRUE(gltest::Near(At(26, 20), Pixel{0, 0, 0})) << "nothing beyond the quad: " << At(26, 20);

    // Drawn at half the scale about the origin, the quad shrinks toward it.
    graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    // The centre moves from 20 to 10 and the side shrinks from 8 to 4, so the quad covers 8 to 12
    // with the colours meeting at 10.
    cutscene.Render(Vec2(0.0f, 0.0f), 0.5f);
    EXPECT_TRUE(gltest::Near(At(10, 9), Pixel{255, 0, 0})) << At(10, 9);
    EXPECT_TRUE(gltest::Near(At(10, 11), Pixel{0, 255, 0})) << At(10, 11);
    EXPECT_TRUE(gltest::Near(At(20, 20), Pixel{0, 0, 0})) << At(20, 20);
}

TEST_F(UICutsceneGLTest, ChildrenReachingUpAndLeftStayInThePicture)
{
    // An empty 8 x 8 group at (8, 8) whose two-tone child sits 4 pixels up and left of it: the
    // picture with children is 12 x 12 from (4, 4), the child in its top-left 8 x 8.
    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel("stage");
    panel->Create("stage", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
    panel->SetSourceFile("ui/stage.ui");
    auto* group = new ui::UIWidget(panel, "group");
    group->Create("group", Vec2(0.25f, 0.25f), Vec2(0.25f, 0.25f));
    ASSERT_TRUE(panel->AddChild(group));
    auto* child = new TwoToneWidget(group, "tone");
    child->Create("tone", Vec2(-0.125f, -0.125f), Vec2(0.25f, 0.25f));
    ASSERT_TRUE(group->AddChild(child));
    ASSERT_FLOAT_EQ(child->GetScreenPosition().x, 0.125f);

    cutscene::UICutscene cutscene;
    cutscene.SetUIFile("ui/stage.ui");
    auto* element = new cutscene::UICutsceneElement(&cutscene);
    cutscene.AddElement(element);
    // Centred at (20, 20): the picture covers 14 to 26.
    element->GetTimelines().SetVec2Key("Pos", 0, Vec2(0.625f, 0.625f));
    // Chosen before SetWidget, so that the picture is bound with the children's bounds from the
    // start.
    element->SetWithChildren(true);
    element->SetWidget("group");
    element->SetFrame(0);
    // The child spans 4 to 12 and the group 8 to 16, so the bounds span 4 to 16: 12 of 32 pixels.
    EXPECT_FLOAT_EQ(element->GetSize().x, 0.375f);
    cutscene.Tick(0.0f, true);
    ASSERT_NE(element->GetPicture()->page, nullptr) << gltest::g_log;

    graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    graphics_->ResetRenderStates();
    cutscene.Render(Vec2(0.0f, 0.0f), 1.0f);
    // The child fills 14 to 22 of the quad, red down to 18 and green below. (24, 24) is inside the
    // picture but past the child, where the page stayed clear.
    EXPECT_TRUE(gltest::Near(At(18, 15), Pixel{255, 0, 0})) << At(18, 15);
    EXPECT_TRUE(gltest::Near(At(18, 20), Pixel{0, 255, 0})) << At(18, 20);
    EXPECT_TRUE(gltest::Near(At(24, 24), Pixel{0, 0, 0})) << "the group draws nothing: " << At(24, 24);
    EXPECT_FLOAT_EQ(group->GetScreenPosition().x, 0.25f) << "put back after drawing";
    EXPECT_FLOAT_EQ(child->GetScreenPosition().y, 0.125f);
}

} // namespace
