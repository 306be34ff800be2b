// The device reset that follows a change of output mode (fullscreen, windowed, borderless) or a
// lost device, and the switch between fullscreen and windowed output (Alt+Enter).
//
// Device data outside the graphics object (font glyph textures, UI panels, the screen scaler's
// surface) belongs to owners that register here: each reset asks every owner to give its data
// up before the device is reset and to make it again once the reset worked.
#pragma once

#include <cstdint>
#include <vector>

class Graphics;
class WindowHandler;

namespace gfx {

class DeviceDataOwner {
public:
    virtual ~DeviceDataOwner() = default;
    // Before the reset: drop everything that lives on the device.
    virtual void ReleaseDeviceData() = 0;
    // After a successful reset: make it again.
    virtual void RestoreDeviceData() = 0;
};

// Owners are asked in the order they registered; registering twice keeps one entry. An owner
// unregisters before it goes away.
void RegisterDeviceDataOwner(DeviceDataOwner* owner);
void UnregisterDeviceDataOwner(DeviceDataOwner* owner);
const std::vector<DeviceDataOwner*>& GetDeviceDataOwners();
// Tests only: forget every owner.
void ResetDeviceDataOwnersForTests();

// Resets the device for the output mode: the owners release their data, the graphics object its
// device resources, then the device is reset (Graphics::ResetWindow). When that fails nothing
// more happens and the answer is false; otherwise the owners restore their data, the graphics
// object's reserved hook runs and the answer is true. Without a graphics object nothing happens
// (true).
bool ResetDeviceForOutputMode(Graphics* graphics, uint32_t width, uint32_t height, bool fullscreen);

// Alt+Enter: fullscreen output becomes windowed at the windowed size; windowed output becomes
// fullscreen at the current size. The window handler's own switches do the work (and reset the
// device through the application).
void ToggleOutputMode(WindowHandler& window);

} // namespace gfx
