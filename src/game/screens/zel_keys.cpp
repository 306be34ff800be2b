#include "game/screens/zel_keys.h"

#include <vector>

#include "app/console.h"
#include "audio/audio_manager.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/level/hst_level.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace zel {

bool IsTyping()
{
    if (console::Console::GetInstance().IsOpen()) return true;
    const ui::UIManager* ui = ui::UIManager::Existing();
    return ui && ui->HasTextFocus();
}

} // namespace zel

namespace {

// Links may lead onto a button the edition hides: the walk goes on past it, a whole round at most.
constexpr int32_t kMaxLinkSteps = 64;

bool IsPressKey(int32_t key) { return key == input::vk::Return || key == input::vk::Space; }

// The top popup's own list: Tab, Right and Down step on, Left and Up step back, Enter and Space
// press the selected entry.
bool NavigatePopup(gameflow::UIPopup& popup, int32_t key)
{
    if (popup.GetNavWidgets().empty()) return false;
    if (key == input::vk::Tab || key == input::vk::Right || key == input::vk::Down) {
        popup.Navigate(0, 1, 0);
    } else if (key == input::vk::Left || key == input::vk::Up) {
        popup.Navigate(0, -1, 0);
    } else if (IsPressKey(key)) {
        // The press may close the popup: nothing of it is touched after.
        popup.Navigate(0, 0, 1);
        return true;
    } else {
        return false;
    }
    // The frame follows the popup's choice.
    const std::vector<ui::UIWidget*>& list = popup.GetNavWidgets();
    const int32_t index = popup.GetNavIndex();
    if (ui::UIManager* ui = ui::UIManager::Existing(); ui && index >= 0 && index < static_cast<int32_t>(list.size())) {
        ui::UIWidget* chosen = list[static_cast<size_t>(index)];
        if (chosen && chosen->IsActiveAndVisibleInTree()) ui->SetNavigationWidget(chosen);
    }
    return true;
}

bool PressNavigationWidget(ui::UIWidget* widget)
{
    if (!widget->IsActiveAndVisibleInTree()) return false;
    // Most buttons act as the mouse comes up; a few (the profile's pictures) on the press itself.
    const auto alive = widget->GetAliveFlag();
    if (!widget->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE) &&
        !(*alive && widget->FireEvent(ui::UIWidget::EVENT_LMB_CLICK))) {
        return false;
    }
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound(ZELMenuKeys::kPressSound, false);
    return true;
}

} // namespace

ZELMenuKeys::ZELMenuKeys()
{
    if (auto* shown = gameflow::UIPopupManager::Instance().GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)) {
        shown->AddListener(this, &ZELMenuKeys::OnPopupShown);
    }
}

ZELMenuKeys::~ZELMenuKeys()
{
    if (auto* shown = gameflow::UIPopupManager::Instance().GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)) {
        shown->RemoveListener(this);
    }
}

void ZELMenuKeys::OnPopupShown(gameflow::UIPopup* popup, void*, uint32_t)
{
    ui::UIManager* ui = ui::UIManager::Existing();
    ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr;
    ui::UIWidget* first = panel ? panel->FindNextTarget() : nullptr;
    if (!ui || !first) return;
    if (ui::UIWidget* old = ui->GetNavigationWidget(); old && old != first) old->SetMouseState(0);
    ui->SetNavigationWidget(first);
}

bool ZELMenuKeys::Navigate(int32_t key)
{
    int32_t event = -1;
    if (key == input::vk::Left) {
        event = ui::UIWidget::EVENT_LEFT_KEY;
    } else if (key == input::vk::Right) {
        event = ui::UIWidget::EVENT_RIGHT_KEY;
    } else if (key == input::vk::Tab) {
        event = ui::UIWidget::EVENT_TAB_KEY;
    }
    const bool walks = event >= 0 || IsPressKey(key) || key == input::vk::Up || key == input::vk::Down;
    // A text field takes the arrows for its caret, and the manager sends Tab on from it.
    if (!walks || zel::IsTyping()) return false;
    // A tip that is up owns the keys: the level presses its OK, and the button that holds the
    // keys under it (the shop's Play) must not take the same press.
    if (const hst::HSTLevel* level = hst::HSTLevel::GetCurrent(); level && level->GetOpenTipPopup()) return false;
    ui::UIManager* ui = ui::UIManager::Existing();
    if (!ui || !ui->IsEnabled()) return false;
    // From the first key on, the player sees where Enter lands.
    ui->SetNavigationFrameShown(true);
    gameflow::UIPopup* top = gameflow::UIPopupManager::Instance().GetTopPopup();
    if (top && !top->IsBusy() && NavigatePopup(*top, key)) return true;
    ui::UIWidget* from = ui->GetNavigationWidget();
    // A screen that came up after the last update has none chosen yet: its first button takes
    // the key rather than the key being lost.
    if (!from) from = ui->RefreshNavigationWidget();
    // A widget under a popup is out of reach until the popup closes.
    if (!from || ui->IsBelowModalPanel(from)) return false;
    if (IsPressKey(key)) return PressNavigationWidget(from);
    if (event < 0) return false;
    const auto fromAlive = from->GetAliveFlag();
    bool handled = false;
    ui::UIWidget* at = from;
    for (int32_t step = 0; step < kMaxLinkSteps; ++step) {
        if (!at->FireEvent(event)) break;
        handled = true;
        ui::UIWidget* next = ui->GetNavigationWidget();
        if (!next || next == at || next->IsActiveAndVisibleInTree()) break;
        at = next;
    }
    // The widget stepped onto shows its mouse-over look, the one left its normal look.
    ui::UIWidget* to = ui->GetNavigationWidget();
    if (to && !to->IsActiveAndVisibleInTree()) {
        // Only hidden buttons ahead: stay where the walk began.
        to = *fromAlive ? from : nullptr;
        ui->SetNavigationWidget(to);
    }
    if (to && to != from) {
        if (*fromAlive) from->SetMouseState(0);
        to->SetMouseState(1);
    }
    return handled;
}

void ZELSoundKeys::OnKeyDown(const input::KeyState& key)
{
    if (key.code == input::vk::Space && audio::AudioManager::Exists() && !zel::IsTyping()) {
        audio::AudioManager::GetInstance().PlaySound(kSpaceSound, false);
    }
}

void ZELSoundKeys::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    if (button.code != 0) return;
    ui::UIManager* ui = ui::UIManager::Existing();
    // A player back on the mouse needs no frame round the keyboard's widget.
    if (ui) ui->SetNavigationFrameShown(false);
    if (ui && ui->IsMouseOverUI(state.position)) return;
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound(kClickSound, false);
}
