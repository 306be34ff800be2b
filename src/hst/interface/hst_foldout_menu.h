// The menus that slide in from the screen's left edge: the pause menu of a running level and
// the options menu of the main menu. A column of buttons slides in first; the pages (settings,
// customers, who's who, other games) live left of it in the panel and slide or cross-fade in
// beside it. Each page is an HSTSubpanel owned by its holder widget.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "hst/interface/hst_popup.h"

namespace hst {

class HSTSubpanel;

// The parts both menus share: holders, the buttons column and the page switch.
class HSTFoldoutMenu : public HSTPopup {
public:
    static constexpr float kSwitchSeconds = 0.3f;
    static constexpr const char* kButtonsHolder = "buttons_holder";
    static constexpr const char* kFadeShader = "variable_alpha";
    static constexpr const char* kFadeParameter = "alpha_mul";

    using HSTPopup::HSTPopup;
    ~HSTFoldoutMenu() override;

    void Update(float frameTime) override;
    void Show() override;
    void Hide() override;

    // Switches to the page of the holder (null: back to the buttons only). Ignored while a
    // switch runs or when the holder is already the current one.
    void SwitchTo(ui::UIWidget* holder);
    // Slides the whole menu out and hides it.
    void OnClose(int32_t event, ui::UIWidget* widget);

    // The page a holder owns; null for none or a holder without one.
    static HSTSubpanel* GetSubpanel(const ui::UIWidget* holder);

    bool IsSubpanelOpen() const { return subpanelOpen_; }
    bool IsSwitching() const { return !switchTimer_.IsExpired(); }
    bool IsCollapsing() const { return collapsing_; }
    ui::UIWidget* GetCurrentHolder() const { return Live(current_); }
    // The root's x while all is hidden, with the buttons showing, and with a page showing.
    float GetHiddenX() const { return -(buttonsX_ + buttonsWidth_); }
    float GetButtonsX() const { return -buttonsX_; }

protected:
    // Creates the page for a holder of the name; null leaves the holder empty.
    virtual HSTSubpanel* CreateSubpanel(const std::string& holderName, ui::UIWidget* holder) = 0;
    // Binds the menu's buttons; run on every Show after the holders are ready.
    virtual void BindButtons() = 0;
    // The holder names of this menu, in panel order.
    virtual const char* const* HolderNames(int32_t& count) const = 0;

    ui::UIWidget* Holder(const char* name) const;
    // The widget while the panel is still held.
    ui::UIWidget* Live(ui::UIWidget* widget) const;
    void StartSwitchTimer() { switchTimer_ = math::Counter(kSwitchSeconds); }

private:
    void SetFade(ui::UIWidget* holder, float alpha) const;
    // Ends a running page switch where it stands: the outgoing page is hidden, and neither page
    // keeps its fade (a page left faded would stay see-through, or invisible and still taking
    // the clicks, the next time it shows).
    void SettleSwitch();
    void PlaceRoot(float x) const;
    void FinishSwitch();

    float buttonsX_ = 0.0f;
    float buttonsWidth_ = 0.0f;
    bool hasButtons_ = false;
    bool subpanelOpen_ = false;
    bool opening_ = false;
    bool started_ = false;
    bool collapsing_ = false;
    float switchStartX_ = 0.0f;
    ui::UIWidget* outgoing_ = nullptr;
    ui::UIWidget* incoming_ = nullptr;
    ui::UIWidget* current_ = nullptr;
    math::Counter switchTimer_;
};

// The pause menu of a running level: it pauses the level and writes "paused" over it.
class HSTFoldoutMenuGame : public HSTFoldoutMenu {
public:
    static constexpr float kRestartSeconds = 0.5f;
    static constexpr const char* kSettingsHolder = "settings_holder";
    static constexpr const char* kCustomersHolder = "customers_holder";
    static constexpr const char* kPausedFont = "BigFont2";

    explicit HSTFoldoutMenuGame(HSTLevel* level) : HSTFoldoutMenu(level, false, true, false) {}

    void Update(float frameTime) override;
    // The "paused" text in the place of the dimming.
    void RenderDim(const math::Vec2& offset, float zoom) override { RenderPaused(offset, zoom); }
    std::string GetPanelName() const override { return "slideoutmenu_game"; }

    virtual void RenderPaused(const math::Vec2& offset, float zoom);
    virtual void OnSettings(int32_t event, ui::UIWidget* widget);
    virtual void OnHowToPlay(int32_t event, ui::UIWidget* widget);
    virtual void OnExit(int32_t event, ui::UIWidget* widget);
    virtual void OnRetry(int32_t event, ui::UIWidget* widget);
    virtual void OnCustomers(int32_t event, ui::UIWidget* widget);
    virtual void OnLikeUs(int32_t event, ui::UIWidget* widget);
    // The answers of the two questions.
    virtual void GoToMap(int32_t event, ui::UIWidget* widget);
    virtual void Restart(int32_t event, ui::UIWidget* widget);

    bool IsRestarting() const { return restarting_; }

protected:
    HSTSubpanel* CreateSubpanel(const std::string& holderName, ui::UIWidget* holder) override;
    void BindButtons() override;
    const char* const* HolderNames(int32_t& count) const override;

private:
    math::Counter restartTimer_;
    bool restarting_ = false;
};

// The options menu of the main menu.
class HSTFoldoutMenuMain : public HSTFoldoutMenu {
public:
    static constexpr const char* kWhoswhoHolder = "whoswho_holder";
    static constexpr const char* kSettingsHolder = "settings_holder";
    static constexpr const char* kOurStoriesHolder = "ourstories_holder";

    HSTFoldoutMenuMain() : HSTFoldoutMenu(nullptr, false, false, true) {}

    std::string GetPanelName() const override { return "slideoutmenu_main"; }

    virtual void OnExit(int32_t event, ui::UIWidget* widget);
    virtual void OnWhosWho(int32_t event, ui::UIWidget* widget);
    virtual void OnSettings(int32_t event, ui::UIWidget* widget);
    virtual void OnCredits(int32_t event, ui::UIWidget* widget);
    virtual void OnOurStories(int32_t event, ui::UIWidget* widget);
    // The answer of the quit question: the application closes its window.
    virtual void Quit(int32_t event, ui::UIWidget* widget);

protected:
    HSTSubpanel* CreateSubpanel(const std::string& holderName, ui::UIWidget* holder) override;
    void BindButtons() override;
    const char* const* HolderNames(int32_t& count) const override;
};

// A yes/no question on the "Yesno" panel whose yes answer calls the delegate.
void AskYesNo(const std::string& textKey, const HSTPopup::Delegate& onYes);

} // namespace hst
