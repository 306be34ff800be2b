// The yes/no and notice boxes of the popup manager.
#include "gameflow/ui_popup_manager.h"

namespace gameflow {

UIPopup* UIPopupManager::StartYesNo(const std::u16string&, const std::u16string&, const std::string&,
                                    const AnswerCallback&, const AnswerCallback&, bool, const std::u16string&,
                                    const std::u16string&, bool, bool, const std::string&)
{
    return nullptr;
}
UIPopup* UIPopupManager::StartYesNoWide(const std::u16string&, const AnswerCallback&, const AnswerCallback&, bool,
                                        const std::u16string&, const std::u16string&, bool, bool, const std::string&)
{
    return nullptr;
}
UIPopup* UIPopupManager::StartYesNoText(const std::string&, const AnswerCallback&, const AnswerCallback&, bool,
                                        const std::string&, const std::string&, bool, bool)
{
    return nullptr;
}
UIPopup* UIPopupManager::StartPrompt(const std::u16string&, const std::u16string&, const std::u16string&,
                                     const AnswerCallback&, bool, bool, bool)
{
    return nullptr;
}
UIPopup* UIPopupManager::StartPromptNarrow(const std::string&, const std::string&, const std::string&,
                                           const AnswerCallback&, bool, bool, bool)
{
    return nullptr;
}
void UIPopupManager::OnYesNoClick(int32_t, ui::UIWidget*) {}
void UIPopupManager::OnPromptClose(int32_t, ui::UIWidget*) {}

} // namespace gameflow
