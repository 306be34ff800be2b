// The UI layer's part of the application's services: panels, sprite sets and the language
// from the UI manager, version tags from the version replacer.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_services.h"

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

} // namespace ui
