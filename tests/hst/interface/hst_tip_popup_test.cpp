// The tutorial tip: its window beside the target, the OK label as the only way out of the
// window, the paused level while it is open, the dark layer, and the level raising a tip once
// per profile, counting it as seen only once it showed.
#include "hst/interface/hst_tip_popup.h"

#include <string>
#include <vector>

#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_autosize_window.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/world/hst_obj.h"
#include "hst_text_fixture.h"

namespace {

using hst::HSTTipPopup;

// Adds a level, the OK text and a list of close calls to the text fixture. The font and the text
// go in after the base SetUp, which resets both the fonts and the string table and would wipe
// them.
class HSTTipPopupTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        AddFont("floatingnumber");
        AddText("tip_ok_btn", "OK");
        level_ = std::make_unique<hst::HSTLevel>();
    }
    void TearDown() override
    {
        // The level goes first, while the fonts and the close list its tip may point to still
        // exist. The save data is a singleton, so profiles left in it would reach the next test.
        level_.reset();
        hst::HSTSaveData::Instance().Clear();
        HSTTextFixture::TearDown();
    }

    static void OnClose(void* owner, int32_t event, int32_t argument)
    {
        // The owner has to be a vector of strings, as the cast cannot check it; the tests pass
        // closed_. Each close adds one "event/argument" entry.
        static_cast<std::vector<std::string>*>(owner)->push_back(std::to_string(event) + "/" + std::to_string(argument));
    }

    std::unique_ptr<hst::HSTLevel> level_;
    std::vector<std::string> closed_;
};

// Differs from a plain mode only in forcing tips, so a change in behaviour while it is current
// comes from that answer.
class TipForcingMode : public hst::HSTLevelMode {
public:
    explicit TipForcingMode(hst::HSTLevel* level) : HSTLevelMode(level, "forcing") {}
    bool ForcesTips() const override { return true; }
};

} // namespace

TEST_F(HSTTipPopupTest, TheWindowSitsBesideTheTargetTowardsTheMiddle)
{
    struct Case {
        const char* what;
        bool target;
        math::Vec2 position, camera, tip;
    };
    // The tip point lies off the target towards the middle: 0.2 right or left, and 0.3 down from
    // the upper half or 0.1 up from the lower. Thus 0.2, 0.2 gives 0.4, 0.5 and 0.8, 0.8 gives
    // 0.6, 0.7. The side is chosen after the camera offset is taken off: 0.7 - 0.1 = 0.6 is still
    // right of the middle, so x becomes 0.4.
    const Case cases[] = {
        {"upper left", true, {0.2f, 0.2f}, {0.0f, 0.0f}, {0.4f, 0.5f}},
        {"lower right", true, {0.8f, 0.8f}, {0.0f, 0.0f}, {0.6f, 0.7f}},
        {"the middle counts as the left and top", true, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.7f, 0.8f}},
        {"seen through the scrolled view", true, {0.7f, 0.3f}, {0.1f, 0.0f}, {0.4f, 0.6f}},
        {"no target: the middle", false, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level_->SetCameraOffset(c.camera);
        hst::HSTObj target(level_.get());
        target.SetPosition(c.position);
        HSTTipPopup tip(level_.get());
        ASSERT_TRUE(tip.Show(num::HashedName("tipbubble"), u"Wash first", u"", c.target ? &target : nullptr, true,
                             nullptr, nullptr, {0.0f, 0.0f}, 0.5f, false));
        // Show only prepares and places the window; opening it is a separate step.
        EXPECT_FALSE(tip.IsOpen());
        EXPECT_NEAR(tip.GetWindow().GetTipPoint().x, c.tip.x, 1e-5f);
        EXPECT_NEAR(tip.GetWindow().GetTipPoint().y, c.tip.y, 1e-5f);
        // The OK label is centred under the text, half inside it.
        const math::Vec2 ok = tip.GetOKPosition() + tip.GetOKSize() * 0.5f;
        EXPECT_NEAR(ok.x, (tip.GetWindow().GetTopLeft().x + tip.GetWindow().GetBottomRight().x) / 2.0f, 1e-5f);
        EXPECT_NEAR(ok.y, tip.GetWindow().GetTextCorner().y, 1e-5f);
    }
    HSTTipPopup tip(level_.get());
    // A style that is not in the table makes Show fail, and the caller has to look at the result.
    EXPECT_FALSE(tip.Show(num::HashedName("missing"), u"x", u"", nullptr, true, nullptr, nullptr, {0.0f, 0.0f}, 0.5f,
                          false));
}

