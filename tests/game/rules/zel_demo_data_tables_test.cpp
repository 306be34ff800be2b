// The game's own tables on the demo data in data/infos: each loads cleanly, and the demo's
// services, progression group and mini-game records are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "support/test_support.h"
#include "zel_data_root_fixture.h"

namespace {

class ZELDemoTablesTest : public zeltest::DataRootTest {
protected:
    // Loads a fresh table of that kind and expects records and a log without complaints.
    template <class Table>
    void ExpectClean(Table& table)
    {
        testsupport::LogCapture::Clear();
        table.Load();
        EXPECT_GT(table.GetCount(), 0u) << Table::kFile;
        const std::string& log = testsupport::LogCapture::Text();
        EXPECT_EQ(log.find("[MSG_BADDATA]"), std::string::npos) << Table::kFile << "\n" << log;
        EXPECT_EQ(log.find("[MSG_ERROR]"), std::string::npos) << Table::kFile << "\n" << log;
    }
};

TEST_F(ZELDemoTablesTest, EveryTableLoadsWithoutComplaint)
{
    ZELServiceData services;
    ZELUpgradeProgressData progress;
    ZELHairColorData colors;
    ZELMinigameData games;
    ZELMinigameActorData actors;
    ZELMinigameCursorData cursors;
    ZELMetagameData room;
    ZELAnimModData mods;
    ExpectClean(services);
    ExpectClean(progress);
    ExpectClean(colors);
    ExpectClean(games);
    ExpectClean(actors);
    ExpectClean(cursors);
    ExpectClean(room);
    ExpectClean(mods);
    hst::HSTTutorialPopupData::Instance().Load();

    testsupport::LogCapture::Clear();
    ZELAnchorOffsets offsets;
    offsets.Load();
    EXPECT_FALSE(offsets.GetList().empty());
    EXPECT_FALSE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();
    EXPECT_FALSE(testsupport::LogCapture::Contains("[MSG_ERROR]")) << testsupport::LogCapture::Text();

    // The demo's services by stage, with the mini-games of those that have one.
    struct Expected {
        const char* name;
        int32_t minLevel;
        bool minigame;
    };
    const Expected expected[] = {{"quick_wash", 1, false}, {"hair_wash", 2, true}, {"haircut", 2, true},
                                 {"manicure", 3, true},    {"face_mask", 4, true}, {"steam", 4, true},
                                 {"makeup", 5, true}};
    for (const Expected& e : expected) {
        const ZELServiceInfo* service = services.Find(e.name);
        ASSERT_NE(service, nullptr) << e.name;
        EXPECT_EQ(service->minLevel, e.minLevel) << e.name;
        EXPECT_FALSE(service->itemSequence.empty()) << e.name;
        for (const char* suffix : {"_easy", "_med", "_hard"}) {
            EXPECT_EQ(games.Find(std::string(e.name) + suffix) != nullptr, e.minigame) << e.name << suffix;
        }
        if (const ZELMinigameInfo* game = games.Find(std::string(e.name) + "_easy")) {
            EXPECT_NE(cursors.Find(game->cursor), nullptr) << game->name;
            // The first play's tip: a name without a record shows nothing.
            if (!game->tutorialTip.empty()) {
                EXPECT_NE(hst::HSTTutorialPopupData::Instance().Find(num::HashedName(game->tutorialTip)), nullptr)
                    << game->tutorialTip;
            }
        }
    }
    const ZELServiceInfo* quick = services.Find("quick_wash");
    ASSERT_EQ(quick->itemSequence.size(), 2u);
    EXPECT_EQ(quick->itemSequence[0].name.GetName(), "env1_shampoo");
    EXPECT_EQ(quick->itemSequence[1].name.GetName(), "env1_towel");
    EXPECT_EQ(services.Find("face_mask")->itemSequence[0].value, "env1_cucumber env1_avocado");

    ASSERT_NE(progress.FindLevel("shampoo", 2), nullptr);
    EXPECT_EQ(progress.FindLevel("shampoo", 2)->totalUsesRequired,
              progress.FindLevel("shampoo", 1)->usesRequired + progress.FindLevel("shampoo", 2)->usesRequired);
}

// A client waiting for a station shows the first thing she will ask for there. Where that is
// drawn at random among several items, her waiting picture must be none of them: a cucumber on
// the sofa read as her order, and at the bed she asked for an avocado.
TEST_F(ZELDemoTablesTest, AWaitingPictureNeverShowsOneOfSeveralItemsDrawnAtRandom)
{
    ZELServiceData services;
    services.Load();
    hst::HSTItemData::Instance().Load();
    for (const auto& [key, service] : services.GetRecords()) {
        if (service->itemSequence.empty() || service->itemSequence.front().name != num::HashedName("one_of")) continue;
        SCOPED_TRACE(service->name.GetName());
        for (const num::HashedName& item : ZELCustomerGroup::SplitOneOf(service->itemSequence.front().value)) {
            const hst::HSTItemInfo* info = hst::HSTItemData::Instance().Find(item);
            ASSERT_NE(info, nullptr) << item.GetName();
            EXPECT_NE(info->Sprite, service->waitSprite) << item.GetName();
        }
    }
}

// A station whose orders are services ("s:<name>") sends its clients through the service's own
// station and customer logic, one item of its sequence at a time: each of those must be in the
// tables, or the clients of that station never get an order.
TEST_F(ZELDemoTablesTest, EveryServiceAStationOrdersHasItsStationLogicAndItems)
{
    ZELServiceData services;
    services.Load();
    hst::HSTServicePropOrderData::Instance().Load();
    hst::HSTPropData::Instance().Load();
    hst::HSTCustomerLogicData::Instance().Load();
    hst::HSTItemData::Instance().Load();
    std::vector<std::string> ordered;
    for (const auto& [key, station] : hst::HSTServicePropOrderData::Instance().GetRecords()) {
        // A service named more than once on one list weights the draw; it is still one station's.
        std::set<std::string> named;
        for (const num::IndexedName& entry : station->Items) {
            const std::string& name = entry.name.GetName();
            if (name.rfind("s:", 0) != 0) continue;
            if (named.insert(name).second) ordered.push_back(name.substr(2));
            SCOPED_TRACE(station->Name + " orders " + name);
            const ZELServiceInfo* service = services.Find(name.substr(2));
            ASSERT_NE(service, nullptr);
            EXPECT_NE(hst::HSTPropData::Instance().Find(service->serviceProp), nullptr) << service->serviceProp.GetName();
            EXPECT_NE(hst::HSTCustomerLogicData::Instance().Find(service->newLogic), nullptr)
                << service->newLogic.GetName();
            for (const num::NamedValue& token : service->itemSequence) {
                // A "one_of" token names its candidates in its value.
                num::HashedNameList items;
                if (token.name == num::HashedName("one_of")) {
                    items = ZELCustomerGroup::SplitOneOf(token.value);
                } else {
                    items.push_back(token.name);
                }
                EXPECT_FALSE(items.empty());
                for (const num::HashedName& item : items) {
                    EXPECT_NE(hst::HSTItemData::Instance().Find(item), nullptr) << item.GetName();
                }
            }
        }
    }
    std::sort(ordered.begin(), ordered.end());
    const std::vector<std::string> all = {"arrange",   "back_arrange", "face_mask",  "fill_mask",
                                          "hair_wash", "haircut",      "make_mud",   "makeup",
                                          "manicure",  "quick_wash",   "steam",      "toe_nails"};
    EXPECT_EQ(ordered, all) << "every service is ordered at one station";
    // Level 1's wash chairs order only the quick wash; the rest starts with day 2.
    const hst::HSTServicePropOrderInfo* chairs = hst::HSTServicePropOrderData::Instance().Find("env1_wash_chair");
    ASSERT_NE(chairs, nullptr);
    for (const num::IndexedName& entry : chairs->Items) {
        EXPECT_EQ(entry.index <= 1, entry.name.GetName() == "s:quick_wash") << entry.name.GetName();
    }
    // A client who finds both chairs taken waits on the sofa with this logic.
    EXPECT_NE(hst::HSTCustomerLogicData::Instance().Find(num::HashedName("waitlogic")), nullptr);
}

// The stories panel shows each record's Name as its title and its Description as its text, both
// looked up in the string table: every language has both keys.
TEST_F(ZELDemoTablesTest, EveryStoryHasItsTitleAndTextInEveryLanguage)
{
    hst::HSTOurStoriesData stories;
    stories.Load();
    ASSERT_GT(stories.GetCount(), 0u);
    for (const char* language : {"english", "german"}) {
        std::set<std::string> keys;
        std::ifstream in(testsupport::SourceDir() + "/tools/lang/" + language + ".txt");
        for (std::string line; std::getline(in, line);) {
            if (const size_t tab = line.find('\t'); tab != std::string::npos) keys.insert(line.substr(0, tab));
        }
        ASSERT_FALSE(keys.empty()) << language;
        for (const auto& [key, story] : stories.GetRecords()) {
            EXPECT_TRUE(keys.count(story->Name)) << language << ": " << story->Name;
            EXPECT_TRUE(keys.count(story->Description)) << language << ": " << story->Description;
        }
    }
}

// The pause menu's customers page and the stand choice name each kind of client of the day and
// each stand by its record's Name, looked up in the string table: every language has those keys.
// The day 3 client who comes for a treatment showed as "regular" there.
TEST_F(ZELDemoTablesTest, EveryClientKindOfTheDaysAndEveryStandToChooseIsNamedInEveryLanguage)
{
    hst::HSTStageData& stages = hst::HSTStageData::Instance();
    hst::HSTCustomerGroupData& groups = hst::HSTCustomerGroupData::Instance();
    hst::HSTPropMenuData& menus = hst::HSTPropMenuData::Instance();
    stages.Load();
    groups.Load();
    menus.Load();
    hst::HSTPropData::Instance().Load();
    std::set<std::string> names;
    for (const auto& [key, stage] : stages.GetRecords()) {
        // Stages without an index are developer salons, not days of the map.
        if (!stage || stage->Index < 1) continue;
        for (const num::IndexedName& entry : stage->Customers) {
            const hst::HSTCustomerGroupInfo* group = groups.Find(entry.name);
            ASSERT_NE(group, nullptr) << stage->Name.GetName() << ": " << entry.name.GetName();
            names.insert(group->Name.GetName());
        }
    }
    EXPECT_TRUE(names.count("regular"));
    ASSERT_GT(menus.GetCount(), 0u);
    for (const auto& [key, menu] : menus.GetRecords()) {
        const hst::HSTPropList pair = hst::HSTPropData::Instance().GetSlotProps(menu->Slot);
        ASSERT_TRUE(pair.first && pair.second) << menu->Name.GetName();
        names.insert(pair.first->Name.GetName());
        names.insert(pair.second->Name.GetName());
    }
    for (const char* language : {"english", "german"}) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const std::string& name : names) EXPECT_TRUE(keys.count(name)) << language << ": " << name;
    }
}

