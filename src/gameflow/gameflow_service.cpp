/*
 * Connects the application to the screen flow by passing its update, shutdown, popup, prompt,
 * device and focus calls on to the shared flow, popup, screen-scale and game-link objects. It also
 * makes the settings and achievements objects and builds the standard main menu and credits. The
 * menu's buttons call a MenuActions object owned by the service, which reaches the application
 * through a pointer that can be changed. The focus queries ask the current state and answer true
 * when there is none.
 */
#include "gameflow/gameflow_service.h"

#include "app/game_application.h"
#include "app/game_rms.h"
#include "app/main_camera.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screen_scale.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/screens/credit_state.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow/screens/more_games_data.h"
#include "gameflow/screens/more_games_panel.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// A widget of the state's panels, looked up without the missing-widget error: the standard
// menu binds only the buttons a panel has.
ui::UIWidget* GameFlowServiceFindWidget(const UIState& state, const std::string& name)
{
    // Panels are searched in order and the first match wins, so a name used in two panels finds
    // the earlier one.
    for (ui::UIWidget* panel : state.GetPanels()) {
        if (!panel) continue;
        if (ui::UIWidget* widget = panel->FindChild(name)) return widget;
    }
    return nullptr;
}

// The standard credits: "ReturnWidget" goes back to the main menu and, with a settings screen,
// opens it again.
class GameFlowServiceCreditState : public CreditState {
public:
    GameFlowServiceCreditState(camera::FbCamera* camera, const std::string& dataFile, GameApp& application)
        : CreditState(camera, dataFile), application_(application)
    {
    }

    void OnReturn() override
    {
        // The empty transition name picks a random one. The popup below is requested right after
        // this call and does not wait for the transition to finish.
        GameFlowManager::Instance().GoToState("", application_.GetMainMenuStateName());
        if (application_.GetSettings()) UIPopupManager::Instance().ShowPopup(GameFlowLayerService::kSettingsPopup, 0, 0, false, false);
    }

private:
    // A reference cannot be changed later, so the application must outlive this state, which the
    // flow manager owns.
    GameApp& application_;
};

} // namespace

// The main menu's widget actions; bound as delegates, so it lives as long as the service.
class GameFlowLayerService::MenuActions {
public:
    static constexpr const char* kQuitPromptKey = "QUIT_YES_NO";

    explicit MenuActions(GameApp& application) : application_(&application) {}

    void OnSettings(int32_t, ui::UIWidget*) { application_->OpenSettings(); }
    void OnChangeUser(int32_t, ui::UIWidget*)
    {
        // Only the settings type made by CreateGameSettings can show profiles itself. A null or
        // different settings object fails the cast and leads to the popups below.
        if (auto* settings = dynamic_cast<GameSettings*>(application_->GetSettings())) {
            settings->ShowProfiles();
            return;
        }
        const GameRMS* store = application_->GetGameRMS();
        // A missing store counts as having no profiles, so the player is asked to create one
        // rather than to choose from an empty list.
        const bool noProfile = !store || store->GetProfileCount() == 0;
        UIPopupManager::Instance().ShowPopup(noProfile ? "CreateProfile" : "Profile", 0, 0, false, false);
    }
    // The application's own quit handling first; the settings screen's prompt otherwise.
    void OnQuit(int32_t, ui::UIWidget*)
    {
        // True means the application has dealt with the request, and no prompt is shown.
        if (application_->OnQuitRequest(0, 0)) return;
        if (application_->GetSettings()) {
            // The prompt holds a delegate to this object, so MenuActions must still exist when the
            // player answers; the window closes only through OnQuitYes.
            UIPopupManager::Instance().StartYesNoWide(
                lang::StrMan::GetTextOrDefault(kQuitPromptKey),
                {this, &MenuActions::OnQuitYes}, {}, false, lang::StrMan::GetTextOrDefault("YES_TXT"),
                lang::StrMan::GetTextOrDefault("NO_TXT"), true, false, popup_widgets::kYesNoPanel);
        }
    }
    void OnQuitYes(int32_t, ui::UIWidget*) { application_->CloseWindow(); }
    void OnMoreGames(int32_t, ui::UIWidget*)
    {
        UIGameLink::Instance().Open(application_->GetMoreGamesPanel());
    }

    void SetApplication(GameApp& application) { application_ = &application; }

private:
    GameApp* application_;
};

camera::FbCamera* GameFlowLayerService::CameraOf(GameApp& application)
{
    // The cast gives null for a missing camera as well as for one of another type, so callers must
    // expect null.
    auto* main = dynamic_cast<app::MainCamera*>(application.GetCamera());
    return main ? &main->Get() : nullptr;
}

GameFlowLayerService::GameFlowLayerService()
{
    // The address of a member is registered, so the service must stay where it is in memory until
    // its destructor unregisters it.
    gfx::RegisterDeviceDataOwner(&screenScaleOwner_);
}

GameFlowLayerService::~GameFlowLayerService()
{
    gfx::UnregisterDeviceDataOwner(&screenScaleOwner_);
}

void GameFlowLayerService::ScreenScaleOwner::ReleaseDeviceData()
{
    ScreenScale::Instance().OnDeviceLost();
}

void GameFlowLayerService::ScreenScaleOwner::RestoreDeviceData()
{
    ScreenScale::Instance().OnDeviceReset();
}

void GameFlowLayerService::Update()
{
    GameFlowManager::Instance().Update();
}

