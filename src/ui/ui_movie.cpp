/*
 * Plays a video clip as the content of a widget: opens the stream, fits its frame to the widget's
 * rectangle, advances it in Update and draws it as a textured quad beneath the widget's children.
 * The fit is computed when a clip is opened and reused by each draw. The end of the clip is told
 * through an event whose handler may open another clip or delete the widget, so both are checked
 * again afterwards.
 */
#include "ui/ui_movie.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/theora_stream.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

}  // namespace

VideoFit FitVideoFrame(uint32_t clipWidth, uint32_t clipHeight, const math::Vec2& uvMax, const math::Vec2& widgetSize,
                       float tolerance)
{
    VideoFit fit;
    fit.uv1 = uvMax;
    fit.size = widgetSize;
    const float width = widgetSize.x;
    const float height = widgetSize.y;
    const float screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const float screenHeight = static_cast<float>(gfx::GetScreenHeight());
    // Without usable sizes the fit stays at the whole frame over the whole widget, and the
    // divisions below are avoided. The negated comparisons also catch NaN.
    if (clipWidth < 1 || clipHeight < 1 || !(width > 0.0f) || !(height > 0.0f)) return fit;
    if (screenWidth < 1.0f || screenHeight < 1.0f) return fit;
    const float clipW = static_cast<float>(clipWidth);
    const float clipH = static_cast<float>(clipHeight);
    // Widget sizes are screen fractions, so the screen's proportions must be multiplied in: 0.5 by
    // 0.5 on a 1600 by 900 screen has the proportions 1.78, not 1.
    if (std::fabs(clipW / clipH - (width / height) * (screenWidth / screenHeight)) <= tolerance) return fit;
    // The widget width at which the frame keeps its proportions at the widget's height.
    const float fitted = height * (clipW / screenWidth) / (clipH / screenHeight);
    if (width > fitted) {
        // A 640 by 480 clip in a 1 by 1 widget at 1600 by 900 gives a fitted width of 0.4 / 0.533
        // = 0.75, so each side gets a band of 0.125.
        fit.offset.x = (width - fitted) * 0.5f;
        fit.size.x = fitted;
    } else if (width < fitted) {
        // With a fitted width of 1, a widget width of 0.5 and uvMax.x of 1, the cut is 0.25 and
        // the texture runs from 0.25 to 0.75.
        const float cut = (fitted - width) * (uvMax.x * 0.5f) / fitted;
        fit.uv0.x = std::clamp(cut, 0.0f, 1.0f);
        fit.uv1.x = std::clamp(uvMax.x - cut, 0.0f, 1.0f);
    }
    return fit;
}

UIMovieWidget::UIMovieWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_MOVIE;
}

UIMovieWidget::~UIMovieWidget() { CloseClip(); }

bool UIMovieWidget::Load(const script::LuaObject& table)
{
    const Alive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    const std::string clip = SH::GetTableString(table, "Clip", "");
    const bool looping = SH::GetTableBool(table, "Looping", true);
    // A clip that cannot be opened does not fail the load; false is kept for a widget deleted
    // during the base load.
    if (Open(clip)) clip_->SetLoop(looping, -1.0f, -1.0f);
    return true;
}

bool UIMovieWidget::SaveProperties(script::WriteLua& writer)
{
    // The tip is kept: a save must not lose what the file held.
    UIWidget::SaveProperties(writer);
    if (clip_) {
        writer.WriteString("Clip", clipName_);
        writer.WriteInt("Looping", clip_->IsLooping() ? 1 : 0);
    }
    return true;
}

bool UIMovieWidget::Open(const std::string& name)
{
    // Comes before any check, so a failed open leaves the widget without a clip.
    CloseClip();
    if (name.empty()) return false;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return false;
    TheoraStream* clip = graphics->CreateTheoraImage(name);
    if (!clip) return false;
    // A device stream for a name that has no file holds no clip and never will.
    if (!clip->HasClip() && clip->GetPendingName().empty()) {
        delete clip;
        return false;
    }
    clip_ = clip;
    clipName_ = name;
    // The wait is bounded at 25 tries of 10 ms, about a quarter of a second.
    clip_->WaitForFrames(kFrameWaitMs, kFrameWaitTries);
    clip_->Tick();
    FitClip();
    return true;
}

void UIMovieWidget::CloseClip()
{
    delete clip_;
    clip_ = nullptr;
    clipName_.clear();
    // Reset so that the next clip's end is reported too.
    endReported_ = false;
}

void UIMovieWidget::FitClip()
{
    if (!clip_) return;
    const VideoFit fit = FitVideoFrame(clip_->GetWidth(), clip_->GetHeight(),
                                       math::Vec2(clip_->GetUMax(), clip_->GetVMax()), size_, kAspectTolerance);
    uv0_ = fit.uv0;
    uvMax_ = fit.uv1;
    drawOffset_ = fit.offset;
    drawSize_ = fit.size;
}

bool UIMovieWidget::Update(float dt)
{
    const Alive alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;
    if (!clip_) return true;
    clip_->Tick();
    if (!clip_->IsFinished()) {
        endReported_ = false;
        return true;
    }
    if (endReported_) return true;
    // Set before the event: the handler may open a new clip, which clears the mark, and setting it
    // afterwards would silence that clip's end.
    endReported_ = true;
    FireEvent(EVENT_CLIP_ENDED);
    if (!*alive) return false;
    // The handler may have opened another clip; a looping one plays on.
    if (clip_ && !clip_->IsLooping()) CloseClip();
    return true;
}

bool UIMovieWidget::Render(bool force)
{
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    Graphics* graphics = Graphics::GetInstance();
    // Until a frame is ready only the children are drawn.
    if (clip_ && graphics && clip_->IsFrameReady()) {
        Vertex2D* vertices = gfx::GetScratchVertices();
        // Offset first, then zoom: position 0.5 with render offset 0.1 and zoom 2 lands at 0.8.
        const int count = gfx::BuildQuad((screenPos_ + drawOffset_ - renderOffset_) * renderZoom_,
                                         drawSize_ * renderZoom_, uv0_, uvMax_, colour_, vertices);
        graphics->SetTexture(0, clip_);
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

UIWidget* UIMovieWidget::Clone()
{
    // The clone starts without a clip, as each widget deletes the stream it holds.
    auto* clone = new UIMovieWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

}  // namespace ui
