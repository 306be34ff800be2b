#include "ui/ui_service.h"

#include "ui/ui_version_replacer.h"

namespace ui {

void UIService::AddVersionTag(const std::string& tag)
{
    UIVersionReplacer::GetInstance().AddVersion(tag, false);
}

}  // namespace ui
