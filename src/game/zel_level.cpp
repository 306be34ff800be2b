/*
 * Adds a minigame, a timed pause of patience loss and a use count per prop to the framework's
 * level. Each Tick runs the base level first, then an active minigame, then the patience
 * countdown, which waits while a minigame is active or the level is paused.
 */
#include "game/zel_level.h"

#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "game/zel_minigame.h"
#include "hst/hst_prop.h"
#include "scene/vfx/vfx_system.h"

float g_LastServiceTime = 0.0f;

ZELLevel::ZELLevel() = default;

ZELLevel::~ZELLevel()
{
    // Dropped first, while the level it was created with is still whole.
    minigame_.reset();
}

bool ZELLevel::IsMinigameActive() const
{
    return minigame_ && minigame_->IsActive();
}

bool ZELLevel::StartMinigame(const std::string& name, hst::HSTActor* actor)
{
    // The old minigame is finished and destroyed before the new one is created, so when Create
    // returns null none is left.
    if (minigame_) {
        if (minigame_->IsActive()) minigame_->Finish();
        minigame_.reset();
    }
    minigame_.reset(ZELMinigame::Create(name, this));
    if (minigame_) minigame_->SetCustomer(actor);
    return minigame_ != nullptr;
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
        // Clearing the flag here makes the check below return, so neither the log line nor the
        // effect follows.
        patiencePause_.remaining = patiencePause_.duration;
        patiencePaused_ = false;
    }
    if (!patiencePaused_ || IsMinigameActive() || IsPaused()) return;
    patiencePause_.Tick(frameTime);
    // A remainder of exactly 0 still counts as paused.
    if (patiencePause_.remaining >= 0.0f) return;
    LOG_MSG(MSG_COMMENT) << "Patience loss resumed.";
    patiencePaused_ = false;
    std::vector<hst::HSTProp*> machines;
    FindPropsByText("coffee_machine", machines, false, true);
    if (machines.empty()) return;
    vfx::VFXSystem::Instance().Play("fx_coffeedown", 1.0f, machines.front()->GetPosition(), -1.0f, false);
}

void ZELLevel::PausePatience(float seconds)
{
    // A new call replaces the time left and does not add to it.
    patiencePaused_ = true;
    patiencePause_.duration = seconds;
    patiencePause_.remaining = seconds;
    LOG_MSG(MSG_BADDATA) << "Patience paused for " << num::FormatString("%f", static_cast<double>(seconds)) << " sec.";
}

int32_t& ZELLevel::AddPropUse(hst::HSTProp* prop)
{
    // A new prop starts at 0, so its first use gives 1.
    int32_t& count = propUses_[prop];
    ++count;
    return count;
}
