#include "gameflow/ui_popup_manager.h"

namespace gameflow {

bool UIPopupManager::PriorityQueueing = false;

UIPopupManager& UIPopupManager::Instance()
{
    static UIPopupManager instance;
    return instance;
}
UIPopupManager::UIPopupManager() = default;
UIPopupManager::~UIPopupManager() { Clear(); }
void UIPopupManager::Navigate(int32_t, int32_t, int32_t) {}
UIPopup* UIPopupManager::AddPopupFile(const std::string&, const std::string&) { return nullptr; }
UIPopup* UIPopupManager::AddPopup(const PopupRegistration*) { return nullptr; }
UIPopup* UIPopupManager::GetPopup(const std::string&, bool, bool) { return nullptr; }
ui::UIWidget* UIPopupManager::FindPanelOrPopup(const std::string&, bool, bool) { return nullptr; }
UIPopup* UIPopupManager::FindByPanel(const ui::UIWidget*) const { return nullptr; }
UIPopup* UIPopupManager::GetTopPopup() const { return nullptr; }
int32_t UIPopupManager::CountOpenFlagged() const { return 0; }
int32_t UIPopupManager::CountOpenPopups(bool, int32_t*) const { return 0; }
UIPopup* UIPopupManager::ShowPopup(const std::string&, int32_t, int32_t, bool, bool) { return nullptr; }
void UIPopupManager::HidePopup(const std::string&, int32_t, int32_t, bool) {}
void UIPopupManager::CloseAll(bool, int32_t, int32_t) {}
void UIPopupManager::Clear()
{
    for (UIPopup* popup : popups_) delete popup;
    popups_.clear();
    widgetPopups_.clear();
    showRequests_.Clear();
    hideRequests_.Clear();
}
void UIPopupManager::SetWidgetPopup(ui::UIWidget*, const std::string&, const ClickCallback&, int32_t, int32_t) {}
void UIPopupManager::OnWidgetPopupClick(int32_t, ui::UIWidget*) {}
void UIPopupManager::Update(float) {}
void UIPopupManager::ProcessRequests() {}
void UIPopupManager::DrawAnimations() {}
bool UIPopupManager::HandleBackKey(bool, UIPopup**, bool) { return false; }
const UIPopupManager::YesNoState* UIPopupManager::FindYesNoState(const UIPopup*) const { return nullptr; }
num::NotifyEvent<UIPopup>* UIPopupManager::GetEvent(int32_t index)
{
    return index < 0 || index >= EVENT_COUNT ? nullptr : &events_[index];
}
bool UIPopupManager::IsChangingState() const { return changingStateQuery_ ? changingStateQuery_() : false; }
void UIPopupManager::ResetForTests() { Clear(); }

} // namespace gameflow
