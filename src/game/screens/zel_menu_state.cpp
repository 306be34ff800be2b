/*
 * Runs the main menu: the profile slots, the name field, the play, options and delete buttons, the
 * animated logo, sparkles and snow, and the keys that work the popups. OnEnter finds the widgets
 * by name, SetupWidgets binds them, and their clicks arrive through OnWidget. Update moves the
 * animations and stores an edited name, while RefreshProfileButtons redraws the slots from the
 * profile store after a change. The widget pointers are borrowed from the panel and are valid from
 * OnEnter to OnExit. A typed name must go through KeepPlayerName before another profile is chosen,
 * because a refresh overwrites the field.
 */
#include "game/screens/zel_menu_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_game_rms.h"
#include "game/rules/zel_util.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_keys.h"
#include "game/screens/zel_profile_ui.h"
#include "game/screens/zel_video_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_profile_ui.h"
#include "platform/key_codes.h"
#include "platform/window_handler.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/vfx_snow.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// A profile that won the last stage has opened one past it, which does not exist: its label
// names the last stage there is.
int32_t ProgressStage(int32_t highest)
{
    const hst::HSTStageData& stages = hst::HSTStageData::Instance();
    // An index the table knows, or one above kLastUnlockingStage, is returned untouched; the scan
    // below serves the rest. If the table ends at 60 and the limit is not below 61, a highest of
    // 61 comes back as 60.
    if (highest > hst::HSTProfile::kLastUnlockingStage || stages.FindByIndex(highest)) return highest;
    int32_t last = 0;
    for (const auto& [key, stage] : stages.GetRecords()) {
        if (stage->Index >= 1 && stage->Index <= highest) last = std::max(last, stage->Index);
    }
    // With no stage between 1 and highest in the table, the number passed in is shown as it is.
    return last > 0 ? last : highest;
}

constexpr int32_t kMenuBackLayers = 2;  // "BG" then "BACK"
// The snow: slow flakes, a far dim layer and a near bright one, in a light breeze to the right.
constexpr const char* kMenuSnowFlake = "effects/snowflake.png";
constexpr float kMenuSnowSpeed = 0.12f;
constexpr float kMenuSnowGustShare = 0.35f;

// The panel numbers these widgets from 1 and the arrays count from 0, so slot i is looked up as i
// + 1.
constexpr const char* kProfileFormat = "profile%d";
constexpr const char* kProgressFormat = "level_progress%d";
constexpr const char* kSparkleFormat = "sparkle%d";
constexpr const char* kFreeSlotImage = "profile_off";
constexpr const char* kFreeSlotOver = "profile_on";
constexpr const char* kFreeSlotClick = "profile_click";
constexpr int32_t kStateOff = 0;
constexpr int32_t kStateOver = 1;
constexpr int32_t kStateClick = 2;
constexpr float kLogoTurn = 6.28318f;
constexpr float kSparkleTwoPi = 6.283f;
constexpr float kSelectorSpeed = 0.75f;
constexpr int32_t kF2 = 113;
constexpr int32_t kF9 = 120;

// The clamp keeps the count within the button arrays whatever the store reports, and a missing
// store counts as no profiles.
int32_t ProfileCount(const hst::HSTGameRMS* store)
{
    return store ? std::clamp(store->GetProfileCount(), 0, ZELMainMenuState::kProfileSlots) : 0;
}

// -1 stands for no store; callers test for a negative index before using it on an array.
int32_t CurrentProfileIndex(const hst::HSTGameRMS* store) { return store ? store->GetCurrentProfileIndex() : -1; }

// The profile buttons have the second flag of SetDisableSounds set in SetupWidgets, and
// OnProfileButton plays their sound through here, so it is heard just for the events that are
// acted on.
void PlayClickSound(const ui::UIWidget& widget)
{
    if (widget.GetClickSound().empty()) return;
    audio::Audio::Get().PlaySound(widget.GetClickSound(), 1.0f, 0.0f);
}

} // namespace

