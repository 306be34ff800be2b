// The chapter's rewards can all be earned: every event's goal names something a day of the
// chapter orders and shows a picture (on its badge, with the diamond a completion sends), every day whose end card asks about the mouse has a mouse
// hole, the diamonds the events can give pay for the whole back room, every counter and timer
// an achievement waits for has a writer, and the menu's logo clicks earn the menu's two
// achievements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_menu_state.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "support/lua_rows.h"
#include "support/test_support.h"
#include "zel_data_root_fixture.h"

namespace zelrewards {

// Above this Index a stage is a challenge.
constexpr int32_t kLastChapterStage = 60;

class ZELRewardsDataTest : public zeltest::DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        hst::HSTStageData::Instance().Load();
        hst::HSTEventData::Instance().Load();
        ZELServiceData::Get().Load();
        ZELMetagameData::Get().Load();
        gameflow::AchievementTriggerData::Instance().Load();
    }

    // The items a client can order on the stage: those of the services offered by then at the
    // day's stations.
    static std::set<std::string> OrderedOn(const hst::HSTStageInfo& stage)
    {
        std::set<std::string> items;
        for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
            if (service->minLevel > stage.Index || !stage.ServiceProps.ContainsHash(service->serviceProp.GetHash()))
                continue;
            for (const num::NamedValue& token : service->itemSequence) {
                if (token.name == num::HashedName("one_of")) {
                    for (const num::HashedName& item : ZELCustomerGroup::SplitOneOf(token.value)) items.insert(item.GetName());
                } else {
                    items.insert(token.name.GetName());
                }
            }
        }
        return items;
    }

    static std::vector<const hst::HSTStageInfo*> Chapter()
    {
        std::vector<const hst::HSTStageInfo*> stages;
        for (int32_t index = 1; index <= kLastChapterStage; ++index) {
            if (const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().FindByIndex(index)) stages.push_back(stage);
        }
        return stages;
    }

    // Whether the game's code or data raises the counter: a quoted name in the sources outside
    // the achievements' own engine, an "inc_achieve_counter[name]" action in the data tables, or
    // a trigger that raises it.
    static bool HasWriter(const std::string& name)
    {
        for (const gameflow::AchievementTriggerInfo* trigger :
             gameflow::AchievementTriggerData::Instance().GetTriggers()) {
            if (trigger->triggerIncCounter.ContainsHash(num::HashedName(name).GetHash())) return true;
        }
        namespace fs = std::filesystem;
        const fs::path root(testsupport::SourceDir());
        const auto contains = [](const fs::path& file, const std::string& text) {
            std::ifstream in(file);
            std::stringstream all;
            all << in.rdbuf();
            return all.str().find(text) != std::string::npos;
        };
        for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
            if (file.filename().string().rfind("achievement", 0) == 0) continue;
            if (contains(file, "\"" + name + "\"")) return true;
        }
        for (const auto& entry : fs::directory_iterator(root / "data" / "infos")) {
            if (contains(entry.path(), "inc_achieve_counter[" + name + "]")) return true;
        }
        return false;
    }
};

TEST_F(ZELRewardsDataTest, EveryEventOfTheChapterAsksForSomethingItsDayOrders)
{
    int32_t events = 0;
    for (const hst::HSTStageInfo* stage : Chapter()) {
        if (stage->Event.IsEmpty()) continue;
        SCOPED_TRACE(stage->Name.GetName());
        const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(stage->Event);
        ASSERT_NE(event, nullptr) << stage->Event.GetName();
        ++events;
        const std::string kind = event->InternalLogic.name.GetName();
        if (kind != "SERVE_ITEM" && kind != "serve_item") continue;
        const std::string item = event->InternalLogic.value.substr(0, event->InternalLogic.value.find(','));
        const std::set<std::string> ordered = OrderedOn(*stage);
        EXPECT_TRUE(ordered.count(num::Trim(item))) << event->Name.GetName() << " asks for " << item;
    }
    EXPECT_GT(events, 0);
}

