/*
 * Moves one panel sideways to show or hide a column of buttons and the pages beside it, and
 * cross-fades pages through a shader parameter. Show creates missing pages, binds the buttons and
 * starts the first slide. Button handlers call SwitchTo, which records the outgoing and incoming
 * holders and starts a timer; Update turns that timer into a root position and fade values until
 * FinishSwitch settles the state. Closing uses the same timer with collapsing_ set and ends in
 * Hide. The two concrete menus supply holder names, pages and handlers, and ask through AskYesNo
 * before they leave, restart or quit.
 */
#include "hst/interface/hst_foldout_menu.h"

#include "hst/interface/hst_subpanel_pages.h"

#include <cmath>

#include "app/game_application.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/web_autopatcher.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/more_games_url.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_subpanel.h"
#include "hst/interface/hst_subpanel_ourstories.h"
#include "hst/interface/hst_subpanel_settings.h"
#include "hst/level/hst_level.h"
#include "scene/vfx/vfx_system.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr const char* kCreditsState = "credits";
constexpr const char* kFadeTransition = "fade";
constexpr int32_t kPausedTextFlags = 64;
// The like-us page goes through the redirect service under this game id.
constexpr const char* kLikeUsGameId = "zel";

// Handed to the holder together with its page. The data must have been stored as an HSTSubpanel*,
// because a cast back from void* adjusts nothing.
void FoldoutReleaseSubpanel(void* data)
{
    delete static_cast<HSTSubpanel*>(data);
}

// The customers page lists the stage's kinds of customer, so it knows the level.
HSTSubpanel* FoldoutCreateCustomersPage(ui::UIWidget* holder, HSTLevel* level)
{
    auto* page = new HSTSubpanelCustomers(holder);
    page->SetLevel(level);
    return page;
}

HSTSubpanel* FoldoutCreateWhoswhoPage(ui::UIWidget* holder) { return new HSTSubpanelWhoswho(holder); }

// Adapts a member function to a plain function pointer: the handler is a template argument, so the
// delegate has to carry the object alone.
template <class Menu, void (Menu::*Handler)(int32_t, ui::UIWidget*)>
void FoldoutCall(void* object, int32_t event, ui::UIWidget* widget)
{
    (static_cast<Menu*>(object)->*Handler)(event, widget);
}

// OnClose is bound with HSTFoldoutMenu named as Menu, so a derived menu is converted to that base
// before it becomes void*, and FoldoutCall casts back to the same type.
template <class Menu, void (Menu::*Handler)(int32_t, ui::UIWidget*)>
ui::UIWidget::EventDelegate FoldoutBind(Menu* menu)
{
    return {menu, &FoldoutCall<Menu, Handler>};
}

} // namespace

void AskYesNo(const std::string& textKey, const HSTPopup::Delegate& onYes)
{
    gameflow::UIPopupManager::Instance().StartYesNoWide(
        lang::StrMan::GetTextOrDefault(textKey), onYes, {}, false, lang::StrMan::GetTextOrDefault("YES_TXT"),
        lang::StrMan::GetTextOrDefault("NO_TXT"), false, false, gameflow::popup_widgets::kYesNoPanel);
}

// ---- Shared menu -------------------------------------------------------------------------------

HSTFoldoutMenu::~HSTFoldoutMenu() = default;

// The cast relies on Show storing nothing but HSTSubpanel pointers in a holder's user data.
HSTSubpanel* HSTFoldoutMenu::GetSubpanel(const ui::UIWidget* holder)
{
    return holder ? static_cast<HSTSubpanel*>(holder->GetUserData()) : nullptr;
}

// Tests that the root is held, not the widget itself, so it protects against a dropped panel but
// not against a single child removed from a living one.
ui::UIWidget* HSTFoldoutMenu::Live(ui::UIWidget* widget) const
{
    return widget && HeldRoot() ? widget : nullptr;
}

ui::UIWidget* HSTFoldoutMenu::Holder(const char* name) const
{
    ui::UIWidget* root = HeldRoot();
    return root ? root->FindChild(name) : nullptr;
}

