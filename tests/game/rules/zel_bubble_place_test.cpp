// The demo chapter on the whole application at the window sizes players use. Every day: no
// client's order bubble stands over another seated client. Day 3: every
// order bubble the clients show, a pair's over the back row among them, stands inside the
// salon's picture, where the tile grid is drawn; none reaches into the band above the room on a
// wide window. Every day: the mouse's bubble hides nothing the stylist or a client uses, no
// stock count and no waiting client or her order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_prop_logic.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_tile.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

class ZELBubblePlaceTest : public ZELStagePlayerTest {
protected:
    struct Seen {
        int bubbles = 0;
        int pairBubbles = 0;
        std::string outside;
    };

    // The salon's tile grid on the screen under the level's view.
    static void GridOnScreen(const hst::HSTLevel& level, math::Vec2& low, math::Vec2& high)
    {
        low = (level.GetOrigin() - level.GetCameraOffset()) * level.GetZoom();
        high = (level.GetTileCorner(level.GetWidth(), level.GetHeight()) - level.GetCameraOffset()) * level.GetZoom();
    }

    void PlayDayThree(const std::string& window, Seen& seen)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithOpenProfile(window, "Bubbles"));
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_3"));
        int afterPair = 0;
        RunUntil(
            [&] {
                PassProgressAndShop();
                if (!level->IsInPlayMode()) return level->AreModesFinished();
                if (FinishOpenMinigame()) return false;
                math::Vec2 gridLow;
                math::Vec2 gridHigh;
                GridOnScreen(*level, gridLow, gridHigh);
                for (const auto& group : controller->GetCustomerGroups()) {
                    auto* bubble = dynamic_cast<ZELBubble*>(group->GetOrderBubble());
                    math::Vec2 low;
                    math::Vec2 high;
                    if (!bubble || bubble->IsHidden() || !bubble->GetRestBounds(low, high)) continue;
                    // Drawn at the origin of the screen and scale 1: its position is on the screen.
                    const math::Vec2 at = bubble->GetAnimation().position;
                    low += at;
                    high += at;
                    ++seen.bubbles;
                    if (group->GetMembers().size() >= 2) ++seen.pairBubbles;
                    const float e = 1e-4f;
                    if (seen.outside.empty() && (low.x < gridLow.x - e || low.y < gridLow.y - e ||
                                                 high.x > gridHigh.x + e || high.y > gridHigh.y + e ||
                                                 low.y < -e || high.x > 1.0f + e)) {
                        seen.outside = "#" + std::to_string(group->GetSerial()) + " of " +
                                       std::to_string(group->GetMembers().size()) + " from (" +
                                       std::to_string(low.x) + ", " + std::to_string(low.y) + ") to (" +
                                       std::to_string(high.x) + ", " + std::to_string(high.y) + ")";
                    }
                }
                // A second's worth of frames with a pair's bubble up is enough.
                if (seen.pairBubbles > 0) ++afterPair;
                return afterPair > 30;
            },
            3 * 60 * 30);
    }
};

TEST_F(ZELBubblePlaceTest, BubblesStayInsideTheSalonOnAWideWindow)
{
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(PlayDayThree("w[1920],h[1080]", seen));
    EXPECT_GT(seen.pairBubbles, 0) << "no pair ordered in the first minutes";
    EXPECT_TRUE(seen.outside.empty()) << seen.outside;
}

TEST_F(ZELBubblePlaceTest, BubblesStayInsideTheSalonOnTheReferenceWindow)
{
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(PlayDayThree("w[1366],h[768]", seen));
    EXPECT_GT(seen.pairBubbles, 0) << "no pair ordered in the first minutes";
    EXPECT_TRUE(seen.outside.empty()) << seen.outside;
}

} // namespace