// Every tip the salon's tables raise ("trigger_tip[name]" in the prop states and customer logics)
// has its record, and its title and text are keys of every language. The first client on the
// sofa raises one before she waits: nothing told a new player she goes to a basin by herself.
TEST_F(ZELDemoTablesTest, EveryTipTheSalonRaisesHasItsRecordAndTexts)
{
    hst::HSTTutorialPopupData::Instance().Load();
    hst::HSTCustomerLogicData::Instance().Load();
    std::set<std::string> raised;
    for (const char* file : {"propstates.lua", "customerlogic.lua"}) {
        const std::string text = testsupport::ReadText(testsupport::SourceDir() + "/data/infos/" + file);
        const std::string keyword = "trigger_tip[";
        for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
            const size_t from = at + keyword.size();
            raised.insert(text.substr(from, text.find(']', from) - from));
        }
    }
    EXPECT_TRUE(raised.count("tip_sofa"));
    for (const char* language : {"english", "german"}) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const std::string& name : raised) {
            SCOPED_TRACE(std::string(language) + " " + name);
            const hst::HSTTutorialPopupInfo* tip = hst::HSTTutorialPopupData::Instance().Find(num::HashedName(name));
            ASSERT_NE(tip, nullptr);
            EXPECT_TRUE(keys.count(tip->PromptTitle)) << tip->PromptTitle;
            EXPECT_TRUE(keys.count(tip->PromptText)) << tip->PromptText;
        }
    }
    const hst::HSTCustomerLogicInfo* wait = hst::HSTCustomerLogicData::Instance().Find(num::HashedName("waitlogic"));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->OnArrive.rfind("trigger_tip[tip_sofa]", 0), 0u) << wait->OnArrive;
    EXPECT_NE(wait->OnArrive.find("wait_service_prop["), std::string::npos) << wait->OnArrive;
}

