/*
 * Runs a device reset in a fixed order over one process-wide list of owners: release, reset,
 * restore. Registration edits that list, and ResetDeviceForOutputMode walks it before and after
 * the graphics object resets its window. ToggleOutputMode doesn't touch the list itself; it only
 * picks the window handler's switch.
 */
#include "graphics/output_mode.h"

#include <algorithm>

#include "core/log.h"
#include "graphics/graphics.h"
#include "platform/window_handler.h"

namespace gfx {

namespace {

std::vector<DeviceDataOwner*>& Owners()
{
    // Built on first use, so an owner registered during static initialisation in another source
    // file still finds a list.
    static std::vector<DeviceDataOwner*> owners;
    return owners;
}

} // namespace

void RegisterDeviceDataOwner(DeviceDataOwner* owner)
{
    if (!LOG_CHECK(owner != nullptr)) return;
    auto& owners = Owners();
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
}

void UnregisterDeviceDataOwner(DeviceDataOwner* owner)
{
    auto& owners = Owners();
    owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
}

const std::vector<DeviceDataOwner*>& GetDeviceDataOwners()
{
    return Owners();
}

void ResetDeviceDataOwnersForTests()
{
    Owners().clear();
}

bool ResetDeviceForOutputMode(Graphics* graphics, uint32_t width, uint32_t height, bool fullscreen)
{
    if (!graphics) return true;
    // A copy: an owner may unregister another (or itself) while it releases.
    const std::vector<DeviceDataOwner*> owners = Owners();
    for (DeviceDataOwner* owner : owners) owner->ReleaseDeviceData();
    graphics->ReleaseDeviceResources();
    if (!graphics->ResetWindow(width, height, fullscreen)) {
        LOG_MSG(MSG_COMMENT) << "Device reset for " << width << " x " << height
                             << (fullscreen ? " fullscreen" : " windowed") << " failed; it is retried later";
        // The owners stay released here. The retry releases them again, so ReleaseDeviceData must
        // cope with two calls in a row.
        return false;
    }
    // The live list, so an owner that unregistered during release is not called. RestoreDeviceData
    // must not register or unregister, as that would change the list under this loop.
    for (DeviceDataOwner* owner : Owners()) owner->RestoreDeviceData();
    graphics->ReservedHook();
    return true;
}

void ToggleOutputMode(WindowHandler& window)
{
    if (window.IsFullscreen()) {
        window.SetWindowed(window.GetWindowedWidth(), window.GetWindowedHeight());
    } else {
        window.SetFullscreen(window.GetCurrentWidth(), window.GetCurrentHeight());
    }
}

} // namespace gfx