namespace {

// Day 5's salon as drawn: the steamer sorts by its base line like the other props, and the
// make-up case's palette, wider than its tile, stands in front of the lotion shelf beside it.
class ZELSalonDrawOrderTest : public ZELStagePlayerTest {};

TEST_F(ZELSalonDrawOrderTest, TheSteamerAndTheMakeUpCaseSortByTheirBaseLines)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Order", "", ""));
    application->GetGameRMS()->SetHints(false);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetHighestStageUnlocked(5);
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_5"));
    ASSERT_TRUE(RunUntil([&] {
        PassProgressAndShop();
        return level->IsInPlayMode();
    }));
    hst::HSTProp* steamer = OneProp("env1_hair_steamer");
    hst::HSTProp* makeUpCase = OneProp("env1_makeup_case");
    hst::HSTProp* shelf = OneProp("env1_lotion_shelf");
    hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(steamer, nullptr);
    ASSERT_NE(makeUpCase, nullptr);
    ASSERT_NE(shelf, nullptr);
    ASSERT_NE(stylist, nullptr);
    ASSERT_EQ(makeUpCase->GetTileY(), shelf->GetTileY());
    EXPECT_TRUE(hst::HSTObj::DrawOrderLess(*shelf, *makeUpCase)) << "the palette over the shelf";
    EXPECT_FALSE(hst::HSTObj::DrawOrderLess(*makeUpCase, *shelf));

    struct Case {
        const char* where;
        int32_t dx;
        int32_t dy;
        bool stylistOver;
    };
    const Case cases[] = {
        {"beside it", -1, 0, true},
        {"in front of it", 0, 1, true},
        {"behind it", 0, -1, false},
    };
    const int32_t x = steamer->GetTileX();
    const int32_t y = steamer->GetTileY();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        stylist->SetTile(x + c.dx, y + c.dy);
        ASSERT_TRUE(Frame());
        ASSERT_EQ(stylist->GetTileY(), y + c.dy);
        EXPECT_EQ(hst::HSTObj::DrawOrderLess(*steamer, *stylist), c.stylistOver);
        EXPECT_EQ(hst::HSTObj::DrawOrderLess(*stylist, *steamer), !c.stylistOver);
    }
}

// The strip in front of the back wall belongs to the shelves and the wall's pictures: on every
// day nobody walks along it, drawn over them; only the tile under a wall fixture someone uses
// (the mouse's hole, the fireplace) can be stood on.
TEST_F(ZELSalonDrawOrderTest, OnlyTheWallFixturesUseTilesOfTheStripBeforeTheWallAreWalkable)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOpenProfile("w[1366],h[768]", "Strip"));
    for (const char* day : {"STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"}) {
        SCOPED_TRACE(day);
        ASSERT_NO_FATAL_FAILURE(EnterStage(day));
        ASSERT_TRUE(RunUntilInPlay(3000));
        std::vector<int32_t> usedFrom;
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) {
            const auto* prop = dynamic_cast<const hst::HSTProp*>(level->GetObjects().At(i));
            if (prop && prop->GetTileY() == 0 && prop->GetInfo() && !prop->GetInfo()->AccessDir.GetName().empty()) {
                usedFrom.push_back(prop->GetTileX());
            }
        }
        EXPECT_FALSE(usedFrom.empty()) << "no fixture on the wall";
        int32_t open = 0;
        for (int32_t x = 0; x < level->GetWidth(); ++x) {
            const hst::HSTTile* tile = level->GetTile(x, 1);
            if (!tile || !tile->IsWalkable()) continue;
            ++open;
            EXPECT_NE(std::find(usedFrom.begin(), usedFrom.end(), x), usedFrom.end()) << "walkable at " << x << ",1";
        }
        EXPECT_GT(open, 0) << "the wall fixtures cannot be reached";
    }
}

} // namespace

namespace {

// The mouse peeks out of its hole in the back wall with its wish in a bubble. Over the back wall
// the room is the supply shelves' with their stock counts and, below, the first row's clients
// with their orders: on every day of the chapter at both window sizes, once clients wait with
// their bubbles up, the mouse's bubble stands where it hides none of the props the stylist or a
// client uses, no stock count, no client standing for the player and no client's bubble, and a
// click on the bubble reaches the mouse.
class ZELMouseBubbleTest : public ZELStagePlayerTest, public testing::WithParamInterface<const char*> {
protected:
    struct Obstacle {
        std::string what;
        math::Vec2 low;
        math::Vec2 high;
    };

