// A busy day's closing on the demo data: the event completes and the till's tip opens in the
// frame the clock runs out, after a mini-game played earlier in the day. The tip's OK gives the
// salon back, and the day goes on to its end screen. And a new player's first day, clicking
// with the mouse: a tip raised by a click does not eat it, and the till's tip comes as the
// first client waits to pay.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_end_level_mode.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

constexpr const char* kBusyDay = "STAGE_4";

class ZELDayEndTest : public ZELStagePlayerTest {
protected:
    // A tip's window is drawn from its frame's pictures: without them no tip opens. No pixel
    // is read, so the scene is rasterised seldom.
    void SetUp() override
    {
        ZELStagePlayerTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }

    // The day in play, past its shop, as a player who goes straight to play.
    void EnterBusyDay()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Closing", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(kBusyDay));
        int shopFrames = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                    shop && ++shopFrames % 60 == 0) {
                    shop->OnTipClosed();
                    shop->OnTipClosed();
                    shop->OnPlayButton();
                }
                return level->IsInPlayMode();
            },
            1200));
    }

    // Presses an open tip's OK as the player does; false when none is open.
    bool PressOpenTip()
    {
        const hst::HSTTipPopup* tip = level->GetTipPopup();
        if (!tip || !tip->IsOpen()) return false;
        ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
        return true;
    }
};

TEST_F(ZELDayEndTest, TheTillsTipAtClosingAfterTheEventAndAGameStillEndsTheDay)
{
    ASSERT_NO_FATAL_FAILURE(EnterBusyDay());
    auto* salon = dynamic_cast<ZELLevel*>(level);
    ASSERT_NE(salon, nullptr);
    hst::HSTEventManager* events = level->GetEventManager();
    ASSERT_NE(events, nullptr);
    hst::HSTProp* till = OneProp("env1_cashier");
    ASSERT_NE(till, nullptr);

    // A game played for a client stays held by the level once it is over.
    ASSERT_TRUE(salon->StartMinigame("hair_wash_easy", nullptr));
    if (salon->GetMinigame()->IsActive()) salon->GetMinigame()->Finish();
    ASSERT_FALSE(salon->GetMinigame()->IsActive());

    // The clock runs out; in that frame the event completes and the player clicks the till.
    controller->GetLevelTimer().remaining = 0.1f;
    bool closing = false;
    ASSERT_TRUE(RunUntil([&] {
        if (controller->GetLevelTimer().GetProgress() < 1.0f) return false;
        for (int step = 0; step < 10 && !events->IsCompleted(); ++step) events->AddProgress();
        level->TriggerTipPopup(num::HashedName("tip_money"), true, nullptr, nullptr, nullptr, till);
        closing = true;
        return true;
    }, 60));
    ASSERT_TRUE(closing);
    EXPECT_TRUE(events->IsCompleted());
    // The completion brought nobody into the salon who is not the day's.
    EXPECT_EQ(level->FindActor(num::HashedName("assistant"), false), nullptr);
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->IsOpen());
    EXPECT_TRUE(level->IsPaused());

    ASSERT_TRUE(PressOpenTip());
    EXPECT_FALSE(tip->IsOpen());
    EXPECT_FALSE(level->IsPaused()) << "the tip's OK left the salon standing still";

    // Nobody serves the clients still inside: they wait out their patience and go, and the
    // day runs through its closing screens to the end screen. Later tips are closed as they
    // come.
    bool endScreen = false;
    RunUntil(
        [&] {
            PressOpenTip();
            ContinueProgressScreen(*level);
            const hst::HSTLevelMode* mode = level->GetCurrentMode();
            endScreen = mode && mode->GetName() == std::string(hst::HSTEndLevelMode::kName);
            return endScreen || level->AreModesFinished();
        },
        kStageFrames);
    EXPECT_TRUE(endScreen) << "the day stopped in mode " << ModeName() << ", paused " << level->IsPaused()
                           << ", groups:" << GroupStates();
}

} // namespace

namespace {

// A new profile on the first day, whose tips open (their frames are drawn) and whose clicks
// reach the game as the player's do: pushed mouse events, a frame each.
class ZELFirstTipsTest : public ZELStagePlayerTest {
protected:
    void SetUp() override
    {
        ZELStagePlayerTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }
    void ClickScreen(const math::Vec2& point) override { ZELRoadTest::ClickAt(point); }

