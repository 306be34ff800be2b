// The developer tools' tests share this: the game-flow environment with an application whose
// cheats can be switched, and a window handler with a chosen save folder and screen margins.
#pragma once

#include <memory>
#include <string>

#include "app/game_application.h"
#include "core/log.h"
#include "gameflow_env.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"

namespace devtoolsenv {

// The save folder is set by MakeApp; the margins are the tests' to change.
class DevToolsWindow : public testsupport::NullWindowHandler {
public:
    float margins[4] = {0.0f, 0.0f, 1.0f, 1.0f};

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
