/*
 * Builds the shared popups once, fills the settings panel from the save store and answers the
 * panel's events. Init loads every popup, then runs the setup methods with first set, which is
 * when widget events get bound; later refreshes run the same settings setup without binding. A
 * slider event flows from widget to back end, then to the store's header, then to the matching
 * volume box, which reads the store and so must be refreshed last. Store, window and application
 * are looked up on every use and may be null, and widgets missing from a panel are skipped.
 */
#include "gameflow/screens/game_settings.h"

#include <algorithm>
#include <iterator>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/graphics.h"
#include "platform/window_cursor.h"
#include "platform/window_handler.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace gameflow {

namespace {

// Stored volumes stay within 0..100 whatever the slider reports.
float SettingsClampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 100.0f);
}

// The slider's position as a whole volume: the step it stands in, where a slider set to a stored
// volume may read back a hair below it.
int32_t SettingsSliderVolume(const ui::UISliderBase& slider)
{
    // Truncation alone would lose a step on a tiny rounding error: a read-back of 28.9999 plus
    // 0.001 gives 29.0009 and so 29, while 28.5 still gives 28.
    constexpr float kReadBackSlack = 0.001f;
    return static_cast<int32_t>(slider.GetValue(false) * 100.0f + kReadBackSlack);
}

// Accepts a null panel and returns null, so callers can pass the result straight to SetCheckBox,
// which ignores null.
ui::UIWidget* SettingsFindWidget(ui::UIWidget* panel, const std::string& name)
{
    return panel ? panel->FindChild(name) : nullptr;
}

// The volume boxes, each with the stored volume whose audibility it shows.
struct AudibleBox {
    const char* box;
    const char* slider;
    // A pointer to member, so one table serves whichever store is current when the volume is read.
    float GameRMSHeader::*volume;
};
// The order is fixed: OnVolumeBoxClicked uses the index both to pick the change handler and as the
// index into unmutedVolumes_, and the change handlers refresh their box by index 0, 1 and 2.
constexpr AudibleBox kAudibleBoxes[] = {
    {"Music_volume1", "Music_volume2", &GameRMSHeader::musicVolume},
    {"Sound_volume1", "Sound_volume2", &GameRMSHeader::soundVolume},
    {"vo_volume1", "vo_volume2", &GameRMSHeader::voiceVolume},
};

} // namespace

GameSettings::GameSettings(GameApp* application) : application_(application) {}

GameSettings::~GameSettings()
{
    windowModeEvent_.Clear();
    languageMap_.clear();
}

// The fallback is resolved on each call rather than in the constructor, so an object built before
// the application exists still finds it later.
GameApp* GameSettings::GetApplication() const
{
    return application_ ? application_ : GameApp::GetInstance();
}

GameRMS* GameSettings::GetStore() const
{
    GameApp* application = GetApplication();
    return application ? application->GetGameRMS() : nullptr;
}

WindowHandler* GameSettings::GetWindow() const
{
    GameApp* application = GetApplication();
    return application ? application->GetWindow() : nullptr;
}

// Popups are loaded first and wired afterwards, because the setup methods work on the loaded
// popup. A popup that came back null is skipped by the checks here and in SetupSettingsPanel.
void GameSettings::Init()
{
    UIPopupManager& popups = UIPopupManager::Instance();
    UIPopup* settings = popups.AddPopupFile(GetSettingsFile(), GetResumeButtonName());
    UIPopup* language = popups.AddPopupFile(kLanguageFile, "");
    UIPopup* profile = popups.AddPopupFile(kProfileFile, "");
    UIPopup* createProfile = popups.AddPopupFile(kCreateProfileFile, "");
    popups.AddPopupFile(kPromptFile, "btn_ok");
    UIPopup* yesNo = popups.AddPopupFile(kYesNoFile, "");
    UIPopup* pause = popups.AddPopupFile(kPauseFile, "");

    for (UIPopup* popup : {settings, language, profile, createProfile, pause}) {
        if (popup) popup->HoldsWarnings = true;
    }
    // Back closes these unless only a default widget may answer and none is set.
    for (UIPopup* popup : {settings, language, profile, pause}) {
        if (popup) popup->CloseOnBack = !popup->DefaultOnly || popup->GetDefaultWidget() != nullptr;
    }
    // Unlike the group above, these two never have CloseOnBack switched on here. It is only
    // cleared when nothing could answer, and otherwise keeps the value it was loaded with.
    for (UIPopup* popup : {yesNo, createProfile}) {
        if (popup && popup->DefaultOnly && !popup->GetDefaultWidget()) popup->CloseOnBack = false;
    }

    if (ui::UIWidget* gameUi = ui::UIManager::Instance().AddPanel(kGameUIFile)) gameUi->SetVisible(false);

    if (pause) {
        const int32_t click = ui::UIWidget::EVENT_LMB_RELEASE;
        pause->SetEvent(GetResumeButtonName(), Bind<&GameSettings::OnPauseResume>(), click);
        pause->SetEvent(kPauseSettingsButton, Bind<&GameSettings::OnPauseSettings>(), click);
        pause->SetEvent(kPauseQuitButton, Bind<&GameSettings::OnPauseQuit>(), click);
    }

    // This is the one place that passes first as true to the settings panel, so its events are
    // bound once however often it is refreshed.
    SetupSettingsPanel(settings, true);
    SetupProfileList(profile, true);
    SetupCreateProfile(createProfile, true);
    SetupLanguageUI(language, true, false);

    const std::string titleArgument = GetWindowTitleArgument();
    // The default argument is empty, which leaves the window title untouched.
    if (!titleArgument.empty()) {
        if (GameApp* application = GetApplication()) application->UpdateWindowTitle(titleArgument);
    }
}

