#include "ui/ui_flex.h"

namespace ui {

UIFlexEffect::UIFlexEffect(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_FLEXEFFECT;
}

UIFlexEffect::~UIFlexEffect() = default;

bool UIFlexEffect::Update(float dt)
{
    const bool base = UIWidget::Update(dt);
    (void)base;
    return updateHook_ ? updateHook_(dt) : true;
}

bool UIFlexEffect::Render(bool force) { return UIWidget::Render(force); }

} // namespace ui
