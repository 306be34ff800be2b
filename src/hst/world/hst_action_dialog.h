// Dialog, tip and interface actions: an actor speaks in its dialog bubble, a cutscene's dialogs
// move on, tips open and close, and the game screen's interface shows again. The bubble belongs
// to the actor; these actions choose its text, style, time, picture and side and decide when the
// script goes on.
#pragma once

#include <string>

#include "core/math_easing.h"
#include "hst/world/hst_action.h"

// "dialog", "dialogl", "dialoglt", "dialogrt", "dialogr": text key, style, timeout, position.
// A timeout of 1 second or more ends the line by itself; otherwise it waits until it is ended
// from outside (a click in the cutscene, a queue clear). An empty parameter opens nothing and
// waits all the same.
class HSTDialog : public hst::HSTAction {
public:
    HSTDialog(hst::HSTActor* actor, const char* defaultPosition)
        : HSTAction(actor), defaultPosition_(defaultPosition)
    {
    }

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;
    void OnFinish() override;

    const std::string& GetDefaultPosition() const { return defaultPosition_; }
    bool IsTimed() const { return timed_; }

private:
    std::string defaultPosition_;
    math::Counter counter_;
    bool timed_ = false;
    bool bubbleEnded_ = false;
};

// "dialog_img": image, text key, style, timeout, position; a line with a picture.
class HSTDialogImg : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;
    void OnFinish() override;

    bool IsTimed() const { return timed_; }

private:
    math::Counter counter_;
    bool timed_ = false;
};

// "branch_dialog": text key, style; a question with answer options. The cutscene player reads
// the answer from the bubble and ends the action.
class HSTDialogBranch : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void OnFinish() override;
};

// "end_dialog": the actor's bubble closes.
class HSTStopDialog : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "continue": the running cutscene's dialogs move on.
class HSTContinueDialog : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "show_continue", "hide_continue": the cutscene's continue prompt.
class HSTHideShowContinue : public hst::HSTAction {
public:
    HSTHideShowContinue(hst::HSTActor* actor, bool show) : HSTAction(actor), show_(show) {}
    bool OnStart() override;

private:
    bool show_;
};

// "trigger_tip": tip name.
class HSTTriggerTip : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "end_tip": the tip popup closes.
class HSTEndTip : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "force_show_gamescreen_ui": the game screen's root panel shows.
class HSTShowGamescreenUI : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};
