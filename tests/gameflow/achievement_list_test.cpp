// The achievement list: fixed rows moved by the scroll buttons, or a scroll list with one item per
// listed achievement; each row shows its level, progress and icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "ui/ui_progress.h"
#include "ui/ui_scroll_list.h"
#include "achievement_ui_env.h"

using gameflow::AchievementInfo;
using gameflow::AchievementRow;
using gameflow::Achievements;
using ui::UIWidget;

namespace {

// A list panel with n fixed rows and the two scroll buttons.
std::string AchievementListRowsPanel(int rows)
{
    // The close and scroll buttons come first, then four widgets per row, whose shared number ties
    // them together: row 3 is achievement_header03, achievement_body03 and so on.
    std::string children = "{ Name = 'achievement_close' }, { Name = 'achievement_scrollup' }, "
                           "{ Name = 'achievement_scrolldown' },\n";
    for (int n = 1; n <= rows; ++n) {
        // The precision pads to two digits, so 3 becomes "03".
        char id[16];
        std::snprintf(id, sizeof id, "%.2d", n);
        children += std::string("{ Name = 'achievement_header") + id + "' }, { Name = 'achievement_body" + id +
                    "' }, { Name = 'achievement_progress" + id + "', Type = 'Progress' }, { Name = 'achievement_icon" +
                    id + "' },\n";
    }
    return "Panel = { Name = 'ShowAchievement', Children = {\n" + children + "} }";
}

// Achievements "a01".."aNN" with header "Hnn"; those in hidden are Hidden.
std::string AchievementListRows(int count, const std::vector<int>& hidden = {})
{
    std::string rows;
    for (int i = 1; i <= count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%.2d", i);
        bool isHidden = false;
        // The entries of hidden are the 1-based numbers used in the names, not ids: 3 hides "a03",
        // whose id is 2.
        for (int h : hidden) isHidden = isHidden || h == i;
        rows += std::string("{ Name = 'a") + id + "', Header = 'H" + id + "', Body = 'B" + id + "'" +
                (isHidden ? ", Hidden = true" : "") + " },\n";
    }
    return rows;
}

// The helpers look at the list through its public getters and press buttons by calling their bound
// handlers, so no mouse input or layout is involved.
class AchievementListTest : public achievementuitest::AchievementUiTest {
protected:
    // A cleared row gives an empty string rather than being left out, so comparing the result
    // checks the number of rows as well as their order.
    static std::vector<std::string> Headers(const Achievements& a)
    {
        std::vector<std::string> out;
        for (const auto& row : a.GetRows()) out.push_back(TextOf(row->header));
        return out;
    }
    UIWidget* ListWidget(const Achievements& a, const char* name)
    {
        return a.GetListPopup() ? a.GetListPopup()->GetWidget(name) : nullptr;
    }
    // Calls the handler bound to the button's release event. This also works while the button is
    // hidden, which the tests use to click past either end. A failed ASSERT here leaves just this
    // helper, and the calling test goes on.
    void ClickScroll(Achievements& a, const char* name)
    {
        UIWidget* button = ListWidget(a, name);
        ASSERT_NE(button, nullptr);
        const UIWidget::EventDelegate& bound = button->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE);
        ASSERT_NE(bound.function, nullptr);
        bound.function(bound.object, UIWidget::EVENT_LMB_RELEASE, button);
    }
    // Looks the widget up without a null check, so the list popup and the named widget have to
    // exist before this is called.
    bool Visible(const Achievements& a, const char* name) { return ListWidget(a, name)->IsVisible(); }
};

TEST_F(AchievementListTest, ScrollButtonsWithTwelveListedAndFiveRows)
{
    // Fourteen achievements less the two hidden ones leave twelve to list. With five rows on the
    // panel the largest offset is 12 - 5 = 7; counting the hidden ones would give 9.
    Write("ui/show_achievement.ui", AchievementListRowsPanel(5));
    // Two hidden rows beyond the twelve listed: the down button must not count them.
    LoadTables(AchievementListRows(14, {3, 14}));
    auto a = Make();
    a->ShowAchievementList(0, nullptr);
    // Showing is a request that the popup manager carries out in its update, so IsShown is checked
    // after this call. The row texts do not depend on it: the next test reads them without an
    // update.
    popups.Update(0.0f);
    ASSERT_NE(a->GetListPopup(), nullptr);
    EXPECT_TRUE(a->GetListPopup()->IsShown());
    ASSERT_EQ(a->GetRows().size(), 5u);
    EXPECT_EQ(Headers(*a), (std::vector<std::string>{"H01", "H02", "H04", "H05", "H06"}));
    EXPECT_FALSE(Visible(*a, "achievement_scrollup"));
    EXPECT_TRUE(Visible(*a, "achievement_scrolldown"));

    // The up button appears with the first step and the down button goes at offset 7. The window
    // then starts at the eighth listed achievement, which is H09 because H03 is skipped.
    for (int offset = 1; offset <= 7; ++offset) {
        ClickScroll(*a, "achievement_scrolldown");
        EXPECT_EQ(a->GetScrollOffset(), offset);
        EXPECT_TRUE(Visible(*a, "achievement_scrollup"));
        EXPECT_EQ(Visible(*a, "achievement_scrolldown"), offset < 7) << offset;
    }
    EXPECT_EQ(Headers(*a), (std::vector<std::string>{"H09", "H10", "H11", "H12", "H13"}));
    // At the bound a further click changes nothing.
    ClickScroll(*a, "achievement_scrolldown");
    EXPECT_EQ(a->GetScrollOffset(), 7);

    for (int offset = 6; offset >= 0; --offset) ClickScroll(*a, "achievement_scrollup");
    EXPECT_EQ(a->GetScrollOffset(), 0);
    EXPECT_FALSE(Visible(*a, "achievement_scrollup"));
    ClickScroll(*a, "achievement_scrollup");
    EXPECT_EQ(a->GetScrollOffset(), 0);
}

