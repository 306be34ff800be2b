/*
 * Lets one droplet at a time fall from the pointer and raises the level of the flask under it.
 * OnPointerDown starts the fall by giving dropTime_ a value above zero, Tick moves the droplet and
 * calls Land, and Land sets the time back to zero; Render only draws. The droplet and the blink
 * both work on selected_, so the pointer handlers leave the selection alone while either is
 * running. OnInitGame has to come before SetupUI, which builds its pictures from the prefix and
 * the targets set there.
 */
#include "game/minigames/zel_minigame_vials.h"

#include <cmath>
#include <cstdio>

#include "core/random.h"
#include "graphics/draw2d.h"
#include "ui/ui_widget.h"

namespace {

// A droplet that never meets a surface also ends here, after 10 seconds of falling. kLanded lies
// above this value, so a droplet stopped at the surface passes the same test.
constexpr float kLandAt = 10.0f;

bool OverWidth(const ui::UIWidget* widget, float x)
{
    const float left = widget->GetScreenPosition().x;
    return x >= left && x <= left + widget->GetSize().x;
}

} // namespace

std::string ZELMinigameVials::GetFlaskImage(const std::string& prefix, int32_t flask, int32_t level)
{
    // The picture number is the level plus one, in two digits: flask 2 at level 0 gives
    // "_flask2_01", at level 9 "_flask2_10".
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_flask%d_%02d", static_cast<int>(flask), static_cast<int>(level + 1));
    return prefix + suffix;
}

std::string ZELMinigameVials::GetMarkerImage(const std::string& prefix, int32_t flask, int32_t target)
{
    return GetFlaskImage(prefix, flask, target) + "_marker";
}

void ZELMinigameVials::Reset()
{
    ZELMinigame::Reset();
    for (Flask& flask : flasks_) flask = Flask();
    prefix_.clear();
    blink_ = 0.0f;
    droplet_.Release();
    dropPos_ = {0.0f, 0.0f};
    dropTime_ = 0.0f;
    selected_ = 0;
    pressed_ = missed_ = false;
}

bool ZELMinigameVials::OnInitGame(const num::NamedValueList& params)
{
    if (!ZELMinigame::OnInitGame(params)) return false;
    static const num::HashedName kPrefix("AssetPrefix");
    for (const num::NamedValue& entry : params) {
        if (entry.name == kPrefix) prefix_ = entry.value;
    }
    // The remainder 0 to 8 plus one gives 1 to 9, so an empty flask never starts at its line.
    for (Flask& flask : flasks_) flask.target = num::Rand15() % kMaxLevel + 1;
    droplet_.Setup(prefix_ + "_droplet1", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    return true;
}

bool ZELMinigameVials::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    for (int32_t n = 1; n <= kFlasks; ++n) {
        Flask& flask = flasks_[static_cast<size_t>(n - 1)];
        const std::string number = std::to_string(n);
        ui::UIWidget* widget = FindWidget("flask" + number);
        flask.flask.Set(widget);
        if (widget) SetAllImages(widget, GetFlaskImage(prefix_, n, 0));
        flask.marker.Set(FindWidget("marker" + number));
        flask.markerBox.Set(FindWidget("marker_box" + number));
        if (!widget) continue;
        const std::string overlayName = "poopflask" + number;
        ui::UIWidget* overlay = widget->FindChild(overlayName);
        if (!overlay) {
            // The target line drawn over the flask.
            overlay = new ui::UIWidget(nullptr, overlayName);
            overlay->Create(overlayName, math::Vec2(0.0f, 0.0f), widget->GetSize());
            overlay->SetClickThru(true);
            // The overlay stays with the flask only when AddChild accepts it; a refused one is
            // deleted here and the flask is held without an overlay.
            if (!widget->AddChild(overlay)) {
                delete overlay;
                overlay = nullptr;
            } else {
                SetAllImages(overlay, GetMarkerImage(prefix_, n, flask.target));
                overlay->SetSize(widget->GetSize());
                overlay->SetScreenPosition(widget->GetScreenPosition());
            }
        }
        flask.overlay.Set(overlay);
    }
    SetCursor(1);
    return true;
}

bool ZELMinigameVials::IsComplete() const
{
    if (finished_) return true;
    // A flask whose widget is missing is passed over, so it cannot keep the game from being won.
    for (const Flask& flask : flasks_) {
        if (flask.flask && flask.level != flask.target) return false;
    }
    return true;
}

void ZELMinigameVials::SetFlaskLevel(Flask& flask, int32_t number, int32_t level)
{
    flask.level = level;
    if (ui::UIWidget* widget = flask.flask.Get()) SetAllImages(widget, GetFlaskImage(prefix_, number, level));
}

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameVials::OnPointerDrag(const math::Vec2&, const math::Vec2& to)
{
    if (IsDropFalling() || blink_ > 0.0f) return false;
    // Only x is compared, so the pointer selects a flask from any height, and between flasks the
    // last selection stays.
    for (int32_t i = 0; i < kFlasks; ++i) {
        const ui::UIWidget* widget = flasks_[static_cast<size_t>(i)].flask.Get();
        if (widget && OverWidth(widget, to.x)) {
            selected_ = i;
            SetCursor(i + 1);
            break;
        }
    }
    return false;
}

