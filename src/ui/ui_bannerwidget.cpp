#include "ui/ui_bannerwidget.h"

#include "scene/vfx/vfx_fade.h"

namespace ui {

UIBannerWidget::Transition::Transition() = default;
UIBannerWidget::Transition::~Transition() = default;
UIBannerWidget::Transition::Transition(Transition&&) noexcept = default;
UIBannerWidget::Transition& UIBannerWidget::Transition::operator=(Transition&&) noexcept = default;

UIBannerWidget::UIBannerWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_BANNER;
}

UIBannerWidget::~UIBannerWidget() = default;

bool UIBannerWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table) || true; }
bool UIBannerWidget::SaveProperties(script::WriteLua&) { return true; }
bool UIBannerWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIBannerWidget::Render(bool force) { return UIWidget::Render(force); }
void UIBannerWidget::RenderOverlay() {}
UIWidget* UIBannerWidget::Clone() { return new UIBannerWidget(parent_, name_); }
std::unique_ptr<vfx::Fade> UIBannerWidget::MakeFade(const std::string&) const { return nullptr; }
int32_t UIBannerWidget::ShowImage(int32_t, bool, const std::string&) { return -1; }
void UIBannerWidget::SetImages(const std::vector<Image>&) {}
void UIBannerWidget::DrawTransitions() {}

}  // namespace ui