TEST_F(HSTTipPopupTest, OnlyTheOKLabelClosesTheTipAndClicksOnTheWindowStayThere)
{
    HSTTipPopup tip(level_.get());
    ASSERT_TRUE(tip.Show(num::HashedName("tipbubble"), u"Wash the towels first", u"", nullptr, true, &closed_,
                         &HSTTipPopupTest::OnClose, {0.5f, 0.5f}, 0.5f, false));
    // The point lies in the middle of the screen, where the window is, yet a tip that is not open
    // takes no clicks.
    EXPECT_FALSE(tip.HitTest({0.5f, 0.49f}));
    tip.Open();
    EXPECT_TRUE(level_->IsPaused());

    const math::Vec2 low = tip.GetWindow().GetTopLeft();
    const math::Vec2 high = tip.GetWindow().GetBottomRight();
    // The label's upper half lies on the window (its lower half hangs below a frame without
    // corners).
    const math::Vec2 okMiddle = tip.GetOKPosition() + math::Vec2(tip.GetOKSize().x * 0.5f, tip.GetOKSize().y * 0.25f);
    struct Case {
        const char* what;
        math::Vec2 point;
        bool onWindow;
    };
    // The level keeps every click on the window from the world.
    const Case cases[] = {
        {"on the text", {(low.x + high.x) / 2.0f, low.y + 0.01f}, true},
        {"beside the OK label", {low.x + 0.001f, okMiddle.y}, true},
        {"on the window's edge", {low.x, okMiddle.y}, false},
        {"outside", {high.x + 0.01f, okMiddle.y}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tip.HitTest(c.point), c.onWindow);
        // A click that misses the OK label leaves the tip open, whether it fell on the window or
        // outside.
        tip.OnClick(c.point);
        EXPECT_TRUE(tip.IsOpen());
    }
    EXPECT_TRUE(closed_.empty());
    tip.OnClick(okMiddle);
    EXPECT_FALSE(tip.IsOpen());
    EXPECT_FALSE(level_->IsPaused());
    // One close, one call, and the level runs again.
    EXPECT_EQ(closed_, std::vector<std::string>{"14/0"});
    // Closing a closed tip must not call the owner a second time.
    tip.Close();
    EXPECT_EQ(closed_.size(), 1u);
}

TEST_F(HSTTipPopupTest, AnOpenTipDarkensTheScreenUnlessAskedNotTo)
{
    for (const bool noDimming : {false, true}) {
        SCOPED_TRACE(noDimming);
        HSTTipPopup tip(level_.get());
        ASSERT_TRUE(tip.Show(num::HashedName("tipbubble"), u"Wash", u"", nullptr, true, nullptr, nullptr,
                             {0.5f, 0.5f}, 0.5f, noDimming));
        // Drops what was recorded before, so the count below covers this Render alone, in which a
        // closed tip draws nothing.
        graphics_->ClearCalls();
        tip.Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
        tip.Open();
        tip.Render({0.0f, 0.0f}, 1.0f);
        const auto draws = graphics_->FindAll("DrawVertex2D");
        ASSERT_FALSE(draws.empty());
        // The dark layer lies behind the window, so it has to be the first draw. It is known by
        // its colour together with a corner at the very origin; without dimming the first draw
        // belongs to the window and fails that test.
        const math::Vec2 corner = HSTTextDrawCorner(*draws[0]);
        const bool dark =
            draws[0]->vertices[0].color == HSTTipPopup::kDimColour && corner.x == 0.0f && corner.y == 0.0f;
        EXPECT_EQ(dark, !noDimming);
        tip.Close();
    }
}

