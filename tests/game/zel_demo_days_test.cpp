// Days 2 to 5 as the order draw deals them, over many seeds: clients come once per spawn
// interval of the day's clock, each kind and station drawn by the stage's weights and the
// balancer's spread, each order drawn among the station's services, and a washed client's
// treatment among the day's. Every mini-game first offered on a day comes at least once, and the
// items every event asks for come at least as often as its goal. The draw follows the
// controller's: a kind by weight, the station with the balancer's reject chance, the service
// and a washed client's treatment among the least drawn that day (the day's newest first), a
// treatment only one the client has not had whose station seats her.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "game/zel_controller.h"
#include "game/zel_data.h"
#include "hst/hst_actor_tables.h"
#include "hst/hst_event_tables.h"
#include "hst/hst_item_tables.h"
#include "hst/hst_prop_tables.h"
#include "hst/hst_stage_table.h"
#include "hst/hst_upgrade_tables.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t kSeeds = 2000;
// The controller's first client comes almost at once.
constexpr float kFirstSpawn = 0.05f;
constexpr int32_t kServicePropDraws = 20;
constexpr const char* kServicePrefix = "s:";

struct Client {
    std::vector<const ZELServiceInfo*> services;
};

class ZELDemoDaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(logDir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        hst::HSTStageData::Instance().Load();
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTServicePropOrderData::Instance().Load();
        hst::HSTEventData::Instance().Load();
        ZELServiceData::Get().Load();
    }
    void TearDown() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    static std::vector<const hst::HSTStageInfo*> Days()
    {
        std::vector<const hst::HSTStageInfo*> days;
        for (const auto& [key, stage] : hst::HSTStageData::Instance().GetRecords()) {
            if (stage->Index >= 2 && stage->Index <= 60) days.push_back(stage);
        }
        std::sort(days.begin(), days.end(), [](auto* a, auto* b) { return a->Index < b->Index; });
        return days;
    }

    static const hst::HSTCustomerLogicInfo* Logic(const num::HashedName& name)
    {
        return hst::HSTCustomerLogicData::Instance().Find(name);
    }

    // The tag of the "new_service[tag]" a service's logic leads to once its work is done,
    // through at most one "set_logic"; empty when the client pays after it.
    static std::string NextServiceTag(const ZELServiceInfo& service)
    {
        const hst::HSTCustomerLogicInfo* logic = Logic(service.newLogic);
        for (int hop = 0; logic && hop < 2; ++hop) {
            const std::string& working = logic->OnWorking;
            const size_t at = working.find("new_service[");
            if (at != std::string::npos) {
                const size_t from = at + std::string("new_service[").size();
                return working.substr(from, working.find(']', from) - from);
            }
            const size_t set = working.find("set_logic[");
            if (set == std::string::npos) break;
            const size_t from = set + std::string("set_logic[").size();
            logic = Logic(num::HashedName(working.substr(from, working.find(']', from) - from)));
        }
        return {};
    }

    // The mini-game a service's logic plays, or empty.
    static std::string MinigameOf(const ZELServiceInfo& service)
    {
        const hst::HSTCustomerLogicInfo* logic = Logic(service.newLogic);
        if (!logic) return {};
        const size_t at = logic->OnWorking.find("do_minigame[");
        if (at == std::string::npos) return {};
        const size_t from = at + std::string("do_minigame[").size();
        return logic->OnWorking.substr(from, logic->OnWorking.find(']', from) - from);
    }

    // One day's clients as the draw deals them.
    static std::vector<Client> DrawDay(const hst::HSTStageInfo& stage)
    {
        std::vector<Client> clients;
        ZELItemBalancer balancer;
        ZELController::ServiceDraws draws;
        const auto interval = static_cast<float>(stage.SpawnInterval);
        for (float t = kFirstSpawn; t < stage.Time; t += interval) {
            if (t > kFirstSpawn) balancer.Tick(interval);
            const num::IndexedName* pick = stage.Customers.PickWeightedRandom();
            const hst::HSTCustomerGroupInfo* kind =
                pick ? hst::HSTCustomerGroupData::Instance().Find(pick->name) : nullptr;
            if (!kind) continue;
            num::IndexedNameList props;
            for (const num::IndexedName& entry : kind->ServiceProps) {
                if (stage.ServiceProps.ContainsHash(entry.name.GetHash())) props.push_back(entry);
            }
            const num::IndexedName* prop = props.PickWeightedRandom();
            if (!prop) continue;
            for (int32_t draws = 1; props.size() > 1 && draws < kServicePropDraws &&
                                    num::Rand15() % 100 < balancer.GetServicePropRejectChance(prop->name);
                 ++draws) {
                prop = props.PickWeightedRandom();
            }
            balancer.RecordServicePropChoice(prop->name);

            Client client;
            const hst::HSTServicePropOrderInfo* orders = hst::HSTServicePropOrderData::Instance().Find(prop->name);
            if (!orders) continue;
            std::vector<const ZELServiceInfo*> found;
            for (const num::IndexedName& entry : orders->Items) {
                if (entry.index > stage.Index) continue;
                const std::string name = entry.name.GetName();
                if (name.compare(0, 2, kServicePrefix) != 0) continue;
                if (const ZELServiceInfo* service = ZELServiceData::Get().Find(name.substr(2))) found.push_back(service);
            }
            if (found.empty()) continue;
            client.services.push_back(ZELController::PickLeastDrawn(found, draws));
            ++draws[client.services.back()->name.GetHash()];

            const std::string tag = NextServiceTag(*client.services.front());
            if (!tag.empty()) {
                std::vector<const ZELServiceInfo*> candidates;
                for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
                    if (service->tag != num::HashedName(tag) || service->sequenceRequirement >= 1 ||
                        service->minLevel > stage.Index || service == client.services.front())
                        continue;
                    // The day's treatment stations seat one: a larger group pays instead.
                    if (!stage.ServiceProps.ContainsHash(service->serviceProp.GetHash()) || kind->MinSize > 1) continue;
                    candidates.push_back(service);
                }
                const auto had = static_cast<int32_t>(client.services.size());
                const bool goOn = num::Rand15() % 100 >= 40 * (had - 1) && had < stage.MaxOrderCount;
                if (goOn && !candidates.empty()) {
                    client.services.push_back(ZELController::PickLeastDrawn(candidates, draws));
                    ++draws[client.services.back()->name.GetHash()];
                }
            }
            clients.push_back(client);
        }
        return clients;
    }

    testsupport::TempDir logDir;
};

