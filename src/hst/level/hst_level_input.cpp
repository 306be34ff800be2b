// The level's side of the player's pointer and keys: what is under the pointer, hover, clicks
// and prop drags, click watches, tips, the tip arrow and hint arrows, and the developer keys.
#include <algorithm>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_deco.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_sequence_helper.h"
#include "platform/keyboard.h"
#include "scene/background/bg_scene.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr int32_t kInputMe = static_cast<int32_t>(num::HashName("me"));
constexpr int32_t kInputRefiller = static_cast<int32_t>(num::HashName("refiller"));
constexpr int32_t kInputTable = static_cast<int32_t>(num::HashName("table"));

enum InputKey : int32_t {
    kKeyEnter = 13,
    kKeyEnd = 35,
    kKeyD = 68,
    kKeyM = 77,
    kKeyO = 79,
    kKeyP = 80,
    kKeyS = 83,
    kKeyT = 84,
    kKeyPadPlus = 107,
    kKeyPadMinus = 109,
    kKeyF1 = 112,
    kKeyF2 = 113,
};

bool InputOverUI(const math::Vec2& position)
{
    return ui::UIManager::Instance().IsMouseOverUI(position);
}

// Tips and hints follow the player's setting unless the mode forces them.
bool InputHintsAllowed(const HSTLevelMode* mode)
{
    const GameRMS* rms = GameRMS::GetInstance();
    return !rms || rms->GetHints() || (mode && mode->ForcesTips());
}

bool InputCheatsEnabled()
{
    GameApp* app = GameApp::GetInstance();
    return app && app->AreCheatsEnabled();
}

// The objects under a world point, last object first, in click order.
std::vector<HSTObj*> InputCandidatesAt(const HSTObjList& objects, const math::Vec2& world)
{
    std::vector<HSTObj*> candidates;
    for (size_t i = objects.Size(); i-- > 0;) {
        if (objects.At(i)->ContainsPoint(world)) candidates.push_back(objects.At(i));
    }
    return candidates;
}

// The first of the objects in click order. The order is not transitive (customers over props,
// props over other actors by priority), so this scans from the topmost object and only a
// strictly preferred object replaces the one chosen: one answer for any arrangement.
HSTObj* InputFirstInClickOrder(const std::vector<HSTObj*>& candidates, bool actorsOnly)
{
    HSTObj* best = nullptr;
    for (HSTObj* obj : candidates) {
        if (actorsOnly && !obj->IsActor()) continue;
        if (!best || HSTObj::PickOrderLess(*obj, *best)) best = obj;
    }
    return best;
}

// An open background-scene editor (F3) takes the pointer instead of the level.
bool LevelSceneEditorPointer(background::BGScene* scene, int32_t button, const math::Vec2& position, bool press)
{
    if (!scene || !scene->HasEditor()) return false;
    input::GestureEvent event;
    event.code = button;
    input::MouseState state;
    state.position = position;
    if (press) scene->OnMouseDown(event, state);
    else scene->OnMouseUp(event, state);
    return true;
}

} // namespace

// ---- Pointer and keys -------------------------------------------------------------------------

void HSTLevel::OnMousePress(int32_t button, const math::Vec2& position)
{
    pointer_ = position;
    if (LevelSceneEditorPointer(bgScene_.get(), button, position, true)) return;
    bool overUI = IsPointerOverInterface(position);
    if (cutsceneManager_ && cutsceneManager_->IsInCutscene()) cutsceneManager_->OnClick(position);
    if (const ui::UIWidget* help = ui::UIManager::Instance().FindPanel("morehelp"); help && help->IsVisible())
        overUI = false;
    if (overUI) return;
    if (editor_) {
        editor_->OnMouseDown(button, position);
        return;
    }
    if (editing_) return;
    clickTarget_ = nullptr;
    OnClick();
}

bool HSTLevel::IsPointerOverInterface(const math::Vec2& position) const
{
    return InputOverUI(position);
}