bool GameSettings::IsPanelShowing()
{
    UIPopup* popup = UIPopupManager::Instance().GetPopup(kSettingsPopup, false, false);
    if (!popup) return false;
    // A popup whose show is still pending counts as showing, so a caller asking between the
    // request and the actual show does not get a false no.
    return popup->IsShown() || UIPopupManager::Instance().IsShowPending(popup->GetName());
}

void GameSettings::FillSettingsPopup()
{
    SetupSettingsPanel(UIPopupManager::Instance().GetPopup(kSettingsPopup, false, false), false);
}

void GameSettings::ShowSettings()
{
    // The controls are refreshed only when the popup was really obtained; a null result leaves the
    // panel as it was.
    if (UIPopup* popup = UIPopupManager::Instance().ShowPopup(kSettingsPopup, 0, 0, false, false)) {
        SetupSettingsPanel(popup, false);
    }
}

// Every pass copies the current state into the controls, and some of that state is also applied:
// the cursor choice and the achievement popups are set from the store, not just displayed. With
// first set it additionally remembers the panel and binds events. A control absent from the panel
// is passed over, so panels may leave some out.
void GameSettings::SetupSettingsPanel(UIPopup* popup, bool first)
{
    if (!popup) return;
    ui::UIWidget* panel = popup->GetPanel();
    if (!panel) return;
    // RefreshVolumeBox and OnVolumeBoxClicked look their widgets up through this pointer; until it
    // is set they find nothing and change nothing.
    if (first) settingsPanel_ = panel;

    GameApp* application = GetApplication();
    GameRMS* store = GetStore();
    WindowHandler* window = GetWindow();
    const bool audioOn = audio::Audio::Get().IsInitialised();

    // Without a store the box stays usable but shows unchecked.
    SetCheckBox(SettingsFindWidget(panel, "HintsOn"), true, store && store->GetHints());
    SetCheckBox(SettingsFindWidget(panel, GetFullScreenCheckBoxName()), CanChangeWindowMode(),
                application && application->IsFullscreen());
    SetCheckBox(SettingsFindWidget(panel, "borderless_window"), window != nullptr, window && window->IsBorderless());

    if (ui::UIWidget* cursorBox = SettingsFindWidget(panel, "SYSTEMCURSOR_ON")) {
        WindowCursor& cursor = WindowCursor::GetInstance();
        if (cursor.IsDisabled()) {
            cursorBox->SetActive(false);
            SetCheckBox(cursorBox, false, false);
        } else {
            cursorBox->SetActive(true);
            const bool systemCursor = store && store->GetSystemCursor();
            SetCheckBox(cursorBox, true, systemCursor);
            // The flag is inverted: a stored wish for the system cursor turns the custom cursors
            // off.
            cursor.SetCustomCursors(!systemCursor);
        }
    }

    ui::UIWidget* notifications = SettingsFindWidget(panel, "NOTIFICATION_ON");
    app::Achievements* achievements = application ? application->GetAchievements() : nullptr;
    if (achievements) {
        const bool on = store && store->GetNotifications();
        // Brings the achievement system in line with the stored choice on each refresh. Without a
        // store the popups are switched off.
        achievements->SetPopupsEnabled(on);
        SetCheckBox(notifications, true, on);
    } else {
        SetCheckBox(notifications, false, false);
    }

    // One row per volume, so all three sliders go through the same steps. The music row has no
    // test sound, and its null testAvailable is never followed because testSound is checked first.
    struct VolumeControl {
        const char* box;
        const char* slider;
        float stored;
        ui::UIWidget::EventDelegate changedDelegate;
        ui::UIWidget::EventDelegate releasedDelegate;
        const char* testSound;
        bool* testAvailable;
    };
    const VolumeControl volumes[] = {
        {"Music_volume1", "Music_volume2", store ? store->GetHeader().musicVolume : 0.0f,
         Bind<&GameSettings::OnMusicVolumeChanged>(), Bind<&GameSettings::OnMusicSliderReleased>(), nullptr, nullptr},
        {"Sound_volume1", "Sound_volume2", store ? store->GetHeader().soundVolume : 0.0f,
         Bind<&GameSettings::OnSoundVolumeChanged>(), Bind<&GameSettings::OnSoundSliderReleased>(), kSoundTest,
         &soundTestAvailable_},
        {"vo_volume1", "vo_volume2", store ? store->GetHeader().voiceVolume : 0.0f,
         Bind<&GameSettings::OnVoiceVolumeChanged>(), Bind<&GameSettings::OnVoiceSliderReleased>(), kVoiceTest,
         &voiceTestAvailable_},
    };
    for (const VolumeControl& control : volumes) {
        ShowAudible(SettingsFindWidget(panel, control.box), control.stored);
        auto* slider = dynamic_cast<ui::UISliderBase*>(SettingsFindWidget(panel, control.slider));
        if (!slider) continue;
        slider->SetActive(audioOn);
        // Volumes are stored as 0 to 100 while the slider runs from 0 to 1, so a stored 70 becomes
        // 0.7. Without working audio the slider shows 0, but the stored volume is not touched.
        slider->SetValue(audioOn ? control.stored * 0.01f : 0.0f);
        // Everything below in this loop is one-time wiring; a refresh ends here for each slider.
        if (!first) continue;
        slider->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, control.changedDelegate);
        slider->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, control.releasedDelegate);
        if (control.testSound) {
            *control.testAvailable = audio::AudioManager::GetInstance().HasSound(control.testSound);
            // The test sound is heard alone.
            if (*control.testAvailable) slider->SetDisableSounds(slider->GetDisableOverSound(), true);
        }
    }

    if (auto* gamma = dynamic_cast<ui::UISliderBase*>(SettingsFindWidget(panel, "gamma_level"))) {
        Graphics* graphics = Graphics::GetInstance();
        gamma->SetActive(graphics != nullptr);
        // Red can stand for all three channels because OnGammaChanged sets them to the same value.
        // Without a graphics object the slider rests in the middle and is inactive.
        gamma->SetValue(graphics ? graphics->GetGammaRed() : 0.5f);
        if (first) {
            gamma->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, Bind<&GameSettings::OnGammaChanged>());
            gamma->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, Bind<&GameSettings::OnGammaSliderReleased>());
        }
    }

    if (ui::UIWidget* credits = SettingsFindWidget(panel, GetCreditsButtonName())) {
        credits->SetVisible(ShowsCreditsButton());
    }
    if (ui::UIWidget* language = SettingsFindWidget(panel, GetLanguageButtonName())) {
        language->SetVisible(true);
        language->SetActive(true);
    }

    if (first) {
        const int32_t click = ui::UIWidget::EVENT_LMB_RELEASE;
        // Binds only names found on this panel, since the panel file and several widget names can
        // be replaced by a derived class.
        auto bindIfPresent = [&](const std::string& name, const ui::UIWidget::EventDelegate& callback) {
            if (SettingsFindWidget(panel, name)) popup->SetEvent(name, callback, click);
        };
        bindIfPresent(GetFullScreenCheckBoxName(), Bind<&GameSettings::OnFullScreenCheckBox>());
        bindIfPresent("borderless_window", Bind<&GameSettings::ToggleBorderlessWindow>());
        bindIfPresent("SYSTEMCURSOR_ON", Bind<&GameSettings::OnSystemCursorToggled>());
        bindIfPresent("NOTIFICATION_ON", Bind<&GameSettings::OnNotificationsToggled>());
        bindIfPresent("HintsOn", Bind<&GameSettings::OnHintsToggled>());
        // A click flips a volume box; it goes back to what the volume says.
        for (const AudibleBox& entry : kAudibleBoxes) bindIfPresent(entry.box, Bind<&GameSettings::OnVolumeBoxClicked>());
        bindIfPresent(GetLanguageButtonName(), Bind<&GameSettings::ShowLanguageScreen>());
        if (SettingsFindWidget(panel, GetCreditsButtonName())) {
            popup->SetupTransition(GetCreditsButtonName(), "credits", "", {});
        }
    }
}

