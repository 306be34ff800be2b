// Per-language font and font scale for named widgets (a title too long in one language, a font
// without another language's glyphs), read from "fonts/ui_localization.lua", table
// "UILocalization". Widgets register once loaded; applying a language sets the font and scale
// of every registered widget and gives a widget its own font and scale back in a language
// without a row for it.
#pragma once

#include <cstdint>
#include <string>

#include "core/named_set.h"
#include "core/state_holder.h"

namespace ui {

class UIWidget;

// One row: the font and scale of a widget in one language.
struct UILocInfo {
    std::string language;
    std::string font;    // empty keeps the widget's own font
    float scale = -1.0f; // 0 or below keeps the widget's own scale
};

// Every row of one widget name.
struct UILocSet {
    UILocSet();
    UILocSet(const UILocSet&) = delete;
    UILocSet& operator=(const UILocSet&) = delete;

    std::string name;
    UIWidget* widget = nullptr; // the last registered widget of the name
    std::string ownFont;
    float ownScale = -1.0f;
    num::NamedSet<UILocInfo*> rows; // by language; owns its rows
};

class UILocalization : public script::StateDataAbstract<UILocSet> {
public:
    static constexpr const char* kScript = "fonts/ui_localization.lua";
    static constexpr const char* kTable = "UILocalization";

    // Built and loaded on the first call.
    static UILocalization& GetInstance();
    // Whether the table exists (widgets destroyed after it must not touch it).
    static bool Exists();

    UILocalization();
    ~UILocalization() override;

    void RegisterWidget(UIWidget* widget);
    void UnregisterWidget(UIWidget* widget);
    // Nothing for an empty name.
    void ApplyLanguage(const std::string& language);
    void ApplyToSet(UILocSet& set, const std::string& language);

    // One row of the script table.
    void ReadRow(const script::LuaObject& row);

    // ---- Tests ----
    // The table read from another file (the sets read before are dropped).
    bool LoadForTests(const std::string& path);
    // The next GetInstance builds and loads the table again.
    static void ResetForTests();

protected:
    void ParseEntry(const script::LuaObject& entry) override { ReadRow(entry); }
};

} // namespace ui
