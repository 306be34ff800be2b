// The screen capture tool: its images and button panel, the panels it hides and shows again,
// pen strokes of every pointer, text boxes kept on screen, what it draws and the saved file's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dev_tools_env.h"
#include "gameflow/tools/screen_capture.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using gameflow::ScreenCapTool;

class ScreenCaptureTest : public devtoolsenv::DevToolsEnv {
protected:
    void SetUp() override
    {
        DevToolsEnv::SetUp();
        ScreenCapTool::ResetTextBoxCounterForTests();
        ScreenCapTool::SetClockForTests(nullptr);
    }
    void TearDown() override
    {
        tool_.reset();
        // The text box's outline waits in the process-wide debug-draw queue for a frame that
        // never comes here; the next suite's first frame would draw it. Drain it now.
        dd::Manager::GetInstance().InitRenderData();
        ScreenCapTool::SetClockForTests(nullptr);
        ScreenCapTool::ResetTextBoxCounterForTests();
        DevToolsEnv::TearDown();
    }

    // A visible panel over the whole screen.
    static ui::UIWidget* AddVisiblePanel(const std::string& name)
    {
        ui::UIWidget* panel = Manager().AddEmptyPanel(name);
        panel->Create(name, {0.0f, 0.0f}, {1.0f, 1.0f});
        panel->SetVisible(true);
        return panel;
    }
    static ui::UIWidget* ToolPanel() { return Manager().FindPanel(ScreenCapTool::kPanelName); }
    static input::MouseState& Pointer(int32_t id) { return *input::Mouse::GetInstance().GetState(id); }
    static void Hold(int32_t id, const math::Vec2& where, bool changed = false)
    {
        Pointer(id).position = where;
        Pointer(id).buttons[0].down = true;
        Pointer(id).buttons[0].changed = changed;
    }
    static void Release(int32_t id) { Pointer(id).buttons[0] = input::GestureEvent(); }
    widgetenv::FakeTarget* PenLayer() const { return static_cast<widgetenv::FakeTarget*>(tool_->GetPenLayer()); }

    std::unique_ptr<ScreenCapTool> tool_;
};

TEST_F(ScreenCaptureTest, StartHidesThePanelsAndCloseShowsThemAgainAndGivesTheImagesBack)
{
    ui::UIWidget* menu = AddVisiblePanel("menu");
    ui::UIWidget* hud = AddVisiblePanel("hud");
    ui::UIWidget* gone = AddVisiblePanel("gone");
    ui::UIWidget* closed = AddVisiblePanel("closed");
    closed->SetVisible(false);

    tool_ = std::make_unique<ScreenCapTool>();
    // 1024 x 512 screen: targets of exactly that size, the pen layer cleared to 0.
    ASSERT_NE(tool_->GetPenLayer(), nullptr);
    EXPECT_EQ(tool_->GetPenLayer()->GetWidth(), 1024u);
    EXPECT_EQ(tool_->GetPenLayer()->GetHeight(), 512u);
    EXPECT_EQ(PenLayer()->clears, std::vector<uint32_t>{0u});
    EXPECT_EQ(PenLayer()->ends, 1);
    EXPECT_EQ(tool_->GetCapturedImage(), nullptr);
    EXPECT_TRUE(tool_->FromBackBuffer());
    ASSERT_NE(tool_->GetCapturedImage(), nullptr);
    EXPECT_EQ(pool_->GetUsedCount(), 2u);

    EXPECT_EQ(tool_->GetHiddenPanels(), (std::vector<ui::UIWidget*>{menu, hud, gone}));
    for (ui::UIWidget* panel : {menu, hud, gone, closed}) EXPECT_FALSE(panel->IsVisible()) << panel->GetName();

    // The tool's own panel: three buttons in a column of 180 x 15 pixel cells, small font.
    ui::UIWidget* panel = ToolPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.001f);
    const char* names[] = {"EXIT", "TEXT", "SAVE"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(names[row]);
        const ui::UIWidget* button = panel->FindChild(names[row]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSourceText(), names[row]);
        EXPECT_EQ(button->GetFontName(), "smallfont");
        EXPECT_FLOAT_EQ(button->GetSize().x, 180.0f / 1024.0f);
        EXPECT_FLOAT_EQ(button->GetSize().y, 15.0f / 512.0f);
        const math::Vec2 cell = tool_->GetPanel().GetCellPosition(0, row);
        EXPECT_FLOAT_EQ(button->GetScreenPosition().x, 0.001f + cell.x);
        EXPECT_FLOAT_EQ(button->GetScreenPosition().y, cell.y);
    }
    panel->FindChild("EXIT")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(tool_->IsExitRequested());
    panel->FindChild("TEXT")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(tool_->IsTextRequested());

    // A panel deleted while hidden is not touched again.
    Manager().RemovePanel(gone, true);
    tool_->Close();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_FALSE(closed->IsVisible());
    EXPECT_EQ(ToolPanel(), nullptr);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    EXPECT_EQ(tool_->GetPenLayer(), nullptr);
    tool_->Close(); // twice is harmless
    tool_.reset();
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
}