TEST_F(HSTTipPopupTest, AOnceTipShowsOncePerProfileAndOnlyCountsWhenItShowed)
{
    // "broken" names a dialog style the fixture did not write, so its window cannot be made.
    data_.Write("infos/tutorialtips.lua", R"(TutorialTips = {
        { Name = "towels", PromptText = "Wash first" },
        { Name = "broken", DialogStyle = "nostyle", PromptText = "Never shown" } })");
    hst::HSTTutorialPopupData::Instance().Load();
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    save.Clear();
    save.SetProfile(hst::HSTSaveData::CreateProfile("Ann"), 0);
    save.SetProfile(hst::HSTSaveData::CreateProfile("Bea"), 1);
    save.SelectProfile(0);

    // A tip whose window cannot be made is not shown and so not seen.
    level_->TriggerTipPopup(num::HashedName("broken"), true, nullptr, &closed_, &HSTTipPopupTest::OnClose, nullptr);
    // The popup object exists even though its Show failed; what tells the two apart is IsOpen.
    ASSERT_NE(level_->GetTipPopup(), nullptr);
    EXPECT_FALSE(level_->GetTipPopup()->IsOpen());
    EXPECT_FALSE(save.GetCurrentProfile()->HasSeenTip(num::HashedName("broken")));

    struct Step {
        int32_t profile;
        bool once;
        bool shows;
    };
    // The order matters, as each step builds on what the profiles have seen. Profile 0 sees the
    // tip once, is refused the second time, and gets it again when "once" is not asked for.
    // Profile 1 has its own memory and starts afresh.
    const Step steps[] = {{0, true, true}, {0, true, false}, {0, false, true}, {1, true, true}, {1, true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.profile) + (s.once ? " once" : " always"));
        save.SelectProfile(s.profile);
        level_->TriggerTipPopup(num::HashedName("towels"), s.once, nullptr, &closed_, &HSTTipPopupTest::OnClose,
                                nullptr);
        EXPECT_EQ(level_->GetTipPopup()->IsOpen(), s.shows);
        EXPECT_TRUE(save.GetCurrentProfile()->HasSeenTip(num::HashedName("towels")));
        // Without this a refused tip would find the one from the step before still open and look
        // shown. The closed popup object stays, since the next step reads it even when nothing new
        // is raised.
        level_->CloseTipPopup();
    }
    // The table is a singleton too, so the made-up tips are emptied out for the tests that follow.
    data_.Write("infos/tutorialtips.lua", "TutorialTips = {}\n");
    hst::HSTTutorialPopupData::Instance().Load();
}

TEST_F(HSTTipPopupTest, WithHintsOffOnlyAModeThatForcesTipsShowsThem)
{
    data_.Write("infos/tutorialtips.lua", R"(TutorialTips = { { Name = "towels", PromptText = "Wash first" } })");
    hst::HSTTutorialPopupData::Instance().Load();
    testsupport::TempDir saves;
    // The level is not handed the store but still follows its hint setting, so the store has to
    // live through the triggers below.
    hst::HSTGameRMS store(saves.Path(), "test.rms");
    store.SetHints(false);
    level_->TriggerTipPopup(num::HashedName("towels"), false, nullptr, &closed_, &HSTTipPopupTest::OnClose, nullptr);
    // With hints off no popup is even made, unlike the tip with the unknown style.
    EXPECT_EQ(level_->GetTipPopup(), nullptr);

    TipForcingMode mode(level_.get());
    level_->SetCurrentMode(&mode);
    level_->TriggerTipPopup(num::HashedName("towels"), false, nullptr, &closed_, &HSTTipPopupTest::OnClose, nullptr);
    ASSERT_NE(level_->GetTipPopup(), nullptr);
    EXPECT_TRUE(level_->GetTipPopup()->IsOpen());

    // Another tip closes the open one first, which calls back.
    level_->TriggerTipPopup(num::HashedName("towels"), false, nullptr, &closed_, &HSTTipPopupTest::OnClose, nullptr);
    EXPECT_TRUE(level_->GetTipPopup()->IsOpen());
    // One entry, from the first tip being replaced; the second is still open and has not called
    // back.
    EXPECT_EQ(closed_, std::vector<std::string>{"14/0"});
    level_->CloseTipPopup();
    // The mode is a local and the level lives until TearDown, so the level must drop it here.
    level_->SetCurrentMode(nullptr);
    data_.Write("infos/tutorialtips.lua", "TutorialTips = {}\n");
    hst::HSTTutorialPopupData::Instance().Load();
}
