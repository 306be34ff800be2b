/*
 * Draws a small clock that shows how far a borrowed counter has run. Both constructors end in
 * SetupPictures, which prepares the sprites of the chosen style and the shader used for the
 * segment highlight. Draw reads the progress once and derives both the wedge and the hand angle
 * from that value, so the two agree within a frame. The render transform has to be set before
 * DrawWedge, which reads the offset and zoom back from the widget to place its own triangles.
 */
#include "hst/world/hst_mini_timer.h"

#include <cmath>
#include <cstdint>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/level/hst_level.h"

namespace hst {

namespace {

// The picture of a sprite the set lacks draws nothing; one line says which when the timer is made.
void SetupTimerSprite(ui::UISprite& sprite, const std::string& spriteName, const std::string& timerName)
{
    sprite.Setup(spriteName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    // Either an instance or an image counts as found. A sprite with neither is only logged, so the
    // timer is still made.
    if (!sprite.GetInstance() && !sprite.HasImage()) {
        LOG_MSG(MSG_BADDATA) << "Mini timer " << timerName << ": no sprite " << spriteName;
    }
}

} // namespace

HSTMiniTimer::HSTMiniTimer(ui::UIWidget* parent, const std::string& name, math::Counter* counter,
                           const math::Vec2& position, int32_t style, float setting)
    : UIWidget(parent, name), counter_(counter), position_(position), style_(style), setting_(setting),
      level_(HSTLevel::GetCurrent())
{
    SetupPictures();
}

HSTMiniTimer::HSTMiniTimer(const std::string& name, math::Counter* counter, const math::Vec2& position, int32_t style,
                           float setting, HSTLevel* level)
    : UIWidget(nullptr, name), counter_(counter), position_(position), style_(style), setting_(setting), level_(level)
{
    SetupPictures();
}

// Sets up a throwaway dial of the style just to measure it, so no timer has to exist.
math::Vec2 HSTMiniTimer::GetPictureSize(bool segmentStyle)
{
    ui::UISprite dial;
    dial.Setup(segmentStyle ? "timer2_empty" : "minitimer_empty", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    math::Vec2 size;
    dial.GetSize(size, 1.0f);
    return size;
}

void HSTMiniTimer::SetupPictures()
{
    const std::string& name = GetName();
    // A null counter is reported but does not stop the set-up; Draw returns before it would
    // dereference it.
    if (!counter_) LOG_MSG(MSG_ERROR) << "Mini timer " << name << " has no counter and draws nothing";
    if (IsSegmentStyle()) {
        SetupTimerSprite(dial_, "timer2_empty", name);
        SetupTimerSprite(hand_, "timer2_hand", name);
    } else {
        SetupTimerSprite(dial_, "minitimer_empty", name);
        SetupTimerSprite(full_, "minitimer_full", name);
        SetupTimerSprite(hand_, "minitimer_hand", name);
    }
    // Without a graphics object the shader stays null, and DrawWedge then draws the segment with
    // the vertex colour alone.
    if (Graphics* graphics = Graphics::GetInstance()) solidColor_.reset(graphics->GetShaderPackage("solid_color"));
    if (solidColor_) solidColor_->SetParameter("solid_color", math::Vec4(1.0f, 1.0f, 1.0f, 0.5f));
}

// Defined here because the header only forward-declares Shader, and deleting it through the
// unique_ptr needs the complete type.
HSTMiniTimer::~HSTMiniTimer() = default;

bool HSTMiniTimer::Draw(const math::Vec2& renderOffset, float zoom)
{
    if (!level_ || !level_->IsInPlayMode() || !counter_) return true;
    const float progress = counter_->GetProgress();
    SetRenderTransform(renderOffset, zoom);

    DrawSprite(dial_, position_, dial_.GetRectSize(), 0.0f, zoom, 0xFFFFFFFFu);
    dial_.Render();
    DrawWedge(progress);
    // At a progress of 0.25 the hand is turned by -90 degrees while the classic wedge ends at +90,
    // so the two signs differ on purpose of the calls they go to and belong together.
    DrawSprite(hand_, position_, hand_.GetRectSize(), -360.0f * progress, zoom, 0xFFFFFFFFu);
    hand_.Draw(true);
    return true;
}

void HSTMiniTimer::DrawWedge(float progress)
{
    Graphics* graphics = Graphics::GetInstance();
    // The segment wedge takes its size from the dial, the classic one size and texture from the
    // full sprite; without that picture there is nothing to place.
    ui::UISprite& shape = IsSegmentStyle() ? dial_ : full_;
    if (!graphics || !shape.HasImage()) return;

    const math::Vec2 rect = shape.GetRectSize();
    // The middle of the dial in screen units: position 100, size 40, offset 20 and zoom 2 give
    // (100 + 20 - 20) * 2 = 200.
    const math::Vec2 centre = (position_ + rect * 0.5f - GetRenderOffset()) * GetRenderZoom();
    const math::Vec2 extent = shape.uv2 - shape.uv1;
    float start = 0.0f;
    float end = 360.0f * progress;
    num::ColorARGB colour = 0xFFFFFFFFu;
    math::Vec2 uvExtent = extent;
    if (IsSegmentStyle()) {
        // In float, so that 0.99 / 0.33 comes out as 3.
        const float k = std::floor(progress / kSegmentStep);
        // A whole third lights up at once instead of growing: a progress of 0.5 gives k = 1 and a
        // wedge from 120 to 240 degrees.
        start = 120.0f * k;
        end = start + 120.0f;
        colour = kSegmentColour;
        uvExtent = extent * 0.9f;
    }

    Vertex2D* vertices = gfx::GetScratchVertices();
    uint16_t* indices = gfx::GetScratchIndices();
    int vertexCount = 0;
    int indexCount = 0;
    gfx::BuildRadialFill(centre, rect * GetRenderZoom(), 0.0f, start, end, colour, uvExtent, vertices, indices,
                         vertexCount, indexCount);
    // Leaving here, before any texture or shader is set, keeps the graphics state untouched when
    // the wedge is empty.
    if (indexCount <= 0) return;

    if (IsSegmentStyle()) {
        graphics->SetTexture(0, nullptr);
        if (solidColor_) solidColor_->Begin();
    } else {
        full_.BindTexture(0);
        graphics->SetTextureWrap(0, true, true);
    }
    graphics->DrawIndexVertex2D(vertices, static_cast<uint32_t>(vertexCount), indices,
                                static_cast<uint32_t>(indexCount), gfx::PRIM_TRIANGLELIST);
    // Uses the same condition as Begin above, so the two stay paired.
    if (IsSegmentStyle() && solidColor_) solidColor_->End();
}

} // namespace hst