ZELMainMenuState::ZELMainMenuState(camera::FbCamera* camera, vfx::VFXSystem* effects)
    : gameflow::UIState(camera, kPanelFile), effects_(effects), snow_(std::make_unique<vfx::VFXSnow>())
{
    snow_->SetSpeed(kMenuSnowSpeed);
    snow_->wind.randomShare = kMenuSnowGustShare;
    snow_->wind.SetDirection({0.06f, 0.0f});
    snow_->AddLayer(kMenuSnowFlake, 45, {0.3f, 0.55f});
    snow_->AddLayer(kMenuSnowFlake, 18, {0.75f, 1.0f});
}

ZELMainMenuState::~ZELMainMenuState() = default;

// The effects system handed to the constructor wins; without one the menu shares the global
// instance, so clearing or resetting it on exit touches that shared system.
vfx::VFXSystem& ZELMainMenuState::GetEffects() const
{
    return effects_ ? *effects_ : vfx::VFXSystem::Instance();
}

hst::HSTGameRMS* ZELMainMenuState::Store() const
{
    if (store_) return store_;
    return ZELUtil::GetGameRMS();
}

// A negative cheatsForTests_ means no override, and the application is asked; with no application
// running the answer is off.
bool ZELMainMenuState::AreCheatsOn() const
{
    if (cheatsForTests_ >= 0) return cheatsForTests_ != 0;
    GameApp* application = GameApp::GetInstance();
    return application && application->AreCheatsEnabled();
}

std::string ZELMainMenuState::VersionText(bool cheats)
{
    return std::string("Ver. ") + ZELApp::kVersion + " " + kPlatform + (cheats ? " +cheat" : "");
}

// When goTo_ is set it replaces the flow manager completely: the hook receives the request and no
// state change is asked for here.
void ZELMainMenuState::Go(const std::string& state)
{
    if (goTo_) {
        goTo_(kTransition, state);
        return;
    }
    gameflow::GameFlowManager::Instance().GoToState(kTransition, state);
}

// The order matters: the panel has to exist before any widget is looked up, and SetupWidgets comes
// last because it may ask for another state when there is no profile. The volumes are set from the
// store's header before the music is chosen.
bool ZELMainMenuState::OnEnter()
{
    popupWasOpen_ = false;
    if (hst::HSTGameRMS* store = Store()) {
        const GameRMSHeader& header = store->GetHeader();
        audio::Audio::Get().SetSoundVolume(static_cast<int32_t>(header.soundVolume));
        audio::Audio::Get().SetMusicVolume(static_cast<int32_t>(header.musicVolume));
    }
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusicByName(kMusic, true);
    // Loaded with the state; a panel lost since (a reload of the UI) comes back now.
    if (GetPanels().empty()) AddPanel(kPanelFile, true);
    // May be null when the panel could not be loaded; the lookups that follow and SetupWidgets
    // allow for that, and the per-frame code checks each widget pointer it uses.
    menuPanel_ = GetPanels().empty() ? nullptr : GetPanels().front();
    logo_ = menuPanel_ ? menuPanel_->FindChild(kLogo) : nullptr;
    if (logo_) {
        logoBase_ = logo_->GetScreenPosition();
        logo_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this,
                        [](void* menu, int32_t, ui::UIWidget*) { static_cast<ZELMainMenuState*>(menu)->OnLogoClicked(); });
    }
    logoBob_.remaining = logoBob_.duration;
    if (ui::UIWidget* version = menuPanel_ ? menuPanel_->FindChild(kVersionLine) : nullptr) {
        version->SetText(VersionText(AreCheatsOn()));
    }
    const bool result = gameflow::UIState::OnEnter();
    StartMenuTimer();
    // Left while the game shut down: the sets come back now that the device stands.
    if (!GetEffects().GetNumberSet()) GetEffects().Init();
    SetupWidgets();
    return result;
}

