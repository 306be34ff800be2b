// A day whose files cannot be read, headless on a copy of the data folder: a level file cut in
// half, an empty one, one whose HST is no table, its walk graph cut or empty, a client table that is damaged, empty or a
// FIFO, an actor or item table cut in half, no station orders or services, and an upgrade table
// cut in half or empty. Each sends the player back to the map, where a notice names the file
// and the log, and the save keeps what it had; nothing of such a day is drawn on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "app/game_rms.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_game_state.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_map_waypoint.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_map.h"
#include "hst/level/hst_level.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStage = "STAGE_1";
constexpr const char* kLevelFile = "level/salon_01.lua";
constexpr const char* kWaypoints = "level/salon_01_wp.lua";
constexpr const char* kCustomers = "infos/customers.lua";
constexpr const char* kActors = "infos/actors.lua";
constexpr const char* kItems = "infos/items.lua";
constexpr const char* kOrders = "infos/serviceproporders.lua";
constexpr const char* kServices = "infos/services.lua";
constexpr const char* kUpgrades = "infos/upgrades.lua";
constexpr const char* kStages = "infos/stages.lua";
constexpr const char* kMapRegions = "infos/mapregions.lua";

// The tables the cases damage, read again from the copy.
void ReloadTables()
{
    hst::HSTCustomerGroupData::Instance().Load();
    hst::HSTActorData::Instance().Load();
    hst::HSTItemData::Instance().Load();
    hst::HSTServicePropOrderData::Instance().Load();
    ZELServiceData::Get().Load();
    hst::HSTUpgradeData::Instance().Load();
}

class ZELBrokenDayTest : public zeltest::ZELRoadTest {
protected:
    void SetUp() override
    {
        fs::copy(testsupport::SourceDir() + "/data", dir.File("data"), fs::copy_options::recursive);
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
        zeltest::BeginRoad(dir.File("share"), dir.File("data"));
        recordOnly = true;
    }
    void TearDown() override
    {
        // Later tests in this process read the tables of the data they run on.
        for (const char* file : {kCustomers, kActors, kItems, kOrders, kServices, kUpgrades, kStages, kMapRegions}) {
            RestoreFile(file);
        }
        ReloadTables();
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        ZELRoadTest::TearDown();
    }

    // The map opened on a profile, with the map table cut in half: its notice names the file.
    void ExpectMapNamesBrokenTable(const char* file)
    {
        const std::string text = ReadSource(file);
        WriteFile(file, text.substr(0, text.size() / 2));
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Broken", "", ""));
        const std::string map = hst::HSTConfig::Instance().GetMapStateName();
        Flow().GoToState(ZELGameState::kTransition, map);
        const std::string path = ZELApp::DataFileOnDisk(file);
        EXPECT_TRUE(RunUntil([&] { return Settled(map) && NoticeText().find(path) != std::string::npos; }))
            << NoticeText();
        EXPECT_NE(NoticeText().find("zel.log"), std::string::npos) << NoticeText();
        ASSERT_NE(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
        EXPECT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile()->GetName(), "Broken");
    }

