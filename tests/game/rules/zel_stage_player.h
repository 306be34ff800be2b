// The scripted player of level 1: the whole application headless on the road's fixture with
// seeded randoms and the clock stepped a frame at a time, and a player who only clicks, at a
// prop's point on the screen through the level's press and release. She fetches what a seated
// client asks for from the shelves (the supply cart when a shelf is empty), serves it at the
// client's chair, takes the payments at the register, wipes the chairs and, after the day, closes
// the progress screen. What a play leaves behind is gathered in a DemoResult; the demo stage test
// and the rules test read it.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include "core/random.h"
#include "app/game_rms.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_game_ui.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "game/minigames/zel_minigame.h"
#include "game/screens/zel_game_state.h"
#include "gameflow/screens/achievements.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_map_waypoint.h"
#include "hst/data/hst_profile.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_prop_menu_mode.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_upgrade_mode.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "ui/ui_manager.h"
#include "../../hst/interface/hst_answering_game_ui.h"
#include "../screens/zel_road_fixture.h"

namespace zeltest {

inline constexpr const char* kDemoStage = "STAGE_1";
inline constexpr uint32_t kDemoSeed = 23;
// The stage's two minutes, the clients still inside after closing and the end screen, in
// frames of the fixture's 1/30 s.
inline constexpr int kStageFrames = 6 * 60 * 30;

// What a run leaves behind; two runs with the same seeds leave the same.
struct DemoResult {
    int32_t score = 0;
    int32_t entered = 0;
    int32_t served = 0;
    int32_t lost = 0;
    int32_t stars = 0;
    bool eventComplete = false;
    // The event's progress each time it moved.
    std::vector<int32_t> eventSteps;
    // Items the clients took, by name.
    std::map<std::string, int32_t> itemsServed;
    int32_t starCash = 0;
    int32_t money = 0;
    int32_t recordScore = 0;
    int32_t recordServed = 0;
    int32_t recordLost = 0;
    bool passed = false;
    // The first client's patience of a full wait.
    float waitCycle = 0.0f;
    // The chairs the clients sat in, by record name, one entry per name.
    std::vector<std::string> seats;
    // The level's modes in the order they ran.
    std::vector<std::string> modes;
    // The stylist waved as play began (the event's opening action), and greeted in a bubble.
    bool waved = false;
    bool greeted = false;
    // What each tip the player closed pointed at, in order (none where tips cannot open), and
    // whether any tip was raised.
    std::vector<std::string> tipTargets;
    bool tipRaised = false;
    // The salon's own rules ran the stage: its controller and every group.
    bool salonRules = false;
    // Each group's road: the group states it passed through, in capitals, in the order the
    // groups came.
    std::vector<std::vector<std::string>> roads;
    // Each group's orders in the order it made them, and whether it waited on the sofa.
    std::vector<std::vector<std::string>> orders;
    std::vector<bool> waited;
    // The most items each group asked for at once.
    std::vector<size_t> largestOrder;
    // What the controller counted for the achievements at the register and at the end.
    int32_t registerUses = 0;
    int32_t highestLevel = 0;
    bool allClean = false;
    // The progress screen came up after the day, and what the profile holds of the shampoo
    // group afterwards: its counted uses and its two levels' keywords.
    bool progressShown = false;
    int32_t shampooUses = 0;
    int32_t shampooLevel1 = 0;
    int32_t shampooLevel2 = 0;

