// The shop between levels, its upgrade item screen and the prop choice screens.
#include "hst/data/hst_actor_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_menu_select_ui.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_upgrade_mode.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "hst_answering_game_ui.h"
#include "hst_screen_fixture.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "gameflow/ui_popup_animations.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_list.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;
using hsttest::ScreenAnswers;

// Drives the shop screens against small panels and data tables that the tests write into the
// temporary data root. A table has to be written and then loaded before a screen that reads it is
// shown. The fixtures build on one another: the shared one puts the level on a stage with index 4,
// which decides what is on offer, and the derived ones add the panel and tables of their screen.
// The tests then act through Show, Update, RenderDim and clicks, and read the results back from
// the widgets, the markers or the recorded delegate calls. The last test leaves the made-up panels
// aside and checks the project's own data and language files.
std::string ShopTestWidgets(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) out += "{ Name = \"" + name + "\", Localize = false },";
    return out;
}

std::string ShopTestPanel(const std::string& name, const std::vector<std::string>& widgets)
{
    // The panel leaves the screen's edges free and rests at x 0.25 with width 0.5. The slide tests
    // and the test for clicks beside the shop rely on these numbers.
    return "Panel = { Name = \"" + name + "\", Pos = { 0.25, 0.125 }, Size = { 0.5, 0.5 }, Children = {" +
           ShopTestWidgets(widgets) + "} }";
}

// Common ground for the shop screens: four customer groups and a stage the tests can alter. Among
// the groups, "kid" likes nothing and "ghost" has no icon, which are the special cases of the
// share and counter tests.
class HSTShopTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "granny", Icon = "granny_icon", Likes = "tea" },
  { Name = "punk", Icon = "punk_icon", Likes = "cake" },
  { Name = "kid", Icon = "kid_icon" },
  { Name = "ghost" },
})");
        hst::HSTCustomerGroupData::Instance().Load();
        stage.Name = num::HashedName("salon_04");
        stage.Index = 4;
        // The level is given the address of the fixture's stage, so a test that later changes the
        // index or the customers needs no second SetStage.
        level->SetStage(&stage);
    }
    void SetCustomers(const std::vector<std::pair<std::string, int32_t>>& weights)
    {
        // Replaces the earlier list, so the cases of a loop don't add up.
        stage.Customers.clear();
        for (const auto& [name, weight] : weights) stage.Customers.push_back({num::HashedName(name), weight});
    }

    hst::HSTStageInfo stage;
};

// Sets up the shop itself with room for three customers. Each customer has four widgets: the bare
// "customer1", its icon, its share and its station counter.
class HSTUpgradeUITest : public HSTShopTest {
protected:
    void SetUp() override
    {
        HSTShopTest::SetUp();
        std::vector<std::string> names = {"btn_play", "level_name_txt", "shopping_money_txt", "customer_bg",
                                          "upgrade_screen_bg"};
        for (int i = 1; i <= 3; ++i) {
            const std::string c = "customer" + std::to_string(i);
            for (const char* suffix : {"", "_icon", "_percent_forecast", "_menu_item_counter"}) names.push_back(c + suffix);
        }
        WritePanel("upgrade_menu", ShopTestPanel("upgrade_menu", names));
        // The level is made after the members.
        shop.SetLevel(level.get());
    }
    std::vector<std::string> Percentages() const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= 3; ++i) {
            const std::string c = "customer" + std::to_string(i);
            // Hidden customers are skipped, so the result's length also tells how many customers
            // the shop shows.
            if (Shown("upgrade_menu", c)) out.push_back(Text("upgrade_menu", c + "_percent_forecast"));
        }
        return out;
    }

    hst::HSTUpgradeUI shop{nullptr};
};

