// Which layer each panel belongs to, from "infos/ui_layer.lua". A panel brought to the top
// stays below visible panels of higher layers (room < game UI < overlay < messages < menus).
#pragma once

#include <cstdint>
#include <string>

#include "core/state_holder.h"

namespace ui {

// One row: a panel (the name of its root widget) and its layer number.
struct UIPanelLayerInfo {
    std::string panelName;
    int32_t layer = 8;
};

class UIPanelLayer : public script::StateDataAbstract<UIPanelLayerInfo> {
public:
    // Layer numbers 0..6 have names; 7 is unused; 8 means no layer.
    static constexpr int32_t kNoLayer = 8;
    static constexpr const char* kFileName = "infos/ui_layer.lua";
    static constexpr const char* kTableName = "UILayer";

    // On first call built and loaded from kFileName.
    static UIPanelLayer& GetInstance();

    // Empty; Load() reads the file.
    UIPanelLayer() = default;

    // Reads kFileName afresh (the rows read before are dropped).
    void Load() override;
    // Reads the given file afresh.
    bool LoadFile(const std::string& path);

    // The panel's layer; kNoLayer when the table has no rows or the panel none.
    int32_t GetPanelLayer(const std::string& panelName) const;
    // True when the table held at least one row after its last load.
    bool HasLayers() const { return hasLayers_; }

    // The name of a layer 0..6; empty for any other number.
    static std::string GetLayerName(int32_t layer);
    // The number of a layer name (case-insensitive); kNoLayer for an empty or unknown one.
    static int32_t ParseLayer(const std::string& name);

    // One row: "Panel" and "Layer"; a row without a panel name is dropped.
    void ReadRow(const script::LuaObject& row);

protected:
    void ParseEntry(const script::LuaObject& entry) override { ReadRow(entry); }

private:
    bool hasLayers_ = false;
};

} // namespace ui
