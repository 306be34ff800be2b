// A timed UI step: waits a delay, then changes its widget over a duration, and when it is over
// may run a command line and call back its creator. A widget owns a list of steps and runs only
// the front one (UIWidget::Update); the kinds (image, fade, hide, move, particles) derive from
// this base and fill in Apply and Finish.
#pragma once

#include <memory>
#include <string>

#include "core/math_easing.h"

namespace ui {

class UIWidget;

class UIMover {
public:
    // Called at the end of Finish with the object it was set with and the step.
    using FinishCallback = void (*)(void* object, UIMover* step);

    // Both counters start full. A duration of 0 or less makes the step instant: it finishes as
    // soon as its delay is over.
    UIMover(UIWidget* widget, float delay, float duration, bool finishMarksFinished);
    virtual ~UIMover();
    UIMover(const UIMover&) = delete;
    UIMover& operator=(const UIMover&) = delete;

    // The per-frame step machine; the widget calls it for its front step only.
    virtual void Update(float dt);
    // Hooks around the widget's drawing.
    virtual void PreRender() {}
    virtual void PostRender() {}
    // While a step that answers true is attached, the widget ignores presses and releases.
    virtual bool BlocksInput() const { return true; }
    // The end of the step; the base runs the finish tail (command and callback).
    virtual void Finish();
    // The per-frame effect while active.
    virtual void Apply(float dt) { (void)dt; }

    // Stops the step: no finish command and no callback will run.
    void MarkDone();

    bool IsFinished() const { return finished_; }
    bool IsStopped() const { return stopped_; }
    bool IsInstant() const { return instant_; }
    bool IsRunningCommand() const { return runningCommand_; }
    // 1 - remaining / duration, clamped to 0..1; a duration of 0.00001 or less gives 1.
    float GetProgress() const;
    // Falls when the step is deleted: the widget's handlers and the finish command may delete the
    // widget, and with it its steps, while a step is running.
    std::shared_ptr<const bool> GetAliveFlag() const { return alive_; }

    UIWidget* GetWidget() const { return widget_; }
    const std::string& GetFinishCommand() const { return finishCommand_; }
    void SetFinishCommand(const std::string& command) { finishCommand_ = command; }
    void SetFinishCallback(void* object, FinishCallback callback)
    {
        callbackObject_ = object;
        callback_ = callback;
    }

protected:
    // Sets finished (when the kind asks for it), runs the finish command through the console
    // and calls the callback; nothing once stopped.
    void FinishTail();

    UIWidget* widget_;
    std::string finishCommand_;
    math::Counter duration_;
    math::Counter delay_;
    bool finishMarksFinished_;
    bool stopped_ = false;
    bool instant_;
    bool finished_ = false;
    bool runningCommand_ = false;
    void* callbackObject_ = nullptr;
    FinishCallback callback_ = nullptr;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
