/*
 * Runs the choice between props before a level. A click on a prop with a menu slot opens that
 * slot's menu, and the button of the upgrade screen that Enter shows leads to Confirm. Confirm
 * either points a tip at a prop that is still open or sets fading_, and Tick then counts the fade
 * down and marks the mode done. The overlay reads the same timer, so the black and the end of the
 * mode stay in step.
 */
#include "hst/level/hst_prop_menu_mode.h"

#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"

namespace hst {

void HSTPropMenuMode::Enter()
{
    fading_ = false;
    if (HSTGameUI* hud = level_->GetGameUI()) hud->ShowUpgradeUIForPropMenu(this, {this, [this](int32_t, ui::UIWidget*) { Confirm(); }});
}

void HSTPropMenuMode::Exit()
{
    HSTGameUI* hud = level_->GetGameUI();
    if (HSTUpgradeUI* shop = hud ? hud->GetUpgradeUI() : nullptr) shop->Hide();
}

void HSTPropMenuMode::FilterClickable(std::vector<HSTObj*>& candidates)
{
    // Slots count from 1 here: null entries, objects that are no prop and props with slot 0 or
    // less all drop out.
    std::erase_if(candidates, [](HSTObj* obj) {
        const auto* prop = obj && obj->IsProp() ? dynamic_cast<const HSTProp*>(obj) : nullptr;
        return !prop || prop->GetMenuSlot() <= 0;
    });
}

bool HSTPropMenuMode::OnObjectClick(HSTObj* obj, const math::Vec2&)
{
    const auto* prop = obj && obj->IsProp() ? dynamic_cast<const HSTProp*>(obj) : nullptr;
    if (!prop) return true;
    const int32_t slot = prop->GetMenuSlot();
    for (const HSTPropMenuInfo* menu : HSTPropMenuData::Instance().GetEntriesInFileOrder()) {
        // The first entry in file order wins if two share a slot; without a match menu_ keeps its
        // former value.
        if (menu->Slot != slot) continue;
        menu_ = menu;
        if (HSTGameUI* hud = level_->GetGameUI()) hud->ShowMenuSelectUI(menu);
        break;
    }
    return true;
}

void HSTPropMenuMode::Confirm()
{
    // A second Play while the salon fades would start the fade over, and again, for as long as
    // the button is pressed.
    if (fading_) return;
    HSTController* controller = level_->GetController();
    if (HSTProp* open = controller ? controller->GetFirstPropMenuProp() : nullptr) {
        static const num::HashedName tip("tip_unselected_prop");
        level_->TriggerTipPopup(tip, false, open, nullptr, nullptr, nullptr);
        return;
    }
    fading_ = true;
    fadeTimer_.duration = fadeTimer_.remaining = kFadeSeconds;
}

void HSTPropMenuMode::Tick(float& dt)
{
    if (!fading_) return;
    fadeTimer_.Tick(dt);
    if (fadeTimer_.remaining >= 0.0f) return;
    fading_ = false;
    SetDone(true);
}

uint32_t HSTPropMenuMode::GetFadeColour() const
{
    return fading_ || IsDone() ? BlackWithAlpha(fadeTimer_.GetProgress()) : 0u;
}

void HSTPropMenuMode::RenderOverlay(const math::Vec2&, float)
{
    if (fading_ || IsDone()) DrawScreenQuad(GetFadeColour());
}

} // namespace hst
