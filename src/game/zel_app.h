// The game's window handler and application object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/gl_graphics_service.h"
#include "audio/audio_service.h"
#include "game/zel_frame.h"
#include "platform/window_handler_sdl.h"
#include "text/console_painter.h"
#include "text/text_service.h"
#include "ui/ui_service.h"

// The game's window: its save folder is always "zel" under the maker's folder.
class ZELAppHandler : public WindowHandlerSDL {
public:
    std::string GetGameFolderName() override { return "zel"; }
};

class ZELApp : public GameApp {
public:
    static constexpr uint32_t kDefaultWidth = 1366;
    static constexpr uint32_t kDefaultHeight = 768;
    // The face of the font made before the font list ("Default" until then) and its file.
    static constexpr const char* kDebugFace = "consola";
    static constexpr const char* kDebugFaceFile = "dejavusansmono";

    ZELApp(WindowHandler* window, const std::string& logPath);
    ~ZELApp() override;

    // Creates the application, sizes and opens the window, runs the main loop until the
    // window closes and shuts down. 0 after a normal run, -1 when the game could not start.
    // The command line is a list of items "name[value]" separated by "," or "|".
    static int CrossPlatformMain(WindowHandler* window, const std::string& title, const std::string& logPath,
                                 uint32_t defaultWidth, uint32_t defaultHeight, const std::string& commandLine);

    bool Tick() override;
    void OnInitFonts() override;
    // Alt+Enter: through the settings once they exist, straight to the window until then.
    void ToggleFullscreen() override;
    void OnInitInput() override;
    void InitConsole() override;
    void StartGame() override;
    std::string GetSaveFileName() override;
    void MountArchives() override;
    GameRMS* CreateGameRMS() override;

    bool IsSmallScreen() override { return smallScreen_; }
    // The idle sleep stays short also without focus.
    bool SleepsWhenInactive() override { return false; }
    bool AreCheatsEnabled() override { return false; }
    bool BuildsStandardMainMenu() override { return false; }
    bool LocalisesPaths() override { return false; }
    bool AppliesEditionReplacements() override { return false; }

    bool IsStartingUp() const { return !gameStarted_; }
    uint32_t GetWindowWidth() const { return windowWidth_; }
    uint32_t GetWindowHeight() const { return windowHeight_; }
    bool HasNoArchives() const { return noArchives_; }

    // L: the next installed language, its texts and fonts.
    void SwitchLanguage();

private:
    class LanguageKey;

    app::GLGraphicsService graphics_;
    audio::AudioLayerService audio_;
    ui::UIService ui_;
    lang::TextLayerService text_;
    ui::UILayerHost textHost_;
    lang::ConsolePainter consolePainter_;
    ZELStartupFrame frame_;
    bool autoPlayScale_ = false;
    uint32_t windowWidth_ = kDefaultWidth;
    uint32_t windowHeight_ = kDefaultHeight;
    bool gameStarted_ = false;
    bool noArchives_ = true;
    bool forceVSync_ = true;
    bool smallScreen_ = false;
    std::unique_ptr<LanguageKey> languageKey_;
    std::unique_ptr<ZELSoundKeys> soundKeys_;
};
