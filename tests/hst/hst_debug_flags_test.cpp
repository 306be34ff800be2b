// The developer debug flags and their cheat menu: the flag rows' texts and toggling at the
// table's edges, and no menu without developer cheats.
#include "app/game_application.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/hst_debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HSTDebugFlagsTest, AFlagRowShowsItsStateAndAClickFlipsOnlyItsFlag)
{
    uint8_t* flags = hst::GetDebugFlags();
    ASSERT_NE(flags, nullptr);
    const std::basic_string<uint8_t> before(flags, flags + hst::kDebugFlagCount);
    flags[hst::DRAW_GRID] = 0;

    hst::HSTDebugToggle grid{"DRAW_GRID", hst::DRAW_GRID};
    std::string text;
    hst::ToggleDebugFlag(text, 0, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <OFF>");
    EXPECT_EQ(flags[hst::DRAW_GRID], 0);
    hst::ToggleDebugFlag(text, 1, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <ON>");
    EXPECT_TRUE(hst::IsDebugFlagOn(hst::DRAW_GRID));
    hst::ToggleDebugFlag(text, 1, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <OFF>");

    // The last entry of the table toggles; indices past either end read as off and touch nothing.
    struct Case {
        int32_t index;
        const char* after;
    };
    const Case cases[] = {{hst::kDebugFlagCount - 1, "<ON>"}, {hst::kDebugFlagCount, "<OFF>"}, {-1, "<OFF>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::basic_string<uint8_t> kept(flags, flags + hst::kDebugFlagCount);
        hst::HSTDebugToggle row{"EDGE", c.index};
        hst::ToggleDebugFlag(text, 1, &row);
        EXPECT_EQ(text, std::string("Toggle EDGE : ") + c.after);
        EXPECT_EQ(hst::IsDebugFlagOn(c.index), std::string(c.after) == "<ON>");
        if (c.index >= 0 && c.index < hst::kDebugFlagCount) flags[c.index] = kept[static_cast<size_t>(c.index)];
        EXPECT_EQ(std::basic_string<uint8_t>(flags, flags + hst::kDebugFlagCount), kept);
    }
    std::copy(before.begin(), before.end(), flags);
}

TEST(HSTDebugFlagsTest, WithoutDeveloperCheatsNoMenuIsBuiltAndTheFlagsStillRead)
{
    ASSERT_TRUE(GameApp::GetInstance() == nullptr || !GameApp::GetInstance()->AreCheatsEnabled());
    hst::BuildCheatMenu(hst::GetDebugFlags());
    EXPECT_TRUE(gameflow::GameCheatUI::Instance().categories.empty());
    EXPECT_EQ(gameflow::GameCheatUI::Instance().panel, nullptr);
    EXPECT_EQ(hst::GetStagesSelect(), nullptr);
    EXPECT_FALSE(hst::IsDebugFlagOn(hst::kDebugFlagCount));
    // The overlay switch is kept even so, for the level's key to flip.
    hst::SetDebugOverlay(true);
    EXPECT_TRUE(hst::IsDebugOverlayOn());
    hst::TickDebugOverlay(0.1f);
    EXPECT_TRUE(hst::IsDebugOverlayOn());
    hst::SetDebugOverlay(false);
}

} // namespace
