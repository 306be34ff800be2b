// Popup tests share this: panels from a temp data folder, a fresh popup manager and popup
// animation table, and a minimal application (popups animate only while one exists).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../ui/panel_env.h"
#include "app/game_application.h"
#include "core/log.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"

namespace popuptest {

class PopupTestApp : public GameApp {
public:
    explicit PopupTestApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    // The logger is a singleton, so it is reset here to keep it from carrying this application's
    // state into the next test.
    ~PopupTestApp() override { util::Logger::GetInstance().ResetForTests(); }

    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "popup_test.rms"; }
    void MountArchives() override {}
};

// The static inside an inline function is one object for the whole program, so test files that
// include this header share the same flag, and the returned reference lets a test write
// ChangingState() = true.
inline bool& ChangingState()
{
    static bool changing = false;
    return changing;
}
inline bool AnswerChangingState() { return ChangingState(); }

class PopupDataTest : public PanelDataTest {
protected:
    void SetUp() override
    {
        PanelDataTest::SetUp();
        popups.ResetForTests();
        gameflow::UIPopupAnimations::ResetForTests();
        ChangingState() = false;
        // Installing a function rather than a value means a test can flip the flag after SetUp and
        // the next query answers with the new setting.
        popups.SetChangingStateQuery(&AnswerChangingState);
    }
    void TearDown() override
    {
        popups.ResetForTests();
        gameflow::UIPopupAnimations::ResetForTests();
        application.reset();
        PanelDataTest::TearDown();
    }
    void StartApplication() { application = std::make_unique<PopupTestApp>(dir.File("zel.log")); }

    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    std::unique_ptr<PopupTestApp> application;
};

} // namespace popuptest
