// The shop before play: which objects it offers, the tip pair on the second stage, buying with
// its chains and its money rule, equipping a product level for free with the order
// replacements it brings and takes away, and what owned upgrades do to the level on leaving.
#include "game/rules/zel_upgrade_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "support/demo_source.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_prop.h"
#include "zel_upgrade_fixture.h"

namespace zeltest {
namespace {

// Tips are written down instead of shown; panels are empty ones unless told missing.
class ShopMode : public ZELUpgradeSelectMode {
public:
    using ZELUpgradeSelectMode::ZELUpgradeSelectMode;

    // Names in the order ShowTip was asked for them, including those it then reported as not
    // shown.
    std::vector<std::string> tips;
    // False makes ShowTip fail, which lets a test see the shop go on without waiting for a tip to
    // close.
    bool tipsShow = true;
    // True makes each panel lookup return null, on which the shop logs the panel's file and ends
    // in Enter.
    bool panelsMissing = false;

protected:
    // Records the name before answering, so a failed attempt can be told from a tip that was never
    // tried.
    bool ShowTip(const hst::HSTTutorialPopupInfo& tip) override
    {
        tips.push_back(tip.Name.GetName());
        return tipsShow;
    }
    // A panel that already exists under the name is handed back as it is. Tests use this to
    // prepare "menu_screen" with their own widgets before the shop asks for it; the file argument
    // is ignored.
    ui::UIWidget* FindOrLoadPanel(const char* name, const char*) override
    {
        if (panelsMissing) return nullptr;
        ui::UIManager& manager = ui::UIManager::Instance();
        ui::UIWidget* panel = manager.FindPanel(name);
        return panel ? panel : manager.AddEmptyPanel(name);
    }
};

// Adds the two props the shop works on and a way to pass time. With both props on stage 2 a fresh
// profile gets two tips, and the shop takes no clicks until both are closed; hence the pairs of
// OnTipClosed calls after Enter in many tests.
class ZELUpgradeSelectTest : public ZELUpgradeTest {
protected:
    // The chair and the shampoo shelf stand in the salon.
    void PlaceSalon()
    {
        chair = AddProp("chair", 3, 3);
        shelf = AddProp("shampoo_shelf", 6, 3);
        // A failing ASSERT returns from this helper and not from the test that called it.
        ASSERT_NE(chair, nullptr);
        ASSERT_NE(shelf, nullptr);
    }
    // One frame of the given length, not a run of short ones. The default of 0.2 s is longer than
    // the delay during which a freshly opened selection ignores its buttons.
    static void Settle(ShopMode& mode, float seconds = 0.2f)
    {
        float dt = seconds;
        mode.Tick(dt);
    }

