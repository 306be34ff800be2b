// Edition replacements of panels: the table "infos/ui_version.lua" (table "UIVersion") says,
// per panel and per version tag, which widgets to show or hide and which images and texts to
// put on them. UIVersionReplacer::ProcessUIPanel applies the rows of the running build's tags.
#pragma once

#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/named_set.h"
#include "core/state_holder.h"

// One row of the table.
struct UIVersionWidgetInfo {
    std::string panel;      // "UIPanel": the panel's root widget name
    std::string version;    // "Version": one tag, optionally preceded by "!"
    std::string widget;     // "Widget": the widget inside the panel
    std::string imageOff;   // "ImageOff": empty keeps the image
    std::string imageOver;  // "ImageOver": empty keeps the image
    std::string text;       // "Text": empty keeps the text
    bool visible = false;   // "IsVisible"
};

// The rows of one panel and one version text, first row of a widget kept.
struct UIVersionInfo {
    UIVersionInfo();
    std::string version;
    num::NamedSet<UIVersionWidgetInfo*> widgets;  // owns the rows
    std::vector<UIVersionWidgetInfo*> rows;       // the same rows, in row order
};

// The version entries of one panel.
struct UIVersionPanelInfo {
    UIVersionPanelInfo();
    std::string name;
    num::NamedSet<UIVersionInfo*> versions;  // owns the entries
    std::vector<UIVersionInfo*> list;        // the same entries, in the order of their first row
};

class GameVersionData : public script::StateDataAbstract<UIVersionPanelInfo> {
public:
    static constexpr const char* kFileName = "infos/ui_version.lua";
    static constexpr const char* kTableName = "UIVersion";

    // The table, loaded from "infos/ui_version.lua" on the first call.
    static GameVersionData& GetInstance();
    // Reads the file again (the data-table reload).
    static void Reload();

    // Empties the table and reads the rows of "UIVersion" again.
    void Load() override;
    const UIVersionPanelInfo* FindPanel(const std::string& name) const { return Find(name); }

protected:
    void ParseEntry(const script::LuaObject& entry) override { ReadRow(entry); }
    // Files the row under its panel and version; a later row for the same panel, version and
    // widget is dropped.
    void ReadRow(const script::LuaObject& entry);
};
