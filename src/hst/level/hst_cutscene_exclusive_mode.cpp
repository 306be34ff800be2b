#include "hst/level/hst_cutscene_exclusive_mode.h"

#include "app/game_application.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_cutscene_manager.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

namespace {

void CutsceneResetEffects()
{
    const GameApp* application = GameApp::GetInstance();
    if (!(application && application->IsShuttingDown())) vfx::VFXSystem::Instance().Reset();
}

// The level's objects as they are before the cutscene changes them: no running effects, no
// marks and no bubbles on props; actors without effects and ready for the cutscene (their
// logics run their start-of-cutscene sets, an actor without logics stops and stands idle).
void CutsceneClearObjects(HSTLevel& level)
{
    const HSTObjList& objects = level.GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        HSTObj* obj = objects.At(i);
        if (obj->IsActor()) {
            if (auto* actor = dynamic_cast<HSTActor*>(obj)) {
                actor->StopAllFX();
                actor->Reset();
            }
        } else if (obj->IsProp()) {
            auto* prop = dynamic_cast<HSTProp*>(obj);
            if (!prop) continue;
            // A copy: each stop takes its name off the list.
            const std::vector<num::HashedName> playing = prop->GetPlayingFX();
            for (const num::HashedName& name : playing) prop->StopFX(name.GetName());
            prop->ClearInteraction();
        }
    }
}

} // namespace

void HSTCutsceneExclusiveMode::Enter()
{
    started_ = false;
    HSTCutsceneManager* manager = level_->GetCutsceneManager();
    if (!manager) {
        SetDone(true);
        return;
    }
    CutsceneResetEffects();
    CutsceneClearObjects(*level_);
    HSTGameUI* hud = level_->GetGameUI();
    if (hud) hud->ClearAutoForm();
    started_ = manager->OnEvent(level_, cutscene_);
    if (!started_) {
        SetDone(true);
        return;
    }
    std::vector<HSTProp*> props;
    level_->FindPropsHiddenInCutscenes(props);
    const bool hide = manager->ShouldHideProps();
    for (HSTProp* prop : props) prop->SetVisible(!hide);
    if (fadeIn_) {
        fading_ = true;
        fadeTimer_.duration = fadeTimer_.remaining = kFadeSeconds;
    }
    level_->ResumeObjects();
    if (hud) hud->ShowPauseButton(false);
}

void HSTCutsceneExclusiveMode::Tick(float& dt)
{
    if (fading_) {
        fadeTimer_.Tick(dt);
        if (fadeTimer_.remaining < 0.0f) fading_ = false;
    }
    SetDone(!level_->IsInCutscene());
}

void HSTCutsceneExclusiveMode::RenderOverlay(const math::Vec2&, float)
{
    if (fading_) DrawScreenQuad(GetFadeColour());
}

void HSTCutsceneExclusiveMode::Exit()
{
    level_->SetTipArrowTarget(std::string());
    if (!started_) return;
    if (HSTGameUI* hud = level_->GetGameUI()) {
        if (hud->HasWideHudPanel()) hud->SetVisible(true);
        hud->ShowPauseButton(true);
    }
    HSTCutsceneManager* manager = level_->GetCutsceneManager();
    if (manager && manager->ShouldResetActors()) level_->ResetActors(true);
    // What the cutscene left queued on an actor ends here; its logics run their end-of-cutscene sets.
    const HSTObjList& objects = level_->GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        if (objects.At(i)->IsActor()) objects.At(i)->Halt();
    }
    CutsceneResetEffects();
}

} // namespace hst
