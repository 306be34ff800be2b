// The UI layer's part of the application's services. So far it only feeds the version tags;
// every other operation keeps the application's default.
#pragma once

#include <string>

#include "app/app_services.h"

namespace ui {

class UIService : public app::UIService {
public:
    void AddVersionTag(const std::string& tag) override;
};

}  // namespace ui
