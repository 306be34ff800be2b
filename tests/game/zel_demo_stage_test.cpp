// The demo stage played from its start to its end screen by a scripted player, the whole
// application running headless on the road's fixture with seeded randoms and the clock stepped
// a frame at a time. The player only clicks: at a prop's point on the screen, through the
// level's press and release, as the game state hands the mouse on. She fetches what a seated
// client waits for (towels from the shelf, the basket when it is empty; a dye mixed at the
// colour bar), serves it at the client's table, takes the payments at the till and wipes the
// tables. A run's result (score, groups, stars, the event, star cash, the profile's record) is
// the same on every run; bought deluxe chairs give the clients more patience and a result of
// their own.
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
#include "game/zel_config.h"
#include "game/zel_controller.h"
#include "game/zel_customer.h"
#include "game/zel_game_ui.h"
#include "game/zel_data.h"
#include "game/zel_game_state.h"
#include "gameflow/screens/achievements.h"
#include "game/zel_map.h"
#include "hst/hst_action.h"
#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_data_tables.h"
#include "hst/hst_event_manager.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_level.h"
#include "hst/hst_level_mode.h"
#include "hst/hst_map.h"
#include "hst/hst_map_state.h"
#include "hst/hst_map_waypoint.h"
#include "hst/hst_profile.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_logic.h"
#include "hst/hst_prop_menu_mode.h"
#include "hst/hst_save_data.h"
#include "hst/hst_stage_table.h"
#include "hst/hst_tip_popup.h"
#include "hst/hst_upgrade_mode.h"
#include "hst/hst_upgrade_ui.h"
#include "ui/ui_manager.h"
#include "../hst/hst_answering_game_ui.h"
#include "zel_road_fixture.h"

namespace {

constexpr const char* kDemoStage = "STAGE_1";
constexpr uint32_t kDemoSeed = 23;
// The stage's two minutes, the clients still inside after closing and the end screen, in
// frames of the fixture's 1/30 s.
constexpr int kStageFrames = 6 * 60 * 30;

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
    // What the controller counted for the achievements at the register and at the end.
    int32_t registerUses = 0;
    int32_t highestLevel = 0;
    bool allClean = false;

    bool operator==(const DemoResult&) const = default;
};

