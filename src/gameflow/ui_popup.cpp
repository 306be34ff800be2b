#include "gameflow/ui_popup.h"

namespace gameflow {

UIPopup::UIPopup(const std::string& name, const std::string& closeButton)
    : name_(name), panelFile_(name), closeButton_(closeButton)
{
}

UIPopup::~UIPopup() { delete animation_; }

void UIPopup::Show(int32_t, int32_t, bool) {}
void UIPopup::Hide(int32_t, int32_t, bool) {}
void UIPopup::DrawAnimation() {}
void UIPopup::Update(float) {}
void UIPopup::HideNow() { HideImmediately(); }
void UIPopup::HideImmediately() {}
void UIPopup::Navigate(int32_t, int32_t, int32_t) {}
void UIPopup::LoadPanel(const std::string&) {}
bool UIPopup::IsShown() const { return false; }
bool UIPopup::IsBusy() const { return false; }
ui::UIWidget* UIPopup::GetWidget(const std::string&) const { return nullptr; }
void UIPopup::SetWidgetVisible(const std::string&, bool) {}
bool UIPopup::SetEvent(const std::string&, const ui::UIWidget::EventDelegate&, int32_t) { return false; }
void UIPopup::SetWidgetText(const std::string&, const std::u16string&, const std::string&) {}
void UIPopup::SetDefaultWidget(ui::UIWidget* widget, int32_t event)
{
    defaultWidget_ = widget;
    defaultEvent_ = event;
}
void UIPopup::AddNavWidget(const std::string&) {}
void UIPopup::SetHeld(const std::string&, bool, bool) {}
void UIPopup::Close() {}
void UIPopup::SetupTransition(const std::string&, const std::string&, const std::string&, const TransitionCallback&) {}
void UIPopup::SetShowAnimation(const std::string&, bool) {}
void UIPopup::SetHideAnimation(const std::string&, bool) {}
void UIPopup::SetAnimation(UIPopupAnimation* animation)
{
    if (animation_ != animation) delete animation_;
    animation_ = animation;
}
void UIPopup::OnCloseButtonEvent(void*, int32_t, ui::UIWidget*) {}
void UIPopup::OnCloseEvent(void*, int32_t, ui::UIWidget*) {}
void UIPopup::OnCloseButton(int32_t, ui::UIWidget*) {}
void UIPopup::ChooseInputBlocker() {}
void UIPopup::OnTransitionClose(int32_t) {}

} // namespace gameflow