void HSTFoldoutMenu::Show()
{
    // The root is asked for only after the base has shown the popup; without one there are no
    // pages, bindings or slide.
    HSTPopup::Show();
    ui::UIWidget* root = HeldRoot();
    if (!root) return;

    int32_t count = 0;
    const char* const* names = HolderNames(count);
    for (int32_t i = 0; i < count; ++i) {
        ui::UIWidget* holder = root->FindChild(names[i]);
        if (!holder) continue;
        // Each showing starts with hidden, unfaded holders, so a page from the last time stays out
        // of sight until SwitchTo picks it.
        holder->SetVisible(false);
        holder->SetShader(nullptr, false);
        // A page made by an earlier Show is kept, and with it whatever state it holds.
        if (GetSubpanel(holder)) continue;
        if (HSTSubpanel* page = CreateSubpanel(names[i], holder)) {
            // Ownership passes to the holder here. The menu keeps no page pointer and reaches
            // pages through GetSubpanel.
            holder->SetUserDataOwned(true);
            holder->SetUserData(page, &FoldoutReleaseSubpanel);
        }
    }
    BindButtons();

    // Measured relative to the root, so the result does not depend on where the root stands. With
    // the column 0.5 from the root and 0.2 wide, GetButtonsX gives -0.5, which puts the column at
    // the screen's left edge, and GetHiddenX gives -0.7, just outside it. Without a column Update
    // does no sliding at all.
    hasButtons_ = false;
    if (ui::UIWidget* buttons = root->FindChild(kButtonsHolder)) {
        hasButtons_ = true;
        buttonsX_ = buttons->GetScreenPosition().x - root->GetScreenPosition().x;
        buttonsWidth_ = buttons->GetSize().x;
    }
    subpanelOpen_ = false;
    opening_ = false;
    started_ = false;
    collapsing_ = false;
    outgoing_ = nullptr;
    incoming_ = nullptr;
    current_ = nullptr;
    // With neither an outgoing nor an incoming page this first switch slides the buttons in.
    switchStartX_ = GetHiddenX();
    StartSwitchTimer();
}

// The switch is settled before the base hides the panel, while Live can still return the holders
// and their shaders can be removed. The negative remaining time stops the timer, so a cut-off
// slide does not go on later.
void HSTFoldoutMenu::Hide()
{
    SettleSwitch();
    switchTimer_.remaining = -1.0f;
    collapsing_ = false;
    HSTPopup::Hide();
}

void HSTFoldoutMenu::SettleSwitch()
{
    if (ui::UIWidget* outgoing = Live(outgoing_)) {
        outgoing->SetShader(nullptr, false);
        outgoing->SetVisible(false);
    }
    if (ui::UIWidget* incoming = Live(incoming_)) incoming->SetShader(nullptr, false);
    // With neither page involved, as in the first slide or a repeated call, the flag keeps its
    // value. Otherwise it follows the incoming page: customers to settings gives true, settings to
    // the buttons gives false.
    if (outgoing_ || incoming_) subpanelOpen_ = incoming_ != nullptr;
    opening_ = false;
    outgoing_ = nullptr;
    incoming_ = nullptr;
}

void HSTFoldoutMenu::PlaceRoot(float x) const
{
    if (ui::UIWidget* root = HeldRoot()) root->SetScreenPosition({x, 0.0f});
}

// A holder without a shader is left alone. That is the case for a page that opens from the buttons
// or leaves with a closing menu: it slides at full strength.
void HSTFoldoutMenu::SetFade(ui::UIWidget* holder, float alpha) const
{
    if (!holder) return;
    if (Shader* shader = holder->GetShader()) shader->SetParameter(kFadeParameter, alpha);
}

