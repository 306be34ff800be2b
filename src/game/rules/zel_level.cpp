#include "game/rules/zel_level.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/game_application.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_config.h"
#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_popup.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/draw2d.h"
#include "core/global_constants.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/level/hst_end_level_mode.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "hst/interface/hst_tip_popup.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

float g_LastServiceTime = 0.0f;

namespace {

constexpr const char* kLevelStart = "LevelStart";
constexpr const char* kEndPropMenuMode = "EndPropMenuMode";
constexpr const char* kLevelEnd = "LevelEnd";
constexpr const char* kMapState = "map";
constexpr const char* kTransition = "fade";


} // namespace

ZELLevel::ZELLevel() = default;

ZELLevel::~ZELLevel()
{
    minigame_.reset();
    propUses_.clear();
}

bool ZELLevel::IsMinigameActive() const
{
    return minigame_ && minigame_->IsActive();
}

bool ZELLevel::StartMinigame(const std::string& name, hst::HSTActor* actor)
{
    if (minigame_) {
        if (minigame_->IsActive()) minigame_->Finish();
        minigame_.reset();
    }
    minigame_.reset(ZELMinigame::Create(name, this));
    if (minigame_) minigame_->SetCustomer(actor);
    return minigame_ != nullptr;
}

void ZELLevel::TriggerTipPopup(const num::HashedName& tip, bool once, hst::HSTObj* target, void* owner,
                               hst::HSTTipPopup::Callback callback, hst::HSTObj* defaultTarget)
{
    if (minigame_ && owner != minigame_.get() && minigame_->IsActive() && !minigame_->IsFinished()) {
        LOG_MSG(MSG_COMMENT) << "Tip popup " << tip.GetName() << " held back: a mini-game is being played";
        return;
    }
    HSTLevel::TriggerTipPopup(tip, once, target, owner, callback, defaultTarget);
}

void ZELLevel::Tick(float frameTime)
{
    if (IsPaused()) g_LastServiceTime += frameTime;
    HSTLevel::Tick(frameTime);
    if (minigame_ && minigame_->IsActive()) {
        minigame_->Tick(frameTime);
        // The game's effects move while the level stands still.
        if (IsPaused()) vfx::VFXSystem::Instance().Tick(frameTime);
    }

    // A cutscene ends the pause without a word.
    if (IsInCutscene()) {
        patiencePause_.remaining = patiencePause_.duration;
        patiencePaused_ = false;
    }
    if (!patiencePaused_ || IsMinigameActive() || IsPaused()) return;
    patiencePause_.Tick(frameTime);
    if (patiencePause_.remaining >= 0.0f) return;
    LOG_MSG(MSG_COMMENT) << "Patience loss resumed.";
    patiencePaused_ = false;
    PlayCoffeeDownEffect();
}

void ZELLevel::PlayCoffeeDownEffect()
{
    std::vector<hst::HSTProp*> machines;
    FindPropsByText(kCoffeeMachine, machines, false, true);
    if (machines.empty()) return;
    // Effects stand on the screen: the machine's place goes through the camera, as the cup's does.
    const math::Vec2 at = (machines.front()->GetPosition() - GetCameraOffset()) * GetZoom();
    vfx::VFXSystem::Instance().Play(kCoffeeDownEffect, 1.0f, at, -1.0f, false);
}

void ZELLevel::Render(const math::Vec2& offset, float scale)
{
    HSTLevel::Render(offset, scale);
    // The popup covers the whole salon: the salon dims under it as under the other modal
    // panels, and an item served as the game opened flies over the dim, under the popup.
    if (!IsMinigameActive()) return;
    if (ZELMinigamePopup* popup = minigame_->GetPopup()) popup->RenderDim(offset, scale);
    if (hst::HSTGameUI* hud = GetGameUI()) hud->Render();
}

