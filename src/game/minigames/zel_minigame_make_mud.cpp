/*
 * Tips the jug while the pointer is held, turns the tilt into water in the meter and judges the
 * level once the jug is upright again. The pointer handlers only set holding_; Tick derives pour_
 * from it and fill_ from pour_, then places the jug and the arrow and feeds the effects from those
 * new values. The two effects are borrowed from the shared cache when a pour begins and go back
 * through ReleaseEffects on reset, restart and destruction.
 */
#include "game/minigames/zel_minigame_make_mud.h"

#include <algorithm>

#include "audio/base_audio.h"
#include "scene/part2d/part2d.h"
#include "ui/ui_widget.h"

namespace {

// Emits the effect's groups for dt at a rate inside the rectangle from..from + span.
void RunEffect(part2d::Part2D* effect, float dt, float rate, const math::Vec2& from, const math::Vec2& span)
{
    // The pointer is null until a pour has begun. At a rate of 0 the effect still ticks, so
    // emission stops while bubbles and drops already born live on.
    if (!effect) return;
    effect->Tick(dt);
    effect->Generate(dt * rate, from, span, false);
}

} // namespace

ZELMinigameMakeMud::~ZELMinigameMakeMud() { ReleaseEffects(); }

void ZELMinigameMakeMud::Reset()
{
    ZELMinigame::Reset();
    jug_.Clear();
    container_.Clear();
    meterBar_.Clear();
    meterArrow_.Clear();
    ReleaseEffects();
    pour_ = fill_ = 0.0f;
    speed_ = 1.0f;
    pourTime_ = 0.0f;
    holding_ = overflow_ = false;
}

bool ZELMinigameMakeMud::OnInitGame(const num::NamedValueList& params)
{
    if (!ZELMinigame::OnInitGame(params)) return false;
    static const num::HashedName kSpeed("Speed");
    for (const num::NamedValue& entry : params) {
        if (entry.name == kSpeed) speed_ = ParamPercent(entry, 0.5f, 5.0f);
    }
    return true;
}

bool ZELMinigameMakeMud::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    jug_.Set(FindWidget("water_jug"));
    container_.Set(FindWidget("mud_container"));
    meterBar_.Set(FindWidget("meter_bar"));
    meterArrow_.Set(FindWidget("meter_arrow"));
    return true;
}

// A faster jug needs a shorter minimum: 0.22 seconds at speed 1, and 0.1 at speed 5, where the
// lower bound takes over.
float ZELMinigameMakeMud::MinimumPour(float speed) { return std::max(0.1f, 0.25f - speed * 0.03f); }

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameMakeMud::OnPointerDown(const math::Vec2& point)
{
    if (finished_ || !IsActive()) return false;
    // The clock starts even when the press misses the jug; a miss only leaves holding_ false.
    timerRunning_ = true;
    ui::UIWidget* jug = jug_.Get();
    holding_ = jug && jug->HitTest(point);
    return false;
}