void HSTFoldoutMenu::Update(float frameTime)
{
    if (!GetPanel()) return;
    if (!IsOpen()) {
        // Cleared while closed, so that the next opening goes through the first-frame step again.
        started_ = false;
        return;
    }
    if (!hasButtons_) return;
    if (HSTSubpanel* page = GetSubpanel(Live(current_))) page->Update(frameTime);

    ui::UIWidget* root = HeldRoot();
    if (!root) return;
    // On the first open frame the panel gets an update of zero length with the root at its buttons
    // position. The same pass then goes on to the slide, which moves the root to its starting
    // point.
    if (!started_) {
        started_ = true;
        PlaceRoot(GetButtonsX());
        if (gameflow::UIPopup* panel = GetPanel()) panel->Update(0.0f);
    } else if (gameflow::UIPopup* panel = GetPanel();
               panel && gameflow::UIPopupManager::Instance().GetTopPopup() == panel) {
        // Raised only while this panel is the top popup; otherwise the menu would cover a question
        // opened above it.
        ui::UIManager::Instance().MovePanelToTop(root);
    }
    // Asked again because the panel update and the raising run code outside this class, and root
    // is used directly below.
    if (!HeldRoot()) return;

    if (switchTimer_.IsExpired()) {
        // Between switches the menu rests where the last one left it. The popup's own show
        // animation moves the panel from its file position too, and may end after the slide.
        const float rest = subpanelOpen_ ? 0.0f : GetButtonsX();
        const math::Vec2 at = root->GetScreenPosition();
        // The tolerance keeps rounding noise from moving the panel every frame.
        if (std::fabs(at.x - rest) > 1e-6f || std::fabs(at.y) > 1e-6f) PlaceRoot(rest);
        return;
    }
    switchTimer_.Tick(frameTime);
    const float p = switchTimer_.GetProgress();
    ui::UIWidget* outgoing = Live(outgoing_);
    ui::UIWidget* incoming = Live(incoming_);
    // Linear in p: opening a page from -0.5 to 0 stands at -0.375 when p is 0.25.
    auto slide = [&](float from, float to) { PlaceRoot(from + (to - from) * p); };
    // Collapsing must be tested first, since a close leaves outgoing_ set or both pointers null
    // and would otherwise pass for a slide to the buttons. A change between two pages matches no
    // branch: the root stays at 0 and only the fades run.
    if (collapsing_) {
        slide(switchStartX_, GetHiddenX());
    } else if (!outgoing_ && !incoming_) {
        slide(GetHiddenX(), GetButtonsX());
    } else if (opening_ && incoming_ && !outgoing_) {
        slide(GetButtonsX(), 0.0f);
    } else if (outgoing_ && !incoming_) {
        slide(0.0f, GetButtonsX());
    }
    SetFade(outgoing, 1.0f - p);
    SetFade(incoming, p);
    if (switchTimer_.IsExpired()) FinishSwitch();
}

// subpanelOpen_ must be read from incoming_ before SettleSwitch clears it; this also gives false
// after the first slide, where both pages are null. A finished close clears collapsing_ and then
// hides the popup.
void HSTFoldoutMenu::FinishSwitch()
{
    subpanelOpen_ = incoming_ != nullptr;
    SettleSwitch();
    if (collapsing_) {
        collapsing_ = false;
        Hide();
    }
}

void HSTFoldoutMenu::SwitchTo(ui::UIWidget* holder)
{
    // A request during a switch is dropped, not queued. A null holder with no page open equals
    // current_ and ends here as well.
    if (!HeldRoot() || IsSwitching() || holder == current_) return;
    Graphics* graphics = Graphics::GetInstance();
    // Without graphics or the shader package the shader is null and SetFade does nothing, so the
    // switch still runs its time but without a fade.
    auto fadeShader = [&](ui::UIWidget* widget, float alpha) {
        if (!widget) return;
        Shader* shader = graphics ? graphics->GetShaderPackage(kFadeShader) : nullptr;
        widget->SetShader(shader, true);
        SetFade(widget, alpha);
    };
    // Runs before the holder becomes visible, so the page is refreshed by the time it is first
    // drawn.
    auto activate = [](ui::UIWidget* widget) {
        if (HSTSubpanel* page = GetSubpanel(widget)) {
            page->SetActive(true);
            page->Refresh();
        }
    };

    if (holder && subpanelOpen_) {
        if (HSTSubpanel* old = GetSubpanel(current_)) old->SetActive(false);
        outgoing_ = current_;
        incoming_ = current_ = holder;
        activate(holder);
        // The alpha goes to 0 before the holder is made visible, or the new page would flash at
        // full strength until the next Update.
        fadeShader(holder, 0.0f);
        holder->SetVisible(true);
        fadeShader(outgoing_, 1.0f);
    } else if (!holder && subpanelOpen_) {
        // The old page stays visible while it fades; SettleSwitch hides it when the time is up.
        if (HSTSubpanel* old = GetSubpanel(current_)) old->SetActive(false);
        outgoing_ = current_;
        incoming_ = current_ = nullptr;
        fadeShader(outgoing_, 1.0f);
    } else if (holder) {
        // From the buttons there is nothing to fade against, so opening_ makes Update slide the
        // root to 0 instead.
        incoming_ = current_ = holder;
        outgoing_ = nullptr;
        opening_ = true;
        activate(holder);
        holder->SetVisible(true);
    } else {
        return;
    }
    StartSwitchTimer();
}