// How often each service came and each item was asked for in one day.
struct Tally {
    std::map<std::string, int32_t> services;
    std::map<std::string, int32_t> items;
};

Tally Count(const std::vector<Client>& clients)
{
    Tally tally;
    for (const Client& client : clients) {
        for (const ZELServiceInfo* service : client.services) {
            ++tally.services[service->name.GetName()];
            for (const num::NamedValue& token : service->itemSequence) ++tally.items[token.name.GetName()];
        }
    }
    return tally;
}

TEST_F(ZELDemoDaysTest, EveryNewMinigameAndEveryEventsGoalComeInEverySeededDay)
{
    const std::vector<const hst::HSTStageInfo*> days = Days();
    ASSERT_EQ(days.size(), 4u) << "days 2 to 5";
    for (const hst::HSTStageInfo* day : days) {
        SCOPED_TRACE(day->Name.GetName());
        // The mini-games the day offers first.
        std::vector<std::string> fresh;
        for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
            if (service->minLevel == day->Index && !MinigameOf(*service).empty()) {
                fresh.push_back(service->name.GetName());
            }
        }
        EXPECT_FALSE(fresh.empty()) << "the day brings no mini-game";
        // The event's goal: "SERVE_ITEM[item, count]".
        const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(day->Event);
        ASSERT_NE(event, nullptr) << day->Event.GetName();
        ASSERT_EQ(event->InternalLogic.name, num::HashedName("SERVE_ITEM")) << "a goal kind this test does not know";
        const std::vector<std::string> goal = num::SplitNamesToVector(event->InternalLogic.value);
        ASSERT_EQ(goal.size(), 2u) << event->InternalLogic.value;
        const std::string item = goal[0];
        const int32_t wanted = num::ParseIntC(goal[1]);

        std::map<std::string, int32_t> missed;
        int32_t short_ = 0;
        int32_t fewest = 1 << 30;
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            num::SeedRand15(seed);
            const Tally tally = Count(DrawDay(*day));
            for (const std::string& name : fresh) {
                if (tally.services.count(name) == 0) ++missed[name];
            }
            const auto asked = tally.items.find(item);
            const int32_t count = asked == tally.items.end() ? 0 : asked->second;
            fewest = std::min(fewest, count);
            if (count < wanted) ++short_;
        }
        for (const auto& [name, days] : missed) {
            ADD_FAILURE() << name << " never came in " << days << " of " << kSeeds << " seeded days";
        }
        EXPECT_EQ(short_, 0) << event->Name.GetName() << " asks for " << wanted << " " << item << "; "
                             << short_ << " of " << kSeeds << " seeded days bring fewer (fewest " << fewest << ")";
    }
}