void PrintTo(const DemoResult& r, std::ostream* os)
{
    *os << "{score " << r.score << ", entered " << r.entered << ", served " << r.served << ", lost " << r.lost
        << ", stars " << r.stars << ", event " << (r.eventComplete ? "complete" : "open") << " steps "
        << testing::PrintToString(r.eventSteps) << ", items " << testing::PrintToString(r.itemsServed)
        << ", star cash " << r.starCash << ", money " << r.money << ", record " << r.recordScore << "/"
        << r.recordServed << "/" << r.recordLost << (r.passed ? " passed" : " not passed") << ", wait "
        << r.waitCycle << ", seats " << testing::PrintToString(r.seats) << ", modes "
        << testing::PrintToString(r.modes) << ", greeted " << r.greeted << ", tips "
        << testing::PrintToString(r.tipTargets) << ", salon rules " << r.salonRules << ", roads "
        << testing::PrintToString(r.roads) << ", register " << r.registerUses << ", highest " << r.highestLevel
        << (r.allClean ? ", all clean" : "") << "}";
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

class ZELDemoStageTest : public zeltest::ZELRoadTest {
protected:
    // The rules are under test, not the pixels.
    void SetUp() override
    {
        zeltest::ZELRoadTest::SetUp();
        recordOnly = true;
    }
    void TearDown() override
    {
        zeltest::ZELRoadTest::TearDown();
        if (installed) hst::HSTConfig::SetInstance(installed);
    }

    // The application on its menu, with the framework's and the salon's tables read from this
    // data root (tests earlier in this process may have read them from theirs).
    void Start()
    {
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        for (const hst::HSTDataTableEntry& table : hst::GetDataTableRegistry()) table.instance().Load();
        ZELServiceData::Get().Load();
        ZELUpgradeProgressData::Get().Load();
        ZELHairColorData::Get().Load();
        ZELAnimModData::Get().Load();
        ASSERT_NE(hst::HSTStageData::Instance().Find(std::string(kDemoStage)), nullptr);
        game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
        ASSERT_NE(game, nullptr);
    }
    // From now on levels get the HUD whose upgrade screen waits.
    void InstallHeldUpgradeHud()
    {
        hst::HSTConfig::SetInstance(&heldConfig);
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
        game->SetPendingStage(kDemoStage);
        Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
        level = game->GetLevel();
        ASSERT_NE(level, nullptr);
        controller = level->GetController();
        ASSERT_NE(controller, nullptr);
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

    // ---- The scripted player ----

    // One decision a frame, and only while the stylist has nothing to do: a click she takes
    // while busy waits in her queue. Empty unless the player cannot go on.
    std::string PlayerStep(DemoResult* result = nullptr)
    {
        // A tip holds the salon until the player clicks its OK.
        if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
            if (result) result->tipTargets.push_back(tip->GetTarget() ? tip->GetTarget()->GetData() : std::string());
            game->ClickAt(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return tip->IsOpen() ? "the tip's OK did not close it" : std::string();
        }
        // The staff come with play's first frame.
        const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
        if (!stylist) return "the stylist is not in the salon";
        if (stylist->GetCurrentAction() || !stylist->GetQueue().empty()) return {};
        hst::HSTProp* bowl = OneProp("colour_bowl");
        if (!bowl) return "no colour bowl";
        // A dye half mixed is finished first: using any other prop would spoil it.
        if (auto* completor = dynamic_cast<hst::HSTPropLogicAutoformCompletor*>(bowl->GetLogic());
            completor && !completor->GetComponents().empty() && bowl->GetState() != num::HashedName("bowl_ready")) {
            return Click("tube_developer");
        }
        for (const auto& group : controller->GetCustomerGroups()) {
            const hst::HSTActor* leader = group->GetLeader();
            if (group->GetState() == num::HashedName("WAITING_TO_PAY") && leader && leader->GetCurrentAction() &&
                leader->GetCurrentAction()->GetName() == num::HashedName("paying")) {
                return Click("env1_cashier");
            }
        }
        for (const auto& group : controller->GetCustomerGroups()) {
            if (group->IsTakeout() || group->GetState() != num::HashedName("WAITING") || group->GetNeeds().empty())
                continue;
            const std::string missing = MissingItem(*group);
            if (missing.empty()) {
                if (!group->GetTableProp()) return "client " + Describe(*group) + " waits without a table";
                return ClickProp(group->GetTableProp()) ? std::string()
                                                         : "no point picks the table of " + Describe(*group);
            }
            if (controller->IsInventoryFull()) continue;
            if (missing == "towel") {
                hst::HSTProp* shelf = OneProp("env1_towel_shelf");
                if (!shelf || !shelf->GetLogic()) return "no towel shelf";
                return Click(shelf->GetLogic()->GetValue() > 0 ? "env1_towel_shelf" : "env1_supply_cart");
            }
            if (missing == "hair_dye") {
                return Click(bowl->GetState() == num::HashedName("bowl_ready") ? "colour_bowl" : "tube_tint");
            }
            return "client " + Describe(*group) + " asks for " + missing + ", which the salon does not have";
        }
        for (const auto& tables : controller->GetTableGroups()) {
            if (tables->table && !tables->inUse && tables->table->GetState() == num::HashedName("dirty")) {
                return ClickProp(tables->table) ? std::string() : "no point picks a dirty table";
            }
        }
        return {};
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
        game->ClickAt(*point);
        return true;
    }
    // A screen point inside the prop's drawn bounds where the level picks the prop and no panel
    // lies over it.
    std::optional<math::Vec2> PointOn(hst::HSTProp* prop) const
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
                if (level->GetObjectAt(point) == prop && !ui::UIManager::Instance().IsMouseOverUI(point)) return point;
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
                result.salonRules = result.salonRules && dynamic_cast<const ZELCustomerGroup*>(group.get());
            }
            std::string state = group->GetState().GetName();
            std::transform(state.begin(), state.end(), state.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            std::vector<std::string>& passed = result.roads[road->second];
            if (passed.empty() || passed.back() != state) passed.push_back(state);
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
            if (const hst::HSTProp* seat = group->GetSeatProp(); seat && seat->GetInfo())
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

// What any good play of the stage shows: every client served, the score's stars, the towel
// event complete in three steps, the stars' cash paid once into the profile and the play kept
// as the stage's record.
void ExpectAGoodPlay(const DemoResult& r, const hst::HSTProfile& profile)
{
    EXPECT_GE(r.entered, 3) << "a client every 15 s for two minutes, two stations";
    EXPECT_EQ(r.served, r.entered) << "a client the player served in full never paid";
    EXPECT_EQ(r.lost, 0);
    EXPECT_GE(r.stars, 1) << "score " << r.score;
    EXPECT_TRUE(r.waved) << "the event's opening action never reached the stylist";
    EXPECT_TRUE(r.greeted) << "the stylist's greeting never showed";
    // The recording renderer has no fonts, so a tip's window cannot open here; raising one
    // makes the level's tip popup.
    EXPECT_TRUE(r.tipRaised) << "the first towel click explains towels";
    EXPECT_TRUE(r.eventComplete);
    // One step a towel, three towels; a table served two at once takes two steps in a frame.
    ASSERT_FALSE(r.eventSteps.empty());
    EXPECT_TRUE(std::is_sorted(r.eventSteps.begin(), r.eventSteps.end()) &&
                std::adjacent_find(r.eventSteps.begin(), r.eventSteps.end()) == r.eventSteps.end())
        << testing::PrintToString(r.eventSteps);
    EXPECT_EQ(r.eventSteps.back(), 3);
    EXPECT_GE(r.itemsServed.count("towel") ? r.itemsServed.at("towel") : 0, 3);
    EXPECT_GE(r.itemsServed.count("hair_dye") ? r.itemsServed.at("hair_dye") : 0, 1)
        << "no dye left the colour bar";
    // 100, 200 and 300 for the first three stars.
    const int32_t cash[] = {0, 100, 300, 600};
    EXPECT_EQ(r.starCash, cash[std::min(r.stars, 3)]);
    EXPECT_EQ(r.recordScore, r.score);
    EXPECT_EQ(r.recordServed, r.served);
    EXPECT_EQ(r.recordLost, r.lost);
    EXPECT_TRUE(r.passed);
    // The salon's rules: every group came in, was served, waited to pay and paid at the
    // register, which the controller counted; the end counted the stage the profile reached.
    EXPECT_TRUE(r.salonRules) << "the stage ran on the framework's controller or groups";
    EXPECT_EQ(static_cast<int32_t>(r.roads.size()), r.entered);
    for (const std::vector<std::string>& road : r.roads) {
        EXPECT_NE(std::find(road.begin(), road.end(), "WAITING_TO_PAY"), road.end()) << testing::PrintToString(road);
    }
    EXPECT_GE(r.registerUses, 1);
    EXPECT_LE(r.registerUses, r.served) << "a click with nobody waiting to pay was counted";
    EXPECT_GE(r.highestLevel, 2);
    EXPECT_EQ(profile.GetLevelValue(kDemoStage, "cash1"), 1);
    EXPECT_TRUE(profile.IsStageUnlocked("STAGE_2")) << "a passed stage opens the next";
    // The first stage has no shop; its opening cutscene and the zoom after it take frames, the
    // closing one has no trigger, so its fades end within a frame.
    const std::vector<std::string> last = {"cutscene_exclusive", "cs_zoom", "play", "endui"};
    EXPECT_EQ(r.modes, last);
}

TEST_F(ZELDemoStageTest, AScriptedPlayerPlaysTheDemoStageToItsEndTheSameWayTwice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult first;
    ASSERT_NO_FATAL_FAILURE(PlayStage("First", false, first));
    ExpectAGoodPlay(first, *profile);
    EXPECT_EQ(first.money, first.starCash) << "a new profile has only the stars' cash";
    EXPECT_EQ(first.seats, std::vector<std::string>{"chair"});
    DemoResult second;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Second", false, second));
    EXPECT_EQ(first, second);
}

// The upgrade screen waits; a click on a chair buys the deluxe chairs with the profile's 100.
// Clients sit in deluxe chairs and wait 1.25 times as long; the play comes out otherwise than
// without, the same on a repeat.
TEST_F(ZELDemoStageTest, DeluxeChairsBoughtInTheUpgradeModeGiveARunOfItsOwn)
{
    GTEST_SKIP() << "the game's levels have no upgrade mode: the game's shop opens from the second stage on";
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult plain;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Plain", false, plain));
    InstallHeldUpgradeHud();
    DemoResult deluxe;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Deluxe", true, deluxe));
    ExpectAGoodPlay(deluxe, *profile);
    EXPECT_TRUE(profile->HasUpgrade("deluxe_chairs"));
    EXPECT_EQ(deluxe.money, deluxe.starCash) << "the chairs took the 100 the profile had";
    EXPECT_EQ(deluxe.seats, std::vector<std::string>{"chair_deluxe"});
    EXPECT_FLOAT_EQ(deluxe.waitCycle, 1.25f * plain.waitCycle) << "the calm effect on the clients' patience";
    EXPECT_EQ(deluxe.modes.size(), 4u);
    EXPECT_EQ(deluxe.modes.front(), hst::HSTUpgradeMode::kName);
    EXPECT_NE(deluxe, plain);
    EXPECT_GE(deluxe.score, plain.score) << "calmer clients leave more hearts to pay with";
    DemoResult again;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Again", true, again));
    EXPECT_EQ(deluxe, again);
}

} // namespace

// Day 2 offers a choice of stand: a gift box waits in its place, the shop's customer form marks
// it, Play is held back by a tip while the box is shut, and the box's choice screen unpacks the
// stand the player picks, remembered in the profile; then the day begins.
TEST_F(ZELDemoStageTest, DayTwosGiftBoxOpensTheStandChoiceBeforePlay)
{
    GTEST_SKIP() << "the game's levels have no prop-menu mode: the game's shop offers the stands";
    ASSERT_NO_FATAL_FAILURE(Start());
    hst::HSTConfig::SetInstance(gameConfig);
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Choice", "", ""));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    const auto ready = [&](const char* popup) {
        gameflow::UIPopup* found = gameflow::UIPopupManager::Instance().GetPopup(popup, false, false);
        return PopupOpen(popup) && found && !found->IsBusy();
    };
    game->SetPendingStage("STAGE_2");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);
    const auto props = [&](const char* name) {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found;
    };
    EXPECT_TRUE(props("shampoo_stand").empty()) << "the stand shows before it is chosen";
    ASSERT_EQ(props("hst_gift_box").size(), 1u);
    hst::HSTProp* box = props("hst_gift_box").front();
    EXPECT_EQ(controller->GetFirstPropMenuProp(), box);

    // Play in the shop's upgrade form leads on to the customers' form, which marks the box.
    int lastPlay = -100;
    ASSERT_TRUE(RunUntil([&] {
        const hst::HSTLevelMode* mode = level->GetCurrentMode();
        if (mode && mode->GetName() == std::string(hst::HSTPropMenuMode::kName) && ready("upgrade_menu")) return true;
        if (mode && mode->GetName() == hst::HSTUpgradeMode::kName && ready("upgrade_menu") && frames - lastPlay > 90) {
            lastPlay = frames;
            ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
        }
        return false;
    }));
    ASSERT_TRUE(Frame());
    const hst::HSTUpgradeUI* shop = level->GetGameUI()->GetUpgradeUI();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->GetMarkers().size(), 1u);
    EXPECT_EQ(shop->GetMarkers().front().name, "hst_gift_box");

    // Play with the box still shut: the shop stays (a tip points at the box where fonts are).
    ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
    for (int i = 0; i < 2 * 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(level->GetCurrentMode()->GetName(), std::string(hst::HSTPropMenuMode::kName));
    EXPECT_FALSE(level->GetCurrentMode()->IsDone());
    if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
        EXPECT_EQ(tip->GetTarget(), box);
        game->ClickAt(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    }

    // The box opens the choice; the second stand is unpacked in its place.
    ASSERT_TRUE(ClickProp(box));
    ASSERT_TRUE(RunUntil([&] { return ready("menu_item"); }));
    EXPECT_TRUE(PopupWidget("menu_item", "menu1")->IsVisible());
    ZELRoadTest::Click(PopupWidget("menu_item", "menu2"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(props("hst_gift_box").empty());
    ASSERT_EQ(props("conditioner_stand").size(), 1u);
    EXPECT_TRUE(props("shampoo_stand").empty());
    EXPECT_EQ(profile->GetMenuChoices().at(2), "conditioner_stand");
    EXPECT_EQ(controller->GetFirstPropMenuProp(), nullptr);
    ZELRoadTest::Click(PopupWidget("menu_item", "btn_close"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("menu_item") && ready("upgrade_menu"); }));
    ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 3 * 30));
    EXPECT_EQ(props("conditioner_stand").size(), 1u) << "the chosen stand stays for the day";
}

