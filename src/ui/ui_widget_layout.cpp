// Widget layout: placing a widget by its snap modes inside a rectangle (and its subtree inside
// it), keeping it inside a rectangle, storing and restoring the authored layout, fitting the
// text's font scale to the widget and sizing a widget to its text.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_handler.h"
#include "text/font.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

// Measuring flags of the text fit: strict wrapping, internal layout.
constexpr int32_t kFitMeasureFlags = 0x2040;
// Slack added to the measured width so the fitted text does not touch the edge.
constexpr float kFitWidthSlack = 0.005f;

// The usable part of the screen as the window handler reports it; the whole screen without one.
void UsableScreenRect(math::Vec2& minimum, math::Vec2& maximum)
{
    minimum = math::Vec2(0.0f, 0.0f);
    maximum = math::Vec2(1.0f, 1.0f);
    if (WindowHandler* window = WindowHandler::GetInstance()) {
        window->GetScreenMargins(minimum.x, minimum.y, maximum.x, maximum.y);
    }
}

// The expand factor of one side: 1 / side for a side in (0, 1], 1 above; none at 0 or less.
bool ExpandFactor(float side, float& factor)
{
    if (side <= 0.0f) return false;
    factor = side <= 1.0f ? 1.0f / side : 1.0f;
    return true;
}

}  // namespace

void UIWidget::Rescale(const math::Vec2& minimum, const math::Vec2& maximum, bool recursive, const math::Vec2& offset)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    math::Vec2 rectMin = minimum;
    math::Vec2 rectMax = maximum;
    const bool expand = snapHorz_ == SNAP_EXPAND || snapVert_ == SNAP_EXPAND;
    if (expand || snapHorz_ == SNAP_FULL || snapVert_ == SNAP_FULL || floating_) UsableScreenRect(rectMin, rectMax);

    math::Vec2 position = screenPos_;
    math::Vec2 size = size_;
    bool resize = false;
    bool placed = false;

    if (expand) {
        float fx = 0.0f;
        float fy = 0.0f;
        const bool hasX = ExpandFactor(size.x, fx);
        const bool hasY = ExpandFactor(size.y, fy);
        if (hasX || hasY) {
            // The larger factor makes the widget cover the screen; equal factors scale by that
            // one factor.
            const float factor = hasX && (!hasY || fx >= fy) ? fx : fy;
            size *= factor;
            position = math::Vec2((1.0f - size.x) * 0.5f, (1.0f - size.y) * 0.5f);
            resize = true;
            placed = true;
        }
    } else {
        math::Vec2 screenMin;
        math::Vec2 screenMax;
        UsableScreenRect(screenMin, screenMax);
        auto placeAxis = [&](int32_t mode, float rmin, float rmax, float smin, float smax, float off, float& pos,
                             float& side) {
            switch (mode) {
            case SNAP_MIN:
                pos = rmin;
                return true;
            case SNAP_CENTER:
                pos = (rmin + rmax - side) * 0.5f + off;
                return true;
            case SNAP_MAX:
                pos = rmax - side;
                return true;
            case SNAP_FILL:
                pos = rmin;
                side = rmax - rmin;
                resize = true;
                return true;
            case SNAP_FULL:
                pos = smin;
                side = smax - smin;
                resize = true;
                return true;
            default:
                return false;
            }
        };
        const bool horz = placeAxis(snapHorz_, rectMin.x, rectMax.x, screenMin.x, screenMax.x, offset.x, position.x,
                                    size.x);
        const bool vert = placeAxis(snapVert_, rectMin.y, rectMax.y, screenMin.y, screenMax.y, offset.y, position.y,
                                    size.y);
        placed = horz || vert;
    }

    if (placed) {
        SetScreenPosition(position);
        if (!*alive) return;
        if (resize) SetSize(size);
        FireEvent(EVENT_LAYOUT_MOVED);
        if (!*alive) return;
    }

    if (!recursive || GetCount() == 0) return;
    math::Vec2 childMin = screenPos_;
    math::Vec2 childMax = screenPos_ + size_;
    const bool passAnimated = animated_;
    if (!passAnimated) {
        childMin = math::Vec2(std::max(rectMin.x, childMin.x), std::max(rectMin.y, childMin.y));
        childMax = math::Vec2(std::min(rectMax.x, childMax.x), std::min(rectMax.y, childMax.y));
    }
    std::vector<std::pair<UIWidget*, std::shared_ptr<const bool>>> children;
    children.reserve(GetCount());
    for (auto& entry : *this) {
        if (entry.item) children.emplace_back(entry.item, entry.item->GetAliveFlag());
    }
    for (auto& [child, childAlive] : children) {
        if (!*childAlive) continue;
        if (passAnimated) child->SetAnimated(true);
        child->Rescale(childMin, childMax, true, offset);
        if (!*alive) return;
    }
}