    // The clients' bubbles at rest (not popping open or shut), and the clients standing still.
    void ClientObstacles(std::vector<Obstacle>& bubbles, std::vector<Obstacle>& clients) const
    {
        const auto addBubble = [&bubbles](const hst::HSTBubble* any, const std::string& whose) {
            const auto* bubble = dynamic_cast<const ZELBubble*>(any);
            if (!bubble || bubble->IsHidden() || bubble->GetState() != hst::HSTBubble::kStateActive) return;
            math::Vec2 low;
            math::Vec2 high;
            bubble->GetAnimation().GetDrawnBounds(low, high);
            if (low.x < high.x) bubbles.push_back({"the bubble of " + whose, low, high});
        };
        for (const auto& group : controller->GetCustomerGroups()) {
            const std::string whose = "group #" + std::to_string(group->GetSerial());
            addBubble(group->GetOrderBubble(), whose);
            for (const auto& member : group->GetMembers()) {
                if (!member.actor || !member.actor->IsVisible()) continue;
                addBubble(member.actor->GetOrderBubble(), "a client of " + whose);
                if (dynamic_cast<const hst::HSTGoto*>(member.actor->GetCurrentAction())) continue;
                math::Vec2 low;
                math::Vec2 high;
                member.actor->GetBody().GetDrawnBounds(low, high);
                if (low.x < high.x) clients.push_back({"a client of " + whose, low, high});
                const auto* salonActor = dynamic_cast<const ZELActor*>(member.actor);
                if (salonActor && salonActor->ShowsGroupHearts() && salonActor->GetHeartRowBounds(low, high)) {
                    clients.push_back({"the hearts of a client of " + whose, low, high});
                }
            }
        }
    }