bool ZELMinigameMakeMud::OnPointerUp(const math::Vec2&)
{
    holding_ = false;
    return false;
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameMakeMud::Tick(float dt)
{
    // The jug is read before the clock ticks: a meter reached on the frame the time runs out
    // counts as done rather than as a time-out.
    if (started_ && !finished_) {
        // A tap too short to see still pours for a moment.
        const bool pouring = !overflow_ && (holding_ || (pourTime_ > 0.0f && pourTime_ < MinimumPour(speed_)));
        if (pouring) {
            // Counts from the start of this tilt and drops to 0 once the jug falls back, so a
            // short tap gets its minimum pour once and does not repeat it.
            pourTime_ += dt;
            pour_ = std::clamp(pour_ + speed_ * dt, 0.0f, 1.0f);
        } else {
            pourTime_ = 0.0f;
            pour_ = std::clamp(pour_ - speed_ * dt, 0.0f, 1.0f);
        }
        if (overflow_) {
            // A full meter drains in half a second. The pointer is ignored meanwhile, but holding_
            // is kept, so a pointer still down on the jug pours again afterwards.
            fill_ -= 2.0f * dt;
            if (fill_ < 0.0f) {
                fill_ = 0.0f;
                overflow_ = false;
            }
        } else {
            // Water keeps running while the jug swings back. At speed 1, letting go at a pour of
            // 0.5 takes half a second at 0.25 on average and adds about 0.125, so the player has
            // to release early.
            fill_ = std::min(1.0f, fill_ + pour_ * (speed_ * 0.5f + 0.5f) * dt);
            if (pour_ < 0.001f) {
                // The jug stands upright again: the meter is read.
                pour_ = 0.0f;
                // At or below kLowMark neither branch runs: the water stays and the next pour adds
                // to it.
                if (fill_ > kLowMark && fill_ < kHighMark) {
                    finished_ = true;
                } else if (fill_ >= kHighMark) {
                    overflow_ = true;
                }
            } else if (fill_ > 0.999f) {
                // A full meter overflows at once, without waiting for the jug to stand upright.
                overflow_ = true;
            }
        }
    }
    ZELMinigame::Tick(dt);

    UpdateJug();
    UpdateMeter();
    TickEffects(dt);
    if (finished_ || pour_ <= 0.08f) {
        StopSound();
    } else if (!sound_ || !audio::Audio::Get().IsChannelPlaying(sound_)) {
        // The pouring loops while the jug pours.
        PlaySound();
    }
}

void ZELMinigameMakeMud::UpdateJug()
{
    if (ui::UIWidget* jug = jug_.Get()) jug->SetRotation(pour_ * -40.0f);
}

void ZELMinigameMakeMud::UpdateMeter()
{
    ui::UIWidget* bar = meterBar_.Get();
    ui::UIWidget* arrow = meterArrow_.Get();
    if (!bar || !arrow) return;
    // Empty sits 0.02 above the bar's bottom, full 0.02 below its top.
    const float centre = bar->GetScreenPosition().y + 0.02f + (1.0f - fill_) * (bar->GetSize().y - 0.04f);
    // The arrow is placed by its top edge, hence half its height off. With a bar at y 0.2, 0.44
    // high, and a fill of 0.5, the arrow's middle lands at 0.42, the middle of the bar.
    arrow->SetScreenPosition(math::Vec2(arrow->GetScreenPosition().x, centre - arrow->GetSize().y * 0.5f));
}

void ZELMinigameMakeMud::TickEffects(float dt)
{
    part2d::Part2DCache& cache = part2d::Part2DCache::Instance();
    // Acquired once and then kept while pour_ returns to 0, so a new tilt reuses the same effects.
    // Restart drops them, and the next pour acquires them again.
    if (pour_ > 0.0f && !pouring_) {
        pouring_ = cache.Acquire(kPouringFile);
        if (!bubbles_) bubbles_ = cache.Acquire(kBubblesFile);
    }
    if (ui::UIWidget* jug = jug_.Get()) {
        // The spout's point is the middle of the pour; the effect takes the rectangle's corner.
        const math::Vec2 centre = jug->GetScreenPosition() + jug->GetSize() * 0.5f;
        // Follows the spout as the jug turns: from (0.12, -0.02) off the jug's centre when upright
        // to (0.09, 0.09) at full tilt.
        const math::Vec2 spout = centre + math::Vec2(0.12f - pour_ * 0.03f, pour_ * 0.11f - 0.02f);
        const math::Vec2 span(pour_ * 0.05f, 0.01f);
        // A small tilt already shows a clear stream: a pour of 0.1 gives a rate of 0.5, and the
        // cap is reached at 0.225.
        const float rate = pour_ > 0.0f ? std::min(1.0f, pour_ * 4.0f + 0.1f) : 0.0f;
        RunEffect(pouring_, dt, rate, spout - span * 0.5f, span);
    }
    if (ui::UIWidget* container = container_.Get()) {
        const math::Vec2 size = container->GetSize();
        const math::Vec2 at = container->GetScreenPosition() + math::Vec2(size.x * 0.25f, size.y * 0.465f);
        const float rate = pour_ > 0.05f ? std::min(1.0f, pour_ * 4.0f + 0.1f) : 0.0f;
        RunEffect(bubbles_, dt, rate, at, math::Vec2(size.x * 0.5f, 0.05f));
    }
}

void ZELMinigameMakeMud::Render(const math::Vec2&, const math::Vec2&)
{
    // The particles were born at screen positions, so they are drawn without an offset.
    if (pouring_) pouring_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    if (bubbles_) bubbles_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void ZELMinigameMakeMud::Restart()
{
    ReleaseEffects();
    ZELMinigame::Restart();
}

void ZELMinigameMakeMud::ReleaseEffects()
{
    part2d::Part2DCache& cache = part2d::Part2DCache::Instance();
    if (pouring_) cache.Release(pouring_);
    if (bubbles_) cache.Release(bubbles_);
    // Cleared so that a second call, such as the destructor's after a reset, gives nothing back
    // twice.
    pouring_ = bubbles_ = nullptr;
}
