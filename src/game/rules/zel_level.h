// The salon's level: its own sequence of modes (cutscenes framed by camera fades, the upgrade
// shop, play, the upgrade progress screen, the end screen), the mini-game played for a customer,
// the patience pause that the coffee machine grants, a use count per prop for the upgrade
// progression, the last stage's music and two developer keys.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "hst/level/hst_cutscene_exclusive_mode.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_play_mode.h"

namespace hst {
class HSTActor;
class HSTProp;
}
class ZELMinigame;

// Level seconds of the last finished service or mini-game; moved on while the level is paused,
// so that a pause does not count against the combo window.
extern float g_LastServiceTime;

class ZELLevel : public hst::HSTLevel {
public:
    // The stage whose level plays the chapter theme instead of its region's music.
    static constexpr int32_t kChapterThemeStage = 60;
    static constexpr const char* kChapterTheme = "theme_ingame_chapter01";
    static constexpr const char* kCoffeeMachine = "coffee_machine";
    static constexpr const char* kCoffeeDownEffect = "fx_coffeedown";
    static constexpr int32_t kCheatUses = 5;
    static constexpr int32_t kKeyCheatUses = 'U';
    static constexpr int32_t kKeyCheatCoffee = 'I';
    // Room kept over the salon for the order bubbles of the back row (a bubble with its row of
    // hearts stands about 80 pixels over a client's head; the mouse's, over its hole in the top
    // wall, higher still), and beside it for the half of a wide bubble that may pass a chair at
    // the side, in pixels.
    static constexpr float kBubbleHeadroomPixels = 120.0f;
    static constexpr float kBubbleSideRoomPixels = 40.0f;

    ZELLevel();
    // The held mini-game goes without being finished.
    ~ZELLevel() override;

    // The stamp of the last service moves with a paused level; a running pause counts down
    // after the framework's tick.
    void Tick(float frameTime) override;
    // The framework's drawing of the salon; while a mini-game runs, the items still flying to or
    // from the inventory go with it, under the game's popup.
    void Render(const math::Vec2& offset, float scale) override;
    using hst::HSTLevel::Render;
    // While a mini-game runs it owns the layer over the interface: only the effects of a paused
    // level show there.
    void RenderOverlay(const math::Vec2& offset, float scale) override;
    // The game's mode sequence; the shop only from the second stage on.
    void BuildModes() override;
    // Cutscenes show the salon as the day does: the view fitted to the window, at every size.
    bool GetCutsceneFrame(math::Vec2& offset, float& scale) const override;
    // The width of the HUD's side panel: the salon is fitted right of it, and cards centre there.
    float GetPlayAreaLeft() const override;
    // The day's view; a cutscene camera that stood at the view before moves to it.
    void SetView(const math::Vec2& offset, float scale) override;
    // The framework's keys, then the two cheat keys in play.
    void OnKeyDown(int32_t key, const math::Vec2& position) override;
    // A press on a mini-game's open tip closes it even while the game's popup still slides in
    // and its play area, which takes such presses once it stands, is not under the tip yet.
    void OnMousePress(int32_t button, const math::Vec2& position) override;
    // The release of a drag a mini-game took ends in the game, also once the game closed under
    // the held button; the salon never sees it.
    void OnMouseRelease(int32_t button, const math::Vec2& position) override;
    // A mini-game's popup still coming in is not yet the player's: she clicked the salon she saw
    // under it, and her press reaches it as any other (the game only takes presses once it stands).
    bool IsPointerOverInterface(const math::Vec2& position) const override;
    // A restart also ends a running patience pause.
    void RequestRestart() override;
    // The game always goes back to its map.
    void GoToMapWithFade() override;
    // The framework's load; the last main stage takes the chapter theme.
    bool SetStage(const std::string& name) override;
    // What the salon shows, in world units: its tile grid and the pictures of its props (also
    // those held back for now), raised by room for the order bubbles over the back row. False
    // for a level without tiles.
    bool GetContentBounds(math::Vec2& outMin, math::Vec2& outMax);

    // Finishes a held mini-game that still runs (no award) and drops it, then makes the one of
    // the name for the served actor. Whether the level now holds one.
    bool StartMinigame(const std::string& name, hst::HSTActor* actor);
    // The mini-game last started; kept after it finished until the next start.
    ZELMinigame* GetMinigame() const { return minigame_.get(); }
    // While a mini-game runs only its own tip shows: a salon tip raised under it would replace
    // the game's tip before it was read. The salon's tip is left unseen and comes again the next
    // time it is raised.
    void TriggerTipPopup(const num::HashedName& tip, bool once, hst::HSTObj* target, void* owner,
                         hst::HSTTipPopup::Callback callback, hst::HSTObj* defaultTarget) override;

