// Days 3 to 5 of the demo chapter on the whole application, headless on the stepped clock with
// seeded randoms: a quick player serves every client she can (each mini-game won at once, the
// steamer dragged over, the till clicked), and the day's end card must count what she saw: the
// clients who paid as served, the ones who walked out as lost. A client who goes on from her
// wash to a treatment must come to it with patience enough to wait for its supply and its game,
// and a client whose patience runs shows what she waits for.
// A buy in the day-3 shop leaves the bank the shop shows and the save with the price paid.
// The day's last client, paid at the till as the clock runs out, counts in the score before the
// end card takes it, on the card and in the saved best.
// Days 4 and 5's events are within the quick player's reach, and reached they are complete for
// the end card.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_floater.h"
#include "game/rules/zel_level.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_prop_logic_steamer.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_end_level_mode.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "ui/ui_manager.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

const num::HashedName kPaid("PAID");
const num::HashedName kFailure("FAILURE");
const num::HashedName kWaiting("WAITING");
const num::HashedName kWaitingToPay("WAITING_TO_PAY");

// What the day left, as the card and as the player saw it.
struct LaterDay {
    int32_t served = 0;
    int32_t lost = 0;
    int32_t entered = 0;
    std::set<uint32_t> seen;
    std::set<uint32_t> paid;
    std::set<uint32_t> left;
    // Hearts of each client on her first frame at a treatment she came to from the wash.
    std::map<uint32_t, int32_t> heartsAtTreatment;
    // Clients who, after their wash, waited for a taken treatment station.
    std::set<uint32_t> waitedAfterWash;
    // Clients the till paid who still walked on towards it, or waited for a place in its line.
    std::set<uint32_t> paidOnTheWay;
    // Clients at a station whose patience ran for two seconds with no order or payment shown.
    std::vector<std::string> unasked;
};

