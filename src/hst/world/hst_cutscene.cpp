/*
 * Plays one cutscene as a chain of table lines. A line first applies its trigger logic, then fills
 * the action queues of its actors, and it ends when the last listed actor has reported back
 * through "~~endcsline" and no fade is running. Lines that end at once are followed in one loop,
 * while lines that wait are carried on later from the actors' reports, the frame tick or a click.
 * Scene swaps are split in two: the start of the line begins a fade, and the tick changes the
 * scene while the screen is black. The current line, the list of busy actors and the flags for
 * fading, advancing and finished are shared by all these paths, so the order in which they change
 * matters.
 */
#include "hst/world/hst_cutscene.h"

#include <algorithm>
#include <limits>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_obj.h"
#include "platform/mouse.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

// A scene change needs both files inside the data folder; a missing one is refused here so the
// running level is never swapped for a scene without its waypoints.
bool AreSceneFilesUsable(const std::string& levelFile, const std::string& waypointsFile)
{
    // The folder check comes first, so a name outside the data folder is refused without being
    // looked for on disk.
    for (const std::string* name : {&levelFile, &waypointsFile}) {
        if (!vfs::IsDataRelative(*name)) {
            LOG_MSG(MSG_BADDATA) << "Refused cutscene scene outside the data folder: " << *name;
            return false;
        }
        if (!vfs::VFS::GetInstance().FileExists(*name)) {
            LOG_MSG(MSG_BADDATA) << "Cutscene scene file not found: " << *name;
            return false;
        }
    }
    return true;
}

// These hashes serve as case labels as well as in comparisons, so they must stay compile-time
// constants, and two labels of one switch may not share a hash.
constexpr uint32_t kLogicOnEventComplete = num::HashName("on_event_complete");
constexpr uint32_t kLogicOnEventFailed = num::HashName("on_event_failed");
constexpr uint32_t kLogicCamFocus = num::HashName("cam_focus");
constexpr uint32_t kLogicSceneChange = num::HashName("scene_change");
constexpr uint32_t kLogicRestoreScene = num::HashName("restore_scene");
constexpr uint32_t kLogicBgChange = num::HashName("bg_change");
constexpr uint32_t kLogicSceneColor = num::HashName("scene_color");
constexpr uint32_t kLogicBranch = num::HashName("branch");
constexpr uint32_t kActionDialog = num::HashName("dialog");
constexpr uint32_t kActionDialogImg = num::HashName("dialog_img");
constexpr uint32_t kActionBranchDialog = num::HashName("branch_dialog");
constexpr uint32_t kFocusBottom = num::HashName("bottom");
constexpr uint32_t kFocusTop = num::HashName("top");
constexpr uint32_t kTriggerLevelStart = num::HashName("LevelStart");
constexpr uint32_t kTriggerEndPropMenuMode = num::HashName("EndPropMenuMode");
constexpr const char* kSkipButton = "btn_skip";
constexpr const char* kContinueButton = "btn_continue";
constexpr const char* kStoryBackground = "bg";
// Rows the camera focus keeps between an actor or a prop and the screen edge it moves towards.
constexpr float kFocusActorRowsAbove = 18.0f;
constexpr float kFocusPropRowsAbove = 5.0f;
constexpr float kFocusRowsBelow = 5.0f;
constexpr float kWideStoryPanelY = -0.1f;
// A trigger's music requests play at once.
constexpr bool kMusicNow = true;

// The time of the last click any cutscene accepted.
float& CutsceneLastClick()
{
    // Minus infinity makes the first click pass the debounce test whatever the timer reads, since
    // the difference is then infinite.
    static float last = -std::numeric_limits<float>::infinity();
    return last;
}

// A null line gives 0, so callers can compare or switch without testing the pointer first.
uint32_t LogicHash(const HSTCutsceneInfo* line)
{
    return line ? static_cast<uint32_t>(line->TriggerLogic.name.GetHash()) : 0u;
}