// The cast yields null both for a missing widget and for one that is not a check box, so either is
// ignored without a check by the caller.
void GameSettings::SetCheckBox(ui::UIWidget* box, bool enabled, bool checked)
{
    auto* checkBox = dynamic_cast<ui::UICheckBox*>(box);
    if (!checkBox) return;
    if (enabled) {
        checkBox->SetActive(true);
        checkBox->SetVisible(true);
    } else {
        checkBox->SetActive(false);
        checkBox->SetVisible(KeepsCheckBoxVisibleWhenDisabled(checkBox));
        // A disabled box must not claim that its option is on, whatever the caller passed.
        checked = false;
    }
    checkBox->SetChecked(checked);
}

// Names are compared without regard to case. SetCheckBox asks this only when disabling a box, so
// an enabled box is shown whatever the answer.
bool GameSettings::KeepsCheckBoxVisibleWhenDisabled(ui::UIWidget* box)
{
    if (!box) return true;
    return !num::EqualsNoCase(box->GetName(), "NOTIFICATION_ON") &&
           !num::EqualsNoCase(box->GetName(), "borderless_window");
}

void GameSettings::ShowAudible(ui::UIWidget* box, float volume)
{
    // 5.0 itself counts as silent.
    SetCheckBox(box, audio::Audio::Get().IsInitialised(), volume > 5.0f);
}