// Every supply state's last branch, taken when the shelf has nothing left, raises the tip that
// points at the cart: a shrug alone never told the player how to stock it up.
TEST_F(ZELDemoTablesTest, EverySuppliesEmptyBranchRaisesTheRefillTip)
{
    hst::HSTPropStateData::Instance().Load();
    for (const char* name : {"supply_stocked", "towel_stocked", "shampoo_stocked"}) {
        SCOPED_TRACE(name);
        const hst::HSTPropStateInfo* state = hst::HSTPropStateData::Instance().Find(num::HashedName(name));
        ASSERT_NE(state, nullptr);
        const size_t empty = state->OnUse.rfind(", [");
        ASSERT_NE(empty, std::string::npos) << state->OnUse;
        EXPECT_NE(state->OnUse.find("trigger_tip[tip_refill]", empty), std::string::npos) << state->OnUse;
    }
}

// The two tools fetched from a fixture rather than a shelf are shown the first time they are
// needed: the first hair-cut client, as she sits down and before her bubble asks, points at the
// box that hands out the scissors; the first click on a tube of the colour bar points at the
// bowl it feeds, where the dye is mixed and taken.
TEST_F(ZELDemoTablesTest, TheScissorsBoxAndTheColourBowlAreShownTheFirstTimeTheyAreNeeded)
{
    hst::HSTTutorialPopupData::Instance().Load();
    hst::HSTCustomerLogicData::Instance().Load();
    hst::HSTPropData::Instance().Load();
    hst::HSTPropStateData::Instance().Load();
    ZELServiceData services;
    services.Load();
    // The tip a list raises before its first "service", or empty.
    const auto raisedBefore = [](const std::string& list, const std::string& until) {
        const std::string keyword = "trigger_tip[";
        const size_t at = list.find(keyword);
        if (at == std::string::npos || (!until.empty() && at > list.find(until))) return std::string();
        const size_t from = at + keyword.size();
        return list.substr(from, list.find(']', from) - from);
    };
    const auto pointedAt = [](const std::string& tip) {
        const hst::HSTTutorialPopupInfo* info = hst::HSTTutorialPopupData::Instance().Find(num::HashedName(tip));
        return info ? info->AttentionObj.GetName() : std::string();
    };

    // The hair cut: its logic's arrival, and the prop that grants the service's item.
    const ZELServiceInfo* haircut = services.Find(num::HashedName("haircut"));
    ASSERT_NE(haircut, nullptr);
    ASSERT_FALSE(haircut->itemSequence.empty());
    const hst::HSTCustomerLogicInfo* logic = hst::HSTCustomerLogicData::Instance().Find(haircut->newLogic);
    ASSERT_NE(logic, nullptr);
    const std::string scissorsTip = raisedBefore(logic->OnArrive, "service");
    const hst::HSTPropInfo* box = hst::HSTPropData::Instance().Find(num::HashedName(pointedAt(scissorsTip)));
    ASSERT_NE(box, nullptr) << logic->OnArrive << " / tip \"" << scissorsTip << "\"";
    EXPECT_EQ(box->GrantItem.GetName(), haircut->itemSequence.front().name.GetName()) << box->Name.GetName();

    // The colour bar: each tube's state raises the tip on its click, pointing at the prop the
    // tube hands its part to.
    for (const char* tube : {"tube_tint", "tube_developer"}) {
        SCOPED_TRACE(tube);
        const hst::HSTPropInfo* info = hst::HSTPropData::Instance().Find(num::HashedName(tube));
        ASSERT_NE(info, nullptr);
        ASSERT_FALSE(info->States.empty());
        const hst::HSTPropStateInfo* state = hst::HSTPropStateData::Instance().Find(info->States.front().name);
        ASSERT_NE(state, nullptr);
        const std::string bowlTip = raisedBefore(state->OnClick, std::string());
        EXPECT_FALSE(bowlTip.empty()) << state->OnClick;
        EXPECT_EQ(pointedAt(bowlTip), info->ActiveLogic.value) << "tip \"" << bowlTip << "\"";
    }
}