// An empty name means that there is no such line. This is how a Next or OnSkip left empty in the
// table ends the chain without a search.
const HSTCutsceneInfo* FindCutsceneLine(const num::HashedName& name)
{
    if (name.IsEmpty()) return nullptr;
    return HSTCutsceneData::Instance().Find(name);
}

bool CurrentActionIs(const HSTActor* actor, uint32_t hash)
{
    const HSTAction* action = actor ? actor->GetCurrentAction() : nullptr;
    return action && static_cast<uint32_t>(action->GetName().GetHash()) == hash;
}

bool InDialogAction(const HSTActor* actor)
{
    return CurrentActionIs(actor, kActionDialog) || CurrentActionIs(actor, kActionDialogImg);
}

} // namespace

HSTCutscene::HSTCutscene(HSTLevel* level) : level_(level)
{
    gameflow::UIPopupManager::Instance().FindPanelOrPopup(kStoryPopup, false, true);
}

// Init gave the panel's buttons this object as a raw receiver, so their events have to be cleared
// before it goes.
HSTCutscene::~HSTCutscene()
{
    Close();
}

void HSTCutscene::ResetClickTimeForTests()
{
    CutsceneLastClick() = -std::numeric_limits<float>::infinity();
}

ui::UIWidget* HSTCutscene::GetStoryPanel() const
{
    // Looked up each time: the popup manager may drop panels under a running cutscene.
    gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(kStoryPopup, false, false);
    return popup ? popup->GetPanel() : nullptr;
}

// True means that the name was found, not that the cutscene is still running: a chain whose lines
// all end at once is already finished on return. False leaves the popup unshown and the current
// line as it was.
bool HSTCutscene::Init(const num::HashedName& name)
{
    finished_ = skipped_ = fading_ = fadingOut_ = false;
    linesFinished_ = 0;
    const HSTCutsceneInfo* first = FindCutsceneLine(name);
    if (!first) {
        LOG_MSG(MSG_BADDATA) << "Invalid cutscene name: " << name.GetName();
        return false;
    }
    line_ = first;
    // False stands for two cases: a skipped line had no Next, and nothing has ended the cutscene
    // yet, or the lines came round in a circle and EndCutscene has run already. The test of
    // finished_ at the end tells them apart.
    const bool playing = BuildActionSequence(false);
    LOG_MSG(MSG_COMMENT) << "Loaded cutscene " << name.GetName();

    gameflow::UIPopupManager::Instance().ShowPopup(kStoryPopup, 0, 0, false, false);
    if (ui::UIWidget* panel = GetStoryPanel()) {
        if (ui::UIWidget* skip = panel->FindChild(kSkipButton)) {
            skip->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTCutscene::OnSkipEvent);
        }
        if (ui::UIWidget* next = panel->FindChild(kContinueButton)) {
            next->SetVisible(true);
            next->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTCutscene::OnContinueEvent);
        }
        pointerAdvanced_ = continueShown_ = false;
        const HSTGameUI* hud = level_ ? level_->GetGameUI() : nullptr;
        ui::UIWidget* bg = panel->FindChild(kStoryBackground);
        if (bg && hud && hud->HasWideHudPanel()) bg->SetPosition({bg->GetPosition(false, false).x, kWideStoryPanelY});
    }
    audio::AudioManager::GetInstance().SetMusicByName(first->Music, kMusicNow);
    // A first line skipped with nowhere to go leaves nothing to wait for: the cutscene is over.
    if (!playing && !finished_) EndCutscene();
    return true;
}