    // A client sits at the station and waits with her order up.
    bool SeatedAt(const char* station)
    {
        hst::HSTProp* prop = OneProp(station);
        const hst::HSTCustomerGroup* group = prop ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
        if (!group || group->GetMembers().empty()) return false;
        const hst::HSTActor* client = group->GetMembers().front().actor;
        const hst::HSTBubble* bubble = group->GetOrderBubble();
        return client && !dynamic_cast<const hst::HSTGoto*>(client->GetCurrentAction()) && bubble &&
               bubble->GetState() == hst::HSTBubble::kStateActive;
    }
};

TEST_P(ZELMouseBubbleTest, TheMouseBubbleHidesNoStationShelfCountClientOrOrder)
{
    recordOnly = false;
    rasterEvery = 30;
    ASSERT_NO_FATAL_FAILURE(StartWithOpenProfile(GetParam(), "Mouse"));
    int32_t badgesChecked = 0;
    int32_t bubblesChecked = 0;
    int32_t clientsChecked = 0;
    for (const char* day : {"STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"}) {
        SCOPED_TRACE(day);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(day));
        ASSERT_TRUE(RunUntilInPlay(3000));
        // Nobody serves: the clients take their seats and wait with their orders up. On the last
        // day the mouse's corner is crowded once the make-up and the nail clients sit too.
        const bool crowded = std::string(day) == "STAGE_5";
        std::vector<Obstacle> bubbles;
        std::vector<Obstacle> clients;
        ASSERT_TRUE(RunUntil(
            [&] {
                PassProgressAndShop();
                if (FinishOpenMinigame()) return false;
                bubbles.clear();
                clients.clear();
                ClientObstacles(bubbles, clients);
                return bubbles.size() >= 2 &&
                       (!crowded || (SeatedAt("env1_makeup_mirror") && SeatedAt("env1_nail_table")));
            },
            (crowded ? 240 : 90) * 30))
            << "fewer than two clients showed their orders, or the make-up and nail clients did not sit";
        hst::HSTProp* hole = OneProp("env1_mouse_hole");
        ASSERT_NE(hole, nullptr);
        hole->SetState("mouse_showing", false);
        // Past the bubble's opening pop, drawn at rest.
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(Frame());
        ASSERT_EQ(hole->GetState(), num::HashedName("mouse_showing"));
        if (crowded) {
            ASSERT_TRUE(SeatedAt("env1_makeup_mirror"));
            ASSERT_TRUE(SeatedAt("env1_nail_table"));
        }
        auto* bubble = dynamic_cast<ZELBubble*>(hole->GetBubble());
        ASSERT_NE(bubble, nullptr);
        math::Vec2 low;
        math::Vec2 high;
        ASSERT_TRUE(bubble->GetRestBounds(low, high));
        // Drawn at the origin of the screen and scale 1: its position is on the screen.
        low += bubble->GetAnimation().position;
        high += bubble->GetAnimation().position;

        std::vector<Obstacle> props;
        std::vector<Obstacle> badges;
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) {
            auto* prop = dynamic_cast<hst::HSTProp*>(level->GetObjects().At(i));
            if (!prop || prop == hole || !prop->IsVisible() || !prop->GetInfo() || !prop->GetAnimation()) continue;
            const std::string what = prop->GetData() + " at " + std::to_string(prop->GetTileX()) + "," +
                                     std::to_string(prop->GetTileY());
            math::Vec2 propLow;
            math::Vec2 propHigh;
            if (const auto* supply = dynamic_cast<const ZELPropLogicRefillable*>(prop->GetLogic());
                supply && supply->GetStockRect(propLow, propHigh)) {
                badges.push_back({"the stock count of " + what, propLow, propHigh});
            }
            const hst::HSTPropInfo& info = *prop->GetInfo();
            if (info.AccessDir.GetName().empty() && info.ActiveLogic.name.GetName().empty()) continue;
            prop->GetAnimation()->GetDrawnBounds(propLow, propHigh);
            if (propLow.x < propHigh.x) props.push_back({what, propLow, propHigh});
        }
        bubbles.clear();
        clients.clear();
        ClientObstacles(bubbles, clients);
        EXPECT_GT(props.size(), 8u);
        EXPECT_FALSE(badges.empty());
        badgesChecked += static_cast<int32_t>(badges.size());
        bubblesChecked += static_cast<int32_t>(bubbles.size());
        clientsChecked += static_cast<int32_t>(clients.size());
        for (const auto* list : {&props, &badges, &clients, &bubbles}) {
            for (const Obstacle& o : *list) {
                const bool covers = low.x < o.high.x && o.low.x < high.x && low.y < o.high.y && o.low.y < high.y;
                EXPECT_FALSE(covers) << "the bubble from (" << low.x << ", " << low.y << ") to (" << high.x << ", "
                                     << high.y << ") covers " << o.what << " from (" << o.low.x << ", " << o.low.y
                                     << ") to (" << o.high.x << ", " << o.high.y << ")";
            }
        }
        const math::Vec2 middle = (low + high) * 0.5f;
        EXPECT_EQ(level->GetObjectAt(middle), hole) << "a click on the bubble's middle misses the mouse";
        if (!crowded) continue;
        // As the clients fidget, come and go, the mouse's corner fills up and empties: over half
        // a minute its bubble never stands over a client, her hearts or an order.
        int32_t looked = 0;
        std::string covered;
        for (int32_t frame = 0; frame < 30 * 30 && covered.empty(); ++frame) {
            ASSERT_TRUE(Frame());
            if (FinishOpenMinigame()) continue;
            if (hole->GetState() != num::HashedName("mouse_showing")) hole->SetState("mouse_showing", false);
            auto* shown = dynamic_cast<ZELBubble*>(hole->GetBubble());
            if (frame % 5 != 0 || !shown || shown->GetState() != hst::HSTBubble::kStateActive ||
                !shown->GetRestBounds(low, high)) {
                continue;
            }
            low += shown->GetAnimation().position;
            high += shown->GetAnimation().position;
            bubbles.clear();
            clients.clear();
            ClientObstacles(bubbles, clients);
            ++looked;
            for (const auto* list : {&clients, &bubbles}) {
                for (const Obstacle& o : *list) {
                    if (covered.empty() && low.x < o.high.x && o.low.x < high.x && low.y < o.high.y &&
                        o.low.y < high.y) {
                        covered = "frame " + std::to_string(frame) + ": the bubble covers " + o.what;
                    }
                }
            }
        }
        EXPECT_GT(looked, 30);
        EXPECT_TRUE(covered.empty()) << covered;
    }
    EXPECT_GT(badgesChecked, 0);
    EXPECT_GT(bubblesChecked, 0);
    EXPECT_GT(clientsChecked, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, ZELMouseBubbleTest, testing::Values("w[1920],h[1080]", "w[1366],h[768]"));

} // namespace

