/*
 * Lets the player give a new profile a picture and a difficulty, then has the store add it. Show
 * resets both choices, greys out the pictures that saved profiles use and binds the widgets.
 * Clicks come back through free functions that cast the stored pointer and call the matching
 * handler. The handlers read the choice from the number kept in a widget's user data, so Show has
 * to number the widgets before a click arrives. OnOK hands the choices to the added profile,
 * saves, and ends, like a permitted Cancel, in CloseAndAnswer.
 */
#include "hst/interface/hst_profile_ui.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "app/app_services.h"
#include "app/game_rms.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/graphics.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr const char* kProfileSelector = "selector_widget";
// The position in this array is the difficulty number itself: 0 easy, 1 normal, 2 hard. Reordering
// the names would change what a click stores.
constexpr const char* kProfileDifficultyBoxes[] = {"DIFFEASY_ON", "DIFFNORMAL_ON", "DIFFHARD_ON"};

std::string ProfilePictureName(int32_t number)
{
    return "pic" + std::to_string(number);
}

// A profile remembers its picture by this image name, not by its number, so Show compares names to
// find the pictures in use.
std::string ProfilePictureImage(const ui::UIWidget& picture)
{
    return picture.GetSprite(ui::UIWidget::kStateOff).GetImageName();
}

// Pictures and boxes carry their number as user data, not owned.
void ProfileSetNumber(ui::UIWidget& widget, int32_t number)
{
    // The number itself is stored in the pointer value, so it must never be dereferenced or freed.
    widget.SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(number)), nullptr);
    widget.SetUserDataOwned(false);
}

int32_t ProfileGetNumber(const ui::UIWidget* widget)
{
    // A missing widget reads as 0, and so does one whose user data is null: the same value as the
    // first picture or the easy box.
    return widget ? static_cast<int32_t>(reinterpret_cast<intptr_t>(widget->GetUserData())) : 0;
}

void ProfileOnOK(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTProfileUI*>(object)->OnOK(event, widget);
}

void ProfileOnCancel(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTProfileUI*>(object)->OnCancel(event, widget);
}

void ProfileOnPicture(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTProfileUI*>(object)->OnPicture(event, widget);
}

void ProfileOnDifficulty(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTProfileUI*>(object)->OnDifficulty(event, widget);
}

} // namespace

void HSTProfileUI::Show()
{
    HSTPopup::Show();
    if (!HeldRoot()) return;

    SetWidgetEvent("OKWidget", {this, &ProfileOnOK});
    SetWidgetEvent("CancelButton", {this, &ProfileOnCancel});

    const HSTSaveData& save = HSTSaveData::Instance();
    Graphics* graphics = Graphics::GetInstance();
    selected_ = 0;
    for (int32_t i = 1; i <= kPictureCount; ++i) {
        ui::UIWidget* picture = FindWidget(ProfilePictureName(i));
        if (!picture) continue;
        // The panel stays loaded between openings, so the greying of an earlier Show is undone
        // before the profiles are checked again.
        picture->SetActive(true);
        ProfileSetNumber(*picture, i - 1);
        picture->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &ProfileOnPicture});
        picture->SetShader(nullptr, false);

        // A picture without an image matches no profile, not every profile without a picture.
        const std::string image = ProfilePictureImage(*picture);
        for (int32_t slot = 0; !image.empty() && slot < save.GetProfileCount(); ++slot) {
            const HSTProfile* profile = save.GetProfile(slot);
            if (!profile || !num::EqualsNoCase(profile->GetProfileImage(), image)) continue;
            picture->SetActive(false);
            // Without graphics the shader is null: the picture is still inactive, just not greyed.
            picture->SetShader(graphics ? graphics->GetShaderPackage(GetUsedPictureShader()) : nullptr, true);
            // A taken fifth picture stays selected: there is no sixth to move to.
            if (selected_ == i - 1 && i < kPictureCount) selected_ = i;
            break;
        }
    }

    ui::UIWidget* selector = FindWidget(kProfileSelector);
    const ui::UIWidget* first = FindWidget(ProfilePictureName(1));
    // Measured before PlaceSelector first moves the selector, as the distance laid out in the
    // panel is lost after that. Later openings find an offset that is not zero and keep it.
    if (selector && first && selectorOffset_.x == 0.0f && selectorOffset_.y == 0.0f) {
        selectorOffset_ = selector->GetRelativeScreenPos() - first->GetRelativeScreenPos();
    }

    for (int32_t number = 0; number < 3; ++number) {
        ui::UIWidget* box = FindWidget(kProfileDifficultyBoxes[number]);
        if (!box) continue;
        ProfileSetNumber(*box, number);
        box->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &ProfileOnDifficulty});
        // Normal is checked on each opening, in step with the reset of difficulty_ below.
        if (auto* check = dynamic_cast<ui::UICheckBox*>(box)) check->SetChecked(number == 1);
    }
    difficulty_ = 1;

    // The selection counts from 0 and the widget names from 1. With pictures 1 and 2 taken, the
    // loop moved the selection from 0 to 1 to 2, so the selector lands on "pic3".
    PlaceSelector(FindWidget(ProfilePictureName(selected_ + 1)));
}