bool HSTLevel::OnClick()
{
    if (dragged_) return false;
    const math::Vec2 world = ScreenToWorld(pointer_);
    if (tipPopup_ && tipPopup_->IsOpen() && tipPopup_->HitTest(pointer_)) {
        tipPopup_->OnClick(pointer_);
        return false;
    }
    if (currentMode_ && currentMode_->InterceptClick(world)) return false;
    // The event badge opens or folds its card; the click still reaches what lies under it.
    if (HSTMinigameUI* panel = gameUI_ ? gameUI_->GetMinigameUI() : nullptr; panel && panel->IsOverBadge(pointer_))
        panel->Toggle();
    HSTObj* target = GetObjectUnderMouse();
    if (!target) return false;
    if (tipPopup_ && tipPopup_->IsOpen()) {
        // While a tip is open only its object takes clicks. Any other click is the player's
        // next order all the same, often made as the tip came up under her first: it waits
        // until the tip is closed and the salon runs again.
        if (target != tipPopup_->GetTarget()) {
            if (currentMode_ && !IsInCutscene()) heldClicks_.push_back({target, world, currentMode_});
            return false;
        }
        tipPopup_->Close();
    }
    clickTarget_ = target;
    ConsumeClickWatch(target);
    // A watch's callback may have removed the target.
    if (clickTarget_ != target) return false;
    if (IsInCutscene()) return false;
    auto* prop = dynamic_cast<HSTProp*>(target);
    HSTPropLogic* logic = prop ? prop->GetLogic() : nullptr;
    if (!dragged_ && logic && logic->OnPointerPress(world)) {
        dragged_ = prop;
    } else if (currentMode_) {
        currentMode_->OnObjectClick(target, world);
    }
    return false;
}

void HSTLevel::RunHeldClicks()
{
    // Out of the list first: a click may open another tip, which holds the clicks after it.
    std::vector<HSTHeldClick> clicks;
    clicks.swap(heldClicks_);
    for (size_t i = 0; i < clicks.size(); ++i) {
        if (!heldClicks_.empty() || (tipPopup_ && tipPopup_->IsOpen()) || paused_) {
            heldClicks_.insert(heldClicks_.end(), clicks.begin() + static_cast<std::ptrdiff_t>(i), clicks.end());
            return;
        }
        const HSTHeldClick& click = clicks[i];
        // The day moved on (its end, a cutscene): the orders were for a salon that is gone.
        if (!click.target || click.mode != currentMode_ || IsInCutscene() || editing_ || editor_) continue;
        clickTarget_ = click.target;
        ConsumeClickWatch(click.target);
        if (clickTarget_ != click.target) continue;
        currentMode_->OnObjectClick(click.target, click.world);
    }
}

void HSTLevel::OnMouseRelease(int32_t button, const math::Vec2& position)
{
    pointer_ = position;
    if (LevelSceneEditorPointer(bgScene_.get(), button, position, false)) return;
    if (IsPointerOverInterface(position)) {
        // Let go over the interface, a dragged prop would stay on the pointer with the button up.
        CancelPropDrag();
        return;
    }
    if (editor_) {
        editor_->OnMouseUp(button, position);
        return;
    }
    if (editing_) return;
    EndPropDrag();
}

void HSTLevel::EndPropDrag()
{
    if (!dragged_) return;
    HSTProp* prop = dragged_;
    dragged_ = nullptr;
    if (HSTPropLogic* logic = prop->GetLogic()) logic->OnPointerRelease(ScreenToWorld(pointer_));
}

void HSTLevel::CancelPropDrag()
{
    if (!dragged_) return;
    HSTProp* prop = dragged_;
    dragged_ = nullptr;
    if (HSTPropLogic* logic = prop->GetLogic()) logic->OnPointerCancel();
}

void HSTLevel::OnMouseAltPress(int32_t button, const math::Vec2& position)
{
    // The held-button event belongs to the editors only.
    pointer_ = position;
    if (InputOverUI(position)) return;
    if (editor_) {
        editor_->OnMouseButton(button, position);
        return;
    }
    if (bgScene_ && bgScene_->HasEditor()) {
        input::GestureEvent event;
        event.code = button;
        input::MouseState state;
        state.position = position;
        bgScene_->OnMouseButton(event, state);
    }
}

void HSTLevel::OnMouseWheel(int32_t delta, const math::Vec2& position)
{
    // Only the editors take the wheel: the scene's when open, else the level editor's brush.
    if (bgScene_ && bgScene_->HasEditor()) {
        input::MouseState state;
        state.position = position;
        bgScene_->OnMouseWheel(delta, state);
        return;
    }
    if (editor_ && editor_->HasBrush()) editor_->OnMouseWheel(delta);
}