// The end card asks "Did you see the mouse?" on every day of the chapter: each day's salon has a
// prop with the mouse's logic, or the question can never be answered (day 2 had none).
TEST_F(ZELRewardsDataTest, EveryDayOfTheChapterHasAMouseToSee)
{
    // Read in a state of its own: the process-wide prop table stays as other suites left it.
    std::vector<std::string> mice;
    script::ScopedState props;
    ASSERT_TRUE(script::ScriptHelper::DoFile(props.Get(), hst::HSTPropData::kFile));
    for (const script::LuaObject& row : testsupport::LuaRows(script::ScriptHelper::GetGlobal(props.Get(), "Props"))) {
        const std::string logic = num::ToLowerCopy(testsupport::LuaString(row, "ActiveLogic"));
        if (logic.rfind("brannocthemouse", 0) == 0) mice.push_back(testsupport::LuaString(row, "Name"));
    }
    ASSERT_FALSE(mice.empty());
    int32_t days = 0;
    for (const hst::HSTStageInfo* stage : Chapter()) {
        SCOPED_TRACE(stage->Name.GetName());
        std::ifstream in(testsupport::SourceDir() + "/data/" + stage->LevelFile);
        ASSERT_TRUE(in) << stage->LevelFile;
        std::stringstream text;
        text << in.rdbuf();
        bool found = false;
        for (const std::string& mouse : mice) found = found || text.str().find("\"" + mouse + "\"") != std::string::npos;
        EXPECT_TRUE(found) << stage->LevelFile << " has no mouse hole";
        ++days;
    }
    EXPECT_GE(days, 5);
}

// The event card and its badge show the event's picture: an event without one, or naming a sprite
// no list loads, leaves an empty square beside its goal (days 2 to 5 had none).
TEST_F(ZELRewardsDataTest, EveryEventOfTheChapterHasAPictureTheGameLoads)
{
    std::set<std::string> sprites;
    script::ScopedState list;
    ASSERT_TRUE(script::ScriptHelper::DoFile(list.Get(), "infos/spritelist.lua"));
    for (const script::LuaObject& file : testsupport::LuaRows(script::ScriptHelper::GetGlobal(list.Get(), "Sprites"))) {
        ASSERT_TRUE(file.IsString());
        script::ScopedState set;
        ASSERT_TRUE(script::ScriptHelper::DoFile(set.Get(), file.GetString())) << file.GetString();
        for (const script::LuaObject& row : testsupport::LuaRows(script::ScriptHelper::GetGlobal(set.Get(), "Sprites"))) {
            sprites.insert(testsupport::LuaString(row, "Name"));
        }
    }
    int32_t events = 0;
    for (const hst::HSTStageInfo* stage : Chapter()) {
        if (stage->Event.IsEmpty()) continue;
        const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(stage->Event);
        ASSERT_NE(event, nullptr) << stage->Event.GetName();
        SCOPED_TRACE(event->Name.GetName());
        EXPECT_FALSE(event->Icon.empty());
        EXPECT_TRUE(sprites.count(event->Icon)) << event->Icon;
        ++events;
    }
    EXPECT_GE(events, 5);
}

// What the event's badge shows: the event's own picture, and the diamond a first completion sends
// from the badge to the HUD ("diamond_icon"). Each must be a sprite of a list the game loads whose
// image is drawn (its file is in the data, or its drawing is among the art the build turns into
// it); a missing one is silently not drawn (the diamond never flew).
TEST_F(ZELRewardsDataTest, EveryEventsBadgePicturesExist)
{
    namespace fs = std::filesystem;
    const fs::path root(testsupport::SourceDir());
    std::map<std::string, std::string> files;
    script::ScopedState list;
    ASSERT_TRUE(script::ScriptHelper::DoFile(list.Get(), "infos/spritelist.lua"));
    for (const script::LuaObject& file : testsupport::LuaRows(script::ScriptHelper::GetGlobal(list.Get(), "Sprites"))) {
        ASSERT_TRUE(file.IsString());
        script::ScopedState set;
        ASSERT_TRUE(script::ScriptHelper::DoFile(set.Get(), file.GetString())) << file.GetString();
        for (const script::LuaObject& row : testsupport::LuaRows(script::ScriptHelper::GetGlobal(set.Get(), "Sprites"))) {
            files.emplace(testsupport::LuaString(row, "Name"), testsupport::LuaString(row, "ImageFile"));
        }
    }
    const auto drawn = [&](const std::string& sprite) -> std::string {
        const auto found = files.find(sprite);
        if (found == files.end()) return "no sprite list names " + sprite;
        const fs::path image(found->second);
        fs::path art = root / "tools" / "uiart" / "data" / image;
        art.replace_extension(".svg");
        if (fs::exists(root / "data" / image) || fs::exists(art)) return {};
        return sprite + ": neither data/" + image.string() + " nor its drawing " + art.string();
    };
    int32_t events = 0;
    for (const auto& [key, event] : hst::HSTEventData::Instance().GetRecords()) {
        SCOPED_TRACE(event->Name.GetName());
        ++events;
        ASSERT_FALSE(event->Icon.empty());
        EXPECT_EQ(drawn(event->Icon), "");
    }
    EXPECT_GE(events, 5);
    EXPECT_EQ(drawn("diamond_icon"), "");

    // The picture lies in the badge, which stays all day, not only on the card that folds away.
    script::ScopedState panel;
    ASSERT_TRUE(script::ScriptHelper::DoFile(panel.Get(), "ui/eventpanel.ui"));
    std::vector<std::string> path;
    std::function<bool(const script::LuaObject&)> find = [&](const script::LuaObject& widget) {
        path.push_back(testsupport::LuaString(widget, "Name"));
        if (path.back() == "minigame_icon") return true;
        const script::LuaObject children = widget.GetByName("Children");
        if (children.IsTable()) {
            for (const script::LuaObject& child : testsupport::LuaRows(children)) {
                if (find(child)) return true;
            }
        }
        path.pop_back();
        return false;
    };
    ASSERT_TRUE(find(script::ScriptHelper::GetGlobal(panel.Get(), "Panel"))) << "the panel has no minigame_icon";
    EXPECT_NE(std::find(path.begin(), path.end(), "minigame_circle_bg"), path.end())
        << "the event's picture is not in the badge: " << testing::PrintToString(path);
}