// Every mini-game record tells a first-time player what to do and shows its tool: its tip has a
// record with both texts in every language, and a cursor it names is a picture (the plain name
// or its first frame), not only an offset entry.
TEST_F(ZELDemoTablesTest, EveryMinigameHasItsTipAndACursorPicture)
{
    ZELMinigameData games;
    games.Load();
    ZELMinigameCursorData cursors;
    cursors.Load();
    hst::HSTTutorialPopupData::Instance().Load();
    const std::string sprites = testsupport::ReadText(testsupport::SourceDir() + "/data/minigames/sprites.lua");
    const auto hasSprite = [&sprites](const std::string& name) {
        return sprites.find("Name = \"" + name + "\"") != std::string::npos;
    };
    const std::set<std::string> english = testsupport::DemoTextKeys("english");
    const std::set<std::string> german = testsupport::DemoTextKeys("german");
    ASSERT_GT(games.GetCount(), 0u);
    for (const auto& game : games.GetList()) {
        SCOPED_TRACE(game->name);
        const hst::HSTTutorialPopupInfo* tip =
            game->tutorialTip.empty() ? nullptr
                                      : hst::HSTTutorialPopupData::Instance().Find(num::HashedName(game->tutorialTip));
        ASSERT_NE(tip, nullptr) << "tip \"" << game->tutorialTip << "\"";
        for (const std::set<std::string>* keys : {&english, &german}) {
            EXPECT_TRUE(keys->count(tip->PromptTitle)) << tip->PromptTitle;
            EXPECT_TRUE(keys->count(tip->PromptText)) << tip->PromptText;
        }
        if (game->cursor.empty()) continue;
        EXPECT_NE(cursors.Find(game->cursor), nullptr) << game->cursor;
        EXPECT_TRUE(hasSprite(game->cursor) || hasSprite(game->cursor + "1")) << game->cursor;
    }
}