class ZELLaterDaysTest : public ZELStagePlayerTest {
protected:
    void NewProfile(int32_t money)
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Later", "", ""));
        application->GetGameRMS()->SetHints(false);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetHighestStageUnlocked(5);
        profile->SetMoney(money);
    }

    static bool AtWash(const hst::HSTProp* table)
    {
        return table && table->GetData().find("wash_chair") != std::string::npos;
    }
    static bool AtTreatment(const hst::HSTProp* table)
    {
        if (!table) return false;
        const std::string& name = table->GetData();
        return name.find("wash_chair") == std::string::npos && name.find("sofa") == std::string::npos;
    }

    // The steamer dragged to a client who waits for it; true when that was the frame's step.
    bool SteamFor(hst::HSTCustomerGroup& group)
    {
        if (group.GetState() != kWaiting || !group.HasNeed("env1_hair_steamer")) return false;
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName("env1_hair_steamer"), found);
        auto* steamer = found.size() == 1 ? dynamic_cast<ZELHairSteamerMechanic*>(found.front()->GetLogic()) : nullptr;
        hst::HSTProp* table = group.GetTableProp();
        if (steamer && !steamer->IsBusy() && table && steamer->OnPointerPress(steamer->GetProp()->GetPosition())) {
            steamer->OnPointerMove(table->GetPosition());
            steamer->OnPointerRelease(table->GetPosition());
        }
        return true;
    }

    // Two clients make a day of stage 3; the second is paid at the till as the clock runs out.
    void PlayLastPayment(bool inLine)
    {
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_3"));
        const num::HashedName paying("paying");
        std::set<uint32_t> paid;
        bool closed = false;
        int32_t beforeTill = -1;
        int32_t atCard = -1;
        bool unpaidAtCard = false;
        int texts = 0;
        std::string outside;
        std::string failure;
        const bool finished = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                PassProgressAndShop();
                const hst::HSTLevelMode* mode = level->GetCurrentMode();
                if (atCard < 0 && mode && mode->GetName() == std::string(hst::HSTEndLevelMode::kName)) {
                    atCard = controller->GetScore();
                    unpaidAtCard = controller->HasUnpaidCoins();
                }
                if (!level->IsInPlayMode()) return level->AreModesFinished();
                if (FinishOpenMinigame()) return false;
                const auto& groups = controller->GetCustomerGroups();
                for (const auto& group : groups) {
                    if (group->GetState() == kPaid) paid.insert(group->GetSerial());
                }
                // Every floating text stays in the salon's picture, as the order bubbles do.
                math::Vec2 low;
                math::Vec2 high;
                if (outside.empty() && ZELBubble::GetPlaySpace(*level, low, high)) {
                    for (const ZELFloater* floater : ZELFloater::GetLive()) {
                        for (const hst::HSTFloater::Text& text : floater->GetTexts()) {
                            math::Vec2 at;
                            math::Vec2 drawn;
                            ZELFloater::GetDrawnRect(text, at, drawn);
                            ++texts;
                            const float e = 1e-4f;
                            if (at.x < low.x - e || at.y < low.y - e || at.x + drawn.x > high.x + e ||
                                at.y + drawn.y > high.y + e) {
                                outside = text.text + " at (" + std::to_string(at.x) + ", " +
                                          std::to_string(at.y) + ")";
                            }
                        }
                    }
                }
                if (!closed) {
                    // Two clients make the day; the second is the last one.
                    if (controller->GetGroupsEntered() >= 2 && !controller->IsSpawningStopped()) level->StopSpawning();
                    const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
                    const hst::HSTActor* leader = groups.size() == 1 ? groups.front()->GetLeader() : nullptr;
                    if (controller->IsSpawningStopped() && leader && groups.front()->GetState() == kWaitingToPay &&
                        (!inLine ||
                         (leader->GetCurrentAction() && leader->GetCurrentAction()->GetName() == paying)) &&
                        stylist && !stylist->GetCurrentAction() && stylist->GetQueue().empty()) {
                        controller->GetLevelTimer().remaining = 0.0f;
                        beforeTill = controller->GetScore();
                        closed = true;
                        failure = Click("env1_cashier");
                        return false;
                    }
                }
                bool stepped = false;
                for (const auto& group : groups) stepped = stepped || SteamFor(*group);
                if (!stepped) failure = PlayerStep();
                return level->AreModesFinished();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(finished) << "the day did not end; mode " << ModeName() << ", groups:" << GroupStates();
        ASSERT_TRUE(closed) << "the last client never waited at the till";
        EXPECT_GT(atCard, beforeTill) << "her payment had not reached the score when the card came";
        EXPECT_FALSE(unpaidAtCard);
        EXPECT_EQ(controller->GetScore(), atCard);
        EXPECT_EQ(controller->GetGroupsServed(), static_cast<int32_t>(paid.size()));
        int32_t served = 0;
        int32_t lost = 0;
        int32_t difficulty = 0;
        EXPECT_EQ(profile->GetLevelRecord("STAGE_3", served, lost, difficulty), atCard);
        EXPECT_EQ(served, static_cast<int32_t>(paid.size()));
        EXPECT_GT(texts, 0);
        EXPECT_TRUE(outside.empty()) << "a floating text outside the salon: " << outside;
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }

    // One day played by the quick player; how often the clients took the event's item (or what
    // the orders turned it into), how often the clients who came asked for it (what a player who
    // serves everyone earns), the goal's count, and whether the event completed.
    void PlayEventDay(const std::string& stage, uint32_t seed, int32_t& served, int32_t& asked, int32_t& goal,
                      bool& complete)
    {
        num::SeedRand15(seed);
        num::ResetRandomForTests(seed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(stage));
        hst::HSTEventManager* events = level->GetEventManager();
        ASSERT_NE(events, nullptr);
        ASSERT_NE(events->GetEvent(), nullptr);
        const std::string wanted = events->GetEvent()->InternalLogic.value.substr(
            0, events->GetEvent()->InternalLogic.value.find(','));
        goal = events->GetEvent()->GoalParts;
        DemoResult result;
        std::string item;
        // Each client's services so far and her party's size, by serial.
        std::map<uint32_t, std::pair<std::vector<num::HashedName>, int32_t>> services;
        std::string failure;
        const bool finished = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                PassProgressAndShop();
                if (!level->IsInPlayMode()) return level->AreModesFinished();
                if (item.empty()) item = controller->GetReplacementOrderItem(wanted);
                for (const auto& group : controller->GetCustomerGroups()) {
                    if (const auto* client = dynamic_cast<const ZELCustomerGroup*>(group.get())) {
                        services[client->GetSerial()] = {client->GetServiceHistory(),
                                                         static_cast<int32_t>(client->GetMembers().size())};
                    }
                }
                WatchGroups(result);
                if (FinishOpenMinigame()) return false;
                bool stepped = false;
                for (const auto& group : controller->GetCustomerGroups()) stepped = stepped || SteamFor(*group);
                if (!stepped) failure = PlayerStep();
                return level->AreModesFinished();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << stage << ": " << failure;
        ASSERT_TRUE(finished) << stage << " did not end; mode " << ModeName() << ", groups:" << GroupStates();
        served = result.itemsServed[item];
        asked = 0;
        for (const auto& [serial, visit] : services) {
            for (const num::HashedName& name : visit.first) {
                const ZELServiceInfo* service = ZELServiceData::Get().Find(name.GetName());
                if (service && service->itemSequence.Find(num::HashedName(wanted))) asked += visit.second;
            }
        }
        complete = events->IsCompleted();
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }

    // One day from the map to its end; the till is clicked every tillGap frames while anyone
    // waits to pay (0: only when the stylist stands idle and the payer stands at the till).
    void PlayDay(const std::string& stage, int tillGap, LaterDay& day)
    {
        day = {};
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(stage));
        std::set<uint32_t> washed;
        std::map<uint32_t, int> withoutOrder;
        int lastTill = 0;
        std::string failure;
        const bool finished = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                PassProgressAndShop();
                if (!level->IsInPlayMode()) return level->AreModesFinished();
                if (FinishOpenMinigame()) return false;
                bool stepped = false;
                for (const auto& group : controller->GetCustomerGroups()) {
                    const uint32_t serial = group->GetSerial();
                    day.seen.insert(serial);
                    if (group->GetState() == kPaid) day.paid.insert(serial);
                    if (group->GetState() == kFailure) day.left.insert(serial);
                    if (group->GetState() == kPaid && group->GetLeader() && group->GetLeader()->GetCurrentAction() &&
                        group->GetLeader()->GetCurrentAction()->GetName() == num::HashedName("go_cashier"))
                        day.paidOnTheWay.insert(serial);
                    const hst::HSTProp* table = group->GetTableProp();
                    if (AtWash(table)) washed.insert(serial);
                    if (washed.count(serial) && AtTreatment(table) && !day.heartsAtTreatment.count(serial))
                        day.heartsAtTreatment[serial] = group->GetPatienceHearts();
                    if (tillGap > 0 && group->GetState() == kWaitingToPay && frames - lastTill > tillGap) {
                        lastTill = frames;
                        if (hst::HSTProp* till = OneProp("env1_cashier")) {
                            if (const auto point = PointOn(till)) ClickScreen(*point);
                        }
                    }
                    const hst::HSTCustomerLogicInfo* logic = group->GetLogic();
                    if (washed.count(serial) && logic && logic->Name == num::HashedName("waitlogic"))
                        day.waitedAfterWash.insert(serial);
                    // Her patience runs while she waits for the player: she must say what for.
                    const hst::HSTBubble* bubble = group->GetOrderBubble();
                    const bool asks = bubble && (bubble->IsOrderMode() || bubble->IsPaymentMode()) &&
                                      bubble->GetState() != hst::HSTBubble::kStateClosing;
                    if (table && group->IsAnyMemberWaiting() && !asks) {
                        if (++withoutOrder[serial] == 60) {
                            day.unasked.push_back("#" + std::to_string(serial) + " at " + table->GetData() + " in " +
                                                  group->GetState().GetName() + " with " +
                                                  std::to_string(group->GetPatienceHearts()) + " hearts");
                        }
                    } else {
                        withoutOrder[serial] = 0;
                    }
                    stepped = stepped || SteamFor(*group);
                }
                if (!stepped) failure = PlayerStep();
                return level->AreModesFinished();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << stage << ": " << failure;
        ASSERT_TRUE(finished) << stage << " did not end; mode " << ModeName() << ", groups:" << GroupStates();
        day.served = controller->GetGroupsServed();
        day.lost = controller->GetGroupsLost();
        day.entered = controller->GetGroupsEntered();
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }
};

