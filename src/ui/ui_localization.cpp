#include "ui/ui_localization.h"

namespace ui {

UILocSet::UILocSet() = default;

UILocalization& UILocalization::GetInstance()
{
    static UILocalization instance;
    return instance;
}

bool UILocalization::Exists() { return false; }

UILocalization::UILocalization() = default;
UILocalization::~UILocalization() = default;

void UILocalization::RegisterWidget(UIWidget* widget) {}
void UILocalization::UnregisterWidget(UIWidget* widget) {}
void UILocalization::ApplyLanguage(const std::string& language) {}
void UILocalization::ApplyToSet(UILocSet& set, const std::string& language) {}
void UILocalization::ReadRow(const script::LuaObject& row) {}
bool UILocalization::LoadForTests(const std::string& path) { return false; }
void UILocalization::ResetForTests() {}

} // namespace ui