// Returns false, with nothing bound, when there is no panel. The two popups are created on the
// first visit and kept for later ones, whereas the widget bindings are made anew on each entry.
bool ZELMainMenuState::SetupWidgets()
{
    if (!menuPanel_) return false;
    if (!optionsMenu_) optionsMenu_.reset(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    if (!profileUI_) profileUI_ = std::make_unique<ZELProfileUI>();
    // Their panels may have let their images go while another screen was up.
    ZELUtil::ReloadPopupSprites(optionsMenu_.get());
    ZELUtil::ReloadPopupSprites(profileUI_.get());

    if (ui::UIWidget* social = menuPanel_->FindChild(kSocialButton)) social->Hide();
    for (const char* name : {kPlayButton, kSettingsButton, kSocialButton, kDeleteButton}) {
        if (ui::UIWidget* widget = menuPanel_->FindChild(name)) {
            widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMainMenuState::OnWidget);
        }
    }
    for (int32_t i = 0; i < kSparkles; ++i) {
        sparkles_[i].widget = menuPanel_->FindChildFormat(kSparkleFormat, i + 1);
        sparkles_[i].phase = 0.0f;
        RandomiseSparkle(sparkles_[i]);
    }
    for (int32_t i = 0; i < kProfileSlots; ++i) {
        ui::UIWidget* button = menuPanel_->FindChildFormat(kProfileFormat, i + 1);
        profileButtons_[i] = button;
        // Forgetting the remembered picture makes the RefreshProfileButtons call below set it
        // again even when the profile's picture has not changed since the last visit.
        profileImages_[i].clear();
        if (!button) continue;
        // The index rides on the widget; it owns nothing.
        button->SetUserDataOwned(false);
        button->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(i)), nullptr);
        button->SetDisableSounds(button->GetDisableOverSound(), true);
        // All three events are needed: an existing profile answers to a click or double click, the
        // free slot to the release. OnProfileButton sorts them out.
        for (int32_t event : {ui::UIWidget::EVENT_LMB_CLICK, ui::UIWidget::EVENT_LMB_DBL_CLICK,
                              ui::UIWidget::EVENT_LMB_RELEASE}) {
            button->SetEvent(event, this, &ZELMainMenuState::OnWidget);
        }
    }
    selector_ = menuPanel_->FindChild(kSelector);
    if (selector_ && profileButtons_[0]) {
        selectorOffset_ = selector_->GetScreenPosition() - profileButtons_[0]->GetScreenPosition();
    }
    deleteButton_ = menuPanel_->FindChild(kDeleteButton);
    nameField_ = menuPanel_->FindChild(kNameField);
    RefreshProfileButtons(true);
    if (!hst::HSTSaveData::Instance().GetCurrentProfile()) OpenProfileCreation();
    return true;
}

// The object is the menu that was passed to SetEvent. A widget whose name matches none of the four
// is taken for a profile button, so a new button bound to this handler needs its own branch here.
void ZELMainMenuState::OnWidget(void* object, int32_t event, ui::UIWidget* widget)
{
    auto* menu = static_cast<ZELMainMenuState*>(object);
    const std::string& name = widget->GetName();
    if (name == kPlayButton) {
        menu->Play();
    } else if (name == kSettingsButton) {
        menu->OpenOptionsMenu();
    } else if (name == kSocialButton) {
        menu->OpenSocialPage();
    } else if (name == kDeleteButton) {
        menu->AskDeleteProfile();
    } else {
        menu->OnProfileButton(event, widget);
    }
}

// The remainder runs from 0 to 69, so the speed lies between 0.13 and about 0.268 cycles per unit
// of dt, and sparkles drift out of step with each other. The kind, 0 to 3, picks the channel that
// SparkleColour dims.
void ZELMainMenuState::RandomiseSparkle(Sparkle& sparkle)
{
    const int32_t r1 = std::abs(std::rand());
    const int32_t r2 = std::abs(std::rand());
    sparkle.speed = (0.65f + 0.01f * static_cast<float>(r1 % 70)) * 0.2f;
    sparkle.kind = r2 % 4;
}