    // Both pointers are borrowed from the level. A test that empties the object list has to add
    // the props again before it uses them.
    hst::HSTProp* chair = nullptr;
    hst::HSTProp* shelf = nullptr;
};

// Each case walks the whole tip sequence: Enter shows the free tip, closing it brings the paid
// one, closing that ends the wait. The table varies one condition at a time, and in the failing
// cases the sequence must still end with the shop not busy.
TEST_F(ZELUpgradeSelectTest, TipsShowInTurnOnlyOnTheSecondStageWithBothKindsOfOffers)
{
    struct Case {
        const char* what;
        int32_t index;
        bool withShelf;
        const char* tipTable;
        bool tipsShow;
        std::vector<std::string> firstTips;  // shown by Enter
        bool busyAfterFirst;                 // after the first tip closed
        std::vector<std::string> allTips;
    };
    // The string is the table's whole content; the freeOnly variant below drops the paid row, so
    // the first close finds no second tip and ends the wait.
    const char* both = kUpgradeTips;
    const char* freeOnly = R"(TutorialTips = { { Name = "tip_freeupgrade", PromptText = "TIP_FREE" } })";
    const Case cases[] = {
        {"second stage", 2, true, both, true, {"tip_freeupgrade"}, true, {"tip_freeupgrade", "tip_paidupgrade"}},
        {"third stage", 3, true, both, true, {}, false, {}},
        {"no product to choose", 2, false, both, true, {}, false, {}},
        {"no free tip", 2, true, "TutorialTips = {}", true, {}, false, {}},
        // The second tip missing or failing ends the wait instead of leaving the shop stuck.
        {"paid tip missing", 2, true, freeOnly, true, {"tip_freeupgrade"}, false, {"tip_freeupgrade"}},
        {"tips fail to show", 2, true, both, false, {"tip_freeupgrade", "tip_paidupgrade"}, false,
         {"tip_freeupgrade", "tip_paidupgrade"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(hst::HSTTutorialPopupData::kFile, c.tipTable);
        hst::HSTTutorialPopupData::Instance().Load();
        // Removal takes two steps: RemoveObject marks, RemoveFlaggedObjects sweeps. The index loop
        // relies on the list keeping its length until the sweep.
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) level->RemoveObject(level->GetObjects().At(i));
        level->GetObjects().RemoveFlaggedObjects();
        chair = AddProp("chair", 3, 3);
        if (c.withShelf) AddProp("shampoo_shelf", 6, 3);
        SetStageIndex(c.index);
        // The profile is shared by all cases here, and a tip seen in an earlier one would not show
        // again.
        profile->ClearSeenTips();
        ShopMode mode(level.get());
        mode.tipsShow = c.tipsShow;
        mode.Enter();
        // The chair has its deluxe offer on stages 2 and 3 alike, so the shop stays open in every
        // case, tips or not.
        EXPECT_FALSE(mode.IsDone());
        EXPECT_EQ(mode.tips, c.firstTips);
        // Tips that were tried but failed leave the shop free: in the last case firstTips holds
        // two names and busy is still false.
        const bool busy = c.tipsShow && !c.firstTips.empty();
        EXPECT_EQ(mode.IsBusy(), busy);
        if (busy) {
            // While a tip shows nothing of the salon takes a click, and Play waits.
            std::vector<hst::HSTObj*> clickable{chair};
            mode.FilterClickable(clickable);
            EXPECT_TRUE(clickable.empty());
            // Pressing Play during a tip must be dropped, not remembered: the shop is still open
            // afterwards.
            mode.OnPlayButton();
            EXPECT_FALSE(mode.IsDone());
            mode.OnTipClosed();
            EXPECT_EQ(mode.IsBusy(), c.busyAfterFirst);
            // In the case without a paid tip the first close already ended the wait, so this one
            // also checks that a surplus close does nothing.
            mode.OnTipClosed();
        }
        EXPECT_FALSE(mode.IsBusy());
        EXPECT_EQ(mode.tips, c.allTips);
        mode.Exit();
    }
}

// Covers the seen marks kept in the profile. The middle case starts with the free tip seen, so
// Enter goes straight to the paid tip instead of skipping the pair.
TEST_F(ZELUpgradeSelectTest, EachTipShowsOncePerProfileEvenWhenTheDayIsPlayedAgain)
{
    PlaceSalon();
    SetStageIndex(2);
    struct Case {
        const char* what;
        std::vector<std::string> seenBefore;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"first visit", {}, {"tip_freeupgrade", "tip_paidupgrade"}},
        // The shop was left while the first tip was up: the second still comes.
        {"only the first seen", {"tip_freeupgrade"}, {"tip_paidupgrade"}},
        {"both seen", {"tip_freeupgrade", "tip_paidupgrade"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile->ClearSeenTips();
        for (const std::string& name : c.seenBefore) profile->SetTipSeen(num::HashedName(name), true);
        ShopMode mode(level.get());
        mode.Enter();
        EXPECT_EQ(mode.IsBusy(), !c.shown.empty());
        // Two closes serve every case: the first visit needs both, the second case one and the
        // last none.
        mode.OnTipClosed();
        mode.OnTipClosed();
        EXPECT_FALSE(mode.IsBusy());
        EXPECT_EQ(mode.tips, c.shown);
        // Holds in each case, since a tip was either marked beforehand or shown and marked during
        // this visit.
        EXPECT_TRUE(profile->HasSeenTip(num::HashedName("tip_freeupgrade")));
        EXPECT_TRUE(profile->HasSeenTip(num::HashedName("tip_paidupgrade")));
        mode.Exit();
    }
    // The same profile's second visit: no tip, the shop takes clicks at once.
    ShopMode again(level.get());
    again.Enter();
    EXPECT_TRUE(again.tips.empty());
    EXPECT_FALSE(again.IsBusy());
    again.Exit();

    // A tip that could not show is not seen: the next visit shows it.
    profile->ClearSeenTips();
    ShopMode failing(level.get());
    // Enter tries both tips and both fail, so neither may be marked as seen.
    failing.tipsShow = false;
    failing.Enter();
    failing.Exit();
    EXPECT_FALSE(profile->HasSeenTip(num::HashedName("tip_freeupgrade")));
    EXPECT_FALSE(profile->HasSeenTip(num::HashedName("tip_paidupgrade")));
}

// Two separate ways to end in Enter: nothing to offer, and no panel to offer it on.
TEST_F(ZELUpgradeSelectTest, WithoutOffersOrWithoutItsPanelTheShopEndsAtOnce)
{
    // Stage 9 offers nothing for the chair, and no shelf stands there.
    SetStageIndex(9);
    chair = AddProp("chair", 3, 3);
    {
        ShopMode mode(level.get());
        mode.Enter();
        EXPECT_TRUE(mode.IsDone());
        mode.Exit();
    }
    // Back on stage 2 the chair has an offer again, so it is the absent panel alone that ends the
    // shop below.
    SetStageIndex(2);
    ShopMode mode(level.get());
    mode.panelsMissing = true;
    mode.Enter();
    EXPECT_TRUE(mode.IsDone());
    EXPECT_TRUE(Logged("ui/upgrade_menu.ui"));
    mode.Exit();
}

// Follows the shop's slide in, the Play button and the slide out. IsDone answers at once on a
// plain stage, but on a flagged one only after the slide out has run.
TEST_F(ZELUpgradeSelectTest, PlaySlidesTheShopOutOnlyUnderTheStagesFlagAndTheHudGoesOnceTheShopStands)
{
    struct Case {
        const char* what;
        const char* stageLogic;
        bool doneAtOnce;
    };
    const Case cases[] = {
        // The fade that follows carries the shop out, or hides it when no cutscene comes.
        {"plain stage", "", true},
        {"flagged stage", "challenge", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FindOrLoadPanel would otherwise reuse the shop panel of the case before, with the
        // position and visibility that case left it.
        ui::UIManager::Instance().DeleteAllPanels();
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) level->RemoveObject(level->GetObjects().At(i));
        level->GetObjects().RemoveFlaggedObjects();
        chair = AddProp("chair", 3, 3);
        stage.Logic = c.stageLogic;
        // Stage 3 shows no tips, so Play is accepted without closing any. Logic is set before this
        // call and takes effect through ApplyStageLogic.
        SetStageIndex(3);
        level->ApplyStageLogic();
        // Checks the setup itself: if the flag did not reach the level, both cases would run the
        // same path.
        ASSERT_EQ(level->IsChallenge(), !std::string(c.stageLogic).empty());
        hst::HSTGameUI* hud = level->GetGameUI();
        hud->SetVisible(true);
        ShopMode mode(level.get());
        mode.Enter();
        ASSERT_FALSE(mode.IsDone());
        ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(ZELUpgradeSelectMode::kShopPanel);
        ASSERT_NE(shop, nullptr);
        // The HUD stays while the shop slides in, and goes the moment it stands in place.
        Settle(mode, ZELUpgradeSelectMode::kShopSlideSeconds * 0.8f);
        EXPECT_TRUE(hud->IsVisible());
        // It comes in along the edges: its top bar stays at the top.
        EXPECT_GT(shop->GetScreenPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(shop->GetScreenPosition().y, 0.0f);
        // 0.8 and 0.3 of the slide time make 1.1, so this frame carries the panel past the end of
        // its way, and that is when the HUD goes.
        Settle(mode, ZELUpgradeSelectMode::kShopSlideSeconds * 0.3f);
        EXPECT_FALSE(hud->IsVisible());

        mode.OnPlayButton();
        EXPECT_EQ(mode.IsDone(), c.doneAtOnce);
        // True in both cases right after Play: the flagged stage has only begun its slide, and the
        // plain one leaves the panel standing.
        EXPECT_TRUE(shop->IsVisible());
        Settle(mode, ZELUpgradeSelectMode::kShopSlideSeconds + 0.1f);
        EXPECT_TRUE(mode.IsDone());
        EXPECT_EQ(shop->IsVisible(), c.doneAtOnce) << "only the slide out hides the shop itself";
        mode.Exit();
    }
    stage.Logic.clear();
}

// Checks both halves: a locked icon has a shader, and the colour of every icon stays plain white,
// which a tint would change.
TEST_F(ZELUpgradeSelectTest, ALockedOptionsIconIsDrawnThroughTheDesaturateShaderNotTinted)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    // The recording graphics must know the shader by name before the selection opens and assigns
    // it to the locked icon.
    static_cast<RecordingGraphics*>(Graphics::GetInstance())->AddShaderPackage("desaturate");
    PlaceSalon();
    SetKeyword("shampoo_level_1", 1);
    // Made under the name the shop looks up, so the selection fills these widgets instead of an
    // empty panel.
    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel("menu_screen");
    ASSERT_NE(panel, nullptr);
    std::vector<ui::UIWidget*> icons;
    // The icons are numbered from 1 in the order of the options: base product, level 1, level 2.
    for (int i = 1; i <= 3; ++i) {
        icons.push_back(new ui::UIWidget(nullptr, "option_icon" + std::to_string(i)));
        panel->AddChild(icons.back());
    }
    panel->SetVisible(false);
    {
        ShopMode mode(level.get());
        mode.Enter();
        mode.OnTipClosed();
        mode.OnTipClosed();
        ASSERT_TRUE(mode.OnObjectClick(shelf, {}));
        // The base product and level 1 are open, level 2 is locked.
        const bool locked[] = {false, false, true};
        for (size_t i = 0; i < icons.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(icons[i]->GetShader() != nullptr, locked[i]);
            EXPECT_EQ(icons[i]->GetColor(), 0xFFFFFFFFu);
        }
        mode.Exit();
    }
    // The mode's scope has closed by now. The widgets go next and the graphics last, as an icon
    // may still hold its shader.
    ui::UIManager::Instance().DeleteAllPanels();
    Graphics::Destroy();
}

// The money traces the chain: 200 less 100 for deluxe leaves 100, less 50 for royal leaves 50.
// Both purchases happen between one Enter and one Exit, so the offers must be rebuilt after each.
TEST_F(ZELUpgradeSelectTest, BuyingPaysOnceAndOffersTheNextUpgradeOfTheChainInTheSameVisit)
{
    PlaceSalon();
    profile->AddMoney(200);
    ShopMode mode(level.get());
    mode.Enter();
    mode.OnTipClosed();
    mode.OnTipClosed();
    ASSERT_EQ(mode.GetPaidCandidates(), (std::vector<hst::HSTObj*>{chair})) << "royal needs deluxe first";
    ASSERT_EQ(mode.GetOffers().size(), 1u);
    EXPECT_EQ(mode.GetOffers().front().cost, 100);

    // The answering HUD buys as soon as its popup opens.
    EXPECT_TRUE(mode.OnObjectClick(chair, {}));
    EXPECT_TRUE(profile->HasUpgrade("deluxe"));
    EXPECT_EQ(profile->GetMoney(), 100);
    // The prop is changed in place: the pointer stays the same object and only its data name moves
    // on, which is why `chair` can be clicked again below.
    EXPECT_EQ(chair->GetData(), "chair_deluxe");
    EXPECT_EQ(mode.GetChosen(), nullptr);
    ASSERT_EQ(mode.GetOffers().size(), 1u) << "the deluxe chair now offers royal";
    // An offer carries the name of the prop it hangs on, not that of the upgrade it sells.
    EXPECT_EQ(mode.GetOffers().front().name, num::HashedName("chair_deluxe"));
    EXPECT_EQ(mode.GetOffers().front().cost, 50);
    EXPECT_EQ(mode.GetPaidCandidates(), (std::vector<hst::HSTObj*>{chair}));
    EXPECT_TRUE(chair->IsTagged());

    EXPECT_TRUE(mode.OnObjectClick(chair, {}));
    EXPECT_TRUE(profile->HasUpgrade("royal"));
    EXPECT_EQ(profile->GetMoney(), 50);
    EXPECT_EQ(chair->GetData(), "chair_royal");
    // No row hangs on chair_royal, so the chain ends here.
    EXPECT_TRUE(mode.GetOffers().empty());
    EXPECT_TRUE(mode.GetPaidCandidates().empty());
    mode.Exit();
}

// InterceptClick is given no position and works from the level's mouse, so each click is prepared
// with OnMouseMove. Its result tells whether the click was used up or goes on to the salon.
TEST_F(ZELUpgradeSelectTest, APriceTagTakesTheClickForItsObjectAndOnlyThat)
{
    PlaceSalon();
    profile->AddMoney(200);
    ShopMode mode(level.get());
    mode.Enter();
    mode.OnTipClosed();
    mode.OnTipClosed();
    ASSERT_EQ(mode.GetOffers().size(), 1u);
    // A reference into the offers, which the purchase rebuilds; the point needed afterwards is
    // therefore copied into `inside` beforehand.
    const ui::UISprite& tag = *mode.GetOffers().front().tag;
    const math::Vec2 inside = tag.position + tag.size * 0.5f;

    // From the tag's centre one full width and 0.05 to the right, which is half a width and 0.05
    // beyond its edge, at the same height.
    level->OnMouseMove(0, {inside.x + tag.size.x + 0.05f, inside.y});
    EXPECT_FALSE(mode.InterceptClick({})) << "a click beside the tag goes on to the salon";
    EXPECT_FALSE(profile->HasUpgrade("deluxe"));

    level->OnMouseMove(0, inside);
    EXPECT_TRUE(mode.InterceptClick({}));
    EXPECT_TRUE(profile->HasUpgrade("deluxe")) << "the answering HUD buys as soon as the offer opens";
    mode.Exit();
}

// The tips say to click the switch marker, then the price tag: each tip's arrow points at those
// markers, resting on the marker's top edge and centred over it, not on the prop's corner a
// whole arrow's height above the tag.
TEST_F(ZELUpgradeSelectTest, TheTipArrowStandsOnTheMarkerItPointsAt)
{
    struct Place {
        const char* what;
        math::Vec2 markerPos;
        math::Vec2 markerSize;
        math::Vec2 arrowSize;
        math::Vec2 arrow;
    };
    const Place places[] = {
        // A tall arrow over a flat price tag: its tip on the tag, not the tag's height above.
        {"tall arrow, flat tag", {0.5f, 0.4f}, {0.04f, 0.03f}, {0.05f, 0.11f}, {0.495f, 0.29f}},
        {"narrow arrow, round marker", {0.2f, 0.3f}, {0.05f, 0.05f}, {0.03f, 0.04f}, {0.21f, 0.26f}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        // Centred in x and standing on the top edge in y. For the first place x is 0.5 + (0.04 -
        // 0.05) / 2 = 0.495 and y is 0.4 - 0.11 = 0.29, so an arrow wider than its marker sticks
        // out evenly on both sides.
        const math::Vec2 at = ZELUpgradeSelectMode::ArrowOver(p.markerPos, p.markerSize, p.arrowSize);
        EXPECT_NEAR(at.x, p.arrow.x, 1e-6f);
        EXPECT_NEAR(at.y, p.arrow.y, 1e-6f);
    }

    PlaceSalon();
    ShopMode mode(level.get());
    mode.Enter();
    ASSERT_TRUE(mode.IsBusy());
    ASSERT_EQ(mode.GetOffers().size(), 1u);
    const ui::UISprite& marker = mode.GetSwitchMarker();
    const ui::UISprite& tag = *mode.GetOffers().front().tag;
    struct Tip {
        const char* what;
        math::Vec2 markerPos;
        math::Vec2 markerSize;
    };
    // In the order the tips come up, since the loop below closes one tip per round and expects the
    // next to be showing.
    const Tip tips[] = {
        {"the free choice's switch marker", shelf->GetWidgetAttachPosition(marker.size), marker.size},
        {"the paid offer's price tag", tag.position, tag.size},
    };
    for (const Tip& t : tips) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(mode.IsBusy());
        const auto markers = mode.TipMarkers();
        // One shelf and one offer stand in the salon, so each tip has a single marker to point at.
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_FLOAT_EQ(markers.front().first.x, t.markerPos.x);
        EXPECT_FLOAT_EQ(markers.front().first.y, t.markerPos.y);
        EXPECT_FLOAT_EQ(markers.front().second.x, t.markerSize.x);
        EXPECT_FLOAT_EQ(markers.front().second.y, t.markerSize.y);
        mode.OnTipClosed();
    }
    mode.Exit();
}

// The day's opening scene puts the plants away; the shop shows the salon as it will be played.
TEST_F(ZELUpgradeSelectTest, TheShopShowsThePropsTheOpeningScenePutAway)
{
    // The last '}' closes the Props table; it is replaced by one more row and a new closing brace.
    // The position is searched in a second copy of the same text, so it fits the first.
    WriteData(hst::HSTPropData::kFile, std::string(kUpgradeProps).replace(
                                           std::string(kUpgradeProps).rfind('}'), 1,
                                           R"(  { Name = "plant", States = "free", HideDuringCutscene = true },
})"));
    hst::HSTPropData::Instance().Load();
    PlaceSalon();
    hst::HSTProp* plant = AddProp("plant", 9, 3);
    ASSERT_NE(plant, nullptr);
    level->HidePropsHiddenInCutscenes();
    // Without this check the test would also pass if the plant had never been hidden.
    ASSERT_FALSE(plant->IsVisible());
    ShopMode mode(level.get());
    mode.Enter();
    ASSERT_FALSE(mode.IsDone());
    EXPECT_TRUE(plant->IsVisible());
    EXPECT_TRUE(chair->IsVisible());
    mode.Exit();
}

// The two amounts sit on either side of the price of 100: 99 must be refused, and exactly 100 must
// be enough and leave 0.
TEST_F(ZELUpgradeSelectTest, BuyingWithTooLittleMoneyChangesNothingAndSaysWhy)
{
    struct Case {
        int32_t money;
        bool bought;
    };
    for (const Case c : {Case{99, false}, Case{100, true}}) {
        SCOPED_TRACE(c.money);
        FreshProfile();
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) level->RemoveObject(level->GetObjects().At(i));
        level->GetObjects().RemoveFlaggedObjects();
        // With no shelf there is no free choice and so no tip, even on stage 2; the click below
        // works without closing anything.
        chair = AddProp("chair", 3, 3);
        profile->AddMoney(c.money);
        testsupport::LogCapture::Clear();
        ShopMode mode(level.get());
        mode.Enter();
        // True in both cases: the click was handled by the shop, whether or not the purchase went
        // through.
        EXPECT_TRUE(mode.OnObjectClick(chair, {}));
        EXPECT_EQ(profile->HasUpgrade("deluxe"), c.bought);
        EXPECT_EQ(profile->GetMoney(), c.bought ? 0 : c.money);
        EXPECT_EQ(chair->GetData(), c.bought ? "chair_deluxe" : "chair");
        EXPECT_EQ(mode.GetOffers().size(), 1u) << "either the chair's offer stays or royal's comes";
        EXPECT_EQ(Logged("not bought"), !c.bought);
        mode.Exit();
    }
}

// Walks one shelf through its three products and compares four things after each choice: the prop,
// the owned upgrades, the item ordered in place of shampoo, and the controller's reference value.
// They have to move together.
TEST_F(ZELUpgradeSelectTest, EquippingIsFreeAndSwapsTheOwnedUpgradeAndTheOrderReplacement)
{
    PlaceSalon();
    // An amount below the chair's price that no choice may touch; each step checks that it is
    // still 70.
    profile->AddMoney(70);
    SetKeyword("shampoo_level_1", 1);
    SetKeyword("shampoo_level_2", 1);
    ShopMode mode(level.get());
    mode.Enter();
    mode.OnTipClosed();
    mode.OnTipClosed();
    EXPECT_EQ(mode.GetSelectionCandidates(), (std::vector<hst::HSTProp*>{shelf}));
    EXPECT_EQ(mode.GetNewCandidates(), (std::vector<hst::HSTProp*>{shelf})) << "unlocked and never seen";

    EXPECT_TRUE(mode.OnObjectClick(shelf, {}));
    EXPECT_TRUE(mode.IsSelectionOpen());
    EXPECT_TRUE(mode.GetNewCandidates().empty());
    // Opening the selection stores the level as seen under its keyword with "_seen_upgrade" added,
    // and that takes the shelf off the list of new candidates.
    EXPECT_EQ(Keyword("shampoo_level_1_seen_upgrade"), 1);
    EXPECT_EQ(mode.GetEquipped(), nullptr) << "the base product stands there";
    // A click before the input delay has run out counts for nothing.
    mode.OnChangeButton(2);
    EXPECT_EQ(shelf->GetData(), "shampoo_shelf");
    Settle(mode);
    // Clicked while the shop still slid in, the selection slides in and dims all the same.
    EXPECT_GT(mode.GetDim(), 0.0f);

    // Options count from 1, which is the base product. `owned` is the profile's whole upgrade
    // list, so a product left behind must vanish from it; a null `logged` means the log is not
    // checked.
    struct Step {
        int32_t option;
        const char* product;
        std::vector<std::string> owned;
        const char* orderedInsteadOfShampoo;
        const char* logged;
    };
    // Goes up both levels, picks the same product twice, then returns to the base. The repeat must
    // not add a second "shampoo_gold", and the return must leave no upgrade owned.
    const Step steps[] = {
        {2, "shampoo_shelf_plus", {"shampoo_plus"}, "shampoo_plus", "Set order replacement: shampoo -> shampoo_plus"},
        {3, "shampoo_shelf_gold", {"shampoo_gold"}, "shampoo_gold", "Remove order replacement: shampoo_plus"},
        {3, "shampoo_shelf_gold", {"shampoo_gold"}, "shampoo_gold", nullptr},
        {1, "shampoo_shelf", {}, "shampoo", "Remove order replacement: shampoo"},
    };
    hst::HSTController& controller = *level->GetController();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        // Cleared for each step, so that a message from the step before cannot satisfy this one.
        testsupport::LogCapture::Clear();
        mode.OnChangeButton(step.option);
        EXPECT_EQ(shelf->GetData(), step.product);
        EXPECT_EQ(profile->GetUpgrades(), step.owned);
        EXPECT_EQ(profile->GetMoney(), 70);
        EXPECT_EQ(controller.GetReplacementItem("shampoo"), step.orderedInsteadOfShampoo);
        EXPECT_EQ(controller.GetRefValue("shampoo_shelf"), step.product);
        if (step.logged) {
            EXPECT_TRUE(Logged(step.logged)) << Log();
        }
    }
    // An item without a replacement is answered with its own name, so these two show that nothing
    // is left over from the products tried on the way.
    EXPECT_EQ(controller.GetReplacementItem("shampoo_plus"), "shampoo_plus");
    EXPECT_EQ(controller.GetReplacementItem("shampoo_gold"), "shampoo_gold");
    mode.OnCloseSelection();
    // Closing also takes time: the selection counts as open until its slide out has run, and the
    // dimming is back at zero by then.
    Settle(mode, 0.3f);
    EXPECT_FALSE(mode.IsSelectionOpen());
    EXPECT_EQ(mode.GetDim(), 0.0f);
    mode.Exit();
}

// The product choice is one card: its own "bg", while the card of the prop list that shares the
// panel steps aside (it stood beside "bg" as a second frame); the list gets it back afterwards.
TEST_F(ZELUpgradeSelectTest, TheProductChoiceShowsOneCardAndGivesTheListItsCardBack)
{
    PlaceSalon();
    SetKeyword("shampoo_level_1", 1);
    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel("menu_screen");
    ASSERT_NE(panel, nullptr);
    auto* listCard = new ui::UIWidget(nullptr, "list_bg");
    auto* card = new ui::UIWidget(nullptr, "bg");
    panel->AddChild(listCard);
    panel->AddChild(card);
    // Starts hidden, so that seeing it below is the work of opening the selection.
    card->SetVisible(false);
    panel->SetVisible(false);
    ShopMode mode(level.get());
    mode.Enter();
    mode.OnTipClosed();
    mode.OnTipClosed();
    ASSERT_TRUE(mode.OnObjectClick(shelf, {}));
    ASSERT_TRUE(mode.IsSelectionOpen());
    EXPECT_TRUE(card->IsVisible());
    EXPECT_FALSE(listCard->IsVisible());
    mode.OnCloseSelection();
    Settle(mode, 0.3f);
    EXPECT_FALSE(mode.IsSelectionOpen());
    EXPECT_TRUE(listCard->IsVisible());
    EXPECT_FALSE(card->IsVisible());
    mode.Exit();
}

TEST_F(ZELUpgradeSelectTest, LockedLevelsCannotBeEquippedAndAGroupWithoutLevelsOpensNothing)
{
    PlaceSalon();
    SetKeyword("shampoo_level_1", 1);
    ShopMode mode(level.get());
    mode.Enter();
    mode.OnTipClosed();
    mode.OnTipClosed();
    EXPECT_TRUE(mode.OnObjectClick(shelf, {}));
    ASSERT_TRUE(mode.IsSelectionOpen());
    // Indexed from 0 while OnChangeButton counts from 1: options[2] is button 3, the level whose
    // keyword is not set here.
    const auto& options = mode.GetOptions();
    EXPECT_TRUE(options[0].unlocked);
    EXPECT_TRUE(options[1].unlocked);
    EXPECT_FALSE(options[2].unlocked);
    EXPECT_EQ(options[2].product, "shampoo_shelf_gold");
    // Lets the input delay run out first, so that the refusal below comes from the lock and not
    // from a click made too early.
    Settle(mode);
    mode.OnChangeButton(3);
    EXPECT_EQ(shelf->GetData(), "shampoo_shelf");
    EXPECT_TRUE(profile->GetUpgrades().empty());
    mode.Exit();
}

// Enter and Exit without any purchase: what counts is the list of upgrades the profile already
// owns. Global effects skip an upgrade that another owned one replaces, while the chair gets the
// local effect "soft" of deluxe in both owned cases.
TEST_F(ZELUpgradeSelectTest, LeavingAppliesGlobalEffectsOnlyOfUpgradesNoOwnedUpgradeReplaces)
{
    struct Case {
        std::vector<std::string> owned;
        std::vector<std::string> effects;
        const char* waitSprite;  // what "wait_plain" is shown as
        bool badParameters;
    };
    const Case cases[] = {
        {{}, {}, "wait_plain", false},
        {{"deluxe"}, {"calm1"}, "wait_deluxe", false},
        // Royal replaces deluxe: only royal's effect, and royal's three wait names are refused.
        {{"deluxe", "royal"}, {"royal1"}, "wait_plain", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned.size());
        FreshProfile();
        for (const std::string& name : c.owned) profile->AddUpgrade(name);
        // Effects live in a process-wide system, so those of the case before would be counted
        // again.
        hst::HSTUpgradeSystem::Instance().ClearEffects();
        // A new controller forgets the wait sprite the previous case set; otherwise the last case
        // would still answer "wait_deluxe".
        level->SetController(new ZELController(level.get()));
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) level->RemoveObject(level->GetObjects().At(i));
        level->GetObjects().RemoveFlaggedObjects();
        chair = AddProp("chair", 3, 3);
        testsupport::LogCapture::Clear();
        ShopMode mode(level.get());
        mode.Enter();
        mode.Exit();
        EXPECT_EQ(ActiveEffects(), c.effects);
        EXPECT_EQ(SalonController().GetWaitSprite("wait_plain"), c.waitSprite);
        // Royal's "a b c" gives three names where two are wanted; it is reported and changes
        // nothing, so the plain sprite stays.
        EXPECT_EQ(Logged("has logic change_wait_sprite[from to] with invalid parameters."), c.badParameters);
        EXPECT_EQ(chair->GetLocalEffectName(), c.owned.empty() ? "" : "soft");
        // Tags belong to the visit: leaving takes them off whether or not the chair still had an
        // offer.
        EXPECT_FALSE(chair->IsTagged());
    }
}

// Runs of separators count as one and blanks at the ends give no empty names. The split does not
// judge the number of names; one or three come back as they are.
TEST_F(ZELUpgradeSelectTest, WaitSpriteParametersSplitAtBlanksAndCommas)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"from to", {"from", "to"}},
        {"from,to", {"from", "to"}},
        {"  from   to ", {"from", "to"}},
        {"one", {"one"}},
        {"", {}},
        {"a b c", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZELUpgradeSelectMode::SplitWaitSpriteNames(c.text), c.names) << c.text;
    }
}

} // namespace
// Each shelf of the demo's product levels shows the bottles it hands out: the shelf standing for
// a chosen product looks like that product's item, so that the choice shows in the salon.
TEST(ZELDemoProductShelves, EachShelfShowsTheColourOfTheProductItHandsOut)
{
    using testsupport::DemoRowField;
    using testsupport::DemoSourceText;
    const auto bottleOf = [](const std::string& sprites, const std::string& sprite) {
        return testsupport::DemoSpriteFill(sprites, sprite);
    };
    const std::string upgrades = DemoSourceText("data/infos/upgrades.lua");
    const std::string props = DemoSourceText("data/infos/props.lua");
    const std::string items = DemoSourceText("data/infos/items.lua");
    const std::string propSprites = DemoSourceText("data/props/sprites.lua");
    const std::string itemSprites = DemoSourceText("data/hst/sprites.lua");

    // The props the product levels put in place, and the one they stand for.
    std::vector<std::string> shelves;
    // Captures the replaced prop and its replacement from one row. Since [^}]* cannot pass a
    // closing brace, a "select" in a later row is not taken for this one. On the fixture's own
    // table the first match would give shampoo_shelf and shampoo_shelf_plus.
    const std::regex product("ReplaceProp = \"(\\w+)\\[(\\w+)\\]\"[^}]*Logic = \"select");
    // The iterator refers to both the text and the pattern, so they are named objects that live
    // through the loop.
    for (auto it = std::sregex_iterator(upgrades.begin(), upgrades.end(), product); it != std::sregex_iterator(); ++it) {
        for (int g : {1, 2}) {
            // Levels of one group share their base prop, which would otherwise be listed once per
            // level.
            if (std::find(shelves.begin(), shelves.end(), (*it)[g].str()) == shelves.end()) shelves.push_back((*it)[g].str());
        }
    }
    // A base and two products at the least; an empty list would let the loop below pass without
    // checking anything.
    ASSERT_GE(shelves.size(), 3u);
    for (const std::string& shelf : shelves) {
        SCOPED_TRACE(shelf);
        // Two paths lead from a shelf to a bottle: its animation's first quad names the sprite it
        // is drawn with, and its granted item names the sprite of the product. The fills of both
        // must agree.
        const std::string anim = DemoSourceText("data/vanim/" + DemoRowField(props, shelf, "BaseAnim") + ".va1");
        std::smatch quad;
        // Takes the second quoted argument of the first quad. The match points into `anim`, which
        // therefore has to stay alive until quad[1] is read below.
        ASSERT_TRUE(std::regex_search(anim, quad, std::regex("quad\\('[^']*', '([^']+)'")));
        const std::string item = DemoRowField(props, shelf, "GrantItem");
        const std::string look = bottleOf(itemSprites, DemoRowField(items, item, "Sprite"));
        // Two sprites that were both not found could compare equal as empty strings, so the item's
        // side must have a value first.
        ASSERT_FALSE(look.empty()) << item;
        EXPECT_EQ(bottleOf(propSprites, quad[1].str()), look) << item;
    }
}

} // namespace zeltest
