/*
 * Puts script lines into an actor's dialog bubble, decides when the script may go on, and runs
 * short steps on cutscene dialogs, tips and the game interface. A line's parameter string is split
 * into items by position, helpers fill in missing ones, and OpenDialogBubble hands the result to
 * the actor. OnStart loads a counter when there is a timeout; Tick runs it down and sets
 * finished_, while an untimed line stays until something outside ends it. The single steps finish
 * inside OnStart, even without the level they act on. AddDialogActionCreators ties the keywords to
 * the classes.
 */
#include "hst/world/hst_action_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_cutscene_manager.h"

using hst::HSTAction;
using hst::HSTActor;

namespace {

// Serves both as the described default and as the fallback in OnStart, so a script that names no
// style gets what DescribeParams announces.
constexpr const char* kDefaultDialogStyle = "dialog";

void AddDialogParam(std::vector<HSTAction::ParamInfo>& list, const char* label, const char* type, bool optional,
                    const char* defaultText)
{
    // The reference holds only until the list grows again, so the entry is filled in before
    // another is added.
    HSTAction::ParamInfo& info = list.emplace_back();
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
    info.SetDefaultText(defaultText);
}

void AddDialogTimeoutParam(std::vector<HSTAction::ParamInfo>& list)
{
    HSTAction::ParamInfo& info = list.emplace_back();
    info.label = "Timeout (-1 to wait for click)";
    info.type = "time";
    info.optional = 1;
    // Stored as a number, not through SetDefaultText as in AddDialogParam; it matches what
    // DialogTimeout returns for a missing item.
    info.defaultValue.number = -1.0f;
}

// The item at index, or the fallback when the list is shorter.
std::string DialogItem(const std::vector<std::string>& items, size_t index, const std::string& fallback)
{
    // Only a missing item gets the fallback; one that is present but empty is returned as it is.
    return index < items.size() ? items[index] : fallback;
}

// Whole seconds; anything below 1 waits for a click and reads as -1.
int32_t DialogTimeout(const std::vector<std::string>& items, size_t index)
{
    const int32_t seconds = index < items.size() ? num::ParseIntC(items[index]) : -1;
    // So "3" stays 3, while "0" and "-5" both become -1.
    return seconds < 1 ? -1 : seconds;
}

// The bubble looks the key up in the language table and shows the key itself when the table
// has no text for it.
void OpenDialogBubble(HSTActor& actor, const std::string& textKey, const std::string& style, int32_t timeout,
                      const std::string& options, const std::string& image, const std::string& position)
{
    // The bubble receives the timeout as well, for example 3.0 or -1.0, apart from the counter the
    // action keeps for itself.
    actor.ShowDialog(textKey, static_cast<float>(timeout), hst::HSTDialogBubble::SideFromName(position), options,
                     image, false, style);
}

// A timeout of 1 second or more times the line.
bool TimeDialog(math::Counter& counter, int32_t timeout)
{
    // The counter is left unset here, so a Tick must test timed_ before reading it.
    if (timeout < 1) return false;
    counter = math::Counter(static_cast<float>(timeout));
    return true;
}

} // namespace

// ---- dialog ---------------------------------------------------------------------------------

void HSTDialog::DescribeParams()
{
    params_info_.clear();
    AddDialogParam(params_info_, "Dialog text", "loc_string", false, "");
    AddDialogParam(params_info_, "Dialog style", "string", true, kDefaultDialogStyle);
    AddDialogTimeoutParam(params_info_);
    AddDialogParam(params_info_, "Position (R,L,TL,TR,T)", "string", true, "T");
}

// Items are text key, style, timeout and position. For "dialogl" with the items HELLO, shout and
// 3, the bubble shows HELLO in style shout; the fourth item is missing, so the position is the "L"
// given to the constructor, and the counter starts at 3 seconds.
bool HSTDialog::OnStart()
{
    if (params_.empty()) return true;
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    const int32_t timeout = DialogTimeout(items, 2);
    OpenDialogBubble(*actor_, DialogItem(items, 0, {}), DialogItem(items, 1, kDefaultDialogStyle), timeout, {}, {},
                     DialogItem(items, 3, defaultPosition_));
    timed_ = TimeDialog(counter_, timeout);
    return true;
}

