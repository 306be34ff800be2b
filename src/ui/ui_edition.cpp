#include "ui/ui_edition.h"

#include "ui/ui_version_replacer.h"

UIVersionInfo::UIVersionInfo() = default;
UIVersionPanelInfo::UIVersionPanelInfo() = default;

GameVersionData& GameVersionData::GetInstance()
{
    static GameVersionData instance;
    return instance;
}

void GameVersionData::Reload()
{
    GetInstance().Load();
}

void GameVersionData::Load() {}

void GameVersionData::ReadRow(const script::LuaObject&) {}

void UIVersionReplacer::ProcessUIPanel(ui::UIWidget*) const {}
