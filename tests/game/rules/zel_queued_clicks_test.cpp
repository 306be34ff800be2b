// Clicks the player made before a mini-game opened are her orders all the same: the stylist
// carries them out once the game's popup has closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_level.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_prop.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_go.h"
#include <cstdlib>
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/data/hst_actor_tables.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

// With hints on, the game opens under its first-time tip, which the player closes first.
class ZELQueuedClicksTest : public ZELStagePlayerTest, public testing::WithParamInterface<bool> {
protected:
    // The player's clicks come as pushed mouse events, a frame each.
    void ClickScreen(const math::Vec2& point) override { ZELRoadTest::ClickAt(point); }

    // Day 2 in play, with its stylist and the towel shelf the tests click.
    void EnterDayTwoBesideTheTowels()
    {
        ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_2", GetParam()));
        ASSERT_TRUE(RunUntilInPlay(3000));
        salon = dynamic_cast<ZELLevel*>(level);
        ASSERT_NE(salon, nullptr);
        stylist = level->GetActor(num::HashedName("self"), false);
        ASSERT_NE(stylist, nullptr);
        std::vector<hst::HSTProp*> granting;
        level->FindPropsGrantingItem(num::HashedName("env1_towel"), granting);
        ASSERT_FALSE(granting.empty());
        shelf = granting.front();
    }
    ZELLevel* salon = nullptr;
    hst::HSTActor* stylist = nullptr;
    hst::HSTProp* shelf = nullptr;

    void EnterDay(const char* stage, bool hints)
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Queued", "", ""));
        application->GetGameRMS()->SetHints(hints);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(stage));
    }

    int32_t Held(const std::string& item) const
    {
        int32_t count = 0;
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot) {
            if (controller->GetInventorySlotName(slot) == item) ++count;
        }
        return count;
    }

    // The client the stylist is a step from serving the item her mini-game follows, with the
    // item in hand; null otherwise.
    const hst::HSTCustomerGroup* GroupBeingServed(const hst::HSTActor& stylist) const
    {
        // On her last steps to the station: the click comes a frame before the game opens.
        const auto* walk = dynamic_cast<const hst::HSTGoto*>(stylist.GetCurrentAction());
        if (!walk || std::abs(walk->GetTargetX() - stylist.GetTileX()) +
                             std::abs(walk->GetTargetY() - stylist.GetTileY()) >
                         1)
            return nullptr;
        hst::HSTObj* object = walk->GetObject();
        auto* prop = object && object->IsProp() ? dynamic_cast<hst::HSTProp*>(object) : nullptr;
        const hst::HSTCustomerGroup* group = prop ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
        // The item a mini-game follows: the shampoo of a wash, the scissors of a haircut.
        const bool gameNext = group && group->GetState() == num::HashedName("WAITING") &&
                              group->GetNeeds().size() == 1 &&
                              (group->HasNeed(num::HashedName("env1_shampoo").GetHash()) ||
                               group->HasNeed(num::HashedName("env1_scissors").GetHash())) &&
                              group->GetLogic() &&
                              group->GetLogic()->OnWorking.find("do_minigame") != std::string::npos &&
                              MissingItem(*group).empty();
        return gameNext ? group : nullptr;
    }
};

// The same where the day's tips really open: they need the fonts of drawn frames, which a
// record-only run never loads, so hints on alone opened none.
class ZELQueuedClicksUnderTipsTest : public ZELQueuedClicksTest {
protected:
    void SetUp() override
    {
        ZELQueuedClicksTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }
};

TEST_P(ZELQueuedClicksUnderTipsTest, AShelfClickedAsTheGameOpensIsFetchedOnceItCloses)
{
    ASSERT_NO_FATAL_FAILURE(EnterDayTwoBesideTheTowels());

    enum class Step { Serving, Clicked, GameOpen, GameClosed } step = Step::Serving;
    int32_t heldBefore = 0;
    std::string failure;
    const bool done = RunUntil(
        [&] {
            // Tips the day opens meanwhile (the towel shelf's, the till's): the player closes them.
            if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen() && step != Step::Serving) {
                ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                return false;
            }
            if (step == Step::GameClosed) {
                return !stylist->GetCurrentAction() && stylist->GetQueue().empty();
            }
            if (salon->GetMinigame() && salon->GetMinigame()->IsActive()) {
                if (step == Step::Clicked) step = Step::GameOpen;
                if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                    return false;
                }
                FinishOpenMinigame();
                return false;
            }
            if (step == Step::GameOpen) {
                step = Step::GameClosed;
                return false;
            }
            if (step == Step::Serving) failure = PlayerStep();
            if (!failure.empty()) return true;
            if (step == Step::Serving && GroupBeingServed(*stylist) && shelf->GetUseCount() == 0) {
                heldBefore = Held("env1_towel");
                if (!ClickProp(shelf)) failure = "no point picks the towel shelf";
                else step = Step::Clicked;
            }
            return !failure.empty();
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(done) << "step " << static_cast<int>(step);
    EXPECT_EQ(Held("env1_towel"), heldBefore + 1);
    EXPECT_EQ(shelf->GetUseCount(), 0);
}

