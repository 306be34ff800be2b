// The mini-games that every service of the salon is played as: created by name from the
// mini-game table, held and ticked by the level while active, shown in their own popup over the
// paused level. The base owns the run state every game shares (start delay, countdown, hearts,
// skip and auto-close, the closing hearts effect), a cursor, one particle effect and one sound,
// and hands the result to the level's controller. The concrete games register their types with
// the factory and override the pointer, drawing, set-up and UI hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

namespace hst {
class HSTActor;
class HSTLevel;
} // namespace hst

namespace part2d {
class Part2D;
}

namespace ui {
class UIWidget;
}

class ZELMinigamePopup;

class ZELMinigame {
public:
    using Factory = num::MetaFactory0<ZELMinigame>;

    ZELMinigame();
    virtual ~ZELMinigame();
    ZELMinigame(const ZELMinigame&) = delete;
    ZELMinigame& operator=(const ZELMinigame&) = delete;

    // The record of the name (with its difficulty suffix) made by its Type's creator, its popup
    // loaded and hidden; null, logged as bad data, for an empty name, a name the table lacks,
    // an empty Type or a Type nobody registered.
    static ZELMinigame* Create(const std::string& name, hst::HSTLevel* level);
    // The types; the built games are registered on first use.
    static Factory::Registry& GetFactory();
    // An empty name or a null creator is ignored; a registered name takes the new creator.
    static void RegisterType(std::string_view type, Factory::Creator creator);
    // Tests only: the built games alone again, as on first use.
    static void ResetTypesForTests();

    // Run state, timer, award and closing.
    virtual void Tick(float dt);
    // Draws the play area into the control widget's rectangle (screen fractions); every game
    // draws its own.
    virtual void Render(const math::Vec2&, const math::Vec2&) {}
    // True when the game was started; false finishes the service at once.
    virtual bool Start();
    // Ends the game (no award of its own) and stamps the last service.
    virtual void Finish();

    // Pointer input from the control widget; each answers whether it used the event.
    virtual bool OnPointerDown(const math::Vec2&) { return false; }
    virtual bool OnPointerPick(const math::Vec2&) { return false; }
    virtual bool OnPointerUp(const math::Vec2&) { return false; }
    virtual bool OnPointerEvent8(const math::Vec2&) { return false; }
    virtual bool OnPointerDrag(const math::Vec2&, const math::Vec2&) { return false; }

    // Runs when the popup hides while open: stops the effect and the sound.
    virtual void Restart();
    virtual std::string GetGoalTextKey() const;

    // The popup: alive while its panel is shown, or while the game runs.
    bool IsActive() const;
    bool IsTipOpen() const;
    ui::UIWidget* GetPanel() const;
    ui::UIWidget* GetPlayArea() const;
    ZELMinigamePopup* GetPopup() const { return popup_.get(); }

    // The name without a difficulty suffix ("_easy", "_med", "_hard" in any case).
    std::string GetBaseName() const;
    static std::string BaseNameOf(const std::string& name);
    static int32_t ParamInt(const num::NamedValue& value, int32_t min, int32_t max);
    static float ParamPercent(const num::NamedValue& value, float min, float max);
    // One picture for a button in every state (a flask, a nail: no hover look of their own).
    static void SetAllImages(ui::UIWidget* widget, const std::string& image);

    bool IsStarted() const { return started_; }
    // Started, and its popup still on its way in: its panel neither stands nor plays yet.
    bool IsComingIn() const;
    bool IsFinished() const { return finished_; }
    bool IsPlaying() const { return playing_; }
    bool IsTimed() const { return timed_; }
    bool CanSkip() const { return canSkip_; }
    bool AutoCloses() const { return autoClose_; }
    bool PausesLevel() const { return pauseLevel_; }
    bool IsSkipped() const { return skipped_; }
    bool IsAwarded() const { return awarded_; }
    bool IsTimerRunning() const { return timerRunning_; }
    int32_t GetHearts() const { return hearts_; }
    void SetHearts(int32_t hearts) { hearts_ = hearts; }
    int32_t GetRewardScore() const { return rewardScore_; }
    const math::Counter& GetTimer() const { return timer_; }
    const math::Counter& GetStartDelay() const { return startDelay_; }
    const math::Counter& GetCloseDelay() const { return closeDelay_; }
    const std::string& GetCursorName() const { return cursorName_; }
    const ui::UISprite& GetCursorSprite() const { return cursor_; }
    const math::Vec2& GetCursorOffset() const { return cursorOffset_; }
    part2d::Part2D* GetEffect() const { return effect_; }
    uint32_t GetSound() const { return sound_; }

