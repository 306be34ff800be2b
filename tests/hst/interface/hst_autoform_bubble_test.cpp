// The combination bubble: which pictures its parts show in each state, where each animation
// leads when it ends, and the HUD opening, changing and dropping it.
#include "../world/hst_pose_fixture.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_autoform_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vanim_pack.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

#include <string>
#include <vector>

namespace {

using hst::HSTAutoFormBubble;

// All four animations are built from this one list, so Shown finds the same part names whichever
// state is playing.
const std::vector<std::pair<std::string, float>> kAutoFormParts = {
    {"back", 0.0f}, {"mergeitem1", 0.0f}, {"mergeitem2", 20.0f}, {"mergeitem3", 40.0f},
    {"mergeitem4", 60.0f}, {"fail", 0.0f}};

// Gives each test a small item table, four in-memory animations and a captured log. The item table
// and the installed animation cache are global, so whatever SetUp puts there TearDown has to take
// out again.
class HSTAutoFormBubbleTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        testsupport::LogCapture::Start(logDir_.Path());
        // "dye" is the product of the other three and the only item with bubble offsets, which the
        // HUD test reads as tiles. "nosuch", used further down, is left out of this table on
        // purpose of that case.
        data_.Write(hst::HSTItemData::kFile, R"(Items = {
            { Name = "tint", Sprite = "tint.png" },
            { Name = "developer", Sprite = "developer.png" },
            { Name = "gloss", Sprite = "gloss.png" },
            { Name = "dye", Sprite = "dye.png", AutoForm = "tint,developer,gloss",
              AutoFormBubbleOffsetX = 2, AutoFormBubbleOffsetY = -1 },
        })");
        hst::HSTItemData::Instance().Load();
        std::vector<bones::VAnimData*> animations;
        for (const char* name : {"bubbleform_opening", "bubbleform_active", "bubbleform_merging", "bubbleform_closing"}) {
            animations.push_back(hsttest::MakeQuadPose(name, kAutoFormParts));  // 0.5 s each
        }
        bones::VAnimFile* file = vanimtest::PackInMemory(animations);
        ASSERT_NE(file, nullptr);
        vanims_.AddFile(file);
        bones::VAnimCache::Install(&vanims_);
        // Drops what loading logged, so later Contains checks see only lines from the test itself.
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The global cache pointer refers to a member of this fixture and must be cleared before
        // that member is destroyed.
        bones::VAnimCache::Install(nullptr);
        // The item table is a singleton that outlives the fixture; loading an empty one keeps
        // these items from reaching later tests.
        data_.Write(hst::HSTItemData::kFile, "Items = {}");
        hst::HSTItemData::Instance().Load();
        testsupport::LogCapture::Stop();
        SpriteFixture::TearDown();
    }

    // What each of "mergeitem1" .. "mergeitem4" shows: its picture, or "-" when hidden or
    // missing; then "fail" when the marker is shown.
    static std::string Shown(const HSTAutoFormBubble& bubble)
    {
        std::string out;
        for (int32_t k = 1; k <= 4; ++k) {
            const auto* part = bubble.GetAnimation().FindPart(num::HashedName("mergeitem" + std::to_string(k)));
            if (k > 1) out += " ";
            // "?" stands for a part that is visible but has no picture set, which keeps that case
            // apart from a hidden part's "-".
            out += part && part->visible ? (part->imageOverride.empty() ? "?" : part->imageOverride) : "-";
        }
        const auto* fail = bubble.GetAnimation().FindPart(num::HashedName("fail"));
        if (fail && fail->visible) out += " fail";
        return out;
    }

    static num::HashedNameList Names(std::initializer_list<const char*> names)
    {
        num::HashedNameList out;
        for (const char* name : names) out.push_back(num::HashedName(name));
        return out;
    }

    testsupport::TempDir logDir_;
    bones::VAnimCache vanims_{bones::VAnimCache::NoPack{}};
};

