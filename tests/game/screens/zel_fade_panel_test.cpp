// The fade behind the game's popups: the dimming curve in and out, the sparkles, closing by a
// click beside a popup and by Escape, the panel that neither dims nor closes, and the widget
// built again after a reload has deleted every panel; the loading screen's exit, which resets the
// fade but leaves the popups open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_util.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_loading_state.h"
#include "hst/interface/hst_screen_fixture.h"
#include "support/widget_event_counter.h"

namespace {

constexpr float kFadeStep = 1.0f / 64.0f;

// A popup panel with its controls in the middle; the panel covers the whole screen, so a click
// at the edge falls on its empty area.
std::string PopupPanel(const std::string& name, const std::string& extraChildren = {})
{
    return "Panel = { Name = \"" + name + "\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n"
           "  { Name = \"frame\", Pos = { 0.3, 0.3 }, Size = { 0.4, 0.4 }, Children = {\n"
           "    { Name = \"btn_ok\", Pos = { 0.35, 0.6 }, Size = { 0.1, 0.05 } },\n"
           "    { Name = \"btn_cancel\", Pos = { 0.55, 0.6 }, Size = { 0.1, 0.05 } } } },\n" +
           extraChildren + "} }";
}

class ZELFadePanelTest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        num::SeedRand15(7);
        Fade().Clear();
        ZELApp::RegisterFadePanels();
    }
    void TearDown() override
    {
        Fade().Clear();
        HSTScreenTest::TearDown();
    }

    static ZELFadePanelManager& Fade() { return ZELFadePanelManager::Get(); }

    gameflow::UIPopup* Open(const std::string& name)
    {
        gameflow::UIPopup* popup = Popups().ShowPopup(name, 0, 0, true, false);
        Popups().Update(0.0f);
        return popup;
    }
    // Frames until the condition holds; the seconds it took, or -1 after 5 s.
    float RunUntil(const std::function<bool()>& done)
    {
        for (int frame = 1; frame <= 5 * 64; ++frame) {
            Fade().UpdateForTopPanel(kFadeStep);
            if (done()) return static_cast<float>(frame) * kFadeStep;
        }
        return -1.0f;
    }
    static uint32_t WidgetAlpha() { return Fade().GetFadeWidget()->GetColor() >> 24; }
};

TEST_F(ZELFadePanelTest, ADimmingPopupFadesInOverAboutASecondToAtMost165AndOutInAQuarter)
{
    WritePanel("yesno", PopupPanel("yesno"));
    Open("yesno");
    Fade().UpdateForTopPanel(kFadeStep);
    ASSERT_NE(Fade().GetFadeWidget(), nullptr);
    EXPECT_TRUE(Fade().IsShown());
    EXPECT_TRUE(Fade().GetFadeWidget()->IsVisible());
    // Drawn right below the popup.
    ui::UIManager& ui = ui::UIManager::Instance();
    EXPECT_EQ(ui.GetPanelIndex(Fade().GetFadeWidget()) + 1, ui.GetPanelIndex(ui.FindPanel("yesno")));

    // Quick at first, slowing towards the end.
    const float half = RunUntil([] { return Fade().GetFadeAlpha() >= 0.5f; }) + kFadeStep;
    const float full = RunUntil([] { return Fade().GetFadeAlpha() >= 1.0f; }) + half;
    EXPECT_LT(half, 0.3f);
    EXPECT_NEAR(full, 1.18f, 0.05f);
    for (int i = 0; i < 64; ++i) Fade().UpdateForTopPanel(kFadeStep);
    EXPECT_EQ(WidgetAlpha(), 165u);

    Popups().HidePopup("yesno", 0, 0, true);
    Popups().Update(0.0f);
    const float out = RunUntil([] { return !Fade().IsFading(); });
    EXPECT_NEAR(out, 0.26f, 0.04f);
    EXPECT_EQ(Fade().GetFadeAlpha(), 0.0f);
    Fade().UpdateForTopPanel(kFadeStep);
    EXPECT_FALSE(Fade().GetFadeWidget()->IsVisible());
    EXPECT_FALSE(Fade().IsShown());
}