// Two things can settle a timed line: its counter falling below zero, or an interruption followed
// by the bubble's end. The interruption test comes last because it overwrites finished_, so even a
// line whose time has run out waits for its bubble once it is interrupted.
void HSTDialog::Tick(float frameTime)
{
    if (!timed_) return;
    counter_.Tick(frameTime);
    if (counter_.remaining < 0.0f) {
        finished_ = true;
        // Once: ending the bubble restarts its fade-out, so ending it every frame would keep a
        // line ended from outside waiting for its bubble for ever.
        if (!bubbleEnded_) actor_->RestartDialogTimer();
        bubbleEnded_ = true;
    }
    // Ended from outside, a timed line still holds the script until its bubble has gone.
    if (interrupted_) {
        const hst::HSTDialogBubble* bubble = actor_->GetDialogBubble();
        // An actor without a bubble counts as done, otherwise the script would wait for something
        // that cannot end.
        finished_ = !bubble || bubble->IsFinished();
    }
}

void HSTDialog::OnFinish()
{
    // Takes the finished mark back from an interrupted line, so that for a timed one Tick can set
    // it again when the bubble is gone.
    if (interrupted_) finished_ = false;
    actor_->RestartDialogTimer();
}

// ---- dialog_img -----------------------------------------------------------------------------

void HSTDialogImg::DescribeParams()
{
    params_info_.clear();
    AddDialogParam(params_info_, "Image to show", "sprite", false, "");
    AddDialogParam(params_info_, "Dialog text", "loc_string", false, "");
    AddDialogParam(params_info_, "Dialog style", "string", true, kDefaultDialogStyle);
    AddDialogTimeoutParam(params_info_);
}

// The image comes first, which moves the other items up by one compared with HSTDialog: text is
// item 1, style 2, timeout 3 and position 4, with "T" when no position is given.
bool HSTDialogImg::OnStart()
{
    if (params_.empty()) return true;
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    const int32_t timeout = DialogTimeout(items, 3);
    OpenDialogBubble(*actor_, DialogItem(items, 1, {}), DialogItem(items, 2, kDefaultDialogStyle), timeout, {},
                     DialogItem(items, 0, {}), DialogItem(items, 4, "T"));
    timed_ = TimeDialog(counter_, timeout);
    return true;
}

// Here the counter alone decides: unlike HSTDialog, a picture line does not wait for its bubble to
// fade after an interruption.
void HSTDialogImg::Tick(float frameTime)
{
    if (!timed_) return;
    counter_.Tick(frameTime);
    if (counter_.remaining < 0.0f) {
        finished_ = true;
        actor_->RestartDialogTimer();
    }
}

void HSTDialogImg::OnFinish()
{
    actor_->RestartDialogTimer();
}

// ---- branch_dialog --------------------------------------------------------------------------

void HSTDialogBranch::DescribeParams()
{
    params_info_.clear();
    AddDialogParam(params_info_, "Dialog text", "loc_string", false, "");
    AddDialogParam(params_info_, "Dialog style", "string", true, kDefaultDialogStyle);
}

// The timeout is fixed at -1 and the class has no Tick of its own, so once the question is open
// nothing in this class finishes it.
bool HSTDialogBranch::OnStart()
{
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    if (items.empty()) {
        LOG_MSG(MSG_BADDATA) << "branch_dialog requires at least 1 parameter";
        // Finishing at once keeps a script with an empty question from waiting for an answer that
        // no bubble offers.
        finished_ = true;
        return true;
    }
    OpenDialogBubble(*actor_, items[0], DialogItem(items, 1, kDefaultDialogStyle), -1,
                     hst::HSTDialogBubble::kAnswerOptions, {}, "T");
    return true;
}