TEST_F(HSTUpgradeUITest, CustomerSharesRoundTowardsZeroAndAreZeroWhenNoWeightIsSet)
{
    struct Case {
        std::vector<std::pair<std::string, int32_t>> weights;
        std::vector<std::string> shown;
        // Counts the groups the shop has taken up, including one without an icon. In the last case
        // that is granny and ghost, though only granny's share is visible.
        size_t groups;
    };
    const Case cases[] = {
        {{{"granny", 10}, {"punk", 30}, {"kid", 60}}, {"10%", "30%", "60%"}, 3},
        {{{"granny", 1}, {"punk", 1}, {"kid", 1}}, {"33%", "33%", "33%"}, 3},
        // Nothing expected at all: no share, and no division by zero.
        {{{"granny", 0}, {"punk", 0}}, {"0%", "0%"}, 2},
        // A group without an icon counts towards the total but shows nothing; one not in the
        // table is left out altogether.
        {{{"granny", 50}, {"ghost", 50}, {"nobody", 900}}, {"50%"}, 2},
    };
    shop.SetUpgradeForm(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.front());
        SetCustomers(c.weights);
        shop.Show();
        // Shares are cut, not rounded: 1 of 3 gives 33%, and the three shares needn't reach 100%.
        // In the last case granny has 50 of 100; had the unknown group's 900 counted too, she
        // would show 5%.
        EXPECT_EQ(Percentages(), c.shown);
        EXPECT_EQ(shop.GetShownCustomerGroups().size(), c.groups);
    }
    // The title shows the stage's index, not its name "salon_04".
    EXPECT_EQ(Text("upgrade_menu", "level_name_txt"), "4");
}

TEST_F(HSTUpgradeUITest, TheUpgradeFormShowsNoCustomersAndPlayCallsItsDelegate)
{
    SetCustomers({{"granny", 1}});
    Profile().SetMoney(12345);
    ScreenAnswers answers;
    shop.SetPlayDelegate({&answers, &ScreenAnswers::Start});
    shop.SetUpgradeForm(true);
    shop.Show();
    shop.ShowCustomerPanel(false);
    shop.ShowUpgradeBackground(true);
    EXPECT_FALSE(Shown("upgrade_menu", "customer_bg"));
    EXPECT_TRUE(Shown("upgrade_menu", "upgrade_screen_bg"));
    // Show writes the amount with the dollar sign. Drawing replaces this text, so it has to be
    // read before the first RenderDim.
    EXPECT_EQ(Text("upgrade_menu", "shopping_money_txt"), "$" + lang::FormatNumber(12345));
    // From the first frame on the money follows the profile, without the sign.
    Profile().SetMoney(7);
    shop.RenderDim({}, 1.0f);
    EXPECT_EQ(Text("upgrade_menu", "shopping_money_txt"), "7");
    Click("upgrade_menu", "btn_play");
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"start:btn_play"}));
}

TEST_F(HSTUpgradeUITest, CountersTellHowManyChosenStationsServeEachCustomer)
{
    std::string props = hsttest::kWorldProps;
    // The new entries go in before the last closing brace of the shared prop table, which keeps
    // the world's own props in place.
    props.insert(props.rfind('}'), R"(  { Name = "kettle", States = "on", GrantItem = "tea", Slot = 5 },
  { Name = "mixer", States = "on", GrantItem = "cake", Slot = 5 },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    // The range 1 to 9 contains the stage's index 4, so slot 5 is on offer here.
    WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "drinks", Slot = 5, AvailableFromIndex = 1, AvailableUntilIndex = 9 },
})");
    hst::HSTPropMenuData::Instance().Load();
    SetCustomers({{"granny", 1}, {"punk", 1}, {"kid", 1}});
    shop.SetUpgradeForm(false);
    struct Case {
        const char* chosen;
        const char* granny;
        const char* punk;
        const char* kid;
    };
    // The chosen prop decides what is served: the kettle grants tea, which granny likes, and the
    // mixer grants cake, which punk likes. Kid has no likes and stays at 0 in both cases.
    for (const Case& c : {Case{"kettle", "1", "0", "0"}, Case{"mixer", "0", "1", "0"}}) {
        SCOPED_TRACE(c.chosen);
        Profile().SetPropMenuChoice(5, c.chosen);
        // The shop is shown again without being hidden, so Show itself has to recount the stations
        // for the new choice.
        shop.Show();
        EXPECT_EQ(Text("upgrade_menu", "customer1_menu_item_counter"), c.granny);
        EXPECT_EQ(Text("upgrade_menu", "customer2_menu_item_counter"), c.punk);
        EXPECT_EQ(Text("upgrade_menu", "customer3_menu_item_counter"), c.kid);
    }
}

