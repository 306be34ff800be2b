/*
 * A widget that runs the base update and drawing first, then lets an optional hook decide the
 * result.
 */
#include "ui/ui_flex.h"

#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

UIFlexEffect::UIFlexEffect(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_FLEXEFFECT;
}

UIFlexEffect::~UIFlexEffect() = default;

bool UIFlexEffect::Update(float dt)
{
    // The base update may destroy this widget; the shared flag outlives it and guards the hook
    // access.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;
    return updateHook_ ? updateHook_(dt) : true;
}

bool UIFlexEffect::Render(bool force)
{
    UIWidget::Render(force);
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    return renderHook_ ? renderHook_(force) : true;
}

} // namespace ui