// The game's popup comes in over the salon the player still sees: a press on a shelf there
// before the popup stands is her order, carried out once the game has closed.
TEST_P(ZELQueuedClicksTest, AShelfClickedWhileTheGameSlidesInIsFetchedOnceItCloses)
{
    ASSERT_NO_FATAL_FAILURE(EnterDayTwoBesideTheTowels());

    enum class Step { Serving, Pressed, GameClosed } step = Step::Serving;
    int32_t heldBefore = 0;
    std::string failure;
    const bool done = RunUntil(
        [&] {
            if (step == Step::GameClosed) return !stylist->GetCurrentAction() && stylist->GetQueue().empty();
            ZELMinigame* game = salon->GetMinigame();
            if (game && game->IsActive()) {
                if (step == Step::Serving && game->IsComingIn() && shelf->GetUseCount() == 0) {
                    const std::optional<math::Vec2> point = PointOn(shelf, true);
                    if (!point) {
                        failure = "no point picks the towel shelf";
                        return true;
                    }
                    heldBefore = Held("env1_towel");
                    const auto x = static_cast<int32_t>(point->x * static_cast<float>(window->GetCurrentWidth()));
                    const auto y = static_cast<int32_t>(point->y * static_cast<float>(window->GetCurrentHeight()));
                    PushMouse(SDL_MOUSEMOTION, x, y);
                    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
                    if (!Frame()) failure = "the frame of the press failed";
                    PushMouse(SDL_MOUSEBUTTONUP, x, y);
                    step = Step::Pressed;
                    return !failure.empty();
                }
                if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                    return false;
                }
                if (!game->IsComingIn()) FinishOpenMinigame();
                return false;
            }
            if (step == Step::Pressed) {
                step = Step::GameClosed;
                return false;
            }
            if (step == Step::Serving) failure = PlayerStep();
            return !failure.empty();
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(done) << "step " << static_cast<int>(step);
    EXPECT_EQ(Held("env1_towel"), heldBefore + 1);
    EXPECT_EQ(shelf->GetUseCount(), 0);
}

// A shelf's first click opens its tip at once, and the player's next click, on the client
// waiting for that item, lands under it: she serves the client once the tip is closed.
TEST_P(ZELQueuedClicksUnderTipsTest, AClientClickedUnderATipIsServedOnceItCloses)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_1", GetParam()));
    ASSERT_TRUE(RunUntilInPlay(3000));
    hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(stylist, nullptr);
    const num::HashedName shampoo("env1_shampoo");
    hst::HSTCustomerGroup* client = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& group : controller->GetCustomerGroups()) {
                if (group->GetState() == num::HashedName("WAITING") && group->HasNeed(shampoo.GetHash()) &&
                    !OnTheSofa(*group))
                    client = group.get();
            }
            return client != nullptr;
        },
        kStageFrames));
    std::vector<hst::HSTProp*> granting;
    level->FindPropsGrantingItem(shampoo, granting);
    ASSERT_FALSE(granting.empty());
    ASSERT_TRUE(ClickProp(granting.front()));
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    EXPECT_EQ(tip && tip->IsOpen(), GetParam()) << "the shelf's first click opens its tip with hints on";
    ASSERT_EQ(ClickStation(*client), "");

    const bool done = RunUntil(
        [&] {
            if (tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
                return false;
            }
            return !stylist->GetCurrentAction() && stylist->GetQueue().empty();
        },
        kStageFrames);
    ASSERT_TRUE(done);
    EXPECT_EQ(Held("env1_shampoo"), 0) << "the shampoo stayed in her hands";
    EXPECT_FALSE(client->HasNeed(shampoo.GetHash())) << "the client still waits for her shampoo";
}

INSTANTIATE_TEST_SUITE_P(Hints, ZELQueuedClicksTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });
INSTANTIATE_TEST_SUITE_P(Hints, ZELQueuedClicksUnderTipsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

} // namespace
