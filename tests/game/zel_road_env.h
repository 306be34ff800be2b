// The window and desktop the game's road tests run on under SDL's offscreen driver.
#pragma once

#include <cstdint>

#include "game/zel_app.h"
#include "platform/window_resolution.h"

namespace zeltest {

// The window of the road: the frame pacer's sleep would only slow the test down.
class ZELRoadWindow : public ZELAppHandler {
public:
    using ZELAppHandler::ZELAppHandler;
    bool IdleSleep() override { return true; }
};

// A desktop of a given size (SDL's offscreen display is 4:3): a wide one makes full screen take
// the desktop's size, unlike the window.
class WideDisplay : public DisplayBackend {
public:
    WideDisplay(uint32_t width, uint32_t height) : width_(width), height_(height) {}
    bool GetDesktopMode(Mode& mode) override
    {
        mode = Mode{width_, height_, 32, 60.0f};
        return true;
    }
    bool GetCurrentMode(Mode& mode) override { return GetDesktopMode(mode); }
    int32_t ChangeMode(uint32_t, uint32_t, uint32_t) override { return display::kDisplayChangeSuccessful; }

private:
    uint32_t width_, height_;
};

} // namespace zeltest