void HSTLevel::OnKeyUp(int32_t key, const math::Vec2&)
{
    // Only the editors take key releases.
    if (editor_) {
        editor_->OnKeyUp(key);
        return;
    }
    if (bgScene_ && bgScene_->HasEditor()) {
        input::KeyState state;
        state.code = key;
        bgScene_->OnKeyUp(state);
    }
}

void HSTLevel::OnKeyHeld(int32_t key)
{
    if (editor_) {
        editor_->OnKeyHeld(key);
        return;
    }
    // The scene's editor nudges and turns with held keys as well.
    if (bgScene_ && bgScene_->HasEditor()) {
        input::KeyState state;
        state.code = key;
        bgScene_->OnKeyHeld(state);
    }
}

void HSTLevel::OnMouseMove(int32_t button, const math::Vec2& position)
{
    const math::Vec2 from = pointer_;
    if (bgScene_ && bgScene_->HasEditor()) {
        bgScene_->OnMouseMove(pointer_, position);
        pointer_ = position;
        return;
    }
    pointer_ = position;
    if (editor_) {
        editor_->OnMouseMove(from, position);
        return;
    }
    if (editing_) return;
    if (dragged_) {
        if (HSTPropLogic* logic = dragged_->GetLogic()) logic->OnPointerMove(ScreenToWorld(pointer_));
        return;
    }
    HSTObj* now = GetObjectUnderMouse();
    HSTObj* before = hovered_;
    if (before == now) return;
    if (before) before->SetHighlighted(false);
    if (now) now->SetHighlighted(true);
    // The mode hears the end of the old hover before the begin of the new one.
    if (before) OnHoverEnd(before);
    hovered_ = now;
    if (now) OnHoverBegin(now);
}

void HSTLevel::OnHoverBegin(HSTObj* object)
{
    if (currentMode_) currentMode_->OnHoverBegin(object);
}

void HSTLevel::OnHoverEnd(HSTObj* object)
{
    if (currentMode_) currentMode_->OnHoverEnd(object);
}

HSTObj* HSTLevel::GetObjectUnderMouse()
{
    return GetObjectAt(pointer_);
}

HSTObj* HSTLevel::GetObjectAt(const math::Vec2& screenPoint)
{
    std::vector<HSTObj*> candidates = InputCandidatesAt(objects_, ScreenToWorld(screenPoint));
    if (candidates.empty()) return nullptr;
    // A watched object stays clickable whatever the mode keeps.
    HSTObj* fallback = nullptr;
    for (const HSTClickWatch& watch : clickWatches_) {
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&watch](const HSTObj* obj) {
            return num::HashedName(obj->GetData()) == watch.name;
        });
        if (found != candidates.end()) {
            fallback = *found;
            break;
        }
    }
    if (currentMode_) currentMode_->FilterClickable(candidates);
    if (candidates.empty()) return fallback;
    return InputFirstInClickOrder(candidates, false);
}

bool HSTLevel::CanPlayerInteract() const
{
    if (currentMode_ && !currentMode_->AllowsGameMenu()) return false;
    if (paused_ || !gameUI_ || editing_ || IsInCutscene()) return false;
    if (controller_ && controller_->BlocksInteraction()) return false;
    return !(tipPopup_ && tipPopup_->IsOpen());
}

// ---- Click watches ----------------------------------------------------------------------------

void HSTLevel::AddClickWatch(ui::UIWidget* indicator, const num::HashedName& name)
{
    clickWatches_.push_back({indicator, nullptr, nullptr, name});
}

void HSTLevel::AddClickCallback(void* owner, ClickCallbackFn callback, const num::HashedName& name)
{
    clickWatches_.push_back({nullptr, owner, callback, name});
}

void HSTLevel::RemoveClickWatches(const void* owner)
{
    std::erase_if(clickWatches_, [owner](const HSTClickWatch& watch) { return watch.owner == owner; });
}