// The shop marks what it offers once it is drawn: in its upgrade form a tag over every object an
// upgrade on offer would change (over the objects it names, when it names any), with the price;
// in its customer form a switch over the first station of each slot on offer. An upgrade's marks
// can be taken away, and the shop takes all of them with it when it goes.
TEST_F(HSTUpgradeUITest, MarkersTagWhatIsOnOfferAndSwitchTheSlotsStations)
{
    std::string props = hsttest::kWorldProps;
    props.insert(props.rfind('}'), R"(  { Name = "kettle", States = "on", GrantItem = "tea", Slot = 5 },
  { Name = "mixer", States = "on", GrantItem = "cake", Slot = 5 },
  { Name = "lamp", States = "on" },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    // At index 4 "shiny" and "bright" are on offer, and "later" starts one level too late.
    // "bright" replaces the lamp but names the mixer as the object to tag, so its tag must appear
    // on the mixer and none on the lamp.
    WriteData(hst::HSTUpgradeData::kFile, R"(Upgrades = {
  { Name = "shiny", AvailableFromIndex = 1, AvailableUntilIndex = 9, Cost = 50, ReplaceProp = "kettle[mixer]" },
  { Name = "bright", AvailableFromIndex = 4, AvailableUntilIndex = 4, Cost = 10, ReplaceProp = "lamp[lamp]",
    ShowTagObjects = "mixer" },
  { Name = "later", AvailableFromIndex = 5, AvailableUntilIndex = 9, Cost = 10, ReplaceProp = "lamp[lamp]" },
})");
    hst::HSTUpgradeData::Instance().Load();
    // "gone" is in range, but no prop has slot 7, so it must not produce a switch.
    WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "drinks", Slot = 5, AvailableFromIndex = 4, AvailableUntilIndex = 4 },
  { Name = "gone", Slot = 7, AvailableFromIndex = 1, AvailableUntilIndex = 9 },
})");
    hst::HSTPropMenuData::Instance().Load();
    AddProp("kettle", 3, 3);
    // A second kettle shows that an upgrade's tag goes on each matching object, not just on the
    // first.
    AddProp("kettle", 6, 3);
    AddProp("mixer", 9, 3);
    AddProp("lamp", 12, 3);
    const auto marked = [&] {
        std::vector<std::string> out;
        for (const hst::HSTUpgradeUI::Marker& marker : shop.GetMarkers()) {
            // Written as name and price, so that "kettle:50" twice means two tags of one upgrade.
            out.push_back(marker.name + ":" + std::to_string(marker.cost));
        }
        // In the upgrade system's order of the offers, which this test leaves open.
        std::sort(out.begin(), out.end());
        return out;
    };

    shop.SetUpgradeForm(true);
    shop.Show();
    // The point lies left of and below the panel, which covers x 0.25 to 0.75 and y 0.125 to
    // 0.625.
    EXPECT_FALSE(ui::UIManager::Instance().IsMouseOverUI({0.05f, 0.95f})) << "the salon beside the shop takes clicks";
    EXPECT_TRUE(shop.GetMarkers().empty()) << "built when first drawn";
    shop.RenderDim({}, 1.0f);
    EXPECT_EQ(marked(), (std::vector<std::string>{"kettle:50", "kettle:50", "mixer:10"}));
    shop.RenderDim({}, 1.0f);
    EXPECT_EQ(shop.GetMarkers().size(), 3u) << "built once an opening";
    // Removal goes by upgrade, not by object: both kettle tags disappear in one call and the
    // mixer's stays.
    shop.RemoveMarkersOf(*hst::HSTUpgradeData::Instance().Find(num::HashedName("shiny")));
    EXPECT_EQ(marked(), (std::vector<std::string>{"mixer:10"}));
    shop.Hide();
    EXPECT_TRUE(shop.GetMarkers().empty());

    // The customer form: the slot's first station, whichever of the two it is.
    shop.SetUpgradeForm(false);
    shop.Show();
    shop.RenderDim({}, 1.0f);
    // Two kettles and a mixer share slot 5, yet only one switch appears. A switch has no price, so
    // its cost is 0.
    EXPECT_EQ(marked(), (std::vector<std::string>{"kettle:0"}));
    shop.Hide();
}