// Kind 0 dims alpha, kinds 1, 2 and 3 dim red, green and blue. The value is a cosine around 265
// capped at 255, so it rests at full for a little over half the cycle. At phase 0.5 it falls to
// about 200 for kind 0 (265 - 65) and about 160 for the others (265 - 105).
num::ColorARGB ZELMainMenuState::SparkleColour(const Sparkle& sparkle)
{
    const float amplitude = sparkle.kind == 0 ? 65.0f : 105.0f;
    const int32_t v = std::min(static_cast<int32_t>(std::cos(sparkle.phase * kSparkleTwoPi) * amplitude) + 265, 255);
    const uint32_t value = static_cast<uint32_t>(std::max(v, 0));
    const uint32_t a = sparkle.kind == 0 ? value : 255u;
    const uint32_t r = sparkle.kind == 1 ? value : 255u;
    const uint32_t g = sparkle.kind == 2 ? value : 255u;
    const uint32_t b = sparkle.kind == 3 ? value : 255u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Swings between 255 at phase 0 and about 55 at phase 0.5, so the selector dims but does not
// vanish.
int32_t ZELMainMenuState::SelectorAlpha(float phase)
{
    return 155 + static_cast<int32_t>(100.0f * std::cos(phase * kSparkleTwoPi));
}

// At 0.75 cycles per unit of dt a pulse takes about 1.33 units. The phase moves on even without a
// selector, and the low 24 bits stay white so that just the alpha changes.
void ZELMainMenuState::PulseSelector(ui::UIWidget* selector, float& phase, float dt)
{
    phase += dt * kSelectorSpeed;
    if (phase > 1.0f) phase -= 1.0f;
    if (!selector) return;
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(SelectorAlpha(phase), 0, 255));
    selector->SetColorPacked((alpha << 24) | 0x00FFFFFFu);
}

// Update uses this to hold the menu's own animations and name handling, and OnKeyDown to keep the
// F2 and F9 keys from acting behind a popup.
bool ZELMainMenuState::IsCovered() const
{
    // The fade's own word first; popups it does not serve cover the menu as well.
    return ZELFadePanelManager::Get().IsShown() ||
           gameflow::UIPopupManager::Instance().CountOpenPopups(true, nullptr) > 0;
}

// The logo, fade, open popups, effects and snow are moved before the test for a cover, so they
// keep going under a popup. The name field, sparkles and selector wait until the menu is
// uncovered.
bool ZELMainMenuState::Update(float dt)
{
    if (!gameflow::UIState::Update(dt)) return false;
    // A profile made, chosen or deleted here takes the timer over.
    if (gameflow::Achievements::GetCurrentProfileSlot() != timerSlot_) {
        // Stopping first closes the timer on the slot it was started for, still held in
        // timerSlot_; starting then reads the new current slot.
        StopMenuTimer();
        StartMenuTimer();
    }
    logoBob_.Tick(dt);
    if (logo_) {
        // One full sine turn per period, so the logo leaves its base position and returns to it
        // without a jump at the restart. The offset is added to the stored base and not to the
        // last position, so errors do not build up from frame to frame.
        const float rise = std::sin(logoBob_.GetProgress() * kLogoTurn) * kLogoRise;
        logo_->SetScreenPosition(logoBase_ + math::Vec2(0.0f, rise));
    }
    if (logoBob_.remaining < 0.0f) logoBob_.remaining = logoBob_.duration;
    ZELFadePanelManager::Get().UpdateForTopPanel(dt);
    if (optionsMenu_ && optionsMenu_->IsOpen()) optionsMenu_->Update(dt);
    if (profileUI_ && profileUI_->IsOpen()) profileUI_->Update(dt);
    GetEffects().Tick(dt);
    if (!IsSceneOff()) snow_->Tick(dt);
    if (IsCovered()) {
        popupWasOpen_ = true;
        return true;
    }
    // A popup may have made, changed or removed a profile, so the slots are redrawn once after it
    // closes. This has to come before KeepPlayerName: the refresh loads the current profile's name
    // into the field, and otherwise the old text could be saved under the new profile.
    if (popupWasOpen_) {
        RefreshProfileButtons(false);
        popupWasOpen_ = false;
    }
    KeepPlayerName();
    TickSparkles(dt);
    if (selector_ && selector_->IsVisible()) PulseSelector(selector_, selectorPhase_, dt);
    return true;
}

// The fade keeps moving during a screen change, when Update may not be the one running. The base's
// result is not passed on.
bool ZELMainMenuState::TransitionUpdate(float dt)
{
    gameflow::UIState::TransitionUpdate(dt);
    ZELFadePanelManager::Get().UpdateForTopPanel(dt);
    return true;
}