void HSTProfileUI::PlaceSelector(const ui::UIWidget* picture) const
{
    ui::UIWidget* selector = FindWidget(kProfileSelector);
    if (selector && picture) selector->SetPosition(picture->GetRelativeScreenPos() + selectorOffset_);
}

void HSTProfileUI::Update(float frameTime)
{
    pulse_.Tick(frameTime);
    // The counter is refilled as soon as it runs out, so the pulse repeats. A sine has the same
    // value at both ends of its period, which hides the restart.
    if (pulse_.IsExpired()) pulse_.remaining = pulse_.duration;
    // Maps the sine from -1..1 to an opacity of 0..1: progress 0 gives 0.5, 0.25 gives 1 and 0.75
    // gives 0.
    const float alpha = (std::sin(2.0f * std::numbers::pi_v<float> * pulse_.GetProgress()) + 1.0f) / 2.0f;
    // With no held panel FindWidget would ask the manager for the popup by name and could load it,
    // on each frame of a closed screen.
    if (!HeldRoot()) return;
    if (ui::UIWidget* selector = FindWidget(kProfileSelector)) selector->SetColor(1.0f, 1.0f, 1.0f, alpha);
}

void HSTProfileUI::OnPicture(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    selected_ = ProfileGetNumber(widget);
    PlaceSelector(widget);
}

void HSTProfileUI::OnDifficulty(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    difficulty_ = ProfileGetNumber(widget);
    for (const char* name : kProfileDifficultyBoxes) {
        auto* box = dynamic_cast<ui::UICheckBox*>(FindWidget(name));
        // Each box is set again, not just the old and the new one, so exactly the chosen number is
        // checked, even after a click on the box that was already on.
        if (box) box->SetChecked(ProfileGetNumber(box) == difficulty_);
    }
}

void HSTProfileUI::OnOK(int32_t event, ui::UIWidget* widget)
{
    GameRMS* store = GameRMS::GetInstance();
    const int32_t count = store ? store->GetProfileCount() : 0;
    // A refused profile must not land on the current one: nothing changes and the player is told.
    if (!store || !store->AddProfile("profile_" + std::to_string(count + 1), store->GetLanguage(), "")) {
        LOG_MSG(MSG_WARNING) << "The new profile could not be added; the profiles stay as they were";
        app::GetGameFlow().StartPrompt("txt_profile_not_created", "txt_profile_not_created_text", "OK_TXT", "");
        return;
    }
    // Only the new profile takes the choices, never one that was current before.
    const HSTSaveData& save = HSTSaveData::Instance();
    HSTProfile* profile = save.GetCurrentProfile();
    // The count has grown by the added profile, so the last slot is the new one.
    if (profile && profile == save.GetProfile(store->GetProfileCount() - 1)) {
        if (const ui::UIWidget* picture = FindWidget(ProfilePictureName(selected_ + 1))) {
            profile->SetProfileImage(ProfilePictureImage(*picture));
        }
        profile->SetDifficulty(difficulty_);
    } else {
        LOG_MSG(MSG_WARNING) << "The new profile is not the current one; its picture and difficulty are not set";
    }
    // Runs in both cases above, so the new profile is selected even when its choices could not be
    // set.
    store->SetProfile(store->GetProfileCount() - 1);
    store->Save();
    CloseAndAnswer(event, widget);
}

// Nothing may touch a member after the call, as the screen may be gone by then; the delegate runs
// from a local copy for the same reason.
void HSTProfileUI::CloseAndAnswer(int32_t event, ui::UIWidget* widget)
{
    // The delegate may delete this screen: it closes first.
    const Delegate onDone = onDone_;
    Hide();
    onDone(event, widget);
}

void HSTProfileUI::OnCancel(int32_t event, ui::UIWidget* widget)
{
    const GameRMS* store = GameRMS::GetInstance();
    // A missing store counts as having no profile, so the prompt appears and the screen stays
    // open.
    if (store && store->GetProfileCount() >= 1) {
        CloseAndAnswer(event, widget);
        return;
    }
    app::GetGameFlow().StartPrompt("txt_need_profile", "txt_need_create_a_profile", "OK_TXT", "");
}

} // namespace hst