// Starts the current line and follows the chain until a line has to wait. If A is skipped, B ends
// at once and C has a speaking actor, the loop runs three times, leaves line_ on C and returns
// true. False means that no line is left playing. A chain that ends normally in FinishLine still
// returns true, so that the caller does not end it a second time.
bool HSTCutscene::BuildActionSequence(bool prime)
{
    if (advancing_) {
        // Reached from inside a line's start: the running loop plays the new current line.
        restart_ = true;
        return true;
    }
    // While this is set, OnEndCSLine only records that the line has ended, and a nested call only
    // asks for a restart. The loop below is then the one place that moves on.
    advancing_ = true;
    // Lines that end at once are followed here rather than by recursion, so a long chain
    // cannot exhaust the stack and a "Next" cycle is caught.
    std::vector<const HSTCutsceneInfo*> met;
    bool result = true;
    while (line_) {
        // The list lasts for this call only. Lines that loop by way of a player's choice or a
        // finished action are therefore allowed, because each wait leaves this function and the
        // next call starts with an empty list.
        if (std::find(met.begin(), met.end(), line_) != met.end()) {
            LOG_MSG(MSG_BADDATA) << "Cutscene line " << line_->Name.GetName()
                                 << " comes round again without waiting; the cutscene ends";
            EndCutscene();
            result = false;
            break;
        }
        met.push_back(line_);
        lineEnded_ = false;
        restart_ = false;
        const LineStart start = StartLine(prime);
        // Only the first line tried is primed; the lines followed from it start normally.
        prime = false;
        // A nested call has replaced line_ during the start, so the result just returned belongs
        // to the old line and must not be used for the new one.
        if (restart_) continue;
        if (start == LineStart::kSkipped) {
            const HSTCutsceneInfo* next = FindCutsceneLine(line_->Next);
            if (!next) {
                result = false;
                break;
            }
            line_ = next;
            continue;
        }
        // The loop stops here when the line still waits for an actor or a fade, when the cutscene
        // was finished during the start, or when FinishLine found no next line and ended it.
        if (!lineEnded_ || finished_ || !FinishLine()) break;
    }
    advancing_ = false;
    return result;
}

