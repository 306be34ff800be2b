/*
 * Fills a cheat page with one row per creatable mini-game type and turns a picked row into a jump
 * to the lab stage. AddPage stores the type names in RowTypes and gives the panel raw pointers to
 * them, which come back to OnRow as its last argument. OnRow refreshes the row's label and, on
 * activation, calls Pick, which leaves the record with the game state before it asks for the
 * stage.
 */
#include "game/dev/zel_minigame_cheats.h"

#include <algorithm>
#include <memory>

#include "core/log.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_game_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/interface/hst_debug.h"

namespace {

// The type names the page's rows point at; they live as long as the page does.
std::vector<std::unique_ptr<std::string>>& RowTypes()
{
    // Each string has its own allocation, so a pointer already given to a row stays valid when the
    // vector grows.
    static std::vector<std::unique_ptr<std::string>> types;
    return types;
}

} // namespace

std::vector<std::string> ZELMinigameCheats::GetTypes()
{
    std::vector<std::string> types;
    for (const auto& entry : ZELMinigame::GetFactory()) {
        if (entry.second && entry.second->creator) types.push_back(entry.second->name);
    }
    // The registry is hashed: the rows keep one order from run to run.
    std::sort(types.begin(), types.end());
    return types;
}

std::string ZELMinigameCheats::FirstRecordOf(const std::string& type)
{
    for (const auto& record : ZELMinigameData::Get().GetList()) {
        if (record && record->type == type) return record->name;
    }
    return {};
}

void ZELMinigameCheats::AddPage()
{
    // Clearing RowTypes below would leave an existing page's rows with dangling pointers, so
    // nothing is touched while the category is there.
    if (!gameflow::GameCheatUI::Instance().panel || gameflow::GameCheatUI::FindCategory(kCategory)) return;
    auto& rows = RowTypes();
    rows.clear();
    for (const std::string& type : GetTypes()) {
        rows.push_back(std::make_unique<std::string>(type));
        gameflow::GameCheatUI::AddCheat(kCategory, &ZELMinigameCheats::OnRow, rows.back().get());
    }
}

void ZELMinigameCheats::OnRow(std::string& text, int32_t activate, void* type)
{
    const auto* name = static_cast<const std::string*>(type);
    if (!name) return;
    // The label is looked up again on each call, so a type without a record reads "name (no
    // record)".
    text = FirstRecordOf(*name).empty() ? *name + " (no record)" : *name;
    if (!activate) return;
    // A failed pick leaves the panel open.
    if (Pick(*name)) gameflow::GameCheatUI::Instance().visible = false;
}

bool ZELMinigameCheats::Pick(const std::string& type)
{
    const std::string record = FirstRecordOf(type);
    if (record.empty()) {
        LOG_MSG(MSG_BADDATA) << "Minigames cheat: no minigame record of type \"" << type << "\"";
        return false;
    }
    ZELGameState* game = ZELGameState::GetInstance();
    if (!game) {
        LOG_MSG(MSG_ERROR) << "Minigames cheat: no game state to open " << kLabStage;
        return false;
    }
    game->SetPendingMinigame(record);
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    // When the game state is already current, the stage is swapped inside it; otherwise the stage
    // is stored first and the flow then enters the state.
    if (flow.GetCurrentState() == game) {
        // The running level takes the stage request at its next update and the state sets
        // itself up again on the lab.
        hst::GetPendingStage() = kLabStage;
    } else {
        game->SetPendingStage(kLabStage);
        flow.GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    }
    return true;
}
