/*
 * Supplies the shared behaviour of the window handler that does not depend on a windowing library.
 * The latest handler constructed becomes the global instance and lets the keyboard ask whether it
 * sleeps in the background. The other methods mostly report or store the protected state that a
 * derived handler fills in, and calls to the upper layers go through App(), which has neutral
 * answers ready when no callbacks are set.
 */
#include "platform/window_handler.h"

#include "core/log.h"
#include "core/quit_request.h"
#include "core/string_utils.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/system_functions.h"

namespace {
WindowHandler* g_instance = nullptr;
AppCallbacks g_noApplication;
} // namespace

WindowHandler::WindowHandler()
{
    g_instance = this;
    // A quit asked of an earlier window is not this one's.
    util::ClearQuitRequest();
    // The keyboard drops held keys while the window sleeps in the background.
    input::Keyboard::GetInstance().SetBackgroundSleepQuery([this] { return backgroundSleep_; });
}

WindowHandler::~WindowHandler()
{
    // A newer handler may have registered itself meanwhile; its instance pointer and keyboard
    // query must survive this destructor. The query captures this, so it has to go with its
    // handler.
    if (g_instance == this) {
        g_instance = nullptr;
        input::Keyboard::GetInstance().SetBackgroundSleepQuery(nullptr);
    }
}

WindowHandler* WindowHandler::GetInstance()
{
    return g_instance;
}

AppCallbacks& WindowHandler::App()
{
    return callbacks_ ? *callbacks_ : g_noApplication;
}

void WindowHandler::SetGameFolderName(const std::string& name)
{
    if (!SystemFunctions::IsSafeFolderName(name)) {
        LOG_MSG(MSG_ERROR) << "Save folder name refused (it must stay inside the data home): \"" << name
                           << "\"; keeping \"" << GetGameFolderName() << "\"";
        return;
    }
    gameFolderName_ = name;
}

std::string WindowHandler::GetLanguageISO6391()
{
    const std::string language = GetSystemLanguage();
    std::string code = SystemFunctions::IsoCodeOfLanguage(language);
    if (code.empty()) {
        LOG_MSG(MSG_ERROR) << "No ISO6391 code for language " << language;
        return "en";
    }
    return code;
}

bool WindowHandler::GetDesktopSize(uint32_t& width, uint32_t& height, uint32_t& bits)
{
    width = desktopWidth_;
    height = desktopHeight_;
    bits = desktopBits_;
    return true;
}

void WindowHandler::GetScreenMargins(float& left, float& top, float& right, float& bottom)
{
    left = 0.0f;
    top = 0.0f;
    right = 1.0f;
    bottom = 1.0f;
}

bool WindowHandler::IsIdle()
{
    // Hidden, unfocused, sleeping or closing windows all count as not idle.
    return !closing_ && hasFocus_ && !minimized_ && !suspended_;
}

void WindowHandler::SetTitle(const std::u16string& title)
{
    SetCaption(num::ToString(title));
}

void WindowHandler::SetCaption(const std::string& title)
{
    title_ = title;
}

void WindowHandler::SetFixedWindowSize(uint32_t width, uint32_t height)
{
    fixedWindowWidth_ = width;
    fixedWindowHeight_ = height;
}

bool WindowHandler::NoInputFor(float seconds)
{
    // One recently used device is enough for false, and an idle time equal to the limit is not yet
    // over it.
    return input::Keyboard::GetInstance().GetIdleTime() > seconds &&
           input::Mouse::GetInstance().GetIdleTime() > seconds;
}
