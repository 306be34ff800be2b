// Days 2 to 5 in their own salons: each day's level loads with the stations its clients are sent
// to, all within walking reach, and every service the day offers finds its items and the props
// that hand them out; every mini-game type is met on some day. A scripted player serves a client through each day's new treatment to
// payment; the hair steamer goes home when nobody wants it; the fireplace's developer text shows
// only with cheats; the last day closes the chapter only when it is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_makeup.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_prop_logic.h"
#include "game/rules/zel_prop_logic_steamer.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_end_level_mode.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_event_manager.h"
#include "hst/world/hst_cutscene.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_deco.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"
#include "hst/world/hst_tile.h"
#include "text/font_manager.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

struct Day {
    const char* stage;
    const char* levelFile;
    // The station the day adds and the treatment served there.
    const char* station;
    const char* treatment;
};

void PrintTo(const Day& day, std::ostream* os)
{
    *os << day.stage;
}

const Day kDays[] = {
    {"STAGE_2", "level/salon_02.lua", "env1_facilitator_haircut", "haircut"},
    {"STAGE_3", "level/salon_03.lua", "env1_nail_table", "manicure"},
    {"STAGE_4", "level/salon_04.lua", "env1_facial_bed", "face_mask"},
    {"STAGE_4", "level/salon_04.lua", "env1_facilitator_haircut", "steam"},
    {"STAGE_5", "level/salon_05.lua", "env1_makeup_mirror", "makeup"},
    {"STAGE_3", "level/salon_03.lua", "env1_nail_table", "toe_nails"},
    {"STAGE_4", "level/salon_04.lua", "env1_facial_bed", "fill_mask"},
    {"STAGE_4", "level/salon_04.lua", "env1_facial_bed", "make_mud"},
    {"STAGE_5", "level/salon_05.lua", "env1_facial_bed", "back_arrange"},
    {"STAGE_5", "level/salon_05.lua", "env1_makeup_mirror", "arrange"},
};

// Where the chapter first meets each mini-game type: the service of that name (its records
// "<service>_easy" .. "_hard" are games of the type), the day that first offers it and the
// station it is played at.
struct FirstMet {
    const char* type;
    const char* service;
    const char* stage;
    const char* station;
};

const FirstMet kFirstMet[] = {
    {"hair_wash", "hair_wash", "STAGE_2", "env1_wash_chair"},
    {"hair_cut", "haircut", "STAGE_2", "env1_facilitator_haircut"},
    {"manicure", "manicure", "STAGE_3", "env1_nail_table"},
    {"toe_nails", "toe_nails", "STAGE_3", "env1_nail_table"},
    {"face_mask", "face_mask", "STAGE_4", "env1_facial_bed"},
    {"vials", "steam", "STAGE_4", "env1_facilitator_haircut"},
    {"fill_mask", "fill_mask", "STAGE_4", "env1_facial_bed"},
    {"make_mud", "make_mud", "STAGE_4", "env1_facial_bed"},
    {"makeup", "makeup", "STAGE_5", "env1_makeup_mirror"},
    {"arrange", "arrange", "STAGE_5", "env1_makeup_mirror"},
    {"back_arrange", "back_arrange", "STAGE_5", "env1_facial_bed"},
};

const num::HashedName kSteamerItem("env1_hair_steamer");

class ZELStagesTest : public ZELStagePlayerTest {
protected:
    // The application in the day's level, in a new profile, its randoms seeded.
    void EnterDay(const char* stage)
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Stages", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(stage));
    }

    // Whether a walker gets from one tile to the other.
    bool Reachable(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
    {
        if (x1 == x2 && y1 == y2) return level->GetTile(x2, y2) && level->GetTile(x2, y2)->IsWalkable();
        hst::HSTPath* path = level->GetGraph()->CreatePath();
        path->SolveTiles(x1, y1, x2, y2);
        const bool reached = !path->GetTiles().empty() && path->GetTiles().back() == level->GetTile(x2, y2);
        level->GetGraph()->DestroyPath(path);
        return reached;
    }

    std::vector<hst::HSTProp*> Props(const num::HashedName& name) const
    {
        std::vector<hst::HSTProp*> found;
        level->FindProps(name, found);
        return found;
    }

    // The steam is brought by dragging the hair steamer onto the client's station.
    bool ServeOwnWay(hst::HSTCustomerGroup& group, std::string& step) override
    {
        if (!group.HasNeed(kSteamerItem.GetName())) return false;
        step = DragSteamerTo(group);
        return true;
    }

    ZELHairSteamerMechanic* Steamer() const
    {
        const std::vector<hst::HSTProp*> found = Props(num::HashedName("env1_hair_steamer"));
        return found.size() == 1 ? dynamic_cast<ZELHairSteamerMechanic*>(found.front()->GetLogic()) : nullptr;
    }

    // The hair steamer on a frame of the day in play, the shop passed; null when the frame holds
    // nothing more to look at, done then telling whether the run ends on it. A salon without the
    // steamer fails the run.
    ZELHairSteamerMechanic* SteamerInPlay(int& shopSince, std::string& failure, bool& done)
    {
        done = !failure.empty();
        if (done || SkipShop(shopSince)) return nullptr;
        if (!level->IsInPlayMode()) {
            done = level->AreModesFinished();
            return nullptr;
        }
        ZELHairSteamerMechanic* steamer = Steamer();
        if (!steamer) {
            failure = "no hair steamer";
            done = true;
        }
        return steamer;
    }

    // Whether an open tip points at the prop.
    bool TipPointsAt(const hst::HSTProp* prop) const
    {
        const hst::HSTTipPopup* tip = level->GetTipPopup();
        return tip && tip->IsOpen() && tip->GetTarget() == prop;
    }

    // Picks the steamer up where it stands and lets go over the group's station.
    std::string DragSteamerTo(hst::HSTCustomerGroup& group)
    {
        ZELHairSteamerMechanic* steamer = Steamer();
        if (!steamer) return "no hair steamer in the salon";
        if (steamer->IsBusy()) return {};
        hst::HSTProp* table = group.GetTableProp();
        if (!table) return "client " + Describe(group) + " waits for steam without a station";
        if (!steamer->OnPointerPress(steamer->GetProp()->GetPosition())) return "the steamer cannot be picked up";
        steamer->OnPointerMove(table->GetPosition());
        steamer->OnPointerRelease(table->GetPosition());
        if (!steamer->IsBusy()) return "the steamer dropped on " + Describe(group) + "'s station did not start";
        return {};
    }
    // The player's next step; a mini-game over the paused level she closes at once.
    std::string StepClosingMinigames()
    {
        if (auto* salon = dynamic_cast<ZELLevel*>(level)) {
            if (ZELMinigame* game = salon->GetMinigame(); game && game->IsActive()) {
                game->OnClose();
                return {};
            }
        }
        return PlayerStep();
    }
};

