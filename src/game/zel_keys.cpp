/*
 * Turns key presses and clicks into menu navigation, sounds and an achievement count. Navigate
 * fires a key event on the current navigation widget and then moves the highlight to wherever the
 * navigation ended up. The sound listener plays a sound for Space and for left clicks off the UI,
 * and passes those clicks on to the counter. IsTyping holds back both key paths, but not the
 * clicks.
 */
#include "game/zel_keys.h"

#include "app/console.h"
#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/gameflow_service.h"
#include "gameflow/screens/achievements.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace zel {

bool IsTyping()
{
    if (console::Console::GetInstance().IsOpen()) return true;
    // Existing can return null; with no UI manager no text field can have the focus.
    const ui::UIManager* ui = ui::UIManager::Existing();
    return ui && ui->HasTextFocus();
}

} // namespace zel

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
    // A text field takes the arrows for its caret, and the manager sends Tab on from it.
    if (event < 0 || zel::IsTyping()) return false;
    ui::UIManager* ui = ui::UIManager::Existing();
    if (!ui || !ui->IsEnabled()) return false;
    ui::UIWidget* from = ui->GetNavigationWidget();
    if (!from) return false;
    // Taken before the event fires, because a handler may destroy the widget; from is then
    // compared only by address unless the flag still holds.
    const auto fromAlive = from->GetAliveFlag();
    const bool handled = from->FireEvent(event);
    // The widget stepped onto shows its mouse-over look, the one left its normal look.
    ui::UIWidget* to = ui->GetNavigationWidget();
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
    const ui::UIManager* ui = ui::UIManager::Existing();
    if (ui && ui->IsMouseOverUI(state.position)) return;
    // Counted before the audio check, so clicks count even without sound.
    zel::CountMenuSceneClick();
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound(kClickSound, false);
}

namespace zel {

void CountMenuSceneClick()
{
    const gameflow::GameState* current = gameflow::GameFlowManager::Instance().GetCurrentState();
    // Clicks in any state other than the main menu are not counted.
    if (!current || current->GetName() != gameflow::GameFlowLayerService::kMainMenuState) return;
    GameApp* application = GameApp::GetInstance();
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (achievements) achievements->IncCounter(kMenuClickCounter);
}

} // namespace zel