// Applies the trigger logic, then sets the actors going. kSkipped is returned just for an event
// condition that does not hold; bad parameters are logged and the line still plays. The old actors
// are dropped first, so that a late report from one of them cannot count towards this line.
HSTCutscene::LineStart HSTCutscene::StartLine(bool prime)
{
    ClearActors();
    HSTEventManager* events = level_->GetEventManager();
    const std::string& value = line_->TriggerLogic.value;
    switch (LogicHash(line_)) {
    case kLogicOnEventComplete:
        // Without an event manager neither condition can hold, so both kinds of line are skipped.
        if (!events || !events->IsEventComplete()) return LineStart::kSkipped;
        break;
    case kLogicOnEventFailed:
        if (!events || events->IsEventComplete()) return LineStart::kSkipped;
        break;
    case kLogicCamFocus: {
        // The two words move the focus by row only and keep its column; any other value is taken
        // as the name of an object.
        const auto word = num::HashName(value);
        if (word == kFocusBottom) {
            focus_.y = static_cast<float>(level_->GetHeight());
            break;
        }
        if (word == kFocusTop) {
            focus_.y = 1.0f;
            break;
        }
        std::vector<HSTObj*> found;
        level_->FindObjectsByName(value, found);
        if (found.empty()) {
            LOG_MSG(MSG_COMMENT) << "cam_focus[x] logic for cutscene requires a valid target object.";
            break;
        }
        const HSTObj* target = found.front();
        const auto row = static_cast<float>(target->GetTileY());
        const HSTCutsceneManager* manager = level_->GetCutsceneManager();
        // The offset lies in the direction the camera travels. With the focus on row 30 and an
        // actor on row 20, the focus goes to 20 - 18 = 2; coming from row 10 it goes to 20 + 5 =
        // 25. A prop on row 20 gives 15 or 25.
        const bool above = manager && manager->GetFocus().y > row;
        focus_ = {static_cast<float>(target->GetTileX()), row};
        if (target->IsActor()) focus_.y = above ? row - kFocusActorRowsAbove : row + kFocusRowsBelow;
        if (target->IsProp()) focus_.y = above ? row - kFocusPropRowsAbove : row + kFocusRowsBelow;
        break;
    }
    case kLogicSceneChange: {
        const std::vector<std::string> names = num::SplitNamesToVector(value);
        if (names.size() < 2) {
            LOG_MSG(MSG_BADDATA) << "TriggerLogic scene_change[] must specify 2 parameters: level, waypoints";
            break;
        }
        sceneLevel_ = names[0];
        sceneWaypoints_ = names[1];
        // The third name is optional; with two names given, "none" is passed on.
        sceneExtra_ = names.size() > 2 ? names[2] : "none";
        const HSTCutsceneManager* manager = level_->GetCutsceneManager();
        const HSTCutsceneTriggerInfo* trigger = manager ? manager->GetCurrentTrigger() : nullptr;
        const bool atStart = trigger && std::any_of(trigger->Logic.begin(), trigger->Logic.end(), [](const auto& e) {
            const auto hash = static_cast<uint32_t>(e.name.GetHash());
            return hash == kTriggerLevelStart || hash == kTriggerEndPropMenuMode;
        });
        // Skipped lines do not add to linesFinished_, so a scene change reached after failed event
        // conditions still counts as the opening one.
        if (linesFinished_ == 0 && atStart) {
            // The level opens on this scene: no fade.
            if (AreSceneFilesUsable(sceneLevel_, sceneWaypoints_)) {
                level_->SetStageTemporary(sceneLevel_, sceneWaypoints_, sceneExtra_);
            }
            AddActorActions();
            // This ends the line at once if it has no actors; otherwise the list is not empty and
            // the call does nothing.
            OnEndCSLine(nullptr);
            return LineStart::kPlayed;
        }
        // No actors are added yet: Tick does that after the swap, so that they are looked up in
        // the new scene.
        StartFade();
        return LineStart::kPlayed;
    }
    case kLogicRestoreScene:
    case kLogicBgChange:
        StartFade();
        return LineStart::kPlayed;
    case kLogicSceneColor: {
        const std::vector<int32_t> parts = num::SplitInts(value);
        if (parts.size() < 3) {
            LOG_MSG(MSG_BADDATA)
                << "TriggerLogic scene_color[] must specify at least 3 parameters: red, green, blue, (alpha)";
            break;
        }
        // Alpha is read only when there are exactly four numbers. "255,0,0" is drawn with alpha
        // 128, and so is a list of five.
        const int32_t alpha = parts.size() == 4 ? parts[3] : 128;
        level_->SetSceneColor(num::PackARGB(parts[0], parts[1], parts[2], alpha));
        break;
    }
    default:
        break;
    }

    // A line may start inside the level's walk of its objects: actors made by an earlier line
    // are still parked, and the look-up by name would make them a second time.
    level_->GetObjects().CommitPending();
    AddActorActions();
    if (!line_->Music.empty()) audio::AudioManager::GetInstance().SetMusicByName(line_->Music, kMusicNow);
    // Nobody will report the end of a line without actors, so it is reported here. The running
    // loop sees lineEnded_ and goes on to the next line.
    if (actors_.empty()) OnEndCSLine(nullptr);
    // An actor may reach its "~~endcsline" in this update and leave the list.
    const std::vector<HSTActor*> actors = actors_;
    for (HSTActor* actor : actors) {
        if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end()) continue;
        // After a skip an actor may still hold a pose from the line that was cut off, so it is put
        // back to idle before its new actions start.
        if (prime) actor->SetAnimation(actor->GetIdleAnimation(), true, true);
        actor->Tick(0.0f);
    }
    return LineStart::kPlayed;
}

