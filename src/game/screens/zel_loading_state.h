// The game's loading screen: the boot splash, then the assets of "infos/spritelist.lua" (the
// sprite cache and the theme among them) on the main thread, several a frame, the progress
// callback keeping the screen drawn, then the main menu at once.
#pragma once

#include <chrono>
#include <cstddef>

#include "gameflow/loading_state.h"

class ZELLoadingState : public gameflow::LoadingState {
public:
    static constexpr const char* kNextState = "menu";

    explicit ZELLoadingState(camera::FbCamera* camera);

    // What the demo's asset list and its data tables report ("Loading complete" in the log), so
    // the bar fills evenly; the road test holds it to the count.
    static constexpr int32_t kDemoUnitCount = 359;

    bool UsesLoaderThread() override { return false; }
    int32_t GetDefaultUnitCount() override { return kDemoUnitCount; }
    // With the screen-scale surface the splash pages still fill the window: they draw straight
    // to it, at its size.
    void RenderBootSplash() override;
    // Its panels close without their close hooks, except the one the application keeps drawing
    // its loading overlay with; the fade behind popups starts over.
    bool OnExit() override;
    // The panel the application's loading overlay looks up by name.
    static constexpr const char* kOverlayPanel = "loading";
    // Leaves for the main menu, which the application's preload has made with the other states.
    void OnLoadingFinished() override;
    // The assets of the list, as many per frame as fit in the slice.
    bool UpdateAssetLoading(float dt) override;
    static constexpr std::chrono::milliseconds kAssetSlice{8};
    // The framework's data tables (each reports a unit of the bar as it loads), as many per
    // frame as fit in the slice; after them the game's tables, settings and states.
    bool UpdatePhase3(float dt) override;
    static constexpr std::chrono::milliseconds kTableSlice{8};

    // Sprite files left out of the asset list: their sprites are made at the end of loading
    // without their pictures, which load on first use. None shows before a day (the mini-games'
    // pictures, most of what the list would make) or before an editor opens (the background
    // editor's), and leaving this screen would let go of their textures unused anyway.
    static constexpr const char* kDeferredSpriteFiles[] = {"minigames/sprites.lua", "backgrounds/sprites.lua",
                                                           "decals/sprites.lua", "decals/sprites2.lua"};
    static void AddDeferredSprites();

private:
    size_t tableStep_ = 0;
};
