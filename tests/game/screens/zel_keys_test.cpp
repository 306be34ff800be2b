// The keyboard walk over the menu along its Next links, and the letter
// keys that keep quiet while the player types.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/console.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/screens/zel_keys.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "support/test_support.h"
#include "ui/panel_env.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using ui::UIWidget;

class ZELMenuKeysTest : public PanelDataTest {
protected:
    void SetUp() override
    {
        PanelDataTest::SetUp();
        Write("ui/menu.ui", R"(
System = { AssetWidth = 0, AssetHeight = 0 }
Panel = {
    Name = "menu",
    Children = {
        { Name = "Name", Pos = {0.1, 0.0}, Size = {0.2, 0.1}, CanEdit = true },
        { Name = "Help", Pos = {0.1, 0.2}, Size = {0.2, 0.1}, Next = "Quit" },
        { Name = "Quit", Pos = {0.1, 0.3}, Size = {0.2, 0.1} },
        -- Last of the linked buttons: the keys start on it.
        { Name = "Play", Pos = {0.1, 0.1}, Size = {0.2, 0.1}, Next = "Help" },
    },
}
)");
        menu = manager.AddPanel("ui/menu.ui");
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        console::Console::GetInstance().SetOpen(false);
        PanelDataTest::TearDown();
    }
    UIWidget* Child(const char* name) { return menu->FindChild(name); }

    ui::UIWidget* menu = nullptr;
};

TEST_F(ZELMenuKeysTest, ArrowsAndTabWalkTheNextChainAndMoveTheHighlight)
{
    manager.SetNavigationWidget(Child("Play"));
    struct Step {
        int32_t key;
        const char* lands;
    };
    const Step steps[] = {
        {input::vk::Right, "Help"}, {input::vk::Tab, "Quit"}, {input::vk::Right, "Quit"},  // the chain's end
        {input::vk::Left, "Help"},  {input::vk::Left, "Play"}, {input::vk::Left, "Play"},  // its start
    };
    for (const Step& step : steps) {
        ZELMenuKeys::Navigate(step.key);
        ASSERT_EQ(manager.GetNavigationWidget(), Child(step.lands)) << step.key;
        for (const char* name : {"Play", "Help", "Quit"}) {
            if (std::string(name) == step.lands) {
                EXPECT_EQ(Child(name)->GetMouseState(), 1) << name;
            } else {
                EXPECT_EQ(Child(name)->GetMouseState(), 0) << name;
            }
        }
    }
    // Other keys walk nowhere.
    EXPECT_FALSE(ZELMenuKeys::Navigate(input::vk::Up));
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Play"));
}

TEST_F(ZELMenuKeysTest, TypingIntoAFieldOrTheConsoleKeepsTheWalkAndLetterKeysQuiet)
{
    manager.SetNavigationWidget(Child("Play"));
    EXPECT_FALSE(zel::IsTyping());

    manager.SetTextFocus(Child("Name"));
    ASSERT_TRUE(manager.HasTextFocus());
    EXPECT_TRUE(zel::IsTyping());
    EXPECT_FALSE(ZELMenuKeys::Navigate(input::vk::Right));
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Play"));

    manager.SetTextFocus(nullptr);
    console::Console::GetInstance().SetOpen(true);
    EXPECT_TRUE(zel::IsTyping());
    EXPECT_FALSE(ZELMenuKeys::Navigate(input::vk::Right));
    console::Console::GetInstance().SetOpen(false);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Right));
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Help"));
}

// Enter and Space press the highlighted button; the walk passes buttons the edition hides; a
// menu under a modal box is out of the keys' reach.
TEST_F(ZELMenuKeysTest, EnterAndSpacePressTheHighlightAndTheWalkPassesHiddenButtons)
{
    int presses = 0;
    Child("Quit")->SetEvent(UIWidget::EVENT_LMB_RELEASE, &presses,
                            [](void* count, int32_t, UIWidget*) { ++*static_cast<int*>(count); });
    manager.SetNavigationWidget(Child("Play"));
    Child("Help")->SetVisible(false);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Tab));
    ASSERT_EQ(manager.GetNavigationWidget(), Child("Quit"));
    EXPECT_EQ(Child("Quit")->GetMouseState(), 1);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Return));
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Space));
    EXPECT_EQ(presses, 2);

    // A hidden button at the chain's end: the walk stays where it was.
    Child("Help")->SetVisible(true);
    manager.SetNavigationWidget(Child("Play"));
    Child("Quit")->SetVisible(false);
    Child("Help")->SetNext("Quit");
    ZELMenuKeys::Navigate(input::vk::Tab);
    ZELMenuKeys::Navigate(input::vk::Tab);
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Help"));
    Child("Quit")->SetVisible(true);

    // Under a modal box nothing moves and nothing is pressed.
    UIWidget* box = manager.AddEmptyPanel("box");
    manager.SetModalPanel(box, true);
    manager.SetNavigationWidget(Child("Quit"));
    EXPECT_FALSE(ZELMenuKeys::Navigate(input::vk::Return));
    EXPECT_FALSE(ZELMenuKeys::Navigate(input::vk::Left));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Quit"));
}

// A screen shown after the manager's last update has no navigation widget yet: a key pressed
// before the next update reaches its first linked button instead of being lost.
TEST_F(ZELMenuKeysTest, AKeyBeforeTheFirstUpdateOfAScreenReachesItsFirstButton)
{
    int presses = 0;
    Child("Play")->SetEvent(UIWidget::EVENT_LMB_RELEASE, &presses,
                            [](void* count, int32_t, UIWidget*) { ++*static_cast<int*>(count); });
    manager.SetNavigationWidget(nullptr);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Return));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(manager.GetFramedWidget(), Child("Play"));

    manager.SetNavigationWidget(nullptr);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Tab));
    EXPECT_EQ(manager.GetNavigationWidget(), Child("Help"));
}

// The keys show where they are: a frame round the widget walked to from the first key on, gone
// once the mouse is pressed or the widget hides.
TEST_F(ZELMenuKeysTest, AFrameShowsWhereTheKeysStandUntilTheMouseIsPressed)
{
    manager.SetNavigationWidget(Child("Play"));
    EXPECT_EQ(manager.GetFramedWidget(), nullptr);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Tab));
    EXPECT_EQ(manager.GetFramedWidget(), Child("Help"));
    ZELSoundKeys mouse;
    input::GestureEvent left;
    left.code = 0;
    mouse.OnMousePress(left, input::MouseState());
    EXPECT_EQ(manager.GetFramedWidget(), nullptr);
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Tab));
    EXPECT_EQ(manager.GetFramedWidget(), Child("Quit"));
    Child("Quit")->SetVisible(false);
    EXPECT_EQ(manager.GetFramedWidget(), nullptr);
    Child("Quit")->SetVisible(true);
}

} // namespace