class ZELStagesDayTest : public ZELStagesTest, public testing::WithParamInterface<Day> {};

TEST_P(ZELStagesDayTest, TheDaysSalonHasItsStationsWithinReachAndEveryServiceItsSupplies)
{
    const Day& day = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDay(day.stage));
    const hst::HSTStageInfo* stage = level->GetStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->LevelFile, day.levelFile);
    ASSERT_TRUE(stage->ServiceProps.ContainsHash(num::HashedName(day.station).GetHash()));

    // Every station a client is sent to stands in the salon, and the stylist can walk from the
    // register to where she works at it and the client to its seats.
    const std::vector<hst::HSTProp*> cashiers = Props(num::HashedName("env1_cashier"));
    ASSERT_EQ(cashiers.size(), 1u);
    int32_t fromX = 0;
    int32_t fromY = 0;
    cashiers.front()->GetAccessTile(fromX, fromY);
    for (const num::HashedName& name : stage->ServiceProps) {
        SCOPED_TRACE(name.GetName());
        const std::vector<hst::HSTProp*> placed = Props(name);
        ASSERT_FALSE(placed.empty());
        for (hst::HSTProp* prop : placed) {
            int32_t x = 0;
            int32_t y = 0;
            prop->GetAccessTile(x, y);
            EXPECT_TRUE(Reachable(fromX, fromY, x, y)) << "access tile " << x << "," << y;
        }
    }
    for (const auto& tables : controller->GetTableGroups()) {
        if (!tables->table || !stage->ServiceProps.ContainsHash(num::HashedName(tables->table->GetData()).GetHash()))
            continue;
        EXPECT_FALSE(tables->seats.empty()) << tables->table->GetData();
        for (const hst::HSTProp* seat : tables->seats) {
            EXPECT_TRUE(Reachable(fromX, fromY, seat->GetTileX(), seat->GetTileY()))
                << tables->table->GetData() << " seat at " << seat->GetTileX() << "," << seat->GetTileY();
        }
    }

    // Every service of the day: its station stands in the salon and each item of its sequence
    // is in the items table and handed out by a prop (the steam by the hair steamer).
    const ZELServiceData& services = ZELServiceData::Get();
    int32_t offered = 0;
    for (size_t i = 0; i < services.GetCount(); ++i) {
        const ZELServiceInfo* service = services.GetByIndex(static_cast<int32_t>(i));
        if (!service || service->minLevel > stage->Index) continue;
        ++offered;
        SCOPED_TRACE(service->name.GetName());
        EXPECT_FALSE(Props(service->serviceProp).empty()) << service->serviceProp.GetName();
        for (const num::NamedValue& token : service->itemSequence) {
            num::HashedNameList items;
            if (token.name == num::HashedName("one_of")) {
                items = ZELCustomerGroup::SplitOneOf(token.value);
            } else {
                items.push_back(token.name);
            }
            ASSERT_FALSE(items.empty());
            for (const num::HashedName& item : items) {
                EXPECT_NE(hst::HSTItemData::Instance().Find(item), nullptr) << item.GetName();
                std::vector<hst::HSTProp*> granting;
                if (item == kSteamerItem) {
                    level->FindPropsByLogic(num::HashedName("hair_steamer_mechanic"), granting);
                } else {
                    level->FindPropsGrantingItem(item, granting);
                }
                EXPECT_FALSE(granting.empty()) << "nothing hands out " << item.GetName();
            }
        }
    }
    EXPECT_GE(offered, 3) << "the quick wash, the hair wash and at least the cut";
}