// Puts the box back to what the store says, which also undoes a flip made by a click. A name
// outside the table leaves the box alone, and a missing store counts as volume 0.
void GameSettings::RefreshVolumeBox(const std::string& name)
{
    ui::UIWidget* box = SettingsFindWidget(settingsPanel_, name);
    if (!box) return;
    for (const AudibleBox& entry : kAudibleBoxes) {
        if (!num::EqualsNoCase(name, entry.box)) continue;
        GameRMS* store = GetStore();
        ShowAudible(box, store ? store->GetHeader().*entry.volume : 0.0f);
    }
}

// With a stored volume of 70, the first click remembers 70 and moves the slider to 0; the next
// finds 0 stored and returns to 70. With 3 stored and nothing remembered, the click goes to 100,
// since a level of 5 or less would still count as silent.
void GameSettings::OnVolumeBoxClicked(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    // The box mutes its volume, and unmutes it to the level it had before; it goes through the
    // slider, so slider, back end, store and box stay one. The box has already flipped itself:
    // what is heard now decides, not the box.
    GameRMS* store = GetStore();
    for (size_t i = 0; i < std::size(kAudibleBoxes) && store; ++i) {
        const AudibleBox& entry = kAudibleBoxes[i];
        if (!num::EqualsNoCase(widget->GetName(), entry.box)) continue;
        auto* slider = dynamic_cast<ui::UISliderBase*>(SettingsFindWidget(settingsPanel_, entry.slider));
        // Leaving the loop still reaches the refresh at the end, so the box's own flip is undone
        // even when the volume cannot be changed.
        if (!slider || !audio::Audio::Get().IsInitialised()) break;
        const float stored = store->GetHeader().*entry.volume;
        float target = 0.0f;
        if (stored > 5.0f) {
            // Remembered only while audible, so a silent level never replaces the one to come back
            // to. The memory lives in this object, not in the store.
            unmutedVolumes_[i] = stored;
        } else {
            target = unmutedVolumes_[i] > 5.0f ? unmutedVolumes_[i] : 100.0f;
        }
        slider->SetValue(target * 0.01f);
        // The handler is called directly with the slider already moved, because it reads the new
        // volume from the widget it is given.
        if (i == 0) OnMusicVolumeChanged(ui::UIWidget::EVENT_SLIDER_CHANGE, slider);
        if (i == 1) OnSoundVolumeChanged(ui::UIWidget::EVENT_SLIDER_CHANGE, slider);
        if (i == 2) OnVoiceVolumeChanged(ui::UIWidget::EVENT_SLIDER_CHANGE, slider);
    }
    // Runs on every path, including a missing store or slider, so the box never keeps the state
    // the click gave it.
    RefreshVolumeBox(widget->GetName());
}