TEST_F(ScreenCaptureTest, APanelOpenedDuringTheCaptureIsHiddenAndStaysHidden)
{
    ui::UIWidget* menu = AddVisiblePanel("menu");
    tool_ = std::make_unique<ScreenCapTool>();
    ui::UIWidget* popup = AddVisiblePanel("popup");
    tool_->Update(0.016f);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(ToolPanel()->IsVisible());
    tool_->Close();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(ScreenCaptureTest, HeldPointersDrawRedStrokesIntoThePenLayerButNotOverTheButtons)
{
    tool_ = std::make_unique<ScreenCapTool>();
    widgetenv::FakeTarget* pen = PenLayer();
    ASSERT_NE(pen, nullptr);
    const int beginsAfterStart = pen->begins;

    // Nothing held: nothing drawn.
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);

    // Two pointers held in the same frame: two strokes in one draw, untextured.
    Pointer(0).position = {0.5f, 0.5f};
    Pointer(3).position = {0.25f, 0.75f};
    tool_->Update(0.016f);
    Hold(0, {0.625f, 0.5f});
    Hold(3, {0.25f, 0.875f});
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    EXPECT_EQ(pen->begins, beginsAfterStart + 1);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(graphics_->GetBoundImage(0), nullptr);
    const std::vector<Vertex2D>& vertices = draws[0]->vertices;
    const int perPointer = 2 * gfx::BuildDisc({}, 0.01f, 0, 0, {}, {}, gfx::GetScratchVertices()) +
                           gfx::BuildLineQuadDefault({}, {0.1f, 0.1f}, 0.01f, 0, gfx::GetScratchVertices());
    ASSERT_EQ(vertices.size(), static_cast<size_t>(2 * perPointer));
    for (const Vertex2D& v : vertices) EXPECT_EQ(v.color, 0xFFFF0000u);
    // The first stroke runs from 512 to 640 pixels across at 256 down, 5 pixels to each side.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < perPointer; ++i) {
        x0 = std::min(x0, vertices[static_cast<size_t>(i)].x);
        x1 = std::max(x1, vertices[static_cast<size_t>(i)].x);
        y0 = std::min(y0, vertices[static_cast<size_t>(i)].y);
        y1 = std::max(y1, vertices[static_cast<size_t>(i)].y);
    }
    EXPECT_NEAR(x0, 512.0f - 5.0f, 0.1f);
    EXPECT_NEAR(x1, 640.0f + 5.0f, 0.1f);
    EXPECT_NEAR(y0, 256.0f - 5.0f, 0.1f);
    EXPECT_NEAR(y1, 256.0f + 5.0f, 0.1f);
    EXPECT_FLOAT_EQ(tool_->GetPointer(0).previousPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(tool_->GetPointer(3).position.y, 0.875f);

    // A pointer over the tool's buttons draws nothing.
    Release(3);
    const ui::UIWidget* exitButton = ToolPanel()->FindChild("EXIT");
    Hold(0, exitButton->GetScreenPosition() + exitButton->GetSize() * 0.5f);
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    EXPECT_FALSE(tool_->GetPointer(0).held);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    Release(0);
}

