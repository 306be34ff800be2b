// The new-profile popup: no way around the first profile, OK creating it with the picture and
// difficulty chosen, pictures chosen as they are pressed (sound, lit picture, pulse from the
// start), the difficulty groups, the selector's pulse; and the configuration making the game's
// fold-out menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/zel_config.h"
#include "game/screens/zel_foldout_ui.h"
#include "game/screens/zel_profile_ui.h"
#include "hst/data/hst_game_rms.h"
#include "hst/interface/hst_screen_fixture.h"
#include "support/test_support.h"
#include "ui/ui_sprite.h"

namespace {

const char* kProfilePanel = R"(
local children = {
  { Name = "selector_widget", Pos = { 0.3, 0.2 }, Size = { 0.1, 0.1 } },
  { Name = "btn_ok", Pos = { 0.3, 0.6 }, Size = { 0.1, 0.05 } },
  { Name = "btn_cancel", Pos = { 0.5, 0.6 }, Size = { 0.1, 0.05 } },
  { Name = "easy_group", Pos = { 0.3, 0.4 }, Size = { 0.1, 0.05 } },
  { Name = "normal_group", Pos = { 0.4, 0.4 }, Size = { 0.1, 0.05 } },
  { Name = "hard_group", Pos = { 0.5, 0.4 }, Size = { 0.1, 0.05 } },
}
for i = 1, 5 do
  children[#children + 1] = { Name = "pic" .. i, Pos = { 0.3 + (i - 1) * 0.08, 0.2 }, Size = { 0.07, 0.1 },
    MouseOff = "ui_img/profile/profile_pic" .. i .. ".png", ClickSound = "pick" .. i }
end
Panel = { Name = "create_profile", Pos = { 0, 0 }, Size = { 1, 1 }, Children = children }
)";

// Overrides the sound hook to note the names in the order they are asked for, so a test can
// compare the whole sequence.
class SoundNotingProfileUI : public ZELProfileUI {
public:
    std::vector<std::string> sounds;

protected:
    void PlayPictureSound(const std::string& sound) override { sounds.push_back(sound); }
};

class ZELProfileUITest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the panel is written and the save data touched.
        HSTScreenTest::SetUp();
        // Picture names stay on their widgets without image files.
        ui::UISprite::SetDeferAllLoading(true);
        WritePanel("create_profile", kProfilePanel);
        // The save data is a singleton that outlives each test, so profiles from an earlier one
        // must go before the store is made.
        hst::HSTSaveData::Instance().Clear();
        store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "test.rms");
        store->Load();
    }
    void TearDown() override
    {
        // Both go before the base fixture is torn down. Left to the member destructors they would
        // outlast it, since gtest destroys the fixture only after TearDown.
        popup.reset();
        store.reset();
        // The switch is static, so leaving it on would carry over into later tests in the same
        // process.
        ui::UISprite::SetDeferAllLoading(false);
        HSTScreenTest::TearDown();
    }
    // Replaces any popup shown before, so a reference from an earlier call is dead after the next
    // one.
    SoundNotingProfileUI& ShowPopup()
    {
        popup = std::make_unique<SoundNotingProfileUI>();
        popup->Show();
        // A zero-length update lets the popups take up the Show without moving any time on; only
        // then is IsOpen checked.
        Popups().Update(0.0f);
        EXPECT_TRUE(popup->IsOpen());
        return *popup;
    }
    static void Fire(const std::string& name, int32_t event)
    {
        ui::UIWidget* widget = Widget(ZELProfileUI::kPanelName, name);
        // A fatal assertion returns from this helper only, not from the test that called it.
        ASSERT_NE(widget, nullptr) << name;
        widget->FireEvent(event);
    }
    // The middle of a widget across the screen, or of its parent's.
    static float CentreX(const std::string& name, bool parent = false)
    {
        const ui::UIWidget* widget = Widget(ZELProfileUI::kPanelName, name);
        if (widget && parent) widget = widget->GetParent();
        return widget ? widget->GetScreenPosition().x + widget->GetSize().x * 0.5f : -1.0f;
    }
    // The name must be one that the panel has, as the widget is used without a check.
    static num::ColorARGB Colour(const std::string& name) { return Widget(ZELProfileUI::kPanelName, name)->GetColor(); }

    testsupport::TempDir saves;
    std::unique_ptr<hst::HSTGameRMS> store;
    std::unique_ptr<SoundNotingProfileUI> popup;
};