void HSTDialogBranch::OnFinish()
{
    actor_->RestartDialogTimer();
}

// ---- Single steps ---------------------------------------------------------------------------

bool HSTStopDialog::OnStart()
{
    // The same call that ends a line in the OnFinish methods, here made on the bubble of the actor
    // that runs this step.
    actor_->RestartDialogTimer();
    finished_ = true;
    return true;
}

bool HSTContinueDialog::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    // Without a level or a cutscene manager nothing moves on, yet the step still finishes, so the
    // script is not held up.
    if (hst::HSTCutsceneManager* manager = level ? level->GetCutsceneManager() : nullptr) manager->AdvanceDialogs();
    finished_ = true;
    return true;
}

bool HSTHideShowContinue::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    // One class serves both keywords; show_ is fixed by the creator, true for "show_continue" and
    // false for "hide_continue".
    if (hst::HSTCutsceneManager* manager = level ? level->GetCutsceneManager() : nullptr) manager->ShowContinue(show_);
    finished_ = true;
    return true;
}

void HSTTriggerTip::DescribeParams()
{
    params_info_.clear();
    AddDialogParam(params_info_, "Tip name", "string", false, "");
}

bool HSTTriggerTip::OnStart()
{
    // The whole parameter is the tip's name; it is not split into items. The step finishes right
    // after the call and does not wait for the popup to close.
    if (hst::HSTLevel* level = GetLevel()) level->TriggerTipPopup(num::HashedName(params_), true, nullptr, nullptr, nullptr, actor_);
    finished_ = true;
    return true;
}

bool HSTEndTip::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    if (level) level->CloseOpenTipPopup();
    finished_ = true;
    return true;
}

bool HSTShowGamescreenUI::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    if (hst::HSTGameUI* ui = level ? level->GetGameUI() : nullptr) ui->SetVisible(true);
    finished_ = true;
    return true;
}

namespace hst {

// The map's keys are views that do not own their text. String literals last as long as the
// program, so they suit; a key made from a temporary string would dangle.
void AddDialogActionCreators(HSTActionCreatorMap& creators)
{
    // The second argument is the position used when the script names none, which is all that sets
    // the five plain dialog keywords apart.
    creators["dialog"] = [](HSTActor* a) -> HSTAction* { return new HSTDialog(a, "T"); };
    creators["dialogl"] = [](HSTActor* a) -> HSTAction* { return new HSTDialog(a, "L"); };
    creators["dialoglt"] = [](HSTActor* a) -> HSTAction* { return new HSTDialog(a, "LT"); };
    creators["dialogrt"] = [](HSTActor* a) -> HSTAction* { return new HSTDialog(a, "RT"); };
    creators["dialogr"] = [](HSTActor* a) -> HSTAction* { return new HSTDialog(a, "R"); };
    creators["dialog_img"] = [](HSTActor* a) -> HSTAction* { return new HSTDialogImg(a); };
    creators["branch_dialog"] = [](HSTActor* a) -> HSTAction* { return new HSTDialogBranch(a); };
    creators["end_dialog"] = [](HSTActor* a) -> HSTAction* { return new HSTStopDialog(a); };
    creators["continue"] = [](HSTActor* a) -> HSTAction* { return new HSTContinueDialog(a); };
    creators["show_continue"] = [](HSTActor* a) -> HSTAction* { return new HSTHideShowContinue(a, true); };
    creators["hide_continue"] = [](HSTActor* a) -> HSTAction* { return new HSTHideShowContinue(a, false); };
    creators["trigger_tip"] = [](HSTActor* a) -> HSTAction* { return new HSTTriggerTip(a); };
    creators["end_tip"] = [](HSTActor* a) -> HSTAction* { return new HSTEndTip(a); };
    creators["force_show_gamescreen_ui"] = [](HSTActor* a) -> HSTAction* { return new HSTShowGamescreenUI(a); };
}

} // namespace hst
