// The developer tools' tests share this: the game-flow environment with an application whose
// cheats can be switched, and a window handler with a chosen save folder and screen margins.
#pragma once

#include <memory>
#include <string>

#include "app/game_application.h"
#include "core/log.h"
#include "gameflow_env.h"
#include "platform/window_handler.h"
#include "support/test_support.h"

namespace devtoolsenv {

class DevToolsWindow : public WindowHandler {
public:
    std::string saveFolder;
    float margins[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    bool InitWindow(const std::string&, const std::string&, int32_t, int32_t, uint32_t, uint32_t) override { return true; }
    bool InitGraphics() override { return true; }
    bool CloseWindow() override { return true; }
    bool Tick(float) override { return true; }
    void ReleaseDeviceObjects() override {}
    bool OnGainFocus() override { return true; }
    bool OnLooseFocus() override { return true; }
    bool IdleSleep() override { return false; }
    bool Minimize() override { return true; }
    bool Show() override { return true; }
    void SetFullscreen(uint32_t, uint32_t) override {}
    void SetWindowed(uint32_t, uint32_t) override {}
    std::string GetSystemLanguage() override { return "english"; }
    std::string GetSaveFolder() override { return saveFolder; }
    bool SetCursorByName(const std::string&) override { return true; }
    bool GetCurrentDisplayMode(uint32_t& width, uint32_t& height, uint32_t& bits) override
    {
        return GetDesktopSize(width, height, bits);
    }
    bool SetResolution(uint32_t, uint32_t, uint32_t) override { return true; }
    bool RestoreResolution() override { return true; }
    bool DetectWidescreenMode() override { return false; }
    void GetScreenMargins(float& left, float& top, float& right, float& bottom) override
    {
        left = margins[0];
        top = margins[1];
        right = margins[2];
        bottom = margins[3];
    }
};

class DevToolsApp : public GameApp {
public:
    DevToolsApp(DevToolsWindow* window, const std::string& logPath) : GameApp(window, 0, logPath) {}
    ~DevToolsApp() override { util::Logger::GetInstance().ResetForTests(); }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "dev_tools_test.sav"; }
    void MountArchives() override {}
    bool AreCheatsEnabled() override { return cheats; }
    bool cheats = true;
};

class DevToolsEnv : public gameflowenv::GameflowEnv {
protected:
    void TearDown() override
    {
        app_.reset();
        gameflowenv::GameflowEnv::TearDown();
    }
    // An application (owning a new window handler) with cheats on.
    void MakeApp()
    {
        window_ = new DevToolsWindow;
        window_->saveFolder = dir_.Path() + "/";
        app_ = std::make_unique<DevToolsApp>(window_, dir_.File("dev_tools.log"));
    }

    testsupport::TempDir dir_;
    DevToolsWindow* window_ = nullptr;
    std::unique_ptr<DevToolsApp> app_;
};

} // namespace devtoolsenv
