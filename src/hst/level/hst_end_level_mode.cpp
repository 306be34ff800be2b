#include "hst/level/hst_end_level_mode.h"

#include "app/game_application.h"
#include "app/game_rms.h"

#include "core/log.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

void HSTEndLevelMode::Enter()
{
    dimTimer_.duration = dimTimer_.remaining = kDimSeconds;
    // The last payment's coins may still wait in the queue: they count before the goal test.
    if (HSTController* controller = level_->GetController()) controller->PayQueuedCoins();
    won_ = level_->HasReachedFirstStarGoal();
    if (HSTGameUI* hud = level_->GetGameUI()) hud->ShowPauseButton(false);
}

void HSTEndLevelMode::Tick(float& dt)
{
    // The level ticks the effects with the time this mode leaves it; once the world stands
    // still they run here.
    if (dimTimer_.remaining < 0.0f) {
        vfx::VFXSystem::Instance().Tick(dt);
        dt = 0.0f;
        return;
    }
    dimTimer_.Tick(dt);
    const auto alpha = static_cast<uint32_t>(dimTimer_.GetProgress() * kDimFraction * 255.0f);
    level_->SetSceneColor(alpha << 24);
    if (dimTimer_.remaining >= 0.0f) return;
    if (HSTController* controller = level_->GetController()) controller->AwardStarCash(won_);
    if (HSTGameUI* hud = level_->GetGameUI()) {
        HSTLevel* level = level_;
        hud->ShowEndLevelUI({level, [level](int32_t, ui::UIWidget*) { level->RequestRestart(); }},
                            {this, [this](int32_t, ui::UIWidget*) { SetDone(true); }});
    }
    level_->SaveLevelFlags();
    SaveGame();
}

void HSTEndLevelMode::SaveGame()
{
    GameApp* application = GameApp::GetInstance();
    GameRMS* store = application ? application->GetGameRMS() : nullptr;
    if (store && !store->Save()) LOG_MSG(MSG_ERROR) << "The result of " << level_->GetStageName() << " could not be saved yet";
}

} // namespace hst
