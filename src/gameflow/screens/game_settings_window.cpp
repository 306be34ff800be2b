// Switching between full screen and window: the decision and the order of steps are here, the
// window handler and the graphics object carry the switch out.
#include "gameflow/screens/game_settings.h"

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/graphics.h"
#include "platform/keyboard.h"
#include "platform/window_handler.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"

namespace gameflow {

namespace {

void WindowModeNotice(const std::u16string& text)
{
    UIPopupManager::Instance().StartPrompt(u"", text, lang::StrMan::GetTextOrDefault("OK"), {}, false, true, true);
}

} // namespace

// From full screen the answer is yes, whatever the window's size rules; from a window it is yes
// only if the window size is not fixed.
bool GameSettings::CanChangeWindowMode()
{
    GameApp* application = GetApplication();
    WindowHandler* window = GetWindow();
    if (!application || !window) return false;
    if (application->IsFullscreen()) return true;
    return !window->HasFixedWindowSize();
}

// Asks whether a switch may start at this moment; CanChangeWindowMode asks only whether the set-up
// permits one at all. It has already refused a null application or window, which is why both are
// used unchecked below.
bool GameSettings::CanToggleFullScreen()
{
    if (!CanChangeWindowMode()) return false;
    GameApp* application = GetApplication();
    WindowHandler* window = GetWindow();
    if (application->IsQuitting() || !application->AllowsFullscreen()) return false;
    if (!window->IsIdle() || application->IsInitialising()) return false;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !graphics->IsDeviceUsable() || graphics->IsDeviceBusy()) return false;
    GameFlowManager& flow = GameFlowManager::Instance();
    // A transition on its way out holds captured frames of the old screen size.
    if (flow.IsChangingState()) return false;
    GameState* current = flow.GetCurrentState();
    // Having no current state does not block the switch.
    return !current || current->AllowsSettings();
}

void GameSettings::OnFullScreenCheckBox(int32_t, ui::UIWidget* widget)
{
    if (CanToggleFullScreen()) {
        ToggleFullScreen(widget, true);
        return;
    }
    // The box keeps showing the real state.
    GameApp* application = GetApplication();
    SetCheckBox(widget, true, application && application->IsFullscreen());
}

// Flips the current mode after checking that the other one is possible. A refusal puts the check
// box and the store back to the mode still in force. The flag interactive decides only whether the
// player sees a message; callers acting on a profile's behalf pass false.
void GameSettings::ToggleFullScreen(ui::UIWidget* widget, bool interactive)
{
    GameApp* application = GetApplication();
    WindowHandler* window = GetWindow();
    if (!application || !window) return;
    GameRMS* store = GetStore();

    uint32_t desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    window->GetDesktopSize(desktopWidth, desktopHeight, desktopBits);

    if (application->IsFullscreen()) {
        uint32_t width = window->GetWindowedWidth();
        const uint32_t height = window->GetWindowedHeight();
        const bool skipByCheat = application->AreCheatsEnabled() && input::IsCtrlDown();
        // The size check is skipped for a Ctrl click with cheats enabled, or when the player has
        // already agreed through LeaveFullScreenForOrientation.
        if (!skipWindowedCheck_ && !skipByCheat) {
            bool fallback43 = false;
            if (!application->CanSupportWindowedMode(width, height, desktopWidth, desktopHeight, fallback43)) {
                LOG_MSG(MSG_WARNING) << "Computer unable to support windowed mode, resolution too low! Changing to fullscreen";
                if (interactive) {
                    // The message names the window that does not fit (with a scale, not the layout size).
                    const std::u16string text =
                        lang::ReplaceParams("RESOLUTION_TOO_SMALL_TXT", app::FormatWindowSize(width, height));
                    if (AsksBeforeStayingFullScreen()) {
                        UIPopupManager::Instance().StartYesNoWide(
                            text,
                            {this, [this](int32_t, ui::UIWidget*) { LeaveFullScreenForOrientation(); }}, {}, false,
                            lang::StrMan::GetTextOrDefault("YES_TXT"), lang::StrMan::GetTextOrDefault("NO_TXT"), true,
                            true, kYesNoPopup);
                    } else {
                        WindowModeNotice(text);
                    }
                }
                // The game stays in full screen, also while the yes/no question is open, so box
                // and store must say so now.
                SetCheckBox(widget, true, true);
                if (store) store->SetFullscreen(true);
                return;
            }
            // Keeps the height and narrows the window to 4:3: a height of 768 gives a width of
            // 1024. The factor is rounded slightly upward, so cutting off the fraction does not
            // lose a pixel here.
            if (fallback43) width = static_cast<uint32_t>(static_cast<float>(height) * 1.3333334f);
        }
        // Has to precede the switch, because SetWindowed below reads its size from GetCurrentWidth
        // and GetCurrentHeight.
        window->SetCurrentSize(width, height);
    } else {
        Graphics* graphics = Graphics::GetInstance();
        const bool highRes = graphics && graphics->IsHighResAllowed();
        // A portrait window may go to full screen only when high resolution is allowed.
        if (!highRes && window->IsPortraitNow()) {
            if (interactive) WindowModeNotice(lang::StrMan::GetTextOrDefault("PORTRAIT_MODE_IS_NOT_SUPPORTED_TXT"));
            SetCheckBox(widget, true, false);
            if (store) store->SetFullscreen(false);
            return;
        }
    }

    // Taken once, before SetFullscreen changes what IsFullscreen is asked about; the steps below
    // all use this value.
    const bool fullscreen = !application->IsFullscreen();
    application->SetFullscreen(fullscreen);
    if (fullscreen) {
        window->SetFullscreen(window->GetCurrentWidth(), window->GetCurrentHeight());
    } else {
        window->SetWindowed(window->GetCurrentWidth(), window->GetCurrentHeight());
    }
    if (store) store->SetFullscreen(fullscreen);
    application->RefreshPixelOffsets(fullscreen);
    // Panels are rescaled after the window has its new mode, and listeners of windowModeEvent_ are
    // told after that, so they find the switch done.
    ui::UIManager::Instance().RescalePanels(false, nullptr, true, true);
    windowModeEvent_.Fire(this);
    // Refills the open settings panel so that its controls match the new mode.
    if (IsPanelShowing()) FillSettingsPopup();
}

void GameSettings::ToggleBorderlessWindow(int32_t, ui::UIWidget* widget)
{
    WindowHandler* window = GetWindow();
    if (!window) return;
    window->SwitchBorderlessWindow(!window->IsBorderless());
    // The box and the store take the state read back from the window, not the one asked for.
    SetCheckBox(widget, true, window->IsBorderless());
    // The next start comes back in the same frame.
    if (GameRMS* store = GetStore()) store->SetBorderless(window->IsBorderless());
}

// Runs when the player answers yes to the size warning. It needs the settings panel and its check
// box, and without them nothing changes.
void GameSettings::LeaveFullScreenForOrientation()
{
    if (!settingsPanel_) return;
    ui::UIWidget* box = settingsPanel_->FindChild(GetFullScreenCheckBoxName());
    if (!box) return;
    // The check is lifted for this one call and then put back. Otherwise ToggleFullScreen would
    // refuse again for the same reason.
    const bool previous = skipWindowedCheck_;
    skipWindowedCheck_ = true;
    ToggleFullScreen(box, false);
    skipWindowedCheck_ = previous;
}

} // namespace gameflow
