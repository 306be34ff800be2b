// Drag handle: drags started through the UI manager's press dispatch, the target following the
// mouse inside the screen, one drag at a time, the panel brought to the front, the start and
// end console lines, .ui keys, and a drag ended when its handle goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "platform/mouse.h"
#include "ui/ui_drag.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIDragWidget;
using ui::UIWidget;
using widgetscript::At;
using widgetscript::Button;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

class DragTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        UIDragWidget::ResetDragForTests();
        SetButton(false);
        // Two panels; the window of the lower one carries a title-bar handle, and a second
        // handle lies directly in that panel.
        panel_ = AddScreenPanel();
        window_ = AddChild(*panel_, "window", {0.2f, 0.2f}, {0.4f, 0.3f});
        bar_ = new UIDragWidget(window_, "bar");
        bar_->Create("bar", {0.0f, 0.0f}, {0.4f, 0.05f});
        EXPECT_TRUE(window_->AddChild(bar_));
        piece_ = new UIDragWidget(panel_, "piece");
        piece_->Create("piece", {0.7f, 0.7f}, {0.1f, 0.1f});
        EXPECT_TRUE(panel_->AddChild(piece_));
        other_ = Manager().AddEmptyPanel("other");
        other_->Create("other", {0.0f, 0.0f}, {0.1f, 0.1f});
    }
    void TearDown() override
    {
        SetButton(false);
        UIDragWidget::ResetDragForTests();
        WidgetEnv::TearDown();
    }

    static void SetButton(bool down) { input::Mouse::GetInstance().GetState(0)->buttons[0].down = down; }
    void Press(const Vec2& at, int32_t button = 0)
    {
        MoveMouse(at);
        if (button == 0) SetButton(true);
        Manager().OnMousePress(Button(button), At(at));
    }
    // The mouse at a place with the left button held or not, then one frame of the UI.
    void Frame(const Vec2& at, bool held)
    {
        MoveMouse(at);
        SetButton(held);
        Manager().Update(0.016f);
    }

    UIWidget* panel_ = nullptr;
    UIWidget* window_ = nullptr;
    UIDragWidget* bar_ = nullptr;
    UIDragWidget* piece_ = nullptr;
    UIWidget* other_ = nullptr;
};

