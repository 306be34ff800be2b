// The application's cursor service over the window cursor manager: starts it with the
// renderer's link, updates and draws it, and releases it for a reload and at shut-down.
#pragma once

#include "app/app_services.h"

namespace app {

class WindowCursorService : public CursorService {
public:
    WindowCursorService();
    ~WindowCursorService() override;

    void Start() override;
    void Update(float frameSeconds) override;
    void RenderSoftware() override;
    void ReleaseCursors() override;
    void Shutdown() override;
};

// Installs the process-wide window cursor service (app::SetCursor); the application calls it
// once before Init.
void InstallWindowCursor();

} // namespace app