TEST_F(ZELProfileUITest, TheFirstProfileHasNoCancelAndOkMakesItWithThePictureAndDifficultyChosen)
{
    // The missing Cancel depends on there being no profile at all, so the test stops here if the
    // store isn't empty.
    ASSERT_EQ(store->GetProfileCount(), 0);
    ShowPopup();
    EXPECT_FALSE(Shown(ZELProfileUI::kPanelName, "btn_cancel"));
    // Alone, OK stands in the middle of the popup.
    EXPECT_NEAR(CentreX("btn_ok"), CentreX("btn_ok", true), 1e-4f);
    Fire("pic4", ui::UIWidget::EVENT_LMB_CLICK);
    Fire("hard_group", ui::UIWidget::EVENT_LMB_RELEASE);
    Fire("btn_ok", ui::UIWidget::EVENT_LMB_RELEASE);
    ASSERT_EQ(store->GetProfileCount(), 1);
    EXPECT_FALSE(popup->IsOpen());
    // Making the profile must also make it the current one.
    hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetProfileImage(), "ui_img/profile/profile_pic4.png");
    EXPECT_EQ(profile->GetDifficulty(), 2);

    // With a profile, the next one may be cancelled.
    ShowPopup();
    EXPECT_TRUE(Shown(ZELProfileUI::kPanelName, "btn_cancel"));
    // Beside Cancel, the pair is centred and apart.
    const ui::UIWidget* ok = Widget(ZELProfileUI::kPanelName, "btn_ok");
    const ui::UIWidget* cancel = Widget(ZELProfileUI::kPanelName, "btn_cancel");
    EXPECT_LE(ok->GetScreenPosition().x + ok->GetSize().x, cancel->GetScreenPosition().x);
    // From OK's left edge to Cancel's right edge. As laid out, the pair spans 0.3 to 0.6 with its
    // middle at 0.45, so the popup has to shift it as well.
    EXPECT_NEAR((ok->GetScreenPosition().x + cancel->GetScreenPosition().x + cancel->GetSize().x) * 0.5f,
                CentreX("btn_ok", true), 1e-4f);
    Fire("btn_cancel", ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(store->GetProfileCount(), 1);
}

TEST_F(ZELProfileUITest, APictureIsChosenAsItIsPressedAndPressingItAgainReplaysItsSoundAndThePulse)
{
    SoundNotingProfileUI& ui = ShowPopup();
    // Nothing has been pressed yet: the first picture is chosen from the start.
    EXPECT_EQ(Colour("pic1"), ZELProfileUI::kChosenColour);
    EXPECT_EQ(Colour("pic3"), ZELProfileUI::kOtherColour);
    // The framework's release no longer chooses.
    Fire("pic2", ui::UIWidget::EVENT_LMB_RELEASE);
    // Pictures count from 0, so pic1 is still the chosen one.
    EXPECT_EQ(ui.GetSelectedPicture(), 0);

    ui.Update(0.5f);
    EXPECT_GT(ui.GetSelectorPhase(), 0.0f);
    Fire("pic3", ui::UIWidget::EVENT_LMB_CLICK);
    EXPECT_EQ(ui.GetSelectedPicture(), 2);
    EXPECT_EQ(ui.GetSelectorPhase(), 0.0f);
    // The colours are read after an update of no length, which leaves the phase at 0.
    ui.Update(0.0f);
    EXPECT_EQ(Colour("pic3"), ZELProfileUI::kChosenColour);
    EXPECT_EQ(Colour("pic1"), ZELProfileUI::kOtherColour);
    // The selector sits on the chosen picture.
    EXPECT_EQ(Widget(ZELProfileUI::kPanelName, "selector_widget")->GetRelativeScreenPos().x,
              Widget(ZELProfileUI::kPanelName, "pic3")->GetRelativeScreenPos().x);

    ui.Update(0.25f);
    // A quick second press arrives as a double click, so it has to act as a press too.
    Fire("pic3", ui::UIWidget::EVENT_LMB_DBL_CLICK);
    EXPECT_EQ(ui.GetSelectedPicture(), 2);
    EXPECT_EQ(ui.GetSelectorPhase(), 0.0f);
    // Two entries also show that neither opening the popup nor the release on pic2 made a sound.
    EXPECT_EQ(ui.sounds, (std::vector<std::string>{"pick3", "pick3"}));
}

