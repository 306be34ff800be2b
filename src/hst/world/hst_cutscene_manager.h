// The level's manager of in-level cutscenes: it keeps the current stage's triggers, starts a
// cutscene when the level raises a trigger event, owns the running player, forwards clicks,
// line endings and dialog controls to it, and moves the camera towards the player's focus row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/data/hst_cutscene_tables.h"

namespace hst {

class HSTActor;
class HSTCutscene;
class HSTLevel;

class HSTCutsceneManager {
public:
    // The camera scale is the screen width over this many pixels.
    static constexpr float kCameraWidthPixels = 2048.0f;
    // The share of the distance to the focus the camera covers per second.
    static constexpr float kCameraFollowRate = 1.2f;

    HSTCutsceneManager();
    virtual ~HSTCutsceneManager();
    HSTCutsceneManager(const HSTCutsceneManager&) = delete;
    HSTCutsceneManager& operator=(const HSTCutsceneManager&) = delete;

    virtual void Tick(float frameTime);
    virtual void Render(const math::Vec2& cameraOffset, float scale);
    // A trigger event of the level; true when a trigger fired.
    virtual bool OnEvent(HSTLevel* level, const std::string& eventName);
    // Binds the manager to the level and takes the triggers of its stage, the table read again.
    virtual void LoadTriggers(HSTLevel* level);
    // An actor finished its line of the running cutscene, or went away.
    virtual void OnEndCSLine(HSTActor* actor);
    virtual void OnClick(const math::Vec2& point);
    virtual void AdvanceDialogs();
    virtual void ShowContinue(bool show);
    // The actors still busy with the current line; false, the list untouched, when no
    // cutscene runs.
    virtual bool GetCutsceneActors(std::vector<HSTActor*>& out);
    virtual bool ShouldResetActors();
    virtual bool ShouldHideProps();
    // Starts the named cutscene; true when it runs (onlyReset: only prepares and answers true).
    virtual bool StartCutscene(HSTLevel* level, const num::HashedName& line, bool onlyReset);
    // Start (level, name) as the level's services call it.
    bool Start(HSTLevel* level, const std::string& name) { return StartCutscene(level, num::HashedName(name), false); }

    // Whether a player exists, from StartCutscene until the manager deletes it.
    bool IsInCutscene() const { return inCutscene_; }
    // Whether the last cutscene that finished was skipped.
    bool WasLastSkipped() const { return lastSkipped_; }
    void SetLastSkipped(bool skipped) { lastSkipped_ = skipped; }
    HSTLevel* GetLevel() const { return level_; }
    HSTCutscene* GetPlayer() const { return player_.get(); }
    // The trigger that started the running or the last cutscene; null when none.
    const HSTCutsceneTriggerInfo* GetCurrentTrigger() const { return currentTrigger_.get(); }
    // The stage's triggers that have not fired yet, in table order.
    const std::vector<HSTCutsceneTriggerInfo>& GetTriggers() const { return triggers_; }
    // Tile column and row the camera follows.
    const math::Vec2& GetFocus() const { return focus_; }
    float GetCameraPosition() const { return cameraPosition_; }
    float GetCameraScale() const { return cameraScale_; }
    float GetCameraMinimum() const { return cameraMinimum_; }

protected:
    // Replaces the player (null: none) and keeps the in-cutscene flag with it.
    void SetPlayer(std::unique_ptr<HSTCutscene> player);
    void FollowFocus(float frameTime);
    void DrawDebugText() const;

    HSTLevel* level_ = nullptr;
    bool lastSkipped_ = false;
    std::unique_ptr<HSTCutscene> player_;
    // Set exactly while player_ exists; a derived manager may run cutscenes of its own.
    bool inCutscene_ = false;
    // Copies: the table is read again at every stage, which would free the records.
    std::vector<HSTCutsceneTriggerInfo> triggers_;
    std::unique_ptr<HSTCutsceneTriggerInfo> currentTrigger_;
    float cameraPosition_ = 0.0f;
    float cameraScale_ = 0.0f;
    float cameraMinimum_ = 0.0f;
    math::Vec2 focus_;
};

} // namespace hst