// A HUD whose shop is the real one and whose item screen buys at once.
class ShopHud : public hsttest::AnsweringGameUI<> {
public:
    explicit ShopHud(hst::HSTLevel* level) : AnsweringGameUI(level)
    {
        // Puts the real shop in the place the base class keeps for it, so the upgrade mode finds
        // it through the HUD.
        upgradeUI_ = std::make_unique<hst::HSTUpgradeUI>(level);
    }
};

// Buying in the upgrade mode takes the bought upgrade's tags off the open shop at once; the
// tags of what is still on offer stay.
TEST_F(HSTUpgradeUITest, ABoughtUpgradeLosesItsTagsWhileTheShopStaysOpen)
{
    std::string props = hsttest::kWorldProps;
    props.insert(props.rfind('}'), R"(  { Name = "kettle", States = "on" },
  { Name = "mixer", States = "on" },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    WriteData(hst::HSTUpgradeData::kFile, R"(Upgrades = {
  { Name = "shiny", AvailableFromIndex = 1, AvailableUntilIndex = 9, Cost = 50, ReplaceProp = "kettle[mixer]" },
  { Name = "bright", AvailableFromIndex = 1, AvailableUntilIndex = 9, Cost = 10, ReplaceProp = "mixer[mixer]" },
})");
    hst::HSTUpgradeData::Instance().Load();
    hst::HSTProp* kettle = AddProp("kettle", 3, 3);
    AddProp("mixer", 9, 3);
    // Enough for "shiny" at 50; without the money the click could not end in a purchase.
    Profile().AddMoney(100);
    auto* hud = new ShopHud(level.get());
    level->SetGameUI(hud);
    hst::HSTUpgradeUI& open = *hud->GetUpgradeUI();
    open.SetUpgradeForm(true);
    open.Show();
    open.RenderDim({}, 1.0f);
    // One tag for each upgrade: the kettle for "shiny" and the mixer for "bright".
    ASSERT_EQ(open.GetMarkers().size(), 2u);

    hst::HSTUpgradeMode mode(level.get());
    // The click goes through the upgrade mode, not through the shop. The HUD's item screen agrees
    // at once, so the purchase is complete when the call returns.
    mode.OnObjectClick(kettle, {});
    ASSERT_TRUE(Profile().HasUpgrade("shiny"));
    ASSERT_EQ(open.GetMarkers().size(), 1u);
    EXPECT_EQ(open.GetMarkers()[0].name, "mixer");
    open.RenderDim({}, 1.0f);
    // Another frame must leave the list alone. It is built once an opening, and a rebuild here
    // would hide whether the purchase itself removed the tag.
    EXPECT_EQ(open.GetMarkers().size(), 1u) << "not built again while open";
    open.Hide();
}

// Sets up the item screen with one made-up upgrade costing 1500. The upgrade is handed to the
// screen directly and needs no entry in the upgrade table.
class HSTUpgradeItemUITest : public HSTShopTest {
protected:
    void SetUp() override
    {
        HSTShopTest::SetUp();
        WritePanel("upgrade_item", ShopTestPanel("upgrade_item", {"btn_close", "buy_btn", "item_name_txt", "item_desc_txt",
                                                                 "store_amount_container_txt", "upgrade_img",
                                                                 "need_money_txt"}));
        upgrade.Name = num::HashedName("deluxe_chairs");
        upgrade.Cost = 1500;
        upgrade.UpgradeDesc = "UPGRADE_DELUXE_CHAIRS";
        upgrade.UpgradeImage = "chairs.png";
        screen.SetLevel(level.get());
    }
    void Run(float seconds)
    {
        // Moves time on in steps of 0.01, as frames would, so that the slide passes through its
        // stages instead of jumping to the end.
        for (float t = 0.0f; t < seconds; t += 0.01f) screen.Update(0.01f);
    }

    hst::HSTUpgradeInfo upgrade;
    hst::HSTUpgradeItemUI screen{nullptr};
    ScreenAnswers answers;
};

