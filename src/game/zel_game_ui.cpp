/*
 * Extends the HUD's progress update by matching the slot widgets to the controller's inventory
 * capacity: with capacity 2, slot1 and slot2 stay visible with their backgrounds and the later
 * ones are hidden.
 */
#include "game/zel_game_ui.h"

#include <string>

#include "hst/hst_controller.h"
#include "hst/hst_level.h"
#include "ui/ui_widget.h"

void ZELGameUI::UpdateProgress()
{
    HSTGameUI::UpdateProgress();
    const hst::HSTLevel* level = GetLevel();
    const hst::HSTController* controller = level ? level->GetController() : nullptr;
    // Without a level or controller the slots keep their last visibility.
    if (!controller) return;
    const int32_t capacity = controller->GetInventoryCapacity();
    for (int32_t n = 1; n <= kSlotWidgets; ++n) {
        const bool shown = n <= capacity;
        const std::string slot = "slot" + std::to_string(n);
        if (ui::UIWidget* widget = Find(slot)) widget->SetVisible(shown);
        if (ui::UIWidget* widget = Find(slot + "_bg")) widget->SetVisible(shown);
    }
}