bool HSTLevel::ConsumeClickWatch(HSTObj* target)
{
    if (!target) return false;
    const num::HashedName name(target->GetData());
    const auto found = std::find_if(clickWatches_.begin(), clickWatches_.end(),
                                    [&name](const HSTClickWatch& watch) { return watch.name == name; });
    if (found == clickWatches_.end()) return false;
    // Out of the list first: the callback may add a watch of the same name.
    const HSTClickWatch watch = *found;
    clickWatches_.erase(found);
    if (watch.indicator) {
        watch.indicator->SetActive(true);
        watch.indicator->SetHeld(true);
    }
    if (auto* prop = dynamic_cast<HSTProp*>(target); prop && watch.callback) watch.callback(watch.owner, prop);
    return true;
}

// ---- Forgetting objects -----------------------------------------------------------------------

HSTObj* HSTLevel::OnObjectRemoved(HSTObj* obj)
{
    if (hovered_ == obj) hovered_ = nullptr;
    if (dragged_ == obj) dragged_ = nullptr;
    if (clickTarget_ == obj) clickTarget_ = nullptr;
    std::erase_if(heldClicks_, [obj](const HSTHeldClick& click) { return click.target == obj; });
    if (tipArrowTarget_ == obj) {
        tipArrowTarget_ = nullptr;
        tipArrowShown_ = false;
    }
    if (tipPopup_) tipPopup_->ForgetTarget(obj);
    // A watch whose callback belongs to the object goes with it.
    std::erase_if(clickWatches_, [obj](const HSTClickWatch& watch) { return watch.owner == obj; });
    if (focus_ == obj) focus_ = nullptr;
    if (highlight_ == obj) highlight_ = nullptr;
    // Actors leave their waypoint themselves; this keeps a queue from pointing at any other
    // object that was listed and went.
    for (const auto& wp : waypoints_[HSTWP::kQueueSpot]) wp->RemoveOccupant(obj);
    // A render group's base decoration or prop draws its children until they go.
    const auto dropChild = [obj](HSTObj* holder) {
        if (holder == obj) return;
        if (auto* prop = dynamic_cast<HSTProp*>(holder)) prop->DropRenderGroupMember(obj);
        if (!holder->IsDeco()) return;
        if (auto* deco = dynamic_cast<HSTDeco*>(holder)) deco->DropChild(obj);
    };
    for (size_t i = 0; i < objects_.Size(); ++i) dropChild(objects_.At(i));
    for (size_t i = 0; i < objects_.PendingSize(); ++i) dropChild(objects_.PendingAt(i));
    for (const auto& helper : helpers_) helper->ForgetTarget(obj);
    if (controller_) {
        for (const auto& group : controller_->GetCustomerGroups()) group->ForgetMember(obj);
    }
    return obj;
}

// ---- Tips and hints ---------------------------------------------------------------------------

void HSTLevel::TriggerTipPopup(const num::HashedName& tip, bool once, HSTObj* target, void* owner,
                               HSTTipPopup::Callback callback, HSTObj* defaultTarget)
{
    if (!InputHintsAllowed(currentMode_)) return;
    const HSTTutorialPopupInfo* info = HSTTutorialPopupData::Instance().Find(tip);
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Tip popup " << tip.GetName() << " does not exist!";
        return;
    }
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (once && profile && profile->HasSeenTip(tip)) return;
    HSTObj* attention = nullptr;
    const int32_t attentionHash = info->AttentionObj.GetHash();
    if (attentionHash == kInputMe) {
        attention = defaultTarget;
    } else if (attentionHash == kInputRefiller) {
        attention = defaultTarget;
        // An actor at work points at what it works on.
        if (auto* actor = dynamic_cast<HSTActor*>(defaultTarget); actor && actor->GetCurrentAction())
            attention = actor->GetCurrentAction()->GetObject();
        // An empty supply points the player at what refills it; games bring their own supply
        // logics, so any logic that names its refiller counts.
        auto* supply = dynamic_cast<HSTProp*>(attention);
        if (HSTPropLogic* logic = supply ? supply->GetLogic() : nullptr) {
            if (HSTProp* refiller = logic->GetLinkedProp())
                attention = refiller;
            else if (dynamic_cast<const HSTPropLogicRefillable*>(logic))
                attention = nullptr;
        }
    } else if (!info->AttentionObj.IsEmpty()) {
        attention = FindObjectByName(objects_, info->AttentionObj.GetName());
    }
    if (!tipPopup_) {
        tipPopup_.reset(HSTConfig::Instance().CreateTutorialTipPopup(this));
        if (!tipPopup_) tipPopup_ = std::make_unique<HSTTipPopup>(this);
    }
    if (tipPopup_->IsOpen()) tipPopup_->Close();
    const lang::StrMan& strings = lang::StrMan::GetInstance();
    const std::u16string body = strings.Lookup(info->PromptText, num::ToWString(info->PromptText));
    const std::u16string heading = strings.Lookup(info->PromptTitle, num::ToWString(info->PromptTitle));
    if (tipPopup_->Show(info->DialogStyle, body, heading, target ? target : attention, info->HasOKButton, owner,
                        callback, {0.0f, 0.0f}, 0.5f, false)) {
        tipPopup_->Open();
        // Only a tip the player saw counts as seen.
        if (once && profile) profile->SetTipSeen(tip, true);
    }
}

