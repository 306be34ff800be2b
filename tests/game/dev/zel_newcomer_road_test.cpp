// A newcomer's first edit, headless, on a copy of the data folder: in the demo salon F1 opens
// the level editor, 6 takes the prop brush, a click picks up a prop and a click on another tile
// puts it down; F9 opens the in-game save dialog on the level's own file, Enter accepts it and
// Y answers the question whether to replace it. A second start of the game reads the level with
// the prop on its new tile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "app/game_rms.h"
#include "editor/file_dialog_panel.h"
#include "game/rules/zel_app.h"
#include "game/screens/zel_game_state.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_obj.h"

namespace {

namespace fs = std::filesystem;

class ZELNewcomerRoadTest : public zeltest::ZELRoadTest {
protected:
    void SetUp() override
    {
        // The editor writes into the data folder the game reads: a copy of it.
        fs::copy(testsupport::SourceDir() + "/data", dir.File("data"), fs::copy_options::recursive);
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
        zeltest::BeginRoad(dir.File("share"), dir.File("data"));
        ZELApp::SetCheatsForTests(true);
    }

    hst::HSTLevel* OpenSalon()
    {
        Launch();
        if (!RunUntil([&] { return Settled("menu"); })) return nullptr;
        if (!application->GetGameRMS()->AddProfile("Newcomer", "", "")) return nullptr;
        auto* game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
        if (!game) return nullptr;
        game->SetPendingStage("STAGE_1");
        Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
        if (!RunUntil([&] { return Settled(ZELGameState::kStateName) && game->GetLevel(); }, 600)) return nullptr;
        return game->GetLevel();
    }

    void Key(SDL_Keycode sym, SDL_Scancode scancode)
    {
        PushKey(sym, scancode);
        Frame();
        Frame();
    }

    // A screen point over the prop where no other prop is drawn over it.
    static bool PointOnProp(const hst::HSTLevel& level, const hst::HSTObj& prop, math::Vec2& point)
    {
        const math::Vec2 base = (prop.GetPosition() - level.GetCameraOffset()) * level.GetZoom();
        for (float dy = 0.0f; dy > -0.2f; dy -= 0.005f) {
            for (float dx : {0.0f, -0.01f, 0.01f}) {
                const math::Vec2 screen = base + math::Vec2(dx, dy);
                const math::Vec2 world = level.ScreenToWorld(screen);
                if (!prop.ContainsPoint(world)) continue;
                bool covered = false;
                for (const hst::HSTObj* other : level.GetObjects()) {
                    if (other != &prop && other->IsProp() && other->ContainsPoint(world)) covered = true;
                }
                if (covered) continue;
                point = screen;
                return true;
            }
        }
        return false;
    }

    void Road();

    static math::Vec2 TileCentre(const hst::HSTLevel& level, int32_t x, int32_t y)
    {
        const math::Vec2 corner = level.GetTileCorner(x, y);
        return (corner + level.GetTileSize() * 0.5f - level.GetCameraOffset()) * level.GetZoom();
    }

    // The prop of that info name on the tile, in the level as it stands.
    static bool PropStandsAt(const hst::HSTLevel& level, const std::string& name, int32_t x, int32_t y)
    {
        for (const hst::HSTObj* obj : level.GetObjects()) {
            if (obj->IsProp() && obj->GetData() == name && obj->GetTileX() == x && obj->GetTileY() == y) return true;
        }
        for (const hst::HSTObj* obj : level.GetHiddenObjects()) {
            if (obj->IsProp() && obj->GetData() == name && obj->GetTileX() == x && obj->GetTileY() == y) return true;
        }
        return false;
    }
};

// The road, run in a process of its own (two game starts, a data folder of their own).
void ZELNewcomerRoadTest::Road()
{
    hst::HSTLevel* level = OpenSalon();
    ASSERT_NE(level, nullptr);
    Key(SDLK_F1, SDL_SCANCODE_F1);
    ASSERT_TRUE(level->IsEditing());
    Key(SDLK_6, SDL_SCANCODE_6);

    // A prop with a free walkable tile three to its right, the tile no prop stands on.
    hst::HSTObj* prop = nullptr;
    math::Vec2 onProp;
    int32_t toX = 0, toY = 0;
    for (hst::HSTObj* obj : level->GetObjects()) {
        if (!obj->IsProp() || !PointOnProp(*level, *obj, onProp)) continue;
        toX = obj->GetTileX() + 3;
        toY = obj->GetTileY();
        const hst::HSTTile* tile = level->GetTile(toX, toY);
        if (!tile || tile->GetTypeName().empty()) continue;
        bool taken = false;
        for (const hst::HSTObj* other : level->GetObjects()) {
            if (other->IsProp() && other->GetTileX() == toX && other->GetTileY() == toY) taken = true;
        }
        if (taken) continue;
        prop = obj;
        break;
    }
    ASSERT_NE(prop, nullptr) << "no prop of the demo salon can be picked";
    const std::string name = prop->GetData();
    const int32_t fromX = prop->GetTileX();
    const int32_t fromY = prop->GetTileY();

    ClickAt(onProp);
    ClickAt(TileCentre(*level, toX, toY));
    EXPECT_EQ(prop->GetTileX(), toX);
    EXPECT_EQ(prop->GetTileY(), toY);

    const std::string levelFile = dir.File("data/") + level->GetStage()->LevelFile;
    const std::string before = testsupport::ReadText(levelFile);
    // F9 opens the dialog, which reads the rest of the queue in its own frames.
    PushKey(SDLK_F9, SDL_SCANCODE_F9);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushKey(SDLK_y, SDL_SCANCODE_Y);
    Frame();
    Frame();
    EXPECT_NE(testsupport::ReadText(levelFile), before) << "the level file was not written";
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(editor::FileDialogPanel::kPanelName), nullptr);

    // The next start reads the saved level.
    zeltest::EndRoad(application, started);
    started = false;
    hst::ResetActionFactoryForTests();
    hst::ResetPropActionFactoryForTests();
    zeltest::BeginRoad(dir.File("share2"), dir.File("data"));
    ZELApp::SetCheatsForTests(true);
    hst::HSTLevel* again = OpenSalon();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(PropStandsAt(*again, name, toX, toY)) << name << " from " << fromX << "," << fromY;
    EXPECT_FALSE(PropStandsAt(*again, name, fromX, fromY));
}

// The road leaves process-wide state of two game starts behind (caches, tables, the random
// sequence) that the other roads must not inherit: it runs in a child process.
TEST_F(ZELNewcomerRoadTest, F1SixAClickOnAPropAClickOnATileF9EnterYesAndTheNextStartHasItThere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Road();
            if (::testing::Test::HasFailure()) std::fprintf(stderr, "the newcomer's road failed\n");
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
