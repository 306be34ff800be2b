// The game's achievements: the award popup closes itself 3 seconds after it opened and holds
// back no warning, every award lands in the current profile's new-achievement list, the icon
// is the achievement's own name, and three achievements show fixed progress texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/zel_achievements.h"
#include "gameflow/ui_popup.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "../../gameflow/achievement_ui_env.h"

namespace {

// Awards achievements through a ZELAchievements object and checks the popup it raises, the
// profile's list of new achievements and the progress texts. A case loads its achievement rows as
// table text, makes the object on the fixture's data and triggers, and calls Award. Showing or
// hiding the popup is a request that the popup manager carries out in its own update, so the popup
// cases step both objects, or hold the manager back to see a request still pending. The save data
// is a singleton, cleared before and after a case. The panel text holds the widgets the popup
// cases look up by name.
constexpr const char* kAwardPopupPanel = R"(
Panel = {
    Name = "Achievement",
    Children = {
        { Name = "achievement_header" },
        { Name = "Achievement_body" },
        { Name = "Achievement_icon" },
        { Name = "achievement_close" },
    },
}
)";

class ZELAchievementsTest : public achievementuitest::AchievementUiTest {
protected:
    void SetUp() override
    {
        AchievementUiTest::SetUp();
        Write("ui/achievement.ui", kAwardPopupPanel);
        // The singleton outlives a test, and the profile test starts by awarding with no current
        // profile, so a profile left selected would change its list.
        hst::HSTSaveData::Instance().Clear();
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        AchievementUiTest::TearDown();
    }
    // The object gets pointers to the fixture's data and triggers, so it must not outlive the
    // fixture; the tests keep it in a local that is gone before TearDown.
    std::unique_ptr<ZELAchievements> MakeGame() { return std::make_unique<ZELAchievements>(&data, &triggers); }
    // One frame of dt: the achievements, then the popup manager carrying out the requests.
    void PopupFrame(ZELAchievements& achievements, float dt)
    {
        // In this order a popup request made by the achievements is carried out within the same
        // frame.
        achievements.Update(dt);
        popups.Update(dt);
    }
    // Dereferences the award popup, so call it after an award has opened one.
    bool ClosingAsked(const ZELAchievements& achievements) const
    {
        return popups.IsHidePending(achievements.GetAwardPopup()->GetName());
    }
};

TEST_F(ZELAchievementsTest, TheAwardPopupStartsToCloseThreeSecondsAfterItOpened)
{
    LoadTables("{ Name = 'first', Header = 'FIRST' },");
    auto a = MakeGame();
    a->Award(data.Find("first"), 1);
    // Frames of zero length open the popup without running its timer down, so the full
    // kPopupSeconds is still left below.
    PopupFrame(*a, 0.0f);
    PopupFrame(*a, 0.0f);
    gameflow::UIPopup* popup = a->GetAwardPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShown());
    EXPECT_FLOAT_EQ(a->GetPopupTimer().remaining, ZELAchievements::kPopupSeconds);

    // From here the popup manager is not stepped, so a hide request stays pending and can be seen.
    // 2 + 1 uses up exactly the 3 s, and the further 0.01 s goes past it.
    a->Update(2.0f);
    a->Update(1.0f);
    EXPECT_FALSE(ClosingAsked(*a)) << "exactly 3 s is still open";
    a->Update(0.01f);
    EXPECT_TRUE(ClosingAsked(*a));
    // The request is animated (not an immediate hide) and the timer waits for the next period.
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FLOAT_EQ(a->GetPopupTimer().remaining, ZELAchievements::kPopupSeconds);
}

TEST_F(ZELAchievementsTest, TheAwardPopupHoldsBackNoWarning)
{
    LoadTables("{ Name = 'first' },");
    auto a = MakeGame();
    a->Award(data.Find("first"), 1);
    PopupFrame(*a, 0.0f);
    ASSERT_NE(a->GetAwardPopup(), nullptr);
    // Asserted first, because a popup that never opened would also give a flagged count of 0.
    ASSERT_TRUE(a->GetAwardPopup()->IsShown());
    EXPECT_FALSE(a->GetAwardPopup()->HoldsWarnings);
    EXPECT_EQ(popups.CountOpenFlagged(), 0);
}