// Gives each named actor a fresh queue. An unknown name stops the walk: the actors before it keep
// their new actions, and those after it get none. An actor named twice is listed once, and its
// later entry replaces the earlier queue.
void HSTCutscene::AddActorActions()
{
    if (!line_) return;
    for (const HSTCutsceneActorLine& actorLine : line_->ActorLines) {
        HSTActor* actor = level_->FindActor(actorLine.first, true);
        if (!actor) {
            LOG_MSG(MSG_BADDATA) << "Invalid actor specified : " << actorLine.first.GetName();
            return;
        }
        actor->ClearActionQueue();
        actor->AddActions(actorLine.second, nullptr, false, "hst::HSTCutscene::AddActorActions");
        // The closing action has to come last in the queue. It is what takes the actor off the
        // list, and without it the line would wait for this actor for good.
        actor->QueueActionSet(HSTAction::CreateFromName("~~endcsline", actor, "", nullptr), true,
                              "hst::HSTCutscene::AddActorActions");
        if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end()) actors_.push_back(actor);
    }
}

// Called with an actor when its queue is done, or with null to test whether the line can end now.
// An actor that is not on the list is ignored, so a report left over from an earlier line cannot
// end this one.
void HSTCutscene::OnEndCSLine(HSTActor* actor)
{
    if (actor) {
        const auto it = std::find(actors_.begin(), actors_.end(), actor);
        if (it == actors_.end()) return;
        actors_.erase(it);
    }
    // With two actors listed, the first report stops here and the second goes on. During a fade
    // the end is held back, and Tick asks again when the fade is over.
    if (!actors_.empty() || fading_ || finished_) return;
    if (advancing_) {
        lineEnded_ = true;
        return;
    }
    // Outside the loop the chain is moved on directly. When FinishLine returns false it has ended
    // the cutscene itself, so EndCutscene is needed here only for a failed build.
    if (line_ && FinishLine() && !BuildActionSequence(false)) EndCutscene();
}

// Returns true with line_ already on the next line, or false after ending the cutscene because
// Next names no known line.
bool HSTCutscene::FinishLine()
{
    ++linesFinished_;
    LOG_MSG(MSG_COMMENT) << "Cutscene line finished " << line_->Name.GetName();
    const HSTCutsceneInfo* next = FindCutsceneLine(line_->Next);
    if (!next) {
        LOG_MSG(MSG_COMMENT) << "Cutscene finished";
        EndCutscene();
        return false;
    }
    line_ = next;
    return true;
}

// Begins the darkening half. The brightening half follows in Tick with a new counter of the same
// length, so a whole fade takes twice kFadeSeconds.
void HSTCutscene::StartFade()
{
    fading_ = true;
    fadingOut_ = true;
    fadeTimer_ = math::Counter(kFadeSeconds);
}

void HSTCutscene::Tick(float frameTime)
{
    if (ui::UIWidget* panel = GetStoryPanel()) {
        if (ui::UIWidget* next = panel->FindChild(kContinueButton)) {
            // The button is offered only while a listed actor is speaking, because at other times
            // it has nothing to advance.
            const bool shown = !continueHidden_ && AnyActorInDialog();
            next->SetVisible(shown);
            // A line that starts to speak takes the keys off Skip, so that Enter goes on with
            // the talk rather than ending the whole scene.
            ui::UIManager& ui = ui::UIManager::Instance();
            ui::UIWidget* at = ui.GetNavigationWidget();
            // The focus is moved only in the frame the button appears, and only from nothing or
            // from a widget of this panel, so another open panel keeps its keys.
            if (shown && !continueShown_ && (!at || at->GetRoot() == panel)) ui.SetNavigationWidget(next);
            // A click whose release the hidden button never saw is over once the button is back
            // and the mouse is up.
            const input::MouseState* mouse = input::Mouse::GetInstance().GetState(0);
            if (shown && !continueShown_ && !(mouse && mouse->buttons[0].down)) pointerAdvanced_ = false;
            continueShown_ = shown;
        }
    }
    if (!fading_) return;
    fadeTimer_.Tick(frameTime);
    if (!fadeTimer_.IsExpired()) return;
    fadeTimer_ = math::Counter(kFadeSeconds);
    // The first expiry comes with the screen fully dark. The scene is swapped before the actors
    // are added, and fading_ stays set while the picture comes back.
    if (fadingOut_) {
        fadingOut_ = false;
        SwapSceneAtBlack();
        AddActorActions();
        return;
    }
    // The flag must be cleared before the call, or OnEndCSLine would return early. Actors that
    // finished while the screen was brightening have already left the list, and this call is what
    // ends their line.
    fading_ = false;
    OnEndCSLine(nullptr);
}

