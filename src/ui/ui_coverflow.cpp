/*
 * Ties a strip of pictures to the touch scroller's horizontal position. Each Update places the
 * strip over the widget, sizes the drag range from the strip's entries, steps the scroller and
 * then aims the strip at the entry matching the scroller's fraction. A click on another entry runs
 * the other way: it aims the strip and writes the matching fraction back to the scroller, so that
 * the two keep agreeing on the next Update.
 */
#include "ui/ui_coverflow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"

namespace ui {

namespace {

using CoverflowAlive = std::shared_ptr<const bool>;

}  // namespace

UICoverflow::UICoverflow(UIWidget* parent, const std::string& name) : UITouchScroll(parent, name)
{
    kind_ = KIND_COVERFLOW;
    clickTolerance_ = kClickTolerancePixels * gfx::GetInvScreenWidth();
    strip_.continuous = hasPartialMovement_;
    // The pictures stay inside the widget's box, off the text and widgets beside it.
    strip_.clip = true;
}

UICoverflow::~UICoverflow() = default;

void UICoverflow::SetHasPartialMovement(bool on)
{
    hasPartialMovement_ = on;
    strip_.continuous = on;
}

bool UICoverflow::Load(const script::LuaObject& table)
{
    using SH = script::ScriptHelper;
    // Taken before the base call, because loading may delete the widget. The flag is shared, so it
    // can still be read afterwards when the members cannot.
    const CoverflowAlive alive = GetAliveFlag();
    if (!UITouchScroll::Load(table)) return false;
    if (!*alive) return false;
    SetHasPartialMovement(SH::GetTableBool(table, "HasPartialMovement", true));
    reflectionOffset_ = SH::GetTableVec2(table, "ReflectionOffset", {0.0f, 0.0f});
    sample_ = SH::GetTableString(table, "Sample", "");
    // Load keeps just the name; the next Update looks the child up and takes the entry size from
    // it. An empty name leaves nothing pending.
    samplePending_ = !sample_.empty();
    stepSize_ = SH::GetTableFloat(table, "StepSize", 0.0f);
    // A step of zero or less leaves the strip's own spacing in place, while stepSize_ still holds
    // the number read, so saving writes it back.
    if (stepSize_ > 0.0f) strip_.spacing = stepSize_;
    return true;
}

bool UICoverflow::SaveProperties(script::WriteLua& writer)
{
    UITouchScroll::SaveProperties(writer);
    writer.WriteInt("HasPartialMovement", hasPartialMovement_ ? 1 : 0);
    writer.WriteVec2("ReflectionOffset", reflectionOffset_);
    writer.WriteString("Sample", sample_);
    writer.WriteFloat("StepSize", stepSize_);
    return true;
}

UIWidget* UICoverflow::Clone()
{
    auto* clone = new UICoverflow(parent_, name_);
    CopyTouchScrollTo(*clone);
    clone->hasPartialMovement_ = hasPartialMovement_;
    clone->samplePending_ = samplePending_;
    clone->clickTolerance_ = clickTolerance_;
    clone->stepSize_ = stepSize_;
    clone->reflectionOffset_ = reflectionOffset_;
    clone->sample_ = sample_;
    // The user pointer is copied with the function, so the clone reports to the same owner and
    // passes itself as the first argument.
    clone->clickCallback_ = clickCallback_;
    clone->selectionCallback_ = selectionCallback_;
    // The entries stay with their strip; the clone's strip takes its layout.
    clone->strip_.entrySize = strip_.entrySize;
    clone->strip_.spacing = strip_.spacing;
    clone->strip_.continuous = strip_.continuous;
    return clone;
}

void UICoverflow::UpdateDragRange()
{
    // Dragging by the spacing between two pictures moves the strip by one entry.
    const int32_t n = strip_.GetEntryCount();
    const float pitch = strip_.spacing;
    // There is one gap fewer than there are entries: 5 entries at a spacing of 0.2 give a range of
    // 0.8. With one entry, none, or a negative spacing the range is 0, which also turns horizontal
    // scrolling off.
    contentSize_ = {n > 1 ? static_cast<float>(n - 1) * std::max(pitch, 0.0f) : 0.0f, 0.0f};
    scrollableX_ = contentSize_.x > 0.0f;
    scrollableY_ = false;
}

void UICoverflow::SyncStrip(bool immediate)
{
    const int32_t n = strip_.GetEntryCount();
    // Without entries the upper bound would be -1, and std::clamp needs its low bound not to
    // exceed the high one.
    if (n <= 0) return;
    const auto last = static_cast<float>(n - 1);
    // The fraction runs against the index: with 5 entries, 0.25 gives 0.75 * 4 = entry 3. A
    // fraction outside 0 to 1 is clamped below, so -0.1 gives 4.4 and ends at entry 4.
    const float target = (1.0f - GetContentFraction().x) * last;
    strip_.SetScroll(std::clamp(target, 0.0f, last), immediate);
}

bool UICoverflow::Update(float dt)
{
    UISprite& sprite = sprites_[kScrollSprite];
    if (SpriteShows(sprite)) sprite.Load(dt);
    const CoverflowAlive alive = GetAliveFlag();
    // The plain widget update is called by name here; the scroller's Step follows further down,
    // once the drag range is current.
    UIWidget::Update(dt);
    if (!*alive) return true;
    if (samplePending_) {
        UIWidget* sample = FindChild(sample_);
        // The lookup must not settle on the widget itself, or it would take its own size for the
        // entries and then hide itself.
        if (sample && sample != this) {
            strip_.entrySize = sample->GetSize();
            sample->SetVisible(false);
        }
        // Cleared whether or not the child was found, so the lookup is tried once per load.
        samplePending_ = false;
    }
    strip_.stripMin = screenPos_;
    strip_.stripMax = screenPos_ + size_;
    UpdateDragRange();
    // Drags and flings move the scroller's position, which the strip follows.
    if (IsActiveAndVisibleInTree()) {
        indicatorTimer_.Tick(dt);
        Step(dt);
    } else {
        Stop();
    }
    // Read before the strip is aimed, so a change made by SyncStrip or Tick in this pass is the
    // one reported. This also runs for a hidden widget, whose scroller has just been stopped.
    const int32_t before = strip_.GetSelectedIndex();
    SyncStrip(false);
    strip_.Tick(dt);
    const int32_t after = strip_.GetSelectedIndex();
    // The callback comes last and no member is used after it, so the owner may delete the widget
    // from inside it.
    if (before != after && selectionCallback_.function) selectionCallback_.function(this, after, selectionCallback_.user);
    return true;
}

bool UICoverflow::Render(bool force)
{
    if (!UITouchScroll::Render(force)) return false;
    strip_.Render({0.0f, 0.0f}, 1.0f);
    return true;
}

bool UICoverflow::OnMouseUp(const math::Vec2& point, int32_t button)
{
    const CoverflowAlive alive = GetAliveFlag();
    // The scroller ends its drag first; a click comes to rest where it is placed below.
    UITouchScroll::OnMouseUp(point, button);
    if (!*alive || !HitTest(point)) return false;
    // The sizes are divisors below, so a flat widget takes no clicks.
    if (size_.x <= 0.0f || size_.y <= 0.0f) return false;
    const math::Vec2 released((point.x - screenPos_.x) / size_.x, (point.y - screenPos_.y) / size_.y);
    const math::Vec2 pressed((pressPoint_.x - screenPos_.x) / size_.x, (pressPoint_.y - screenPos_.y) / size_.y);
    const math::Vec2 moved = pressed - released;
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) > clickTolerance_) return false;

    const int32_t index = strip_.HitSelected(point);
    if (index < 0) return false;
    if (index == strip_.GetSelectedIndex()) {
        if (clickCallback_.function) clickCallback_.function(this, index, clickCallback_.user);
        return true;
    }
    strip_.SetScroll(static_cast<float>(index), false);
    const int32_t n = strip_.GetEntryCount();
    // The inverse of SyncStrip: entry 3 of 5 gives 1 - 3/4 = 0.25, which SyncStrip turns back into
    // 3. Without this the next Update would scroll the strip back to the old entry. A single entry
    // has no gaps to divide by and gets 0.
    const float fraction = n > 1 ? 1.0f - static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    UpdateDragRange();
    SyncFromContent({fraction, GetContentFraction().y});
    return true;
}

}  // namespace ui
