// The snow editor of a "SnowVFX" entry: a layer brush (1) with a code-built panel for the
// snowfall's layers (count, depth range, fall speed, texture) and a wind brush (2) that points
// the wind with the mouse and spreads it while the left button is held.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_vector.h"
#include "editor/editor_brush.h"
#include "editor/editor_main.h"
#include "ui/ui_code_panel.h"

namespace vfx {
class VFXSnow;
class VFXSnowPart;
}

namespace cutscene {

class VFXSnowLayer;

class VFXSnowEditor : public editor::EditorPlugin {
public:
    VFXSnowEditor(editor::EditorMain* owner, VFXSnowLayer* entry);

    VFXSnowLayer* GetEntry() const { return entry_; }
    // The entry's snowfall, or null.
    vfx::VFXSnow* GetSnow() const;

private:
    VFXSnowLayer* entry_;
};

class SnowBrushPanel : public ui::UICodePanel {
public:
    math::Vec2 GetElementSize() override;
    std::string GetLabelImage() override;
    std::string GetFontName() override;
    // A block of a x b cells with the gaps between them.
    math::Vec2 GetBlockSize(int32_t columns, int32_t rows);
};

class SnowEditorBrushBase : public editor::EditorBrush {
public:
    explicit SnowEditorBrushBase(VFXSnowEditor* editor) : EditorBrush(editor), editor_(editor) {}

protected:
    vfx::VFXSnow* Snow() const { return editor_ ? editor_->GetSnow() : nullptr; }

    VFXSnowEditor* editor_;
};

class SnowEditLayerBrush : public SnowEditorBrushBase {
public:
    static constexpr const char* kPanelName = "_SnowEditLayerBrush";
    static constexpr const char* kFirstTexture = "spr_snow_001";

    explicit SnowEditLayerBrush(VFXSnowEditor* editor);
    ~SnowEditLayerBrush() override;

    void Render(const math::Vec2&, float) override {}
    bool OnKey(const input::KeyState& key) override;
    void OnPicked(const std::string& name) override;

    // The panel from the snowfall; every change runs it.
    void Refresh();

    vfx::VFXSnowPart* GetCurrentLayer() const { return currentLayer_; }
    int32_t GetLayerIndex() const { return layerIndex_; }
    const std::string& GetNewLayerTexture() const { return newLayerTexture_; }
    SnowBrushPanel& GetPanel() { return panel_; }

private:
    static void OnPreInit(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSpeed(void* object, int32_t event, ui::UIWidget* widget);
    static void OnRange(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCount(void* object, int32_t event, ui::UIWidget* widget);

    SnowBrushPanel panel_;
    ui::UIWidget* preInit_ = nullptr;
    ui::UIWidget* layerLabel_ = nullptr;
    ui::UIWidget* countBox_ = nullptr;
    ui::UIWidget* textureLabel_ = nullptr;
    ui::UIWidget* rangeMin_ = nullptr;
    ui::UIWidget* rangeMax_ = nullptr;
    ui::UIWidget* speed_ = nullptr;
    vfx::VFXSnowPart* currentLayer_ = nullptr;
    int32_t layerIndex_ = 0;
    std::string newLayerTexture_ = kFirstTexture;
};

class SnowEditWindBrush : public SnowEditorBrushBase {
public:
    explicit SnowEditWindBrush(VFXSnowEditor* editor);

    void Render(const math::Vec2& cameraOffset, float zoom) override;

    const math::Vec2& GetWind() const { return wind_; }
    float GetRandomAngle() const { return randomAngle_; }

private:
    math::Vec2 wind_{0.0f, 0.0f};
    math::Vec2 pointer_{0.0f, 0.0f};
    float randomAngle_ = 0.0f;
};

// Installs the creator the "SnowVFX" entries ask for their editor.
void InstallSnowEditorCreator();

} // namespace cutscene