// Days 4 and 5 played by the quick player over a few seeds, each with the event not yet done: once
// she has served the event's goal, the event is complete in the level and in the profile the end
// card reads, not "Event missed"; short of it, it is not. The goal counts the item the orders
// name, the better shampoo as well once its shelf stands in the salon. On every seed the clients
// who came asked for the event's service at least as often as the goal: a player who serves
// everyone completes it whatever the draw. The quick player herself reaches it on all seeds but
// two (a salon turns clients away while its stations and sofa are full).
TEST_F(ZELLaterDaysTest, EachLateDaysEventIsCompleteOnTheCardOnceItsGoalIsReached)
{
    ASSERT_NO_FATAL_FAILURE(NewProfile(0));
    struct Case {
        const char* stage;
        const char* event;
        const char* upgrade;
        int32_t reachedAtLeast;
    };
    const std::vector<uint32_t> seeds = {1, 2, 3, 4, 5, 6, kDemoSeed};
    const auto all = static_cast<int32_t>(seeds.size());
    for (const Case c : {Case{"STAGE_4", "rush_hour", "", all - 2}, Case{"STAGE_4", "rush_hour", "shampoo_plus", all - 2},
                         Case{"STAGE_5", "full_house", "", all - 2}}) {
        int32_t reached = 0;
        for (const uint32_t seed : seeds) {
            SCOPED_TRACE(std::string(c.stage) + " " + c.upgrade + " seed " + std::to_string(seed));
            // Each play starts with the event never completed; the shampoo upgrade, once owned, stays.
            hst::HSTSaveData::Instance().SetKeyword(std::string(c.event) + "_complete", 0);
            ASSERT_FALSE(profile->IsLevelComplete(c.event));
            if (*c.upgrade) profile->AddUpgrade(c.upgrade);
            int32_t served = 0;
            int32_t asked = 0;
            int32_t goal = 0;
            bool complete = false;
            ASSERT_NO_FATAL_FAILURE(PlayEventDay(c.stage, seed, served, asked, goal, complete));
            ASSERT_GT(goal, 0);
            std::cout << c.stage << c.upgrade << " seed " << seed << ": asked " << asked << ", served " << served
                      << " of " << goal << "\n";
            EXPECT_GE(asked, goal) << "the day's clients asked for the event's service " << asked << " times";
            reached += served >= goal ? 1 : 0;
            EXPECT_EQ(complete, served >= goal) << served << " of " << goal;
            EXPECT_EQ(profile->IsLevelComplete(c.event), served >= goal) << served << " of " << goal;
        }
        EXPECT_GE(reached, c.reachedAtLeast) << c.stage << c.upgrade << ": the goal reached in " << reached << " of "
                                             << all << " days";
    }
}