void ZELLevel::RenderOverlay(const math::Vec2& offset, float scale)
{
    if (!IsMinigameActive()) {
        HSTLevel::RenderOverlay(offset, scale);
        return;
    }
    // Only the game's own effects: the salon's (a puff off a client's heart) stay under the popup.
    if (GetController() && IsPaused()) minigame_->RenderOverlayEffects(offset, scale);
}

void ZELLevel::BuildModes()
{
    std::vector<std::unique_ptr<hst::HSTLevelMode>> modes;
    const auto add = [&modes](hst::HSTLevelMode* mode) {
        if (mode) modes.emplace_back(mode);
    };
    // The shop and the progress screen come from the game's configuration.
    ZELConfig* config = ZELUtil::GetConfig();
    const hst::HSTStageInfo* stage = GetStage();
    add(new ZELCutsceneMode(this, kLevelStart, false));
    add(new ZELCutsceneFadeMode(this, true, false, kLevelStart));
    if (stage && stage->Index > 1 && config) add(config->CreateUpgradeSelectMode(this));
    add(new ZELCutsceneFadeMode(this, false, false, kEndPropMenuMode));
    add(new ZELCutsceneMode(this, kEndPropMenuMode, true));
    add(new ZELCutsceneFadeMode(this, true, false, kEndPropMenuMode));
    add(new ZELPlayMode(this));
    add(new ZELCutsceneFadeMode(this, false, true, kLevelEnd));
    add(new ZELCutsceneMode(this, kLevelEnd, false));
    add(new ZELCutsceneFadeMode(this, true, true, kLevelEnd));
    if (config) add(config->CreateUpgradeProgressMode(this));
    add(new hst::HSTEndLevelMode(this));
    SetModes(std::move(modes));
    propUses_.clear();
}

float ZELLevel::GetPlayAreaLeft() const
{
    // The side panel stands at the window's left edge; its gradient marks how wide it is, as the
    // application measures it. The salon is fitted beside it rather than shifted by it, so the
    // view's offset does not tell.
    const hst::HSTGameUI* hud = GetGameUI();
    ui::UIWidget* panel = hud ? hud->GetPanel() : nullptr;
    const ui::UIWidget* gradient = panel ? panel->FindChild(ZELApp::kPlayGradient) : nullptr;
    return gradient ? std::clamp(gradient->GetSize().x, 0.0f, 0.5f) : 0.0f;
}

bool ZELLevel::GetCutsceneFrame(math::Vec2& offset, float& scale) const
{
    if (!(dayScale_ > 0.0f)) return false;
    offset = dayView_;
    scale = dayScale_;
    return true;
}

void ZELLevel::SetView(const math::Vec2& offset, float scale)
{
    // A cutscene that began as the stage loaded stands at the view from before the salon was
    // fitted: it moves along.
    const CameraOverride& camera = GetCameraOverride();
    const bool atDayView = dayScale_ > 0.0f && camera.on && camera.x == dayView_.x && camera.y == dayView_.y &&
                           camera.scale == dayScale_;
    HSTLevel::SetView(offset, scale);
    dayView_ = offset;
    dayScale_ = scale;
    if (atDayView && scale > 0.0f) SetCameraOverride(offset.x, offset.y, scale, true);
}

bool ZELLevel::SetStage(const std::string& name)
{
    const bool loaded = HSTLevel::SetStage(name);
    if (!loaded) return false;
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(num::HashedName(name));
    if (stage && stage->Index == kChapterThemeStage) SetRegionMusicTheme(kChapterTheme);
    return loaded;
}