TEST_F(AchievementListTest, HiddenRowsAppearOnceAchievedAndEmptyRowsAreCleared)
{
    Write("ui/show_achievement.ui", AchievementListRowsPanel(3));
    // "a01" and "secret" are both hidden, so just "a02" is listed at first and the other two rows
    // must come out blank.
    LoadTables(AchievementListRows(2, {1}) + "{ Name = 'secret', Header = 'HS', Hidden = true },");
    auto a = Make();
    a->ShowAchievementList(0, nullptr);
    EXPECT_EQ(Headers(*a), (std::vector<std::string>{"H02", "", ""}));
    // The record has to drop its achievement pointer too, not merely its text.
    EXPECT_EQ(a->GetRows()[1]->row, nullptr);
    EXPECT_FALSE(Visible(*a, "achievement_scrolldown"));

    // One award goes by row and the other by name; either way the hidden achievement must join the
    // list.
    a->Award(data.Find("a01"), 1);
    a->AwardHidden("secret", 1);
    // Showing again refills the rows from the top.
    ClickScroll(*a, "achievement_scrolldown");
    a->ShowAchievementList(0, nullptr);
    // Showing a second time must not append another set of three records to the first.
    EXPECT_EQ(a->GetRows().size(), 3u);
    EXPECT_EQ(Headers(*a), (std::vector<std::string>{"H01", "H02", "HS"}));
}

TEST_F(AchievementListTest, EntriesShowLevelProgressAndIconEndings)
{
    // The widget names are free here, because FillEntry works on the pointers in the record and
    // does not look names up.
    Write("ui/rows.ui", "Panel = { Name = 'Rows', Children = {\n"
                        "{ Name = 'h' }, { Name = 'b' }, { Name = 'bar', Type = 'Progress' }, { Name = 'label' },\n"
                        "{ Name = 'i' }, { Name = 'fb' }, { Name = 'tweet' } } }");
    // The trigger shares the name "counted" with the achievement; its CounterAbove supplies the
    // counter and the goal of 50 for the progress bar. "plain" has no trigger.
    LoadTables("{ Name = 'counted', Levels = 2, Header = 'H', Body = 'B', Icon = 'ico[_off|_on]' },\n"
               "{ Name = 'plain', Header = 'P', Body = 'PB', Icon = 'pic' },",
               "{ Name = 'counted', CounterAbove = 'n[50]' },");
    // "pic_locked" is listed too, yet "plain" must show "pic" below: the locked look stays off
    // unless a subclass turns it on.
    KnowSprites({"ico_off", "ico_on", "ico_2_on", "pic", "pic_locked"});
    UIWidget* panel = manager.AddPanel("ui/rows.ui");
    ASSERT_NE(panel, nullptr);
    AchievementRow record;
    record.header = panel->FindChild("h");
    record.body = panel->FindChild("b");
    record.progress = panel->FindChild("bar");
    record.icon = panel->FindChild("i");
    record.fb = panel->FindChild("fb");
    record.tweet = panel->FindChild("tweet");
    // The cast relies on the Type = 'Progress' given to "bar" in the panel text.
    auto* bar = static_cast<ui::UIProgress*>(record.progress);
    auto a = Make();

    // Not yet achieved: first ending, the bar at the counter's share.
    a->SetCounter("n", 12);
    a->FillEntry(record, data.Find("counted"));
    EXPECT_EQ(TextOf(record.header), "H");
    EXPECT_EQ(ImageOf(record.icon), "ico_off");
    EXPECT_TRUE(record.progress->IsVisible());
    // The counter stands at 12 of 50, which is 0.24. The bar's target is read, so the check does
    // not wait for the bar to move.
    EXPECT_NEAR(bar->GetTargetProgress(), 0.24f, 1e-5f);
    // The trailing space belongs to the expected text.
    EXPECT_EQ(TextOf(record.progress), "12/50 ");
    EXPECT_FALSE(record.fb->IsVisible());
    EXPECT_FALSE(record.tweet->IsVisible());

    // Level 2: suffix on texts and before the second ending; the share buttons show.
    a->Award(data.Find("counted"), 2);
    a->FillEntry(record, data.Find("counted"));
    EXPECT_EQ(TextOf(record.header), "H_2");
    EXPECT_EQ(TextOf(record.body), "B_2");
    EXPECT_EQ(ImageOf(record.icon), "ico_2_on");
    EXPECT_TRUE(record.fb->IsVisible());
    EXPECT_TRUE(record.tweet->IsVisible());

    // No CounterAbove trigger: ratio -1 hides the bar; a plain text widget gets the empty text.
    a->FillEntry(record, data.Find("plain"));
    EXPECT_FALSE(record.progress->IsVisible());
    EXPECT_EQ(ImageOf(record.icon), "pic");
    record.progress = panel->FindChild("label");
    // The old text proves that the empty string is really written and was not there from the
    // start.
    record.progress->SetText("old");
    a->FillEntry(record, data.Find("plain"));
    EXPECT_EQ(TextOf(record.progress), "");

    // No row after a filled one: nothing of the earlier row stays, and the bar goes.
    record.progress = panel->FindChild("bar");
    // Fills the record with level 2 texts and an icon again, so that the call with null has
    // something to erase.
    a->FillEntry(record, data.Find("counted"));
    ASSERT_TRUE(record.progress->IsVisible());
    a->FillEntry(record, nullptr);
    EXPECT_EQ(TextOf(record.header), "");
    EXPECT_EQ(TextOf(record.body), "");
    EXPECT_EQ(ImageOf(record.icon), "");
    EXPECT_FALSE(record.progress->IsVisible());
    EXPECT_EQ(record.row, nullptr);
}

