// The level's screens over a level on a 1366 x 768 screen: panels written into the temporary
// data root's "ui/" as the tests need them, fresh UI and popup managers, a recording renderer
// and a current profile.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../world/hst_world_fixture.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hsttest {

class HSTScreenTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        std::filesystem::create_directories(dir.File("ui"));
        ui::UIManager::Instance().ResetForTests();
        Popups().ResetForTests();
        gameflow::UIPopupAnimations::ResetForTests();
        Popups().SetChangingStateQuery(&NeverChangingState);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
        ::Keywords::SetProfileSource(&profileSource);
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        save.SelectProfile(0);
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        Popups().ResetForTests();
        gameflow::UIPopupAnimations::ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        Graphics::Destroy();
        HSTWorldTest::TearDown();
    }

    static bool NeverChangingState() { return false; }
    static gameflow::UIPopupManager& Popups() { return gameflow::UIPopupManager::Instance(); }
    static hst::HSTProfile& Profile() { return *hst::HSTSaveData::Instance().GetCurrentProfile(); }

    // Writes "ui/<name>.ui" with the panel table's text.
    void WritePanel(const std::string& name, const std::string& panel) { dir.Write("ui/" + name + ".ui", panel); }
    // The loaded panel's widget of that name, or null.
    static ui::UIWidget* Widget(const std::string& panel, const std::string& name)
    {
        ui::UIWidget* root = ui::UIManager::Instance().FindPanel(panel);
        return root ? root->FindChild(name) : nullptr;
    }
    static bool Shown(const std::string& panel, const std::string& name)
    {
        const ui::UIWidget* widget = Widget(panel, name);
        return widget && widget->IsVisible();
    }
    static std::string Text(const std::string& panel, const std::string& name)
    {
        const ui::UIWidget* widget = Widget(panel, name);
        return widget ? widget->GetSourceText() : "<missing>";
    }
    // A click on the widget, as the UI manager sends it.
    static void Click(const std::string& panel, const std::string& name)
    {
        if (ui::UIWidget* widget = Widget(panel, name)) widget->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    }

    FirstProfileKeywords profileSource;
    RecordingGraphics* graphics = nullptr;
};

// Records the calls of a screen's delegates as "<tag>:<widget name>".
struct ScreenAnswers {
    std::vector<std::string> calls;
    void Note(const std::string& tag, ui::UIWidget* widget) { calls.push_back(tag + ":" + (widget ? widget->GetName() : "null")); }
    void Start(int32_t, ui::UIWidget* widget) { Note("start", widget); }
    void Replay(int32_t, ui::UIWidget* widget) { Note("replay", widget); }
    void Continue(int32_t, ui::UIWidget* widget) { Note("continue", widget); }
};

} // namespace hsttest
