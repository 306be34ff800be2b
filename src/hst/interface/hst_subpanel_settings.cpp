/*
 * Shows the game's settings in the page's widgets and writes the player's changes back. Refresh
 * reads the current profile, the window, the saved store and the audio back end, and binds each
 * control to its handler. The handlers change those owners directly and then update their own
 * widgets, so the page keeps no copy of a setting. Widgets missing from the layout are skipped.
 * Deleting a profile takes two steps, a question and a confirmed handler, and ends in a new
 * Refresh.
 */
#include "hst/interface/hst_subpanel_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_foldout_menu.h"
#include "platform/window_handler.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

// The position in this array is the difficulty number, and it must match the order of the box
// members in Refresh.
constexpr const char* kDifficultyBoxes[] = {"s_cb_easy", "s_cb_normal", "s_cb_hard"};
constexpr const char* kClickSound = "ui_click";
constexpr const char* kMainMenuPopup = "slideoutmenu_main";

// Shared by every instance of the page and not saved, so it starts as false with each run of the
// program.
bool g_languageShownBefore = false;

// Makes a plain function out of a member handler, one instantiation for each. The call through the
// member pointer still reaches an override in a derived page. The object must be an
// HSTSubpanelSettings pointer, as SettingsBind supplies.
template <void (HSTSubpanelSettings::*Handler)(int32_t, ui::UIWidget*)>
void SettingsCall(void* object, int32_t event, ui::UIWidget* widget)
{
    (static_cast<HSTSubpanelSettings*>(object)->*Handler)(event, widget);
}

// The delegate holds the raw page pointer, so the page must live as long as a bound widget can
// fire.
template <void (HSTSubpanelSettings::*Handler)(int32_t, ui::UIWidget*)>
ui::UIWidget::EventDelegate SettingsBind(HSTSubpanelSettings* page)
{
    return {page, &SettingsCall<Handler>};
}

// Volumes are whole percentages; the back end keeps them as floats.
std::string SettingsPercent(float volume)
{
    // The fraction is cut off, not rounded: 79.9 gives "79%". The longest int with its sign, the
    // percent sign and the terminator need 13 characters.
    char text[16];
    std::snprintf(text, sizeof(text), "%i%%", static_cast<int32_t>(volume));
    return text;
}

// Used for the values put in the saved header: 120 is stored as 100 and -5 as 0.
float SettingsClampVolume(int32_t volume)
{
    return static_cast<float>(std::clamp(volume, 0, 100));
}

// False as well when there is no current state.
bool SettingsInLevel()
{
    const gameflow::GameState* state = gameflow::GameFlowManager::Instance().GetCurrentState();
    return state && state->GetName() == HSTConfig::Instance().GetGameStateName();
}

void SettingsSetText(ui::UIWidget* widget, const std::string& text)
{
    if (widget) widget->SetText(text);
}

WindowHandler* SettingsWindow()
{
    GameApp* application = GameApp::GetInstance();
    return application ? application->GetWindow() : nullptr;
}

// The box must not be null. The easy box's number 0 is stored as a null pointer, which reads back
// as 0.
int32_t SettingsBoxNumber(const ui::UIWidget* box)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(box->GetUserData()));
}

} // namespace

void HSTSubpanelSettings::ResetLanguageFirstTimeForTests()
{
    g_languageShownBefore = false;
}

// Null without a holder or without such a child, so callers test each result.
ui::UIWidget* HSTSubpanelSettings::Find(const char* name) const
{
    ui::UIWidget* holder = GetHolder();
    return holder ? holder->FindChild(name) : nullptr;
}

// The keys count from 1: difficulty 0 uses "difficulty_tip_1" and difficulty 2 "difficulty_tip_3".
// Refresh must have set tipText_ first, otherwise nothing is shown.
void HSTSubpanelSettings::SetDifficultyTip(int32_t difficulty) const
{
    char key[32];
    std::snprintf(key, sizeof(key), "difficulty_tip_%i", difficulty + 1);
    SettingsSetText(tipText_, key);
}

