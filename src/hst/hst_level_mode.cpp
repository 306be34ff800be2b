#include "hst/hst_level_mode.h"

#include <vector>

#include "hst/hst_controller.h"
#include "hst/hst_prop_tables.h"
#include "hst/hst_level.h"

namespace hst {

// The base answers "not handled" and draws nothing; every mode picks what it needs.
bool HSTLevelMode::OnObjectClick(HSTObj*, const math::Vec2&) { return false; }
void HSTLevelMode::Tick(float&) {}
void HSTLevelMode::Render(const math::Vec2&, float) {}
void HSTLevelMode::RenderUI(const math::Vec2&, float) {}
void HSTLevelMode::RenderOverlay(const math::Vec2&, float) {}
void HSTLevelMode::OnHoverBegin(HSTObj*) {}
void HSTLevelMode::OnHoverEnd(HSTObj*) {}
bool HSTLevelMode::InterceptClick(const math::Vec2&) { return false; }

void HSTPropMenuPassMode::Enter()
{
    if (HSTController* controller = GetLevel() ? GetLevel()->GetController() : nullptr) {
        // A copy: each choice closes its slot in the controller's list.
        const std::vector<const HSTPropMenuInfo*> open = controller->GetStagePropMenus();
        for (const HSTPropMenuInfo* menu : open) controller->SelectPropMenuChoice(menu->Slot, true);
    }
    SetDone(true);
}

} // namespace hst