    std::string DataFile(const std::string& name) { return dir.File("data") + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text)
    {
        fs::remove(DataFile(name));
        std::ofstream(DataFile(name), std::ios::binary) << text;
    }
    void RestoreFile(const std::string& name)
    {
        fs::remove(DataFile(name));
        fs::copy_file(testsupport::SourceDir() + "/data/" + name, DataFile(name));
    }
    std::string ReadSource(const std::string& name)
    {
        std::ifstream in(testsupport::SourceDir() + "/data/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ui::UIWidget* NoticeWidget()
    {
        gameflow::UIPopup* popup =
            gameflow::UIPopupManager::Instance().GetPopup(gameflow::popup_widgets::kPromptPanel, false, false);
        return popup ? popup->GetWidget(gameflow::popup_widgets::kPromptText) : nullptr;
    }
    std::string NoticeText()
    {
        ui::UIWidget* text = NoticeWidget();
        return text ? text->GetText() : std::string();
    }
    // Starts the day from the map's side and waits until the player is back on the map with a
    // notice that names the file (an earlier notice's text is wiped first).
    // On the way, no frame has a salon to draw or shows the HUD: the notice is the first the
    // player sees of the day.
    void PlayDay(ZELGameState& game, const std::string& file)
    {
        if (ui::UIWidget* text = NoticeWidget()) text->SetText(std::string());
        game.SetPendingStage(kStage);
        Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
        const std::string map = hst::HSTConfig::Instance().GetMapStateName();
        const std::string path = ZELApp::DataFileOnDisk(file);
        int dayFrames = 0, salonFrames = 0, hudFrames = 0;
        EXPECT_TRUE(RunUntil([&] {
            if (CurrentName() == ZELGameState::kStateName) {
                ++dayFrames;
                if (hst::HSTLevel::GetCurrent()) ++salonFrames;
                for (const char* hud : {"gamescreen", "start_level"}) {
                    const ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(hud);
                    if (panel && panel->IsVisibleInTree()) ++hudFrames;
                }
            }
            return Settled(map) && NoticeText().find(path) != std::string::npos;
        })) << NoticeText();
        EXPECT_NE(NoticeText().find("zel.log"), std::string::npos) << NoticeText();
        EXPECT_GT(dayFrames, 0);
        EXPECT_EQ(salonFrames, 0);
        EXPECT_EQ(hudFrames, 0);
    }
};

TEST_F(ZELBrokenDayTest, ADayWhoseFilesCannotBeReadNamesThemOnTheMap)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    auto* game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
    ASSERT_NE(game, nullptr);
    hst::HSTStageData::Instance().Load();
    ReloadTables();
    const std::string level = ReadSource(kLevelFile);
    const std::string waypoints = ReadSource(kWaypoints);
    const std::string customers = ReadSource(kCustomers);
    const std::string actors = ReadSource(kActors);
    const std::string items = ReadSource(kItems);
    const std::string orders = ReadSource(kOrders);
    const std::string upgrades = ReadSource(kUpgrades);
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Broken", "", ""));
    hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetMoney(150);
    profile->AddUpgrade("deluxe_chairs");

    const struct {
        const char* what;
        const char* file;
        std::string text;
    } cases[] = {
        {"level cut in half", kLevelFile, level.substr(0, level.size() / 2)},
        {"empty level", kLevelFile, ""},
        {"HST no table", kLevelFile, "HST = 5\n"},
        // Nobody could walk anywhere: clients would stand at the door all day.
        {"waypoints cut in half", kWaypoints, waypoints.substr(0, waypoints.size() / 2)},
        {"no waypoints", kWaypoints, ""},
        {"clients cut in half", kCustomers, customers.substr(0, customers.size() / 2)},
        {"no clients", kCustomers, ""},
        {"actors cut in half", kActors, actors.substr(0, actors.size() / 2)},
        {"items cut in half", kItems, items.substr(0, items.size() / 2)},
        // The clock would run in a salon nobody comes to.
        {"station orders cut in half", kOrders, orders.substr(0, orders.size() / 2)},
        {"no services", kServices, ""},
        // The shop would be skipped and the chairs the player bought missing from the salon.
        {"upgrades cut in half", kUpgrades, upgrades.substr(0, upgrades.size() / 2)},
        {"no upgrades", kUpgrades, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file, c.text);
        ReloadTables();
        PlayDay(*game, c.file);
        RestoreFile(c.file);
        ReloadTables();
        // The save is as it was.
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->GetName(), "Broken");
        EXPECT_EQ(profile->GetMoney(), 150);
        EXPECT_EQ(profile->GetUpgrades(), std::vector<std::string>{"deluxe_chairs"});
    }

    // A FIFO in place of the client table is read as nothing, without waiting for a writer.
    fs::remove(DataFile(kCustomers));
    ASSERT_EQ(::mkfifo(DataFile(kCustomers).c_str(), 0600), 0);
    hst::HSTCustomerGroupData::Instance().Load();
    EXPECT_FALSE(hst::HSTCustomerGroupData::Instance().HasReadRecords());
    PlayDay(*game, kCustomers);

    // With its files mended the same day plays.
    RestoreFile(kCustomers);
    hst::HSTCustomerGroupData::Instance().Load();
    game->SetPendingStage(kStage);
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName) && game->GetLevel(); }));
}

// Without its stage table no node of the map opens a day, and without its region table the map
// shows no region at all: the map says so as it opens, rather than leaving the player before
// nodes that do nothing or a blank map.
TEST_F(ZELBrokenDayTest, AMapWithoutItsStageTableNamesIt)
{
    ExpectMapNamesBrokenTable(kStages);
}

TEST_F(ZELBrokenDayTest, AMapWithoutItsRegionTableNamesIt)
{
    ExpectMapNamesBrokenTable(kMapRegions);
}

// A day's start card that cannot be read: the node the player opens names the file rather
// than doing nothing.
TEST_F(ZELBrokenDayTest, ANodeWithoutItsStartCardNamesIt)
{
    const char* card = "ui/start_level.ui";
    const std::string text = ReadSource(card);
    WriteFile(card, text.substr(0, text.size() / 2));
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Broken", "", ""));
    const std::string map = hst::HSTConfig::Instance().GetMapStateName();
    Flow().GoToState(ZELGameState::kTransition, map);
    ASSERT_TRUE(RunUntil([&] {
        auto* state = dynamic_cast<hst::HSTMapState*>(Flow().GetCurrentState());
        const hst::HSTMap* shown = state && Settled(map) ? state->FindMap() : nullptr;
        const hst::HSTMapWaypoint* node = shown ? shown->FindWaypoint(1) : nullptr;
        return node && !node->IsAnimating();
    }));
    EXPECT_TRUE(NoticeText().empty()) << NoticeText();
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    const std::string path = ZELApp::DataFileOnDisk(card);
    EXPECT_TRUE(RunUntil([&] { return NoticeText().find(path) != std::string::npos; })) << NoticeText();
    WriteFile(card, text);
}

} // namespace