// The screen slides itself: the popups' shared show animation, which moves a panel from where
// it stands as the manager shows it, must not carry it back to where the slide began.
TEST_F(HSTUpgradeItemUITest, TheSharedShowAnimationLeavesTheSlideAlone)
{
    // "Drop" starts 0.1 above the panel's place and takes half a second, so it would be running
    // during the slide.
    WriteData(gameflow::UIPopupAnimations::kFileName, R"(StartAnimations = { "Drop" }
Drop = { { Duration = 0.5, RelativePos = true, From = { 0, -0.1 }, To = { 0, 0 } } }
)");
    // Discards the animations held so far, so that the file just written is the one in use when
    // the screen is shown.
    gameflow::UIPopupAnimations::ResetForTests();
    screen.SetUpgrade(&upgrade, {&answers, &ScreenAnswers::Continue});
    screen.Show();
    ui::UIWidget* root = ui::UIManager::Instance().FindPanel("upgrade_item");
    ASSERT_NE(root, nullptr);
    // One second in all, longer than both the shared animation and the slide. The manager, the
    // screen and the panel are each updated, so whichever of them moves the panel gets its turn.
    for (int i = 0; i < 100; ++i) {
        Popups().Update(0.01f);
        screen.Update(0.01f);
        root->Update(0.01f);
    }
    EXPECT_FALSE(screen.IsAnimating());
    // The place given in the panel. If the shared animation had noted the position at Show, the
    // panel would end up left of the screen.
    EXPECT_FLOAT_EQ(root->GetRelativeScreenPos().x, 0.25f);
    gameflow::UIPopupAnimations::ResetForTests();
}

TEST_F(HSTUpgradeItemUITest, BuyIsActiveOnlyWithTheMoneyAndSlidesTheScreenOut)
{
    struct Case {
        int32_t money;
        bool active;
    };
    // One dollar short and exactly the price: the button needs at least the cost, not more than
    // it.
    for (const Case c : {Case{1499, false}, Case{1500, true}}) {
        SCOPED_TRACE(c.money);
        answers.calls.clear();
        Profile().SetMoney(c.money);
        screen.SetUpgrade(&upgrade, {&answers, &ScreenAnswers::Continue});
        screen.Show();
        ASSERT_TRUE(screen.IsOpen());
        EXPECT_EQ(Widget("upgrade_item", "buy_btn")->IsActive(), c.active);
        EXPECT_EQ(Text("upgrade_item", "item_name_txt"), "deluxe_chairs");
        EXPECT_EQ(Text("upgrade_item", "store_amount_container_txt"), lang::FormatNumber(1500));
        // Half a second lets the slide in finish, so that the animation seen after the click is
        // the one going out.
        Run(0.5f);
        // The event is sent straight to the widget, so the delegate is expected at 1499 as well.
        // The inactive state is what the check above covers.
        Click("upgrade_item", "buy_btn");
        EXPECT_EQ(answers.calls, (std::vector<std::string>{"continue:buy_btn"}));
        // The delegate has been called by now, but the screen is still sliding and closes only
        // when that has ended.
        EXPECT_TRUE(screen.IsAnimating());
        Run(0.5f);
        EXPECT_FALSE(screen.IsOpen());
    }
}

// A greyed Buy alone left a player with too little cash wondering: the card says what is
// missing, down to the last dollar, and says nothing once the money is there.
TEST_F(HSTUpgradeItemUITest, TooLittleMoneySaysHowMuchIsMissing)
{
    struct Case {
        int32_t money;
        bool shown;
    };
    // 1499 leaves one dollar missing, the smallest amount that must be reported. At 1500 nothing
    // is missing and the note has to go.
    for (const Case c : {Case{0, true}, Case{1499, true}, Case{1500, false}, Case{4000, false}}) {
        SCOPED_TRACE(c.money);
        Profile().SetMoney(c.money);
        screen.SetUpgrade(&upgrade, {&answers, &ScreenAnswers::Continue});
        screen.Show();
        ui::UIWidget* note = Widget("upgrade_item", hst::HSTUpgradeItemUI::kShortfallText);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->IsVisible(), c.shown);
        // The note and the button are opposites: whenever the note is visible, Buy is inactive.
        EXPECT_EQ(Widget("upgrade_item", "buy_btn")->IsActive(), !c.shown);
        if (c.shown) {
            const std::u16string& text = note->GetTextField().GetText();
            // The space after the amount makes the match exact: with 1499 in hand the text must
            // hold "$1 ", which the start of a larger sum such as "$1500" would not satisfy.
            const std::u16string missing = num::ToWString("$" + lang::FormatNumber(1500 - c.money) + " ");
            EXPECT_NE(text.find(missing), std::u16string::npos) << num::ToString(text);
            // The placeholder of the translated text must have been replaced by the amount.
            EXPECT_EQ(text.find(u"%PARAM%"), std::u16string::npos);
        }
        Run(0.5f);
        // Each case ends with the screen closed, so the next Show has to work out the note afresh.
        Click("upgrade_item", "btn_close");
        Run(0.5f);
        ASSERT_FALSE(screen.IsOpen());
    }
}