// Every day that opens on the shop offers something to buy with the cash the days before earned:
// a shop with nothing priced in it leaves the bank without a use.
TEST_F(ZELDemoDaysTest, EveryDaysShopOffersSomethingToBuy)
{
    hst::HSTUpgradeData::Instance().Load();
    for (const hst::HSTStageInfo* day : Days()) {
        const auto& upgrades = hst::HSTUpgradeData::Instance().GetRecords();
        const bool priced = std::any_of(upgrades.begin(), upgrades.end(), [day](const auto& entry) {
            const hst::HSTUpgradeInfo* upgrade = entry.second;
            return upgrade->Cost > 0 && upgrade->AvailableFromIndex <= day->Index && day->Index <= upgrade->AvailableUntilIndex;
        });
        EXPECT_TRUE(priced) << day->Name.GetName() << "'s shop has nothing to buy";
    }
}

// A used station waits to be wiped before anyone sits down: every chapter station that can be
// left dirty shows it in a picture of its own (without one it looked free and nobody sat down).
TEST_F(ZELDemoDaysTest, EveryStationThatCanBeDirtyShowsIt)
{
    hst::HSTPropData::Instance().Load();
    int32_t stations = 0;
    for (const auto& [key, prop] : hst::HSTPropData::Instance().GetRecords()) {
        if (prop->Name.GetName().compare(0, 5, "env1_") != 0) continue;
        const bool dirties = std::any_of(prop->States.begin(), prop->States.end(),
                                         [](const num::NamedValue& s) { return s.name == num::HashedName("dirty"); });
        if (!dirties) continue;
        ++stations;
        const std::string anim = "vanim/" + prop->BaseAnim + "_dirty.va1";
        EXPECT_TRUE(vfs::VFS::GetInstance().FileExists(anim)) << prop->Name.GetName() << ": no " << anim;
    }
    EXPECT_GE(stations, 5);
}

// The pick itself: never a service drawn more often than another candidate, the newest of the
// least drawn first, and a uniform choice among what is left.
TEST(ZELServicePickTest, TheLeastDrawnAndNewestComeFirst)
{
    ZELServiceInfo wash, cut, nails, steam;
    wash.name = num::HashedName("wash");
    cut.name = num::HashedName("cut");
    cut.minLevel = 2;
    nails.name = num::HashedName("nails");
    nails.minLevel = 3;
    steam.name = num::HashedName("steam");
    steam.minLevel = 3;
    const std::vector<const ZELServiceInfo*> all = {&wash, &cut, &nails, &steam};
    struct Case {
        const char* name;
        std::map<std::string, int32_t> draws;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        {"none drawn: the newest", {}, {"nails", "steam"}},
        {"the newest drawn once", {{"nails", 1}, {"steam", 1}}, {"cut"}},
        {"all drawn once: the newest again", {{"wash", 1}, {"cut", 1}, {"nails", 1}, {"steam", 1}}, {"nails", "steam"}},
        {"one left behind", {{"wash", 2}, {"cut", 1}, {"nails", 2}, {"steam", 2}}, {"cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZELController::ServiceDraws draws;
        for (const auto& [name, count] : c.draws) draws[num::HashedName(name).GetHash()] = count;
        std::set<std::string> seen;
        for (uint32_t seed = 1; seed <= 64; ++seed) {
            num::SeedRand15(seed);
            const ZELServiceInfo* pick = ZELController::PickLeastDrawn(all, draws);
            ASSERT_NE(pick, nullptr);
            seen.insert(pick->name.GetName());
        }
        EXPECT_EQ(seen, c.allowed);
    }
    EXPECT_EQ(ZELController::PickLeastDrawn({}, {}), nullptr);
}

} // namespace