HSTTipPopup* HSTLevel::GetOpenTipPopup() const
{
    if (tipPopup_ && tipPopup_->IsOpen()) return tipPopup_.get();
    HSTTipPopup* own = currentMode_ ? currentMode_->GetModeTipPopup() : nullptr;
    return own && own->IsOpen() ? own : nullptr;
}

void HSTLevel::CloseOpenTipPopup()
{
    if (tipPopup_ && tipPopup_->IsOpen()) tipPopup_->Close();
}

void HSTLevel::CloseTipPopup()
{
    if (tipPopup_) tipPopup_->Close();
}

void HSTLevel::SetTipArrowTarget(const std::string& name)
{
    if (auto* prop = dynamic_cast<HSTProp*>(tipArrowTarget_)) prop->SetAttention(false);
    tipArrowTarget_ = nullptr;
    tipArrowShown_ = false;
    if (name.empty()) return;
    const std::string mapped =
        controller_ ? controller_->ResolvePropChoice(controller_->ResolvePropAlias(name)) : name;
    tipArrowTarget_ = FindObjectByName(objects_, mapped);
    if (!tipArrowTarget_) return;
    tipArrowShown_ = true;
    if (auto* prop = dynamic_cast<HSTProp*>(tipArrowTarget_)) {
        prop->SetAttention(true);
        // The arrow stands on the prop's painted rectangle.
        prop->RefreshRenderMinMax();
    }
}

void HSTLevel::ShowObjectHint(HSTObj* object)
{
    if (!InputHintsAllowed(currentMode_) || !object) return;
    for (const auto& helper : helpers_) {
        if (!helper->IsFinished() && helper->GetCurrentTarget() == object) return;
    }
    auto helper = std::make_unique<HSTSequenceHelper>(this);
    if (helper->Init(num::HashedName(object->GetData()))) helpers_.push_back(std::move(helper));
}

void HSTLevel::ShowSequenceHint(const HSTItemInfo* item, HSTObj* table)
{
    if (item) StartSequenceHint(item->Name.GetName(), item->SequenceHelper, item->AutoForm, table);
}

void HSTLevel::StartSequenceHint(const std::string& recordName, const num::HashedNameList& names,
                                 const num::HashedNameList& steps, HSTObj* object)
{
    if (!InputHintsAllowed(currentMode_) || (names.empty() && steps.empty())) return;
    const std::string key = recordName + "_seqhint_seen";
    HSTSaveData& save = HSTSaveData::Instance();
    if (save.GetKeyword(key) >= 1) return;
    save.SetKeyword(key, 1);
    auto helper = std::make_unique<HSTSequenceHelper>(this);
    if (!steps.empty()) {
        if (helper->Init(steps)) helpers_.push_back(std::move(helper));
        return;
    }
    std::vector<HSTObj*> targets;
    for (const num::HashedName& name : names) {
        if (name.GetHash() == kInputTable) {
            targets.push_back(object);
            continue;
        }
        std::vector<HSTProp*> props;
        FindProps(name, props);
        targets.push_back(props.empty() ? nullptr : props.front());
    }
    if (helper->Init(targets)) helpers_.push_back(std::move(helper));
}

void HSTLevel::KeepSequenceHelper(HSTSequenceHelper* helper)
{
    if (helper) helpers_.emplace_back(helper);
}

