/*
 * Lets the user choose a colour with the mouse and reports it through two virtual callbacks. The
 * state is kept as hue, saturation, darkness (one minus lightness) and alpha, with the resulting
 * RGBA beside it. A press changes the part being dragged, recomputes the RGBA and calls
 * OnColorChanged; a release over the button calls OnColorPicked. SetColor goes the other way, from
 * RGBA to the parts, and rendering places the markers from those parts.
 */
#include "editor/color_picker_brush.h"

#include <algorithm>
#include <cmath>

#include "graphics/draw2d.h"
#include "platform/mouse.h"
#include "text/font_manager.h"

namespace editor {

namespace {

constexpr float kWheelPixels = 195.0f;
constexpr float kSquarePixels = 101.0f;
constexpr float kAlphaWidthPixels = 32.0f;
constexpr float kGapPixels = 10.0f;
constexpr float kButtonWidthPixels = 200.0f;
constexpr float kButtonHeightPixels = 32.0f;
constexpr float kMarkerPixels = 9.0f;
// Distance of the hue marker from the wheel's centre. The wheel's radius is 97.5 pixels, so the
// marker's centre sits 10.5 pixels inside the edge.
constexpr float kMarkerRadiusPixels = 87.0f;

// Gives one colour channel from the low value p, the high value q and a hue position t. The
// position is wrapped once, which is enough for a hue in 0..1 shifted by a third. With p 0 and q
// 1, hue 0 gives red 1 (t 0.33333), green 0 (t 0) and blue 0 (t wrapped to 0.66667).
float Channel(float p, float q, float t)
{
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * (0.66666f - t) * 6.0f;
    return p;
}

uint8_t Byte(float v)
{
    // Clamping comes first so that the cast can't overflow a byte. Halves round up: 0.5 gives
    // 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The vector holds red, green, blue and alpha in x, y, z and w, while alpha goes into the top
// byte: opaque red becomes 0xFFFF0000.
num::ColorARGB ToARGB(const math::Vec4& c)
{
    return (static_cast<uint32_t>(Byte(c.w)) << 24) | (static_cast<uint32_t>(Byte(c.x)) << 16) |
           (static_cast<uint32_t>(Byte(c.y)) << 8) | Byte(c.z);
}

bool Inside(const ui::UISprite& sprite, const math::Vec2& p)
{
    return p.x >= sprite.position.x && p.x <= sprite.position.x + sprite.size.x && p.y >= sprite.position.y &&
           p.y <= sprite.position.y + sprite.size.y;
}

math::Vec2 Centre(const ui::UISprite& sprite)
{
    return sprite.position + sprite.size * 0.5f;
}

} // namespace

ColorPickerBrush::ColorPickerBrush(EditorMain* owner) : EditorBrush(owner)
{
    pixel_ = {gfx::GetInvScreenWidth(), gfx::GetInvScreenHeight()};
    wheel_.SetImage("framework/color_wheel.png");
    // The wheel needs a mask because OnPress tests it by shape, whereas the other parts are tested
    // as rectangles.
    wheel_.BuildHitMask();
    current_.SetImage("framework/color_current.png");
    square_.SetImage("framework/color_mask.png");
    alphaBar_.SetImage("framework/alpha_mask.png");
    pickButton_.SetImage("framework/color_current.png");
    for (ui::UISprite* marker : {&wheelMarker_, &squareMarker_, &alphaMarker_}) {
        marker->SetImage("framework/color_marker.png");
    }
    Layout();
}

// The wheel is placed first because the other parts take their positions from it. The square is
// centred in it, 47 pixels from each side, and current_ covers the same area as the square.
void ColorPickerBrush::Layout()
{
    const math::Vec2 px = pixel_;
    wheel_.position = panelPos_;
    wheel_.size = {kWheelPixels * px.x, kWheelPixels * px.y};
    square_.size = {kSquarePixels * px.x, kSquarePixels * px.y};
    square_.position = Centre(wheel_) - square_.size * 0.5f;
    current_.position = square_.position;
    current_.size = square_.size;
    alphaBar_.position = {wheel_.position.x + wheel_.size.x + kGapPixels * px.x, wheel_.position.y};
    alphaBar_.size = {kAlphaWidthPixels * px.x, kWheelPixels * px.y};
    pickButton_.position = {wheel_.position.x, wheel_.position.y + wheel_.size.y + kGapPixels * px.y};
    pickButton_.size = {kButtonWidthPixels * px.x, kButtonHeightPixels * px.y};
    for (ui::UISprite* marker : {&wheelMarker_, &squareMarker_, &alphaMarker_}) {
        marker->size = {kMarkerPixels * px.x, kMarkerPixels * px.y};
    }
}

math::Vec4 ColorPickerBrush::HslToRgb(float hue, float saturation, float lightness)
{
    const float l = lightness;
    const float s = saturation;
    // With saturation 1 and lightness 0.5, q is 1 and p is 0, the widest spread. With saturation 0
    // both equal the lightness, so all three channels match and the result is grey.
    const float q = l <= 0.5f ? l * (s + 1.0f) : l + s - l * s;
    const float p = 2.0f * l - q;
    return {Channel(p, q, hue + 0.33333f), Channel(p, q, hue), Channel(p, q, hue - 0.33333f), 1.0f};
}

void ColorPickerBrush::UpdateColour()
{
    const math::Vec4 rgb = HslToRgb(hue_, saturation_, 1.0f - darkness_);
    colour_ = {rgb.x, rgb.y, rgb.z, alpha_};
}

void ColorPickerBrush::SetColor(float red, float green, float blue, float alpha)
{
    // The colour is stored exactly as given; it is not rebuilt from the derived parts until the
    // next UpdateColour.
    colour_ = {red, green, blue, alpha};
    const float maxC = std::max({red, green, blue});
    const float minC = std::min({red, green, blue});
    const float l = (maxC + minC) * 0.5f;
    const float d = maxC - minC;
    // A spread of 0.01 or less counts as grey, which avoids dividing by a value near zero; hue and
    // saturation then become 0.
    if (d > 0.01f) {
        saturation_ = l < 0.5f ? d / (maxC + minC) : d / (2.0f - maxC - minC);
        float h = 0.0f;
        // The largest channel picks the sector of the wheel. For (1, 0.5, 0) h is 0.5, giving hue
        // 0.083; for (1, 0, 0.5) it is -0.5, which wraps to 0.917.
        if (std::fabs(maxC - red) <= 0.01f) h = (green - blue) / d;
        else if (std::fabs(maxC - green) <= 0.01f) h = (blue - red) / d + 2.0f;
        else h = (red - green) / d + 4.0f;
        h /= 6.0f;
        if (h < 0.0f) h += 1.0f;
        hue_ = h;
    } else {
        hue_ = 0.0f;
        saturation_ = 0.0f;
    }
    darkness_ = 1.0f - l;
    alpha_ = alpha;
}

math::Vec2 ColorPickerBrush::ReadMouse()
{
    return input::Mouse::GetInstance().GetCursorPos(0);
}

void ColorPickerBrush::OnPress()
{
    const math::Vec2 p = ReadMouse();
    // The part is chosen once and held until OnRelease, so a drag keeps its part when the pointer
    // leaves it. The square is tested before the wheel because it lies within the wheel's bounds.
    if (dragPart_ == kDragNone) {
        if (Inside(alphaBar_, p)) dragPart_ = kDragAlpha;
        else if (Inside(square_, p)) dragPart_ = kDragSquare;
        else if (wheel_.HitTestMask(p, false, 0.0f)) dragPart_ = kDragWheel;
        else return;
    }
    switch (dragPart_) {
    case kDragAlpha:
        // The top of the bar is alpha 0 and the bottom is 1. A bar without height leaves alpha
        // unchanged.
        alpha_ = alphaBar_.size.y != 0.0f ? std::clamp((p.y - alphaBar_.position.y) / alphaBar_.size.y, 0.0f, 1.0f)
                                          : alpha_;
        break;
    case kDragSquare:
        if (square_.size.x != 0.0f) saturation_ = std::clamp((p.x - square_.position.x) / square_.size.x, 0.0f, 1.0f);
        if (square_.size.y != 0.0f) darkness_ = std::clamp((p.y - square_.position.y) / square_.size.y, 0.0f, 1.0f);
        break;
    case kDragWheel: {
        const math::Vec2 d = p - Centre(wheel_);
        // Measures the angle clockwise from the top as a fraction of a turn: a pointer straight to
        // the right gives about 0.25, and one to the left gives -0.25, wrapped to 0.75.
        float h = std::atan2(d.x, -d.y) / 6.28f;
        if (h < 0.0f) h += 1.0f;
        hue_ = h;
        break;
    }
    default:
        return;
    }
    UpdateColour();
    OnColorChanged(colour_.x, colour_.y, colour_.z, colour_.w);
}

void ColorPickerBrush::OnRelease()
{
    // The callback runs before the drag part is reset, so an override can still read which part
    // was dragged.
    if (Inside(pickButton_, ReadMouse())) OnColorPicked(colour_.x, colour_.y, colour_.z, colour_.w);
    dragPart_ = kDragNone;
}

void ColorPickerBrush::Render(const math::Vec2&, float)
{
    Layout();
    wheel_.Render();
    // Shows the bare hue at full saturation beneath the square's mask; the chosen colour itself
    // appears on the pick button.
    current_.colour = ToARGB(HslToRgb(hue_, 1.0f, 0.5f));
    current_.Render();
    square_.Render();
    alphaBar_.Render();
    pickButton_.colour = ToARGB(colour_);
    pickButton_.Render();

    const float angle = hue_ * 6.2831853f;
    const math::Vec2 half = wheelMarker_.size * 0.5f;
    // Reverses the angle taken in OnPress: hue 0.25 puts the marker 87 pixels to the right of the
    // centre. Half the marker's size is subtracted because a sprite's position is its corner.
    wheelMarker_.position = Centre(wheel_) +
                            math::Vec2(std::sin(angle) * kMarkerRadiusPixels * pixel_.x,
                                       -std::cos(angle) * kMarkerRadiusPixels * pixel_.y) -
                            half;
    squareMarker_.position =
        square_.position + math::Vec2(saturation_ * square_.size.x, darkness_ * square_.size.y) - half;
    alphaMarker_.position =
        math::Vec2(alphaBar_.position.x + alphaBar_.size.x * 0.5f, alphaBar_.position.y + alpha_ * alphaBar_.size.y) -
        half;
    wheelMarker_.Render();
    squareMarker_.Render();
    alphaMarker_.Render();
    if (ShowPickHint()) FontManager::GetInstance().Printf(pickButton_.position, "%s", "Click to select");
}

} // namespace editor