    const std::string& GetName() const { return name_; }
    const std::string& GetType() const { return type_; }
    const std::string& GetBasePanelName() const { return basePanel_; }
    const std::string& GetGamePanelName() const { return gamePanel_; }
    hst::HSTLevel* GetLevel() const { return level_; }
    hst::HSTActor* GetCustomer() const { return customer_; }
    void SetCustomer(hst::HSTActor* actor) { customer_ = actor; }

    // Skip request ("btn_skip"); the close button finishes the game.
    virtual void OnSkip();
    virtual void OnClose();

    void SetCursor(int32_t frame);
    void RenderCursor();
    // The game's own effects over the interface (its hearts and their breaks): the only ones
    // drawn over its popup, which covers the salon's.
    void KeepOverlayEffect(vfx::SFXHandle handle);
    void RenderOverlayEffects(const math::Vec2& offset, float zoom);
    const std::vector<vfx::SFXHandle>& GetOverlayEffects() const { return overlayEffects_; }
    void StartEffect(const math::Vec2& position, float time);
    void TickEffect(float dt);
    void RenderEffect();
    void StopEffect();
    void PlaySound();
    void StopSound();

protected:
    virtual bool ShowPanel();
    virtual ZELMinigamePopup* CreatePopup();
    virtual void Reset();
    virtual bool OnInitGame(const num::NamedValueList& params);
    virtual bool SetupUI();
    virtual void AwardScore(int32_t hearts);

    bool LoadDifficultyParams();
    // The panel widget of that name, or null.
    ui::UIWidget* FindWidget(const std::string& name) const;
    // The play area's top-left corner on the screen: the origin of play-area positions.
    math::Vec2 GetPlayAreaOrigin() const;
    // The named widget's rectangle in play-area positions; false, logged, without the widget.
    bool FindAreaRect(math::Vec4& rect, const std::string& name) const;
    // The panel widget the game cannot do without; null, logged, when the panel lacks it.
    ui::UIWidget* RequireWidget(const std::string& name) const;
    // Shows the customer's hair picture in the widget: its own proportions in the designed
    // area, centred where the area was, tinted in her hair colour through her hair shader.
    void DressHairWidget(ui::UIWidget* hair, const std::string& image, int32_t width, int32_t height) const;

    std::string name_;
    std::string type_;
    std::string basePanel_;
    std::string gamePanel_;
    hst::HSTActor* customer_ = nullptr;
    hst::HSTLevel* level_ = nullptr;
    std::unique_ptr<ZELMinigamePopup> popup_;
    vfx::SFXHandle heartsEffect_;
    std::vector<vfx::SFXHandle> overlayEffects_;
    math::Counter timer_;
    math::Counter startDelay_;
    math::Counter closeDelay_;
    std::string cursorName_;
    ui::UISprite cursor_;
    math::Vec2 cursorOffset_{0.0f, 0.0f};
    part2d::Part2D* effect_ = nullptr;
    math::Vec2 effectPosition_{0.0f, 0.0f};
    math::Counter effectEmit_;
    uint32_t sound_ = 0;
    int32_t hearts_ = 0;
    int32_t rewardScore_ = 0;
    bool timed_ = false;
    bool canSkip_ = false;
    bool autoClose_ = false;
    bool pauseLevel_ = false;
    bool playing_ = false;
    bool tipShown_ = false;
    // Seconds the tutorial tip has waited for the popup to come to rest.
    float tipWait_ = 0.0f;
    bool timerRunning_ = false;
    bool started_ = false;
    bool skipped_ = false;
    bool awarded_ = false;
    bool finished_ = false;

private:
    void ReleaseEffect();
    // The customer's delivery held for this game counts when won; a skip or a loss ends the run.
    void SettleDelivery(bool won) const;
    // The customer's face for the result: the one shown when her order came in was happy
    // whatever the game then earned.
    void ShowResultFace(int32_t hearts) const;
    static const char* ResultFace(int32_t hearts);
    // The tip raised for the game stands in the middle of the popup: placed for the salon, it
    // stood right of the popup's middle, over part of the game.
    void CentreTipOnPopup();
};
