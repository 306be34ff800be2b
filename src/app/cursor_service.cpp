/*
 * Passes the application's cursor calls on to the one window cursor manager and connects that
 * manager to the UI's sprite sets and to the choice kept in the player's store. Start sets the
 * link and the query before Init, and Shutdown takes the link away only after the manager has
 * stopped.
 */
#include "app/cursor_service.h"

#include <memory>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "graphics/cursor_draw.h"
#include "platform/window_cursor.h"

namespace app {

namespace {

// Sprite sets belong to the UI layer.
class AppCursorLink : public gfx::RendererCursorLink {
public:
    void AddSpriteSet(const std::string& fileName) override { GetUI().AddSpriteSet(fileName, 1); }
};

AppCursorLink g_link;

bool PlayerUsesSystemCursor()
{
    GameApp* application = GameApp::GetInstance();
    // Without an application or a store the answer is false, as during a reload once the store has
    // been freed.
    GameRMS* store = application ? application->GetGameRMS() : nullptr;
    return store && store->GetSystemCursor();
}

} // namespace

WindowCursorService::WindowCursorService() = default;

WindowCursorService::~WindowCursorService()
{
    // A service installed in the meantime stays registered.
    if (&GetCursor() == this) SetCursor(nullptr);
}

void WindowCursorService::Start()
{
    WindowCursor& cursor = WindowCursor::GetInstance();
    cursor.SetLink(&g_link);
    CursorRequestList::SetSystemCursorQuery(&PlayerUsesSystemCursor);
    cursor.Init();
}

void WindowCursorService::Update(float frameSeconds)
{
    WindowCursor::GetInstance().Update(frameSeconds);
}

void WindowCursorService::RenderSoftware()
{
    WindowCursor::GetInstance().Render();
}

void WindowCursorService::ReleaseCursors()
{
    WindowCursor::GetInstance().TearDown();
    if (CursorRequestList* list = CursorRequestList::GetGlobal()) list->Clear();
}

void WindowCursorService::Shutdown()
{
    WindowCursor& cursor = WindowCursor::GetInstance();
    cursor.Shutdown();
    cursor.SetLink(nullptr);
}

void InstallWindowCursor()
{
    // Built on the first call; later calls register the same object again.
    static WindowCursorService service;
    SetCursor(&service);
}

} // namespace app