void HSTSubpanelSettings::Refresh()
{
    if (!GetHolder()) return;
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    // Without a profile the page falls back to 1, the normal box, but the whole difficulty group
    // is hidden then.
    const int32_t difficulty = profile ? profile->GetDifficulty() : 1;
    if (ui::UIWidget* group = Find("s_difficulty")) group->SetVisible(profile != nullptr);
    tipText_ = Find("s_diff_tip_txt");
    SetDifficultyTip(difficulty);
    // Pointers to the members let one loop fill easy_, normal_ and hard_. A missing box stores
    // null, which also replaces a pointer from an earlier Refresh.
    ui::UIWidget** boxes[] = {&easy_, &normal_, &hard_};
    for (int32_t n = 0; n < 3; ++n) {
        ui::UIWidget* box = Find(kDifficultyBoxes[n]);
        *boxes[n] = box;
        if (!box) continue;
        // The number is not allocated: the widget must not free it.
        box->SetUserDataOwned(false);
        box->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(n)), nullptr);
        box->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, SettingsBind<&HSTSubpanelSettings::OnDifficulty>(this));
        if (auto* check = dynamic_cast<ui::UICheckBox*>(box)) check->SetChecked(n == difficulty);
    }

    if (ui::UIWidget* feedback = Find("s_feedback")) feedback->SetVisible(false);
    if (ui::UIWidget* language = Find("s_language")) {
        language->SetActive(true);
        language->SetVisible(true);
        language->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, SettingsBind<&HSTSubpanelSettings::OnLanguage>(this));
    }
    if (ui::UIWidget* remove = Find("s_delete_profile")) {
        // A profile can be deleted only outside a level.
        remove->SetVisible(!SettingsInLevel());
        remove->SetActive(true);
        remove->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, SettingsBind<&HSTSubpanelSettings::OnDeleteProfile>(this));
    }
    if (ui::UIWidget* box = Find("s_fullscreen_cb")) {
        const WindowHandler* window = SettingsWindow();
        // Only a real check box can show the state, but the click is bound to whatever widget has
        // the name.
        if (auto* check = dynamic_cast<ui::UICheckBox*>(box)) check->SetChecked(window && window->IsFullscreen());
        box->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, SettingsBind<&HSTSubpanelSettings::OnFullscreen>(this));
    }
    if (ui::UIWidget* box = Find("s_hint_cb")) {
        const GameRMS* store = GameRMS::GetInstance();
        if (auto* check = dynamic_cast<ui::UICheckBox*>(box)) check->SetChecked(store && store->GetHints());
        box->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, SettingsBind<&HSTSubpanelSettings::OnHints>(this));
    }

    const audio::Audio& backEnd = audio::Audio::Get();
    // Cutting to whole percent first keeps slider and label in step: 66.7 puts the slider at 0.66
    // and the label at "66%".
    const float sfx = static_cast<float>(static_cast<int32_t>(backEnd.GetSoundVolume()));
    const float music = static_cast<float>(static_cast<int32_t>(backEnd.GetMusicVolume()));
    if (auto* slider = dynamic_cast<ui::UISliderBase*>(Find("s_sfx_volume_slider"))) {
        slider->SetValue(sfx / 100.0f);
        slider->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, SettingsBind<&HSTSubpanelSettings::OnSfxVolume>(this));
    }
    SettingsSetText(Find("s_sfx_vol_txt"), SettingsPercent(sfx));
    if (auto* slider = dynamic_cast<ui::UISliderBase*>(Find("s_music_volume_slider"))) {
        slider->SetValue(music / 100.0f);
        slider->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, SettingsBind<&HSTSubpanelSettings::OnMusicVolume>(this));
    }
    SettingsSetText(Find("s_music_vol_txt"), SettingsPercent(music));
}

void HSTSubpanelSettings::OnDifficulty(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    const int32_t difficulty = SettingsBoxNumber(widget);
    // The three boxes act as one group: the clicked one ends up checked and the others unchecked,
    // whatever the click itself did to them. The cast also turns a missing box's null into a null
    // check, which is skipped.
    for (ui::UIWidget* box : {easy_, normal_, hard_}) {
        auto* check = dynamic_cast<ui::UICheckBox*>(box);
        if (check) check->SetChecked(SettingsBoxNumber(check) == difficulty);
    }
    if (HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile()) profile->SetDifficulty(difficulty);
    // The running level keeps its difficulty; the next one takes the new one.
    if (SettingsInLevel()) app::GetGameFlow().StartPrompt("txt_difficulty_changed_ingame", "", "OK_TXT", "");
    SetDifficultyTip(difficulty);
}

void HSTSubpanelSettings::OnSfxVolume(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    audio::Audio& backEnd = audio::Audio::Get();
    if (!slider || !backEnd.IsInitialised()) return;
    // The slider's fraction becomes a whole percentage, cut off: 0.509 gives 50.
    const auto volume = static_cast<int32_t>(slider->GetValue(false) * 100.0f);
    // Dragging within one percent stores nothing and plays nothing.
    if (volume != static_cast<int32_t>(backEnd.GetSoundVolume())) {
        backEnd.SetSoundVolume(volume);
        audio::AudioManager& sounds = audio::AudioManager::GetInstance();
        // Has to follow SetSoundVolume, so that the loops are refreshed with the new volume.
        sounds.RefreshLoopVolumes();
        if (GameRMS* store = GameRMS::GetInstance()) store->GetHeader().soundVolume = SettingsClampVolume(volume);
        // The click lets the player hear the new volume; it is not started again while it still
        // sounds, so a drag does not pile up clicks.
        if (!sounds.IsSoundPlaying(kClickSound)) sounds.PlaySound(kClickSound, false);
    }
    // The label reads the volume back from the back end instead of repeating the slider's value.
    SettingsSetText(Find("s_sfx_vol_txt"), SettingsPercent(backEnd.GetSoundVolume()));
}

