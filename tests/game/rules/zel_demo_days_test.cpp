// Days 2 to 5 as the order draw deals them: clients come once per spawn interval of the day's
// clock, each kind and station drawn by the stage's weights and the balancer's spread, each order
// drawn uniformly among the station's listed services (a service listed twice is drawn twice as
// often), and a washed client's treatment uniformly among the day's, only one she has not had
// whose station seats her. The draw is random by design: the data cannot make every kind come
// in every day, only make it possible and likely.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_data.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "support/test_support.h"
#include "zel_data_root_fixture.h"

namespace {

// The controller's first client comes almost at once.
constexpr float kFirstSpawn = 0.05f;
constexpr int32_t kServicePropDraws = 20;
constexpr const char* kServicePrefix = "s:";

struct Client {
    std::vector<const ZELServiceInfo*> services;
};

class ZELDemoDaysTest : public zeltest::DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        hst::HSTStageData::Instance().Load();
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTServicePropOrderData::Instance().Load();
        hst::HSTEventData::Instance().Load();
        ZELServiceData::Get().Load();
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

    // One of the candidates, uniformly: the controller's draw.
    static const ZELServiceInfo* PickUniform(const std::vector<const ZELServiceInfo*>& candidates)
    {
        return candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
    }

    // The stations a kind of client may take on the day, with the kind's weights.
    static num::IndexedNameList StationsOf(const hst::HSTStageInfo& stage, const hst::HSTCustomerGroupInfo& kind)
    {
        num::IndexedNameList props;
        for (const num::IndexedName& entry : kind.ServiceProps) {
            if (stage.ServiceProps.ContainsHash(entry.name.GetHash())) props.push_back(entry);
        }
        return props;
    }

    // What a station's order list offers on the day, a service listed twice twice.
    static std::vector<const ZELServiceInfo*> OrdersAt(const hst::HSTStageInfo& stage, const num::HashedName& prop)
    {
        std::vector<const ZELServiceInfo*> found;
        const hst::HSTServicePropOrderInfo* orders = hst::HSTServicePropOrderData::Instance().Find(prop);
        if (!orders) return found;
        for (const num::IndexedName& entry : orders->Items) {
            if (entry.index > stage.Index) continue;
            const std::string name = entry.name.GetName();
            if (name.compare(0, 2, kServicePrefix) != 0) continue;
            if (const ZELServiceInfo* service = ZELServiceData::Get().Find(name.substr(2))) found.push_back(service);
        }
        return found;
    }