void GameFlowLayerService::Shutdown()
{
    GameFlowManager& manager = GameFlowManager::Instance();
    // Transitions are cleared first, so that none is still running when the manager calls OnExit
    // on the current state and deletes the states.
    manager.GetTransitionManager().ClearRunning();
    manager.Shutdown();
}

void GameFlowLayerService::Reset()
{
    // Unlike Shutdown, this drops the states without calling OnExit, so cleanup that a state does
    // there is skipped.
    GameFlowManager::Instance().Reset();
}

void GameFlowLayerService::ClearPopups()
{
    UIPopupManager::Instance().Clear();
}

int32_t GameFlowLayerService::CountOpenFlaggedPopups()
{
    return UIPopupManager::Instance().CountOpenFlagged();
}

void GameFlowLayerService::StartPrompt(const std::string& titleKey, const std::string& textKey,
                                       const std::string& buttonKey, const std::string& textParam)
{
    // The text is looked up as it is when there is no parameter; otherwise the key goes to
    // ReplaceParams together with the parameter. An empty parameter therefore cannot be used to
    // blank out a placeholder.
    const std::u16string text =
        textParam.empty() ? lang::StrMan::GetTextOrDefault(textKey) : lang::ReplaceParams(textKey, textParam);
    UIPopupManager::Instance().StartPrompt(lang::StrMan::GetTextOrDefault(titleKey), text,
                                           lang::StrMan::GetTextOrDefault(buttonKey), {}, false, false, false);
}

void GameFlowLayerService::ShowPopup(const std::string& name)
{
    UIPopupManager::Instance().ShowPopup(name, 0, 0, false, false);
}

void GameFlowLayerService::ReleaseScreenScale()
{
    ScreenScale::Instance().Release();
}

void GameFlowLayerService::SetupMoreGames(bool forcePack)
{
    UIGameLink::InstallPanelHook(true);
    GameLinkManager::Init(forcePack);
}

void GameFlowLayerService::ResetMoreGames()
{
    UIGameLink::Instance().LoadPanels();
}

std::unique_ptr<app::GameSettings> GameFlowLayerService::CreateGameSettings()
{
    // The concrete type matters: OnChangeUser casts the application's settings back to it to reach
    // ShowProfiles.
    return std::make_unique<GameSettings>();
}

std::unique_ptr<app::Achievements> GameFlowLayerService::CreateAchievements() { return std::make_unique<Achievements>(); }

void GameFlowLayerService::BuildStandardMainMenu(GameApp& application)
{
    // The menu can be built again. The existing object is pointed at the new application, not
    // replaced, because widgets bound earlier hold delegates to its address.
    if (!actions_) {
        actions_ = std::make_unique<MenuActions>(application);
    } else {
        actions_->SetApplication(application);
    }
    GameFlowManager& manager = GameFlowManager::Instance();
    camera::FbCamera* camera = CameraOf(application);
    const std::string menuState = application.GetMainMenuStateName();
    auto* menu = dynamic_cast<UIState*>(manager.Find(menuState));
    if (!menu) {
        // If the name belongs to a state that is not a UIState, the manager refuses and deletes
        // the new one and returns null. The menu then stays null and the bindings are skipped, but
        // the credits are still registered.
        menu = dynamic_cast<UIState*>(manager.AddTransitionState(menuState, new UIState(camera, kMainMenuPanel)));
    }
    if (menu) {
        const bool settings = application.GetSettings() != nullptr;
        auto bind = [&](const char* name, void (MenuActions::*action)(int32_t, ui::UIWidget*)) {
            // Checked first so that a panel without this button is passed over quietly.
            if (GameFlowServiceFindWidget(*menu, name)) {
                menu->SetWidgetEvent(name, ui::UIWidget::EVENT_LMB_RELEASE, {actions_.get(), action});
            }
        };
        if (GameFlowServiceFindWidget(*menu, kHighscoreButton)) {
            // High scores need no action method, as the widget is tied straight to its popup.
            menu->SetWidgetPopup(kHighscoreButton, kHighscorePopup);
        }
        // The settings and profile screens come with the settings object.
        if (settings) {
            bind(kSettingsButton, &MenuActions::OnSettings);
            bind(kChangeUserButton, &MenuActions::OnChangeUser);
        }
        bind(kQuitButton, &MenuActions::OnQuit);
        bind(kMoreGamesButton, &MenuActions::OnMoreGames);
        // The achievement list arrives with the achievement system; its button stays unbound.
    }
    // A credits state from an earlier build is kept, along with the camera and application it was
    // made with.
    if (!manager.Find(kCreditsState)) {
        manager.AddTransitionState(kCreditsState, new GameFlowServiceCreditState(camera, kCreditsData, application));
    }
}

bool GameFlowLayerService::PausesAudioOnFocusLoss(bool fullscreen)
{
    GameState* current = GameFlowManager::Instance().GetCurrentState();
    // With no current state nothing objects to the pause, so the answer is true.
    return !current || current->PausesAudioOnFocusLoss(fullscreen);
}

bool GameFlowLayerService::ResumesAudioOnFocus()
{
    GameState* current = GameFlowManager::Instance().GetCurrentState();
    return !current || current->ResumesAudioOnFocus();
}

void GameFlowLayerService::OnFocusGained()
{
    GameFlowManager& manager = GameFlowManager::Instance();
    // Stamped even without a current state, since the manager measures its focus pause of about
    // 0.3 seconds from this time.
    manager.SetFocusGainTime(util::Timer::GetTime());
    manager.NotifyFocusGained();
}

void GameFlowLayerService::OnFocusLost()
{
    GameFlowManager::Instance().NotifyFocusLost();
}

} // namespace gameflow
