// A colour picker drawn as a brush: a hue wheel, a saturation and lightness square, an alpha
// bar and a pick button. The colour brushes of the cutscene and particle editors build on it.
#pragma once

#include "core/math_vector.h"
#include "editor/editor_brush.h"
#include "ui/ui_sprite.h"

namespace editor {

class ColorPickerBrush : public EditorBrush {
public:
    enum DragPart { kDragWheel = 0, kDragSquare = 1, kDragAlpha = 2, kDragNone = 3 };

    explicit ColorPickerBrush(EditorMain* owner);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnPress() override;
    void OnRelease() override;
    bool WantsClicks() override { return true; }

    virtual void OnColorPicked(float, float, float, float) {}
    virtual void OnColorChanged(float, float, float, float) {}
    virtual bool ShowPickHint() { return true; }

    // Stores the colour and derives hue, saturation, darkness and alpha from it.
    void SetColor(float red, float green, float blue, float alpha);

    const math::Vec4& GetColor() const { return colour_; }
    float GetHue() const { return hue_; }
    float GetSaturation() const { return saturation_; }
    float GetDarkness() const { return darkness_; }
    float GetAlpha() const { return alpha_; }
    int32_t GetDragPart() const { return dragPart_; }

    // Red, green and blue of a hue, saturation and lightness, each 0..1.
    static math::Vec4 HslToRgb(float hue, float saturation, float lightness);

protected:
    // Where the mouse is now, in normalised screen units.
    virtual math::Vec2 ReadMouse();
    void Layout();
    void UpdateColour();

    int32_t dragPart_ = kDragNone;
    math::Vec4 colour_{1.0f, 1.0f, 1.0f, 1.0f};
    float hue_ = 0.0f;
    float alpha_ = 1.0f;
    float saturation_ = 0.0f;
    float darkness_ = 0.0f;
    math::Vec2 panelPos_{0.15f, 0.2f};
    ui::UISprite wheel_;
    ui::UISprite current_;
    ui::UISprite square_;
    ui::UISprite alphaBar_;
    ui::UISprite pickButton_;
    ui::UISprite wheelMarker_;
    ui::UISprite squareMarker_;
    ui::UISprite alphaMarker_;
    // One pixel in normalised units, at construction.
    math::Vec2 pixel_{0.0f, 0.0f};
};

} // namespace editor
