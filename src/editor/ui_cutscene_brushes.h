// The brushes of the UI cutscene editor: the panel picker (L), the widget settings of the
// selected element with its Pos, Size, Rotation and Sound keys (1), its colour keys (2) and the
// clone of another element's animation (3). The element brushes show a property panel built in
// code that goes with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "editor/color_picker_brush.h"
#include "editor/editor_brush.h"
#include "ui/ui_code_panel.h"

namespace cutscene {

class UICutscene;
class UICutsceneEditor;
class UICutsceneElement;

// Property panels of 180 x 20 pixel cells in the "Default" font.
class UIBrushPanel : public ui::UICodePanel {
public:
    math::Vec2 GetElementSize() override;
    std::string GetFontName() override { return "Default"; }
    std::string GetLabelImage() override { return "framework/light.png"; }
    // The size of a widget over columns x rows cells, with the gaps between them.
    math::Vec2 SpanSize(int32_t columns, int32_t rows);
};

// The base of the element brushes: the element (given, or the editor's selected one) and the
// brush's property panel.
class UICutsceneBrush : public editor::EditorBrush {
public:
    UICutsceneBrush(UICutsceneEditor* editor, UICutsceneElement* element);
    ~UICutsceneBrush() override;

    // A click into the view ends typing in a panel text box.
    void OnRelease() override;

    UICutsceneEditor* GetEditor() const { return editor_; }
    UICutsceneElement* GetElement() const { return element_; }
    UIBrushPanel* GetPanel() const { return panel_.get(); }
    // The widget of that name on the brush's panel, or null.
    ui::UIWidget* PanelWidget(const std::string& name) const;

protected:
    // Creates the named panel at the top left corner; its widgets follow.
    bool BeginPanel(const std::string& name);
    // Lays the panel out around its widgets and shows it.
    void EndPanel();
    UICutscene* GetCutscene() const;
    int32_t CurrentFrame() const;

    UICutsceneEditor* editor_;
    UICutsceneElement* element_;
    std::unique_ptr<UIBrushPanel> panel_;
    math::Vec2 lastPointer_{0.0f, 0.0f};
};

// L: a list of the loaded panels; the chosen one becomes the cutscene's UI file.
class UISetUIBrush : public editor::EditorBrush {
public:
    explicit UISetUIBrush(UICutsceneEditor* editor);
    void Render(const math::Vec2&, float) override {}
    void OnPicked(const std::string& name) override;

private:
    UICutsceneEditor* editor_;
};

// 1: the selected element's name, widget, place, size, rotation, sound, easings and flags.
class UIEditWidgetBrush : public UICutsceneBrush {
public:
    explicit UIEditWidgetBrush(UICutsceneEditor* editor, UICutsceneElement* element = nullptr);
    ~UIEditWidgetBrush() override;

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnKey(const input::KeyState& key) override;
    void NudgeY(float step) override;
    void OnPicked(const std::string& widgetName) override;
    void OnFrameChanged(int32_t frame) override;

    // Shows the element's values, the sound key and the easings at the current frame.
    void FillPanel();
    // The list of the panel's widgets (SetWidget, T); nothing without a loaded panel.
    void OpenWidgetList();
    // Binds the element to another widget; its Pos and Size keys follow the widget's move.
    void Rebind(const std::string& widgetName);
    const std::string& GetSoundName() const { return soundName_; }

private:
    enum Track { kPosTrack, kSizeTrack, kRotationTrack, kTrackCount };

    void Build();
    // Panel inputs.
    static void OnName(void* brush, int32_t, ui::UIWidget* widget);
    static void OnResetPos(void* brush, int32_t, ui::UIWidget*);
    static void OnSetWidget(void* brush, int32_t, ui::UIWidget*);
    static void OnNumber(void* brush, int32_t, ui::UIWidget* widget);
    static void OnSound(void* brush, int32_t, ui::UIWidget* widget);
    static void OnEasingType(void* brush, int32_t, ui::UIWidget* widget);
    static void OnEasingMode(void* brush, int32_t, ui::UIWidget* widget);
    static void OnEasingParam(void* brush, int32_t, ui::UIWidget* widget);
    static void OnFlag(void* brush, int32_t, ui::UIWidget* widget);
    // Changes the easing of the key of a track at the current frame; false without a key.
    template <class Fn>
    bool ChangeEasing(ui::UIWidget* widget, Fn change);

    std::string soundName_;
};

// 2: a colour picker whose colour becomes the element's and its Color keys.
class UIColorBrush : public editor::ColorPickerBrush {
public:
    explicit UIColorBrush(UICutsceneEditor* editor);

    void OnColorChanged(float red, float green, float blue, float alpha) override;
    void OnColorPicked(float red, float green, float blue, float alpha) override;
    bool OnKey(const input::KeyState& key) override;

    const math::Vec4& GetCurrentColor() const { return current_; }
    UICutsceneElement* GetElement() const { return element_; }

private:
    UICutsceneEditor* editor_;
    math::Vec4 current_{1.0f, 1.0f, 1.0f, 1.0f};
    UICutsceneElement* element_;
};

// 3: copies the tracks of another element onto this brush's one.
class UICutsceneCloneAnim : public UICutsceneBrush {
public:
    explicit UICutsceneCloneAnim(UICutsceneEditor* editor, UICutsceneElement* element = nullptr);

    void Render(const math::Vec2&, float) override {}
    void OnPicked(const std::string& name) override;

    // The FromElement button: the other elements to copy from.
    void OpenSourceList();
    // The CloneAnim button; the brush ends once the animation is copied.
    void CloneAnimFn();
    const std::string& GetSourceName() const { return sourceName_; }

private:
    std::string sourceName_;
};

} // namespace cutscene