// Locked looks a game may switch on.
class AchievementListLockedLooks : public Achievements {
public:
    using Achievements::Achievements;
    // These switches matter just until the achievement is achieved; after the award below the
    // normal icon and body return.
    bool UseLockedIcon() override { return true; }
    bool UseLockedBody() override { return true; }
};

TEST_F(AchievementListTest, LockedIconAndBodyUntilAchieved)
{
    Write("ui/rows.ui", "Panel = { Name = 'Rows', Children = { { Name = 'b' }, { Name = 'i' } } }");
    LoadTables("{ Name = 'plain', Header = 'P', Body = 'PB', Icon = 'pic' },");
    KnowSprites({"pic", "pic_locked"});
    UIWidget* panel = manager.AddPanel("ui/rows.ui");
    ASSERT_NE(panel, nullptr);
    // Header, progress and share buttons are left unset: FillEntry must cope with a record that
    // has only some of its widgets.
    AchievementRow record;
    record.body = panel->FindChild("b");
    record.icon = panel->FindChild("i");
    // Built directly as the subclass, so that its overrides take part in FillEntry.
    AchievementListLockedLooks a(&data, &triggers);
    a.FillEntry(record, data.Find("plain"));
    EXPECT_EQ(TextOf(record.body), "PB_locked");
    EXPECT_EQ(ImageOf(record.icon), "pic_locked");
    a.Award(data.Find("plain"), 1);
    a.FillEntry(record, data.Find("plain"));
    EXPECT_EQ(TextOf(record.body), "PB");
    EXPECT_EQ(ImageOf(record.icon), "pic");
}

TEST_F(AchievementListTest, ScrollListHoldsTheListedRowsInIdOrder)
{
    // This panel has a scroll list and no numbered rows, so the achievements become list items and
    // GetRows stays empty.
    Write("ui/show_achievement.ui",
          "Panel = { Name = 'ShowAchievement', Children = {\n"
          "{ Name = 'sample', Children = { { Name = 'achievement_header' } } },\n"
          "{ Name = 'scrolllist', Type = 'scrolllist', Sample = 'sample', Size = { 0.5, 0.5 } },\n"
          "{ Name = 'achievement_close' } } }");
    LoadTables(AchievementListRows(4, {2}));
    auto a = Make();
    a->ShowAchievementList(0, nullptr);
    ui::UIScrollList* list = a->GetScrollList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(a->GetRows().empty());
    // Reads the names back from the item data; the cast relies on the list holding pointers to
    // achievement rows there.
    auto names = [&] {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
            out.push_back(static_cast<const AchievementInfo*>(list->GetItemData(i))->name);
        }
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a01", "a03", "a04"}));
    // Shown again once the hidden one is achieved: in its place, each row once.
    a->Award(data.Find("a02"), 1);
    a->ShowAchievementList(0, nullptr);
    // "a02" goes to its place by id, not to the end. A list that was not emptied first would hold
    // 3 + 4 = 7 items.
    EXPECT_EQ(names(), (std::vector<std::string>{"a01", "a02", "a03", "a04"}));
}

TEST_F(AchievementListTest, WithoutAPanelFileNothingIsFilledOrShown)
{
    LoadTables(AchievementListRows(2));
    auto a = Make();
    // Shown twice, so that neither the first call, which makes the popup, nor a repeat on the
    // existing one leaves a request waiting in the manager.
    a->ShowAchievementList(0, nullptr);
    a->ShowAchievementList(0, nullptr);
    popups.Update(0.0f);
    ASSERT_NE(a->GetListPopup(), nullptr);
    EXPECT_FALSE(a->GetListPopup()->IsShown());
    EXPECT_TRUE(a->GetRows().empty());
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
}

} // namespace
