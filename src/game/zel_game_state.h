// The game state "game": it owns the running level and hosts it. It sets the stage the current
// profile visited last (else the stage of Index 1), hands the level the frame time, the input
// and the drawing at view (0, 0) and scale 1, passes focus changes on as suspend and resume,
// and goes back to the main menu once the level's modes have finished and no map state exists
// to take over (a stage that does not load goes back to the map when there is one). Without a current profile the level plays at normal difficulty and nothing is
// recorded.
#pragma once

#include <memory>
#include <string>

#include "gameflow/ui_state.h"

namespace hst {
class HSTLevel;
} // namespace hst

class ZELGameState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "game";
    static constexpr const char* kReturnState = "menu";
    static constexpr const char* kTransition = "fade";
    static constexpr int32_t kFirstStageIndex = 1;

    explicit ZELGameState(camera::FbCamera* camera);
    ~ZELGameState() override;

    // The stage named by the current profile's last visited level, else the stage of Index 1;
    // empty when neither exists.
    static std::string PickStage();

    // A stage to load on the next visit in place of the profile's; taken once.
    void SetPendingStage(const std::string& stage) { pendingStage_ = stage; }

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool RenderBelowUI() override;
    bool RenderAboveUI() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnKeyDown(const input::KeyState& key) override;

    hst::HSTLevel* GetLevel() const { return level_.get(); }
    // A left click at a screen point, pressed and released, as the level takes it.
    void ClickAt(const math::Vec2& screenPoint);

private:

    std::unique_ptr<hst::HSTLevel> level_;
    std::string pendingStage_;
    bool leaving_ = false;
    bool stageLoaded_ = false;
    // The staff are placed once per stage, in the first frame of play.
    math::Vec2 pointer_;
};