void HSTCutscene::SwapSceneAtBlack()
{
    switch (LogicHash(line_)) {
    case kLogicSceneChange:
        // The files are tested again because StartLine begins the fade without testing them. If
        // they are refused, the old scene stays and the line's actors still play in it.
        if (AreSceneFilesUsable(sceneLevel_, sceneWaypoints_)) {
            level_->SetStageTemporary(sceneLevel_, sceneWaypoints_, sceneExtra_);
        }
        break;
    case kLogicBgChange:
        level_->SetBackgroundImage(line_->TriggerLogic.value);
        break;
    case kLogicRestoreScene: {
        level_->SetSceneColor(0);
        level_->RestoreTemporary();
        HSTCutsceneManager* manager = level_->GetCutsceneManager();
        if (manager && manager->ShouldHideProps()) {
            std::vector<HSTProp*> props;
            // The props are collected after the restore, so that the ones hidden are those of the
            // level just brought back.
            level_->CollectProps(props);
            for (HSTProp* prop : props) prop->SetVisible(false);
        }
        break;
    }
    default:
        LOG_MSG(MSG_BADDATA) << "Cutscene is fading from unknown reason... TriggerLogic is "
                             << (line_ ? line_->TriggerLogic.name.GetName() : std::string());
        break;
    }
}

float HSTCutscene::GetFadeAlpha() const
{
    if (!fading_) return 0.0f;
    const float progress = fadeTimer_.GetProgress();
    return fadingOut_ ? progress : 1.0f - progress;
}

void HSTCutscene::Render(const math::Vec2&, float)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!fading_ || !graphics) return;
    // The fraction is cut off: half darkness gives 127.5 and is drawn as 127. The quad spans 0 to
    // 1 on both axes, which covers the whole screen.
    const auto alpha = static_cast<int32_t>(GetFadeAlpha() * 255.0f);
    Vertex2D vertices[6];
    gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, num::PackARGB(0, 0, 0, alpha), vertices);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
}

// May run twice, once from EndCutscene and again from the destructor. The scene colour is reset
// even when the panel can no longer be found.
void HSTCutscene::Close()
{
    if (ui::UIWidget* panel = GetStoryPanel()) {
        gameflow::UIPopupManager::Instance().HidePopup(kStoryPopup, 0, 0, false);
        panel->ClearEvents(true);
        panel->StopMovers();
    }
    if (level_) level_->SetSceneColor(0);
}

bool HSTCutscene::AnyActorInDialog() const
{
    return std::any_of(actors_.begin(), actors_.end(), InDialogAction);
}

// Actors in a branch_dialog are passed over, so the continue button cannot get past a choice that
// the player has to make.
void HSTCutscene::AdvanceDialogs()
{
    for (HSTActor* actor : actors_) {
        if (InDialogAction(actor)) actor->GetCurrentAction()->MarkInterrupted();
    }
}

void HSTCutscene::AdvanceDialogs(int32_t, ui::UIWidget*)
{
    AdvanceDialogs();
}

