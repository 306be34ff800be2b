// A window handler with no window behind it, for tests that need one in place: every call the
// handler must answer succeeds and does nothing, the display mode is the desktop, and closing
// marks the handler closing. Test fakes derive from it and override only what they record or vary.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handler.h"

namespace testsupport {

class NullWindowHandler : public WindowHandler {
public:
    // The save folder handed out as it stands (a trailing "/" included when wanted).
    std::string saveFolder;
    std::string systemLanguage = "english";

    void SetDesktop(uint32_t width, uint32_t height, uint32_t bits = 32)
    {
        desktopWidth_ = width;
        desktopHeight_ = height;
        desktopBits_ = bits;
    }
    void SetFocus(bool on) { hasFocus_ = on; }

    bool InitWindow(const std::string&, const std::string&, int32_t, int32_t, uint32_t, uint32_t) override
    {
        return true;
    }
    bool InitGraphics() override { return true; }
    bool CloseWindow() override
    {
        closing_ = true;
        return true;
    }
    bool Tick(float) override { return true; }
    void ReleaseDeviceObjects() override {}
    bool OnGainFocus() override { return true; }
    bool OnLooseFocus() override { return true; }
    bool IdleSleep() override { return false; }
    bool Minimize() override { return true; }
    bool Show() override { return true; }
    void SetFullscreen(uint32_t, uint32_t) override {}
    void SetWindowed(uint32_t, uint32_t) override {}
    std::string GetSystemLanguage() override { return systemLanguage; }
    std::string GetSaveFolder() override { return saveFolder; }
    bool SetCursorByName(const std::string&) override { return true; }
    bool GetCurrentDisplayMode(uint32_t& width, uint32_t& height, uint32_t& bits) override
    {
        return GetDesktopSize(width, height, bits);
    }
    bool SetResolution(uint32_t, uint32_t, uint32_t) override { return true; }
    bool RestoreResolution() override { return true; }
    bool DetectWidescreenMode() override { return wideScreen_; }
};

} // namespace testsupport