    // The treatments a client of the kind may go on to after her first service.
    static std::vector<const ZELServiceInfo*> NextServices(const hst::HSTStageInfo& stage,
                                                           const hst::HSTCustomerGroupInfo& kind,
                                                           const ZELServiceInfo& first)
    {
        std::vector<const ZELServiceInfo*> candidates;
        const std::string tag = NextServiceTag(first);
        if (tag.empty()) return candidates;
        for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
            if (service->tag != num::HashedName(tag) || service->sequenceRequirement >= 1 ||
                service->minLevel > stage.Index || service == &first)
                continue;
            // The day's treatment stations seat one: a larger group pays instead.
            if (!stage.ServiceProps.ContainsHash(service->serviceProp.GetHash()) || kind.MinSize > 1) continue;
            candidates.push_back(service);
        }
        return candidates;
    }

    static int32_t ClientsIn(const hst::HSTStageInfo& stage)
    {
        int32_t clients = 0;
        for (float t = kFirstSpawn; t < stage.Time; t += static_cast<float>(stage.SpawnInterval)) ++clients;
        return clients;
    }

    // One day's clients as the draw deals them.
    static std::vector<Client> DrawDay(const hst::HSTStageInfo& stage)
    {
        std::vector<Client> clients;
        ZELItemBalancer balancer;
        const auto interval = static_cast<float>(stage.SpawnInterval);
        for (float t = kFirstSpawn; t < stage.Time; t += interval) {
            if (t > kFirstSpawn) balancer.Tick(interval);
            const num::IndexedName* pick = stage.Customers.PickWeightedRandom();
            const hst::HSTCustomerGroupInfo* kind =
                pick ? hst::HSTCustomerGroupData::Instance().Find(pick->name) : nullptr;
            if (!kind) continue;
            num::IndexedNameList props = StationsOf(stage, *kind);
            const num::IndexedName* prop = props.PickWeightedRandom();
            if (!prop) continue;
            for (int32_t draws = 1; props.size() > 1 && draws < kServicePropDraws &&
                                    num::Rand15() % 100 < balancer.GetServicePropRejectChance(prop->name);
                 ++draws) {
                prop = props.PickWeightedRandom();
            }
            balancer.RecordServicePropChoice(prop->name);

            const std::vector<const ZELServiceInfo*> found = OrdersAt(stage, prop->name);
            if (found.empty()) continue;
            Client client;
            client.services.push_back(PickUniform(found));
            const std::vector<const ZELServiceInfo*> next = NextServices(stage, *kind, *client.services.front());
            if (!next.empty()) {
                const auto had = static_cast<int32_t>(client.services.size());
                const bool goOn = num::Rand15() % 100 >= 40 * (had - 1) && had < stage.MaxOrderCount;
                if (goOn) client.services.push_back(PickUniform(next));
            }
            clients.push_back(client);
        }
        return clients;
    }

    // The mini-games the day offers first.
    static std::vector<std::string> FreshMinigames(const hst::HSTStageInfo& stage)
    {
        std::vector<std::string> fresh;
        for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
            if (service->minLevel == stage.Index && !MinigameOf(*service).empty()) fresh.push_back(service->name.GetName());
        }
        return fresh;
    }

    // The event's goal, "SERVE_ITEM[item, count]": the item and how many.
    static std::pair<std::string, int32_t> GoalOf(const hst::HSTStageInfo& stage)
    {
        const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(stage.Event);
        if (!event) {
            ADD_FAILURE() << "no event " << stage.Event.GetName();
            return {};
        }
        EXPECT_EQ(event->InternalLogic.name, num::HashedName("SERVE_ITEM")) << "a goal kind this test does not know";
        const std::vector<std::string> goal = num::SplitNamesToVector(event->InternalLogic.value);
        if (goal.size() != 2) {
            ADD_FAILURE() << event->InternalLogic.value;
            return {};
        }
        return {goal[0], num::ParseIntC(goal[1])};
    }
};

int32_t ItemsOf(const ZELServiceInfo& service, const std::string& item)
{
    int32_t count = 0;
    for (const num::NamedValue& token : service.itemSequence) count += token.name.GetName() == item ? 1 : 0;
    return count;
}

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

// What the data guarantees whatever the draw: each mini-game a day brings is among the orders of
// a station some client of the day takes, or among the treatments a client may go on to, and the
// day's clients can ask for the event's items as often as its goal wants.
TEST_F(ZELDemoDaysTest, EveryNewMinigameAndEveryEventsGoalCanCome)
{
    const std::vector<const hst::HSTStageInfo*> days = Days();
    ASSERT_EQ(days.size(), 4u) << "days 2 to 5";
    for (const hst::HSTStageInfo* day : days) {
        SCOPED_TRACE(day->Name.GetName());
        const auto [item, wanted] = GoalOf(*day);
        std::set<std::string> reachable;
        int32_t mostPerClient = 0;
        for (const num::IndexedName& entry : day->Customers) {
            const hst::HSTCustomerGroupInfo* kind = hst::HSTCustomerGroupData::Instance().Find(entry.name);
            if (!kind || entry.index <= 0) continue;
            for (const num::IndexedName& station : StationsOf(*day, *kind)) {
                if (station.index <= 0) continue;
                for (const ZELServiceInfo* first : OrdersAt(*day, station.name)) {
                    reachable.insert(first->name.GetName());
                    int32_t most = ItemsOf(*first, item);
                    int32_t then = 0;
                    if (day->MaxOrderCount > 1) {
                        for (const ZELServiceInfo* next : NextServices(*day, *kind, *first)) {
                            reachable.insert(next->name.GetName());
                            then = std::max(then, ItemsOf(*next, item));
                        }
                    }
                    mostPerClient = std::max(mostPerClient, most + then);
                }
            }
        }
        const std::vector<std::string> fresh = FreshMinigames(*day);
        EXPECT_FALSE(fresh.empty()) << "the day brings no mini-game";
        for (const std::string& name : fresh) EXPECT_EQ(reachable.count(name), 1u) << name << " can never come";
        EXPECT_GE(mostPerClient * ClientsIn(*day), wanted)
            << "the day's " << ClientsIn(*day) << " clients ask for at most " << mostPerClient << " " << item << " each";
    }
}