// The card's two counts are the clients who paid and the clients who walked out, with either
// habit at the till; nobody who had her wash comes to her treatment nearly out of patience; and
// every client the player keeps waiting shows her order, also one who waited for a taken station
// after her wash. A client the till pays on her way to it leaves from there.
TEST_F(ZELLaterDaysTest, TheCardCountsWhoPaidAndWhoLeftAndAWashedClientComesToHerTreatmentWithPatience)
{
    ASSERT_NO_FATAL_FAILURE(NewProfile(0));
    struct Case {
        const char* stage;
        int tillGap;
    };
    int32_t movedOn = 0;
    int32_t waitedAfterWash = 0;
    for (const Case c : {Case{"STAGE_5", 0}, Case{"STAGE_4", 20}}) {
        SCOPED_TRACE(std::string(c.stage) + " till every " + std::to_string(c.tillGap));
        LaterDay day;
        ASSERT_NO_FATAL_FAILURE(PlayDay(c.stage, c.tillGap, day));
        EXPECT_EQ(day.entered, static_cast<int32_t>(day.seen.size()));
        EXPECT_EQ(day.served, static_cast<int32_t>(day.paid.size()));
        EXPECT_EQ(day.lost, static_cast<int32_t>(day.left.size()));
        EXPECT_GT(day.served, 0);
        waitedAfterWash += static_cast<int32_t>(day.waitedAfterWash.size());
        EXPECT_TRUE(day.unasked.empty()) << "waiting with no bubble: " << ::testing::PrintToString(day.unasked);
        EXPECT_TRUE(day.paidOnTheWay.empty())
            << "paid, still going to the till: " << ::testing::PrintToString(day.paidOnTheWay);
        for (const auto& [serial, hearts] : day.heartsAtTreatment) {
            ++movedOn;
            EXPECT_GE(hearts, 3) << "client #" << serial << " came from her wash to her treatment with " << hearts
                                 << " hearts";
        }
    }
    EXPECT_GT(movedOn, 0) << "no client went on from her wash to a treatment";
    EXPECT_GT(waitedAfterWash, 0) << "no client waited for a taken treatment station after her wash";
}