// A client washed at a basin is sent on to the day's new treatment; the player brings what it
// takes, the client is worked on (the player closes the treatment's mini-game, or it finds no
// host yet and lets it pass), queues and pays.
TEST_P(ZELStagesDayTest, AClientIsServedThroughTheDaysNewTreatmentToPayment)
{
    const Day& day = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDay(day.stage));
    testsupport::ScopedLogCapture log;
    const num::HashedName treatment(day.treatment);
    int shopSince = -1;
    uint32_t sent = 0;
    bool treated = false;
    bool paid = false;
    std::string failure;
    const bool done = RunUntil(
        [&] {
            if (!failure.empty()) return true;
            if (SkipShop(shopSince)) return false;
            if (!level->IsInPlayMode()) return level->AreModesFinished();
            for (const auto& group : controller->GetCustomerGroups()) {
                auto* client = dynamic_cast<ZELCustomerGroup*>(group.get());
                if (!client) continue;
                // The first client seated at a basin is sent on to the treatment, as the
                // customer logic's "new_service" sends a washed client.
                if (sent == 0 && client->GetState() == num::HashedName("WAITING") && client->GetTableProp() &&
                    client->GetTableProp()->GetData() == "env1_wash_chair" && client->GetLeader()) {
                    sent = client->GetSerial();
                    client->SetCustomerActions("new_service[s:" + std::string(day.treatment) + "]");
                }
                if (client->GetSerial() != sent) continue;
                const ZELServiceInfo* current = client->GetCurrentService();
                if (current && current->name == treatment && client->GetTableProp() &&
                    client->GetTableProp()->GetData() == day.station)
                    treated = true;
                if (treated && (client->GetState() == num::HashedName("PAID") ||
                                client->GetState() == num::HashedName("PAID_COMPLETE"))) {
                    paid = true;
                    return true;
                }
            }
            failure = StepClosingMinigames();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(done) << "groups:" << GroupStates();
    EXPECT_NE(sent, 0u) << "no client sat at a basin";
    EXPECT_TRUE(treated) << "the client never reached " << day.station << " for " << day.treatment;
    EXPECT_TRUE(paid) << "the treated client never paid; groups:" << GroupStates();
    // Every object the day made (the stations freed after each client, too) was made whole.
    EXPECT_FALSE(testsupport::LogCapture::Contains("Unable to initialize object")) << testsupport::LogCapture::Text();
}

INSTANTIATE_TEST_SUITE_P(Days, ZELStagesDayTest, testing::ValuesIn(kDays));

// Tips open only over drawn frames.
class ZELStagesTipTest : public ZELStagesTest {
protected:
    void SetUp() override
    {
        ZELStagesTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }
};

// No click serves a client who waits for steam: the first one ever tells the new player, with a
// tip pointing at the hair steamer, before it has been dragged to her; she is steamed and pays.
TEST_F(ZELStagesTipTest, TheFirstClientWaitingForSteamIsToldToDragTheSteamer)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_4"));
    int shopSince = -1;
    uint32_t sent = 0;
    int steamerTips = 0;
    bool tipBeforeDrag = false;
    bool paid = false;
    std::string failure;
    RunUntil(
        [&] {
            bool done = false;
            ZELHairSteamerMechanic* steamer = SteamerInPlay(shopSince, failure, done);
            if (!steamer) return done;
            if (TipPointsAt(steamer->GetProp())) {
                ++steamerTips;
                tipBeforeDrag = tipBeforeDrag || !steamer->IsBusy();
            }
            for (const auto& group : controller->GetCustomerGroups()) {
                auto* client = dynamic_cast<ZELCustomerGroup*>(group.get());
                if (!client) continue;
                if (sent == 0 && client->GetState() == num::HashedName("WAITING") && client->GetTableProp() &&
                    client->GetTableProp()->GetData() == "env1_wash_chair" && client->GetLeader()) {
                    sent = client->GetSerial();
                    client->SetCustomerActions("new_service[s:steam]");
                }
                if (client->GetSerial() == sent && (client->GetState() == num::HashedName("PAID") ||
                                                    client->GetState() == num::HashedName("PAID_COMPLETE")))
                    paid = true;
            }
            failure = StepClosingMinigames();
            return paid;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_NE(sent, 0u) << "no client sat at a basin";
    EXPECT_EQ(steamerTips, 1) << "the steamer's tip came " << steamerTips << " times";
    EXPECT_TRUE(tipBeforeDrag) << "the steamer's tip came only after it was dragged";
    EXPECT_TRUE(paid) << "groups:" << GroupStates();
    EXPECT_TRUE(profile->HasSeenTip(num::HashedName("tip_steamer")));
}

// Day 4 as it comes: the first client to want steam walks in for it, seated at the hair-cut
// station by the order she came with, and the tip pointing at the steamer opens before the
// steamer is dragged. She used to arrive by her group's plain logic, which raises no tip.
TEST_F(ZELStagesTipTest, TheFirstSteamClientOfTheDayAsItComesIsToldToDragTheSteamer)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_4"));
    int shopSince = -1;
    bool tipOpened = false;
    bool dragged = false;
    std::string failure;
    RunUntil(
        [&] {
            bool done = false;
            ZELHairSteamerMechanic* steamer = SteamerInPlay(shopSince, failure, done);
            if (!steamer) return done;
            if (TipPointsAt(steamer->GetProp())) tipOpened = true;
            dragged = dragged || steamer->IsBusy();
            if (dragged) return true;
            failure = StepClosingMinigames();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(dragged) << "no client wanted steam; groups:" << GroupStates();
    EXPECT_TRUE(tipOpened) << "the first steam client got no tip";
}

// Day 2 as it comes: a client whose hair wash is done moves on to the hair-cut station by her
// own logic, and there shows her order (the scissors) in a bubble while she waits, so the player
// can see what to bring before her patience runs out.
TEST_F(ZELStagesTest, AWashedClientShowsHerCutOrderAtTheHairCutStation)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_2"));
    int shopSince = -1;
    std::string failure;
    std::string seen;
    const num::HashedName station("env1_facilitator_haircut");
    const bool done = RunUntil(
        [&] {
            if (!failure.empty() || !seen.empty()) return true;
            if (SkipShop(shopSince)) return false;
            if (!level->IsInPlayMode()) return level->AreModesFinished();
            for (const auto& group : controller->GetCustomerGroups()) {
                auto* client = dynamic_cast<ZELCustomerGroup*>(group.get());
                if (!client || client->GetState() != num::HashedName("WAITING") || !client->GetTableProp() ||
                    num::HashedName(client->GetTableProp()->GetData()) != station)
                    continue;
                const hst::HSTBubble* bubble = client->GetOrderBubble();
                std::ostringstream out;
                out << "needs " << (client->GetNeeds().empty() ? std::string("none") : client->GetNeeds().front())
                    << ", bubble " << (!bubble ? "none" : bubble->IsOrderMode() ? "order" : "other");
                if (bubble) {
                    for (const std::string& image : bubble->GetImages()) out << " " << image;
                }
                seen = out.str();
                return true;
            }
            failure = StepClosingMinigames();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    // A client who sat on the sofa before her wash counted it twice and went home after it.
    ASSERT_FALSE(seen.empty()) << "no washed client went on to the hair-cut station; groups:" << GroupStates();
    EXPECT_TRUE(done);
    EXPECT_EQ(seen, "needs env1_scissors, bubble order item_scissors") << "groups:" << GroupStates();

    // She walks there herself: the stylist brings the scissors to the station, not to the basin.
    ZELCustomerGroup* client = nullptr;
    for (const auto& group : controller->GetCustomerGroups()) {
        auto* each = dynamic_cast<ZELCustomerGroup*>(group.get());
        if (each && each->GetTableProp() && num::HashedName(each->GetTableProp()->GetData()) == station) client = each;
    }
    ASSERT_NE(client, nullptr);
    hst::HSTActor* her = client->GetLeader();
    const hst::HSTProp* seat = client->GetSeatProp();
    ASSERT_NE(her, nullptr);
    ASSERT_NE(seat, nullptr);
    std::string where;
    const bool seated = RunUntil(
        [&] {
            if (her->GetTileX() == seat->GetTileX() && her->GetTileY() == seat->GetTileY()) return true;
            std::ostringstream out;
            out << her->GetTileX() << "," << her->GetTileY() << " doing "
                << (her->GetCurrentAction() ? her->GetCurrentAction()->GetName().GetName() : std::string("nothing"));
            where = out.str();
            failure = StepClosingMinigames();
            return !failure.empty();
        },
        600);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(seated) << "she stays at " << where << " instead of the seat at " << seat->GetTileX() << ","
                        << seat->GetTileY();
}

// Every mini-game type the factory knows is met somewhere in the chapter: its service is first
// offered on the day named, its station stands in that day's salon, the service's customer
// logic plays the game, and each difficulty's record is a game of the type (records of games
// still to be built may be missing; a built game's may not).
// The long counter and the till are drawn taller than their tiles: a walker on the floor just
// behind them has her feet inside their drawn bodies and seems to walk through them. Those tiles
// are closed, so the walks between the doors, the queues, the till and the stations go round.
class ZELCounterWalkTest : public ZELStagesTest, public testing::WithParamInterface<const char*> {};

TEST_P(ZELCounterWalkTest, NoWalkGoesThroughTheCounterOrTheTill)
{
    // The props' drawn boxes are read, so the scene is drawn (its pixels only now and then).
    recordOnly = false;
    rasterEvery = 30;
    ASSERT_NO_FATAL_FAILURE(EnterDay(GetParam()));
    // In play: the stations' groups are made as play begins.
    ASSERT_TRUE(RunUntilInPlay(3000));
    ASSERT_TRUE(Frame());
    const math::Vec2 camera = level->GetCameraOffset();
    const float zoom = level->GetZoom();
    const float onePixel = gfx::GetInvScreenHeight();
    // A walker's feet: the middle of her tile's lower edge, on the screen.
    const auto feet = [&](int32_t x, int32_t y) {
        return (level->GetTileCorner(x, y) + math::Vec2(level->GetTileWidth() * 0.5f, level->GetTileHeight()) - camera) *
               zoom;
    };
    // Every tile whose feet point lies inside a counter's or the till's drawn body.
    std::set<std::pair<int32_t, int32_t>> inside;
    int32_t bodies = 0;
    for (const char* name : {"salon_counter", "till_counter", "env1_cashier"}) {
        for (const hst::HSTProp* prop : Props(num::HashedName(name))) {
            const bones::VAnimInstance* anim = prop->GetAnimation();
            ASSERT_NE(anim, nullptr) << name;
            math::Vec2 low;
            math::Vec2 high;
            anim->GetDrawnBounds(low, high);
            ASSERT_LT(low.y, high.y) << name << " was not drawn";
            ++bodies;
            for (int32_t y = 0; y < level->GetHeight(); ++y) {
                for (int32_t x = 0; x < level->GetWidth(); ++x) {
                    const math::Vec2 at = feet(x, y);
                    if (at.x > low.x && at.x < high.x && at.y > low.y + onePixel && at.y < high.y - onePixel)
                        inside.insert({x, y});
                }
            }
        }
    }
    EXPECT_EQ(bodies, 10) << "eight pieces of counter, the till's counter and the register";
    EXPECT_FALSE(inside.empty()) << "the counters' bodies rise over no tile";
    for (const auto& [x, y] : inside) {
        const hst::HSTTile* tile = level->GetTile(x, y);
        EXPECT_FALSE(tile && tile->IsWalkable()) << "tile " << x << "," << y << " lies in a counter's drawn body";
    }

    // The walks a client and the stylist take: the doors, the queue spots and the next places of
    // their queues, the till and every station's access tile and seat, each to each.
    std::vector<std::pair<int32_t, int32_t>> places;
    std::vector<hst::HSTProp*> standIns = Props(num::HashedName("salon_counter"));
    ASSERT_GE(standIns.size(), 3u);
    for (int32_t kind : {hst::HSTWP::kExits, hst::HSTWP::kQueueSpot}) {
        for (hst::HSTWP* wp : level->GetWaypointList(kind)) {
            // The first three in a queue stand apart from the spot; the counters stand in for them.
            for (size_t i = 0; i < (kind == hst::HSTWP::kQueueSpot ? 3u : 1u); ++i) wp->AddOccupant(standIns[i]);
            for (size_t i = 0; i < (kind == hst::HSTWP::kQueueSpot ? 3u : 1u); ++i) {
                int32_t x = wp->GetTileX();
                int32_t y = wp->GetTileY();
                wp->GetSpotFor(standIns[i], x, y);
                places.push_back({x, y});
            }
            for (size_t i = 0; i < 3u; ++i) wp->RemoveOccupant(standIns[i]);
        }
    }
    for (const hst::HSTProp* cashier : Props(num::HashedName("env1_cashier"))) {
        int32_t x = 0;
        int32_t y = 0;
        cashier->GetAccessTile(x, y);
        places.push_back({x, y});
    }
    for (const auto& tables : controller->GetTableGroups()) {
        if (!tables->table) continue;
        int32_t x = 0;
        int32_t y = 0;
        tables->table->GetAccessTile(x, y);
        places.push_back({x, y});
        for (const hst::HSTProp* seat : tables->seats) places.push_back({seat->GetTileX(), seat->GetTileY()});
    }
    // A table without an access side (the sofa's, the till's counter) is reached by its seats.
    std::erase_if(places, [&](const std::pair<int32_t, int32_t>& at) {
        const hst::HSTTile* tile = level->GetTile(at.first, at.second);
        return !tile || !tile->IsWalkable();
    });
    ASSERT_GE(places.size(), 12u);
    hst::HSTPath* path = level->GetGraph()->CreatePath();
    for (const auto& from : places) {
        for (const auto& to : places) {
            if (from == to) continue;
            path->SolveTiles(from.first, from.second, to.first, to.second);
            const std::vector<hst::HSTTile*>& tiles = path->GetTiles();
            EXPECT_TRUE(!tiles.empty() && tiles.back() == level->GetTile(to.first, to.second))
                << "no walk from " << from.first << "," << from.second << " to " << to.first << "," << to.second;
            for (const hst::HSTTile* tile : tiles) {
                if (inside.count({tile->GetX(), tile->GetY()}) == 0) continue;
                ADD_FAILURE() << "the walk from " << from.first << "," << from.second << " to " << to.first << ","
                              << to.second << " crosses a counter at " << tile->GetX() << "," << tile->GetY();
                break;
            }
        }
    }
    level->GetGraph()->DestroyPath(path);
}

INSTANTIATE_TEST_SUITE_P(Days, ZELCounterWalkTest,
                         testing::Values("STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"));

// The mouse comes out of its hole in the wall: nothing in the salon may stand in front of it.
class ZELMouseHoleTest : public ZELStagesTest, public testing::WithParamInterface<const char*> {};

TEST_P(ZELMouseHoleTest, NothingCoversTheMouseHole)
{
    recordOnly = false;
    rasterEvery = 30;
    ASSERT_NO_FATAL_FAILURE(EnterDay(GetParam()));
    ASSERT_TRUE(RunUntilInPlay(3000));
    ASSERT_TRUE(Frame());
    const std::vector<hst::HSTProp*> holes = Props(num::HashedName("env1_mouse_hole"));
    ASSERT_EQ(holes.size(), 1u);
    math::Vec2 holeLow;
    math::Vec2 holeHigh;
    holes.front()->GetAnimation()->GetDrawnBounds(holeLow, holeHigh);
    ASSERT_LT(holeLow.x, holeHigh.x) << "the hole was not drawn";
    const auto overlaps = [&](const math::Vec2& low, const math::Vec2& high) {
        return low.x < holeHigh.x && high.x > holeLow.x && low.y < holeHigh.y && high.y > holeLow.y;
    };
    int32_t checked = 0;
    for (size_t i = 0; i < level->GetObjects().Size(); ++i) {
        hst::HSTObj* obj = level->GetObjects().At(i);
        if (obj == holes.front() || !obj->IsVisible()) continue;
        math::Vec2 low;
        math::Vec2 high;
        if (const auto* deco = dynamic_cast<const hst::HSTDeco*>(obj)) {
            const ui::UISprite& sprite = deco->GetSprite();
            if (!sprite.HasImage()) continue;
            low = sprite.position;
            high = sprite.position + sprite.size;
        } else if (const auto* prop = dynamic_cast<const hst::HSTProp*>(obj); prop && prop->GetAnimation()) {
            prop->GetAnimation()->GetDrawnBounds(low, high);
        } else {
            continue;
        }
        ++checked;
        EXPECT_FALSE(overlaps(low, high)) << obj->GetData() << " at " << obj->GetTileX() << "," << obj->GetTileY()
                                          << " covers the mouse hole";
    }
    EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Days, ZELMouseHoleTest,
                         testing::Values("STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"));

// The props the stylist walks up to and clicks stand apart: none is drawn over another, or a click
// meant for one may take the other. A tube standing on the colour bar it fills is one fixture with
// it. Day 5's make-up case once covered the lotion shelf, and its stone basket the scissors box.
class ZELPropsApartTest : public ZELStagesTest, public testing::WithParamInterface<const char*> {};

TEST_P(ZELPropsApartTest, NoInteractivePropIsDrawnOverAnother)
{
    recordOnly = false;
    rasterEvery = 30;
    ASSERT_NO_FATAL_FAILURE(EnterDay(GetParam()));
    int shopSince = -1;
    ASSERT_TRUE(RunUntil([&] { return !SkipShop(shopSince) && level->IsInPlayMode(); }, 3000));
    ASSERT_TRUE(Frame());
    struct Drawn {
        const hst::HSTProp* prop;
        math::Vec2 low;
        math::Vec2 high;
    };
    std::vector<Drawn> props;
    for (size_t i = 0; i < level->GetObjects().Size(); ++i) {
        const auto* prop = dynamic_cast<const hst::HSTProp*>(level->GetObjects().At(i));
        if (!prop || !prop->IsVisible() || !prop->GetInfo() || !prop->GetAnimation()) continue;
        if (prop->GetInfo()->AccessDir.GetName().empty()) continue;
        Drawn drawn{prop, {}, {}};
        prop->GetAnimation()->GetDrawnBounds(drawn.low, drawn.high);
        if (drawn.low.x < drawn.high.x) props.push_back(drawn);
    }
    EXPECT_GT(props.size(), 8u);
    const auto feeds = [](const hst::HSTProp& a, const hst::HSTProp& b) {
        return a.GetInfo()->ActiveLogic.value.find(b.GetData()) != std::string::npos;
    };
    for (size_t i = 0; i < props.size(); ++i) {
        for (size_t j = i + 1; j < props.size(); ++j) {
            const Drawn& a = props[i];
            const Drawn& b = props[j];
            if (feeds(*a.prop, *b.prop) || feeds(*b.prop, *a.prop)) continue;
            const bool overlap =
                a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y;
            EXPECT_FALSE(overlap) << a.prop->GetData() << " at " << a.prop->GetTileX() << "," << a.prop->GetTileY()
                                  << " and " << b.prop->GetData() << " at " << b.prop->GetTileX() << ","
                                  << b.prop->GetTileY();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Days, ZELPropsApartTest,
                         testing::Values("STAGE_1", "STAGE_2", "STAGE_3", "STAGE_4", "STAGE_5"));

TEST_F(ZELStagesTest, EveryMinigameTypeIsMetAtAStationOfSomeDay)
{
    for (const auto& type : ZELMinigame::GetFactory()) {
        if (!type.second || !type.second->creator) continue;
        const std::string name = type.second->name;
        EXPECT_TRUE(std::any_of(std::begin(kFirstMet), std::end(kFirstMet),
                                [&name](const FirstMet& row) { return name == row.type; }))
            << "no day meets the mini-game type " << name;
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Stages", "", ""));
    ZELMinigameData::Get().Load();
    hst::HSTCustomerLogicData::Instance().Load();
    std::string entered;
    for (const FirstMet& row : kFirstMet) {
        SCOPED_TRACE(row.type);
        const ZELServiceInfo* service = ZELServiceData::Get().Find(row.service);
        ASSERT_NE(service, nullptr) << row.service;
        EXPECT_EQ(service->serviceProp.GetName(), row.station);
        const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(num::HashedName(row.stage));
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(service->minLevel, stage->Index) << "first offered on another day";
        const hst::HSTCustomerLogicInfo* logic = hst::HSTCustomerLogicData::Instance().Find(service->newLogic);
        ASSERT_NE(logic, nullptr) << service->newLogic.GetName();
        EXPECT_NE(logic->OnWorking.find("do_minigame[" + std::string(row.service) + "]"), std::string::npos)
            << logic->OnWorking;
        const bool built = ZELMinigame::GetFactory().Find(row.type) != nullptr;
        // A record for each difficulty, or one under the bare name that every day falls back to.
        const ZELMinigameInfo* bare = ZELMinigameData::Get().Find(row.service);
        if (bare) {
            EXPECT_EQ(bare->type, row.type) << row.service;
        }
        for (const char* suffix : {"_easy", "_med", "_hard"}) {
            const ZELMinigameInfo* record = ZELMinigameData::Get().Find(std::string(row.service) + suffix);
            if (record) {
                EXPECT_EQ(record->type, row.type) << row.service << suffix;
            } else {
                EXPECT_FALSE(built && !bare) << "the built game " << row.type << " has no record " << row.service << suffix;
            }
        }
        if (entered != row.stage) {
            ASSERT_NO_FATAL_FAILURE(EnterStage(row.stage));
            entered = row.stage;
        }
        EXPECT_FALSE(Props(service->serviceProp).empty()) << row.station << " is not in " << row.stage << "'s salon";
    }
}

// Two friends on day 3: the pair takes the double basin (the only table group with two seats),
// both sit on its chairs, are served and pay. After a wash the day's treatments, whose stations
// seat one, are not drawn for them; without that the pair would wait for a two-seat nail table
// until its patience ran out.
TEST_F(ZELStagesTest, APairIsSeatedAtTheDoubleBasinServedAndPays)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_3"));
    // Past the shop (given time to slide in), as a player who goes straight to play.
    int shopFrames = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode()); shop && ++shopFrames % 60 == 0) {
            shop->OnTipClosed();
            shop->OnTipClosed();
            shop->OnPlayButton();
        }
        return level->IsInPlayMode();
    }, 1200));
    // No more of the day's own clients than may have come already.
    level->StopSpawning();
    const std::vector<hst::HSTTableGroup*> doubles = [&] {
        std::vector<hst::HSTTableGroup*> found;
        for (const auto& tables : controller->GetTableGroups()) {
            if (tables->table && tables->table->GetData() == "env1_wash_chair" && tables->seats.size() == 2)
                found.push_back(tables.get());
        }
        return found;
    }();
    ASSERT_EQ(doubles.size(), 1u) << "one double basin";
    const int32_t servedBefore = controller->GetGroupsServed();
    const int32_t scoreBefore = controller->GetScore();

    auto* pair = dynamic_cast<ZELCustomerGroup*>(hst::HSTConfig::Instance().CreateCustomerGroup(level));
    ASSERT_NE(pair, nullptr);
    controller->AddCustomerGroup(pair);
    ASSERT_TRUE(pair->Init("pair", "env1_wash_chair"));
    ASSERT_EQ(pair->GetMembers().size(), 2u);
    EXPECT_EQ(pair->GetTableGroup(), doubles.front());
    const uint32_t serial = pair->GetSerial();
    const auto stillHere = [&]() -> ZELCustomerGroup* {
        for (const auto& group : controller->GetCustomerGroups()) {
            if (group->GetSerial() == serial) return dynamic_cast<ZELCustomerGroup*>(group.get());
        }
        return nullptr;
    };

    bool bothSat = false;
    bool paid = false;
    std::vector<num::HashedName> history;
    std::string failure;
    const bool done = RunUntil(
        [&] {
            if (!failure.empty()) return true;
            ZELCustomerGroup* group = stillHere();
            if (!group) return true;
            if (group->GetTableGroup() == doubles.front()) {
                const auto& seats = doubles.front()->seats;
                bool all = true;
                for (const auto& member : group->GetMembers()) {
                    const bool seated = member.actor && std::any_of(seats.begin(), seats.end(), [&](const hst::HSTProp* seat) {
                        return member.actor->GetTileX() == seat->GetTileX() && member.actor->GetTileY() == seat->GetTileY();
                    });
                    all = all && seated;
                }
                bothSat = bothSat || all;
            }
            history = group->GetServiceHistory();
            if (group->GetState() == num::HashedName("PAID") || group->GetState() == num::HashedName("PAID_COMPLETE")) {
                paid = true;
                return true;
            }
            if (group->GetState() == num::HashedName("FAILURE")) {
                failure = "the pair gave up: " + Describe(*group);
                return true;
            }
            failure = PlayerStep();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(done) << "groups:" << GroupStates();
    EXPECT_TRUE(bothSat) << "the two never sat on the double basin's chairs together";
    EXPECT_TRUE(paid) << "the pair left without paying";
    // One of the basin's washes (the seed draws which), after which the day's treatments were
    // passed over.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history.front() == num::HashedName("hair_wash") || history.front() == num::HashedName("quick_wash"))
        << history.front().GetName();
    ASSERT_TRUE(RunUntil([&] { return controller->GetGroupsServed() > servedBefore; }, 600));
    EXPECT_EQ(controller->GetGroupsServed(), servedBefore + 1);
    EXPECT_GT(controller->GetScore(), scoreBefore);
}

// Dropped on its home spot, or on the hair-cut station while nobody there wants steam, the hair
// steamer goes back where it stood, unmirrored.
TEST_F(ZELStagesTest, TheHairSteamerGoesHomeWhenNobodyWantsIt)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_4"));
    ZELHairSteamerMechanic* steamer = Steamer();
    ASSERT_NE(steamer, nullptr);
    hst::HSTProp* prop = steamer->GetProp();
    const int32_t homeX = prop->GetTileX();
    const int32_t homeY = prop->GetTileY();
    EXPECT_EQ(homeX, 38);
    EXPECT_EQ(homeY, 2);
    const std::vector<hst::HSTProp*> stations = Props(num::HashedName("env1_facilitator_haircut"));
    ASSERT_EQ(stations.size(), 1u);

    const math::Vec2 targets[] = {prop->GetPosition(), stations.front()->GetPosition()};
    for (const math::Vec2& target : targets) {
        ASSERT_TRUE(steamer->OnPointerPress(prop->GetPosition()));
        EXPECT_TRUE(steamer->IsDragging());
        steamer->OnPointerMove(target);
        steamer->OnPointerRelease(target);
        EXPECT_FALSE(steamer->IsDragging());
        EXPECT_FALSE(steamer->IsBusy());
        EXPECT_EQ(prop->GetTileX(), homeX);
        EXPECT_EQ(prop->GetTileY(), homeY);
        EXPECT_EQ(steamer->GetSpotIndex(), 0u);
        EXPECT_FALSE(steamer->IsMirrored());
    }
}

// The fireplace names its aura on the screen for developers only.
TEST_F(ZELStagesTest, TheFireplacesDeveloperTextShowsOnlyWithCheats)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_5"));
    const std::vector<hst::HSTProp*> fireplaces = Props(num::HashedName("env1_fireplace"));
    ASSERT_EQ(fireplaces.size(), 1u);
    auto* fireplace = dynamic_cast<ZELPropLogicFireplace*>(fireplaces.front()->GetLogic());
    ASSERT_NE(fireplace, nullptr);
    EXPECT_TRUE(fireplace->IsScore());
    FontManager& fonts = FontManager::GetInstance();
    const auto queued = [&fonts] {
        std::vector<std::string> texts;
        for (const FontManager::QueuedText& text : fonts.GetQueue()) texts.push_back(text.text);
        return texts;
    };
    const std::vector<std::string> before = queued();

    ZELApp::SetCheatsForTests(false);
    fireplace->DebugDraw();
    EXPECT_EQ(queued(), before);

    ZELApp::SetCheatsForTests(true);
    fireplace->DebugDraw();
    ZELApp::SetCheatsForTests(false);
    std::vector<std::string> expected = before;
    expected.push_back("Fireplace score aura: inactive");
    EXPECT_EQ(queued(), expected);
    ASSERT_FALSE(fonts.GetQueue().empty());
    // Centred on the screen's top right.
    EXPECT_LE(fonts.GetQueue().back().position.x, 0.9f);
    EXPECT_GT(fonts.GetQueue().back().position.x, 0.5f);
    EXPECT_LE(fonts.GetQueue().back().position.y, 0.01f);

    // Lit, it says so.
    fireplaces.front()->SetState("fireplace_burning", false);
    ZELApp::SetCheatsForTests(true);
    fireplace->DebugDraw();
    ZELApp::SetCheatsForTests(false);
    ASSERT_FALSE(fonts.GetQueue().empty());
    EXPECT_EQ(fonts.GetQueue().back().text, "Fireplace score aura: active");
    // Out again, so the raised score factor does not outlive the test.
    fireplaces.front()->SetState("fireplace_out", false);
    EXPECT_FALSE(fireplace->IsActive());
}

// The make-up table's clock counts from the tip's OK: a player who finds the asked item once a
// second ends every level of the game with hearts left, at least two of the three.
TEST_F(ZELStagesTest, TheMakeUpClockLeavesHeartsToAPlayerFindingAnItemASecond)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_5"));
    int shopSince = -1;
    ASSERT_TRUE(RunUntil([&] { return !SkipShop(shopSince) && level->IsInPlayMode(); }, 3000));
    auto* salon = dynamic_cast<ZELLevel*>(level);
    ASSERT_NE(salon, nullptr);
    hst::HSTActor* self = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(self, nullptr);
    const auto wait = [&](int frames) {
        int n = 0;
        RunUntil([&] { return ++n >= frames; }, frames + 1);
    };
    for (const char* name : {"makeup_easy", "makeup_med", "makeup_hard"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(salon->StartMinigame(name, self));
        auto* game = dynamic_cast<ZELMinigameMakeup*>(salon->GetMinigame());
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->Start());
        // A tip is read for a while before its OK; the clock must not have run meanwhile.
        ASSERT_TRUE(RunUntil([&] { return game->IsTipOpen() || game->IsPlaying(); }, 300));
        if (game->IsTipOpen()) {
            wait(10 * 30);
            EXPECT_FALSE(game->IsPlaying());
            level->GetTipPopup()->Close();
        }
        ASSERT_TRUE(RunUntil([&] { return game->IsPlaying(); }, 300));
        while (!game->IsFinished() && !game->GetOrder().empty()) {
            wait(30);
            const ui::UIWidget* asked = ZELMinigameMakeup::ItemWidget(game->GetItems()[game->GetOrder().front()]);
            ASSERT_NE(asked, nullptr);
            game->OnPointerPick(asked->GetScreenPosition() + asked->GetSize() * 0.5f);
        }
        ASSERT_TRUE(RunUntil([&] { return game->IsAwarded(); }, 60));
        EXPECT_GE(game->GetHearts(), 2);
        game->OnClose();
        ASSERT_TRUE(RunUntil([&] { return !game->IsActive(); }, 300));
    }
}

