/*
 * Hands the application's requests for panels, sprite sets, language and version tags to the UI's
 * singletons, and does the same for the language set-up. The two service classes hold no data of
 * their own, so their objects can come and go freely. The console's two panel commands reach the
 * same manager through Lua functions that share one argument check.
 */
#include "ui/ui_service.h"

#include "core/lua_state.h"

#include "app/console.h"
#include "core/log.h"

#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace ui {

app::Widget* UIService::FindPanel(const std::string& name)
{
    // An unknown name gives null, which is tested before the conversion to the application's type.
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

namespace ui {

void UILayerHost::RefreshTexts()
{
    UIManager::Instance().RefreshTexts();
}

void UILayerHost::SetUILanguage(const std::string& language)
{
    // The manager refuses anything but a plain word and keeps its language then.
    UIManager::Instance().SetLanguage(language);
}

void UILayerHost::ReloadImages()
{
    UIManager::Instance().ReloadImages();
}

void UILayerHost::SetEastAsian(bool on)
{
    UIManager::SetEastAsianText(on);
}

void UILayerHost::RefreshLocalizedTexts()
{
    // The fonts were rebuilt: widgets take theirs again by name.
    UIManager::Instance().RefreshFonts();
}

namespace {

// Null means the problem has been logged already, so callers just do nothing. The exact type test
// refuses numbers, which Lua would otherwise convert to strings.
UIWidget* PanelArgument(lua_State* L, const char* command)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        LOG_MSG(MSG_SCRIPT) << command << " needs a panel name";
        return nullptr;
    }
    const std::string name = lua_tostring(L, 1);
    UIWidget* panel = UIManager::Instance().FindPanel(name);
    if (!panel) LOG_MSG(MSG_SCRIPT) << command << ": no panel " << name;
    return panel;
}

int NativeShowPanel(lua_State* L)
{
    if (UIWidget* panel = PanelArgument(L, "ShowPanel")) {
        panel->SetVisible(true);
        // Showing also raises the panel, so it does not appear behind the others.
        UIManager::Instance().MovePanelToTop(panel);
    }
    // No values are returned to Lua, whether or not the panel was found.
    return 0;
}

int NativeHidePanel(lua_State* L)
{
    if (UIWidget* panel = PanelArgument(L, "HidePanel")) panel->SetVisible(false);
    return 0;
}

} // namespace

void RegisterConsoleCommands(console::Console& console)
{
    console.RegisterCommand("ShowPanel", &NativeShowPanel);
    console.RegisterCommand("HidePanel", &NativeHidePanel);
}

} // namespace ui