TEST_F(ZELProfileUITest, TheDifficultyGroupsChooseEasyNormalAndHard)
{
    SoundNotingProfileUI& ui = ShowPopup();
    EXPECT_EQ(ui.GetChosenDifficulty(), 1);
    // Normal is the starting choice, so it comes last: the value goes 1, 0, 2, 1 and every step
    // has to change it.
    const std::pair<const char*, int32_t> groups[] = {{"easy_group", 0}, {"hard_group", 2}, {"normal_group", 1}};
    for (const auto& [group, difficulty] : groups) {
        Fire(group, ui::UIWidget::EVENT_LMB_RELEASE);
        EXPECT_EQ(ui.GetChosenDifficulty(), difficulty) << group;
    }
}

TEST(ZELProfileUIPulseTest, TheSelectorPulsesBetween55And255OnceIn4Thirds)
{
    ui::UIWidget selector(nullptr, "selector_widget");
    struct Step {
        float dt;
        float phase;
        uint32_t alpha;
    };
    // 0.75 of a phase per second; past 1 it wraps.
    const Step steps[] = {{0.0f, 0.0f, 255}, {2.0f / 3.0f, 0.5f, 55}, {1.0f / 3.0f, 0.75f, 155}, {0.5f, 0.125f, 225}};
    // The caller keeps the phase; PulseSelector moves it on through the reference.
    float phase = 0.0f;
    for (const Step& step : steps) {
        ZELProfileUI::PulseSelector(&selector, phase, step.dt);
        EXPECT_NEAR(phase, step.phase, 1e-5f);
        // Alpha is the top byte. The tolerance of 1 allows for a fraction being cut off or
        // rounded.
        EXPECT_NEAR(static_cast<double>(selector.GetColor() >> 24), step.alpha, 1.0);
        // Only the alpha pulses; the colour stays white.
        EXPECT_EQ(selector.GetColor() & 0xFFFFFFu, 0xFFFFFFu);
    }
}

TEST(ZELFoldoutConfigTest, TheConfigurationMakesTheGamesFoldoutMenusAndOtherGamesPage)
{
    ZELConfig config;
    // The factories return base class pointers that the test then owns, so the casts below are
    // what tell the game's own menus from the base ones.
    std::unique_ptr<hst::HSTFoldoutMenuGame> game(config.CreateFoldoutMenuGame(nullptr));
    std::unique_ptr<hst::HSTFoldoutMenuMain> main(config.CreateFoldoutMenuMain());
    std::unique_ptr<hst::HSTSubpanelOurstories> stories(config.CreateSubpanelOurstories(nullptr));
    EXPECT_NE(dynamic_cast<ZELFoldoutGameUI*>(game.get()), nullptr);
    EXPECT_NE(dynamic_cast<ZELFoldoutMainUI*>(main.get()), nullptr);
    EXPECT_NE(dynamic_cast<ZELOurStoriesUI*>(stories.get()), nullptr);
    EXPECT_EQ(game->GetPanelName(), "slideoutmenu_game");
    EXPECT_EQ(main->GetPanelName(), "slideoutmenu_main");
}

} // namespace