void ZELMainMenuState::TickSparkles(float dt)
{
    for (Sparkle& sparkle : sparkles_) {
        if (!sparkle.widget) continue;
        sparkle.phase += sparkle.speed * dt;
        // The new speed and kind are drawn right at the wrap, where the cosine is near its top and
        // each kind gives plain white, so the change of channel cannot be seen.
        if (sparkle.phase > 1.0f) {
            sparkle.phase -= 1.0f;
            RandomiseSparkle(sparkle);
        }
        sparkle.widget->SetColorPacked(SparkleColour(sparkle));
    }
}

// Slots below the count are existing profiles, the slot equal to it is the free one, and later
// slots are hidden. With 2 profiles, slots 0 and 1 show profiles, slot 2 offers a new one and
// anything after it is hidden; with every slot used there is no free one.
void ZELMainMenuState::RefreshProfileButtons(bool resetSelector)
{
    hst::HSTGameRMS* store = Store();
    const int32_t count = ProfileCount(Store());
    const int32_t current = CurrentProfileIndex(Store());
    for (int32_t i = 0; i < kProfileSlots; ++i) {
        ui::UIWidget* button = profileButtons_[i];
        if (!button) continue;
        const bool shown = i <= count;
        button->SetVisible(shown);
        if (!shown) continue;
        const bool exists = i < count;
        const std::string image = exists && store ? store->GetProfileImage(i) : std::string(kFreeSlotImage);
        // The picture is set again just when its name differs from the one remembered, because
        // this method also runs after each popup.
        if (image != profileImages_[i]) {
            profileImages_[i] = image;
            button->SetStateImage(kStateOff, image);
        }
        button->SetStateImage(kStateOver, exists ? std::string() : std::string(kFreeSlotOver));
        button->SetStateImage(kStateClick, exists ? std::string() : std::string(kFreeSlotClick));
        // The free slot gets the same tint as the current profile, so that it does not look like
        // one of the unselected ones.
        button->SetColorPacked(i == current || i == count ? kCurrentTint : kOtherTint);
        if (ui::UIWidget* label = button->FindChildFormat(kProgressFormat, i + 1)) {
            label->SetVisible(exists);
            if (exists && store) {
                label->SetText(ZELUtil::FormatLevelNumber(ProgressStage(store->GetHighestStageUnlocked(i)), false));
            }
        }
    }
    if (resetSelector) selectorPhase_ = 0.0f;
    if (selector_) {
        // The index is checked against the array before it is used, and against the count after,
        // so the selector hides when nothing is selected or when the selected slot holds no
        // profile.
        ui::UIWidget* under = current >= 0 && current < kProfileSlots ? profileButtons_[current] : nullptr;
        if (under && current < count) {
            selector_->SetScreenPosition(under->GetScreenPosition() + selectorOffset_);
            selector_->SetVisible(true);
        } else {
            selector_->SetVisible(false);
        }
    }
    if (deleteButton_) deleteButton_->SetVisible(count > 0);
    // This replaces whatever is in the name field, including an edit that has not been stored yet.
    ShowPlayerName();
}

// shownName_ is the baseline KeepPlayerName compares with, so it must change together with the
// field; setting the text alone would look like an edit by the player.
void ZELMainMenuState::ShowPlayerName()
{
    if (!nameField_) return;
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    shownName_ = profile ? profile->GetName() : std::string();
    nameField_->SetText(shownName_);
}

// Polled from Update, and called before a profile is picked and on exit. Returns true just when a
// changed name was handed to the profile and the store.
bool ZELMainMenuState::KeepPlayerName()
{
    if (!nameField_) return false;
    const ui::UIManager* manager = ui::UIManager::Existing();
    // While the field has the text focus the name is still being typed, and saving now would store
    // each half-finished version.
    if (manager && manager->HasTextFocus() && manager->GetFocusWidget() == nameField_) return false;
    const std::string typed = nameField_->GetText();
    if (typed == shownName_) return false;
    hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    const std::string name = num::Trim(typed);
    if (!profile || name.empty()) {
        // Nothing to keep it in, or nothing kept: the field shows the name as it stands.
        ShowPlayerName();
        return false;
    }
    profile->SetName(name);
    shownName_ = name;
    // The trimmed name goes back into the field so that it matches shownName_. Typing " Cat "
    // stores "Cat"; if the spaces stayed in the field, the next frame would see a difference again
    // and save once more, frame after frame.
    if (name != typed) nameField_->SetText(name);
    if (hst::HSTGameRMS* store = Store()) {
        store->SetDirty(true);
        store->Save();
    }
    return true;
}

