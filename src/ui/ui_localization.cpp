/*
 * Keeps one process-wide table of font and scale overrides, grouped into one set per widget name.
 * Script entries arrive through ParseEntry in ReadRow, which creates the sets; RegisterWidget then
 * attaches a live widget to its set and records the font and scale it has at that moment.
 * ApplyLanguage walks the sets and writes the row's values, or else the recorded ones, to the
 * widget. A widget whose name is absent from the table is ignored.
 */
#include "ui/ui_localization.h"

#include <memory>

#include "core/scripthelper.h"
#include "ui/ui_widget.h"

namespace ui {

// Named, not anonymous: unity builds put several sources in one unit.
namespace localization_detail {

// A plain flag beside the slot, so Exists can answer during static destruction without touching
// the unique_ptr or building the table.
bool g_exists = false;

std::unique_ptr<UILocalization>& Slot()
{
    static std::unique_ptr<UILocalization> instance;
    return instance;
}

// ---- The widget ----
// The only places the table reaches a widget.
std::string WidgetName(const UIWidget* widget)
{
    return widget->GetName();
}

std::string WidgetFontName(const UIWidget* widget)
{
    return widget->GetFontName();
}

float WidgetFontScale(const UIWidget* widget)
{
    return widget->GetFontScale();
}

void SetWidgetFont(UIWidget* widget, const std::string& font)
{
    widget->SetFont(font);
}

void SetWidgetFontScale(UIWidget* widget, float scale)
{
    widget->SetFontScale(scale);
}

} // namespace localization_detail

namespace locd = localization_detail;

UILocSet::UILocSet()
{
    rows.SetLogDuplicates(false);
}

UILocalization& UILocalization::GetInstance()
{
    std::unique_ptr<UILocalization>& slot = locd::Slot();
    if (!slot) {
        // The slot is filled before loading and the result of LoadTable is not looked at, so a
        // failed load is not repeated on the next call.
        slot = std::make_unique<UILocalization>();
        slot->LoadTable(kScript, kTable, true);
        slot->CloseState();
    }
    return *slot;
}

bool UILocalization::Exists()
{
    return locd::g_exists;
}

UILocalization::UILocalization()
{
    locd::g_exists = true;
}

UILocalization::~UILocalization()
{
    locd::g_exists = false;
}

bool UILocalization::LoadForTests(const std::string& path)
{
    const bool loaded = LoadTable(path, kTable, true);
    CloseState();
    return loaded;
}

void UILocalization::ResetForTests()
{
    locd::Slot().reset();
}

void UILocalization::ReadRow(const script::LuaObject& row)
{
    using script::ScriptHelper;
    const std::string name = ScriptHelper::GetTableString(row, "Name", "");
    if (name.empty()) return;

    UILocSet* set = Find(name);
    if (!set) {
        auto created = std::make_unique<UILocSet>();
        created->name = name;
        set = created.get();
        if (!AddRecord(name, created.release())) return;
    }

    auto info = std::make_unique<UILocInfo>();
    info->language = ScriptHelper::GetTableString(row, "Language", "");
    info->font = ScriptHelper::GetTableString(row, "Font", "");
    info->scale = ScriptHelper::GetTableFloat(row, "Scale", -1.0f);
    // The first row of a language wins; a row without language is dropped.
    if (info->language.empty() || set->rows.Contains(info->language)) return;
    // Copied first because argument evaluation order is unspecified: release() could run before
    // info->language is read and leave info null.
    const std::string language = info->language;
    set->rows.Add(language, info.release());
}

void UILocalization::RegisterWidget(UIWidget* widget)
{
    if (!widget) return;
    UILocSet* set = Find(locd::WidgetName(widget));
    if (!set) return;
    set->widget = widget;
    // Register while the widget still carries its own values: whatever it has now is what
    // languages without a row will restore.
    set->ownFont = locd::WidgetFontName(widget);
    set->ownScale = locd::WidgetFontScale(widget);
}

void UILocalization::UnregisterWidget(UIWidget* widget)
{
    if (!widget) return;
    UILocSet* set = Find(locd::WidgetName(widget));
    // The pointer is compared because a later widget of the same name may have taken over the set;
    // its registration must survive.
    if (set && set->widget == widget) set->widget = nullptr;
}

void UILocalization::ApplyLanguage(const std::string& language)
{
    if (language.empty()) return;
    for (auto& entry : records_) ApplyToSet(*entry.second, language);
}

void UILocalization::ApplyToSet(UILocSet& set, const std::string& language)
{
    if (!set.widget) return;
    // Each field falls back separately. With own scale 1.0 and a row of empty font and scale 0.8,
    // the font stays and the scale becomes 0.8; a language without a row then sets 1.0 again.
    std::string font = set.ownFont;
    float scale = set.ownScale;
    if (const UILocInfo* row = set.rows.Find(language)) {
        if (!row->font.empty()) font = row->font;
        if (row->scale > 0.0f) scale = row->scale;
    }
    if (!font.empty()) locd::SetWidgetFont(set.widget, font);
    if (scale > 0.0f) locd::SetWidgetFontScale(set.widget, scale);
}

} // namespace ui
