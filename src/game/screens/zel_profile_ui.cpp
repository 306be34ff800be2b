/*
 * Runs the popup where a new profile gets its picture and difficulty. Show wires the widgets
 * through free functions that cast the void* back to the popup, then sets the first colours and
 * the buttons. Each Update repaints the pictures from the selection read through
 * GetSelectedPicture and moves the selector's pulse on. Widgets are looked up by name at each use,
 * and one that is not found is skipped.
 */
#include "game/screens/zel_profile_ui.h"

#include <cmath>

#include "app/game_rms.h"
#include "audio/base_audio.h"
#include "ui/ui_widget.h"

namespace {

// The position in this array is the number Show stores as the group's user data, so the order
// matters.
constexpr const char* kDifficultyGroups[] = {"easy_group", "normal_group", "hard_group"};

std::string PictureName(int32_t number)
{
    return "pic" + std::to_string(number);
}

void ProfileUIOnOK(void* popup, int32_t event, ui::UIWidget* widget)
{
    static_cast<ZELProfileUI*>(popup)->OnOK(event, widget);
}

void ProfileUIOnCancel(void* popup, int32_t event, ui::UIWidget* widget)
{
    static_cast<ZELProfileUI*>(popup)->OnCancel(event, widget);
}

void ProfileUIOnPicture(void* popup, int32_t, ui::UIWidget* widget)
{
    static_cast<ZELProfileUI*>(popup)->OnPicturePressed(widget);
}

void ProfileUIOnDifficulty(void* popup, int32_t event, ui::UIWidget* widget)
{
    static_cast<ZELProfileUI*>(popup)->OnDifficulty(event, widget);
}

} // namespace

void ZELProfileUI::PulseSelector(ui::UIWidget* selector, float& phase, float dt)
{
    // The phase moves on even without a selector. Alpha is 255 at phase 0, falls to 55 at 0.5 and
    // is back at 255 at 1; only the top byte changes, the colour stays white.
    phase += dt * 0.75f;
    if (phase > 1.0f) phase -= 1.0f;
    if (!selector) return;
    const auto alpha = static_cast<uint32_t>(155 + static_cast<int32_t>(100.0f * std::cos(phase * 6.283f)));
    selector->SetColorPacked((alpha << 24) | 0x00FFFFFFu);
}

void ZELProfileUI::Show()
{
    hst::HSTProfileUI::Show();
    selectorPhase_ = 0.0f;
    if (!HeldRoot()) return;
    SetWidgetEvent("btn_ok", {this, &ProfileUIOnOK});
    SetWidgetEvent("btn_cancel", {this, &ProfileUIOnCancel});
    // A picture is chosen as it is pressed, not when the button comes up again.
    for (int32_t i = 1; i <= kPictureCount; ++i) {
        ui::UIWidget* picture = FindWidget(PictureName(i));
        if (!picture) continue;
        picture->SetEvent(ui::UIWidget::EVENT_LMB_CLICK, {this, &ProfileUIOnPicture});
        picture->SetEvent(ui::UIWidget::EVENT_LMB_DBL_CLICK, {this, &ProfileUIOnPicture});
        picture->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EventDelegate{});
    }
    for (int32_t number = 0; number < 3; ++number) {
        ui::UIWidget* group = FindWidget(kDifficultyGroups[number]);
        if (!group) continue;
        // The pointer slot carries the number itself, not an address, so the widget must not own
        // it: there is nothing to free.
        group->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(number)), nullptr);
        group->SetUserDataOwned(false);
        group->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &ProfileUIOnDifficulty});
    }
    ColourPictures();
    // The first profile cannot be skipped.
    const GameRMS* store = GameRMS::GetInstance();
    const bool cancellable = store && store->GetProfileCount() >= 1;
    SetWidgetVisible("btn_cancel", cancellable);
    PlaceOkButton(cancellable);
}

void ZELProfileUI::PlaceOkButton(bool besideCancel)
{
    // Alone, OK stands in the middle of its card; beside Cancel, it mirrors Cancel's place.
    ui::UIWidget* ok = FindWidget("btn_ok");
    const ui::UIWidget* card = ok ? ok->GetParent() : nullptr;
    if (!card) return;
    const ui::UIWidget* cancel = FindWidget("btn_cancel");
    const float width = card->GetSize().x;
    // On a card 400 wide with Cancel at 40 and 120 wide, OK goes to 400 - 40 - 120 = 240; alone
    // and 120 wide, it goes to 140.
    const float x = besideCancel && cancel ? width - cancel->GetRelativeScreenPos().x - cancel->GetSize().x
                                           : (width - ok->GetSize().x) * 0.5f;
    ok->SetPosition({x, ok->GetRelativeScreenPos().y});
}

void ZELProfileUI::Update(float frameTime)
{
    if (!HeldRoot()) return;
    ColourPictures();
    PulseSelector(FindWidget(kSelector), selectorPhase_, frameTime);
}

void ZELProfileUI::ColourPictures() const
{
    for (int32_t i = 1; i <= kPictureCount; ++i) {
        if (ui::UIWidget* picture = FindWidget(PictureName(i))) {
            // Picture names count from 1 but the selection from 0: pic1 is lit when the selection
            // is 0.
            picture->SetColorPacked(i - 1 == GetSelectedPicture() ? kChosenColour : kOtherColour);
        }
    }
}

void ZELProfileUI::OnPicturePressed(ui::UIWidget* picture)
{
    if (!picture) return;
    if (!picture->GetClickSound().empty()) PlayPictureSound(picture->GetClickSound());
    OnPicture(ui::UIWidget::EVENT_LMB_CLICK, picture);
    // Phase 0 is the brightest point, so the selector answers a press at full alpha.
    selectorPhase_ = 0.0f;
}

void ZELProfileUI::PlayPictureSound(const std::string& sound)
{
    audio::Audio::Get().PlaySound(sound, 1.0f, 0.0f);
}