// Each day's event counts served items, and its HUD ring marks every one of them from the first:
// no shelf or rack stands in for a part of the count.
struct DayEvent {
    const char* stage;
    const char* item;
    int32_t parts;
};

void PrintTo(const DayEvent& day, std::ostream* os) { *os << day.stage << " " << day.item; }

class ZELDayEventRingTest : public ZELStagesTest, public testing::WithParamInterface<DayEvent> {};

TEST_P(ZELDayEventRingTest, EveryServedItemMarksItsOwnPartOfTheRing)
{
    const DayEvent& day = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDay(day.stage));
    int shopSince = -1;
    ASSERT_TRUE(RunUntil([&] { return !SkipShop(shopSince) && level->IsInPlayMode(); }, 3000));
    hst::HSTEventManager* events = level->GetEventManager();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->GetEvent(), nullptr);
    ASSERT_EQ(events->GetEvent()->GoalParts, day.parts);
    hst::HSTMinigameUI* ring = level->GetGameUI() ? level->GetGameUI()->GetMinigameUI() : nullptr;
    ASSERT_NE(ring, nullptr);
    const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(num::HashedName(day.item));
    ASSERT_NE(item, nullptr);
    for (int32_t served = 1; served < day.parts; ++served) {
        events->OnService(item, nullptr);
        ASSERT_EQ(events->GetProgress(), served);
        for (int32_t part = 0; part < day.parts; ++part) {
            EXPECT_EQ(ring->GetGoalProgress(part), part < served ? 1.0f : 0.0f)
                << "part " << part << " after " << served << " served";
        }
    }
    events->OnService(item, nullptr);
    EXPECT_TRUE(events->IsEventComplete());
    // Long past the card's fade the badge stays up with its tick: an event ended under a
    // mini-game's panel is still seen to have ended when the panel goes.
    const uint64_t fadeFrames = 7'000'000 / frameMicros;
    for (uint64_t i = 0; i < fadeFrames; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(ring->IsFinished());
    EXPECT_TRUE(ring->IsOpen());
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel("eventpanel");
    ASSERT_NE(panel, nullptr);
    for (const char* shown : {"minigame_circle_bg", "minigame_icon_complete"}) {
        const ui::UIWidget* widget = panel->FindChild(shown);
        EXPECT_TRUE(widget && widget->IsVisibleInTree()) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Days, ZELDayEventRingTest,
                         testing::Values(DayEvent{"STAGE_1", "env1_towel", 3}, DayEvent{"STAGE_2", "env1_scissors", 3},
                                         DayEvent{"STAGE_3", "env1_nail_polish", 3},
                                         DayEvent{"STAGE_4", "env1_shampoo", 2}, DayEvent{"STAGE_5", "env1_towel", 3}),
                         [](const testing::TestParamInfo<DayEvent>& info) { return std::string(info.param.stage); });

} // namespace