bool ZELLevel::GetContentBounds(math::Vec2& outMin, math::Vec2& outMax)
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return false;
    outMin = GetOrigin();
    outMax = GetTileCorner(GetWidth(), GetHeight());
    // Props held back now (a stage's hidden ones, those a shop slot shows later) count too:
    // the view must not change when they come.
    for (hst::HSTObjList* list : {&GetObjects(), &GetHiddenObjects()}) {
        list->BeginWalk();
        for (size_t i = 0; i < list->Size(); ++i) {
            hst::HSTObj* obj = list->At(i);
            math::Vec2 low;
            math::Vec2 high;
            if (!obj->IsProp() || !static_cast<hst::HSTProp*>(obj)->GetPictureBounds(low, high)) continue;
            outMin = {std::min(outMin.x, low.x), std::min(outMin.y, low.y)};
            outMax = {std::max(outMax.x, high.x), std::max(outMax.y, high.y)};
        }
        list->FlushPending();
    }
    // A client's order bubble stands over her head, above the tallest chair of the back row,
    // and may reach past a chair at either side.
    outMin.y -= kBubbleHeadroomPixels * gfx::GetInvScreenHeight();
    outMin.x -= kBubbleSideRoomPixels * gfx::GetInvScreenWidth();
    outMax.x += kBubbleSideRoomPixels * gfx::GetInvScreenWidth();
    return true;
}

void ZELLevel::RequestRestart()
{
    HSTLevel::RequestRestart();
    patiencePaused_ = false;
    patiencePause_.remaining = patiencePause_.duration;
}

void ZELLevel::GoToMapWithFade()
{
    gameflow::GameFlowManager::Instance().GoToState(kTransition, kMapState);
}

void ZELLevel::OnMousePress(int32_t button, const math::Vec2& position)
{
    hst::HSTTipPopup* tip = GetTipPopup();
    // Only a running game's tip: a finished game stays held, and keeping the level paused
    // under any later tip (the till's) would freeze the day for good.
    if (button == 0 && IsMinigameActive() && minigame_->IsTipOpen() && tip && tip->HitTest(position)) {
        ZELMinigamePopup* popup = minigame_->GetPopup();
        ui::UIWidget* control = popup ? popup->GetControl() : nullptr;
        // Once the play area stands under the tip, the press is its own.
        if (!control || !control->IsVisibleInTree() || !control->HitTest(position)) {
            // As the play area does: the press only closes the tip; the level stays paused.
            CloseTipPopup();
            PauseObjects();
            return;
        }
    }
    HSTLevel::OnMousePress(button, position);
}

void ZELLevel::OnMouseRelease(int32_t button, const math::Vec2& position)
{
    ZELMinigamePopup* popup = minigame_ ? minigame_->GetPopup() : nullptr;
    ZELMinigameWidget* control = popup ? popup->GetControl() : nullptr;
    if (button == 0 && control && control->TakeReleaseAfterClose(position)) return;
    HSTLevel::OnMouseRelease(button, position);
}

bool ZELLevel::IsPointerOverInterface(const math::Vec2& position) const
{
    ZELMinigamePopup* popup = IsMinigameActive() && minigame_->IsComingIn() ? minigame_->GetPopup() : nullptr;
    ui::UIWidget* panel = popup ? popup->GetRoot() : nullptr;
    if (!panel) return HSTLevel::IsPointerOverInterface(position);
    // The moving panel takes the press from the interface (a button must not fire under a
    // panel on its way); whatever else of the interface lies under the point keeps it.
    return ui::UIManager::Instance().FindWidgetAt(position, true, panel) != nullptr;
}

void ZELLevel::OnKeyDown(int32_t key, const math::Vec2& position)
{
    // Enter and Space press an open tip's OK, as a click on it does; the shop's tips too.
    hst::HSTTipPopup* tip = GetOpenTipPopup();
    if ((key == input::vk::Return || key == input::vk::Space) && tip && tip->HasOK()) {
        // A running game's tip: as after a press on it, the level stays paused under the game.
        const bool overGame = IsMinigameActive() && tip == GetTipPopup();
        tip->Close();
        if (overGame) PauseObjects();
        return;
    }
    HSTLevel::OnKeyDown(key, position);
    // While the level is edited its keys are the editor's.
    if (!ZELUtil::CheatsOn() || !IsInPlayMode() || IsEditing()) return;
    if (key == kKeyCheatUses) {
        hst::HSTObj* under = GetObjectUnderMouse();
        if (!under || !under->IsProp()) return;
        // An absent prop enters with the cheat's uses.
        propUses_[static_cast<hst::HSTProp*>(under)] += kCheatUses;
        if (hst::HSTActor* self = GetActor(num::HashedName("self"), false)) {
            self->ShowDialog("Cheat: +5 uses", -1.0f, 0, std::string(), std::string(), false);
        }
    } else if (key == kKeyCheatCoffee) {
        PlayCoffeeDownEffect();
    }
}