TEST_F(ZELAchievementsTest, EachAwardIsAddedToTheCurrentProfilesNewAchievements)
{
    LoadTables("{ Name = 'first' }, { Name = 'second', Levels = 2 },");
    auto a = MakeGame();
    // No profile yet: the award still counts, with no list to add it to.
    a->Award(data.Find("first"), 1);
    EXPECT_TRUE(a->HasAchievement("first", 1));

    hst::HSTSaveData& saves = hst::HSTSaveData::Instance();
    ASSERT_NE(saves.SetProfile(hst::HSTSaveData::CreateProfile("ann"), 0), nullptr);
    hst::HSTProfile* profile = saves.SelectProfile(0);
    ASSERT_NE(profile, nullptr);
    a->Award(data.Find("second"), 1);
    a->Award(data.Find("second"), 2);
    a->Award(data.Find("first"), 1);
    std::vector<std::string> names;
    for (const num::HashedName& name : profile->GetNewAchievements()) names.push_back(name.GetName());
    // The list takes one entry per award, in award order and without the level: two levels of
    // "second" give two equal names. The closing "first" comes from its second award, though it
    // was already held; the award made before the profile existed is not in the list.
    EXPECT_EQ(names, (std::vector<std::string>{"second", "second", "first"}));
}

TEST_F(ZELAchievementsTest, ThePopupShowsTheAchievementsOwnIconWithTheLevelSuffix)
{
    KnowSprites({"cup", "cup_2", "cup[_off|_on]"});
    LoadTables("{ Name = 'a', Levels = 2, Header = 'H', Body = 'B', Icon = 'cup' },"
               "{ Name = 'plain', Header = 'P', Body = 'Q' },");
    auto a = MakeGame();
    a->Award(data.Find("a"), 2);
    PopupFrame(*a, 0.0f);
    gameflow::UIPopup* popup = a->GetAwardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->GetWidget("achievement_header")), "H_2");
    EXPECT_EQ(TextOf(popup->GetWidget("Achievement_body")), "B_2");
    EXPECT_EQ(ImageOf(popup->GetWidget("Achievement_icon")), "cup_2");

    // Without an icon of its own the icon widget keeps what it showed.
    popups.HidePopup(popup->GetName(), 0, 0, true);
    popups.Update(0.0f);
    a->Award(data.Find("plain"), 1);
    PopupFrame(*a, 0.0f);
    // An achievement without Levels gets no suffix: "P", not "P_1".
    EXPECT_EQ(TextOf(popup->GetWidget("achievement_header")), "P");
    EXPECT_EQ(ImageOf(popup->GetWidget("Achievement_icon")), "cup_2");
}

TEST_F(ZELAchievementsTest, ThreeAchievementsShowFixedProgress)
{
    // The first text holds the achievements, the second the counter conditions that supply the
    // totals, such as 1,000 for coins[1000].
    LoadTables("{ Name = 'achieve_earn1000' }, { Name = 'achieve_earn10000' }, { Name = 'achieve_first3star' },"
               "{ Name = 'counted' },",
               "{ Name = 'achieve_earn1000', CounterAbove = 'coins[1000]' },"
               "{ Name = 'achieve_earn10000', CounterAbove = 'coins[10000]' },"
               "{ Name = 'achieve_first3star', CounterAbove = 'stars[5]' },"
               "{ Name = 'counted', CounterAbove = 'coins[5000]' },");
    auto a = MakeGame();
    a->SetPopupEnabled(false);
    // 250 coins and 2 stars lie below every threshold in the table, so no counter has reached its
    // goal.
    a->GetStore(gameflow::Achievements::kStoreCounters).SetKeyword("coins", true, 250, false);
    a->GetStore(gameflow::Achievements::kStoreCounters).SetKeyword("stars", true, 2, false);
    const auto progress = [&](const char* name) {
        // The marker text shows up in a comparison if the call leaves the string untouched.
        std::string text = "<unset>";
        a->GetProgressText(text, data.Find(name));
        return text;
    };
    // Not yet earned: the running count, except the three-star one, which never shows a part.
    EXPECT_EQ(progress("achieve_earn1000"), "250/1,000 ");
    EXPECT_EQ(progress("achieve_earn10000"), "250/10,000 ");
    EXPECT_EQ(progress("achieve_first3star"), "0/1");
    EXPECT_EQ(progress("counted"), "250/5,000 ");

    a->Award(data.Find("achieve_earn1000"), 1);
    a->Award(data.Find("achieve_earn10000"), 1);
    a->Award(data.Find("achieve_first3star"), 1);
    a->Award(data.Find("counted"), 1);
    // The coin counter still stands at 250: the three named achievements switch to their full text
    // because they were awarded, while "counted" goes on showing the counter.
    EXPECT_EQ(progress("achieve_earn1000"), "1,000/1,000");
    EXPECT_EQ(progress("achieve_earn10000"), "10,000/10,000");
    EXPECT_EQ(progress("achieve_first3star"), "1/1");
    EXPECT_EQ(progress("counted"), "250/5,000 ");

    std::string text = "<unset>";
    // A null achievement empties the string instead of leaving the old text in it.
    a->GetProgressText(text, nullptr);
    EXPECT_EQ(text, "");
}

} // namespace