void ZELMainMenuState::OnProfileButton(int32_t event, ui::UIWidget* widget)
{
    if (!widget) return;
    // A name just typed belongs to the profile it was typed for, before another one is chosen
    // or made.
    KeepPlayerName();
    // The slot number was stored in the user data pointer by SetupWidgets and is read back as a
    // number, not followed as an address. The clamp keeps it inside the slots.
    const int32_t index = std::clamp(static_cast<int32_t>(reinterpret_cast<intptr_t>(widget->GetUserData())), 0,
                                     kProfileSlots - 1);
    const int32_t count = ProfileCount(Store());
    if (index < count) {
        if (event != ui::UIWidget::EVENT_LMB_CLICK && event != ui::UIWidget::EVENT_LMB_DBL_CLICK) return;
        PlayClickSound(*widget);
        if (hst::HSTGameRMS* store = Store()) store->SetProfile(index);
        RefreshProfileButtons(true);
        return;
    }
    if (event != ui::UIWidget::EVENT_LMB_RELEASE) return;
    PlayClickSound(*widget);
    OpenProfileCreation();
}

namespace {

// Null when there is no application or when its achievement object is of another type; callers
// then skip their counting or timing.
gameflow::Achievements* MenuAchievements()
{
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

} // namespace

void ZELMainMenuState::OnLogoClicked()
{
    if (gameflow::Achievements* achievements = MenuAchievements()) achievements->IncCounter(kClickCounter);
}

// timerSlot_ is set just when the timer really started. Otherwise it keeps its value, -1 after a
// stop, and Update tries again on later frames for as long as the current slot differs from it.
void ZELMainMenuState::StartMenuTimer()
{
    gameflow::Achievements* achievements = MenuAchievements();
    const int32_t slot = gameflow::Achievements::GetCurrentProfileSlot();
    if (!achievements || slot < 0) return;
    if (achievements->StartTimer(kMenuTimer, slot)) timerSlot_ = slot;
}

// Uses the remembered slot because the current profile may have changed since the start. Resetting
// to -1 makes a second call harmless.
void ZELMainMenuState::StopMenuTimer()
{
    gameflow::Achievements* achievements = MenuAchievements();
    if (achievements && timerSlot_ >= 0) achievements->StopTimer(kMenuTimer, timerSlot_);
    timerSlot_ = -1;
}

// Only asks the question; the deletion happens in OnDeleteYes. The count is checked first so that
// an empty store raises no question.
void ZELMainMenuState::AskDeleteProfile()
{
    if (ProfileCount(Store()) < 1) return;
    gameflow::UIPopupManager::Instance().StartYesNoWide(
        lang::StrMan::GetTextOrDefault("txt_sure_delete_profile"), {this, &ZELMainMenuState::OnDeleteYes},
        {this, &ZELMainMenuState::OnDeleteNo}, false, lang::StrMan::GetTextOrDefault("YES_TXT"),
        lang::StrMan::GetTextOrDefault("NO_TXT"), true, false, gameflow::popup_widgets::kYesNoPanel);
}

void ZELMainMenuState::OnDeleteYes(int32_t, ui::UIWidget*) { DeleteCurrentProfile(); }

void ZELMainMenuState::DeleteCurrentProfile()
{
    hst::HSTGameRMS* store = Store();
    if (!store || ProfileCount(Store()) < 1) return;
    const int32_t current = CurrentProfileIndex(Store());
    // The range test covers a store with profiles but none selected: nothing is deleted then, and
    // the first profile is still made current below.
    if (current >= 0 && current < store->GetProfileCount()) store->DeleteProfile(current);
    // The last profile gone, no profile is selected: selecting slot 0 would make an empty
    // record current.
    if (store->GetProfileCount() > 0) store->SetProfile(0);
    RefreshProfileButtons(true);
}

void ZELMainMenuState::OpenProfileCreation()
{
    // The game's own profile screen when it is there; the framework's popup otherwise.
    if (gameflow::GameFlowManager::Instance().Find(kProfileState)) {
        Go(kProfileState);
        return;
    }
    if (!profileUI_) profileUI_ = std::make_unique<ZELProfileUI>();
    if (!profileUI_->IsOpen()) profileUI_->Show();
}

// Without a profile, Play leads to creating one. A profile with no current stage gets the trailer
// first, and any other goes straight to the map.
void ZELMainMenuState::Play()
{
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) {
        OpenProfileCreation();
        return;
    }
    if (profile->GetCurrentStage().empty()) {
        // The video state loads the trailer now, so a file it cannot open sends Play to the map.
        auto* video = dynamic_cast<ZELVideoState*>(gameflow::GameFlowManager::Instance().Find(kVideoState));
        if (video && video->PlayVideo(kTrailer, 0.0f)) {
            Go(kVideoState);
            return;
        }
    }
    Go(kMapState);
}