    // Starts (or restarts) a pause of the groups' patience. Callers clamp the seconds.
    void PausePatience(float seconds);
    bool IsPatiencePaused() const { return patiencePaused_; }
    const math::Counter& GetPatiencePause() const { return patiencePause_; }

    // One use more for the prop (an absent prop enters with 1); the count.
    int32_t& AddPropUse(hst::HSTProp* prop);
    const std::map<hst::HSTProp*, int32_t>& GetPropUses() const { return propUses_; }
    void ClearPropUses() { propUses_.clear(); }

    // One of the actors whose alias list holds the name, picked with rand(); null when none.
    hst::HSTActor* GetRandomActorWithAlias(const std::string& name);

protected:
    // Whether a mini-game holds the level's attention; the countdown stands still meanwhile.
    virtual bool IsMinigameActive() const;

private:
    // The coffee machine's "patience is draining again" effect, at the first machine.
    void PlayCoffeeDownEffect();

    math::Counter patiencePause_{0.0f};
    bool patiencePaused_ = false;
    // The view the game state gives the day; scale 0 until it gives one.
    math::Vec2 dayView_;
    float dayScale_ = 0.0f;
    std::unique_ptr<ZELMinigame> minigame_;
    std::map<hst::HSTProp*, int32_t> propUses_;
};

namespace ui {
class UIWidget;
}

// One second between play and a cutscene: the HUD's panel slides out (or back in) and the camera
// zooms from the level's view to the cutscene's (or back). Skipped at once with a wide HUD panel,
// and when the stage has no cutscene for the trigger (a "LevelEnd" one only counts when the goal
// was reached). The fade before the "EndPropMenuMode" cutscene takes the shop's panel along and
// darkens the picture to black.
class ZELCutsceneFadeMode : public hst::HSTLevelMode {
public:
    static constexpr const char* kName = "cs_zoom";
    static constexpr float kSeconds = 1.0f;
    // The cutscene's camera shows 2048 reference pixels across the screen, unless the level
    // frames its cutscenes itself.
    static constexpr float kCutsceneWidthPixels = 2048.0f;
    // Sliding out stops short of the end; sliding back in arrives early.
    static constexpr float kOutTravel = 0.9f;
    static constexpr float kInSpeed = 1.3f;
    static constexpr const char* kShopPanel = "upgrade_menu";
    static constexpr const char* kHudPanel = "panel";

    ZELCutsceneFadeMode(hst::HSTLevel* level, bool backToPlay, bool levelEnd, const std::string& trigger);

    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    void RenderOverlay(const math::Vec2& offset, float zoom) override;

    bool IsBackToPlay() const { return backToPlay_; }
    bool IsLevelEnd() const { return levelEnd_; }
    const std::string& GetTrigger() const { return trigger_; }
    const math::Counter& GetCountdown() const { return countdown_; }
    ui::UIWidget* GetSlidingPanel() const { return panel_; }
    float GetZoomStart() const { return zoomStart_; }
    float GetZoomEnd() const { return zoomEnd_; }
    // Whether the stage has a cutscene for the trigger that plays now.
    bool HasCutscene() const;

private:
    // The fade before the shop's cutscene: it darkens the picture.
    bool IsShopExit() const { return !backToPlay_ && !levelEnd_; }
    void Skip();

    int32_t triggerHash_;
    std::string trigger_;
    math::Counter countdown_{kSeconds};
    bool backToPlay_;
    bool levelEnd_;
    ui::UIWidget* panel_ = nullptr;
    bool panelIsShop_ = false;
    math::Vec2 panelStart_;
    math::Vec2 panelEnd_;
    math::Vec2 viewStart_;
    math::Vec2 viewEnd_;
    float zoomStart_ = 1.0f;
    float zoomEnd_ = 1.0f;
};

// A cutscene that runs alone, as the framework plays it.
class ZELCutsceneMode : public hst::HSTCutsceneExclusiveMode {
public:
    ZELCutsceneMode(hst::HSTLevel* level, const std::string& trigger, bool fadeInFromBlack)
        : HSTCutsceneExclusiveMode(level, trigger, fadeInFromBlack)
    {
    }
};

// Play: every prop starts over and the staff stand at their places before the framework's play.
class ZELPlayMode : public hst::HSTPlayMode {
public:
    using HSTPlayMode::HSTPlayMode;
    void Enter() override;

protected:
    // After closing time the day's event is settled only once no client can add to it.
    int32_t CountWaitingGroups() const override;
};