    void EnterFirstDay()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Newcomer", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(kDemoStage));
        ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 1200)) << "mode " << ModeName();
    }

    bool Holds(const std::string& item) const
    {
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot) {
            if (controller->GetInventorySlotName(slot) == item) return true;
        }
        return false;
    }

    // A click on a shelf the stylist cannot take from, until she has shrugged and stands idle
    // again: whether she shrugged, and what each tip that opened meanwhile (closed by its OK)
    // pointed at.
    struct ShelfClick {
        bool shrugged = false;
        std::vector<const hst::HSTObj*> tipTargets;
    };
    ShelfClick ClickShelfClosingTips(hst::HSTProp* shelf)
    {
        ShelfClick click;
        EXPECT_TRUE(ClickProp(shelf));
        RunUntil(
            [&] {
                click.shrugged =
                    click.shrugged || stylist->GetCurrentAnimation().GetName().find("shrug") != std::string::npos;
                if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                    click.tipTargets.push_back(tip->GetTarget());
                    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                }
                return click.shrugged && !stylist->GetCurrentAction() && stylist->GetQueue().empty() &&
                       !level->IsPaused();
            },
            10 * 30);
        return click;
    }

    // The day's opening over (her greeting, any tip closed) and the stylist standing free.
    void UntilStylistFree()
    {
        stylist = level->GetActor(num::HashedName("self"), false);
        ASSERT_NE(stylist, nullptr);
        ASSERT_TRUE(RunUntil(
            [&] {
                if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen())
                    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                return !stylist->GetCurrentAction() && stylist->GetQueue().empty() && !level->IsPaused();
            },
            20 * 30));
    }
    // Day one under way, the stylist free, and the towel shelf's own tip already seen: it is not
    // under test where this is used.
    void EnterWithTowelTipSeen()
    {
        ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
        ASSERT_NO_FATAL_FAILURE(UntilStylistFree());
        profile->SetTipSeen(num::HashedName("tip_towel"), true);
    }
    bool TipOpen() const
    {
        const hst::HSTTipPopup* tip = level->GetTipPopup();
        return tip && tip->IsOpen();
    }
    // Only the press of a click: the release follows with the next ClickScreen or Frame.
    void PressAt(const math::Vec2& point)
    {
        const auto x = static_cast<int32_t>(point.x * static_cast<float>(window->GetCurrentWidth()));
        const auto y = static_cast<int32_t>(point.y * static_cast<float>(window->GetCurrentHeight()));
        PushMouse(SDL_MOUSEMOTION, x, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
    }

    const hst::HSTActor* stylist = nullptr;

    // Groups whose leader stands at the till waiting for the player.
    int32_t Paying() const
    {
        int32_t paying = 0;
        for (const auto& group : controller->GetCustomerGroups()) {
            const hst::HSTActor* leader = group->GetLeader();
            if (group->GetState() == num::HashedName("WAITING_TO_PAY") && leader && leader->GetCurrentAction() &&
                leader->GetCurrentAction()->GetName() == num::HashedName("paying"))
                ++paying;
        }
        return paying;
    }
};

} // namespace

// One click on the towel shelf raises its tip and sends the stylist: once the player has read
// the tip and pressed its OK, she fetches the towel with no second click.
TEST_F(ZELFirstTipsTest, TheClickThatRaisesATipStillSendsTheStylist)
{
    ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
    const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(stylist, nullptr);
    hst::HSTProp* shelf = OneProp("env1_towel_shelf");
    ASSERT_NE(shelf, nullptr);
    // The day's opening (her greeting, any tip) is over and she stands free.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen())
                ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return !stylist->GetCurrentAction() && stylist->GetQueue().empty() && !level->IsPaused();
        },
        20 * 30));
    ASSERT_FALSE(profile->HasSeenTip(num::HashedName("tip_towel")));
    ASSERT_FALSE(Holds("env1_towel"));

    ASSERT_TRUE(ClickProp(shelf));
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ASSERT_TRUE(tip && tip->IsOpen()) << "the first towel click raised no tip";
    EXPECT_EQ(tip->GetTarget(), shelf);
    // She reads it a moment, then presses its OK.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(tip->IsOpen());
    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    ASSERT_FALSE(tip->IsOpen());
    // No second click on the shelf; a later tip (the mouse's) is closed as it comes.
    EXPECT_TRUE(RunUntil(
        [&] {
            if (tip->IsOpen()) ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return Holds("env1_towel");
        },
        10 * 30))
        << "the click that raised the tip did not send the stylist to the shelf";
}