// Creates the menu if SetupWidgets has not done so, and ignores a press while it is already open.
void ZELMainMenuState::OpenOptionsMenu()
{
    if (!optionsMenu_) optionsMenu_.reset(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    if (optionsMenu_ && !optionsMenu_->IsOpen()) optionsMenu_->Show();
}

void ZELMainMenuState::OpenSocialPage()
{
    // Does nothing without a window or when the configuration holds no address for the key.
    GameApp* application = GameApp::GetInstance();
    if (!application || !application->GetWindow()) return;
    const std::string address = application->GetConfigString(kSocialPageKey, "");
    // The window's open-URL service refuses anything but a plain web address.
    if (!address.empty()) application->GetWindow()->OpenURL(address);
}

// HandleBackKey reports through target which popup the back key would go to, and the menu closes
// only if that is its own panel. Returning true tells OnKeyDown that the key is used up.
bool ZELMainMenuState::CloseOptionsMenuOnBack()
{
    if (!optionsMenu_ || !optionsMenu_->IsOpen() || zel::IsTyping()) return false;
    gameflow::UIPopup* target = nullptr;
    gameflow::UIPopupManager::Instance().HandleBackKey(true, &target, false);
    // A question over the menu (quit?) waits for its answer.
    if (!target || target != optionsMenu_->GetPanel()) return false;
    // A second press during the slide-out does not start the close again, yet still counts as
    // handled, so it does not reach PressTopPopupClose.
    if (!optionsMenu_->IsCollapsing()) optionsMenu_->OnClose(0, nullptr);
    return true;
}

bool ZELMainMenuState::PressTopPopupClose()
{
    if (zel::IsTyping()) return false;
    gameflow::UIPopup* target = nullptr;
    // The back key's own choice: the top popup that may close on it, not busy, no widget
    // holding the mouse.
    gameflow::UIPopupManager::Instance().HandleBackKey(true, &target, false);
    if (!target || !target->IsShown()) return false;
    const std::string& name = target->GetName();
    // Yes/no questions and prompts are left alone, as pressing a close button there would dismiss
    // them without an explicit answer.
    if (num::EqualsNoCase(name, gameflow::popup_widgets::kYesNoPanel) ||
        num::EqualsNoCase(name, gameflow::popup_widgets::kPromptPanel)) {
        return false;
    }
    const std::string& close = target->GetCloseButtonName();
    ui::UIWidget* button = close.empty() ? nullptr : target->GetWidget(close);
    // The button is fired only if the player could press it too, so a popup that hides or disables
    // its close button stays open.
    if (!button || !button->IsActiveAndVisibleInTree()) return false;
    return button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
}

// Returns true when the key is used up, and OnKeyDown then stops. The names are tried in order and
// the first button that is active and visible is pressed, so one key fires one button.
bool ZELMainMenuState::PressProfileButton(int32_t keyCode)
{
    if (!profileUI_ || !profileUI_->IsOpen() || zel::IsTyping()) return false;
    // The game's panel names its buttons "btn_ok"/"btn_cancel", the framework's its own.
    static constexpr std::array<const char*, 2> kOK = {"btn_ok", "OKWidget"};
    static constexpr std::array<const char*, 2> kCancel = {"btn_cancel", "CancelButton"};
    const std::array<const char*, 2>* names = nullptr;
    if (keyCode == input::vk::Return) names = &kOK;
    if (keyCode == input::vk::Escape) names = &kCancel;
    if (!names) return false;
    gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(profileUI_->GetPanelName(), false, false);
    if (!popup || !popup->IsShown() || popup->IsBusy()) return false;
    // Enter presses the widget the keys stand on in the popup (OK until Tab moves on); pressing
    // OK here as well would press a second button with one key.
    const ui::UIManager* ui = ui::UIManager::Existing();
    ui::UIWidget* at = ui ? ui->GetNavigationWidget() : nullptr;
    if (keyCode == input::vk::Return && at && popup->GetPanel() && at->GetRoot() == popup->GetPanel()) return true;
    for (const char* name : *names) {
        ui::UIWidget* button = popup->GetWidget(name);
        if (button && button->IsActiveAndVisibleInTree()) return button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    }
    return false;
}

// The checks run from the most specific owner of a key to the most general: the profile popup,
// then the function keys, then the base, and last Escape for the options menu or whatever popup is
// on top.
void ZELMainMenuState::OnKeyDown(const input::KeyState& key)
{
    // Popups are not in the Tab order: without this a keyboard player could not pass the
    // new-profile popup the first start opens.
    if (PressProfileButton(key.code)) return;
    // F2 belongs to the popups while one is open.
    if (key.code == kF2 && IsCovered()) return;
    // An open scene editor saves with F9.
    if (key.code == kF9 && AreCheatsOn() && !IsCovered() && !GetScene().HasEditor()) {
        gameflow::GameFlowManager::Instance().GoToState(kTransition, "actor_test");
        return;
    }
    // The base only takes the back key from the popups without closing them.
    gameflow::UIState::OnKeyDown(key);
    // The fold-out's close button has a name of its own and slides the menu out.
    if (key.code == input::vk::Escape && !CloseOptionsMenuOnBack()) PressTopPopupClose();
}

// The timer and the name come first, because KeepPlayerName still needs nameField_, which is
// cleared right after. The borrowed widget pointers are dropped before the base exit and the
// release of screen resources; the next OnEnter finds them again.
bool ZELMainMenuState::OnExit()
{
    StopMenuTimer();
    KeepPlayerName();
    nameField_ = nullptr;
    menuPanel_ = nullptr;
    logo_ = nullptr;
    selector_ = nullptr;
    deleteButton_ = nullptr;
    for (ui::UIWidget*& button : profileButtons_) button = nullptr;
    for (Sparkle& sparkle : sparkles_) sparkle.widget = nullptr;
    // The menu's popups belong to the menu: none stays open over the next screen.
    if (profileUI_ && profileUI_->IsOpen()) profileUI_->Hide();
    if (optionsMenu_ && optionsMenu_->IsOpen()) optionsMenu_->Hide();
    // Running effects belong to this visit of the menu. While the game shuts down (the window
    // and its context may be gone) nothing is loaded again.
    GameApp* application = GameApp::GetInstance();
    if (application && application->IsQuitting()) {
        GetEffects().Clear();
    } else {
        GetEffects().Reset();
    }
    gameflow::UIState::OnExit();
    // Runs after the base exit, when the state has finished with its panel, and is skipped while
    // the game is quitting.
    if (!application || !application->IsQuitting()) ZELUtil::ReleaseScreenResources(ZELUtil::kReleaseOnExit);
    return true;
}

// The background effects are drawn first and the snow over them, both beneath the widgets. The
// snow follows the scene's scroll and zoom, while the effects are drawn at a fixed origin and
// scale.
bool ZELMainMenuState::RenderBelowUI()
{
    GetEffects().RenderPass({0.0f, 0.0f}, 1.0f, kMenuBackLayers);
    if (!IsSceneOff()) snow_->Render(GetScene().GetScroll(), GetScene().GetZoom());
    return true;
}

// The UI layer is drawn after the main pass, so its effects lie on top of the others and of the
// panel.
bool ZELMainMenuState::RenderAboveUI()
{
    vfx::VFXSystem& effects = GetEffects();
    effects.RenderMain({0.0f, 0.0f}, 1.0f);
    effects.RenderUILayer({0.0f, 0.0f}, 1.0f);
    return true;
}