TEST_F(ZELFadePanelTest, AClickBesideThePopupPressesCancelBeforeOkAndAClickOnItsControlsDoesNot)
{
    WritePanel("yesno", PopupPanel("yesno"));
    Open("yesno");
    Fade().UpdateForTopPanel(kFadeStep);
    int ok = 0;
    int cancel = 0;
    Widget("yesno", "btn_ok")->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, &ok, &testsupport::CountWidgetEvent);
    Widget("yesno", "btn_cancel")->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, &cancel, &testsupport::CountWidgetEvent);
    ui::UIManager& ui = ui::UIManager::Instance();

    ui.ButtonPressed(0, math::Vec2(0.5f, 0.5f));  // on the popup's frame
    EXPECT_EQ(cancel, 0);
    ui.ButtonPressed(0, math::Vec2(0.05f, 0.05f));  // beside it
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    // The press went no further down than the fade widget.
    EXPECT_TRUE(Fade().GetFadeWidget()->OnMouseUp(math::Vec2(0.05f, 0.05f), 0));

    Fade().OnEscape();
    EXPECT_EQ(cancel, 2);
    // A hidden cancel button is not pressed, and no other button stands in for it.
    Widget("yesno", "btn_cancel")->SetVisible(false);
    Fade().OnEscape();
    EXPECT_EQ(cancel, 2);
    EXPECT_EQ(ok, 0);
}

// The pause menu and the question box have only a close button in their corner, under names
// of their own: Escape presses it, a click beside the box does not (a question waits for its
// answer), and a hidden one is not pressed.
TEST_F(ZELFadePanelTest, EscapePressesACornerCloseButtonThatAClickBesideLeavesAlone)
{
    const struct {
        const char* panel;
        const char* button;
    } cases[] = {{"slideoutmenu_game", "closebtn"}, {"yesno", "close_btn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        WritePanel(c.panel, std::string("Panel = { Name = \"") + c.panel +
                                "\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n"
                                "  { Name = \"frame\", Pos = { 0.3, 0.3 }, Size = { 0.4, 0.4 }, Children = {\n"
                                "    { Name = \"" + c.button + "\", Pos = { 0.65, 0.3 }, Size = { 0.03, 0.03 } } } } } }");
        Open(c.panel);
        Fade().UpdateForTopPanel(kFadeStep);
        int closed = 0;
        Widget(c.panel, c.button)->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, &closed, &testsupport::CountWidgetEvent);
        ui::UIManager::Instance().ButtonPressed(0, math::Vec2(0.05f, 0.05f));
        EXPECT_EQ(closed, 0);
        Fade().OnEscape();
        EXPECT_EQ(closed, 1);
        Widget(c.panel, c.button)->SetVisible(false);
        Fade().OnEscape();
        EXPECT_EQ(closed, 1);
        Popups().HidePopup(c.panel, 0, 0, true);
        Popups().Update(0.0f);
        for (int i = 0; i < 64; ++i) Fade().UpdateForTopPanel(kFadeStep);
    }
}