// The shoe rack's offer on day 3, bought: the shop's bank drops by the price at once, and the
// save read back holds the balance and the upgrade.
TEST_F(ZELLaterDaysTest, ABuyInTheDayThreeShopShowsInItsBankAndStaysInTheSave)
{
    ASSERT_NO_FATAL_FAILURE(NewProfile(800));
    num::SeedRand15(kDemoSeed);
    num::ResetRandomForTests(kDemoSeed);
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_3"));
    ZELUpgradeSelectMode* shop = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
        if (shop && !shop->IsBusy()) {
            shop->OnTipClosed();
            shop->OnTipClosed();
        }
        return shop && !shop->IsBusy() && !shop->GetPaidCandidates().empty();
    }, 600));
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(ZELUpgradeSelectMode::kShopPanel);
    ASSERT_NE(panel, nullptr);
    ui::UIWidget* bank = panel->FindChild("shopping_money_txt");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetText(), "800");

    hst::HSTObj* rack = nullptr;
    for (hst::HSTObj* obj : shop->GetPaidCandidates()) {
        if (obj->GetData() == "shoe_rack") rack = obj;
    }
    ASSERT_NE(rack, nullptr) << "the shoe rack carries no price tag";
    // The test HUD's offer card buys as soon as it opens, as a press on its Buy does.
    ASSERT_TRUE(shop->OnObjectClick(rack, rack->GetPosition()));
    EXPECT_TRUE(profile->HasUpgrade("faster_shoes"));
    EXPECT_EQ(profile->GetMoney(), 500);
    EXPECT_EQ(bank->GetText(), "500") << "the shop's bank still shows the money before the buy";

    // The save on disk, read back, holds the buy.
    application->GetGameRMS()->Load();
    const hst::HSTProfile* reread = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetMoney(), 500);
    EXPECT_TRUE(reread->HasUpgrade("faster_shoes"));
}