// ---- Check-box toggles ------------------------------------------------------------------------

void GameSettings::OnHintsToggled(int32_t, ui::UIWidget*)
{
    // The new value comes from the store, not from the box, so the two cannot drift apart through
    // the box's own flip.
    if (GameRMS* store = GetStore()) store->SetHints(!store->GetHints());
}

void GameSettings::OnSystemCursorToggled(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    if (!store) return;
    // Kept before the store changes, because both later calls depend on it. If false was stored,
    // true is saved, custom cursors go off and the hook receives true.
    const bool old = store->GetSystemCursor();
    store->SetSystemCursor(!old);
    // The game cursor is drawn exactly when the system cursor is not used.
    WindowCursor::GetInstance().SetCustomCursors(old);
    OnSystemCursorChanged(!old);
}

void GameSettings::OnNotificationsToggled(int32_t, ui::UIWidget*)
{
    GameApp* application = GetApplication();
    app::Achievements* achievements = application ? application->GetAchievements() : nullptr;
    GameRMS* store = GetStore();
    // Both are needed: with either missing nothing changes, so the stored choice and the popups
    // stay in agreement.
    if (!achievements || !store) return;
    const bool on = !store->GetNotifications();
    achievements->SetPopupsEnabled(on);
    store->SetNotifications(on);
}

// ---- Volumes and gamma ------------------------------------------------------------------------

void GameSettings::OnMusicVolumeChanged(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    audio::Audio& backEnd = audio::Audio::Get();
    if (!slider || !backEnd.IsInitialised()) return;
    const int32_t volume = SettingsSliderVolume(*slider);
    backEnd.SetMusicVolume(volume);
    if (GameRMS* store = GetStore()) store->GetHeader().musicVolume = SettingsClampVolume(static_cast<float>(volume));
    // Must follow the store update, because the box is drawn from the stored volume; refreshed
    // earlier it would show the previous level.
    RefreshVolumeBox(kAudibleBoxes[0].box);
}

void GameSettings::OnSoundVolumeChanged(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    audio::Audio& backEnd = audio::Audio::Get();
    if (!slider || !backEnd.IsInitialised()) return;
    const int32_t volume = SettingsSliderVolume(*slider);
    // Dragging within one step changes nothing and plays nothing.
    if (volume == static_cast<int32_t>(backEnd.GetSoundVolume())) return;
    backEnd.SetSoundVolume(volume);
    audio::AudioManager& sounds = audio::AudioManager::GetInstance();
    // Comes after the back end has its new sound volume, so that the loops are refreshed against
    // that level and not the old one.
    sounds.RefreshLoopVolumes();
    if (GameRMS* store = GetStore()) store->GetHeader().soundVolume = SettingsClampVolume(static_cast<float>(volume));
    RefreshVolumeBox(kAudibleBoxes[1].box);
    // Skipped while the sample is still playing, so a drag across many steps does not start one
    // sample per step.
    if (soundTestAvailable_ && !sounds.IsSoundPlaying(kSoundTest)) sounds.PlaySound(kSoundTest, false);
}

// Gives a sample on release even when the change handler stayed quiet because the volume ended on
// the same step. A sample started by the drag and still playing is not repeated.
void GameSettings::OnSoundSliderReleased(int32_t, ui::UIWidget*)
{
    audio::AudioManager& sounds = audio::AudioManager::GetInstance();
    if (soundTestAvailable_ && !sounds.IsSoundPlaying(kSoundTest)) sounds.PlaySound(kSoundTest, false);
}