// A service's mini-game shows what that service hands out: the pictures its pieces are drawn
// from belong to no other service, and its panel shows no other service's pieces either (the
// make-up mirror's hair clips were once the facial bed's hot stones, laid on a towel).
TEST_F(ZELDemoTablesTest, EveryServicesMinigameShowsPicturesOfItsOwn)
{
    ZELServiceData services;
    services.Load();
    ZELMinigameData games;
    games.Load();
    const std::string sprites = testsupport::ReadText(testsupport::SourceDir() + "/data/minigames/sprites.lua");
    const auto hasSprite = [&sprites](const std::string& name) {
        return sprites.find("Name = \"" + name + "\"") != std::string::npos;
    };
    static const num::HashedName kItemImage("ItemImage"), kMarkImage("MarkImage");
    std::map<std::string, std::set<std::string>> pieces;
    std::map<std::string, std::set<std::string>> shown;
    for (const auto& service : services.GetList()) {
        const std::string name = service->name.GetName();
        for (const char* suffix : {"", "_easy", "_med", "_hard"}) {
            const ZELMinigameInfo* game = games.Find(name + suffix);
            if (!game) continue;
            SCOPED_TRACE(game->name);
            num::NamedValueList params;
            num::SplitNamedValues(game->parameters, params);
            for (const num::NamedValue& param : params) {
                if (param.name != kItemImage && param.name != kMarkImage) continue;
                EXPECT_TRUE(hasSprite(param.value) || hasSprite(param.value + "1")) << param.value;
                pieces[name].insert(param.value);
            }
            // The pictures the panel file names for its widgets.
            const std::string panel = testsupport::ReadText(testsupport::SourceDir() + "/data/ui/" + game->uiPanel + ".ui");
            ASSERT_FALSE(panel.empty()) << game->uiPanel;
            const std::string key = "MouseOff = \"";
            for (size_t at = panel.find(key); at != std::string::npos; at = panel.find(key, at + 1)) {
                const size_t from = at + key.size();
                shown[name].insert(panel.substr(from, panel.find('"', from) - from));
            }
        }
    }
    ASSERT_FALSE(pieces["arrange"].empty());
    ASSERT_FALSE(pieces["back_arrange"].empty());
    for (const auto& [service, own] : pieces) {
        for (const auto& [other, theirs] : pieces) {
            if (other == service) continue;
            SCOPED_TRACE(service + " beside " + other);
            for (const std::string& picture : theirs) {
                EXPECT_EQ(own.count(picture), 0u) << picture;
                // A piece's picture set is the name with a number, its other pictures the name
                // with a suffix ("mg_stone" and "mg_stone_mark").
                for (const std::string& panelPicture : shown[service]) {
                    EXPECT_NE(panelPicture.rfind(picture, 0), 0u) << panelPicture;
                }
            }
        }
    }
}