// The draw is random by design, so a day may miss a kind or fall short of its event now and
// then; the data makes that rare. Over the fixed seeds each mini-game a day brings comes in at
// least kFreshKindShare of the days, and each event's goal is within reach in kEventGoalShare.
constexpr uint32_t kSeeds = 500;
// Days 4 and 5 bring more clients for a wash, so their new treatments come a little less often.
constexpr double kFreshKindShare = 0.8;
constexpr double kEventGoalShare = 0.9;

TEST_F(ZELDemoDaysTest, NewMinigamesAndEventGoalsComeInMostSeededDays)
{
    for (const hst::HSTStageInfo* day : Days()) {
        SCOPED_TRACE(day->Name.GetName());
        const std::vector<std::string> fresh = FreshMinigames(*day);
        const auto [item, wanted] = GoalOf(*day);
        std::map<std::string, uint32_t> came;
        uint32_t reached = 0;
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            num::SeedRand15(seed);
            const Tally tally = Count(DrawDay(*day));
            for (const std::string& name : fresh) came[name] += tally.services.count(name) ? 1 : 0;
            const auto asked = tally.items.find(item);
            if (asked != tally.items.end() && asked->second >= wanted) ++reached;
        }
        for (const std::string& name : fresh) {
            EXPECT_GE(came[name], kFreshKindShare * kSeeds) << name << " came in " << came[name] << " of " << kSeeds << " days";
        }
        EXPECT_GE(reached, kEventGoalShare * kSeeds)
            << wanted << " " << item << " asked for in " << reached << " of " << kSeeds << " days";
    }
}

// Every day that opens on the shop offers something new to buy with the cash the days before
// earned, also to a player who bought everything the shops before offered: a shop with nothing
// priced left in it leaves the bank without a use. Two stars a day pay for all of it.
TEST_F(ZELDemoDaysTest, EveryDaysShopOffersSomethingNewEvenToAPlayerWhoBoughtEverything)
{
    hst::HSTUpgradeData::Instance().Load();
    const int32_t twoStars = static_cast<int32_t>(script::ScriptConstants::Get("CASH_REWARD_1STAR", 100.0f) +
                                                  script::ScriptConstants::Get("CASH_REWARD_2STAR", 200.0f));
    std::set<std::string> owned;
    int32_t earned = 0;
    int32_t spent = 0;
    int32_t lastIndex = 1;
    for (const hst::HSTStageInfo* day : Days()) {
        SCOPED_TRACE(day->Name.GetName());
        earned += twoStars * (day->Index - lastIndex);
        lastIndex = day->Index;
        std::vector<const hst::HSTUpgradeInfo*> fresh;
        for (const auto& [key, upgrade] : hst::HSTUpgradeData::Instance().GetRecords()) {
            if (upgrade->Cost <= 0 || upgrade->Logic.Find(num::HashedName("select"))) continue;
            if (upgrade->AvailableFromIndex > day->Index || day->Index > upgrade->AvailableUntilIndex) continue;
            if (!owned.count(upgrade->Name.GetName())) fresh.push_back(upgrade);
        }
        EXPECT_FALSE(fresh.empty()) << "the shop has nothing left to buy for a player who bought everything";
        for (const hst::HSTUpgradeInfo* upgrade : fresh) {
            owned.insert(upgrade->Name.GetName());
            spent += upgrade->Cost;
        }
        EXPECT_LE(spent, earned) << "two stars a day do not pay for everything offered so far";
    }
    EXPECT_EQ(lastIndex, 5);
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

} // namespace
