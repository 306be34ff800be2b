/*
 * Shows the customer's hand with chipped nails and swaps a nail's picture when it is pressed.
 * OnInitGame finds the customer's picture prefix, which SetupUI needs to dress the hand and nails,
 * so it has to be set by then. OnPointerPick only marks nails in fixed_; Tick counts them and
 * declares the win.
 */
#include "game/minigames/zel_minigame_manicure.h"

#include <algorithm>

#include "core/log.h"
#include "game/rules/zel_data.h"
#include "hst/world/hst_actor.h"
#include "ui/ui_widget.h"

std::string ZELMinigameManicure::GetNailImage(const std::string& prefix, int32_t nail, bool fixed)
{
    // Nail 3 under the prefix "amy" gives "amy_nail3_chipped" or "amy_nail3_fixed".
    return prefix + "_nail" + std::to_string(nail) + (fixed ? "_fixed" : "_chipped");
}

void ZELMinigameManicure::Reset()
{
    ZELMinigame::Reset();
    prefix_.clear();
    for (ZELHeldWidget& nail : nails_) nail.Clear();
    fixed_.fill(false);
}

bool ZELMinigameManicure::OnInitGame(const num::NamedValueList& params)
{
    if (!ZELMinigame::OnInitGame(params)) return false;
    if (customer_) {
        const ZELMinigameActorInfo* actor = ZELMinigameActorData::Get().Find(customer_->GetInfo().Name.GetName());
        // Without a customer or a record the prefix stays empty, which SetupUI turns into a
        // failure.
        if (actor) prefix_ = actor->prefix;
    }
    return true;
}

bool ZELMinigameManicure::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    // A customer without pictures has no hand to show: the service ends at once.
    if (!GetPanel() || prefix_.empty()) return false;
    ui::UIWidget* hand = RequireWidget("customer_hand");
    if (!hand) return false;
    SetAllImages(hand, prefix_ + "_hand");
    for (int32_t n = 1; n <= kNails; ++n) {
        const std::string name = "nail" + std::to_string(n);
        ui::UIWidget* nail = RequireWidget(name);
        if (!nail) return false;
        // Nails are numbered from 1 in widget and picture names but stored from 0, so nail 5 sits
        // in slot 4.
        nails_[static_cast<size_t>(n - 1)].Set(nail);
        SetAllImages(nail, GetNailImage(prefix_, n, false));
    }
    SetCursor(0);
    return true;
}

ui::UIWidget* ZELMinigameManicure::GetNail(int32_t nail) const
{
    // Numbers outside 1 to 5 give null here and false in IsFixed, so callers need no range check.
    if (nail < 1 || nail > kNails) return nullptr;
    return nails_[static_cast<size_t>(nail - 1)].Get();
}

bool ZELMinigameManicure::IsFixed(int32_t nail) const
{
    return nail >= 1 && nail <= kNails && fixed_[static_cast<size_t>(nail - 1)];
}

int32_t ZELMinigameManicure::CountFixed() const
{
    return static_cast<int32_t>(std::count(fixed_.begin(), fixed_.end(), true));
}

bool ZELMinigameManicure::OnPointerPick(const math::Vec2& point)
{
    if (finished_ || !IsActive()) return false;
    for (int32_t n = 1; n <= kNails; ++n) {
        ui::UIWidget* nail = GetNail(n);
        // A nail whose widget is gone reads as null and is passed over.
        if (!nail || !nail->HitTest(point)) continue;
        // The first nail under the pointer takes the press, fixed or not.
        if (IsFixed(n)) return false;
        // The clock starts with the first nail fixed; a miss or a press on a fixed nail does not
        // reach this.
        timerRunning_ = true;
        // The win is left to the next Tick, which also comes before its clock step.
        fixed_[static_cast<size_t>(n - 1)] = true;
        SetAllImages(nail, GetNailImage(prefix_, n, true));
        StartEffect(point, 0.45f);
        PlaySound();
        return false;
    }
    return false;
}

void ZELMinigameManicure::Tick(float dt)
{
    // The fifth nail is seen before the clock ticks: fixed on the frame the time runs out, the
    // hand counts as done rather than as a time-out.
    if (started_ && !finished_) finished_ = CountFixed() == kNails;
    ZELMinigame::Tick(dt);
}

void ZELMinigameManicure::Render(const math::Vec2&, const math::Vec2&)
{
    RenderEffect();
    // Drawn last so that the cursor lies over the effect.
    RenderCursor();
}