TEST_F(ZELFadePanelTest, TheMinigamePanelTwinklesButNeitherDimsNorClosesAndDtZeroFreezesTheSparkles)
{
    WritePanel("minigame", PopupPanel("minigame", R"(
  { Name = "sparkle1", Pos = { 0.1, 0.1 }, Size = { 0.02, 0.02 } },
  { Name = "sparkle2", Pos = { 0.2, 0.1 }, Size = { 0.02, 0.02 } },
  { Name = "sparkle4", Pos = { 0.4, 0.1 }, Size = { 0.02, 0.02 } },)"));
    Open("minigame");
    int cancel = 0;
    Widget("minigame", "btn_cancel")->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, &cancel, &testsupport::CountWidgetEvent);
    for (int i = 0; i < 64; ++i) Fade().UpdateForTopPanel(kFadeStep);
    EXPECT_TRUE(Fade().IsShown());
    EXPECT_EQ(Fade().GetFadeAlpha(), 0.0f);
    EXPECT_EQ(WidgetAlpha(), 0u);
    const ZELFadePanelManager::Entry* entry = Fade().FindPanel("MiniGame");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->active);
    // The search stops at the first gap.
    EXPECT_EQ(entry->sparkleCount, 2);
    EXPECT_EQ(entry->sparkleAlpha, 1.0f);
    EXPECT_EQ(Widget("minigame", "sparkle1")->GetColor() >> 24, 255u);
    EXPECT_EQ(Widget("minigame", "sparkle4")->GetColor(), 0xFFFFFFFFu) << "not a sparkle";

    ui::UIManager::Instance().ButtonPressed(0, math::Vec2(0.05f, 0.05f));
    Fade().OnEscape();
    EXPECT_EQ(cancel, 0);

    // The application's own tick passes 0: nothing moves until a screen drives the fade again.
    const float phase = entry->sparkles[0].phase;
    for (int i = 0; i < 10; ++i) Fade().Tick(0.0f);
    EXPECT_EQ(entry->sparkles[0].phase, phase);
    EXPECT_TRUE(Fade().IsShown());
    Fade().UpdateForTopPanel(kFadeStep);
    EXPECT_NE(entry->sparkles[0].phase, phase);
}

TEST_F(ZELFadePanelTest, SparkleTintsFollowTheirFlagBitsAndTheDarkerRangeOfFlags3And6And7)
{
    struct Case {
        int32_t flags;
        uint32_t darkest;  // at phase 0.5
    };
    const Case cases[] = {
        {0, 0xFFFFFFFF}, {1, 0xFF55FFFF}, {2, 0xFFFF55FF}, {3, 0xFFAFAFFF},
        {4, 0xFFFFFF55}, {5, 0xFF55FF55}, {6, 0xFFFFAFAF}, {7, 0xFFAFAFAF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZELFadePanelManager::SparkleColour(0.5f, c.flags, 1.0f), c.darkest) << c.flags;
        EXPECT_EQ(ZELFadePanelManager::SparkleColour(0.0f, c.flags, 1.0f), 0xFFFFFFFFu) << c.flags;
    }
    EXPECT_EQ(ZELFadePanelManager::SparkleColour(0.0f, 0, 0.5f) >> 24, 127u);
    EXPECT_NEAR(ZELFadePanelManager::SparkleRotation(0.0f), 3.0f, 1e-4f);
    EXPECT_NEAR(ZELFadePanelManager::SparkleRotation(1.0f), -3.0f, 1e-4f);
}

TEST_F(ZELFadePanelTest, RegistrationIgnoresCaseAndEmptyNamesAndUpdatesAKnownPanel)
{
    const size_t count = Fade().GetEntries().size();
    EXPECT_EQ(count, 7u);
    Fade().RegisterPanel("", true, true, "x");
    Fade().RegisterPanel("YESNO", false, false, "btn_no");
    ASSERT_EQ(Fade().GetEntries().size(), count);
    const ZELFadePanelManager::Entry* yesno = Fade().FindPanel("YesNo");
    ASSERT_NE(yesno, nullptr);
    EXPECT_EQ(yesno->name, "yesno");
    EXPECT_FALSE(yesno->dims);
    EXPECT_EQ(yesno->closeButton, "btn_no");
    EXPECT_EQ(Fade().FindPanel("nothing"), nullptr);
}

TEST_F(ZELFadePanelTest, AfterAReloadDeletedEveryPanelTheWidgetIsBuiltAgainOnNextUse)
{
    WritePanel("yesno", PopupPanel("yesno"));
    Open("yesno");
    for (int i = 0; i < 10; ++i) Fade().UpdateForTopPanel(kFadeStep);
    ASSERT_TRUE(Fade().IsFading());

    // What the application's reload does to the panels.
    Popups().Clear();
    ui::UIManager::Instance().DeleteAllPanels();
    EXPECT_EQ(Fade().GetFadeWidget(), nullptr);
    EXPECT_FALSE(Fade().IsShown());
    EXPECT_FALSE(Fade().IsFading());
    ASSERT_EQ(Fade().GetEntries().size(), 7u) << "the registrations stay";

    Open("yesno");
    Fade().UpdateForTopPanel(kFadeStep);
    ZELFadePanel* widget = Fade().GetFadeWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(ZELFadePanel::kName), widget);
    EXPECT_TRUE(widget->IsVisible());
    EXPECT_GT(Fade().GetFadeAlpha(), 0.0f);
}

