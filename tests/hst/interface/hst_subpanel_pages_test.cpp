// The slide-out menus' customer and who's-who pages on small hand-made widget trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_subpanel_pages.h"
#include "hst_screen_fixture.h"

namespace {

using hsttest::HSTScreenTest;

// Builds the widgets by hand under one holder instead of loading a panel. The pages are locals of
// the tests and are gone before TearDown frees the holder they were given.
class HSTSubpanelPagesTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        holder = std::make_unique<ui::UIWidget>(nullptr, "holder");
        // Off the origin, so a position relative to the holder differs from one on the screen.
        holder->SetPosition({0.1f, 0.1f});
    }
    void TearDown() override
    {
        holder.reset();
        HSTScreenTest::TearDown();
    }
    ui::UIWidget* Add(const std::string& name, const math::Vec2& at = {0.0f, 0.0f})
    {
        auto* widget = new ui::UIWidget(holder.get(), name);
        holder->AddChild(widget);
        widget->SetPosition(at);
        widget->SetSize({0.1f, 0.1f});
        widget->StoreLayout();  // as a loaded panel's widgets
        return widget;
    }
    // The name must belong to a widget added before, as the result of FindChild is used unchecked.
    std::string TextOf(const std::string& name) { return holder->FindChild(name)->GetSourceText(); }

    std::unique_ptr<ui::UIWidget> holder;
};

TEST_F(HSTSubpanelPagesTest, TheCustomersPageShowsTheStagesKindsUpToItsRows)
{
    WriteData(hst::HSTCustomerGroupData::kFile,
              "Customers = { { Name = \"lady\", Icon = \"lady_icon\" }, { Name = \"kid\", Icon = \"kid_icon\" },"
              " { Name = \"elder\", Icon = \"elder_icon\" } }");
    hst::HSTCustomerGroupData::Instance().Load();
    hst::HSTStageInfo stage;
    // Four kinds for three rows in sequence: "ghost" is not in the table, while "elder" is, so
    // only the missing fourth row can keep it off the page.
    num::SplitIndexedNames("lady[1], ghost[1], kid[1], elder[1]", stage.Customers);
    level->SetStage(&stage);
    // Three rows and a fifth: the missing fourth ends the list.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        ui::UIWidget* row = Add("c_info_bg_" + n);
        // Shown beforehand, so a row found hidden later was hidden by the page.
        row->SetVisible(true);
        Add("c_img_" + n);
        Add("c_name_" + n);
        Add("c_desc_" + n);
    }
    ui::UIWidget* fifth = Add("c_info_bg_5");
    fifth->SetVisible(true);

    hst::HSTSubpanelCustomers page(holder.get());
    page.Refresh();  // no level yet: nothing
    EXPECT_TRUE(holder->FindChild("c_info_bg_1")->IsVisible());
    page.SetLevel(level.get());
    page.Refresh();
    EXPECT_TRUE(holder->FindChild("c_info_bg_1")->IsVisible());
    EXPECT_EQ(TextOf("c_name_1"), "lady");
    // The kind the table lacks leaves its row hidden.
    EXPECT_FALSE(holder->FindChild("c_info_bg_2")->IsVisible());
    // Rows keep the stage's numbering: "kid" is third and stays in row 3 instead of moving up into
    // the hidden row 2.
    EXPECT_TRUE(holder->FindChild("c_info_bg_3")->IsVisible());
    EXPECT_EQ(TextOf("c_name_3"), "kid");
    // Still as the test left it, because the page stopped at the missing row 4 and never reached
    // this one.
    EXPECT_TRUE(fifth->IsVisible());
    // The stage is a local, so the level must let go of it before it goes out of scope.
    level->SetStage(nullptr);
}

TEST_F(HSTSubpanelPagesTest, CharactersChangePlacesAndTheBiographyFollows)
{
    // Entries for two of the three characters, which leaves ww_char3 to show the fallback text.
    WriteData(hst::HSTWhoswhoData::kFile,
              "Whoswho = { { Name = \"ww_char1\", BioText = \"BIO_1\" }, { Name = \"ww_char2\", BioText = \"BIO_2\" } }");
    hst::HSTWhoswhoData::Instance().Load();
    ui::UIWidget* first = Add("ww_char1", {0.0f, 0.0f});
    ui::UIWidget* second = Add("ww_char2", {0.2f, 0.0f});
    ui::UIWidget* third = Add("ww_char3", {0.4f, 0.0f});
    Add("ww_desc_text");

    hst::HSTSubpanelWhoswho page(holder.get());
    page.Refresh();
    EXPECT_EQ(TextOf("ww_desc_text"), "BIO_1");
    // Characters count from 0, so with three of them index 3 is past the end and gives null.
    EXPECT_EQ(page.GetCharacter(3), nullptr);
    // Clicking the selected one does nothing.
    first->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_FALSE(page.IsSwapping());

    second->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    ASSERT_TRUE(page.IsSwapping());
    EXPECT_EQ(page.GetSelected(), 1);
    // Half way through the swap both are at 0.1, midway between their places at 0.0 and 0.2.
    page.Update(0.15f);
    EXPECT_NEAR(first->GetRelativeScreenPos().x, 0.1f, 1e-5f);
    EXPECT_NEAR(second->GetRelativeScreenPos().x, 0.1f, 1e-5f);
    // Another click during the swap does nothing.
    third->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(page.GetSelected(), 1);
    // 0.35 in all, more than the swap takes; the two stop exactly on each other's old places and
    // do not overshoot.
    page.Update(0.2f);
    EXPECT_FALSE(page.IsSwapping());
    EXPECT_NEAR(first->GetRelativeScreenPos().x, 0.2f, 1e-5f);
    EXPECT_NEAR(second->GetRelativeScreenPos().x, 0.0f, 1e-5f);
    EXPECT_EQ(TextOf("ww_desc_text"), "BIO_2");

    // A character without an entry.
    third->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    // One step longer than the whole swap finishes it at once. The third character takes the place
    // at 0.0, which the second held since the last swap: the selected one stands in front.
    page.Update(0.31f);
    EXPECT_EQ(page.GetSelected(), 2);
    EXPECT_EQ(TextOf("ww_desc_text"), "MISSING BIO TEXT!!");
    EXPECT_NEAR(third->GetRelativeScreenPos().x, 0.0f, 1e-5f);
}

} // namespace
