// The UI layer's part of the application's services: panels, sprite sets and the language
// from the UI manager, version tags from the version replacer; the UI side of the language
// set-up; the console's panel commands.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_services.h"
#include "text/text_service.h"

namespace console {
class Console;
}

namespace ui {

class UIService : public app::UIService {
public:
    app::Widget* FindPanel(const std::string& name) override;
    void DeleteAllPanels() override;
    // A sprites file into the global sprite set; a non-zero flag remembers the file so that a
    // second add of it is refused.
    void AddSpriteSet(const std::string& file, int32_t flag) override;
    void ClearSpriteSet() override;
    std::string GetCurrentLanguage() override;
    void AddVersionTag(const std::string& tag) override;
};

// The language set-up's host with the UI's part answered by the UI manager: the panels' texts,
// language, images, East-Asian flag and fonts follow every language change.
class UILayerHost : public lang::TextLayerHost {
public:
    void RefreshTexts() override;
    void SetUILanguage(const std::string& language) override;
    void ReloadImages() override;
    void SetEastAsian(bool on) override;
    void RefreshLocalizedTexts() override;
};

// "ShowPanel" and "HidePanel" (a panel name each) for the console's commands and event strings.
void RegisterConsoleCommands(console::Console& console);

} // namespace ui