// The till's tip comes as the first client stands at the till waiting to pay, before the player
// has any reason to click the till, pointing at the till; a later client does not raise it again.
TEST_F(ZELFirstTipsTest, TheTillsTipComesAsTheFirstClientWaitsToPayAndOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
    hst::HSTProp* till = OneProp("env1_cashier");
    ASSERT_NE(till, nullptr);
    const num::HashedName money("tip_money");
    ASSERT_FALSE(profile->HasSeenTip(money));
    int tillTips = 0;
    bool tillTipOpen = false;
    bool payerSeen = false;
    bool seenByFirstPayer = false;
    std::vector<std::string> early;
    std::string failure;
    RunUntil(
        [&] {
            const hst::HSTTipPopup* tip = level->GetTipPopup();
            const bool open = tip && tip->IsOpen() && tip->GetTarget() == till;
            if (open && !tillTipOpen) {
                ++tillTips;
                if (controller->CountCustomerGroupsInState("WAITING_TO_PAY") == 0) early.push_back(GroupStates());
            }
            tillTipOpen = open;
            if (!payerSeen && Paying() > 0) {
                payerSeen = true;
                seenByFirstPayer = profile->HasSeenTip(money);
            }
            failure = PlayerStep();
            return !failure.empty() || controller->GetGroupsServed() >= 2 || level->AreModesFinished();
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(payerSeen) << "nobody waited to pay";
    EXPECT_TRUE(seenByFirstPayer) << "the first client waited to pay before the till's tip came";
    EXPECT_TRUE(early.empty()) << "the till's tip came before anyone waited to pay:" << early.front();
    EXPECT_GE(controller->GetGroupsServed(), 2) << GroupStates();
    EXPECT_EQ(tillTips, 1);
    EXPECT_TRUE(profile->HasSeenTip(money));
}

// A click on the till while nobody waits to pay costs the walk there and nothing more: no tip
// holds the salon, and a shelf clicked while she walks is fetched right after.
TEST_F(ZELFirstTipsTest, AClickOnTheTillWithNobodyToPayCostsOnlyTheWalk)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithTowelTipSeen());
    hst::HSTProp* till = OneProp("env1_cashier");
    hst::HSTProp* shelf = OneProp("env1_towel_shelf");
    ASSERT_TRUE(till && shelf);
    ASSERT_EQ(controller->CountCustomerGroupsInState("WAITING_TO_PAY"), 0);

    ASSERT_TRUE(ClickProp(till));
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_TRUE(ClickProp(shelf));
    bool tipped = false;
    // The walk to the till, to the shelf and the two short uses take well under ten seconds.
    const bool fetched = RunUntil(
        [&] {
            tipped = tipped || TipOpen();
            return tipped || Holds("env1_towel");
        },
        10 * 30);
    EXPECT_FALSE(tipped) << "a tip held the salon after the till click";
    EXPECT_TRUE(fetched) << "the shelf clicked during the walk to the till was not fetched";
}

// Full hands: the stylist walks to the shelf, shrugs and takes nothing, and the first time a
// tip pointing at her says why; the shelf keeps its stock.
TEST_F(ZELFirstTipsTest, AShelfClickedWithFullHandsGetsAShrugAndItsTipOnce)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithTowelTipSeen());
    hst::HSTProp* shelf = OneProp("env1_towel_shelf");
    ASSERT_NE(shelf, nullptr);
    const num::HashedName fullTip("tip_inventory_full");
    ASSERT_FALSE(profile->HasSeenTip(fullTip));
    for (int32_t i = 0; i < hst::HSTController::kInventorySlots && !controller->IsInventoryFull(); ++i) {
        ASSERT_TRUE(controller->AddInventoryItem(hst::HSTItemData::Instance().Find("env1_shampoo"), nullptr));
    }
    ASSERT_TRUE(controller->IsInventoryFull());
    const int32_t held = controller->CountInventoryItems();
    const int32_t stock = shelf->GetLogic()->GetValue();

    for (int click = 0; click < 2; ++click) {
        const ShelfClick seen = ClickShelfClosingTips(shelf);
        EXPECT_TRUE(seen.shrugged) << "click " << click << ": no shrug at the shelf";
        EXPECT_EQ(!seen.tipTargets.empty(), click == 0) << "click " << click;
        for (const hst::HSTObj* target : seen.tipTargets) {
            EXPECT_EQ(target, stylist) << "the tip does not point at the stylist";
        }
        EXPECT_EQ(controller->CountInventoryItems(), held);
        EXPECT_FALSE(Holds("env1_towel"));
        EXPECT_EQ(shelf->GetLogic()->GetValue(), stock) << "full hands took a towel off the shelf";
    }
    EXPECT_TRUE(profile->HasSeenTip(fullTip));
}