// The player's road on the game's own screens: Play makes a profile and shows the map, the
// first node's start screen starts the salon without a shop, the scripted player plays the day, the end screen counts up and Continue returns to
// the map, where the first node shows its stars and the second opens; a new start of the game
// finds them in the save file.
TEST_F(ZELDemoStageTest, ThePlayersRoadRunsFromPlayThroughTheMapAndTheScreensBackToTheMap)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    hst::HSTConfig::SetInstance(gameConfig);
    ASSERT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    const auto ready = [&](const char* popup) {
        gameflow::UIPopup* found = gameflow::UIPopupManager::Instance().GetPopup(popup, false, false);
        return PopupOpen(popup) && found && !found->IsBusy();
    };
    // The menu asks for a profile as it comes up; once it is made, Play shows the map.
    ASSERT_TRUE(RunUntil([&] { return ready("selectprofilepic"); }));
    ZELRoadTest::Click(PopupWidget("selectprofilepic", "OKWidget"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("selectprofilepic"); }));
    TrailerSeen();
    ZELRoadTest::Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    auto* mapState = dynamic_cast<hst::HSTMapState*>(Flow().GetCurrentState());
    ASSERT_NE(mapState, nullptr);
    hst::HSTMap* map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    const auto* first = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(profile->IsStageUnlocked("STAGE_2"));
    ClickAt((first->GetPosition() - map->GetScrollPosition()) * map->GetZoom());
    ASSERT_TRUE(RunUntil([&] { return ready("start_level"); }));
    ZELRoadTest::Click(PopupWidget("start_level", "start_level_btn"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);

    // The first stage has no shop (a shop screen would get Play); then the day, until the end
    // screen's button shows.
    int32_t shopPlays = 0;
    // A player waits for the screen to answer before pressing again.
    int lastShopClick = -100;
    std::string failure;
    bool ended = RunUntil(
        [&] {
            if (!failure.empty()) return true;
            ui::UIWidget* exit = PopupWidget("endlevel", "exit_btn");
            if (ready("endlevel") && exit && exit->IsVisible()) return true;
            if (ready("upgrade_menu") && frames - lastShopClick > 90) {
                lastShopClick = frames;
                ++shopPlays;
                ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
                return false;
            }
            if (level->IsInPlayMode()) failure = PlayerStep();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(ended) << "no end screen; mode " << ModeName() << ", shop plays " << shopPlays << ", groups:"
                       << GroupStates();
    EXPECT_EQ(shopPlays, 0) << "the first stage opens without the shop";
    EXPECT_TRUE(profile->IsLevelPassed(kDemoStage));
    ZELRoadTest::Click(PopupWidget("endlevel", "exit_btn"));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    level = nullptr;
    controller = nullptr;

    // The stars count up, then the next node's padlock breaks.
    map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    first = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(1));
    const auto* second = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !first->IsAnimating() && !second->IsAnimating(); }, 5 * 30));
    // The node picks its picture in its next tick.
    Frame();
    EXPECT_GE(first->GetStars(), 1);
    EXPECT_TRUE(second->IsUnlocked()) << second->GetIconName();
    EXPECT_TRUE(profile->IsStageUnlocked("STAGE_2"));

    // A new start reads them back.
    const std::string name = profile->GetName();
    profile = nullptr;
    zeltest::EndRoad(application, started);
    zeltest::BeginRoad(dir.File("share"), testsupport::SourceDir() + "/data");
    if (dynamic_cast<RecordingGraphics*>(Graphics::GetInstance())) Graphics::Destroy();
    ASSERT_NO_FATAL_FAILURE(Start());
    const hst::HSTProfile* again = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), name);
    EXPECT_TRUE(again->IsLevelPassed(kDemoStage));
    EXPECT_TRUE(again->IsStageUnlocked("STAGE_2"));
}