// The chapter's last day closes with its words only when the day is won: at its first star the
// closing cutscene plays before the progress and end screens, each line up long enough to read;
// a point short of it there is none, the day does not count as passed and day 5 stays the one to
// play again, its result kept. The day is ended straight after its shop at the score of the case;
// a lost try played first (replayed from its end screen) takes nothing from the try that wins.
struct LastDayCase {
    const char* name;
    int32_t shortOfFirstStar;
    bool won;
    int32_t lostTriesFirst = 0;
};
// By its name: the test framework would print the raw bytes, the padding's unset ones among them.
void PrintTo(const LastDayCase& c, std::ostream* os) { *os << c.name; }

class ZELLastDayTest : public ZELStagesTest, public testing::WithParamInterface<LastDayCase> {};

TEST_P(ZELLastDayTest, OnlyAWonLastDayClosesTheChapterWithItsWords)
{
    const LastDayCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_5"));
    // A player who has come as far as day 5.
    profile->SetHighestStageUnlocked(5);
    auto* firstHud = dynamic_cast<hsttest::AnsweringGameUI<ZELGameUI>*>(level->GetGameUI());
    ASSERT_NE(firstHud, nullptr);
    firstHud->replays = c.lostTriesFirst;
    constexpr int32_t kLostTryShort = 14;
    int32_t restarts = 0;
    bool replayed = false;
    int shopSince = -1;
    bool expired = false;
    int32_t finalScore = -1;
    int cutsceneFrames = 0;
    std::map<std::string, int> lineFrames;
    std::string modes;
    const bool done = RunUntil(
        [&] {
            if (SkipShop(shopSince)) return false;
            // A replayed day sets its stage up again and plays anew.
            controller = level->GetController();
            if (!replayed && restarts < c.lostTriesFirst &&
                dynamic_cast<const hst::HSTEndLevelMode*>(level->GetCurrentMode()))
                replayed = true;
            if (replayed && level->IsInPlayMode()) {
                replayed = false;
                ++restarts;
                expired = false;
                shopSince = -1;
            }
            const bool judged = restarts >= c.lostTriesFirst;
            if (level->IsInPlayMode() && !expired) {
                expired = true;
                finalScore = level->GetStarGoal(1) - (judged ? c.shortOfFirstStar : kLostTryShort);
                controller->AddScore(finalScore - controller->GetScore());
                controller->ExpireLevelClock(true);
            }
            if (hst::HSTLevelMode* mode = level->GetCurrentMode()) {
                const std::string name = mode->GetName();
                if (modes.empty() || modes.rfind(name) != modes.size() - name.size()) modes += " " + name;
            }
            if (judged && expired && level->IsInCutscene()) {
                ++cutsceneFrames;
                const hst::HSTCutsceneManager* manager = level->GetCutsceneManager();
                const hst::HSTCutscene* player = manager ? manager->GetPlayer() : nullptr;
                if (player && player->GetCurrentLine()) ++lineFrames[player->GetCurrentLine()->Name.GetName()];
            }
            ContinueProgressScreen(*level);
            // This HUD answers the end screen at once: the day's modes run out.
            return level->AreModesFinished();
        },
        kStageFrames);
    ASSERT_TRUE(done) << modes;
    ASSERT_TRUE(expired);
    EXPECT_EQ(controller->GetScore(), finalScore) << "the score moved after the day was ended";
    if (c.won) {
        // The day's word and the chapter's stay up for their time: 3 s and 6 s.
        EXPECT_GE(lineFrames["day_end_1"], 3 * 30) << "modes:" << modes;
        EXPECT_GE(lineFrames["day_end_2"], 6 * 30) << "modes:" << modes;
    } else {
        EXPECT_EQ(cutsceneFrames, 0) << "a lost day closed the chapter; modes:" << modes;
    }
    EXPECT_EQ(profile->IsLevelPassed("STAGE_5"), c.won);
    EXPECT_EQ(profile->GetHighestStageUnlocked(), c.won ? 6 : 5);
    EXPECT_TRUE(profile->IsStageUnlocked("STAGE_5"));
    EXPECT_EQ(profile->GetHighScore("STAGE_5"), finalScore) << "the day's result was not kept";
    // The end screen was asked for once a try and judges the day by the same first star, so it
    // offers the lost day again and continues after a won one (its panel is tested on its own).
    EXPECT_EQ(restarts, c.lostTriesFirst);
    size_t endScreens = 0;
    for (size_t at = modes.find(" endui"); at != std::string::npos; at = modes.find(" endui", at + 1)) ++endScreens;
    EXPECT_EQ(endScreens, static_cast<size_t>(1 + c.lostTriesFirst)) << modes;
    const auto* endMode = dynamic_cast<const hst::HSTEndLevelMode*>(level->GetCurrentMode());
    ASSERT_NE(endMode, nullptr) << "modes:" << modes;
    EXPECT_EQ(endMode->IsWon(), c.won);
}