bool UIWidget::KeepInside(const math::Vec2& minimum, const math::Vec2& maximum)
{
    math::Vec2 position = screenPos_;
    if (position.x < minimum.x) position.x = minimum.x;
    else if (position.x + size_.x > maximum.x) position.x = maximum.x - size_.x;
    if (position.y < minimum.y) position.y = minimum.y;
    else if (position.y + size_.y > maximum.y) position.y = maximum.y - size_.y;
    // The left and top edges win for a widget larger than the rectangle, wherever it started.
    position.x = std::max(position.x, minimum.x);
    position.y = std::max(position.y, minimum.y);
    if (position.x == screenPos_.x && position.y == screenPos_.y) return false;
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    SetScreenPosition(position);
    if (*alive) FireEvent(EVENT_LAYOUT_MOVED);
    return true;
}

bool UIWidget::KeepOnScreen()
{
    math::Vec2 minimum;
    math::Vec2 maximum;
    UsableScreenRect(minimum, maximum);
    return KeepInside(minimum, maximum);
}

void UIWidget::StoreLayout()
{
    layoutPos_ = GetRelativeScreenPos();
    layoutSize_ = size_;
    layoutFontScale_ = textField_.GetFontScale();
    if (autofit_ != AUTOFIT_NONE) FitTextScale(autofit_ == AUTOFIT_SINGLE, 0.25f, 3.0f);
}

void UIWidget::RestoreLayout()
{
    // Moving fires hover events whose handlers may delete this widget or its children.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    SetPosition(layoutPos_);
    if (!*alive) return;
    SetSize(layoutSize_);
    textField_.SetFontScale(layoutFontScale_);
    std::vector<std::pair<UIWidget*, std::shared_ptr<const bool>>> children;
    children.reserve(GetCount());
    for (auto& entry : *this) {
        if (entry.item) children.emplace_back(entry.item, entry.item->GetAliveFlag());
    }
    for (auto& [child, childAlive] : children) {
        if (!*childAlive) continue;
        child->RestoreLayout();
        if (!*alive) return;
    }
    if (autofit_ != AUTOFIT_NONE) FitTextScale(autofit_ == AUTOFIT_SINGLE, 0.25f, layoutFontScale_);
}

void UIWidget::FitTextScale(bool singleLine, float minimum, float maximum)
{
    const float base = layoutFontScale_;
    if (maximum < 0.0f) maximum = base;
    Font* font = textField_.GetFont();
    if (!font || textField_.GetText().empty()) return;

    // Laid out again at the authored scale first.
    textField_.SetOwner(this);
    textField_.SetFontScale(base);
    textField_.SetArea(screenPos_, size_);
    const std::u16string source = textField_.GetSourceText();
    textField_.SetText(source);

    const math::Vec2 border = textField_.GetBorder();
    const float available = size_.x - 2.0f * border.x;
    const math::Vec2 box = singleLine ? math::Vec2(1.0f, 1.0f) : math::Vec2(available, size_.y);
    math::Vec2 where = screenPos_;
    math::Vec2 measured;
    const float savedScale = font->scale;
    font->scale = base;
    font->MeasureText(textField_.GetRenderText(), box, where, measured, kFitMeasureFlags, nullptr);
    font->scale = savedScale;

    bool haveCandidate = false;
    float scale = 0.0f;
    if (!singleLine && measured.y > 0.0f && size_.y < measured.y) {
        scale = std::sqrt(size_.y / measured.y) * base;
        haveCandidate = true;
    }
    if (available < measured.x) {
        const float byWidth = available / (measured.x + kFitWidthSlack) * base;
        if (!haveCandidate || byWidth < scale) scale = byWidth;
        haveCandidate = true;
    }
    if (!haveCandidate) return;  // fits at the authored scale

    if (minimum > 0.0f && scale < minimum) scale = minimum;
    if (maximum > 0.0f && scale > maximum) scale = maximum;
    // A scale of 0 or below would freeze the field's scale for good (it ignores later changes):
    // such a widget keeps its text at the authored scale.
    if (!(scale > 0.0f)) return;
    textField_.SetFontScale(scale);
    textField_.SetText(source);
}

void UIWidget::SizeToText(bool fitHeight, float margin, bool additive)
{
    if (textField_.GetText().empty()) return;
    // The free side gets the whole screen while the text is measured.
    if (fitHeight) size_.y = 1.0f;
    else size_.x = 1.0f;
    textField_.SetOwner(this);
    textField_.SetArea(screenPos_, size_);
    const std::u16string source = textField_.GetSourceText();
    textField_.SetText(source);

    const math::Vec2 textSize = textField_.GetTextSize();
    const math::Vec2 border = textField_.GetBorder();
    math::Vec2 size = textSize + border * 2.0f;
    if (fitHeight) size.x = size_.x;
    else size.y = size_.y;
    float& freeSide = fitHeight ? size.y : size.x;
    if (margin > 0.0f) {
        if (additive) freeSide += margin;
        else freeSide *= 1.0f + margin;
    }
    // Written directly: no cache release and no flip handling. The text size stays the measured
    // one: it places justified text inside the area, and a text size of the whole rectangle
    // (borders and margin included) would put centred or right-aligned text past the widget's
    // edge, and would leave GetTextSize reporting the box instead of the text.
    size_ = size;
    textField_.SetArea(screenPos_, size_);
}

}  // namespace ui
