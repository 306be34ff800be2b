// The award popup: one awarded achievement at a time, highest priority first, each after the
// previous popup has closed, with the level suffix on its texts and icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "achievement_ui_env.h"

using gameflow::AchievementInfo;
using gameflow::Achievements;
using gameflow::UIPopup;

namespace {

constexpr const char* kAwardPopupPanel = R"(
Panel = {
    Name = "Achievement",
    Children = {
        { Name = "Achievement_Header" },
        { Name = "achievement_body" },
        { Name = "achievement_icon" },
        { Name = "achievement_close" },
    },
}
)";

class AchievementPopupTest : public achievementuitest::AchievementUiTest {
protected:
    // One frame: the achievements, then the popup manager carrying out the requests.
    void PopupFrame(Achievements& achievements)
    {
        achievements.Update(0.0f);
        popups.Update(0.0f);
    }
    void CloseAwardPopup(Achievements& achievements)
    {
        popups.HidePopup(achievements.GetAwardPopup()->GetName(), 0, 0, true);
        popups.Update(0.0f);
    }
    std::string Header(const Achievements& achievements)
    {
        return TextOf(achievements.GetAwardPopup()->GetWidget("achievement_header"));
    }

    static void RecordShown(AchievementInfo* row, void* listener, uint32_t)
    {
        static_cast<std::vector<std::string>*>(listener)->push_back(row ? row->name : "null");
    }
};

TEST_F(AchievementPopupTest, TwoAwardsInOneFrameShowByPriorityEachAfterThePreviousCloses)
{
    Write("ui/achievement.ui", kAwardPopupPanel);
    LoadTables("{ Name = 'low', Header = 'LOW', Priority = 1 },\n"
               "{ Name = 'high', Header = 'HIGH', Priority = 5 },");
    auto a = Make();
    std::vector<std::string> shown;
    a->GetShownEvent().AddListener(&shown, &AchievementPopupTest::RecordShown);
    a->Award(data.Find("low"), 1);
    a->Award(data.Find("high"), 1);

    // A second update before the manager's turn finds the show still pending.
    a->Update(0.0f);
    a->Update(0.0f);
    popups.Update(0.0f);
    ASSERT_NE(a->GetAwardPopup(), nullptr);
    EXPECT_TRUE(a->GetAwardPopup()->IsShown());
    EXPECT_EQ(Header(*a), "HIGH");
    // The second waits while the first is open.
    PopupFrame(*a);
    PopupFrame(*a);
    EXPECT_EQ(shown, std::vector<std::string>{"high"});
    EXPECT_EQ(a->GetPendingPopups().size(), 1u);

    CloseAwardPopup(*a);
    EXPECT_FALSE(a->GetAwardPopup()->IsShown());
    PopupFrame(*a);
    EXPECT_TRUE(a->GetAwardPopup()->IsShown());
    EXPECT_EQ(Header(*a), "LOW");
    EXPECT_EQ(shown, (std::vector<std::string>{"high", "low"}));
    EXPECT_TRUE(a->GetPendingPopups().empty());
    // The current popup is the one Escape closes.
    EXPECT_EQ(popups.GetForcedTop(), a->GetAwardPopup());
    EXPECT_TRUE(a->GetAwardPopup()->HoldsWarnings);
}

TEST_F(AchievementPopupTest, LevelSuffixGoesOnTheTextsAndBeforeTheIconEnding)
{
    struct Case {
        const char* icon;
        int32_t level;
        const char* header;
        const char* body;
        const char* image;
    };
    const Case cases[] = {
        {"ico", 1, "H", "B", "ico"},
        {"ico", 2, "H_2", "B_2", "ico_2"},
        // Two endings: the award popup shows the second (the achieved look).
        {"ico[_off|_on]", 1, "H", "B", "ico_on"},
        {"ico[_off|_on]", 3, "H_3", "B_3", "ico_3_on"},
        // One ending only: none is added.
        {"ico[_off]", 2, "H_2", "B_2", "ico_2"},
    };
    KnowSprites({"ico", "ico_2", "ico_on", "ico_3_on"});
    Write("ui/achievement.ui", kAwardPopupPanel);
    for (const Case& c : cases) {
        LoadTables(std::string("{ Name = 'a', Levels = 3, Header = 'H', Body = 'B', Icon = '") + c.icon + "' },");
        auto a = Make();
        a->Award(data.Find("a"), c.level);
        PopupFrame(*a);
        UIPopup* popup = a->GetAwardPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextOf(popup->GetWidget("achievement_header")), c.header) << c.icon << " " << c.level;
        EXPECT_EQ(TextOf(popup->GetWidget("achievement_body")), c.body) << c.icon << " " << c.level;
        EXPECT_EQ(ImageOf(popup->GetWidget("achievement_icon")), c.image) << c.icon << " " << c.level;
        CloseAwardPopup(*a);
    }
}

TEST_F(AchievementPopupTest, WithoutItsPanelAwardsAreConsumedUnshownAndMissingWidgetsAreSkipped)
{
    // No panel file: the popup exists but has nothing to show.
    LoadTables("{ Name = 'a', Header = 'H' },\n{ Name = 'b', Header = 'H' },");
    auto a = Make();
    a->Award(data.Find("a"), 1);
    a->Award(data.Find("b"), 1);
    PopupFrame(*a);
    ASSERT_NE(a->GetAwardPopup(), nullptr);
    EXPECT_FALSE(a->GetAwardPopup()->IsShown());
    PopupFrame(*a);
    EXPECT_TRUE(a->GetPendingPopups().empty());
    EXPECT_TRUE(a->IsPopupEnabled());

}

TEST_F(AchievementPopupTest, APanelWithoutTheNamedWidgetsStillShows)
{
    Write("ui/achievement.ui", "Panel = { Name = 'Achievement', Children = { { Name = 'achievement_close' } } }");
    LoadTables("{ Name = 'a', Header = 'H', Icon = 'ico' },");
    auto a = Make();
    a->Award(data.Find("a"), 1);
    PopupFrame(*a);
    ASSERT_NE(a->GetAwardPopup(), nullptr);
    EXPECT_TRUE(a->GetAwardPopup()->IsShown());
    EXPECT_TRUE(a->GetPendingPopups().empty());
}

} // namespace