TEST_F(HSTUpgradeItemUITest, TheScreenSlidesInPastItsPlaceAndSettlesThere)
{
    screen.SetUpgrade(&upgrade, {});
    screen.Show();
    ui::UIWidget* root = ui::UIManager::Instance().FindPanel("upgrade_item");
    ASSERT_NE(root, nullptr);
    const float width = root->GetSize().x;
    // The panel begins one full width to the left, at -0.5, so its right edge just touches the
    // edge of the screen.
    EXPECT_FLOAT_EQ(root->GetRelativeScreenPos().x, -width);
    EXPECT_EQ(screen.GetDimAlpha(), 0.0f);
    float furthest = -width;
    // 40 steps of 0.01 make 0.4 seconds, by which time the slide must have ended. The furthest
    // position is kept along the way, because the end position alone wouldn't show the overshoot.
    for (int i = 0; i < 40; ++i) {
        screen.Update(0.01f);
        furthest = std::max(furthest, root->GetRelativeScreenPos().x);
    }
    // The turning point may fall between two steps, so the largest value seen can be slightly
    // short of it.
    EXPECT_NEAR(furthest, 0.25f + hst::HSTUpgradeItemUI::kOvershoot, 0.01f);
    EXPECT_FALSE(screen.IsAnimating());
    EXPECT_FLOAT_EQ(root->GetRelativeScreenPos().x, 0.25f);
    EXPECT_FLOAT_EQ(screen.GetDimAlpha(), hst::HSTUpgradeItemUI::kSettledDim);
    // Closing slides it out and puts it back in its place for the next opening.
    Click("upgrade_item", "btn_close");
    Run(0.5f);
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FLOAT_EQ(root->GetRelativeScreenPos().x, 0.25f);
    EXPECT_EQ(answers.calls.size(), 0u);
}

// Sets up the choice screen for the menu "drinks", whose slot 5 has two props to choose from. Slot
// 6 holds a single prop, for the case where there is nothing to choose.
class HSTMenuSelectUITest : public HSTShopTest {
protected:
    void SetUp() override
    {
        HSTShopTest::SetUp();
        std::string props = hsttest::kWorldProps;
        // The mixer grants pie here, which no customer group likes; the kettle's tea has granny.
        props.insert(props.rfind('}'), R"(  { Name = "kettle", States = "on", GrantItem = "tea", Slot = 5 },
  { Name = "mixer", States = "on", GrantItem = "pie", Slot = 5 },
  { Name = "lonely", States = "on", Slot = 6 },
  { Name = "hst_gift_box", States = "closed" },
)");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, R"(Items = { { Name = "tea", Sprite = "tea.png" }, { Name = "pie", Sprite = "pie.png" } })");
        hst::HSTItemData::Instance().Load();
        WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "drinks", Slot = 5, AvailableFromIndex = 4, AvailableUntilIndex = 6 },
  { Name = "single", Slot = 6, AvailableFromIndex = 1, AvailableUntilIndex = 9 },
})");
        hst::HSTPropMenuData::Instance().Load();
        menu = hst::HSTPropMenuData::Instance().Find(num::HashedName("drinks"));
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> names = {"btn_close", "menu_locked", "menu_locked_desc"};
        for (const char* c : {"menu1", "menu2"}) {
            for (const char* suffix : {"", "_itemicon", "_itemname", "_customername", "_customericon", "_customerdesc"}) {
                names.push_back(std::string(c) + suffix);
            }
        }
        // The choices' widgets sit inside "item_group" rather than directly in the panel, because
        // that group is what SetupPropMenuItem is given.
        WritePanel("menu_item", "Panel = { Name = \"menu_item\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {"
                                "{ Name = \"item_group\", Children = {" + ShopTestWidgets(names) + "} } } }");
        screen.SetMenu(menu);
        screen.SetLevel(level.get());
    }
    const hst::HSTPropMenuInfo* menu = nullptr;
    hst::HSTMenuSelectUI screen{nullptr};
};

