// The level's manager of in-level cutscenes: it starts them on the level's trigger events, runs
// the player and moves the camera. The framework's manager has no player yet: it runs no
// cutscene, and every operation but the last-skipped flag does nothing.
#pragma once

#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

class HSTActor;
class HSTLevel;

class HSTCutsceneManager {
public:
    HSTCutsceneManager() = default;
    virtual ~HSTCutsceneManager() = default;
    HSTCutsceneManager(const HSTCutsceneManager&) = delete;
    HSTCutsceneManager& operator=(const HSTCutsceneManager&) = delete;

    virtual void Tick(float frameTime) {}
    virtual void Render(const math::Vec2& cameraOffset, float scale) {}
    // A trigger event of the level; true when it started a cutscene.
    virtual bool OnEvent(HSTLevel* level, const std::string& eventName);
    // Binds the manager to the level and takes the triggers of its stage.
    virtual void LoadTriggers(HSTLevel* level) { level_ = level; }
    // An actor finished its line of the running cutscene.
    virtual void OnEndCSLine(HSTActor* actor) {}
    virtual void OnClick(const math::Vec2& point) {}
    virtual void AdvanceDialogs() {}
    virtual void ShowContinue(bool show) {}
    // The actors still busy with the current line; false when no cutscene runs.
    virtual bool GetCutsceneActors(std::vector<HSTActor*>& out);
    virtual bool ShouldResetActors() { return false; }
    virtual bool ShouldHideProps() { return false; }
    // Starts the named cutscene; true when it runs (onlyReset: only prepares and answers true).
    virtual bool StartCutscene(HSTLevel* level, const num::HashedName& line, bool onlyReset);
    // Start (level, name) as the level's services call it.
    bool Start(HSTLevel* level, const std::string& name) { return StartCutscene(level, num::HashedName(name), false); }

    bool IsInCutscene() const { return inCutscene_; }
    // Whether the last cutscene that finished was skipped.
    bool WasLastSkipped() const { return lastSkipped_; }
    void SetLastSkipped(bool skipped) { lastSkipped_ = skipped; }
    HSTLevel* GetLevel() const { return level_; }

protected:
    HSTLevel* level_ = nullptr;
    bool lastSkipped_ = false;
    bool inCutscene_ = false;
};

} // namespace hst