TEST_F(ScreenCaptureTest, ATextBoxFollowsThePointerStaysOnScreenAndTakesTheKeys)
{
    tool_ = std::make_unique<ScreenCapTool>();
    tool_->OnTextClicked();
    dd::Manager& debug = dd::Manager::GetInstance();

    // Until the button goes down only the outline follows the first pointer that is not over a
    // button, and nothing is drawn.
    Hold(0, {0.9f, 0.95f});
    uint32_t boxes = debug.GetBoxCount();
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    EXPECT_EQ(debug.GetBoxCount(), boxes + 1);
    EXPECT_TRUE(tool_->IsTextRequested());
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    EXPECT_EQ(ToolPanel()->FindChild("TEXT_NAME_0"), nullptr);

    // Pressed near the bottom right: the 250 x 250 pixel box is pushed back inside the screen.
    Hold(0, {0.9f, 0.95f}, true);
    tool_->Update(0.016f);
    Release(0);
    ui::UIWidget* box = ToolPanel()->FindChild("TEXT_NAME_0");
    ASSERT_NE(box, nullptr);
    const math::Vec2 size(250.0f / 1024.0f, 250.0f / 512.0f);
    EXPECT_FLOAT_EQ(box->GetSize().x, size.x);
    EXPECT_FLOAT_EQ(box->GetSize().y, size.y);
    EXPECT_FLOAT_EQ(box->GetScreenPosition().x, 0.001f + (1.0f - size.x));
    EXPECT_FLOAT_EQ(box->GetScreenPosition().y, 1.0f - size.y);
    EXPECT_EQ(box->GetSourceText(), "enter text...");
    EXPECT_TRUE(box->GetTextField().IsEditable());
    EXPECT_TRUE(Manager().HasTextFocus());
    EXPECT_FALSE(tool_->IsTextRequested());
    EXPECT_EQ(ScreenCapTool::GetTextBoxCounter(), 1);

    // Entering the text gives the keys back; strokes may cross the editable box.
    box->FireEvent(ui::UIWidget::EVENT_TEXT_ENTER);
    EXPECT_FALSE(Manager().HasTextFocus());
    Hold(2, box->GetScreenPosition() + size * 0.5f);
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    Release(2);

    // Placed away from the edges the box keeps the pointer's corner; the count goes on across tools.
    tool_->Close();
    tool_ = std::make_unique<ScreenCapTool>();
    tool_->OnTextClicked();
    Hold(0, {0.25f, 0.125f}, true);
    tool_->Update(0.016f);
    box = ToolPanel()->FindChild("TEXT_NAME_1");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->GetScreenPosition().x, 0.001f + 0.25f);
    EXPECT_FLOAT_EQ(box->GetScreenPosition().y, 0.125f);
    Release(0);
}

TEST_F(ScreenCaptureTest, RenderDrawsThePictureThenTheStrokesOnlyWithBothImages)
{
    gfx::SetScreenSize(800, 600);
    tool_ = std::make_unique<ScreenCapTool>();
    EXPECT_EQ(tool_->GetTextureWidth(), 1024u);
    graphics_->ClearCalls();
    tool_->Render(); // no captured picture yet
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);

    ASSERT_TRUE(tool_->FromBackBuffer());
    auto* captured = static_cast<widgetenv::FakeTarget*>(tool_->GetCapturedImage());
    widgetenv::FakeTarget* pen = PenLayer();
    tool_->Render();
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(captured->binds, 1);
    EXPECT_EQ(pen->binds, 1);
    for (const RecordingGraphics::Call* draw : draws) {
        const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
        EXPECT_FLOAT_EQ(box.x0, 0.0f);
        EXPECT_FLOAT_EQ(box.x1, 800.0f);
        EXPECT_FLOAT_EQ(box.y1, 600.0f);
        EXPECT_FLOAT_EQ(box.u1, 0.78125f);
        EXPECT_FLOAT_EQ(box.v1, 0.5859375f);
        EXPECT_EQ(box.colour, 0xFFFFFFFFu);
    }
}

TEST_F(ScreenCaptureTest, WithoutARenderTargetPoolThereIsNoPictureAndNothingIsDrawn)
{
    graphics_->DeleteImageCachePool();
    pool_ = nullptr;
    tool_ = std::make_unique<ScreenCapTool>();
    EXPECT_EQ(tool_->GetPenLayer(), nullptr);
    EXPECT_FALSE(tool_->FromBackBuffer());
    Hold(0, {0.5f, 0.5f});
    graphics_->ClearCalls();
    tool_->Update(0.016f);
    tool_->Render();
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    Release(0);
}

TEST_F(ScreenCaptureTest, FileNamesCarryTheLocalDateAndTheLow32BitsOfTheTime)
{
    // Noon UTC keeps the local date the same in every usual time zone.
    struct Case {
        int64_t t;
        const char* name;
    };
    for (const Case& c : {Case{1699963200, "Screencap_11_14_2023_1699963200"},
                          Case{3000024000, "Screencap_1_24_2065_-1294943296"}}) {
        EXPECT_EQ(ScreenCapTool::MakeFileName(c.t), c.name);
    }
}

TEST_F(ScreenCaptureTest, SaveAsksForAJpegOfTheNextFrameInTheSaveFolder)
{
    tool_ = std::make_unique<ScreenCapTool>();
    ScreenCapTool::SetClockForTests([] { return int64_t{1699963200}; });
    tool_->OnSaveClicked(); // no application
    EXPECT_EQ(graphics_->GetPendingScreenshot(), nullptr);

    MakeApp();
    ToolPanel()->FindChild("SAVE")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    const ScreenshotRequest* request = graphics_->GetPendingScreenshot();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->name, dir_.Path() + "/Screencap_11_14_2023_1699963200");
    EXPECT_EQ(request->flags, ScreenshotRequest::kJpeg);
    graphics_->BeginScene();
    graphics_->EndScene();
    const RecordingGraphics::Call* shot = graphics_->FindLast("Screenshot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->text, dir_.Path() + "/Screencap_11_14_2023_1699963200.jpg");
}

} // namespace