TEST_F(DragTest, HandleDragsItsWindowOrItselfFollowingTheMouseInsideTheScreen)
{
    Manager().Update(0.016f);
    EXPECT_EQ(bar_->GetDragTarget(), window_);
    EXPECT_EQ(bar_->GetDragRoot(), panel_);
    EXPECT_EQ(piece_->GetDragTarget(), piece_);

    struct Case {
        Vec2 mouse;
        Vec2 expected;
    };
    // Grabbed 0.05 right of and 0.02 below the window's corner; the window is 0.4 x 0.3.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.45f, 0.48f}},
        {{0.05f, 0.02f}, {0.0f, 0.0f}},   // exactly at the top-left limit
        {{0.01f, 0.01f}, {0.0f, 0.0f}},   // past it
        {{0.65f, 0.72f}, {0.6f, 0.7f}},   // exactly at the bottom-right limit
        {{0.99f, 0.99f}, {0.6f, 0.7f}},   // past it
        {{0.02f, 0.9f}, {0.0f, 0.7f}},
    };
    Press({0.25f, 0.22f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    EXPECT_NEAR(UIDragWidget::GetGrabOffset().x, 0.05f, 1e-6f);
    EXPECT_NEAR(UIDragWidget::GetGrabOffset().y, 0.02f, 1e-6f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse.x << ", " << c.mouse.y);
        Frame(c.mouse, true);
        EXPECT_NEAR(window_->GetScreenPosition().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(window_->GetScreenPosition().y, c.expected.y, 1e-6f);
        // The handle moves along with its window.
        EXPECT_NEAR(bar_->GetScreenPosition().x, c.expected.x, 1e-6f);
    }
    Frame({0.3f, 0.3f}, false);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    Frame({0.9f, 0.9f}, true);
    EXPECT_NEAR(window_->GetScreenPosition().x, 0.0f, 1e-6f);

    // The piece in the panel itself drags itself.
    Press({0.75f, 0.75f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), piece_);
    Frame({0.35f, 0.45f}, true);
    EXPECT_NEAR(piece_->GetScreenPosition().x, 0.3f, 1e-6f);
    EXPECT_NEAR(piece_->GetScreenPosition().y, 0.4f, 1e-6f);
}

// The window follows the pointer the mouse events report, the one the press was measured with,
// even where the system cursor query answers something else (it lags while a held button
// captures the pointer).
TEST_F(DragTest, TheWindowFollowsTheMouseEventsNotTheSystemCursor)
{
    input::Mouse& mouse = input::Mouse::GetInstance();
    mouse.SetCursorSource([](Vec2& at) {
        at = {0.25f, 0.22f};
        return true;
    });
    Manager().Update(0.016f);
    Press({0.25f, 0.22f});
    ASSERT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    Frame({0.5f, 0.5f}, true);
    EXPECT_NEAR(window_->GetScreenPosition().x, 0.45f, 1e-6f);
    EXPECT_NEAR(window_->GetScreenPosition().y, 0.48f, 1e-6f);
    mouse.SetCursorSource(nullptr);
}

TEST_F(DragTest, PressesThatStartNoDrag)
{
    // Before the handle's first update it does not know its target.
    Press({0.25f, 0.22f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    Frame({0.25f, 0.22f}, false);

    // The right button, a point beside the handle, a hidden handle.
    Press({0.25f, 0.22f}, 1);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    Press({0.25f, 0.3f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    SetButton(false);
    bar_->SetVisible(false);
    Press({0.25f, 0.22f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    bar_->SetVisible(true);
    SetButton(false);

    // A switched-off handle that shows still drags: it is updated like any other.
    bar_->SetActive(false);
    Press({0.25f, 0.22f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    Frame({0.35f, 0.32f}, true);
    EXPECT_NEAR(window_->GetScreenPosition().x, 0.3f, 1e-6f);
    Frame({0.35f, 0.32f}, false);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    bar_->SetActive(true);

    // A second handle while a drag runs.
    Press({0.75f, 0.75f});
    ASSERT_EQ(UIDragWidget::GetCurrentDragTarget(), piece_);
    bar_->OnMousePress({0.25f, 0.22f}, 0);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), piece_);
    EXPECT_TRUE(console_.commands.empty());
}

TEST_F(DragTest, ScriptsRunOnceAtStartAndEndAndThePanelComesToTheFront)
{
    bar_->SetStartScript("drag_start()");
    bar_->SetEndScript("drag_end()");
    Manager().Update(0.016f);
    ASSERT_EQ(Manager().GetTopPanel(false), other_);

    Press({0.25f, 0.22f});
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"drag_start()"}));
    EXPECT_EQ(Manager().GetTopPanel(false), panel_);
    Frame({0.4f, 0.4f}, true);
    Frame({0.4f, 0.4f}, true);
    EXPECT_EQ(console_.commands.size(), 1u);
    Frame({0.4f, 0.4f}, false);
    Frame({0.4f, 0.4f}, false);
    Frame({0.4f, 0.4f}, false);
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"drag_start()", "drag_end()"}));

    // Kept in its place with the flag (the bar now lies at 0.35..0.75 x 0.38..0.43).
    Manager().MovePanelToTop(other_);
    bar_->SetDoNotPushToFront(true);
    Press({0.4f, 0.4f});
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    EXPECT_EQ(Manager().GetTopPanel(false), other_);
}

TEST_F(DragTest, DragOfAHandleNoLongerUpdatedEndsAtAnyHandlesRelease)
{
    Manager().Update(0.016f);
    Press({0.25f, 0.22f});
    ASSERT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    window_->SetVisible(false);
    Frame({0.5f, 0.5f}, true);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    Frame({0.5f, 0.5f}, false);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
}

TEST_F(DragTest, DeletingTheDraggedWindowEndsTheDrag)
{
    Manager().Update(0.016f);
    Press({0.25f, 0.22f});
    ASSERT_EQ(UIDragWidget::GetCurrentDragTarget(), window_);
    panel_->RemoveChild(window_, true, true);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
    Frame({0.5f, 0.5f}, true);

    Press({0.75f, 0.75f});
    ASSERT_EQ(UIDragWidget::GetCurrentDragTarget(), piece_);
    panel_->RemoveChild(piece_, true, true);
    EXPECT_EQ(UIDragWidget::GetCurrentDragTarget(), nullptr);
}

TEST_F(DragTest, KeysLoadAndSaveThroughTheEscapingWriter)
{
    LuaChunk chunk(R"lua(W = { Name = "h", Size = {0.1, 0.1}, CanDrag = 1, DoNotPushToFront = 1,
                              StartDragScript = "say(\"start\")\nx = 'a\\b'", EndDragScript = "done()" })lua");
    ASSERT_TRUE(chunk.Ok());
    UIDragWidget handle(nullptr, "h");
    EXPECT_TRUE(handle.Load(chunk.W()));
    EXPECT_FALSE(handle.GetCanDrag());
    EXPECT_TRUE(handle.GetDoNotPushToFront());
    EXPECT_EQ(handle.GetStartScript(), "say(\"start\")\nx = 'a\\b'");
    EXPECT_EQ(handle.GetEndScript(), "done()");

    LuaChunk saved(SaveText(handle));
    ASSERT_TRUE(saved.Ok());
    UIDragWidget copy(nullptr, "copy");
    ASSERT_TRUE(copy.Load(saved.W()));
    EXPECT_EQ(copy.GetStartScript(), handle.GetStartScript());
    EXPECT_EQ(copy.GetEndScript(), "done()");
    EXPECT_TRUE(copy.GetDoNotPushToFront());

    UIDragWidget plain(nullptr, "plain");
    const std::string text = SaveText(plain);
    for (const char* key : {"StartDragScript", "EndDragScript", "DoNotPushToFront"}) {
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    }

    std::unique_ptr<UIWidget> made(handle.Clone());
    auto* clone = static_cast<UIDragWidget*>(made.get());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_DRAG);
    EXPECT_EQ(clone->GetStartScript(), handle.GetStartScript());
    EXPECT_TRUE(clone->GetDoNotPushToFront());
    EXPECT_TRUE(clone->NeedsSetup());

    ui::WidgetMaker make = ui::FindWidgetMaker("drag");
    ASSERT_NE(make, nullptr);
    made.reset(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_DRAG);
}

}  // namespace