void ZELLevel::PausePatience(float seconds)
{
    patiencePaused_ = true;
    patiencePause_.duration = seconds;
    patiencePause_.remaining = seconds;
    LOG_MSG(MSG_BADDATA) << "Patience paused for " << num::FormatString("%f", static_cast<double>(seconds)) << " sec.";
}

int32_t& ZELLevel::AddPropUse(hst::HSTProp* prop)
{
    int32_t& count = propUses_[prop];
    ++count;
    return count;
}

hst::HSTActor* ZELLevel::GetRandomActorWithAlias(const std::string& name)
{
    const int32_t hash = name.empty() ? -1 : num::HashedName(name).GetHash();
    std::vector<hst::HSTActor*> candidates;
    const hst::HSTObjList& objects = GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        hst::HSTObj* obj = objects.At(i);
        auto* actor = obj->IsActor() ? dynamic_cast<hst::HSTActor*>(obj) : nullptr;
        if (actor && actor->GetInfo().Groups.ContainsHash(hash)) candidates.push_back(actor);
    }
    if (candidates.empty()) return nullptr;
    // The game's seeded source, not C rand(), which screens draw from as often as they are drawn.
    return candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
}

// ---- Modes ----

ZELCutsceneFadeMode::ZELCutsceneFadeMode(hst::HSTLevel* level, bool backToPlay, bool levelEnd,
                                         const std::string& trigger)
    : HSTLevelMode(level, kName),
      triggerHash_(trigger.empty() ? -1 : num::HashedName(trigger).GetHash()),
      trigger_(trigger),
      backToPlay_(backToPlay),
      levelEnd_(levelEnd)
{
}

bool ZELCutsceneFadeMode::HasCutscene() const
{
    if (triggerHash_ == -1) return true;
    const int32_t stageHash = num::HashedName(level_->GetStageName()).GetHash();
    for (const hst::HSTCutsceneTriggerInfo* record : hst::HSTCutsceneTriggerData::Instance().GetInTableOrder()) {
        if (record->Level.GetHash() != stageHash) continue;
        const bool listed = std::any_of(record->Logic.begin(), record->Logic.end(), [this](const num::NamedValue& v) {
            return v.name.GetHash() == triggerHash_;
        });
        if (!listed) continue;
        // The closing cutscene is only for a day that reached its goal.
        return trigger_ != kLevelEnd || level_->IsGoalMet();
    }
    return false;
}

void ZELCutsceneFadeMode::Skip()
{
    const hst::HSTLevel::CameraOverride& camera = level_->GetCameraOverride();
    level_->SetCameraOverride(camera.x, camera.y, camera.scale, false);
    SetDone(true);
}