TEST_F(HSTMenuSelectUITest, TheChoiceIsOfferedAtBothEndsOfItsRangeAndLockedOutside)
{
    AddProp("kettle", 3, 3);
    struct Case {
        int32_t index;
        bool locked;
    };
    // The menu's range is 4 to 6 with both ends included, so 3 and 7 are the nearest indexes that
    // must be locked.
    for (const Case c : {Case{3, true}, Case{4, false}, Case{6, false}, Case{7, true}}) {
        SCOPED_TRACE(c.index);
        // The level reads this same stage, so the new index counts from the next Show.
        stage.Index = c.index;
        screen.Show();
        EXPECT_EQ(Shown("menu_item", "menu_locked"), c.locked);
        EXPECT_EQ(Shown("menu_item", "menu1"), !c.locked);
        EXPECT_EQ(Shown("menu_item", "menu2"), !c.locked);
    }
}

TEST_F(HSTMenuSelectUITest, EachChoiceShowsItsItemAndTheCustomerWhoLikesIt)
{
    AddProp("kettle", 3, 3);
    screen.Show();
    // The first choice is the first prop of slot 5 in the table.
    EXPECT_EQ(Text("menu_item", "menu1_itemname"), "kettle");
    EXPECT_EQ(Text("menu_item", "menu1_customername"), "granny");
    // Nobody likes pie.
    EXPECT_EQ(Text("menu_item", "menu2_customername"), "(no customer");
    EXPECT_EQ(Text("menu_item", "menu2_customerdesc"), "FIX! NO CUSTOMER LIKES THIS ITEM!!!");
}

TEST_F(HSTMenuSelectUITest, AClickRecordsTheSlotsChoiceAndClosingConfirmsIt)
{
    // An open slot: the gift box stands in its place and neither choice is taken.
    AddProp("hst_gift_box", 3, 3)->SetMenuSlot(5);
    screen.Show();
    Click("menu_item", "menu2");
    // The choice is recorded under the name of the prop that was passed over, with the chosen one
    // as its value: taking the mixer makes "kettle" refer to "mixer", and taking the kettle
    // afterwards does the reverse.
    EXPECT_EQ(Controller().GetRefValue("kettle"), "mixer");
    Click("menu_item", "menu1");
    EXPECT_EQ(Controller().GetRefValue("mixer"), "kettle");
    // Choosing doesn't close the screen, so the player can change the choice until the close
    // button is clicked.
    EXPECT_TRUE(screen.IsOpen());
    Click("menu_item", "btn_close");
    EXPECT_FALSE(screen.IsOpen());
}