TEST_F(ZELRewardsDataTest, TheDiamondsTheChapterCanGivePayForTheWholeBackRoom)
{
    // A diamond for each distinct event completed once, and for each challenge stage without one.
    std::set<uint32_t> events;
    int32_t challenges = 0;
    for (int32_t index = 1; index <= 1000; ++index) {
        const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().FindByIndex(index);
        if (!stage) continue;
        if (!stage->Event.IsEmpty() && hst::HSTEventData::Instance().Find(stage->Event)) {
            events.insert(static_cast<uint32_t>(stage->Event.GetHash()));
        } else if (index > kLastChapterStage) {
            ++challenges;
        }
    }
    int32_t price = 0;
    for (const ZELMetagameInfo* piece : ZELMetagameData::Get().GetList()) price += piece->price;
    ASSERT_GT(price, 0);
    EXPECT_GE(static_cast<int32_t>(events.size()) + challenges, price);
}

TEST_F(ZELRewardsDataTest, EveryCounterAndTimerAnAchievementWaitsForHasAWriter)
{
    const auto& triggers = gameflow::AchievementTriggerData::Instance().GetTriggers();
    ASSERT_FALSE(triggers.empty());
    for (const gameflow::AchievementTriggerInfo* trigger : triggers) {
        for (const num::IndexedNameList* list : {&trigger->counterAbove, &trigger->counterBelow, &trigger->timerAbove,
                                                 &trigger->timerBelow}) {
            for (const num::IndexedName& bound : *list) {
                EXPECT_TRUE(HasWriter(bound.name.GetName()))
                    << trigger->name.name.GetName() << " waits for " << bound.name.GetName() << ", which nothing writes";
            }
        }
    }
}

class ZELMenuClicksTest : public zeltest::ZELRoadTest {};

// Ten clicks on the menu's logo: the clicker's two levels, then the hidden fan.
TEST_F(ZELMenuClicksTest, ClicksOnTheMenusLogoEarnTheClickerAndTheSecretFan)
{
    recordOnly = true;
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(MakeFirstProfile());
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELMainMenuState::kStateName); }));
    auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    ui::UIWidget* logo = StateWidget(ZELMainMenuState::kLogo);
    ASSERT_NE(logo, nullptr);
    const int32_t before = achievements->GetCounter(ZELMainMenuState::kClickCounter);
    for (int i = 0; i < 3; ++i) Click(logo);
    EXPECT_EQ(achievements->GetCounter(ZELMainMenuState::kClickCounter), before + 3);
    ASSERT_TRUE(RunUntil([&] { return achievements->HasAchievement("menu_clicker", 1); }, 60));
    EXPECT_FALSE(achievements->HasAchievement("secret_fan", 1));
    // The award slides in over the logo and takes the clicks while it shows; it goes by itself.
    for (int i = 0; i < 8 * 30; ++i) Frame();
    for (int i = 0; i < 7; ++i) Click(logo);
    EXPECT_EQ(achievements->GetCounter(ZELMainMenuState::kClickCounter), before + 10);
    EXPECT_TRUE(achievements->HasAchievement("menu_clicker", 2));
    EXPECT_TRUE(achievements->HasKeyword("menu_fan"));
    ASSERT_TRUE(RunUntil([&] { return achievements->HasAchievement("secret_fan", 1); }, 60));
    EXPECT_TRUE(achievements->HasAchievement("menu_clicker", 2));
    // The menu's timer runs while the menu shows.
    EXPECT_TRUE(achievements->IsTimerRunning(ZELMainMenuState::kMenuTimer,
                                             gameflow::Achievements::GetCurrentProfileSlot()));
}

} // namespace zelrewards
