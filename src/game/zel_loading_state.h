// The game's loading screen: the boot splash, then the assets on the main thread (the progress
// callback keeps the screen drawn), then the main menu behind a transition.
#pragma once

#include "gameflow/loading_state.h"

class ZELLoadingState : public gameflow::LoadingState {
public:
    static constexpr const char* kNextState = "MainMenu";
    // What the menu needs whatever the asset list names: the binary sprite cache and the theme.
    static constexpr const char* kSpriteCache = "ui_img/sprites.bin";
    static constexpr const char* kTheme = "ui/theme.lua";

    explicit ZELLoadingState(camera::FbCamera* camera);

    bool UsesLoaderThread() override { return false; }
    // The asset list, plus the sprite cache and the theme when it does not name them.
    void SetupSprites() override;
    // Builds the main menu through the application and leaves for it.
    void OnLoadingFinished() override;
};