// A click is offered first to the open choices, then to the continue button, and last to the
// level.
void HSTCutscene::OnClick(const math::Vec2& point)
{
    const float now = util::Timer::GetTime();
    // The time is shared by all cutscenes, so a quick second click that follows the end of one is
    // not taken by the next. A refused click does not renew the wait.
    if (now - CutsceneLastClick() < kClickDebounceSeconds) return;
    CutsceneLastClick() = now;

    // Choosing a branch replaces the actor list, so the walk goes over a copy.
    const std::vector<HSTActor*> actors = actors_;
    for (HSTActor* actor : actors) {
        if (!CurrentActionIs(actor, kActionBranchDialog)) continue;
        const HSTDialogBubble* bubble = actor->GetDialogBubble();
        // Options count from 1, and 0 means that none was hit. With two names in the branch list,
        // option 2 takes names[1], while option 3 is refused below because the list is too short.
        const int32_t option = bubble ? bubble->HitOption(point) : 0;
        if (option <= 0) continue;
        const std::vector<std::string> names =
            LogicHash(line_) == kLogicBranch ? num::SplitNamesToVector(line_->TriggerLogic.value)
                                             : std::vector<std::string>();
        if (LogicHash(line_) != kLogicBranch || names.size() < static_cast<size_t>(option)) {
            LOG_MSG(MSG_BADDATA) << "branch_dialog action requires a branch[] triggerlogic in cutscenes to operate properly";
            continue;
        }
        const std::string& target = names[static_cast<size_t>(option) - 1];
        const HSTCutsceneInfo* next = HSTCutsceneData::Instance().Find(target);
        if (!next) {
            LOG_MSG(MSG_BADDATA) << "Invalid cutscene name: " << target;
            break;
        }
        line_ = next;
        BuildActionSequence(false);
        // The click has been spent on the choice and must not also advance the line it has just
        // started.
        return;
    }

    ui::UIWidget* panel = GetStoryPanel();
    ui::UIWidget* next = panel ? panel->FindChild(kContinueButton) : nullptr;
    // A hidden continue button takes no clicks: they go on to the world under it.
    pointerAdvanced_ = next && next->IsVisibleInTree() && next->HitTest(point);
    if (pointerAdvanced_) {
        AdvanceDialogs();
    } else {
        level_->ConsumeClickWatch(level_->GetObjectAt(point));
    }
}

// Refused during a fade, because SwapSceneAtBlack reads line_ when the screen is dark, and a line
// changed before then would swap the wrong scene or none.
void HSTCutscene::Skip()
{
    if (fading_) return;
    level_->SetSceneColor(0);
    level_->SetHighlight("");
    vfx::VFXSystem::Instance().Reset();
    skipped_ = true;
    // The table can name a line to play after a skip, for example to leave the level in the right
    // state. Without one, or if nothing in its chain can play, the cutscene ends.
    if (const HSTCutsceneInfo* onSkip = line_ ? FindCutsceneLine(line_->OnSkip) : nullptr) {
        line_ = onSkip;
        if (BuildActionSequence(true)) return;
    }
    EndCutscene();
}

void HSTCutscene::OnSkipEvent(void* object, int32_t, ui::UIWidget*)
{
    static_cast<HSTCutscene*>(object)->Skip();
}

void HSTCutscene::OnContinueEvent(void* object, int32_t, ui::UIWidget*)
{
    auto* cutscene = static_cast<HSTCutscene*>(object);
    // The mouse's press on the button has ended the lines already.
    if (cutscene->pointerAdvanced_) {
        cutscene->pointerAdvanced_ = false;
        return;
    }
    // Reached when the button is set off without a click that OnClick has already used, as with
    // the keys.
    cutscene->AdvanceDialogs();
}

// The actors go first: their queues are cleared with the list already empty, so none of them can
// start another line while the cutscene is ending.
void HSTCutscene::EndCutscene()
{
    ClearActors();
    finished_ = true;
    Close();
}

void HSTCutscene::ClearActors()
{
    // Clearing a queue may end an actor's "~~endcsline"; the list is emptied first.
    const std::vector<HSTActor*> actors = std::move(actors_);
    // With the list empty, OnEndCSLine does not find the actor and returns, so clearing its queue
    // cannot finish the current line.
    actors_.clear();
    for (HSTActor* actor : actors) actor->ClearActionQueue();
}

} // namespace hst