TEST_F(ZELFadePanelTest, APanelLoadedAnewUnderTheSameNameGetsItsOwnSparkles)
{
    WritePanel("start_level", PopupPanel("start_level", R"({ Name = "sparkle1", Size = { 0.02, 0.02 } },)"));
    ui::UIManager& ui = ui::UIManager::Instance();
    ui::UIWidget* first = ui.AddPanel("ui/start_level.ui");
    ASSERT_NE(first, nullptr);
    first->SetVisible(true);
    Fade().UpdateForTopPanel(kFadeStep);
    ASSERT_TRUE(Fade().FindPanel("start_level")->active);

    ui.RemovePanel(first, true);
    ui::UIWidget* second = ui.AddPanel("ui/start_level.ui");
    ASSERT_NE(second, nullptr);
    second->SetVisible(true);
    // The old sparkles are not touched (they are gone); the new panel's start from nothing.
    Fade().UpdateForTopPanel(kFadeStep);
    Fade().UpdateForTopPanel(kFadeStep);
    const ZELFadePanelManager::Entry* entry = Fade().FindPanel("start_level");
    EXPECT_TRUE(entry->active);
    EXPECT_EQ(entry->sparkles[0].widget, second->FindChild("sparkle1"));
}

std::vector<uint32_t> g_loadingReleased;
void RecordLoadingRelease(uint32_t flags) { g_loadingReleased.push_back(flags); }

TEST_F(ZELFadePanelTest, TheLoadingScreensExitResetsTheFadeButLeavesThePopupsOpen)
{
    WritePanel("yesno", PopupPanel("yesno"));
    WritePanel("loading", R"(Panel = { Name = "loading", Pos = { 0, 0 }, Size = { 1, 1 } })");
    WritePanel("loading_art", R"(Panel = { Name = "loading_art", Pos = { 0, 0 }, Size = { 1, 1 } })");
    // The state loads "ui/loading.ui" as it is made.
    ZELLoadingState loading(nullptr);
    ASSERT_EQ(loading.GetPanels().size(), 1u);
    ASSERT_TRUE(loading.AddPanel("ui/loading_art.ui", false));
    gameflow::UIPopup* popup = Open("yesno");
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 8; ++i) Fade().UpdateForTopPanel(kFadeStep);
    ASSERT_TRUE(Fade().IsShown());

    g_loadingReleased.clear();
    ZELUtil::SetReleaseObserver(&RecordLoadingRelease);
    EXPECT_TRUE(loading.OnExit());
    ZELUtil::SetReleaseObserver(nullptr);
    EXPECT_EQ(g_loadingReleased, std::vector<uint32_t>{ZELUtil::kReleaseOnLoadingExit});
    EXPECT_EQ(ZELUtil::kReleaseOnLoadingExit, 0xF1Eu) << "every bit of a screen's exit but the popups'";
    // The popup the menu comes up under stays; the fade behind it starts over.
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(Fade().IsShown());
    EXPECT_FALSE(Fade().IsFading());
    EXPECT_FALSE(Fade().GetFadeWidget()->IsVisible());
    EXPECT_FALSE(Fade().FindPanel("yesno")->active);
    // Its own panels close, but for the one the application draws its loading overlay with.
    ui::UIManager& ui = ui::UIManager::Instance();
    EXPECT_EQ(ui.FindPanel("loading_art"), nullptr);
    EXPECT_NE(ui.FindPanel(ZELLoadingState::kOverlayPanel), nullptr);
    EXPECT_EQ(loading.GetPanels().size(), 1u);
}

} // namespace
