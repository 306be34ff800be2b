/*
 * Fills a list with the stages' names and records a picked name as the pending stage, then hides
 * the list's panel.
 */
#include "hst/interface/hst_game_cheat_ui.h"

#include <algorithm>
#include <vector>

#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_debug.h"

namespace hst {

void HSTStagesSelect::Refresh()
{
    std::vector<const HSTStageInfo*> stages;
    for (const auto& entry : HSTStageData::Instance().GetRecords()) {
        // Null records are left out here because the sort and the loop below read through every
        // pointer.
        if (entry.second) stages.push_back(entry.second);
    }
    std::stable_sort(stages.begin(), stages.end(),
                     [](const HSTStageInfo* a, const HSTStageInfo* b) { return a->Index < b->Index; });
    for (const HSTStageInfo* stage : stages) items_.push_back(stage->Name.GetName());
    BuildOptionList(kOptionRows);
}

void HSTStagesSelect::OnSelect(const Row& row) { Select(row.text); }

void HSTStagesSelect::Select(const std::string& stageName)
{
    GetPendingStage() = stageName;
    if (ui::UIWidget* panel = LivePanel()) panel->Hide();
}

} // namespace hst