    bool operator==(const DemoResult&) const = default;
};

inline void PrintTo(const DemoResult& r, std::ostream* os)
{
    *os << "{score " << r.score << ", entered " << r.entered << ", served " << r.served << ", lost " << r.lost
        << ", stars " << r.stars << ", event " << (r.eventComplete ? "complete" : "open") << " steps "
        << testing::PrintToString(r.eventSteps) << ", items " << testing::PrintToString(r.itemsServed)
        << ", star cash " << r.starCash << ", money " << r.money << ", record " << r.recordScore << "/"
        << r.recordServed << "/" << r.recordLost << (r.passed ? " passed" : " not passed") << ", wait "
        << r.waitCycle << ", seats " << testing::PrintToString(r.seats) << ", modes "
        << testing::PrintToString(r.modes) << ", greeted " << r.greeted << ", tips "
        << testing::PrintToString(r.tipTargets) << ", salon rules " << r.salonRules << ", roads "
        << testing::PrintToString(r.roads) << ", orders " << testing::PrintToString(r.orders) << ", waited "
        << testing::PrintToString(r.waited) << ", register " << r.registerUses << ", highest " << r.highestLevel
        << (r.allClean ? ", all clean" : "") << (r.progressShown ? ", progress shown" : "") << ", shampoo "
        << r.shampooUses << " uses, levels " << r.shampooLevel1 << "/" << r.shampooLevel2 << "}";
}

// The HUD with an upgrade screen that stays open until the test closes it; the item screen
// buys at once, as the answering HUD does.
class HeldUpgradeHud : public hsttest::AnsweringGameUI<ZELGameUI> {
public:
    using AnsweringGameUI::AnsweringGameUI;
    void ShowUpgradeUI(hst::HSTLevelMode*, const Delegate& onClose) override
    {
        upgradeUIShown = true;
        close = onClose;
    }
    void ShowUpgradeItemUI(const hst::HSTUpgradeInfo* upgrade, hst::HSTLevelMode* owner,
                           const Delegate& onBuy) override
    {
        ++itemScreens;
        AnsweringGameUI::ShowUpgradeItemUI(upgrade, owner, onBuy);
    }

    Delegate close;
    int32_t itemScreens = 0;
};

class HeldUpgradeConfig : public ZELConfig {
public:
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override
    {
        hud = new HeldUpgradeHud(level);
        return hud;
    }
    // The HUD of the last level made; the level owns it.
    HeldUpgradeHud* hud = nullptr;
};

class ZELStagePlayerTest : public ZELRoadTest {
protected:
    // The rules are under test, not the pixels.
    void SetUp() override
    {
        ZELRoadTest::SetUp();
        recordOnly = true;
    }
    void TearDown() override
    {
        ZELRoadTest::TearDown();
        if (installed) hst::HSTConfig::SetInstance(installed);
    }

