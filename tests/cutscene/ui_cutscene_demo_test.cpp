// The stage's demo UI cutscenes against the stage's own panel file: the intro lands every element
// on its widget, the exit leaves from there, each whooshes once, and neither names a native size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/ui_panel_widget.h"
#include "ui_cutscene_fixture.h"

namespace {

using cutscene::UICutscene;
using cutscene::UICutsceneElement;

constexpr float kDemoTick = 1.0f / 60.0f;

class UICutsceneDemoTest : public cutscenetest::UICutsceneTest {
protected:
    void SetUp() override
    {
        UICutsceneTest::SetUp();
        // The game's own screen shape: the panel, laid out for 4:3, narrows about the middle.
        gfx::SetScreenSize(1366, 768);
        const std::string stage = testsupport::ReadText(std::string(ZEL_SOURCE_DIR) + "/data/ui/cutscene_stage.ui");
        ASSERT_FALSE(stage.empty());
        data_.Write("ui/cutscene_stage.ui", stage);
        for (const char* picture : {"cutscene_img/stage_frame.png", "ui_img/button_off.png", "ui_img/button_over.png",
                                    "ui_img/button_click.png"}) {
            graphics_->Add(picture, 64, 64);
        }
        for (const char* name : {"stage_in", "stage_out"}) {
            const std::string text =
                testsupport::ReadText(std::string(ZEL_SOURCE_DIR) + "/data/cutscenes/" + name + ".lua");
            ASSERT_FALSE(text.empty()) << name;
            EXPECT_EQ(text.find("NativeWidth"), std::string::npos) << name;
            EXPECT_EQ(text.find("NativeHeight"), std::string::npos) << name;
            data_.Write(std::string("cutscenes/") + name + ".lua", text);
        }
        panel_ = dynamic_cast<ui::UIPanelWidget*>(Manager().AddPanel("ui/cutscene_stage.ui"));
        ASSERT_NE(panel_, nullptr);
        panel_->SetIntroAnim("stage_in");
        panel_->SetExitAnim("stage_out");
    }

    // Updates the panel a 60th of a second at a time until it gives its animation back.
    void PlayToTheEnd()
    {
        for (int updates = 0; panel_->GetAnimation() && updates < 600; ++updates) panel_->Update(kDemoTick);
    }

    // The element sits centred on its widget's rectangle at that rectangle's size, unturned and
    // opaque: the panel looks the same when it takes over.
    void ExpectOnItsWidget(const UICutsceneElement& element)
    {
        SCOPED_TRACE(element.GetName());
        ui::UIWidget* widget = panel_->FindChild(element.GetWidgetName());
        ASSERT_NE(widget, nullptr);
        math::Vec2 topLeft = widget->GetScreenPosition();
        math::Vec2 bottomRight = topLeft + widget->GetSize();
        if (element.GetWithChildren()) widget->GetBounds(topLeft, bottomRight);
        const math::Vec2 size = bottomRight - topLeft;
        const math::Vec2 centre = topLeft + size * 0.5f;
        EXPECT_NEAR(element.GetPosition().x, centre.x, 0.002f);
        EXPECT_NEAR(element.GetPosition().y, centre.y, 0.002f);
        EXPECT_NEAR(element.GetSize().x, size.x, 0.002f);
        EXPECT_NEAR(element.GetSize().y, size.y, 0.002f);
        EXPECT_NEAR(element.GetRotation(), 0.0f, 0.5f);
        EXPECT_EQ(element.GetColor() >> 24, 0xFFu);
    }

    ui::UIPanelWidget* panel_ = nullptr;
};

TEST_F(UICutsceneDemoTest, TheStageComesInAndGoesOut)
{
    panel_->SetVisible(false);
    panel_->Show();
    UICutscene* intro = dynamic_cast<UICutscene*>(panel_->GetAnimation());
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->GetElements().size(), 2u);
    for (const auto& element : intro->GetElements()) EXPECT_NE(element->GetPicture(), nullptr) << element->GetName();
    const int32_t length = intro->GetLength();
    EXPECT_GE(length, 15);
    EXPECT_LE(length, 30) << "an intro is short";

    // The frame starts small, turned and clear; the tabs start above the screen.
    const UICutsceneElement& frame = *intro->FindElement("frame");
    EXPECT_LT(frame.GetSize().x, 0.2f);
    EXPECT_GT(frame.GetRotation(), 45.0f);
    EXPECT_EQ(frame.GetColor() >> 24, 0u);
    EXPECT_LT(intro->FindElement("tabs")->GetPosition().y, 0.0f);

    // The last frame applied before the panel gives the intro back holds every element on its
    // widget.
    PlayToTheEnd();
    EXPECT_EQ(panel_->GetAnimation(), nullptr);
    for (const auto& element : intro->GetElements()) ExpectOnItsWidget(*element);
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"sounds/cutscene_whoosh.wav"});

    // The exit leaves from the same places and ends with the panel hidden.
    panel_->Hide();
    UICutscene* exit = dynamic_cast<UICutscene*>(panel_->GetAnimation());
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(panel_->IsVisible());
    for (const auto& element : exit->GetElements()) ExpectOnItsWidget(*element);
    EXPECT_LE(exit->GetLength(), 30);
    PlayToTheEnd();
    EXPECT_EQ(panel_->GetAnimation(), nullptr);
    EXPECT_FALSE(panel_->IsVisible());
    EXPECT_EQ(sounds_.played.size(), 2u);
    EXPECT_EQ(AtlasCache::GetInstance().GetEntryCount(), 0u) << "pictures given back with the animations";
}

} // namespace