bool ZELMinigameVials::OnPointerDown(const math::Vec2& point)
{
    if (!started_ || finished_) return false;
    timerRunning_ = true;
    if (IsDropFalling()) return false;
    if (blink_ > 0.0f) {
        pressed_ = false;
        return false;
    }
    for (int32_t i = 0; i < kFlasks; ++i) {
        const ui::UIWidget* widget = flasks_[static_cast<size_t>(i)].flask.Get();
        if (widget && OverWidth(widget, point.x)) {
            selected_ = i;
            break;
        }
    }
    const Flask& flask = flasks_[static_cast<size_t>(selected_)];
    // Land adds one level without a check of its own, so a flask already at 9 has to be refused
    // here.
    if (flask.level >= kMaxLevel) {
        pressed_ = false;
        return false;
    }
    const ui::UIWidget* widget = flask.flask.Get();
    if (!widget) return false;
    // Droplets start above the marker only.
    if (const ui::UIWidget* marker = flask.marker.Get()) {
        if (!(point.y < marker->GetScreenPosition().y)) return false;
    }
    dropPos_ = point;
    dropTime_ = 0.001f;
    pressed_ = true;
    StartEffect(point, 0.25f);
    float left = 0.0f, right = 1.0f;
    if (const ui::UIWidget* box = flask.markerBox.Get()) {
        left = box->GetScreenPosition().x;
        right = left + box->GetSize().x;
    }
    // A missed droplet still falls, but Land raises no level for it. It misses when the press is
    // more than 0.04 below the flask's top or beside the marker box; without a box, x may be
    // anything from 0 to 1.
    missed_ = point.y > widget->GetScreenPosition().y + 0.04f || point.x < left || point.x > right;
    droplet_.Setup(prefix_ + "_droplet" + std::to_string(selected_ + 1), math::Vec2(0.0f, 0.0f),
                   math::Vec2(1.0f, 1.0f));
    return false;
}

bool ZELMinigameVials::OnPointerUp(const math::Vec2&)
{
    pressed_ = false;
    // A last droplet that landed while the button was held is counted when it is let go.
    if (started_ && !finished_ && !IsDropFalling()) {
        const Flask& flask = flasks_[static_cast<size_t>(selected_)];
        if (flask.flask && flask.level == flask.target) finished_ = IsComplete();
    }
    return false;
}

// ---- Droplet ---------------------------------------------------------------------------------

math::Vec2 ZELMinigameVials::GetDropletSize() const
{
    // The scale is 1 at a screen height of 768. At 1536 the picture is drawn at 2 * 0.75 = 1.5
    // times its own size.
    const float s = static_cast<float>(gfx::GetScreenHeight()) / 768.0f;
    return droplet_.GetRectSize() * (s * 0.75f);
}

float ZELMinigameVials::GetSurface() const
{
    const Flask& flask = flasks_[static_cast<size_t>(selected_)];
    const ui::UIWidget* widget = flask.flask.Get();
    float surface = (widget ? widget->GetScreenPosition().y : 0.5f) - GetDropletSize().y * 0.5f;
    // Each level lifts the stop by a twelfth of the flask's height: level 0 stops at the bottom,
    // level 3 at 9/12 of the way down, level 9 at 3/12. The half droplet taken off above is there
    // because dropPos_ is the droplet's centre.
    if (widget) surface += static_cast<float>(12 - flask.level) / 12.0f * widget->GetSize().y;
    return surface;
}

void ZELMinigameVials::Land()
{
    PlaySound();
    // Cleared before the early return, so that a miss also makes room for the next droplet.
    dropTime_ = 0.0f;
    if (finished_ || missed_) return;
    Flask& flask = flasks_[static_cast<size_t>(selected_)];
    SetFlaskLevel(flask, selected_ + 1, flask.level + 1);
    // Only a full flask counts while the button is still held.
    if ((!pressed_ || flask.level == kMaxLevel) && flask.level == flask.target) finished_ = IsComplete();
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameVials::Tick(float dt)
{
    ZELMinigame::Tick(dt);
    if (!started_) return;
    // The droplet lands here rather than where it is drawn, so that a game nobody draws (a
    // minimised window, a headless run) still counts its droplets.
    const auto holdAtSurface = [this] {
        if (!IsDropFalling() || dropTime_ >= kLandAt) return;
        const float surface = GetSurface();
        if (surface < dropPos_.y) {
            dropPos_.y = surface;
            dropTime_ = kLanded;
        }
    };
    // This check before the move catches a droplet that started below the surface; it lands within
    // this same tick. One stopped by the check after the move lands on the next.
    holdAtSurface();
    if (IsDropFalling()) {
        dropTime_ += dt;
        dropPos_.y += dt;
        if (dropTime_ >= kLandAt) {
            Land();
        } else {
            holdAtSurface();
        }
    }

    Flask& flask = flasks_[static_cast<size_t>(selected_)];
    // An overfilled flask starts to blink only once the button is up; the small value marks the
    // blink as running.
    if (!pressed_ && flask.level > flask.target && blink_ <= 0.0f) blink_ = 0.001f;
    if (blink_ > 0.0f) {
        blink_ += 5.0f * dt;
        // The count rises by five a second and the marker shows on odd steps. The blink ends on
        // the first odd step from 6 up, normally 7 after about 1.4 seconds, which leaves the
        // marker visible when the flask empties.
        const bool odd = static_cast<int64_t>(blink_) % 2 == 1;
        if (ui::UIWidget* marker = flask.marker.Get()) marker->SetVisible(odd);
        if (odd && blink_ >= 6.0f) {
            SetFlaskLevel(flask, selected_ + 1, 0);
            blink_ = 0.0f;
        }
    }
}

void ZELMinigameVials::Render(const math::Vec2&, const math::Vec2&)
{
    if (IsDropFalling()) {
        // The droplet grows to full size in 0.09 seconds; at 0.04 the factor is 0.4 + 0.1 = 0.5.
        const math::Vec2 size = GetDropletSize() * std::min(1.0f, dropTime_ * 10.0f + 0.1f);
        droplet_.SetTransform(dropPos_ - size * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
        droplet_.Render();
    }
    RenderEffect();
    RenderCursor();
}
