#include "game/screens/zel_loading_state.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/game_application.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screen_scale.h"
#include "graphics/graphics.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Runs step until it reports the phase done or the slice is used up; true when done. The
// slice is read on the application's clock, so that a test's stepped clock (which stands still
// within a frame) decides how much a frame loads, not the machine's speed.
template <typename Step>
bool RunLoadingSlice(std::chrono::milliseconds slice, Step step)
{
    const double seconds = std::chrono::duration<double>(slice).count();
    const double start = util::Timer::GetSeconds();
    do {
        if (step()) return true;
    } while (util::Timer::GetSeconds() - start < seconds);
    return false;
}

} // namespace

ZELLoadingState::ZELLoadingState(camera::FbCamera* camera) : gameflow::LoadingState(camera)
{
    SetShowFrameRate(false);
}

bool ZELLoadingState::OnExit()
{
    gameflow::LoadingState::OnExit();
    std::vector<ui::UIWidget*> kept;
    std::vector<ui::UIWidget*> closing;
    for (ui::UIWidget* panel : panels_) {
        if (!panel) continue;
        // The application draws its loading overlay (in-game loads) with this panel and keeps a
        // pointer to it: deleting it would leave that pointer dangling.
        if (num::EqualsNoCase(panel->GetName(), kOverlayPanel)) {
            kept.push_back(panel);
        } else {
            closing.push_back(panel);
        }
    }
    ZELUtil::ClosePanels(closing, false);
    panels_ = kept;
    // Popups opened while loading (a warning, the first profile) stay for the menu.
    ZELUtil::ReleaseScreenResources(ZELUtil::kReleaseOnLoadingExit);
    return true;
}

void ZELLoadingState::OnLoadingFinished()
{
    gameflow::LoadingState::OnLoadingFinished();
    AddDeferredSprites();
    // Straight to the menu: a fade over the finished loading screen would only hold the menu
    // back by the length of the transition.
    gameflow::GameFlowManager::Instance().TransitionToState(kNextState, 0.0f);
}

void ZELLoadingState::AddDeferredSprites()
{
    ui::SpriteSet& sprites = ui::SpriteSet::Instance();
    const bool lazy = sprites.GetLazy();
    sprites.SetLazy(true);
    for (const char* file : kDeferredSpriteFiles) sprites.AddSet(file, true);
    sprites.SetLazy(lazy);
}

bool ZELLoadingState::UpdateAssetLoading(float dt)
{
    // As many assets as fit in a short slice of the frame, for the same reason as the tables;
    // the progress callback keeps the screen drawn through a long one. The fade-in steps once
    // a frame.
    return RunLoadingSlice(kAssetSlice, [&] {
        const bool done = gameflow::LoadingState::UpdateAssetLoading(dt);
        dt = 0.0f;
        return done;
    });
}

bool ZELLoadingState::UpdatePhase3(float /*dt*/)
{
    auto* application = dynamic_cast<ZELApp*>(GameApp::GetInstance());
    if (!application) return true;
    // As many tables as fit in a short slice of the frame: a frame of the loading screen costs
    // far more than a table, and a large table still gets a frame of its own.
    return RunLoadingSlice(kTableSlice, [&] {
        if (!application->PreloadGameData(tableStep_)) return true;
        ++tableStep_;
        return false;
    });
}

void ZELLoadingState::RenderBootSplash()
{
    gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    Graphics* graphics = Graphics::GetInstance();
    if (!scale.IsActive() || !graphics) {
        gameflow::LoadingState::RenderBootSplash();
        return;
    }
    const auto width = static_cast<uint32_t>(std::max(scale.GetWindowWidth(), 1));
    const auto height = static_cast<uint32_t>(std::max(scale.GetWindowHeight(), 1));
    graphics->SetScreenSize(width, height);
    gameflow::LoadingState::RenderBootSplash();
    graphics->SetScreenSize(static_cast<uint32_t>(std::max(scale.GetLayoutWidth(), 1)),
                            static_cast<uint32_t>(std::max(scale.GetLayoutHeight(), 1)));
}
