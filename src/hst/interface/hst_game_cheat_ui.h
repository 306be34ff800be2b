// The developer cheat menu's look and its stage list. Built only when the application has
// developer cheats on; the shipped game never has.
#pragma once

#include <cstdint>
#include <string>

#include "gameflow/tools/cheat_panel.h"
#include "ui/ui_code_panel.h"

namespace hst {

class HSTGameCheatUI : public gameflow::GameCheatUI {
public:
    std::string GetFontName() override { return "storyfont"; }
    int32_t GetRowCount() override { return 12; }
    math::Vec2 GetPanelSize() override { return math::Vec2(0.8f, 1.0f); }
};

// The list of stages a developer can jump to; the pick waits in the debug state until the play
// state loads it.
class HSTStagesSelect : public ui::UICodeScrollPanel {
public:
    static constexpr int32_t kOptionRows = 12;

    std::string GetFontName() override { return "storyfont"; }
    int32_t GetScrollStep() override { return kOptionRows; }
    // Appends every stage's name, by ascending index (stages of one index in table order), and
    // builds the panel when it has none yet.
    void Refresh();
    void OnSelect(const Row& row) override;
    // Picks the stage of that name.
    void Select(const std::string& stageName);
};

} // namespace hst
