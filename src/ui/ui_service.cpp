#include "ui/ui_service.h"

#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace ui {

app::Widget* UIService::FindPanel(const std::string& name)
{
    UIWidget* panel = UIManager::Instance().FindPanel(name);
    return panel ? panel->AsAppWidget() : nullptr;
}

void UIService::DeleteAllPanels()
{
    UIManager::Instance().DeleteAllPanels();
}

void UIService::AddSpriteSet(const std::string& file, int32_t flag)
{
    SpriteSet::Instance().AddSet(file, flag != 0);
}

void UIService::ClearSpriteSet()
{
    SpriteSet::Instance().Clear();
}

std::string UIService::GetCurrentLanguage()
{
    return UIManager::Instance().GetLanguage();
}

void UIService::AddVersionTag(const std::string& tag)
{
    UIVersionReplacer::GetInstance().AddVersion(tag, false);
}

} // namespace ui
