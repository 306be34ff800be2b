// The window and desktop the game's road tests run on under SDL's offscreen driver.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_application.h"
#include "core/log.h"
#include "core/random.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/theora_stream.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_util.h"
#include "hst/data/hst_save_data.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_data_tables.h"
#include "gameflow/screen_scale.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/world/hst_util.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_resolution.h"
#include "scene/background/bg_scene.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vfx/vfx_system.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace zeltest {

// The window of the road: the frame pacer's sleep would only slow the test down.
class ZELRoadWindow : public ZELAppHandler {
public:
    using ZELAppHandler::ZELAppHandler;
    bool IdleSleep() override { return true; }
};

// A desktop of a given size (SDL's offscreen display is 4:3): a wide one makes full screen take
// the desktop's size, unlike the window.
class WideDisplay : public DisplayBackend {
public:
    WideDisplay(uint32_t width, uint32_t height) : width_(width), height_(height) {}
    bool GetDesktopMode(Mode& mode) override
    {
        mode = Mode{width_, height_, 32, 60.0f};
        return true;
    }
    bool GetCurrentMode(Mode& mode) override { return GetDesktopMode(mode); }
    int32_t ChangeMode(uint32_t, uint32_t, uint32_t) override { return display::kDisplayChangeSuccessful; }

private:
    uint32_t width_, height_;
};

// The seed of every road's randoms.
inline constexpr uint32_t kRoadSeed = 20261;

// The injected clock of the road, in microseconds; a frame adds its length.
inline uint64_t& RoadClock()
{
    static uint64_t micros = 0;
    return micros;
}

// The process-wide tables read whole from the data root: a fixture run before in the same
// process may have left its own rows in them, and they load only once by themselves.
inline void ReloadRoadTables()
{
    for (const hst::HSTDataTableEntry& entry : hst::GetDataTableRegistry()) entry.instance().Load();
    ZELServiceData::Get().Load();
    ZELUpgradeProgressData::Get().Load();
    ZELHairColorData::Get().Load();
    ZELMinigameData::Get().Load();
    ZELMinigameActorData::Get().Load();
    ZELMinigameCursorData::Get().Load();
    ZELMetagameData::Get().Load();
    ZELAnimModData::Get().Load();
    ZELAnchorOffsets::Get().Load();
    // The upgrade system keeps pointers into the effect table just reloaded.
    hst::HSTUpgradeSystem::Instance().ClearEffects();
    // The special-effect table loads once, from the data root of whichever suite used it first.
    // An earlier road's parts go first (as a level start lets them go); the rows are read again
    // only when no part waiting on its delay still points at them.
    vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    effects.Reset();
    if (effects.GetDelayedCount() == 0) vfx::VFXSystemData::Instance().LoadData();
}

// The road's own vertex animations: the process-wide cache loads its pack once, and an earlier
// test may have made it load from its own folder.
inline std::unique_ptr<bones::VAnimCache>& RoadAnimations()
{
    static std::unique_ptr<bones::VAnimCache> cache;
    return cache;
}

// A save folder under shareFolder, the offscreen driver, the data folder and the road's clock.
inline void BeginRoad(const std::string& shareFolder, const std::string& dataFolder)
{
    setenv("XDG_DATA_HOME", shareFolder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The application opens its own log; one an earlier test left open would take its lines.
    util::Logger::GetInstance().ResetForTests();
    // The sprites an earlier test loaded (or the files it marked loaded and then emptied) would
    // stand in for the game's own: the application adds its sets to an empty one.
    ui::SpriteSet::Instance().Clear();
    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(dataFolder);
    // The videos' table is read from the data root once, on first use: one an earlier road
    // built holds its own folder's paths, which may be gone.
    TheoraStream::ResetStreamTable();
    RoadClock() = 0;
    // The screen's size, scale and letterbox offsets are process-wide: a road on another window
    // left its own, which only the GL device publishes again as it begins a frame.
    gfx::ResetForTests();
    util::Timer::SetClockForTests([] { return RoadClock(); }, 1e-6);
    // The game seeds its randoms from the calendar time: a road plays the same day whenever
    // it runs, and whatever the suites before drew.
    GameApp::SetRandomSeedForTests(kRoadSeed);
    num::ResetRandomForTests(kRoadSeed);
    std::srand(kRoadSeed);
    util::Timer::GetInstance().ResetForTests();
    // The pointer, the keys and the widgets under them as a fresh start has them: a press an
    // earlier road left held or a hover it left set would take the first click of this one.
    input::Mouse::GetInstance().ResetForTests();
    input::Keyboard::GetInstance().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
    ReloadRoadTables();
    // The keyword registries run the configuration's hook only once, for whichever
    // configuration was installed then (an earlier fixture's): the game's keywords stand again.
    ZELConfig game;
    game.RegisterActions();
    game.RegisterPropActions();
    game.RegisterPropLogics();
    game.RegisterTileLogics();
    // The salon's process-wide rule state, as a fresh start has it.
    g_LastServedGroup = {};
    g_LastServiceTime = 0.0f;
    g_PatienceDrainFactor = 1.0f;
    g_ScoreFactor = 1.0f;
    // A day an earlier road could not start is named by the next map shown, whichever game
    // shows it: its notice would lie over this road's screens.
    (void)ZELUtil::TakeBrokenDayFile();
    // The profiles in memory are the save file's, which this road's game reads itself.
    hst::HSTSaveData::Instance().Clear();
    // The map sets the scenes' load flags for the whole process as it first shows; a fresh start
    // loads its menu without them, and a road after a map's would stretch the menu's tiles.
    background::BGScene::SetRescaleTiles(false);
    background::BGScene::SetKeepPixelPositions(false);
    RoadAnimations() = std::make_unique<bones::VAnimCache>();
    bones::VAnimCache::Install(RoadAnimations().get());
}

// Finishes a game still running and gives back what BeginRoad took.
inline void EndRoad(ZELApp*& application, bool started)
{
    // The developer panel is process-wide and the game never takes it down: a road with cheats
    // on would leave its pages to the next road, built on this game's widgets.
    gameflow::GameCheatUI::Shutdown();
    if (application) ZELApp::Finish(application, started);
    application = nullptr;
    // The game has saved its profiles; kept in memory, the current one would take the tips a
    // later test's level shows as seen.
    hst::HSTSaveData::Instance().Clear();
    // The level's kept outline shader belongs to the renderer that has just gone.
    hst::HSTUtil::ResetForTests();
    gameflow::ScreenScale::Instance().ResetForTests();
    gfx::ResetForTests();
    util::Timer::SetClockForTests(nullptr, 0.0);
    GameApp::SetRandomSeedForTests(0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    vfs::VFS::ResetForTests();
    TheoraStream::ResetStreamTable();
    bones::VAnimCache::Install(nullptr);
    RoadAnimations().reset();
    // Start-up defers the sprite set's pictures until the loading screen takes over; a run that
    // stopped before that must not leave later tests with deferred pictures.
    ui::SpriteSet::Instance().SetLazy(false);
    // The log stays open until the process ends, as the game's does: closed here, before its
    // folder goes.
    util::Logger::GetInstance().ResetForTests();
    unsetenv("XDG_DATA_HOME");
}

} // namespace zeltest
