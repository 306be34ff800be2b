// The script world with an event manager and a HUD: events and event actions written as the
// tests need them, the process clock stepped by hand and a current profile for the diamonds.
#pragma once

#include "../interface/hst_answering_game_ui.h"
#include "core/keywords.h"
#include "core/timer.h"
#include "hst/level/hst_event_manager.h"
#include "hst/data/hst_event_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_save_data.h"
#include "../world/hst_script_fixture.h"

#include <filesystem>
#include <string>

#include "gameflow/ui_popup_manager.h"
#include "ui/ui_manager.h"

namespace hsttest {

// The event panel with its badge and its description card, as small as the panel needs.
inline std::string EventPanelFile()
{
    return "Panel = { Name = \"eventpanel\", Pos = { 0, 0 }, Size = { 1, 0.25 }, Children = {"
           " { Name = \"bg\", Pos = { 0.5, 0.036 }, Size = { 0.32, 0.12 }, Children = {"
           " { Name = \"minigame_icon\", Size = { 0.06, 0.08 } },"
           " { Name = \"minigame_icon_complete\", Size = { 0.06, 0.08 } },"
           " { Name = \"minigame_icon_incomplete\", Size = { 0.06, 0.08 } },"
           " { Name = \"minigame_desc\", Pos = { 0.08, 0.01 }, Size = { 0.23, 0.1 } } } },"
           " { Name = \"minigame_circle_bg\", Pos = { 0.9, 0.036 }, Size = { 0.08, 0.1 }, Children = {"
           " { Name = \"minigame_circle\", Size = { 0.08, 0.1 } } } } } }";
}

class HSTEventTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        std::filesystem::create_directories(dir.File("ui"));
        dir.Write("ui/eventpanel.ui", EventPanelFile());
        ui::UIManager::Instance().ResetForTests();
        gameflow::UIPopupManager::Instance().ResetForTests();
        gameflow::UIPopupManager::Instance().SetChangingStateQuery(&NeverChangingState);
        UseStepClock();
        ::Keywords::SetProfileSource(&profileSource);
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        save.SelectProfile(0);
        WriteActions("");
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        gameflow::UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        HSTScriptTest::TearDown();
    }
    void OnWorldReset() override
    {
        level->SetGameUI(new AnsweringGameUI<>(level.get()));
        level->SetEventManager(new hst::HSTEventManager(level.get()));
    }

    // Entries of the event table, "{ Name = ... }, ...".
    void WriteEvents(const std::string& entries)
    {
        WriteData(hst::HSTEventData::kFile, "Events = { " + entries + " }");
        hst::HSTEventData::Instance().Load();
    }
    void WriteActions(const std::string& entries)
    {
        WriteData(hst::HSTEventActionData::kFile, "EventActions = { " + entries + " }");
        hst::HSTEventActionData::Instance().Load();
    }
    // One event "goal" with the logic text and the goal parts, started as play starts.
    void StartGoal(const std::string& logic, int32_t parts = 1, const std::string& more = "")
    {
        WriteEvents("{ Name = \"goal\", InternalLogic = \"" + logic + "\", GoalParts = " + std::to_string(parts) +
                    more + " }");
        ResetWorld();
        Start("goal");
    }
    bool Start(const std::string& name)
    {
        const bool known = Events().Init(num::HashedName(name));
        Events().InitLogic();
        Events().OnEnterLevel();
        return known;
    }

    static bool NeverChangingState() { return false; }
    hst::HSTEventManager& Events() { return *level->GetEventManager(); }
    hst::HSTMinigameUI& Panel() { return *level->GetGameUI()->GetMinigameUI(); }
    int32_t Score() { return Controller().GetScore(); }

    FirstProfileKeywords profileSource;
};

} // namespace hsttest
