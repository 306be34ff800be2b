/*
 * Answers which layer a panel belongs to from rows read out of a Lua table. Loading passes the
 * rows to ReadRow, which turns the layer word into a number and stores the record under the panel
 * name, where GetPanelLayer finds it. The shared instance loads itself on first use and then
 * registers under its file name.
 */
#include "ui/ui_layer.h"

#include "core/scripthelper.h"
#include "core/string_utils.h"

namespace ui {

namespace {

constexpr const char* kLayerNames[] = {"room", "game_ui", "game_overlay", "game_message", "menu", "menu_message", "system"};
constexpr int32_t kNamedLayers = static_cast<int32_t>(sizeof(kLayerNames) / sizeof(kLayerNames[0]));

} // namespace

UIPanelLayer& UIPanelLayer::GetInstance()
{
    // Never deleted, so the table stays usable while other static objects are destroyed at exit.
    static UIPanelLayer* table = [] {
        auto* t = new UIPanelLayer;
        t->Load();
        script::DataTableRegistry::GetInstance().Register(t, kFileName);
        return t;
    }();
    return *table;
}

void UIPanelLayer::Load()
{
    LoadFile(kFileName);
}

bool UIPanelLayer::LoadFile(const std::string& path)
{
    const bool read = LoadTable(path, kTableName, true);
    CloseState();
    // Taken from the stored count, not from read, so it matches the records even after a failed
    // load.
    hasLayers_ = GetCount() > 0;
    return read;
}

int32_t UIPanelLayer::GetPanelLayer(const std::string& panelName) const
{
    if (!hasLayers_) return kNoLayer;
    const UIPanelLayerInfo* info = Find(panelName);
    return info ? info->layer : kNoLayer;
}

std::string UIPanelLayer::GetLayerName(int32_t layer)
{
    if (layer < 0 || layer >= kNamedLayers) return {};
    return kLayerNames[layer];
}

int32_t UIPanelLayer::ParseLayer(const std::string& name)
{
    if (name.empty()) return kNoLayer;
    for (int32_t i = 0; i < kNamedLayers; ++i) {
        if (num::EqualsNoCase(name, kLayerNames[i])) return i;
    }
    return kNoLayer;
}

void UIPanelLayer::ReadRow(const script::LuaObject& row)
{
    auto* info = new UIPanelLayerInfo;
    info->panelName = script::ScriptHelper::GetTableString(row, "Panel", "");
    // An unknown layer word gives kNoLayer; the row is still passed on to be stored.
    info->layer = ParseLayer(script::ScriptHelper::GetTableString(row, "Layer", ""));
    // An empty name or a second row of a panel is dropped (the set logs the duplicate).
    AddRecord(info->panelName, info);
}

} // namespace ui
