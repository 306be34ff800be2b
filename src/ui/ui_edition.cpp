/*
 * Files the rows of a Lua table by panel and then by version tag, and applies those that suit the
 * running build to a panel's widgets. The shared table loads itself on first use; each entry
 * passes through ReadRow, which builds the index. ProcessUIPanel finds the panel by its root
 * widget's name and walks the versions and rows in file order.
 */
#include "ui/ui_edition.h"

#include <memory>

#include "core/scripthelper.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

using script::ScriptHelper;

UIVersionInfo::UIVersionInfo() = default;
UIVersionPanelInfo::UIVersionPanelInfo() = default;

GameVersionData& GameVersionData::GetInstance()
{
    static GameVersionData instance;
    // The static initializer makes the first load and the registration happen once. Load must not
    // call GetInstance, or it would re-enter this initialization.
    static const bool loaded = (instance.Load(), script::DataTableRegistry::GetInstance().Register(&instance, kFileName), true);
    (void)loaded;
    return instance;
}

void GameVersionData::Reload()
{
    GetInstance().Load();
}

void GameVersionData::Load()
{
    LoadTable(kFileName, kTableName, true);
    // Only the rows stay; the script state goes.
    CloseState();
}

void GameVersionData::ReadRow(const script::LuaObject& entry)
{
    auto row = std::make_unique<UIVersionWidgetInfo>();
    row->panel = ScriptHelper::GetTableString(entry, "UIPanel", "");
    row->version = ScriptHelper::GetTableString(entry, "Version", "");
    row->widget = ScriptHelper::GetTableString(entry, "Widget", "");
    row->imageOff = ScriptHelper::GetTableString(entry, "ImageOff", "");
    row->imageOver = ScriptHelper::GetTableString(entry, "ImageOver", "");
    row->text = ScriptHelper::GetTableString(entry, "Text", "");
    // A row without "IsVisible" counts as false, so it hides its widget.
    row->visible = ScriptHelper::GetTableBool(entry, "IsVisible", false);

    UIVersionPanelInfo* panel = records_.Find(row->panel);
    if (!panel) {
        auto made = std::make_unique<UIVersionPanelInfo>();
        made->name = row->panel;
        panel = made.get();
        if (!records_.Add(row->panel, made.get())) return;
        // The set owns the entry only once Add succeeds; until then the unique_ptr frees it on the
        // early return.
        made.release();
    }

    UIVersionInfo* version = panel->versions.Find(row->version);
    if (!version) {
        auto made = std::make_unique<UIVersionInfo>();
        made->version = row->version;
        version = made.get();
        if (!panel->versions.Add(row->version, made.get())) return;
        made.release();
        panel->list.push_back(version);
    }

    // The first row of a panel, version and widget wins.
    if (version->widgets.Contains(row->widget)) return;
    // A row that cannot be added is freed here and never reaches the ordered list.
    if (!version->widgets.Add(row->widget, row.get())) return;
    version->rows.push_back(row.release());
}

namespace {

void ApplyVersionRow(ui::UIWidget* root, const UIVersionWidgetInfo& row)
{
    ui::UIWidget* widget = root->FindChild(row.widget);
    if (!widget) return;
    widget->SetVisible(row.visible);
    // A hiding row ends here, so images and text given in it have no effect.
    if (!row.visible) return;
    if (!row.imageOff.empty()) widget->SetImage(0, row.imageOff);
    if (!row.imageOver.empty()) widget->SetImage(1, row.imageOver);
    if (!row.text.empty()) widget->SetText(row.text);
}

}  // namespace

void UIVersionReplacer::ProcessUIPanel(ui::UIWidget* root) const
{
    if (!root) return;
    const UIVersionPanelInfo* panel = GameVersionData::GetInstance().FindPanel(root->GetName());
    if (!panel) return;
    // Versions apply in the order of their first row, so a later version's row wins.
    for (const UIVersionInfo* version : panel->list) {
        if (!HasVersion(version->version)) continue;
        for (const UIVersionWidgetInfo* row : version->rows) {
            if (HasVersion(row->version)) ApplyVersionRow(root, *row);
        }
    }
}