    // The application on its menu, with the stage table read from this data root.
    void Start()
    {
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        hst::HSTStageData::Instance().Load();
        ASSERT_NE(hst::HSTStageData::Instance().Find(std::string(kDemoStage)), nullptr);
        ReadGameTables();
    }
    // The application on its menu at this window, on a new profile that has every day open and
    // shows no hints.
    void StartWithOpenProfile(const std::string& window, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(window));
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        hst::HSTStageData::Instance().Load();
        ASSERT_NO_FATAL_FAILURE(ReadGameTables());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile(name, "", ""));
        application->GetGameRMS()->SetHints(false);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetHighestStageUnlocked(5);
    }
    // The game's tables are built by their first user, which may have been a test with
    // tables of its own; the demo's are read again, and the game state is found.
    void ReadGameTables()
    {
        hst::HSTUpgradeData::Instance().Load();
        ZELServiceData::Get().Load();
        ZELHairColorData::Get().Load();
        ZELUpgradeProgressData::Get().Load();
        game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
        ASSERT_NE(game, nullptr);
    }
    // From now on levels get the HUD whose upgrade screen waits.
    void InstallHeldUpgradeHud()
    {
        hst::HSTConfig::SetInstance(&heldConfig);
    }

    // The game state on that stage, with its level and controller.
    void EnterStage(const std::string& stage)
    {
        game->SetPendingStage(stage);
        Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
        level = game->GetLevel();
        ASSERT_NE(level, nullptr);
        controller = level->GetController();
        ASSERT_NE(controller, nullptr);
    }

    // One whole play of the demo stage in a fresh profile, from the menu (or the map) to the map.
    void PlayStage(const std::string& profileName, bool buyChairs, DemoResult& result)
    {
        ASSERT_TRUE(application->GetGameRMS()->AddProfile(profileName, "", ""));
        // Tips follow the player's setting; a new player sees them.
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(profile->GetName(), profileName);
        if (buyChairs) profile->SetMoney(kChairsCost);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        servedNeeds.clear();
        roadOf.clear();
        result = {};
        auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
        ASSERT_NE(achievements, nullptr);
        const int32_t registerBefore = achievements->GetCounter("register_used");
        ASSERT_NO_FATAL_FAILURE(EnterStage(kDemoStage));
        ASSERT_NE(level->GetEventManager(), nullptr);

        bool chairsBought = false;
        bool closingSeen = false;
        bool playSeeded = false;
        std::string failure;
        const bool finished = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                const hst::HSTLevelMode* mode = level->GetCurrentMode();
                if (mode && (result.modes.empty() || result.modes.back() != mode->GetName()))
                    result.modes.push_back(mode->GetName());
                const int32_t progress = level->GetEventManager()->GetProgress();
                if (progress != (result.eventSteps.empty() ? 0 : result.eventSteps.back()))
                    result.eventSteps.push_back(progress);
                if (buyChairs && !chairsBought && mode && mode->GetName() == hst::HSTUpgradeMode::kName &&
                    heldConfig.hud && heldConfig.hud->close) {
                    failure = BuyChairs();
                    chairsBought = true;
                }
                if (ContinueProgressScreen(*level)) result.progressShown = true;
                // Seeded again as play begins: the menu's frames before draw from the same
                // randoms, and not always as many.
                if (level->IsInPlayMode() && !playSeeded) {
                    playSeeded = true;
                    num::SeedRand15(kDemoSeed);
                    num::ResetRandomForTests(kDemoSeed);
                }
                if (level->IsInPlayMode()) {
                    if (const hst::HSTActor* self = level->GetActor(num::HashedName("self"), false)) {
                        result.waved = result.waved || self->GetCurrentAnimation().GetName().find("wave") != std::string::npos;
                        result.greeted = result.greeted || self->GetDialogBubble() != nullptr;
                    }
                    closingSeen = closingSeen || controller->IsSpawningStopped();
                    WatchGroups(result);
                    failure = PlayerStep(&result);
                }
                return level->AreModesFinished();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(finished) << "the stage did not end; mode " << ModeName() << ", groups:" << GroupStates();
        if (buyChairs) {
            ASSERT_TRUE(chairsBought) << "the upgrade mode never waited for its screen";
        }
        EXPECT_TRUE(closingSeen) << "play ended without closing time";

        result.tipRaised = level->GetTipPopup() != nullptr;
        result.salonRules = result.salonRules && dynamic_cast<ZELController*>(controller) != nullptr;
        result.registerUses = achievements->GetCounter("register_used") - registerBefore;
        result.highestLevel = achievements->GetCounter("highest_level");
        result.allClean = achievements->HasKeyword("end_level_all_clean");
        result.score = controller->GetScore();
        result.entered = controller->GetGroupsEntered();
        result.served = controller->GetGroupsServed();
        result.lost = controller->GetGroupsLost();
        for (int32_t n = 1; n <= 5; ++n) {
            if (result.score >= level->GetStarGoal(n)) result.stars = n;
        }
        result.eventComplete = level->GetEventManager()->IsCompleted();
        result.starCash = controller->GetStarCashEarned();
        result.money = profile->GetMoney();
        int32_t difficulty = 0;
        result.recordScore = profile->GetLevelRecord(kDemoStage, result.recordServed, result.recordLost, difficulty);
        result.passed = profile->IsLevelPassed(kDemoStage);
        const hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        result.shampooUses = save.GetKeyword("shampoo_usec");
        result.shampooLevel1 = save.GetKeyword("shampoo_level_1");
        result.shampooLevel2 = save.GetKeyword("shampoo_level_2");
        std::sort(result.seats.begin(), result.seats.end());
        result.seats.erase(std::unique(result.seats.begin(), result.seats.end()), result.seats.end());

        // The level asks for the map once it is over, and goes with the game state.
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        EXPECT_EQ(game->GetLevel(), nullptr);
        EXPECT_EQ(hst::HSTLevel::GetCurrent(), nullptr);
        level = nullptr;
        controller = nullptr;
    }

    // In the waiting upgrade mode: a click on a chair opens its upgrade, whose screen buys it;
    // then the upgrade screen closes. Empty when all went as it should.
    std::string BuyChairs()
    {
        std::vector<hst::HSTProp*> chairs;
        level->FindProps(num::HashedName("chair"), chairs);
        if (chairs.size() != 2) return "the salon has " + std::to_string(chairs.size()) + " chairs, not 2";
        for (const hst::HSTProp* chair : chairs) {
            if (!chair->IsTagged()) return "the upgrade mode left a chair unmarked";
        }
        const int32_t before = profile->GetMoney();
        if (!ClickProp(chairs.front())) return "no point on the screen picks the marked chair";
        if (heldConfig.hud->itemScreens != 1) return "the chair's click opened no upgrade screen";
        if (!profile->HasUpgrade("deluxe_chairs")) return "the profile does not own deluxe_chairs";
        if (before - profile->GetMoney() != kChairsCost)
            return "the chairs cost " + std::to_string(before - profile->GetMoney()) + ", not 100";
        chairs.clear();
        level->FindProps(num::HashedName("chair_deluxe"), chairs);
        if (chairs.size() != 2) return "after buying " + std::to_string(chairs.size()) + " deluxe chairs, not 2";
        chairs.clear();
        level->FindProps(num::HashedName("chair"), chairs);
        if (!chairs.empty()) return "a plain chair is still in the salon";
        const hst::HSTGameUI::Delegate close = heldConfig.hud->close;
        heldConfig.hud->close.Clear();
        close(0, nullptr);
        return {};
    }

    // ---- Around the play ----

    // The progress card goes on and the shop is left by its Play button, as a player passes them.
    void PassProgressAndShop()
    {
        ContinueProgressScreen(*level);
        if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
            shop && frames % 30 == 0 && !shop->IsBusy() && !shop->IsSelectionOpen()) {
            shop->OnPlayButton();
        }
    }

    // The day opens on the shop: past its tips the player goes straight to play, letting it slide
    // in first and out after Play. True while the shop is up.
    bool SkipShop(int& shopSince)
    {
        constexpr int kShopPatience = 60;
        auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
        if (!shop) return false;
        if (shopSince < 0) shopSince = frames;
        if ((frames - shopSince) % kShopPatience == kShopPatience - 1) {
            shop->OnTipClosed();
            shop->OnTipClosed();
            shop->OnPlayButton();
        }
        return true;
    }

    // Frames until the day is in play, its opening shop passed as SkipShop passes it.
    bool RunUntilInPlay(int maxFrames)
    {
        int shopSince = -1;
        return RunUntil([&] { return !SkipShop(shopSince) && level->IsInPlayMode(); }, maxFrames);
    }

    // A mini-game that opened is won at once; true while one is open.
    bool FinishOpenMinigame()
    {
        const auto* salon = dynamic_cast<const ZELLevel*>(level);
        if (!salon || !salon->GetMinigame() || !salon->GetMinigame()->IsActive()) return false;
        if (salon->GetMinigame()->IsPlaying() && !salon->GetMinigame()->IsFinished()) salon->GetMinigame()->Finish();
        return true;
    }

    // ---- The scripted player ----

    // A waiting client served otherwise than by fetching her items (true, with the step's
    // failure or empty, when this took the frame's decision).
    virtual bool ServeOwnWay(hst::HSTCustomerGroup&, std::string&) { return false; }

    // One decision a frame, and only while the stylist has nothing to do: a click she takes
    // while busy waits in her queue. Empty unless the player cannot go on.
    std::string PlayerStep(DemoResult* result = nullptr)
    {
        // A tip holds the salon until the player clicks its OK.
        if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
            if (result) result->tipTargets.push_back(tip->GetTarget() ? tip->GetTarget()->GetData() : std::string());
            ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return tip->IsOpen() ? "the tip's OK did not close it" : std::string();
        }
        // The staff come with play's first frame.
        const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
        if (!stylist) return "the stylist is not in the salon";
        if (stylist->GetCurrentAction() || !stylist->GetQueue().empty()) return {};
        for (const auto& group : controller->GetCustomerGroups()) {
            const hst::HSTActor* leader = group->GetLeader();
            if (group->GetState() == num::HashedName("WAITING_TO_PAY") && leader && leader->GetCurrentAction() &&
                leader->GetCurrentAction()->GetName() == num::HashedName("paying")) {
                return Click("env1_cashier");
            }
        }
        for (const auto& group : controller->GetCustomerGroups()) {
            if (group->IsTakeout() || group->GetState() != num::HashedName("WAITING") || group->GetNeeds().empty() ||
                OnTheSofa(*group))
                continue;
            if (std::string step; ServeOwnWay(*group, step)) return step;
            const std::string missing = MissingItem(*group);
            if (missing.empty()) {
                return ClickStation(*group);
            }
            if (controller->IsInventoryFull()) continue;
            // The prop that hands the item out, whichever product stands there; an empty shelf
            // sends her to the supply cart first.
            std::vector<hst::HSTProp*> granting;
            level->FindPropsGrantingItem(num::HashedName(missing), granting);
            if (granting.empty()) return "client " + Describe(*group) + " asks for " + missing + ", which nothing gives";
            hst::HSTProp* source = granting.front();
            if (source->GetLogic() && source->GetLogic()->GetName() == num::HashedName("refillable_pickup") &&
                source->GetLogic()->GetValue() <= 0) {
                return Click("env1_supply_cart");
            }
            return ClickProp(source) ? std::string() : "no point on the screen picks the " + source->GetData();
        }
        for (const auto& tables : controller->GetTableGroups()) {
            if (tables->table && !tables->inUse && tables->table->GetState() == num::HashedName("dirty")) {
                return ClickProp(tables->table) ? std::string() : "no point picks a dirty table";
            }
        }
        return {};
    }

    // A click on the group's station, or on a member where she sits over it (a click on a
    // seated client is one on her station). A panel passing over the whole station (the event
    // card sliding by) only delays the click.
    std::string ClickStation(hst::HSTCustomerGroup& group)
    {
        hst::HSTProp* table = group.GetTableProp();
        if (!table) return "client " + Describe(group) + " waits without a table";
        math::Vec2 lo;
        math::Vec2 hi;
        table->GetBubbleAnchorBounds(lo, hi);
        constexpr int kSteps = 8;
        bool underPanel = false;
        for (int iy = kSteps - 1; iy > 0; --iy) {
            for (int ix = 1; ix < kSteps; ++ix) {
                const math::Vec2 point(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / kSteps,
                                       lo.y + (hi.y - lo.y) * static_cast<float>(iy) / kSteps);
                const hst::HSTObj* picked = level->GetObjectAt(point);
                const bool member = std::any_of(group.GetMembers().begin(), group.GetMembers().end(),
                                                [&](const auto& entry) { return entry.actor == picked; });
                if (picked != table && !member) continue;
                if (ui::UIManager::Instance().IsMouseOverUI(point)) {
                    underPanel = true;
                    continue;
                }
                ClickScreen(point);
                return {};
            }
        }
        return underPanel ? std::string() : "no point picks the station of " + Describe(group) + " or the client";
    }

    // A group on the waiting sofa is served only once it has a wash chair.
    static bool OnTheSofa(const hst::HSTCustomerGroup& group)
    {
        const hst::HSTProp* table = group.GetTableProp();
        return table && num::HashedName(table->GetData()) == num::HashedName("env1_sofa_table");
    }

    // The first item the group needs beyond what the inventory holds for it; empty for none.
    std::string MissingItem(const hst::HSTCustomerGroup& group) const
    {
        std::vector<std::string> held;
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot) {
            const std::string& name = controller->GetInventorySlotName(slot);
            if (!name.empty()) held.push_back(name);
        }
        for (const std::string& need : group.GetNeeds()) {
            const auto found = std::find(held.begin(), held.end(), need);
            if (found == held.end()) return need;
            held.erase(found);
        }
        return {};
    }

    std::string Click(const char* name)
    {
        hst::HSTProp* prop = OneProp(name);
        if (!prop) return std::string("no single ") + name + " in the salon";
        return ClickProp(prop) ? std::string() : std::string("no point on the screen picks the ") + name;
    }
    // Presses and releases at a point where the level finds the prop; false when none does.
    bool ClickProp(hst::HSTProp* prop)
    {
        const std::optional<math::Vec2> point = PointOn(prop);
        if (!point) return false;
        ClickScreen(*point);
        return true;
    }
    // Where the player's clicks go: straight into the level; a test that drives the whole
    // application through its input pushes events instead.
    virtual void ClickScreen(const math::Vec2& point) { game->ClickAt(point); }
    // A screen point inside the prop's drawn bounds where the level picks the prop and no panel
    // lies over it (or any such point, panels or not).
    std::optional<math::Vec2> PointOn(hst::HSTProp* prop, bool evenUnderPanels = false) const
    {
        math::Vec2 lo;
        math::Vec2 hi;
        prop->GetBubbleAnchorBounds(lo, hi);
        constexpr int kSteps = 8;
        for (int iy = kSteps - 1; iy > 0; --iy) {
            for (int ix = 1; ix < kSteps; ++ix) {
                const math::Vec2 point(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / kSteps,
                                       lo.y + (hi.y - lo.y) * static_cast<float>(iy) / kSteps);
                // A panel over the point (the event card sliding by) would take the click.
                if (level->GetObjectAt(point) == prop &&
                    (evenUnderPanels || !ui::UIManager::Instance().IsMouseOverUI(point)))
                    return point;
            }
        }
        return std::nullopt;
    }
    hst::HSTProp* OneProp(const char* name) const
    {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Counts what each client takes (its needs shrink) and notes the chairs and patience.
    void WatchGroups(DemoResult& result)
    {
        if (roadOf.empty() && result.roads.empty()) result.salonRules = true;
        for (const auto& group : controller->GetCustomerGroups()) {
            auto [road, isNew] = roadOf.try_emplace(group->GetSerial(), result.roads.size());
            if (isNew) {
                result.roads.emplace_back();
                result.orders.emplace_back();
                result.waited.push_back(false);
                result.largestOrder.push_back(0);
                result.salonRules = result.salonRules && dynamic_cast<const ZELCustomerGroup*>(group.get());
            }
            std::string state = group->GetState().GetName();
            std::transform(state.begin(), state.end(), state.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            std::vector<std::string>& passed = result.roads[road->second];
            if (passed.empty() || passed.back() != state) passed.push_back(state);
            std::vector<std::string>& orders = result.orders[road->second];
            for (const std::string& need : group->GetNeeds()) {
                if (orders.empty() || orders.back() != need) orders.push_back(need);
            }
            if (OnTheSofa(*group)) result.waited[road->second] = true;
            result.largestOrder[road->second] = std::max(result.largestOrder[road->second], group->GetNeeds().size());
            auto [at, added] = servedNeeds.try_emplace(group->GetSerial(), group->GetNeeds());
            if (added) {
                if (result.waitCycle == 0.0f) result.waitCycle = group->GetInfo().WaitCycle;
                continue;
            }
            std::vector<std::string>& before = at->second;
            for (const std::string& need : group->GetNeeds()) {
                const auto kept = std::find(before.begin(), before.end(), need);
                if (kept != before.end()) before.erase(kept);
            }
            for (const std::string& taken : before) ++result.itemsServed[taken];
            before = group->GetNeeds();
            // The chairs served at; the sofa is counted in waited.
            if (const hst::HSTProp* seat = group->GetSeatProp(); seat && seat->GetInfo() && !OnTheSofa(*group))
                result.seats.push_back(seat->GetInfo()->Name.GetName());
        }
    }

    static std::string Describe(const hst::HSTCustomerGroup& group)
    {
        std::string needs;
        for (const std::string& need : group.GetNeeds()) needs += (needs.empty() ? "" : " ") + need;
        return "#" + std::to_string(group.GetSerial()) + " (" + group.GetState().GetName() + ", needs [" + needs + "])";
    }
    std::string GroupStates() const
    {
        std::string out;
        if (!controller) return out;
        for (const auto& group : controller->GetCustomerGroups()) out += " " + Describe(*group);
        return out;
    }
    std::string ModeName() const
    {
        const hst::HSTLevelMode* mode = level ? level->GetCurrentMode() : nullptr;
        return mode ? mode->GetName() : std::string("none");
    }

    static constexpr int32_t kChairsCost = 100;

    ZELGameState* game = nullptr;
    hst::HSTLevel* level = nullptr;
    hst::HSTController* controller = nullptr;
    hst::HSTProfile* profile = nullptr;
    // Each group's needs as last seen, by serial.
    std::map<uint32_t, std::vector<std::string>> servedNeeds;
    // Each group's place in the result's roads, by serial.
    std::map<uint32_t, size_t> roadOf;
    HeldUpgradeConfig heldConfig;
    hst::HSTConfig* installed = nullptr;
};

} // namespace zeltest