namespace {

// A click on a client's visible body reaches her: on every day of the chapter at both window
// sizes, while the clients come, sit, wait with their orders up and leave unserved, no client's
// order bubble stands over another seated client's body. On the last day the make-up and the
// nail clients both sit at some point.
class ZELSeatedClientBubbleTest : public ZELStagePlayerTest, public testing::WithParamInterface<const char*> {
protected:
    struct Box {
        std::string what;
        const hst::HSTCustomerGroup* group = nullptr;
        math::Vec2 low;
        math::Vec2 high;
    };

    void Collect(std::vector<Box>& bubbles, std::vector<Box>& bodies) const
    {
        for (const auto& group : controller->GetCustomerGroups()) {
            const std::string whose = "group #" + std::to_string(group->GetSerial());
            const auto* bubble = dynamic_cast<const ZELBubble*>(group->GetOrderBubble());
            math::Vec2 low;
            math::Vec2 high;
            if (bubble && !bubble->IsHidden() && bubble->GetState() == hst::HSTBubble::kStateActive) {
                bubble->GetAnimation().GetDrawnBounds(low, high);
                if (low.x < high.x) bubbles.push_back({"the bubble of " + whose, group.get(), low, high});
            }
            for (const auto& member : group->GetMembers()) {
                if (!member.actor || !member.seat || !member.actor->IsVisible()) continue;
                if (dynamic_cast<const hst::HSTGoto*>(member.actor->GetCurrentAction())) continue;
                member.actor->GetBody().GetDrawnBounds(low, high);
                const std::string seat = member.seat->GetData();
                if (low.x < high.x) bodies.push_back({"a client of " + whose + " at " + seat, group.get(), low, high});
            }
        }
    }
};

// On every day, at both sizes, no client's order bubble lies over another seated client: a
// click on the one under it would go to the bubble's owner.
TEST_P(ZELSeatedClientBubbleTest, NoOrderBubbleCoversAnotherSeatedClient)
{
    recordOnly = false;
    rasterEvery = 30;
    ASSERT_NO_FATAL_FAILURE(StartWithOpenProfile(GetParam(), "Seats"));
    for (const char* day : {"STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"}) {
        SCOPED_TRACE(day);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(day));
        ASSERT_TRUE(RunUntilInPlay(3000));
        const bool lastDay = std::string(day) == "STAGE_5";
        bool makeUpBesideNails = false;
        int32_t pairsLooked = 0;
        std::string covered;
        int32_t frame = 0;
        RunUntil(
            [&] {
                // Nobody is served: the day runs out, and its results lead away from the salon.
                if (hst::HSTLevel::GetCurrent() != level || !level->IsInPlayMode()) return true;
                PassProgressAndShop();
                if (FinishOpenMinigame() || ++frame % 5 != 0) return false;
                std::vector<Box> bubbles;
                std::vector<Box> bodies;
                Collect(bubbles, bodies);
                bool makeUp = false;
                bool nails = false;
                for (const Box& body : bodies) {
                    makeUp = makeUp || body.group->GetTableProp() == OneProp("env1_makeup_mirror");
                    nails = nails || body.group->GetTableProp() == OneProp("env1_nail_table");
                }
                makeUpBesideNails = makeUpBesideNails || (makeUp && nails);
                for (const Box& bubble : bubbles) {
                    for (const Box& body : bodies) {
                        if (body.group == bubble.group) continue;
                        ++pairsLooked;
                        if (covered.empty() && bubble.low.x < body.high.x && body.low.x < bubble.high.x &&
                            bubble.low.y < body.high.y && body.low.y < bubble.high.y) {
                            covered = "frame " + std::to_string(frame) + ": " + bubble.what + " from (" +
                                      std::to_string(bubble.low.x) + ", " + std::to_string(bubble.low.y) +
                                      ") to (" + std::to_string(bubble.high.x) + ", " +
                                      std::to_string(bubble.high.y) + ") covers " + body.what;
                        }
                    }
                }
                return !covered.empty();
            },
            (lastDay ? 240 : 120) * 30);
        EXPECT_TRUE(covered.empty()) << covered;
        EXPECT_GT(pairsLooked, 0) << "never two clients at once";
        if (lastDay) {
            EXPECT_TRUE(makeUpBesideNails) << "the make-up and the nail clients never sat at once";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ZELSeatedClientBubbleTest, testing::Values("w[1920],h[1080]", "w[1366],h[768]"));

} // namespace
