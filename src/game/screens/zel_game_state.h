// The game state "game": it owns the running level and hosts it. Each visit sets the level up
// afresh on the stage asked for (or the current profile's), hands it the frame time, the input
// and the drawing, with the salon fitted whole into the window beside the HUD's side panel (the
// application's play area when there is no salon to fit), draws a loading overlay while the stage
// loads, and offers developer keys that work only with cheats on.
#pragma once

#include <memory>
#include <string>

#include "gameflow/ui_state.h"
#include "ui/ui_sprite.h"

class ZELLevel;

class ZELGameState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "game";
    static constexpr const char* kMenuState = "menu";
    static constexpr const char* kMapState = "map";
    static constexpr const char* kTransition = "fade";
    static constexpr uint32_t kExitRelease = 0xF1F;
    // Developer keys.
    static constexpr int32_t kKeyReload = 116;   // F5
    static constexpr int32_t kKeyMinigame = 119; // F8
    static constexpr int32_t kKeyViewer = 120;   // F9
    static constexpr int32_t kKeyOverlay = 123;  // F12
    static constexpr float kOverlayLongPress = 5.0f;
    // The loading overlay is drawn at most this often, in seconds.
    static constexpr float kOverlayFrame = 0.033333335f;

    explicit ZELGameState(camera::FbCamera* camera);
    ~ZELGameState() override;

    // The one game state while it exists; null otherwise.
    static ZELGameState* GetInstance();
    // The level's loading progress, forwarded to the one game state.
    static void OnLoadProgress(float progress);

    // A stage to load on the next set-up in place of the profile's; taken once.
    void SetPendingStage(const std::string& stage) { pendingStage_ = stage; }
    const std::string& GetPendingStage() const { return pendingStage_; }
    // A mini-game record to start on the actor "customer" once the next stage set up is in play
    // (the cheat panel's "Minigames" page); dropped when that stage does not load.
    void SetPendingMinigame(const std::string& name) { pendingMinigame_ = name; }
    const std::string& GetPendingMinigame() const { return pendingMinigame_; }

    void Setup() override;
    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool Render() override;
    bool RenderBelowUI() override;
    bool RenderAboveUI() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseDoublePress(const input::GestureEvent& button, const math::Vec2& pressPosition) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseClick(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseLeave(const input::MouseState& state) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyHeld(const input::KeyState& key) override;

    ZELLevel* GetLevel() const { return level_.get(); }
    float GetLoadProgress() const { return loadProgress_; }
    // A left click at a screen point, pressed and released, as the level takes it.
    void ClickAt(const math::Vec2& screenPoint);

    // Margin kept between the salon and the window's edges, in pixels.
    static constexpr float kFitMarginPixels = 8.0f;
    struct View {
        math::Vec2 offset{0.0f, 0.0f};
        float scale = 1.0f;
    };
    // The view that shows the world box whole inside the screen box (both in screen units),
    // as large as it fits with its shape kept, centred. A box without area gives none (false).
    static bool FitWorldBox(const math::Vec2& worldMin, const math::Vec2& worldMax, const math::Vec2& areaMin,
                            const math::Vec2& areaMax, View& out);
    // Where the level is drawn: fitted beside the HUD once a stage is up, else the
    // application's play area.
    math::Vec2 GetViewOffset() const;
    float GetViewScale() const;

    // The mini-game table's position the next F8 press picks, stepping the counter (Ctrl holds
    // it once it has started); -1 for an empty table.
    static int32_t NextMinigameIndex(int32_t tableSize, bool ctrl);
    static void ResetMinigameCycle();

private:
    void DrawLoadingOverlay();
    // The icon, the time bar and the percentage, inside an open scene.
    void DrawLoadingFrame();
    void OnDeveloperKey(int32_t key);
    // Starts the record on the level's actor "customer", as F8 does; false when it fails.
    bool StartMinigameOnCustomer(const std::string& name);
    // Fits the loaded salon into the window beside the HUD's side panel.
    void FitLevelToScreen();

    std::unique_ptr<ZELLevel> level_;
    std::string pendingStage_;
    std::string pendingMinigame_;
    float loadProgress_ = 0.0f;
    ui::UISprite loadingIcon_;
    ui::UISprite timerFull_;
    ui::UISprite timerEmpty_;
    bool leaving_ = false;
    // Where a visit that has nothing to play goes instead.
    std::string leaveFor_;
    math::Vec2 pointer_;
    bool fitted_ = false;
    View fittedView_;
};
