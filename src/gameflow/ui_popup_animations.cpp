#include "gameflow/ui_popup_animations.h"

namespace gameflow {

UIPopupAnimations& UIPopupAnimations::Instance()
{
    static UIPopupAnimations instance;
    return instance;
}
void UIPopupAnimations::ResetForTests() {}
UIPopupAnimations::UIPopupAnimations() = default;
UIPopupAnimations::~UIPopupAnimations() = default;
std::string UIPopupAnimations::Resolve(const std::string&) { return {}; }
void UIPopupAnimations::AddChoice(const std::string&, const std::string&) {}
void UIPopupAnimations::ClearChoices(const std::string&) {}
void UIPopupAnimations::Play(ui::UIWidget*, const std::string&, float, bool, const Callback&) {}

} // namespace gameflow
