// The cheat panel's "Minigames" page on the whole application, headless: a row per registered
// mini-game type, and a row picked through the panel opens the game state on the lab stage and
// starts that type's first record on the lab's seated client, from the menu and from a running
// level alike. A stage request that fails takes its mini-game along.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "app/game_rms.h"
#include "game/dev/zel_minigame_cheats.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_level.h"
#include "game/screens/zel_game_state.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/data/hst_config.h"
#include "hst/world/hst_actor.h"
#include "ui/ui_widget.h"

namespace {

// The games need their pictures, so the pick runs on the real device.
class ZELMinigameCheatsTest : public zeltest::ZELRoadTest {
protected:
    void TearDown() override
    {
        gameflow::GameCheatUI::Shutdown();
        ZELRoadTest::TearDown();
    }

    // The panel's row whose entry reads that text, after the page has been opened.
    static gameflow::CheatRow* RowReading(const std::string& text)
    {
        for (const auto& row : gameflow::GameCheatUI::Instance().rows) {
            if (row->entry && row->entry->text == text) return row.get();
        }
        return nullptr;
    }

    // Shows the panel, opens the page by its row and clicks the type's row, as a developer does.
    void PickThroughPanel(const std::string& type)
    {
        gameflow::GameCheatUI::CheatState& cheats = gameflow::GameCheatUI::Instance();
        cheats.visible = true;
        cheats.openCategory.clear();
        ASSERT_TRUE(RunUntil([&] {
            for (const auto& row : cheats.rows) {
                if (row->button && row->button->GetSourceText() == ZELMinigameCheats::kCategory) return true;
            }
            return false;
        }, 30));
        for (const auto& row : cheats.rows) {
            if (row->button && row->button->GetSourceText() == ZELMinigameCheats::kCategory) {
                gameflow::GameCheatUI::OnRowClicked(row->button);
                break;
            }
        }
        ASSERT_EQ(cheats.openCategory, ZELMinigameCheats::kCategory);
        ASSERT_TRUE(RunUntil([&] { return RowReading(type) != nullptr; }, 30)) << type;
        gameflow::GameCheatUI::OnRowClicked(RowReading(type)->button);
    }

    ZELGameState* Game() { return dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName)); }
};

struct LabPick {
    const char* type;
    const char* record;
};

// The first from the menu, the second from inside the lab's running level.
const LabPick kPicks[] = {
    {"fill_mask", "fill_mask"},
    {"hair_wash", "hair_wash_easy"},
};

TEST_F(ZELMinigameCheatsTest, APickOpensTheLabAndStartsTheTypesFirstRecordOnItsSeatedClient)
{
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Lab", "", ""));
    ASSERT_TRUE(RunUntil([&] { return gameflow::GameCheatUI::FindCategory(ZELMinigameCheats::kCategory) != nullptr; },
                         10));

    // One row per type the factory holds, each naming its type: every registered game has a
    // record to start.
    const gameflow::CheatCategory* page = gameflow::GameCheatUI::FindCategory(ZELMinigameCheats::kCategory);
    std::vector<std::string> texts;
    for (const auto& entry : page->entries) {
        std::string text;
        entry->callback(text, 0, entry->userData);
        texts.push_back(text);
    }
    size_t registered = 0;
    for (const auto& type : ZELMinigame::GetFactory()) registered += type.second && type.second->creator ? 1 : 0;
    EXPECT_EQ(texts.size(), registered);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    for (const std::string& text : texts) EXPECT_EQ(text.find("(no record)"), std::string::npos) << text;
    for (const LabPick& pick : kPicks) EXPECT_NE(std::find(texts.begin(), texts.end(), pick.type), texts.end());

    ZELGameState* game = Game();
    ASSERT_NE(game, nullptr);
    for (const LabPick& pick : kPicks) {
        SCOPED_TRACE(pick.type);
        ASSERT_NO_FATAL_FAILURE(PickThroughPanel(pick.type));
        EXPECT_FALSE(gameflow::GameCheatUI::Instance().visible) << "the panel makes way for the game";
        ASSERT_TRUE(RunUntil([&] {
            const ZELLevel* level = game->GetLevel();
            const ZELMinigame* running = level ? level->GetMinigame() : nullptr;
            return Settled(ZELGameState::kStateName) && running && running->IsActive() && running->GetName() == pick.record;
        }, 600)) << "state " << CurrentName();
        ZELLevel* level = game->GetLevel();
        EXPECT_EQ(level->GetStageKey(), ZELMinigameCheats::kLabStage);
        EXPECT_TRUE(level->IsInPlayMode());
        const hst::HSTActor* customer = level->GetActor(num::HashedName("customer"), false);
        ASSERT_NE(customer, nullptr);
        EXPECT_EQ(level->GetMinigame()->GetCustomer(), customer);
        EXPECT_NE(customer->GetCurrentAnimation().GetName().find("sitting"), std::string::npos)
            << customer->GetCurrentAnimation().GetName();
        EXPECT_TRUE(game->GetPendingMinigame().empty());
        // The lab brings nobody in.
        EXPECT_TRUE(level->GetController()->GetCustomerGroups().empty());
    }
}

// A pick whose stage does not load leaves no mini-game waiting for the next level the game
// state sets up.
TEST_F(ZELMinigameCheatsTest, AStageThatFailsDropsItsMinigame)
{
    // Nothing is drawn or played here: the recording device will do.
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Lab", "", ""));
    ZELGameState* game = Game();
    ASSERT_NE(game, nullptr);
    game->SetPendingMinigame(ZELMinigameCheats::FirstRecordOf("fill_mask"));
    ASSERT_FALSE(game->GetPendingMinigame().empty());
    game->SetPendingStage("no_such_stage");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(hst::HSTConfig::Instance().GetMapStateName()); }));
    EXPECT_TRUE(game->GetPendingMinigame().empty());

    game->SetPendingStage(ZELMinigameCheats::kLabStage);
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName) && game->GetLevel()->IsInPlayMode(); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(game->GetLevel()->GetMinigame(), nullptr);
    EXPECT_TRUE(ZELMinigameCheats::FirstRecordOf("no_such_type").empty());
    EXPECT_FALSE(ZELMinigameCheats::Pick("no_such_type"));
}

} // namespace