void ZELCutsceneFadeMode::Enter()
{
    hst::HSTGameUI* hud = level_->GetGameUI();
    panel_ = nullptr;
    panelIsShop_ = false;
    countdown_ = math::Counter(kSeconds);
    if ((hud && hud->HasWideHudPanel()) || !HasCutscene()) {
        Skip();
        return;
    }
    SetDone(false);
    if (hud) hud->SetVisible(true);
    if (IsShopExit()) {
        ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(kShopPanel);
        if (shop && shop->IsVisible()) {
            panel_ = shop;
            panelIsShop_ = true;
            if (hud) hud->SetVisible(false);
        }
    }
    if (!panel_ && hud && hud->GetPanel()) panel_ = hud->GetPanel()->FindChild(kHudPanel);
    const float width = panel_ ? panel_->GetSize().x : 0.0f;
    if (!backToPlay_) {
        panelStart_ = {0.0f, 0.0f};
        panelEnd_ = {-width, 0.0f};
        zoomStart_ = level_->GetRawViewScale();
        zoomEnd_ = static_cast<float>(gfx::GetScreenWidth()) * (1.0f / kCutsceneWidthPixels);
        viewStart_ = level_->GetRawViewOffset();
        viewEnd_ = {0.0f, viewStart_.y};
        // A level that frames its cutscenes itself keeps the camera there: the salon fitted to
        // the window, not the top-left corner of a wider canvas.
        math::Vec2 frame;
        float frameScale = 0.0f;
        if (level_->GetCutsceneFrame(frame, frameScale) && frameScale > 0.0f) {
            zoomEnd_ = frameScale;
            viewEnd_ = frame;
        }
    } else {
        panelStart_ = {-width, 0.0f};
        panelEnd_ = {0.0f, 0.0f};
        // From where the cutscene left the camera back to the level's view.
        zoomStart_ = level_->GetZoom();
        viewStart_ = level_->GetCameraOffset();
        zoomEnd_ = level_->GetRawViewScale();
        viewEnd_ = level_->GetRawViewOffset();
    }
}

void ZELCutsceneFadeMode::Tick(float& dt)
{
    if (IsDone()) return;
    countdown_.Tick(dt);
    hst::HSTGameUI* hud = level_->GetGameUI();
    if (countdown_.remaining >= 0.0f) {
        const float p = countdown_.GetProgress();
        const float f = backToPlay_ ? std::clamp(kInSpeed * p, 0.0f, 1.0f) : kOutTravel * p;
        if (panel_) panel_->SetPosition(panelStart_ + (panelEnd_ - panelStart_) * f);
        const math::Vec2 view = viewStart_ + (viewEnd_ - viewStart_) * p;
        level_->SetCameraOverride(view.x, view.y, zoomStart_ + (zoomEnd_ - zoomStart_) * p, true);
        return;
    }
    SetDone(true);
    if (panel_ && panelIsShop_) panel_->SetVisible(false);
    if (hud) hud->SetVisible(backToPlay_);
    level_->SetCameraOverride(viewEnd_.x, viewEnd_.y, zoomEnd_, !backToPlay_);
}

void ZELCutsceneFadeMode::Exit()
{
    if (ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(kShopPanel)) shop->Hide();
    hst::HSTGameUI* hud = level_->GetGameUI();
    if (hud && !hud->HasWideHudPanel()) hud->SetVisible(backToPlay_);
}

void ZELCutsceneFadeMode::RenderOverlay(const math::Vec2&, float)
{
    if (!IsShopExit()) return;
    const uint32_t colour = BlackWithAlpha(countdown_.GetProgress());
    if ((colour >> 24) != 0) DrawScreenQuad(colour);
}

// A salon client goes on between her steps: her mini-game, her next item, the walk to the station
// of her next service. Counted only while the player waits on her, she was let go in such a
// moment, and what the player did for her after closing (a last hair cut) no longer counted
// for the event. She is still to be served until she has paid or given up.
int32_t ZELPlayMode::CountWaitingGroups() const
{
    int32_t count = 0;
    for (const auto& group : level_->GetController()->GetCustomerGroups()) {
        if (!group || group->GetMembers().empty()) continue;
        const num::HashedName& state = group->GetState();
        if (state == constants::kGroupPaid || state == constants::kGroupPaidComplete ||
            state == constants::kGroupFailure || state == constants::kGroupDone)
            continue;
        ++count;
    }
    return count;
}

void ZELPlayMode::Enter()
{
    hst::HSTObjList& objects = level_->GetObjects();
    objects.BeginWalk();
    for (size_t i = 0; i < objects.Size(); ++i) {
        hst::HSTObj* obj = objects.At(i);
        if (obj->IsProp()) obj->Reset();
    }
    objects.FlushPending();
    level_->ResetActors(true);
    HSTPlayMode::Enter();
}