void HSTLevel::OnHowToPlay()
{
    if (!currentMode_) return;
    std::unique_ptr<HSTLevelMode> help(currentMode_->CreateHelpMode());
    if (help && help->HasNextMode()) {
        // The level owns its modes; the help mode returns to this one when it is done.
        currentMode_ = help.release();
        currentMode_->Enter();
        return;
    }
    if (help) {
        LOG_MSG(MSG_ERROR) << "Developer didn't set up help mode properly - must be an interim mode.";
        return;
    }
    app::GetGameFlow().StartPrompt("", "txt_no_help_available_atm", "OK_TXT", "");
}

// ---- Developer output and keys ----------------------------------------------------------------

void HSTLevel::DebugDumpActionQueue()
{
    auto* actor = dynamic_cast<HSTActor*>(InputFirstInClickOrder(InputCandidatesAt(objects_, ScreenToWorld(pointer_)), true));
    if (!actor) return;
    HSTCustomerGroup* group = actor->IsCustomer() && controller_ ? controller_->FindCustomerGroupOfActor(actor) : nullptr;
    if (!group) {
        actor->DumpActionQueue();
        return;
    }
    for (const HSTCustomerGroup::Member& entry : group->GetMembers()) {
        HSTActor* member = entry.actor;
        if (!member) continue;
        LOG_MSG(MSG_COMMENT) << "Actor at " << member->GetTileX() << " " << member->GetTileY() << ": "
                             << member->GetData();
        member->DumpActionQueue();
    }
}

void HSTLevel::OnKeyDown(int32_t key, const math::Vec2& position)
{
    pointer_ = position;
    // The scene's editor key (F3) opens and closes its editor, which then takes every key; not
    // while the level's own editor is open.
    if (bgScene_ && !editor_) {
        input::KeyState state;
        state.code = key;
        if (bgScene_->ToggleEditor(state)) return;
    }
    // Developer keys only; the game's application keeps them off.
    if (!InputCheatsEnabled()) return;
    if (editor_) {
        if (key == kKeyF1) CloseEditor();
        else editor_->OnKeyDown(key);
        return;
    }
    if (editing_) return;
    switch (key) {
    case kKeyF1:
        if (!bgScene_ || !bgScene_->HasEditor()) StartEditing();
        break;
    case kKeyF2:
        Clear();
        DropCurrentMode();
        break;
    case kKeyEnter: SetTimeScale(1.0f); break;
    case kKeyEnd: CheatFinishLevel(); break;
    case kKeyD: SetDebugOverlay(!IsDebugOverlayOn()); break;
    case kKeyM: {
        std::vector<HSTProp*> mice;
        FindPropsByText("mouse", mice, false, true);
        for (HSTProp* prop : mice) {
            if (prop->GetData().find("mouse") == std::string::npos || prop->GetInfo()->States.size() != 2) continue;
            prop->SetState(prop->GetInfo()->States[1].name.GetName(), 0);
            SetTipArrowTarget(prop->GetData());
        }
        break;
    }
    case kKeyO: break;
    case kKeyP: paused_ = !paused_; break;
    case kKeyS:
        AddScore(500, false);
        if (HSTActor* self = GetActor(num::HashedName("self"), false))
            self->AddFloaterText("Cheat", 0xFFFFFFFFu, 500, false, 0);
        break;
    case kKeyT: DebugDumpActionQueue(); break;
    case kKeyPadPlus: SetTimeScale(std::clamp(timeScale_ + 0.2f, 0.0f, 100.0f)); break;
    case kKeyPadMinus: SetTimeScale(std::clamp(timeScale_ - 0.2f, 0.0f, 100.0f)); break;
    default: break;
    }
}

void HSTLevel::CheatFinishLevel()
{
    if (!IsInPlayMode() || !controller_) return;
    const bool ctrl = input::IsCtrlDown();
    if (ctrl && controller_->GetScore() < GetStarGoal(3)) {
        controller_->AddScore(GetStarGoal(3) - controller_->GetScore());
        controller_->SetLastGain(0);
    }
    controller_->ExpireLevelClock(ctrl);
}

// ---- Least forms of what the controller and the tip popup will do in full --------------------



bool HSTController::BlocksInteraction() const { return false; }


} // namespace hst