INSTANTIATE_TEST_SUITE_P(Ends, ZELLastDayTest,
                         testing::Values(LastDayCase{"OnePointShortOfTheFirstStar", 1, false},
                                         LastDayCase{"AtTheFirstStar", 0, true},
                                         LastDayCase{"AtTheFirstStarAfterALostTry", 0, true, 1}),
                         [](const testing::TestParamInfo<LastDayCase>& info) { return std::string(info.param.name); });

// The mouse's question on the end card follows what the player did: its first showing explains
// it in a tip before it can be clicked, a visit without a click on it leaves it unseen, and a
// click while it shows marks it seen, even when the stylist is busy and the mouse hides again
// before she gets there.
TEST_F(ZELStagesTest, TheMouseIsExplainedBeforeItCountsAndSeenOnlyWhenClicked)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_2"));
    ASSERT_TRUE(RunUntilInPlay(kStageFrames));
    const std::vector<hst::HSTProp*> holes = Props(num::HashedName("env1_mouse_hole"));
    ASSERT_EQ(holes.size(), 1u);
    hst::HSTProp* hole = holes.front();
    const num::HashedName found("mouse_found");
    const num::HashedName showing("mouse_showing");
    const auto tipOpen = [&] { return level->GetTipPopup() && level->GetTipPopup()->IsOpen(); };
    constexpr int kVisit = 40 * 30;

    // The tip names the mouse as its target (this headless salon has no fonts to draw it with,
    // so it may not open; where it opens, it holds the salon until the player closes it). It is
    // there by the first frame the mouse shows in.
    const auto mouseTip = [&] { return level->GetTipPopup() && level->GetTipPopup()->GetTarget() == hole; };
    ASSERT_TRUE(RunUntil([&] {
        if (tipOpen()) level->CloseTipPopup();
        return hole->GetState() == showing;
    }, kVisit));
    EXPECT_TRUE(mouseTip()) << "the mouse could be clicked before its tip";
    EXPECT_FALSE(level->HasFlag(found)) << "seen before the player did anything";

    // The first visit goes by unclicked.
    ASSERT_TRUE(RunUntil([&] { return hole->GetState() != showing; }, kVisit));
    EXPECT_FALSE(level->HasFlag(found));
    ASSERT_TRUE(RunUntil([&] { return hole->GetState() == showing; }, kVisit));
    // The stylist is busy for a while; the mouse hides before she is free to go to it.
    hst::HSTActor* self = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->AddActions("wait[10]", nullptr, false, "test"), nullptr);
    ASSERT_TRUE(ClickProp(hole));
    hole->SetState("mouse_hidden", false);
    EXPECT_TRUE(RunUntil([&] { return level->HasFlag(found); }, 12 * 30)) << "the click did not count";
}
