// The developer's road to the actor viewer and the resource overlay on the whole application,
// headless: F9 in the menu opens the viewer on the demo actors and Ctrl+Alt+M switches the
// overlay, both only while cheats are on; Esc goes back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "../screens/zel_road_fixture.h"
#include "game/dev/zel_actor_test_state.h"
#include "game/rules/zel_app.h"
#include "gameflow/resource_usage_overlay.h"
#include "gameflow/tools/cheat_panel.h"

namespace zeltest {

TEST_F(ZELRoadTest, F9OpensTheActorViewerFromTheMenuAndCtrlAltMTheOverlayOnlyWithCheatsOn)
{
    const auto overlayKey = [this] {
        SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT));
        PushKey(SDLK_m, SDL_SCANCODE_M);
        Frame();
        SDL_SetModState(KMOD_NONE);
    };
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));

    // With cheats off, as in a player's build, neither key does anything.
    ZELApp::SetCheatsForTests(false);
    PushKey(SDLK_F9, SDL_SCANCODE_F9);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(CurrentName(), "menu");
    overlayKey();
    EXPECT_EQ(gameflow::ResourceUsageOverlay::Get(), nullptr);

    ZELApp::SetCheatsForTests(true);
    PushKey(SDLK_F9, SDL_SCANCODE_F9);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELActorTestState::kStateName); }, 300));
    auto* viewer = dynamic_cast<ZELActorTestState*>(Flow().GetCurrentState());
    ASSERT_NE(viewer, nullptr);
    // The demo's rigged actors with their animations, and the demo's chairs and bed.
    EXPECT_FALSE(viewer->GetActorNames().empty());
    EXPECT_FALSE(viewer->GetAnimationNames().empty());
    EXPECT_TRUE(viewer->GetSlot(0).HasAnimation());
    ASSERT_FALSE(viewer->GetChairNames().empty());
    EXPECT_EQ(viewer->GetChairNames().front(), ZELActorTestState::kDefaultChair);
    EXPECT_TRUE(viewer->GetChair().HasAnimation());
    EXPECT_TRUE(viewer->GetRecliningChair().HasAnimation());
    EXPECT_TRUE(viewer->GetBed().HasAnimation());
    PushKey(SDLK_s, SDL_SCANCODE_S);
    Frame();
    EXPECT_EQ(viewer->GetChairIndex(), 1);

    // The overlay comes and goes on this screen as on any other.
    overlayKey();
    EXPECT_NE(gameflow::ResourceUsageOverlay::Get(), nullptr);
    overlayKey();
    EXPECT_EQ(gameflow::ResourceUsageOverlay::Get(), nullptr);

    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(RunUntil([&] { return Settled("menu"); }, 300));
    gameflow::ResourceUsageOverlay::Delete();
    gameflow::GameCheatUI::Shutdown();
}

} // namespace zeltest