// An empty shelf hands nothing over, and a player who clicked one saw only a shrug. The first
// click ever on an empty shelf, towels or shampoo, opens a tip pointing at the cart that stocks
// it up again; a later empty shelf, of either kind, only gets the shrug.
TEST_F(ZELFirstTipsTest, TheFirstClickOnAnEmptyShelfPointsAtTheCartOnce)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithTowelTipSeen());
    profile->SetTipSeen(num::HashedName("tip_hands"), true);
    hst::HSTProp* cart = OneProp("env1_supply_cart");
    ASSERT_NE(cart, nullptr);
    const num::HashedName refillTip("tip_refill");
    ASSERT_FALSE(profile->HasSeenTip(refillTip));
    struct Case {
        const char* shelf;
        const char* item;
        bool tipped;
    };
    const Case cases[] = {
        {"env1_towel_shelf", "env1_towel", true},
        {"env1_shampoo_shelf", "env1_shampoo", false},
        {"env1_towel_shelf", "env1_towel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shelf);
        hst::HSTProp* shelf = OneProp(c.shelf);
        ASSERT_TRUE(shelf && shelf->GetLogic());
        for (int i = 0; i < 20 && shelf->GetLogic()->GetValue() > 0; ++i) shelf->GetLogic()->OnActivate(nullptr);
        ASSERT_EQ(shelf->GetLogic()->GetValue(), 0);
        // The mouse's own tip may come up meanwhile: only the cart's counts.
        const ShelfClick seen = ClickShelfClosingTips(shelf);
        EXPECT_TRUE(seen.shrugged) << "no shrug at the empty shelf";
        EXPECT_EQ(std::count(seen.tipTargets.begin(), seen.tipTargets.end(), cart) > 0, c.tipped);
        EXPECT_FALSE(Holds(c.item));
        EXPECT_EQ(shelf->GetLogic()->GetValue(), 0);
    }
    EXPECT_TRUE(profile->HasSeenTip(refillTip));
}

// A tip raised from elsewhere (the first client going to pay) as the player clicks: a click
// that landed before it opened still sends the stylist once the tip is closed; a click that
// lands while it is open (it shows at once, without a fade) does not reach the salon, and
// neither closes the tip nor queues anything, so the player sees why and clicks again.
TEST_F(ZELFirstTipsTest, AClickAsATipOpensFromElsewhereKeepsOrDropsWholly)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithTowelTipSeen());
    hst::HSTProp* till = OneProp("env1_cashier");
    hst::HSTProp* shelf = OneProp("env1_towel_shelf");
    ASSERT_TRUE(till && shelf);
    const std::optional<math::Vec2> onShelf = PointOn(shelf);
    ASSERT_TRUE(onShelf);

    // Pressed, then the tip opens before the button comes up.
    PressAt(*onShelf);
    level->TriggerTipPopup(num::HashedName("tip_money"), false, nullptr, nullptr, nullptr, till);
    ASSERT_TRUE(TipOpen());
    Frame();
    EXPECT_TRUE(TipOpen()) << "the release closed the tip";
    EXPECT_FALSE(stylist->GetQueue().empty() && !stylist->GetCurrentAction()) << "the press did not reach the salon";
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    ASSERT_FALSE(TipOpen());
    EXPECT_TRUE(RunUntil([&] { return Holds("env1_towel"); }, 10 * 30)) << "the click made as the tip opened was lost";
    ASSERT_NO_FATAL_FAILURE(UntilStylistFree());

    // The tip is up first: the click goes nowhere and the tip stays.
    level->TriggerTipPopup(num::HashedName("tip_money"), false, nullptr, nullptr, nullptr, till);
    ASSERT_TRUE(TipOpen());
    ClickScreen(*onShelf);
    EXPECT_TRUE(TipOpen()) << "a click beside the tip closed it";
    EXPECT_TRUE(stylist->GetQueue().empty() && !stylist->GetCurrentAction()) << "a click under an open tip reached the salon";
    tip = level->GetTipPopup();
    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    EXPECT_FALSE(TipOpen());
}

// The mouse hides for its whole twenty seconds between two visits: play's start enters its
// hidden state a second time, which must not leave two waits running that bring it back
// early, with a new wish, while the stylist may still be fetching the last one.
TEST_F(ZELFirstTipsTest, TheMouseStaysAwayItsWholeHiddenTime)
{
    ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
    hst::HSTProp* hole = OneProp("env1_mouse_hole");
    ASSERT_NE(hole, nullptr);
    const num::HashedName hidden("mouse_hidden");
    int hiddenSince = -1;
    std::vector<float> hiddenFor;
    num::HashedName last = hole->GetState();
    RunUntil(
        [&] {
            if (TipOpen()) {
                const hst::HSTTipPopup* tip = level->GetTipPopup();
                ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            }
            const num::HashedName now = hole->GetState();
            if (now != last) {
                if (now == hidden) hiddenSince = frames;
                else if (hiddenSince >= 0) hiddenFor.push_back(static_cast<float>(frames - hiddenSince) / 30.0f);
                last = now;
            }
            return hiddenFor.size() >= 2;
        },
        120 * 30);
    ASSERT_EQ(hiddenFor.size(), 2u) << "the mouse did not come back twice";
    for (float seconds : hiddenFor) {
        EXPECT_GE(seconds, 19.5f) << "the mouse came back early";
    }
}