void HSTSubpanelSettings::OnMusicVolume(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    audio::Audio& backEnd = audio::Audio::Get();
    if (!slider || !backEnd.IsInitialised()) return;
    const auto volume = static_cast<int32_t>(slider->GetValue(false) * 100.0f);
    // Unlike the effect volume, this is set on every change event, without comparing it to the old
    // value and without a click sound.
    backEnd.SetMusicVolume(volume);
    if (GameRMS* store = GameRMS::GetInstance()) store->GetHeader().musicVolume = SettingsClampVolume(volume);
    SettingsSetText(Find("s_music_vol_txt"), SettingsPercent(backEnd.GetMusicVolume()));
}

void HSTSubpanelSettings::OnFullscreen(int32_t, ui::UIWidget* widget)
{
    GameApp* application = GameApp::GetInstance();
    app::GameSettings* settings = application ? application->GetSettings() : nullptr;
    // The settings may refuse (a screen too small); the box then shows the window as it is.
    if (settings && settings->CanToggleFullScreen()) settings->ToggleFullScreen();
    const WindowHandler* window = SettingsWindow();
    if (auto* check = dynamic_cast<ui::UICheckBox*>(widget)) check->SetChecked(window && window->IsFullscreen());
}

void HSTSubpanelSettings::OnHints(int32_t, ui::UIWidget* widget)
{
    auto* check = dynamic_cast<ui::UICheckBox*>(widget);
    GameRMS* store = GameRMS::GetInstance();
    // Stores the state the box has when the event arrives; without a store the change is dropped.
    if (check && store) store->SetHints(check->IsChecked());
}

void HSTSubpanelSettings::OnLanguage(int32_t, ui::UIWidget*)
{
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    gameflow::UIPopup* popup = popups.ShowPopup(gameflow::GameSettings::kLanguagePopup, 0, 0, false, false);
    // Read before the flag is set, so only the first call passes true to SetupLanguageUI. That
    // first time is used up even if the popup or the settings are missing.
    const bool first = !g_languageShownBefore;
    g_languageShownBefore = true;
    GameApp* application = GameApp::GetInstance();
    auto* settings = application ? dynamic_cast<gameflow::GameSettings*>(application->GetSettings()) : nullptr;
    if (settings && popup) settings->SetupLanguageUI(popup, first, false);
    if (popup) {
        // Bound at each showing, so that the close button comes back to this page.
        popup->SetEvent("btn_close", SettingsBind<&HSTSubpanelSettings::OnLanguageClosed>(this),
                        ui::UIWidget::EVENT_LMB_RELEASE);
    }
}

void HSTSubpanelSettings::OnLanguageClosed(int32_t, ui::UIWidget*)
{
    gameflow::UIPopupManager::Instance().HidePopup(gameflow::GameSettings::kLanguagePopup, 0, 0, false);
}

void HSTSubpanelSettings::OnDeleteProfile(int32_t, ui::UIWidget*)
{
    const GameRMS* store = GameRMS::GetInstance();
    // At least one profile must remain, so with 0 or 1 the player gets a prompt instead of the
    // question.
    if (!store || store->GetProfileCount() < 2) {
        app::GetGameFlow().StartPrompt("txt_need_profile", "txt_need_create_a_profile", "OK_TXT", "");
        return;
    }
    AskYesNo("txt_sure_delete_profile", {this, &HSTSubpanelSettings::DeleteProfileConfirmed});
}

void HSTSubpanelSettings::DeleteProfileConfirmed(int32_t, ui::UIWidget*)
{
    GameRMS* store = GameRMS::GetInstance();
    // Checked again because the answer comes later than the question, and the profiles may have
    // changed in between.
    if (!store || store->GetProfileCount() < 2) return;
    const int32_t current = store->GetCurrentProfileIndex();
    if (current < 0 || current >= store->GetProfileCount()) return;
    store->DeleteProfile(current);
    // Profile 0 exists after the deletion, since there were at least two. It must be current
    // before Refresh, which reads the difficulty from the current profile.
    store->SetProfile(0);
    Refresh();
    gameflow::UIPopup* menu = gameflow::UIPopupManager::Instance().GetPopup(kMainMenuPopup, false, false);
    ui::UIWidget* panel = menu ? menu->GetPanel() : nullptr;
    // A main menu on screen is shown again after the change of profile; a hidden one stays hidden.
    if (panel && panel->IsVisible()) menu->Show(0, 0, true);
}

} // namespace hst