// Every client of the salon is drawn in one skin (the guests' arms and heads); the hand the
// manicure shows and the foot of the toe nails are hers, so they are drawn in that skin too,
// whichever mini-game pictures her record names.
TEST_F(ZELDemoTablesTest, EveryClientsHandAndFootInTheMinigamesHaveHerSalonSkin)
{
    const std::string art = testsupport::SourceDir() + "/tools/uiart/data/";
    // The first fill colour of a drawn picture.
    const auto skinOf = [&art](const std::string& png) {
        const std::string svg = testsupport::ReadText(art + png.substr(0, png.rfind('.')) + ".svg");
        const std::string key = "fill=\"";
        const size_t at = svg.find(key);
        return at == std::string::npos ? std::string() : svg.substr(at + key.size(), 7);
    };
    const std::string sprites = testsupport::ReadText(testsupport::SourceDir() + "/data/minigames/sprites.lua");
    const auto fileOf = [&sprites](const std::string& name) {
        const std::string key = "Name = \"" + name + "\", ImageFile = \"";
        const size_t at = sprites.find(key);
        if (at == std::string::npos) return std::string();
        const size_t from = at + key.size();
        return sprites.substr(from, sprites.find('"', from) - from);
    };
    for (const char* rig : {"girl_rig", "granny_rig", "guest_rig"}) {
        EXPECT_NE(testsupport::ReadText(testsupport::SourceDir() + "/tools/actors/" + rig + ".lua")
                      .find("Texture = \"guest_arm\""),
                  std::string::npos)
            << rig;
    }
    const std::string salon = skinOf("vanim/guest_arm.png");
    ASSERT_EQ(salon.size(), 7u);
    ZELMinigameActorData actors;
    actors.Load();
    ASSERT_GT(actors.GetCount(), 0u);
    for (const auto& actor : actors.GetList()) {
        SCOPED_TRACE(actor->name);
        for (const std::string& picture : {actor->prefix + "_hand", actor->footImg}) {
            const std::string file = fileOf(picture);
            ASSERT_FALSE(file.empty()) << picture;
            EXPECT_EQ(skinOf(file), salon) << picture;
        }
    }
}

} // namespace

namespace {

// A day's event that counts a served item counts the services its text names, one each,
// whether or not the service's mini-game was played to the end: among the services the day
// offers, exactly those named give the item, and each gives it once.
struct CountedService {
    const char* stage;
    std::set<std::string> services;
};
// By its day: the test framework would print the raw bytes, the set's unset padding among them.
void PrintTo(const CountedService& c, std::ostream* os) { *os << c.stage; }

class ZELDayEventCountTest : public ZELDemoTablesTest, public testing::WithParamInterface<CountedService> {};

TEST_P(ZELDayEventCountTest, TheEventsItemComesOnceFromEachServiceItsTextNames)
{
    const CountedService& day = GetParam();
    hst::HSTStageData::Instance().Load();
    hst::HSTEventData::Instance().Load();
    ZELServiceData services;
    services.Load();
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(std::string(day.stage));
    ASSERT_NE(stage, nullptr);
    const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(stage->Event);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->InternalLogic.name, num::HashedName("SERVE_ITEM"));
    const std::string logic = event->InternalLogic.value;
    const std::string item = logic.substr(0, logic.find(','));
    ASSERT_FALSE(item.empty()) << logic;

    std::set<std::string> giving;
    for (const ZELServiceInfo* service : services.GetList()) {
        if (service->minLevel > stage->Index || !stage->ServiceProps.ContainsHash(service->serviceProp.GetHash())) continue;
        int32_t count = 0;
        for (const num::NamedValue& step : service->itemSequence) {
            // "one_of[a b]" offers its candidates, parted by blanks.
            std::string candidates = step.name.GetName() + " " + step.value;
            for (size_t at = 0; (at = candidates.find(item, at)) != std::string::npos; at += item.size()) {
                const size_t end = at + item.size();
                const bool whole = (at == 0 || candidates[at - 1] == ' ') &&
                                   (end == candidates.size() || candidates[end] == ' ');
                if (whole) ++count;
            }
        }
        if (count == 0) continue;
        giving.insert(service->name.GetName());
        EXPECT_EQ(count, 1) << service->name.GetName() << " gives " << item << " " << count << " times";
    }
    EXPECT_EQ(giving, day.services) << day.stage << " counts " << item;
}

INSTANTIATE_TEST_SUITE_P(Days, ZELDayEventCountTest,
                         testing::Values(CountedService{"STAGE_2", {"haircut"}},
                                         CountedService{"STAGE_3", {"manicure", "toe_nails"}}),
                         [](const testing::TestParamInfo<CountedService>& info) {
                             return std::string(info.param.stage);
                         });

} // namespace
