#include "ui/ui_manager.h"

#include "app/app_services.h"

namespace ui {

namespace {

UIManager* g_existing = nullptr;
bool g_eastAsianText = false;

} // namespace

UIManager& UIManager::Instance()
{
    static UIManager manager;
    return manager;
}

UIManager* UIManager::Existing() { return g_existing; }

UIManager::UIManager()
{
    invalidPanels_.InitBuckets(8);
    invalidPanels_.SetOwnsEntries(true);
    invalidPanels_.SetCaseInsensitive(true);
    widgetEvents_[0].AddListener(this, &UIManager::OnWidgetDestroyedCallback);
    if (!g_existing) g_existing = this;
}

UIManager::~UIManager()
{
    if (g_existing == this) g_existing = nullptr;
}

void UIManager::AddLoadedPanel(UIWidget*) {}
UIWidget* UIManager::AddEmptyPanel(const std::string&) { return nullptr; }
UIWidget* UIManager::FindPanel(const std::string&) const { return nullptr; }
UIWidget* UIManager::FindPanelByFile(const std::string&) const { return nullptr; }
UIWidget* UIManager::FindWidgetInPanels(const std::string&) const { return nullptr; }
bool UIManager::RemovePanel(UIWidget*, bool) { return false; }
void UIManager::MovePanelToTop(UIWidget*) {}
void UIManager::MovePanelBefore(UIWidget*, UIWidget*) {}
int32_t UIManager::GetPanelIndex(const UIWidget*) const { return 0; }
UIWidget* UIManager::GetTopPanel(bool, int32_t*) const { return nullptr; }
void UIManager::CollectPanels(std::vector<UIWidget*>&) const {}
void UIManager::HideAllPanels() {}
void UIManager::DeleteAllPanels() {}
void UIManager::Update(float) {}
void UIManager::Render(const math::Vec2&, float) {}
void UIManager::RescalePanels(bool, UIWidget*, bool, bool) {}
void UIManager::RefreshTexts() {}
void UIManager::RefreshFonts() {}
void UIManager::ReloadImages() {}
void UIManager::ReleaseDeviceObjects() {}
void UIManager::SetEastAsianText(bool on) { g_eastAsianText = on; }
bool UIManager::IsEastAsianText() { return g_eastAsianText; }
void UIManager::RunConsoleCommand(const std::string& text) { app::GetConsole().Execute(text); }
void UIManager::CallLoadingCallback()
{
    if (loadingCallback_) loadingCallback_(loadingUser_);
}
bool UIManager::SetLanguage(const std::string& language)
{
    language_ = language;
    return true;
}
num::NotifyEvent<UIWidget>* UIManager::GetWidgetEvent(int32_t index)
{
    if (index < 0 || index >= kWidgetEventCount) return nullptr;
    return &widgetEvents_[index];
}
void UIManager::NotifyWidgetDestroyed(UIWidget* widget) { widgetEvents_[0].Fire(widget); }
void UIManager::ResetForTests() {}
void UIManager::OnWidgetDestroyedCallback(UIWidget* sender, void* listener, uint32_t)
{
    static_cast<UIManager*>(listener)->ForgetWidget(sender);
}
void UIManager::ForgetWidget(UIWidget*) {}
bool UIManager::GetUsableRect(math::Vec4&) { return false; }
void UIManager::FitPanel(UIWidget*, const math::Vec4&) {}
bool UIManager::IsListed(const UIWidget*) const { return false; }

} // namespace ui
