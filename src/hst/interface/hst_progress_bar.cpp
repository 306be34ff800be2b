/*
 * Draws a gauge from two pictures of the same placement. The constructor sets up both sprites and
 * takes the bar's size from the empty one; Render lays the full picture over it and reads the
 * counter afresh on each call, so a changed counter needs no notice.
 */
#include "hst/interface/hst_progress_bar.h"

#include "core/log.h"

namespace hst {

namespace {

constexpr int32_t kBarFullImage = 3;
constexpr int32_t kBarEmptyImage = 4;

} // namespace

HSTProgressBar::HSTProgressBar(ui::UIWidget* parent, const std::string& name, math::Counter* counter,
                               const math::Vec2& position, bool reversed, const std::string& basePicture, float scale)
    : UIWidget(parent, name), counter_(counter), reversed_(reversed)
{
    GetSprite(kBarEmptyImage).Setup(basePicture + "_empty", {0.0f, 0.0f}, {1.0f, 1.0f});
    GetSprite(kBarFullImage).Setup(basePicture + "_full", {0.0f, 0.0f}, {1.0f, 1.0f});
    if (!SpriteShows(GetSprite(kBarEmptyImage)))
        LOG_MSG(MSG_BADDATA) << "Progress bar " << name << ": no picture " << basePicture << "_empty";
    SetPosition(position);
    math::Vec2 size;
    GetSprite(kBarEmptyImage).GetSize(size, scale);
    SetSize(size);
}

bool HSTProgressBar::Render(bool)
{
    const float p = counter_ ? counter_->GetProgress() : 0.0f;
    const math::Vec2 position = GetScreenPosition();
    const math::Vec2 size = GetSize();
    // At progress 0.25 a bar 0.2 wide is filled to 0.05, or to 0.15 when reversed. Without a
    // counter the progress is 0, so a reversed bar is full.
    const float fill = size.x * (reversed_ ? 1.0f - p : p);
    const float scale = GetRenderZoom();

    ui::UISprite& empty = GetSprite(kBarEmptyImage);
    DrawSprite(empty, position, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    empty.Render();
    ui::UISprite& full = GetSprite(kBarFullImage);
    DrawSprite(full, position, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    const math::Vec2 clipEnd = position + math::Vec2(fill, size.y);
    // The full picture is placed at its whole size and only clipped, so it is uncovered and not
    // squeezed.
    full.RenderClipped((position - GetRenderOffset()) * scale, (clipEnd - GetRenderOffset()) * scale);
    return true;
}

} // namespace hst
