/*
 * Runs one timed step through its delay, its active time and its end. Update calls Apply while
 * time is left and Finish once the duration drops below zero; the tail then runs the console
 * command and the callback. The command may destroy the step, so a shared alive flag is held
 * across it.
 */
#include "ui/ui_mover.h"

#include <algorithm>

#include "app/app_services.h"

namespace ui {

UIMover::UIMover(UIWidget* widget, float delay, float duration, bool finishMarksFinished)
    : widget_(widget),
      duration_(duration),
      delay_(delay),
      finishMarksFinished_(finishMarksFinished),
      instant_(duration <= 0.0f)
{
}

UIMover::~UIMover()
{
    *alive_ = false;
}

void UIMover::Update(float dt)
{
    // Every step spends at least one update in its delay, also with delay 0.
    if (delay_.remaining >= 0.0f) {
        delay_.remaining -= dt;
        return;
    }
    const std::shared_ptr<const bool> alive = alive_;
    if (instant_) {
        Finish();
        if (*alive) finished_ = true;
        return;
    }
    // True only if the time had run out before this update, as for a stopped step.
    finished_ = duration_.remaining < 0.0f;
    Apply(dt);
    if (!*alive) return;
    duration_.remaining -= dt;
    if (duration_.remaining < 0.0f && !stopped_) Finish();
}

void UIMover::Finish()
{
    FinishTail();
}

void UIMover::FinishTail()
{
    if (stopped_) return;
    if (finishMarksFinished_) finished_ = true;
    const std::shared_ptr<const bool> alive = alive_;
    if (!finishCommand_.empty()) {
        runningCommand_ = true;
        // A copy: the command may delete the widget and this step with it.
        const std::string command = finishCommand_;
        app::GetConsole().Execute(command);
        if (!*alive) return;
        runningCommand_ = false;
    }
    if (callback_) callback_(callbackObject_, this);
}

void UIMover::MarkDone()
{
    stopped_ = true;
    // The negative remainder lets the next active update set the finished mark.
    duration_.remaining = -1.0f;
}

float UIMover::GetProgress() const
{
    if (duration_.duration <= 0.00001f) return 1.0f;
    // With 0.5 of 2 seconds left this gives 0.75.
    return std::clamp(1.0f - duration_.remaining / duration_.duration, 0.0f, 1.0f);
}

}  // namespace ui