void HSTFoldoutMenu::OnClose(int32_t, ui::UIWidget*)
{
    ui::UIWidget* root = HeldRoot();
    if (!root || collapsing_) return;
    // The slide starts from where the menu stands now; a page switch still running ends first.
    if (IsSwitching()) {
        // Closed halfway through a slide from -0.5 to 0, the menu leaves from -0.25 and does not
        // jump to a rest position first.
        SettleSwitch();
        switchStartX_ = root->GetScreenPosition().x;
    } else {
        switchStartX_ = subpanelOpen_ ? 0.0f : GetButtonsX();
    }
    collapsing_ = true;
    if (HSTSubpanel* old = GetSubpanel(current_)) old->SetActive(false);
    // The page leaves as the outgoing one, so it stays visible and travels with the root until the
    // slide ends.
    outgoing_ = current_;
    incoming_ = current_ = nullptr;
    opening_ = false;
    StartSwitchTimer();
}

// ---- Pause menu --------------------------------------------------------------------------------

const char* const* HSTFoldoutMenuGame::HolderNames(int32_t& count) const
{
    // Static, because the caller reads the array after the return. The count must match its
    // length, as Show walks exactly that many names.
    static const char* const kNames[] = {kSettingsHolder, kCustomersHolder};
    count = 2;
    return kNames;
}

// Every name but the settings holder falls through to the customers page, so a new holder name
// needs its own branch above that return.
HSTSubpanel* HSTFoldoutMenuGame::CreateSubpanel(const std::string& holderName, ui::UIWidget* holder)
{
    if (holderName == kSettingsHolder) return HSTConfig::Instance().CreateSubpanelSettings(holder);
    return FoldoutCreateCustomersPage(holder, GetLevel());
}

void HSTFoldoutMenuGame::BindButtons()
{
    using M = HSTFoldoutMenuGame;
    SetWidgetEvent("closebtn", FoldoutBind<HSTFoldoutMenu, &HSTFoldoutMenu::OnClose>(this));
    SetWidgetEvent("ExitBtn", FoldoutBind<M, &M::OnExit>(this));
    SetWidgetEvent("HowToPlay", FoldoutBind<M, &M::OnHowToPlay>(this));
    SetWidgetEvent("Retry", FoldoutBind<M, &M::OnRetry>(this));
    SetWidgetEvent("Customers", FoldoutBind<M, &M::OnCustomers>(this));
    SetWidgetEvent("Settings", FoldoutBind<M, &M::OnSettings>(this));
    SetWidgetEvent("LikeUs", FoldoutBind<M, &M::OnLikeUs>(this));
    SetWidgetVisible("LikeUs", false);
}

void HSTFoldoutMenuGame::Update(float frameTime)
{
    if (!GetPanel()) return;
    // During the restart delay the base update is skipped, so the menu neither slides nor ticks
    // its page.
    if (IsOpen() && restarting_) {
        restartTimer_.Tick(frameTime);
        if (restartTimer_.IsExpired()) {
            restarting_ = false;
            // The level is read before Hide, so the request does not depend on what the popup
            // keeps once it is hidden.
            HSTLevel* level = GetLevel();
            Hide();
            if (level) level->RequestRestart();
        }
        return;
    }
    HSTFoldoutMenu::Update(frameTime);
}

// Offset and zoom are ignored: the text keeps its place however the level is scrolled or zoomed.
void HSTFoldoutMenuGame::RenderPaused(const math::Vec2&, float)
{
    Font* font = FontManager::GetInstance().GetFont(kPausedFont);
    if (!font) return;
    font->DrawTextCentered(lang::StrMan::GetTextOrDefault("txt_paused"), {0.5f, 0.5f}, {1.0f, 1.0f},
                           kPausedTextFlags, 0xFFFFFFFFu);
}

void HSTFoldoutMenuGame::OnSettings(int32_t, ui::UIWidget*) { SwitchTo(Holder(kSettingsHolder)); }
void HSTFoldoutMenuGame::OnCustomers(int32_t, ui::UIWidget*) { SwitchTo(Holder(kCustomersHolder)); }

void HSTFoldoutMenuGame::OnHowToPlay(int32_t, ui::UIWidget*)
{
    HSTLevel* level = GetLevel();
    Hide();
    if (level) level->OnHowToPlay();
}

void HSTFoldoutMenuGame::OnExit(int32_t, ui::UIWidget*)
{
    AskYesNo("TXT_SURE_GO_MAP", Delegate(this, &HSTFoldoutMenuGame::GoToMap));
}