TEST_F(HSTMenuSelectUITest, TheListScreenHoldsTheMenusOfTheStagesRegion)
{
    WriteData(hst::HSTMapRegionData::kFile, R"(MapRegions = {
  { Name = "town", RegionID = 1, FirstLevelID = 1, LastLevelID = 6 },
  { Name = "coast", RegionID = 2, FirstLevelID = 7, LastLevelID = 12 },
})");
    hst::HSTMapRegionData::Instance().Load();
    // "entry" is the pattern the scroll list copies for each menu, with one column and the two
    // choices inside it.
    WritePanel("menu_screen", R"(Panel = { Name = "menu_screen", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "btn_close" },
  { Name = "entry", Pos = { 0, 0 }, Size = { 0.5, 0.2 }, Children = { { Name = "menu1" }, { Name = "menu2" } } },
  { Name = "menu_scrolllist", Type = "ScrollList", Pos = { 0, 0 }, Size = { 0.5, 0.8 }, CanScrollVert = true,
    ColC = 1, VisColC = 1, Sample = "entry" },
} })");
    hst::HSTPropMenuUI list(level.get());
    struct Case {
        int32_t index;
        int32_t menus;  // "drinks" (4 to 6) lies inside the first region only; "single" in neither
    };
    // The list goes by region, not by the current level: at index 1 "drinks" is listed although it
    // opens only at 4. "single" runs from 1 to 9, across the border between 6 and 7, so neither
    // region contains it whole.
    for (const Case c : {Case{1, 1}, Case{6, 1}, Case{7, 0}}) {
        SCOPED_TRACE(c.index);
        stage.Index = c.index;
        list.Show();
        ASSERT_TRUE(list.IsOpen());
        auto* scroll = dynamic_cast<ui::UIScrollList*>(Widget("menu_screen", "menu_scrolllist"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->GetItemCount(), c.menus);
        if (c.menus) {
            // Each row carries the table's own menu entry as its data, so the pointers can be
            // compared directly.
            EXPECT_EQ(scroll->GetItemData(0), menu);
        }
    }
    Click("menu_screen", "btn_close");
    EXPECT_FALSE(list.IsOpen());
}

TEST_F(HSTMenuSelectUITest, ASlotWithOnePropIsLoggedAndLeftEmpty)
{
    const hst::HSTPropMenuInfo* single = hst::HSTPropMenuData::Instance().Find(num::HashedName("single"));
    ASSERT_NE(single, nullptr);
    screen.SetMenu(single);
    screen.Show();
    // Slot 6 has one prop, so setting up the group must report failure instead of filling half of
    // it.
    EXPECT_FALSE(hst::HSTMenuSelectUI::SetupPropMenuItem(Widget("menu_item", "item_group"), single, level.get(), {}, {}));
    // A missing group is refused in the same way, even for a menu that has two props.
    EXPECT_FALSE(hst::HSTMenuSelectUI::SetupPropMenuItem(nullptr, menu, level.get(), {}, {}));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Only one, or zero props are set for slot: 6"));
}

} // namespace

namespace {

TEST_F(HSTShopTest, TheDemoPanelsHoldWhatTheShopScreensBindAndTheirTextsInBothLanguages)
{
    // From here on panels are read from the project's own data folder, not from the temporary one
    // the fixture filled.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    struct Case {
        const char* panel;
        std::vector<std::string> widgets;
    };
    const Case cases[] = {
        {"upgrade_menu",
         {"btn_play", "level_name_txt", "shopping_money_txt", "customer_bg", "chapters", "upgrade_screen_bg",
          "customer1", "customer1_icon", "customer1_percent_forecast", "customer1_menu_item_counter"}},
        {"upgrade_item",
         {"btn_close", "buy_btn", "item_name_txt", "item_desc_txt", "store_amount_container_txt", "upgrade_img"}},
        {"menu_item",
         {"btn_close", "item_group", "menu1", "menu2", "menu_locked", "menu_locked_desc", "menu1_itemicon",
          "menu2_itemname", "menu1_customername", "menu2_customericon", "menu1_customerdesc"}},
        {"menu_screen", {"btn_close", "menu_scrolllist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        gameflow::UIPopup* popup = Popups().GetPopup(c.panel, false, true);
        ASSERT_NE(popup, nullptr);
        // The log is printed on failure, since it can tell why the panel did not load.
        ASSERT_NE(popup->GetPanel(), nullptr) << testsupport::LogCapture::Text();
        for (const std::string& name : c.widgets) EXPECT_NE(Widget(c.panel, name), nullptr) << name;
    }
    for (const char* language : {"english", "german"}) {
        const std::string text = testsupport::ReadText(testsupport::SourceDir() + "/tools/lang/" + language + ".txt");
        for (const char* key : {"SHOP_PLAY_TXT\t", "SHOP_BUY_TXT\t", "txt_unlock_at_level\t"}) {
            // The line break before the key and the tab after it make sure that a whole key at the
            // start of a line is found, not a part of a longer key or of a text.
            EXPECT_NE(text.find(std::string("\n") + key), std::string::npos) << language << " " << key;
        }
    }
}

} // namespace