// Faster shoes bought in the day-3 shop: from play's start the stylist walks at her record's
// speed times the shoes' factor, once, also when the day is tried again and on the next day.
// The play start and her arrival with it each gave her the factor, and she walked the square of it.
TEST_F(ZELLaterDaysTest, FasterShoesSpeedTheStylistByTheirFactorOnceOnEveryStart)
{
    ASSERT_NO_FATAL_FAILURE(NewProfile(800));
    hst::HSTActorData::Instance().Load();
    hst::HSTUpgradeEffectData::Instance().Load();
    const hst::HSTActorInfo* record = hst::HSTActorData::Instance().Find(std::string("self"));
    const hst::HSTUpgradeEffectInfo* shoes = hst::HSTUpgradeEffectData::Instance().Find(std::string("walk_faster1"));
    ASSERT_TRUE(record && shoes);
    const hst::HSTUpgradeSystem::Expression how = hst::HSTUpgradeSystem::ParseEffectExpression(shoes->AffectsHow, false);
    ASSERT_EQ(how.operation, hst::HSTUpgradeSystem::Operation::kMultiply);
    const float expected = record->WalkSpeed * std::stof(how.operand);
    ASSERT_NE(expected, record->WalkSpeed);

    // Through the day's shop (buying the shoes when asked) to a second into play.
    const auto toPlay = [&](bool buyShoes) {
        bool played = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode())) {
                    while (shop->IsBusy()) shop->OnTipClosed();
                    if (shop->IsDone() || played) return false;
                    for (hst::HSTObj* obj : shop->GetPaidCandidates()) {
                        if (buyShoes && obj->GetData() == "shoe_rack") shop->OnObjectClick(obj, obj->GetPosition());
                    }
                    shop->OnPlayButton();
                    played = true;
                    return false;
                }
                return level->IsInPlayMode();
            },
            60 * 30))
            << "mode " << ModeName();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    };
    const auto stylistSpeed = [&] {
        const hst::HSTActor* self = level->GetActor(num::HashedName("self"), false);
        return self ? self->GetInfo().WalkSpeed : 0.0f;
    };

    num::SeedRand15(kDemoSeed);
    num::ResetRandomForTests(kDemoSeed);
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_3"));
    ASSERT_NO_FATAL_FAILURE(toPlay(true));
    ASSERT_TRUE(profile->HasUpgrade("faster_shoes"));
    EXPECT_FLOAT_EQ(stylistSpeed(), expected) << "day 3";

    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE("tried again " + std::to_string(again) + " times");
        level->RequestRestart();
        ASSERT_TRUE(Frame());
        ASSERT_FALSE(level->IsInPlayMode()) << "the day did not start again";
        ASSERT_NO_FATAL_FAILURE(toPlay(false));
        EXPECT_FLOAT_EQ(stylistSpeed(), expected);
    }

    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_4"));
    ASSERT_NO_FATAL_FAILURE(toPlay(false));
    EXPECT_FLOAT_EQ(stylistSpeed(), expected) << "day 4";
}

// The day's last client waits at the till as the salon closes; the till is clicked in that frame
// and she pays after closing. Her coins reach the score before the day's end is decided: the
// card, the saved best and the served count hold her payment. All day, the floating texts stay
// inside the salon's picture.
TEST_F(ZELLaterDaysTest, TheLastClientPaidAtClosingCountsInTheScoreTheCardAndTheSave)
{
    ASSERT_NO_FATAL_FAILURE(NewProfile(0));
    struct Case {
        const char* what;
        // The till is clicked once she stands in line, else as soon as she is to pay.
        bool inLine;
    };
    for (const Case c : {Case{"she stands at the till", true}, Case{"she still walks to the till", false}}) {
        SCOPED_TRACE(c.what);
        // A profile each, for a saved best of this play alone.
        ASSERT_TRUE(application->GetGameRMS()->AddProfile(c.inLine ? "InLine" : "Walking", "", ""));
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetHighestStageUnlocked(5);
        ASSERT_NO_FATAL_FAILURE(PlayLastPayment(c.inLine));
    }
}

} // namespace