void HSTFoldoutMenuGame::OnRetry(int32_t, ui::UIWidget*)
{
    AskYesNo("TXT_SURE_RESTART", Delegate(this, &HSTFoldoutMenuGame::Restart));
}

// Effects are reset unless the application is shutting down; a missing application object does not
// prevent the reset. The level's flags are saved before the change of state is requested.
void HSTFoldoutMenuGame::GoToMap(int32_t, ui::UIWidget*)
{
    const GameApp* application = GameApp::GetInstance();
    if (!(application && application->IsShuttingDown())) vfx::VFXSystem::Instance().Reset();
    if (HSTLevel* level = GetLevel()) level->SaveLevelFlags();
    gameflow::GameFlowManager::Instance().GoToState(kFadeTransition, HSTConfig::Instance().GetMapStateName());
}

// Only starts the delay. Update hides the menu and requests the restart once it has run out, so
// the menu has to stay open until then.
void HSTFoldoutMenuGame::Restart(int32_t, ui::UIWidget*)
{
    restarting_ = true;
    restartTimer_ = math::Counter(kRestartSeconds);
}

void HSTFoldoutMenuGame::OnLikeUs(int32_t, ui::UIWidget*)
{
    std::string link;
    web::BuildRedirectLink(link, kLikeUsGameId, web::kRedirectLike, "", "");
    // An empty link means there is nothing to open.
    if (!link.empty()) gameflow::OpenMoreGamesUrl(link);
}

// ---- Options menu ------------------------------------------------------------------------------

const char* const* HSTFoldoutMenuMain::HolderNames(int32_t& count) const
{
    static const char* const kNames[] = {kWhoswhoHolder, kSettingsHolder, kOurStoriesHolder};
    count = 3;
    return kNames;
}

// The who's who page is the fallback for any name not tested here.
HSTSubpanel* HSTFoldoutMenuMain::CreateSubpanel(const std::string& holderName, ui::UIWidget* holder)
{
    if (holderName == kSettingsHolder) return HSTConfig::Instance().CreateSubpanelSettings(holder);
    if (holderName == kOurStoriesHolder) return HSTConfig::Instance().CreateSubpanelOurstories(holder);
    return FoldoutCreateWhoswhoPage(holder);
}

void HSTFoldoutMenuMain::BindButtons()
{
    using M = HSTFoldoutMenuMain;
    SetWidgetEvent("closebtn", FoldoutBind<HSTFoldoutMenu, &HSTFoldoutMenu::OnClose>(this));
    SetWidgetEvent("ExitBtn", FoldoutBind<M, &M::OnExit>(this));
    // The label is taken to be the button's first child, so the count is checked before begin() is
    // read.
    if (ui::UIWidget* exit = FindWidget("ExitBtn"); exit && exit->GetCount() > 0) {
        if (ui::UIWidget* label = exit->begin()->item) label->SetText("exit_txt");
    }
    SetWidgetEvent("Whoswho", FoldoutBind<M, &M::OnWhosWho>(this));
    SetWidgetEvent("Credits", FoldoutBind<M, &M::OnCredits>(this));
    SetWidgetEvent("OurStories", FoldoutBind<M, &M::OnOurStories>(this));
    SetWidgetEvent("Settings", FoldoutBind<M, &M::OnSettings>(this));
}

void HSTFoldoutMenuMain::OnWhosWho(int32_t, ui::UIWidget*) { SwitchTo(Holder(kWhoswhoHolder)); }
void HSTFoldoutMenuMain::OnSettings(int32_t, ui::UIWidget*) { SwitchTo(Holder(kSettingsHolder)); }
void HSTFoldoutMenuMain::OnOurStories(int32_t, ui::UIWidget*) { SwitchTo(Holder(kOurStoriesHolder)); }

void HSTFoldoutMenuMain::OnExit(int32_t, ui::UIWidget*)
{
    AskYesNo("TXT_SURE_QUIT", Delegate(this, &HSTFoldoutMenuMain::Quit));
}

void HSTFoldoutMenuMain::Quit(int32_t, ui::UIWidget*)
{
    if (GameApp* application = GameApp::GetInstance()) application->CloseWindow();
}

void HSTFoldoutMenuMain::OnCredits(int32_t, ui::UIWidget*)
{
    Hide();
    gameflow::GameFlowManager::Instance().GoToState(kFadeTransition, kCreditsState);
}

} // namespace hst
