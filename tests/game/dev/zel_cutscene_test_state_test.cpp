// The developer's cutscene bench: the kinds read from the table a file assigns, the cheat
// panel's "Cutscenes" page over the demo files, and on the whole application (headless) a pick
// that borrows the entry, F4 for its editor, Escape that waits for the editor to close and gives
// the entry back on the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "cutscene/vfx_entry.h"
#include "cutscene/vfx_entry_cache.h"
#include "game/dev/zel_cutscene_test_state.h"
#include "game/rules/zel_app.h"
#include "gameflow/tools/cheat_panel.h"

namespace {

// Each row pairs a file's text with the kind expected from it; an empty kind means the bench
// should not offer the file.
TEST(ZELCutsceneTestStateKinds, TheKindComesFromTheGlobalTableTheFileAssigns)
{
    struct Case {
        const char* text;
        const char* kind;
    };
    // The accepted rows allow leading blanks, no space before the equals sign, a brace on the next
    // line and a comment line first. The rejected ones hold a known name only as a value, in a
    // comparison, inside a comment or as the start of a longer name. A bare Cutscene gives no kind
    // although UICutscene does, so the whole name has to match.
    const Case cases[] = {
        {"VideoSettings = {\n}\nVideoObjects = {}\n", "video"},
        {"  ParticleCutscene={ Settings = {} }", "PartCutscene"},
        {"SnowVFX =\n{\n}", "SnowVFX"},
        {"Part2D = {}\nVFXP2DEmitter = {}\n", "P2DVFX"},
        {"-- a comment\r\nUICutscene = {}", "uianim"},
        {"Cutscene = {}\nsign = {}\n", ""},
        {"x = VideoSettings\n", ""},
        {"VideoSettings == 1\n", ""},
        {"-- VideoSettings = {}\n", ""},
        {"VideoSettingsX = {}\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZELCutsceneTestState::KindOfText(c.text), c.kind) << c.text;
}

class ZELCutsceneBenchTest : public zeltest::ZELRoadTest {
protected:
    // The cheat UI is reached through static calls and is not owned by the fixture, so it is shut
    // down here, before the base fixture takes the application down.
    void TearDown() override
    {
        gameflow::GameCheatUI::Shutdown();
        ZELRoadTest::TearDown();
    }
    // Queues the key and runs one frame, so its effect can be checked as soon as this returns.
    void Key(SDL_Keycode sym, SDL_Scancode scancode)
    {
        PushKey(sym, scancode);
        Frame();
    }
    // Counts the entries borrowed from the cache. Callers compare it with an earlier count, not
    // with zero, so entries held elsewhere do not matter.
    static int32_t InUse()
    {
        int32_t idle = 0, inUse = 0;
        cutscene::VFXEntryCache::CountEntries(idle, inUse);
        return inUse;
    }
    // Null when the flow has no such state or it is of another class.
    ZELCutsceneTestState* Bench()
    {
        return dynamic_cast<ZELCutsceneTestState*>(Flow().Find(ZELCutsceneTestState::kStateName));
    }
};

TEST_F(ZELCutsceneBenchTest, ThePageListsTheDemoEntriesAndAPickShowsOneWithItsEditorOnF4)
{
    // The recording device and the cheat switch are both chosen before Launch.
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    // The page may come a little after the menu has settled, hence the short wait.
    ASSERT_TRUE(RunUntil(
        [&] { return gameflow::GameCheatUI::FindCategory(ZELCutsceneTestState::kCategory) != nullptr; }, 10));

    const gameflow::CheatCategory* page = gameflow::GameCheatUI::FindCategory(ZELCutsceneTestState::kCategory);
    std::vector<std::string> texts;
    for (const auto& entry : page->entries) {
        std::string text;
        // Called with 0 the callback only writes the row's label; the pick further down calls it
        // with 1.
        entry->callback(text, 0, entry->userData);
        texts.push_back(text);
    }
    for (const char* expected : {"cutscenes/salon_stage.lua (video)", "cutscenes/stage_hearts.lua (PartCutscene)",
                                 "cutscenes/stage_petals.lua (SnowVFX)", "cutscenes/stage_confetti.lua (P2DVFX)",
                                 "cutscenes/stage_in.lua (uianim)"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
    // A character cutscene is no entry.
    for (const std::string& text : texts) EXPECT_EQ(text.find("greeting"), std::string::npos);

    // Taken before the pick, so that the borrowed entry shows as exactly one more.
    const int32_t before = InUse();
    auto hearts = std::find(texts.begin(), texts.end(), "cutscenes/stage_hearts.lua (PartCutscene)");
    ASSERT_NE(hearts, texts.end());
    // The texts were gathered in page order, so a position in one list is the same position in the
    // other.
    const auto& entry = page->entries[static_cast<size_t>(hearts - texts.begin())];
    std::string text;
    entry->callback(text, 1, entry->userData);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELCutsceneTestState::kStateName); }, 300));
    ZELCutsceneTestState* bench = Bench();
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(bench->GetEntry(), nullptr);
    EXPECT_EQ(bench->GetEntry()->GetTypeName(), "PartCutscene");
    EXPECT_EQ(InUse(), before + 1);
    EXPECT_EQ(bench->GetReturnState(), "menu");

    Key(SDLK_F4, SDL_SCANCODE_F4);
    EXPECT_TRUE(bench->GetEntry()->IsEditing());
    // Escape is the editor's while it is open.
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    // Ten more frames give a wrongly accepted Escape time to change the state.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(Settled(ZELCutsceneTestState::kStateName));
    Key(SDLK_F4, SDL_SCANCODE_F4);
    EXPECT_FALSE(bench->GetEntry()->IsEditing());
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }, 300));
    // The bench is read after it has been left: the flow keeps the state object, and only its
    // entry is given back.
    EXPECT_EQ(bench->GetEntry(), nullptr);
    EXPECT_EQ(InUse(), before);
}

TEST_F(ZELCutsceneBenchTest, WithoutCheatsThereIsNoBenchAndNoPage)
{
    recordOnly = true;
    ZELApp::SetCheatsForTests(false);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    // With cheats on the page can arrive after the menu, so a few frames pass before its absence
    // counts.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Flow().Find(ZELCutsceneTestState::kStateName), nullptr);
    EXPECT_EQ(gameflow::GameCheatUI::FindCategory(ZELCutsceneTestState::kCategory), nullptr);
}

} // namespace
