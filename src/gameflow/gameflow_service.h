// The game flow behind the application's service: the game-flow manager runs each frame, the
// popup manager keeps the popups and prompts, the screen scale its surface, and the standard
// main menu with the credits is built here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_services.h"
#include "graphics/output_mode.h"

class GameApp;

namespace camera {
class FbCamera;
}

namespace ui {
class UIWidget;
}

namespace gameflow {

class GameFlowLayerService : public app::GameFlowService {
public:
    static constexpr const char* kMainMenuState = "MainMenu";
    static constexpr const char* kMainMenuPanel = "ui/main_menu.ui";
    static constexpr const char* kCreditsState = "credits";
    static constexpr const char* kCreditsData = "scripts/credits.lua";
    // The main menu's buttons and the popups they open.
    static constexpr const char* kHighscoreButton = "HIGHSCORE";
    static constexpr const char* kSettingsButton = "SETTINGS";
    static constexpr const char* kChangeUserButton = "CHANGE_USER";
    static constexpr const char* kQuitButton = "QUIT_GAME";
    static constexpr const char* kAchievementsButton = "ACHIEVEMENTS";
    static constexpr const char* kMoreGamesButton = "MORE_GAMES";
    static constexpr const char* kHighscorePopup = "createprofile";
    static constexpr const char* kSettingsPopup = "Settings";

    // The application's main camera, which every screen draws with; null without one.
    static camera::FbCamera* CameraOf(GameApp& application);

    GameFlowLayerService();
    ~GameFlowLayerService() override;

    void Update() override;
    void Shutdown() override;
    void Reset() override;
    void ClearPopups() override;
    int32_t CountOpenFlaggedPopups() override;
    // The texts are string-table keys.
    void StartPrompt(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey,
                     const std::string& textParam) override;
    void ShowPopup(const std::string& name) override;
    void ReleaseScreenScale() override;
    // The more-games catalogue: its set-up, and its entries' popups once the main menu exists.
    void SetupMoreGames(bool forcePack) override;
    void ResetMoreGames() override;
    std::unique_ptr<app::GameSettings> CreateGameSettings() override;
    std::unique_ptr<app::Achievements> CreateAchievements() override;
    // The application's main-menu state (the standard "MainMenu" on the menu panel, made once)
    // and "credits"; the buttons that need the settings object stay unbound while the
    // application has none.
    void BuildStandardMainMenu(GameApp& application) override;

    bool PausesAudioOnFocusLoss(bool fullscreen) override;
    bool ResumesAudioOnFocus() override;
    // Gaining the focus stamps the manager's focus-gain time (the short pause after it).
    void OnFocusGained() override;
    void OnFocusLost() override;

private:
    class MenuActions;
    // Around every device reset the scaled frame's surface goes and comes back.
    class ScreenScaleOwner : public gfx::DeviceDataOwner {
    public:
        void ReleaseDeviceData() override;
        void RestoreDeviceData() override;
    };
    std::unique_ptr<MenuActions> actions_;
    ScreenScaleOwner screenScaleOwner_;
};

} // namespace gameflow
