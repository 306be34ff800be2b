// The map screen: the game-flow state that owns the world map and its overlay. It ticks and
// draws the map, hands it the input, and on every entry refreshes the map from the profile,
// shows the overlay and saves the game.
#pragma once

#include <cstdint>
#include <memory>

#include "gameflow/ui_state.h"

namespace gameflow {
class Achievements;
}

namespace hst {

class HSTMap;
class HSTMapUI;

class HSTMapState : public gameflow::UIState {
public:
    static constexpr const char* kPanelFile = "ui/map.ui";
    // The overlay's linked button the keys reach after the last open day.
    static constexpr const char* kKeysAfterDays = "btn_trophy";

    explicit HSTMapState(camera::FbCamera* camera = nullptr);
    // Deletes the map and the overlay before the UI state.
    ~HSTMapState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    // While a transition covers the screen the map keeps running.
    bool TransitionUpdate(float dt) override;
    bool RenderBelowUI() override;

    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyHeld(const input::KeyState& key) override;

    // The map, made through the configuration on first use and published as the current map.
    HSTMap* GetMap();
    HSTMap* FindMap() const { return map_.get(); }
    HSTMapUI* GetOverlay() const { return overlay_.get(); }
    bool NeedsSetup() const { return needsSetup_; }
    int32_t GetEntries() const { return entries_; }

    // The map state registered under the configuration's name, or null.
    static HSTMapState* Find();
    // The application's achievement system, or null.
    virtual gameflow::Achievements* GetAchievementSystem() const;

protected:
    // The first entry's set-up: the map, the panel file and the overlay.
    virtual void SetupScreen();
    // Runs the achievement system's timers and popups.
    virtual void TickAchievements(float dt);
    // Writes the save file through the application's save store, when there is one.
    virtual void SaveGame();

private:
    HSTMap* CreateMap();
    // The keys' widgets over the open days; the keys come back to the day the figure stands on
    // when the map is entered and when a screen over it closes.
    void UpdateDayKeys();

    std::unique_ptr<HSTMap> map_;
    std::unique_ptr<HSTMapUI> overlay_;
    bool needsSetup_ = true;
    int32_t entries_ = 0;
    bool keysToDay_ = true;
};

} // namespace hst
