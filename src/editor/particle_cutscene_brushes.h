// The particle cutscene editor's brushes: each edits one particle group live with the mouse
// and its own panel, and writes keys into the group's timelines at the timeline's current
// frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "editor/color_picker_brush.h"
#include "editor/editor_brush.h"
#include "ui/ui_code_panel.h"

namespace ui {
class UIWidget;
}

namespace cutscene {

class ParticleCutsceneGroup;

// The code-built panel of the brushes: cells of 140 x 20 pixels in the small font.
class BrushPanel : public ui::UICodePanel {
public:
    static constexpr float kCellWidthPixels = 140.0f;
    static constexpr float kCellHeightPixels = 20.0f;

    math::Vec2 GetElementSize() override;
    std::string GetFontName() override { return "tinyfont"; }
    // The size of a block of columns x rows cells, gaps between them included.
    math::Vec2 GetBlockSize(int32_t columns, int32_t rows);
    // Places the root at (0.01, 0.01) and shows it.
    void ShowPanel();
    // The root while it exists.
    ui::UIWidget* Root() const { return LivePanel(); }
    // Hides the root; the panel itself goes with the brush (removed on clear).
    void HidePanel();
};

// The base of the brushes with a panel: the group they edit and the pointer of the last frame.
class ParticleBrush : public editor::EditorBrush {
public:
    // Without a group, the editor's current group.
    explicit ParticleBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);
    ~ParticleBrush() override = default;

    // Drops the UI keyboard focus unless the pointer is over the UI.
    void OnRelease() override;

    ParticleCutsceneGroup* GetGroup() const { return group_; }
    ui::UICodePanel* GetPanel() const { return panel_; }

protected:
    // The timeline's current frame, where keys are written.
    int32_t CurrentFrame() const;
    static bool TextFocused();

    ui::UICodePanel* panel_ = nullptr;
    ParticleCutsceneGroup* group_ = nullptr;
    math::Vec2 lastPointer_{0.0f, 0.0f};
};

// Key 1 "SourceEmitter": the group's emitter, its rate, life, texture, flags and sizes.
class ParticleSourceBrush : public ParticleBrush {
public:
    static constexpr const char* kPanelName = "__PARTICLE_BRUSHSOURCE";

    explicit ParticleSourceBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);
    ~ParticleSourceBrush() override { brushPanel_.HidePanel(); }

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnKey(const input::KeyState& key) override;
    void OnPicked(const std::string& name) override;
    // Fills the brush and the panel from the group.
    void OnFrameChanged(int32_t frame) override;

    // Particles per second of a group: maximum count / cycle length, 0 when either is not
    // above 0.
    static int32_t PartsPerSecond(const ParticleCutsceneGroup& group);

    int32_t GetPartsPerSecond() const { return partsPerSecond_; }
    const math::Vec2& GetLife() const { return life_; }
    bool IsChoosingEmitterType() const { return choosingType_; }
    BrushPanel& GetBrushPanel() { return brushPanel_; }

private:
    static void OnRateEntered(void* object, int32_t event, ui::UIWidget* widget);
    static void OnLifeMinEntered(void* object, int32_t event, ui::UIWidget* widget);
    static void OnLifeMaxEntered(void* object, int32_t event, ui::UIWidget* widget);
    static void OnTextureEntered(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSquareChanged(void* object, int32_t event, ui::UIWidget* widget);
    static void OnConstSizeChanged(void* object, int32_t event, ui::UIWidget* widget);
    static void OnAdditiveChanged(void* object, int32_t event, ui::UIWidget* widget);
    static void OnRotatingChanged(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSizeFromEntered(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSizeToEntered(void* object, int32_t event, ui::UIWidget* widget);

    void Build();
    void Fill();
    void RefreshMaxCount();
    // The group's life and particles for the brush's rate and life.
    void ApplyLife();
    ui::UIWidget* Find(const char* name) const;

    BrushPanel brushPanel_;
    bool choosingType_ = true;
    int32_t partsPerSecond_ = 0;
    math::Vec2 life_{0.0f, 0.0f};
};

// Key 2 "VelocityLife": direction, spread (Ctrl) and force (Shift) of new particles.
class ParticleVelocityLife : public ParticleBrush {
public:
    explicit ParticleVelocityLife(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnKey(const input::KeyState& key) override;

    float GetForce() const { return force_; }
    float GetDirection() const { return direction_; }
    float GetFuzzyAngle() const { return fuzzyAngle_; }

private:
    float force_ = 1.0f;
    float direction_ = 0.0f;
    float fuzzyAngle_ = 30.0f;
};

// Key 3 "ParticleGravityBrush": gravity from the group towards the pointer.
class ParticleGravityBrush : public ParticleBrush {
public:
    explicit ParticleGravityBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnKey(const input::KeyState& key) override;

    float GetAngle() const { return angle_; }
    float GetStrength() const { return strength_; }

private:
    float angle_ = 0.0f;
    float strength_ = 0.0f;
};

// Key 4 "ParticleAutoBrush": while the button is held the group follows the pointer and a
// position key goes to each following frame, at most one per 1/30 s.
class ParticleAutoBrush : public ParticleBrush {
public:
    static constexpr float kKeyInterval = 1.0f / 30.0f;

    explicit ParticleAutoBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnPress() override;
    void OnRelease() override;
    bool WantsClicks() override { return true; }

    bool IsRecording() const { return recording_; }
    int32_t GetFrame() const { return frame_; }

protected:
    // Seconds on the process timer; tests replace it.
    virtual float Now() const;

private:
    bool recording_ = false;
    int32_t frame_ = 0;
    float lastKeyTime_ = 0.0f;
};

// Key 5 "ParticleColorBrush": picks a colour and keys it as the start, middle or end colour.
class ParticleColorBrush : public editor::ColorPickerBrush {
public:
    explicit ParticleColorBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);

    bool OnKey(const input::KeyState& key) override;
    void OnColorChanged(float r, float g, float b, float a) override;
    void OnColorPicked(float r, float g, float b, float a) override;

    ParticleCutsceneGroup* GetGroup() const { return group_; }
    const math::Vec4& GetCurrent() const { return current_; }
    num::ColorARGB GetCurrentPacked() const { return packed_; }

private:
    ParticleCutsceneGroup* group_ = nullptr;
    math::Vec4 current_{0.0f, 0.0f, 0.0f, 0.0f};
    num::ColorARGB packed_ = 0;
};

// Key F "CutsceneSettings": which timelines the timeline shows, one check box each.
class ParticleVisSettingBrush : public ParticleBrush {
public:
    static constexpr const char* kPanelName = "__PARTICLE_VIS_SETTINGS";

    explicit ParticleVisSettingBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group = nullptr);
    ~ParticleVisSettingBrush() override { brushPanel_.HidePanel(); }

    void Render(const math::Vec2&, float) override {}
    BrushPanel& GetBrushPanel() { return brushPanel_; }

private:
    static void OnBoxChanged(void* object, int32_t event, ui::UIWidget* widget);
    // The timeline's property text: the ticked timelines in order, each followed by ", ".
    void UpdateProperties();

    BrushPanel brushPanel_;
    std::vector<std::string> names_;
};

// Registers the six brushes with the particle cutscene editor.
void InstallParticleCutsceneBrushes();

} // namespace cutscene