// Each case opens a fresh bubble, may force a state, then walks through steps. Step times add up,
// because the same bubble is ticked throughout a case.
TEST_F(HSTAutoFormBubbleTest, EachStateShowsItsPicturesAndMovesOnWhenItsAnimationEnds)
{
    struct Step {
        float seconds;  // ticked before reading
        int32_t state;
        const char* shown;
        bool finished;
    };
    struct Case {
        const char* what;
        int32_t state;  // set after opening with the three components
        std::vector<const char*> items;
        std::vector<Step> steps;
    };
    // In the merging and failed states the last name is the result and goes to slot 4, while the
    // others fill the slots from the left: tint, developer, dye gives "tint.png developer.png -
    // dye.png". The active state set directly fills from the left without a gap for an unknown
    // name. An animation lasts 0.5 s, and a tick of exactly that length doesn't leave the state
    // yet; the next 0.1 s does. Hence the 0.6 s steps elsewhere, each of which passes one
    // animation's end.
    const Case cases[] = {
        {"opening, then active",
         -1,
         {},
         {{0.0f, 0, "- - - -", false}, {0.5f, 0, "- - - -", false}, {0.1f, 1, "tint.png developer.png gloss.png -", false},
          {5.0f, 1, "tint.png developer.png gloss.png -", false}}},
        {"merging returns to active with all four",
         2,
         {"tint", "developer", "gloss", "dye"},
         {{0.0f, 2, "tint.png developer.png gloss.png dye.png", false},
          {0.6f, 1, "tint.png developer.png gloss.png dye.png", false}}},
        {"merging of two hides the third component slot",
         2,
         {"tint", "developer", "dye"},
         {{0.0f, 2, "tint.png developer.png - dye.png", false}}},
        {"merging then closing keeps only the result",
         5,
         {"tint", "developer", "gloss", "dye"},
         {{0.0f, 5, "- - - dye.png", false}, {0.6f, 4, "- - - dye.png", false}, {0.6f, 4, "- - - dye.png", true}}},
        {"failed shows the marker, then closes and finishes",
         9,
         {"tint", "gloss"},
         {{0.0f, 9, "tint.png - - gloss.png fail", false}, {0.6f, 3, "- - - -", false}, {0.6f, 3, "- - - -", true}}},
        {"names the table lacks are left out",
         1,
         {"tint", "nosuch", "gloss"},
         {{0.0f, 1, "tint.png gloss.png - -", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTAutoFormBubble bubble;
        bubble.Open(Names({"tint", "developer", "gloss"}));
        // A negative state leaves the bubble as Open made it, to follow the opening by itself.
        if (c.state >= 0) {
            num::HashedNameList items;
            for (const char* name : c.items) items.push_back(num::HashedName(name));
            bubble.SetState(c.state, items);
        }
        for (const Step& step : c.steps) {
            // A step of zero seconds reads the bubble before any tick, showing that the pictures
            // are set at once by the state change.
            if (step.seconds > 0.0f) bubble.Tick(step.seconds);
            EXPECT_EQ(bubble.GetState(), step.state);
            EXPECT_EQ(Shown(bubble), step.shown);
            EXPECT_EQ(bubble.IsFinished(), step.finished);
        }
    }
}

TEST_F(HSTAutoFormBubbleTest, AStateWithoutAnimationFinishesTheBubbleAndSaysSo)
{
    HSTAutoFormBubble bubble;
    bubble.Open(Names({"tint"}));
    EXPECT_FALSE(bubble.IsFinished());
    // State 7 has no animation to play. With nothing whose end could move the bubble on, it must
    // count as finished at once, or it would stay open for good.
    bubble.SetState(7, {});
    EXPECT_TRUE(bubble.IsFinished());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Can't set bubbleform animation"));
    // The pictures stay and nothing is read past them.
    EXPECT_EQ(bubble.GetImages(), std::vector<std::string>{"tint.png"});

    // Without the animation data the bubble is finished as it opens.
    bones::VAnimCache empty{bones::VAnimCache::NoPack{}};
    bones::VAnimCache::Install(&empty);
    // The line logged for state 7 must not be there when the next check looks for the opening's
    // message.
    testsupport::LogCapture::Clear();
    HSTAutoFormBubble lost;
    lost.Open(Names({"tint"}));
    EXPECT_TRUE(lost.IsFinished());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Can't set bubbleform animation bubbleform_opening"));
    // The local cache dies with this test, so the global pointer has to go back to the fixture's
    // cache first.
    bones::VAnimCache::Install(&vanims_);
}

TEST_F(HSTAutoFormBubbleTest, StatesThatReadTheResultShowNothingWithoutPictures)
{
    // These states take the last name as the result, and an empty list has no last name. SetState
    // is called without Open, so no earlier pictures can fill in.
    for (int32_t state : {2, 4, 5, 9}) {
        SCOPED_TRACE(state);
        HSTAutoFormBubble bubble;
        bubble.SetState(state, {});
        // The first seven characters are the four slots, "- - - -"; cutting there leaves out the
        // "fail" marker that state 9 can add.
        EXPECT_EQ(Shown(bubble).substr(0, 7), "- - - -");
    }
}

TEST_F(HSTAutoFormBubbleTest, TheHudOpensTheBubbleOverTheObjectAndDropsItWhenItHasClosed)
{
    hst::HSTLevel level;
    level.SetController(new hst::HSTController(&level));
    hst::HSTGameUI hud(&level);
    hst::HSTObj bowl(&level);
    bowl.SetPosition({0.5f, 0.5f});

    // Changes without an open bubble do nothing.
    hud.MergeAutoForm(&bowl, Names({"tint", "developer"}));
    hud.CompleteAutoForm(&bowl, Names({"tint", "developer", "gloss", "dye"}));
    EXPECT_EQ(hud.GetAutoFormBubble(), nullptr);

    // The offsets of the first name's item move it by whole tiles; "dye" has them.
    hud.ShowAutoForm(&bowl, Names({"dye"}));
    ASSERT_NE(hud.GetAutoFormBubble(), nullptr);
    const math::Vec2 tile = level.GetTileSize();
    // "dye" has the offsets 2 and -1, so the anchor lies two tiles to the right of the bowl and
    // one tile above it.
    EXPECT_FLOAT_EQ(hud.GetAutoFormBubble()->GetAnchor().x, 0.5f + 2.0f * tile.x);
    EXPECT_FLOAT_EQ(hud.GetAutoFormBubble()->GetAnchor().y, 0.5f - tile.y);
    // Showing again while a bubble is open has to take the new item's offsets. "tint" has none, so
    // the anchor returns to the bowl's own x.
    hud.ShowAutoForm(&bowl, Names({"tint"}));
    EXPECT_FLOAT_EQ(hud.GetAutoFormBubble()->GetAnchor().x, 0.5f);

    // No tick separates the next three changes: each takes effect at once, without waiting for the
    // animation in progress.
    hud.MergeAutoForm(&bowl, Names({"tint", "developer"}));
    EXPECT_EQ(hud.GetAutoFormBubble()->GetState(), HSTAutoFormBubble::kStateMerging);
    hud.FailAutoForm(&bowl, Names({"tint", "developer"}));
    EXPECT_EQ(hud.GetAutoFormBubble()->GetState(), HSTAutoFormBubble::kStateFailed);
    // The null object doesn't stop the change from reaching the open bubble, which leaves even the
    // failed state for this one.
    hud.CompleteAutoForm(nullptr, Names({"tint", "developer", "gloss", "dye"}));
    EXPECT_EQ(hud.GetAutoFormBubble()->GetState(), HSTAutoFormBubble::kStateMergingThenClosing);
    // Merging, then closing with the result: gone after the second animation ends.
    hud.Tick(0.6f);
    // The first 0.6 s only ends the merging and starts the closing, so the bubble must still be
    // there. The second ends the closing, and the HUD drops the bubble within that same Tick.
    ASSERT_NE(hud.GetAutoFormBubble(), nullptr);
    hud.Tick(0.6f);
    EXPECT_EQ(hud.GetAutoFormBubble(), nullptr);

    hud.ShowAutoForm(&bowl, Names({"tint"}));
    // Clearing removes the bubble immediately, with no closing animation and no tick needed.
    hud.ClearAutoForm();
    EXPECT_EQ(hud.GetAutoFormBubble(), nullptr);
}

} // namespace
