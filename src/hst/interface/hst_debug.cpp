/*
 * Keeps one process-wide state (flag bytes, stage list, toggle rows) and builds the cheat menu
 * over it. The first GetDebugFlags call runs BuildCheatMenu, which creates the hidden stage list,
 * hands a new panel to the cheat UI and registers the rows with their callbacks. A callback writes
 * its row's text on each call and acts only when activate is nonzero. The overlay and the stage
 * list exclude each other: picking "select level" switches the overlay off, and TickDebugOverlay
 * hides the list while the overlay is on.
 */
#include "hst/interface/hst_debug.h"

#include <memory>
#include <vector>

#include "app/game_application.h"
#include "core/string_utils.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_game_cheat_ui.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

struct DebugState {
    uint8_t flags[kDebugFlagCount] = {};
    std::unique_ptr<HSTStagesSelect> stagesSelect;
    std::string pendingStage;
    // The "dd" rows; the cheat panel keeps pointers to them.
    std::vector<std::unique_ptr<HSTDebugToggle>> toggles;
};

DebugState& DebugStateInstance()
{
    // Constructed on first use, so a caller running during static initialisation also gets a
    // complete table.
    static DebugState state;
    return state;
}

bool debugMenuTried = false;

ui::UIWidget* StagesSelectPanel()
{
    HSTStagesSelect* select = DebugStateInstance().stagesSelect.get();
    return select ? select->GetPanel() : nullptr;
}

HSTProfile* DebugProfile() { return HSTSaveData::Instance().GetCurrentProfile(); }

void CheatSelectLevel(std::string& outText, int32_t activate, void*)
{
    outText = "select level";
    if (!activate) return;
    HSTStagesSelect* select = DebugStateInstance().stagesSelect.get();
    ui::UIWidget* panel = StagesSelectPanel();
    // A list that is already visible is left as it is; only the overlay closes.
    if (select && (!panel || !panel->IsVisible())) {
        if (panel) panel->Show();
        select->Refresh();
        // The panel is fetched again because it may not have existed before Refresh.
        if (ui::UIWidget* built = StagesSelectPanel()) ui::UIManager::Instance().MovePanelToTop(built);
    }
    // Has to go off here, or the next TickDebugOverlay would hide the list just shown.
    SetDebugOverlay(false);
}

void CheatAddCash(std::string& outText, int32_t activate, void*)
{
    outText = "add 5000 cash";
    if (!activate) return;
    if (HSTProfile* profile = DebugProfile()) profile->AddMoney(5000);
}

void CheatUnlockAllLevels(std::string& outText, int32_t activate, void*)
{
    outText = "unlock all levels";
    if (!activate) return;
    // The table's last entry need not be its highest stage (bonus stages come in any order).
    const HSTStageInfo* highest = nullptr;
    // Scans all records for the largest Index and skips null ones: indexes 3, 12 and 7 give 12. An
    // empty table leaves highest null and the profile untouched.
    for (const auto& entry : HSTStageData::Instance().GetRecords()) {
        if (entry.second && (!highest || entry.second->Index > highest->Index)) highest = entry.second;
    }
    HSTProfile* profile = DebugProfile();
    if (highest && profile) profile->SetHighestStageUnlocked(highest->Index);
}

void CheatResetTips(std::string& outText, int32_t activate, void*)
{
    outText = "reset tip popups";
    if (!activate) return;
    if (HSTProfile* profile = DebugProfile()) profile->ClearSeenTips();
}

} // namespace

uint8_t* GetDebugFlags()
{
    DebugState& state = DebugStateInstance();
    if (!debugMenuTried) {
        // Set before the build starts, so a flag read made during BuildCheatMenu gets the table
        // instead of starting a second build.
        debugMenuTried = true;
        BuildCheatMenu(state.flags);
    }
    return state.flags;
}

bool IsDebugFlagOn(int32_t index)
{
    // The range check comes first, so an index such as -1 or 255 returns false without reading the
    // table or starting the menu build.
    return index >= 0 && index < kDebugFlagCount && GetDebugFlags()[index] != 0;
}

bool IsDebugOverlayOn() { return gameflow::GameCheatUI::Instance().visible; }

void SetDebugOverlay(bool on) { gameflow::GameCheatUI::Instance().visible = on; }

void TickDebugOverlay(float frameTime)
{
    gameflow::GameCheatUI::Update(frameTime);
    ui::UIWidget* select = StagesSelectPanel();
    if (IsDebugOverlayOn() && select && select->IsVisible()) select->Hide();
}

HSTStagesSelect* GetStagesSelect() { return DebugStateInstance().stagesSelect.get(); }

std::string& GetPendingStage() { return DebugStateInstance().pendingStage; }

void ToggleDebugFlag(std::string& outText, int32_t activate, void* row)
{
    const auto* toggle = static_cast<const HSTDebugToggle*>(row);
    if (!toggle) return;
    // Taken from the state and not through GetDebugFlags, so drawing a row's text never starts a
    // menu build.
    uint8_t* flags = DebugStateInstance().flags;
    const bool inside = toggle->index >= 0 && toggle->index < kDebugFlagCount;
    if (activate && inside) flags[toggle->index] = flags[toggle->index] ? 0 : 1;
    const bool on = inside && flags[toggle->index] != 0;
    outText = num::FormatString("Toggle %s : %s", toggle->name.c_str(), on ? "<ON>" : "<OFF>");
}

void BuildCheatMenu(uint8_t*)
{
    GameApp* application = GameApp::GetInstance();
    if (!application || !application->AreCheatsEnabled()) return;
    DebugState& state = DebugStateInstance();
    // The stage list exists, hidden, as soon as the menu does.
    if (!state.stagesSelect) {
        state.stagesSelect = std::make_unique<HSTStagesSelect>();
        state.stagesSelect->Refresh();
    }
    gameflow::GameCheatUI::BuildPanel(std::make_unique<HSTGameCheatUI>());
    const std::pair<const char*, int32_t> rows[] = {
        {"DRAW_FPS", DRAW_FPS},
        {"DRAW_GRID", DRAW_GRID},
        {"DRAW_CUSTOMER_DEBUG", DRAW_CUSTOMER_DEBUG},
        {"DRAW_PATHS", DRAW_PATHS},
        {"DRAW_PROP_DEBUG", DRAW_PROP_DEBUG},
        {"DRAW_ACTOR_DEBUG", DRAW_ACTOR_DEBUG},
        {"DRAW_DECO_DEBUG", DRAW_DECO_DEBUG},
        {"DRAW_WAYPOINTS", DRAW_WAYPOINTS},
        {"DISPLAY_DEBUG_OUTPUT", DISPLAY_DEBUG_OUTPUT},
    };
    state.toggles.clear();
    for (const auto& [name, index] : rows) {
        // Each toggle is allocated on its own, so growing the vector moves only the owning
        // pointers and the addresses given to AddCheat stay valid.
        state.toggles.push_back(std::make_unique<HSTDebugToggle>(HSTDebugToggle{name, index}));
        gameflow::GameCheatUI::AddCheat("dd", &ToggleDebugFlag, state.toggles.back().get());
    }
    gameflow::GameCheatUI::AddCheat("level", &CheatSelectLevel, nullptr);
    gameflow::GameCheatUI::AddCheat("cheats", &CheatAddCash, nullptr);
    gameflow::GameCheatUI::AddCheat("cheats", &CheatUnlockAllLevels, nullptr);
    gameflow::GameCheatUI::AddCheat("cheats", &CheatResetTips, nullptr);
    SetDebugOverlay(false);
    gameflow::GameCheatUI::Update(0.0f);
}

} // namespace hst