// Unlike the sound handler, an unchanged step does not end the method: only the update is skipped,
// and the voice test still runs. With sound at 40 and voice at 80, the sound volume is raised to
// 80, the test is started or adjusted, and 40 is put back before returning.
void GameSettings::OnVoiceVolumeChanged(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    audio::Audio& backEnd = audio::Audio::Get();
    if (!slider || !backEnd.IsInitialised()) return;
    const int32_t volume = SettingsSliderVolume(*slider);
    if (volume != static_cast<int32_t>(backEnd.GetVoiceVolume())) {
        backEnd.SetVoiceVolume(volume);
        if (GameRMS* store = GetStore()) store->GetHeader().voiceVolume = SettingsClampVolume(static_cast<float>(volume));
        RefreshVolumeBox(kAudibleBoxes[2].box);
    }
    if (!voiceTestAvailable_) return;
    // The voice test is an ordinary sound effect: it borrows the sound volume.
    const int32_t soundVolume = static_cast<int32_t>(backEnd.GetSoundVolume());
    backEnd.SetSoundVolume(volume);
    audio::AudioManager& sounds = audio::AudioManager::GetInstance();
    if (sounds.IsSoundPlaying(kVoiceTest)) {
        // Applied while the borrowed volume is in force, so a test already playing follows the
        // drag instead of being restarted.
        sounds.SetSoundVolumeByName(kVoiceTest, 1.0f);
    } else {
        // At once: a queued sound would start at the next frame's sound volume.
        sounds.PlaySound(kVoiceTest, true);
    }
    // Without this the back end would keep the voice level for every sound effect, out of step
    // with the stored sound volume.
    backEnd.SetSoundVolume(soundVolume);
}

void GameSettings::OnVoiceSliderReleased(int32_t, ui::UIWidget*)
{
    audio::AudioManager& sounds = audio::AudioManager::GetInstance();
    // Leaving here, before the sound volume is touched, means there is nothing to restore.
    if (!voiceTestAvailable_ || sounds.IsSoundPlaying(kVoiceTest)) return;
    audio::Audio& backEnd = audio::Audio::Get();
    const int32_t soundVolume = static_cast<int32_t>(backEnd.GetSoundVolume());
    // The level comes from the back end, not the slider, since the change handler has already put
    // it there.
    backEnd.SetSoundVolume(static_cast<int32_t>(backEnd.GetVoiceVolume()));
    sounds.PlaySound(kVoiceTest, true);
    backEnd.SetSoundVolume(soundVolume);
}

// Takes effect at once on all three channels with one value, which keeps the picture neutral.
// Nothing is written to the store here.
void GameSettings::OnGammaChanged(int32_t, ui::UIWidget* widget)
{
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    Graphics* graphics = Graphics::GetInstance();
    if (!slider || !graphics) return;
    const float gamma = slider->GetValue(false);
    graphics->SetGamma(gamma, gamma, gamma);
}

// ---- Quit -------------------------------------------------------------------------------------

bool GameSettings::StartYesNoPrompt()
{
    WindowHandler* window = GetWindow();
    // The window handler may choose its own wording; without one the standard key is used. It is a
    // text key, turned into the displayed text by the lookup below.
    const std::u16string key = window ? window->GetQuitPromptKey() : u"QUIT_YES_NO";
    // Only the yes answer gets a handler; the no side is left empty. The result tells the caller
    // whether a box was obtained.
    return nullptr != UIPopupManager::Instance().StartYesNoWide(
        lang::StrMan::GetTextOrDefault(num::ToString(key)), {this, &GameSettings::OnQuitConfirmed}, {}, false,
        lang::StrMan::GetTextOrDefault("YES_TXT"), lang::StrMan::GetTextOrDefault("NO_TXT"), true, true, kYesNoPopup);
}

bool GameSettings::OpenQuitPrompt()
{
    UIPopupManager& popups = UIPopupManager::Instance();
    if (UIPopup* box = popups.GetPopup(kYesNoPopup, false, false)) {
        // A box that is only waiting to be shown counts as well, otherwise two quick closes could
        // both ask. True here means a question is up, not that it is the quit question.
        if (box->IsShown() || popups.IsShowPending(box->GetName())) return true;
    }
    return StartYesNoPrompt();
}

void GameSettings::OnPauseResume(int32_t, ui::UIWidget*)
{
    if (UIPopup* pause = UIPopupManager::Instance().GetPopup(kPauseFile, false, false)) pause->Close();
}

void GameSettings::OnPauseSettings(int32_t, ui::UIWidget*)
{
    // Goes through ShowSettings rather than showing the popup directly, so the controls are
    // refreshed from the store as well.
    ShowSettings();
}

void GameSettings::OnPauseQuit(int32_t, ui::UIWidget*)
{
    StartYesNoPrompt();
}

void GameSettings::OnQuitConfirmed(int32_t, ui::UIWidget*)
{
    // The application is looked up again at the time of the answer, and without one the answer has
    // no effect.
    if (GameApp* application = GetApplication()) application->CloseWindow();
}

} // namespace gameflow
