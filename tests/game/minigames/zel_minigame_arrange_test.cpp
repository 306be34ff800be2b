// The arrange, back-arrange and face-mask games on the fixture level, played with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/random.h"
#include "game/minigames/zel_minigame_arrange.h"
#include "game/minigames/zel_minigame_face_mask.h"
#include "game/rules/zel_data.h"
#include "graphics/draw2d.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

// The tolerance of 1e-5 is a hundredth of a pixel on a screen 1024 wide, so it absorbs float
// rounding but no real displacement. The checks are the non-fatal kind, so a caller goes on after
// a miss.
void ExpectSamePoint(const math::Vec2& a, const math::Vec2& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
}

// The first three rows are the ones kArrangeRows loops over, and they alone carry CanSkip,
// AutoClose and PauseLevel. The rows after them each set up one rule for one test. The last six
// each lack a picture or a widget, so that Start has to refuse them. The other games must be ended
// by the test, as nothing in their rows closes them.
const char* const kArrangeGames = R"(
  { Name = "t_arr_easy", Type = "arrange", UIPanel = "mg_arrange", PartFX = "t_fx", Timeout = 30, RewardScore = 75,
    Parameters = "ItemImage[a_stone], ItemCount[3], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_back_easy", Type = "back_arrange", UIPanel = "mg_back_arrange", Timeout = 30, RewardScore = 45,
    Parameters = "ItemImage[a_stone], MarkImage[a_mark], ItemCount[3], ItemBorder[50], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_face_easy", Type = "face_mask", UIPanel = "mg_face_mask", Cursor = "a_spatula", Timeout = 30,
    RewardScore = 99, Parameters = "ItemImage[a_slice], MarkImage[a_mark], ItemCount[2], FillLimit[90], BrushSize[1], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_kinds", Type = "arrange", UIPanel = "mg_arrange", Timeout = 30, Parameters = "ItemImage[a_stone], ItemCount[2]" },
  { Name = "t_one", Type = "arrange", UIPanel = "mg_arrange", Timeout = 30, Parameters = "ItemImage[a_stone], ItemCount[1]" },
  { Name = "t_many", Type = "back_arrange", UIPanel = "mg_back_arrange", Timeout = 30,
    Parameters = "ItemImage[a_stone], MarkImage[a_mark], ItemCount[99], ItemScale[10]" },
  { Name = "t_pairs", Type = "arrange", UIPanel = "mg_arrange", Timeout = 30, Parameters = "ItemImage[a_stone], ItemCount[6], RotateItems" },
  { Name = "t_wide", Type = "arrange", UIPanel = "mg_arrange", Timeout = 30, Parameters = "ItemImage[a_wide], ItemCount[4]" },
  { Name = "t_face_big", Type = "face_mask", UIPanel = "mg_face_mask", Timeout = 30, RewardScore = 99,
    Parameters = "ItemImage[a_slice], MarkImage[a_bigmark], ItemCount[1], FillLimit[90], BrushSize[1]" },
  { Name = "t_face_bigpair", Type = "face_mask", UIPanel = "mg_face_mask", Timeout = 30,
    Parameters = "ItemImage[a_slice], MarkImage[a_bigmark], ItemCount[2], FillLimit[90], BrushSize[1]" },
  { Name = "t_face_plain", Type = "face_mask", UIPanel = "mg_face_mask", Timeout = 10, RewardScore = 30,
    Parameters = "FillLimit[90], BrushSize[1]" },
  { Name = "t_face_moods", Type = "face_mask", UIPanel = "mg_face_mask", Timeout = 10,
    Parameters = "ItemImage[a_slice], ItemCount[2], RotateItems, FillLimit[90], BrushSize[1]" },
  { Name = "t_arr_noimage", Type = "arrange", UIPanel = "mg_arrange", Parameters = "ItemImage[a_nothing], ItemCount[2]" },
  { Name = "t_arr_notray", Type = "arrange", UIPanel = "t_arr_notray", Parameters = "ItemImage[a_stone], ItemCount[2]" },
  { Name = "t_arr_noarea", Type = "arrange", UIPanel = "t_arr_noarea", Parameters = "ItemImage[a_stone], ItemCount[2]" },
  { Name = "t_back_noback", Type = "back_arrange", UIPanel = "mg_arrange", Parameters = "ItemImage[a_stone], ItemCount[2]" },
  { Name = "t_face_nohead", Type = "face_mask", UIPanel = "t_face_nohead", Parameters = "ItemImage[a_slice], ItemCount[2]" },
  { Name = "t_face_noslice", Type = "face_mask", UIPanel = "mg_face_mask", Parameters = "ItemImage[a_nothing], ItemCount[2]" },
)";

// The prefix is joined to the names of the actor's pictures: "g_" and "face" give "g_face", and
// "nomud_" gives "nomud__mud". That last sprite is absent from kArrangeSprites on purpose, because
// the test of refused starts expects it to be reported as not valid.
const char* const kArrangeActors = R"(
  { Name = "Ghost", Prefix = "g_", HeadFaceImg1 = "face", HeadFaceImg2 = "face2", EyePos = "{0.25,0.5}" },
  { Name = "Bob", Prefix = "nomud_" },
)";

// ItemImage[a_stone] stands for the three numbered sprites a_stone1 to a_stone3, which is why the
// tests expect three kinds from it. No sprite here may be called "a_nothing", since two rows of
// kArrangeGames count on its absence. The Width and Height values are in pixels and enter the
// arithmetic of some tests, such as the 20 of a_wide.
const char* const kArrangeSprites = R"(
  { Name = "a_stone1", ImageFile = "mgt/a_stone1.png", SpriteC = 1, Width = 40, Height = 30 },
  { Name = "a_stone2", ImageFile = "mgt/a_stone2.png", SpriteC = 1, Width = 40, Height = 30 },
  { Name = "a_stone3", ImageFile = "mgt/a_stone3.png", SpriteC = 1, Width = 40, Height = 30 },
  { Name = "a_mark", ImageFile = "mgt/a_mark.png", SpriteC = 1, Width = 44, Height = 44 },
  { Name = "a_bigmark", ImageFile = "mgt/a_bigmark.png", SpriteC = 1, Width = 120, Height = 120 },
  { Name = "a_wide", ImageFile = "mgt/a_wide.png", SpriteC = 1, Width = 600, Height = 20 },
  { Name = "a_slice", ImageFile = "mgt/a_slice.png", SpriteC = 1, Width = 30, Height = 30 },
  { Name = "a_spatula1", ImageFile = "mgt/a_spatula1.png", SpriteC = 1, Width = 16, Height = 16 },
  { Name = "a_spatula2", ImageFile = "mgt/a_spatula2.png", SpriteC = 1, Width = 16, Height = 16 },
  { Name = "mg_checkmark", ImageFile = "mgt/mg_checkmark.png", SpriteC = 1, Width = 16, Height = 16 },
  { Name = "t__mud", ImageFile = "mgt/t__mud.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "g__mud", ImageFile = "mgt/g__mud.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "g_face_happy", ImageFile = "mgt/g_face_happy.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "g_face_neutral", ImageFile = "mgt/g_face_neutral.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "g_face_angry", ImageFile = "mgt/g_face_angry.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "mg02b_cucumber", ImageFile = "mgt/mg02b_cucumber.png", SpriteC = 1, Width = 30, Height = 30 },
  { Name = "mg02b_avocado", ImageFile = "mgt/mg02b_avocado.png", SpriteC = 1, Width = 30, Height = 34 },
  { Name = "mg02b_cinnamon", ImageFile = "mgt/mg02b_cinnamon.png", SpriteC = 1, Width = 30, Height = 30 },
  { Name = "mg02b_mark_avocado", ImageFile = "mgt/mg02b_mark_avocado.png", SpriteC = 1, Width = 32, Height = 36 },
  { Name = "mg02b_mark_cinnamon", ImageFile = "mgt/mg02b_mark_cinnamon.png", SpriteC = 1, Width = 32, Height = 32 },
)";

// Panels short of one required widget each.
const char* const kNoTrayPanel = R"(Panel = { Name = "t_arr_notray", Pos = { 0, 0 }, Size = { 0.6, 0.64 }, Children = {
  { Name = "arrange_area", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.3 } },
} })";
// The tray is present here, so the refusal can only be about arrange_area and the logged message
// can be matched exactly.
const char* const kNoAreaPanel = R"(Panel = { Name = "t_arr_noarea", Pos = { 0, 0 }, Size = { 0.6, 0.64 }, Children = {
  { Name = "tray_area", Pos = { 0.45, 0.05 }, Size = { 0.1, 0.5 } },
} })";
// It holds the tray, the arrange area and the fill area, which leaves the head as the one widget
// to complain about.
const char* const kNoHeadPanel = R"(Panel = { Name = "t_face_nohead", Pos = { 0, 0 }, Size = { 0.6, 0.64 }, Children = {
  { Name = "tray_area", Pos = { 0.45, 0.05 }, Size = { 0.1, 0.5 } },
  { Name = "arrange_area", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.1 } },
  { Name = "fill_area", Pos = { 0.0, 0.0 }, Size = { 0.6, 0.64 } },
} })";

// Adds this suite's records to those of the base fixture and plays the games through mouse events
// alone. The getters of a game serve to find where to aim and to check the outcome, never to move
// an item.
class ZELMinigameArrangeTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        // Item sizes scale with the screen; pin it to the layout's own size.
        screen_.Pin(1024, 768);
        // Appended rather than assigned, so whatever the base fixture has put into the strings
        // stays.
        data.games += kArrangeGames;
        data.actors += kArrangeActors;
        data.sprites += kArrangeSprites;
        for (const char* panel : {"mg_arrange", "mg_back_arrange", "mg_face_mask"}) data.panels.emplace_back(panel);
        // The masks have the same 20 x 20 size as the t__mud and g__mud sprites in
        // kArrangeSprites. Bob's prefix gets neither a sprite nor a mask.
        data.masks.emplace_back("t__mud", 20, 20);
        data.masks.emplace_back("g__mud", 20, 20);
        // Each file is named after the UIPanel value of the row that uses it, with "ui/" before
        // and ".ui" after. A renamed panel has to be changed in the row, in the file name and in
        // the Name inside the panel text.
        WriteData("ui/t_arr_notray.ui", kNoTrayPanel);
        WriteData("ui/t_arr_noarea.ui", kNoAreaPanel);
        WriteData("ui/t_face_nohead.ui", kNoHeadPanel);
        // A fixed seed makes the random layouts the same in each run. Tests that need several
        // layouts seed again themselves.
        num::SeedRand15(7);
    }
    void TearDown() override
    {
        // The base takes its games and widgets down while the pinned size still holds; the screen
        // gets its former size back only after that.
        ZELMinigameFixture::TearDown();
        screen_.Restore();
    }

    // One press on the point, one move to the target, one release there.
    void DragScreen(const math::Vec2& from, const math::Vec2& to)
    {
        // There is a single move, so the pointer jumps and touches no point in between. Both
        // arguments are screen points, so callers add the game's origin to item and mark
        // positions, which are relative to the play area.
        Press(from);
        Move(from, to);
        // Needed even when the move has already laid the item on a mark, because the button would
        // otherwise still count as down for whatever comes next.
        Release(to);
    }
    // Every stone onto a mark that takes it.
    void PlaceAllStones(ZELMinigameArrange& game)
    {
        // The bound stops a stone that never lands from looping for ever. The largest game here
        // has 25 stones, which takes 25 drags and one more pass to notice that none is left, so 30
        // suffices. Running out of passes reports nothing here; the callers see it when they check
        // IsFinished.
        for (size_t guard = 0; guard < 30; ++guard) {
            const auto& items = game.GetItems();
            // Looked up afresh in each pass, since the drag at the end of the pass changes which
            // stones are placed.
            const auto open = std::find_if(items.begin(), items.end(), [](const auto& i) { return !i.placed; });
            if (open == items.end()) return;
            const auto index = static_cast<int32_t>(open - items.begin());
            const auto& marks = game.GetMarks();
            // Where any mark will do, the first one left is taken. Otherwise only the mark that
            // names this stone is considered, even if another outline of the same shape is free.
            const auto mark = std::find_if(marks.begin(), marks.end(),
                                           [&](const auto& m) { return game.AnyMark() || m.item == index; });
            // This keeps the end iterator from being dereferenced. A fatal check leaves only this
            // helper, so the calling test still runs its own checks afterwards.
            ASSERT_NE(mark, marks.end());
            DragScreen(game.GetOrigin() + open->position, game.GetOrigin() + mark->position);
        }
    }
    void PlaceAllSlices(ZELMinigameFaceMask& game)
    {
        // A slice that lands takes its mark out of the list, and that is what brings the loop to
        // its end. A game without slices has no marks and is left at once.
        while (!game.GetMarks().empty()) {
            const auto& items = game.GetItems();
            const auto open = std::find_if(items.begin(), items.end(), [](const auto& i) { return !i.placed; });
            ASSERT_NE(open, items.end());
            // The first mark is good enough for whichever slice is next, since a slice is not tied
            // to a mark of its own.
            DragScreen(game.GetOrigin() + open->position, game.GetOrigin() + game.GetMarks().front().position);
        }
    }

    // Keeps the 1024 x 768 pin from AddFixtureData until TearDown. Tests may set another size in
    // between, and Restore still brings back the size from before the pin.
    PinnedScreenSize screen_;
};

// One playable game and the coins it must pay when it is won at once.
struct ArrangeRow {
    const char* name;
    int32_t reward;
};
// The rewards repeat the RewardScore values in kArrangeGames and must change with them. The third
// row is not a ZELMinigameArrange, so the loops tell the two classes apart with a dynamic_cast.
const ArrangeRow kArrangeRows[] = {{"t_arr_easy", 75}, {"t_back_easy", 45}, {"t_face_easy", 99}};

TEST_F(ZELMinigameArrangeTest, AQuickGameAwardsTheWholeRewardAndAPatienceHeart)
{
    for (const ArrangeRow& row : kArrangeRows) {
        SCOPED_TRACE(row.name);
        // Moves the starting point for Coins() past what earlier rounds have paid, so the check
        // below sees this round's payment alone.
        coinsSeen = controller->GetCoinQueue().size();
        // Set again in each round, because the round before ended with one heart more. The count
        // is read before the game starts, to be compared after the award.
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        ZELMinigame* game = Play(row.name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        ASSERT_TRUE(game->IsPlaying());
        // The face mask has two tasks, slices and mud, while the other two games end with the last
        // stone. That is why this branch checks half way that the game is still open.
        if (auto* face = dynamic_cast<ZELMinigameFaceMask*>(game)) {
            PlaceAllSlices(*face);
            Tick(1);
            // The slices alone are half the task.
            EXPECT_FALSE(game->IsFinished());
            Rub(*face, 16);
        } else {
            // The plain cast holds because a row of kArrangeRows that is not a face mask is an
            // arrange or a back-arrange game, and both are this class.
            PlaceAllStones(*static_cast<ZELMinigameArrange*>(game));
        }
        Tick(2);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_TRUE(game->IsAwarded());
        // Hardly any of the 30 seconds has passed, so no heart has been lost to the clock.
        EXPECT_EQ(game->GetHearts(), 3);
        // Comparing with a list of one element also rules out a reward paid twice or split into
        // parts.
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);
        // By now AutoClose must have taken the game away, and the pause that PauseLevel put on the
        // level must have gone with it. This also leaves the level free for the next row.
        Tick(120);
        EXPECT_FALSE(game->IsActive());
        EXPECT_FALSE(Level().IsPaused());
    }
}

TEST_F(ZELMinigameArrangeTest, TheGameEndsWithTheLastStoneAndNotBefore)
{
    for (const ArrangeRow& row : kArrangeRows) {
        auto* game = dynamic_cast<ZELMinigameArrange*>(Play(row.name, cust));
        if (!game) continue;  // the face mask has its own rule
        SCOPED_TRACE(row.name);
        Tick(5);
        const size_t count = game->GetItems().size();
        // With a single stone there would be no moment at which the game is still unfinished, and
        // the "not before" half of the test would check nothing.
        ASSERT_GE(count, 2u);
        // Three stones must give unfinished, unfinished, finished: the game may end only in the
        // pass where placed equals count.
        for (size_t placed = 1; placed <= count; ++placed) {
            const auto& items = game->GetItems();
            const auto open = std::find_if(items.begin(), items.end(), [](const auto& i) { return !i.placed; });
            ASSERT_NE(open, items.end());
            // Worked out before the drag, since afterwards the search for an open stone would find
            // another one. The same number then serves to check that this very stone was laid.
            const auto index = static_cast<int32_t>(open - items.begin());
            const auto& marks = game->GetMarks();
            const auto mark = std::find_if(marks.begin(), marks.end(),
                                           [&](const auto& m) { return game->AnyMark() || m.item == index; });
            ASSERT_NE(mark, marks.end());
            DragScreen(game->GetOrigin() + open->position, game->GetOrigin() + mark->position);
            ASSERT_TRUE(game->GetItems()[static_cast<size_t>(index)].placed) << placed;
            // Asked straight after the release, before a frame has run, so the placement itself
            // has to finish the game. The award is looked for two frames later.
            EXPECT_EQ(game->IsFinished(), placed == count) << placed << " of " << count;
            Tick(1);
        }
        Tick(2);
        EXPECT_TRUE(game->IsAwarded());
        // Gives the finished game time to close before the loop starts the next one.
        Tick(120);
    }
}

TEST_F(ZELMinigameArrangeTest, AWrongDropReturnsToTheTrayAndTheTimeOutAwardsNothing)
{
    for (const ArrangeRow& row : kArrangeRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigame* game = Play(row.name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        if (auto* arrange = dynamic_cast<ZELMinigameArrange*>(game)) {
            const auto& item = arrange->GetItems()[0];
            // A copy, because the stone's position is going to change and has to be compared with
            // where it started.
            const math::Vec2 home = item.home;
            // Onto the empty top-left corner of the play area, then (without a mark picture) onto
            // another stone's own mark.
            DragScreen(arrange->GetOrigin() + home, arrange->GetOrigin() + math::Vec2(0.01f, 0.01f));
            EXPECT_FALSE(arrange->GetItems()[0].placed);
            ExpectSamePoint(arrange->GetItems()[0].position, home);
            if (!arrange->AnyMark()) {
                // Three stones show three different shapes, so the mark of any other stone is an
                // outline this one does not fit. With a shape lying twice the drop could be
                // accepted, as the t_pairs test shows.
                const auto other = std::find_if(arrange->GetMarks().begin(), arrange->GetMarks().end(),
                                                [](const auto& m) { return m.item != 0; });
                ASSERT_NE(other, arrange->GetMarks().end());
                DragScreen(arrange->GetOrigin() + home, arrange->GetOrigin() + other->position);
                EXPECT_FALSE(arrange->GetItems()[0].placed);
                ExpectSamePoint(arrange->GetItems()[0].position, home);
            }
            // A refused drop must not use up a mark, and after the release no stone may still hang
            // on the pointer, for which GetDragged gives -1.
            EXPECT_EQ(arrange->GetMarks().size(), 3u);
            EXPECT_EQ(arrange->GetDragged(), -1);
        } else {
            auto* face = static_cast<ZELMinigameFaceMask*>(game);
            const math::Vec2 home = face->GetItems()[0].home;
            DragScreen(face->GetOrigin() + home, face->GetOrigin() + math::Vec2(0.01f, 0.01f));
            EXPECT_FALSE(face->GetItems()[0].placed);
            ExpectSamePoint(face->GetItems()[0].position, home);
            EXPECT_EQ(face->GetHeld(), -1);
            // The button went down on the tray and came up over the play area, and still no paint
            // may be left behind.
            EXPECT_EQ(Painted(*face), 0u);
        }
        // The 31 seconds are one more than the Timeout of all three rows. The wrapper leaves the
        // test if a fatal check fails in the helper, rather than going on to the next row with a
        // broken state.
        ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*game, 31));
    }
}

// Six turned stones of three shapes: each shape lies twice, at tilts of its own. A stone fits
// either outline of its shape, whatever the tilt, and lies as that outline does; the outline of
// another shape still sends it back.
TEST_F(ZELMinigameArrangeTest, AStoneFitsEitherOutlineOfItsShapeAtAnyTilt)
{
    // Remembers the largest tilt between two twins over all seeds. The check at the end shows that
    // the seeds did produce a pair far enough apart to prove the tilt does not matter.
    float widestTurn = 0.0f;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        num::SeedRand15(seed);
        auto* game = dynamic_cast<ZELMinigameArrange*>(Play("t_pairs", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        ASSERT_FALSE(game->AnyMark());
        const auto& items = game->GetItems();
        // Equal indices mean that no pair has been found yet. The inner loop starts past i, so a
        // found pair always has a below b, and the outer loop stops as soon as they differ. With
        // kinds 0, 1, 2, 0 and so on, a becomes 0 and b becomes 3.
        size_t a = 0, b = 0;
        for (size_t i = 0; i < items.size() && a == b; ++i) {
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (items[i].kind != items[j].kind) continue;
                a = i;
                b = j;
                break;
            }
        }
        ASSERT_NE(a, b) << "six stones of three shapes";
        // Returns the mark by value, with an empty one as a fallback. The check inside is the
        // non-fatal kind because gtest's fatal ones need a function that returns void.
        const auto markOf = [&](size_t item) {
            const auto& marks = game->GetMarks();
            const auto found = std::find_if(marks.begin(), marks.end(),
                                            [&](const auto& m) { return m.item == static_cast<int32_t>(item); });
            EXPECT_NE(found, marks.end());
            return found == marks.end() ? ZELMinigameArrange::Mark{} : *found;
        };
        // Both marks are copied before the first drop, since a mark leaves the game's list once a
        // stone lies on it and b's outline is filled first.
        const ZELMinigameArrange::Mark markA = markOf(a), markB = markOf(b);
        const float turn = std::fabs(items[a].angle - items[b].angle);
        // The shorter way round is what counts: angles of 350 and 10 differ by 340, but the stones
        // lie only 20 degrees apart. The result is at most 180.
        widestTurn = std::max(widestTurn, std::min(turn, 360.0f - turn));

        // A stone of another shape bounces off a's outline.
        const auto other =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.kind != items[a].kind; });
        ASSERT_NE(other, items.end());
        const auto otherIndex = static_cast<size_t>(other - items.begin());
        DragScreen(game->GetOrigin() + other->home, game->GetOrigin() + markA.position);
        EXPECT_FALSE(items[otherIndex].placed);
        ExpectSamePoint(items[otherIndex].position, items[otherIndex].home);

        // Each of the pair onto the other's outline.
        const struct {
            size_t stone;
            ZELMinigameArrange::Mark mark;
        } drops[] = {{a, markB}, {b, markA}};
        // The stones are swapped: a goes to b's outline and b to a's. The items reference reads
        // the game's live state, so the checks see position and angle right after each release.
        for (const auto& drop : drops) {
            DragScreen(game->GetOrigin() + items[drop.stone].home, game->GetOrigin() + drop.mark.position);
            EXPECT_TRUE(items[drop.stone].placed);
            ExpectSamePoint(items[drop.stone].position, drop.mark.position);
            // The stone gives up its own tilt and takes that of the outline it lies on.
            EXPECT_FLOAT_EQ(items[drop.stone].angle, drop.mark.angle);
        }
        // Two marks are gone, and they were the pair's own. The four other stones thus still have
        // theirs, which PlaceAllStones relies on.
        EXPECT_EQ(game->GetMarks().size(), items.size() - 2);
        PlaceAllStones(*game);
        Tick(1);
        EXPECT_TRUE(game->IsFinished());
        // This row has no AutoClose, so the game is ended by hand and given a frame before the
        // next seed starts another.
        game->Finish();
        Tick(1);
    }
    // Some pair lay more than a quarter turn apart.
    EXPECT_GT(widestTurn, 90.0f);
}

TEST_F(ZELMinigameArrangeTest, SkipClosesTheGameWithoutAward)
{
    for (const ArrangeRow& row : kArrangeRows) {
        SCOPED_TRACE(row.name);
        // Only coins paid after this point count as an award from the skipped game.
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigame* game = Play(row.name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameArrangeTest, FewerItemsThanKindsLeaveKindsOutMoreItemsShowEveryKind)
{
    const struct {
        const char* name;
        // The number of different kinds that must lie on the tray, as opposed to the three kinds
        // the picture name offers. Two stones must be two different kinds, never the same one
        // twice.
        size_t kinds;
    } rows[] = {{"t_kinds", 2}, {"t_arr_easy", 3}, {"t_back_easy", 3}};
    // The kinds are drawn at random, so one seed could pass by luck; eight of them make a repeated
    // or missing kind likely to show.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " seed " + std::to_string(seed));
            num::SeedRand15(seed);
            auto* game = dynamic_cast<ZELMinigameArrange*>(Play(row.name, cust));
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            // GetKinds counts the available pictures, so it stays at 3 even for the row with two
            // stones.
            EXPECT_EQ(game->GetKinds(), 3);
            std::set<int32_t> kinds;
            for (const auto& item : game->GetItems()) kinds.insert(item.kind);
            EXPECT_EQ(kinds.size(), row.kinds);
        }
    }
}

TEST_F(ZELMinigameArrangeTest, TheMarksGridFillsTheAreaUpToTwentyFiveCells)
{
    // Cells grow a column while at least as wide as high on the 1024 x 768 screen, else a row.
    const struct {
        // Traced in pixels, 0.25 x 0.4 is 256 x 307, higher than wide, so two marks get two rows.
        // 0.4 x 0.4 is 410 x 307, so they get two columns. For 0.55 x 0.1, 563 x 77, columns grow
        // to 8, a second row halves the height to 38, and columns grow on to 13, where 26 cells
        // first cover the 25 marks.
        math::Vec4 area;
        int32_t count;
        int32_t columns;
        int32_t rows;
    } rows[] = {
        {{0.0f, 0.0f, 0.3f, 0.4f}, 1, 1, 1},
        {{0.0f, 0.0f, 0.25f, 0.4f}, 2, 1, 2},
        {{0.0f, 0.0f, 0.4f, 0.4f}, 2, 2, 1},
        {{0.0f, 0.0f, 0.4f, 0.4f}, 4, 2, 2},
        {{0.0f, 0.0f, 0.3125f, 0.4f}, 25, 5, 5},
        {{0.0f, 0.0f, 0.55f, 0.1f}, 25, 13, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        int32_t c = 0, r = 0;
        // The results come back through the last two arguments. The grid may have more cells than
        // marks, as 13 x 2 does for 25, but never fewer.
        zelarrange::GridFor(row.area, row.count, c, r);
        EXPECT_EQ(c, row.columns);
        EXPECT_EQ(r, row.rows);
    }

    // Twenty-five stones, each mark in a cell of its own inside the back's area.
    auto* game = dynamic_cast<ZELMinigameArrange*>(Play("t_many", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    // The row asks for 99 stones and gets 25, the most a game lays out.
    ASSERT_EQ(game->GetItemCount(), 25);
    ASSERT_EQ(game->GetMarks().size(), 25u);
    const math::Vec4 area = game->GetArrangeArea();
    int32_t c = 0, r = 0;
    zelarrange::GridFor(area, 25, c, r);
    std::set<int32_t> cells;
    for (const auto& mark : game->GetMarks()) {
        EXPECT_TRUE(ZELRectContains(area, mark.position));
        // Divides the distance from the area's edge by the width of a cell and drops the fraction.
        // With cells 0.06 wide, a mark 0.13 from the edge gives 2.17, which is column 2.
        const auto col = static_cast<int32_t>((mark.position.x - area.x) / (area.z / static_cast<float>(c)));
        const auto rowIndex = static_cast<int32_t>((mark.position.y - area.y) / (area.w / static_cast<float>(r)));
        // Row times columns plus column gives each cell a number of its own. Two marks in one cell
        // would insert the same number twice and leave the set short of 25.
        cells.insert(rowIndex * c + col);
    }
    EXPECT_EQ(cells.size(), 25u);
}

TEST_F(ZELMinigameArrangeTest, ASingleMarkLiesAnywhereInTheWholeAreaButNeverPastIt)
{
    // They start at the opposite ends, so the first round replaces both whatever it measures.
    float lowest = 1.0f, highest = 0.0f;
    // Seeded once for all rounds. Seeding inside the loop would put the mark on the same spot
    // forty times.
    num::SeedRand15(3);
    for (int32_t round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto* game = dynamic_cast<ZELMinigameArrange*>(Play("t_one", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        ASSERT_EQ(game->GetMarks().size(), 1u);
        const math::Vec4 area = game->GetArrangeArea();
        // The picture's size is scaled first and then halved. The mark's position is its centre,
        // so this is how far it must stay from each edge of the area.
        const math::Vec2 half = game->GetKind(game->GetItems()[0].kind).size * (game->GetItemScale() * 0.5f);
        const math::Vec2 at = game->GetMarks()[0].position;
        EXPECT_GE(at.x, area.x + half.x - 1e-5f);
        EXPECT_LE(at.x, area.x + area.z - half.x + 1e-5f);
        EXPECT_GE(at.y, area.y + half.y - 1e-5f);
        EXPECT_LE(at.y, area.y + area.w - half.y + 1e-5f);
        // The mark's place within the room it has: 0 when flush with the left edge, 1 when flush
        // with the right. In an area from 0.1 to 0.4 with a half width of 0.02, the centre moves
        // between 0.12 and 0.38, and 0.25 gives 0.5.
        const float across = (at.x - area.x - half.x) / (area.z - 2.0f * half.x);
        lowest = std::min(lowest, across);
        highest = std::max(highest, across);
    }
    // Spread over the whole width, not one cell of it.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);

    // The generator's extremes put the box flush with either edge.
    const math::Vec4 rect(0.1f, 0.2f, 0.5f, 0.4f);
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        // The returned point is the box's top-left corner, not its centre. It may go from the
        // rectangle's edge up to the edge plus the spare room: 0.1 + 0.5 - 0.1 = 0.5 across and
        // 0.2 + 0.4 - 0.3 = 0.3 down. The tiny slack at the upper ends is for float rounding.
        const math::Vec2 corner = ZELRectRandomPlace(rect, math::Vec2(0.1f, 0.3f));
        ASSERT_GE(corner.x, 0.1f);
        ASSERT_LE(corner.x, 0.5f + 1e-6f);
        ASSERT_GE(corner.y, 0.2f);
        ASSERT_LE(corner.y, 0.3f + 1e-6f);
    }
}

TEST_F(ZELMinigameArrangeTest, AStoneWiderThanItsCellIsMarkedAtTheCellsCentreThatWay)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        num::SeedRand15(seed);
        auto* game = dynamic_cast<ZELMinigameArrange*>(Play("t_wide", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        const math::Vec4 area = game->GetArrangeArea();
        int32_t c = 0, r = 0;
        // The 4 repeats the ItemCount of the t_wide row. With another count the grid worked out
        // here would not be the one the game used.
        zelarrange::GridFor(area, 4, c, r);
        const float cellW = area.z / static_cast<float>(c), cellH = area.w / static_cast<float>(r);
        for (const auto& mark : game->GetMarks()) {
            // The distance from the area's edge in units of cells, so the part after the point
            // tells where in its cell the mark lies: 1.5 is the middle of the second one. A stone
            // of 600 pixels has no room to move sideways, which leaves only the middle.
            const float col = (mark.position.x - area.x) / cellW;
            EXPECT_NEAR(col - std::floor(col), 0.5f, 1e-4f);
            // Upright it fits: anywhere that keeps it inside its row.
            const float row = (mark.position.y - area.y) / cellH;
            // Ten pixels are half the height of the a_wide picture, turned into a share of the
            // cell's height. In a cell 0.2 high this is 0.013 / 0.2, about 0.065, so the centre
            // must lie between 0.065 and 0.935 of the row.
            const float margin = 10.0f / 768.0f / cellH;
            EXPECT_GE(row - std::floor(row), margin - 1e-4f);
            EXPECT_LE(row - std::floor(row), 1.0f - margin + 1e-4f);
        }
    }
}

TEST_F(ZELMinigameArrangeTest, AMissingWidgetOrPictureStopsTheStart)
{
    // There is no record for "Plain" in kArrangeActors, so a face mask finds no prefix for this
    // actor. Bob has a prefix, but no mud picture belongs to it, which is the next thing that can
    // be missing.
    hst::HSTActor* plain = Spawn("Plain");
    hst::HSTActor* bob = Spawn("Bob");
    const struct {
        // The row's name, the actor it is played with and the text the log must contain. The rows
        // about widgets and item pictures use the ordinary customer, so the actor cannot be the
        // cause. The last two reuse a row that works elsewhere, which leaves the actor as the only
        // thing wrong.
        const char* name;
        hst::HSTActor* actor;
        const char* logged;
    } rows[] = {
        {"t_arr_noimage", cust, "Minigame \"t_arr_noimage\" requires valid \"a_nothing\" sprite"},
        {"t_arr_notray", cust, "Minigame type \"arrange\" requires \"tray_area\" widget"},
        {"t_arr_noarea", cust, "Minigame type \"arrange\" requires \"arrange_area\" widget"},
        {"t_back_noback", cust, "Minigame type \"back_arrange\" requires \"customer_back\" widget"},
        {"t_face_nohead", cust, "Minigame type \"face_mask\" requires \"customer_head\" widget"},
        {"t_face_noslice", cust, "Minigame \"t_face_noslice\" requires valid \"a_nothing\" sprite"},
        {"t_face_easy", plain,
         "Minigame \"t_face_easy\" requires Prefix value for actor \"Plain\" (MinigameActors tab of data2.xls)"},
        {"t_face_easy", bob, "Minigame \"t_face_easy\" requires valid \"nomud__mud\" sprite"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, a message left by an earlier row could satisfy the check for the current
        // one.
        testsupport::LogCapture::Clear();
        // Creating the game succeeds even with bad data; it is the separate Start call that looks
        // at widgets and pictures and refuses.
        ASSERT_TRUE(Level().StartMinigame(row.name, row.actor));
        EXPECT_FALSE(Level().GetMinigame()->Start());
        EXPECT_TRUE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();
        EXPECT_TRUE(testsupport::LogCapture::Contains(row.logged)) << testsupport::LogCapture::Text();
    }
}

TEST_F(ZELMinigameArrangeTest, AFaceMaskWithoutSlicesIsWonByTheMudAlone)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_plain", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    // The row has neither ItemImage nor ItemCount, which is valid and means no slices at all. The
    // picture of the tray is hidden then, since nothing lies on it.
    EXPECT_EQ(game->GetItemCount(), 0);
    EXPECT_TRUE(game->GetMarks().empty());
    EXPECT_FALSE(game->GetPanel()->FindChild("tray_image")->IsVisible());
    Tick(5);
    // With no slices to lay, spreading the mask is the whole task, so the game has to end here
    // without a drag.
    Rub(*game, 16);
    Tick(2);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(game->GetHearts(), 3);
}

TEST_F(ZELMinigameArrangeTest, AClickedSliceFollowsThePointerUntilAReleaseAwayFromHome)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const math::Vec2 origin = game->GetOrigin();
    const math::Vec2 home = game->GetItems()[0].home;
    // Comes in from the left, so the pointer ends on the slice by a move and the hover state of
    // the cursor is updated before any press.
    Move(origin + home - math::Vec2(0.05f, 0.0f), origin + home);
    EXPECT_EQ(game->GetCursorState(), 2);
    Press(origin + home);
    Release(origin + home);
    // The value is the index of the slice in the hand. A press and release on the spot picks it up
    // and keeps it, unlike a drag, which lets go at its release.
    EXPECT_EQ(game->GetHeld(), 0);
    EXPECT_EQ(game->GetCursorState(), 2);
    // Carried with the button up; the next release away from home sends it back.
    const math::Vec2 away = origin + math::Vec2(0.02f, 0.02f);
    Move(origin + home, away);
    // The pointer is in screen coordinates and the slice in those of the play area, so the origin
    // is taken off again.
    ExpectSamePoint(game->GetItems()[0].position, away - origin);
    Press(away);
    Release(away);
    EXPECT_EQ(game->GetHeld(), -1);
    ExpectSamePoint(game->GetItems()[0].position, home);
    // The click that let go of the slice landed on the play area, yet it must count as a drop and
    // not as a stroke of the brush.
    EXPECT_EQ(Painted(*game), 0u);

    // Carried onto a mark on the way, it stays there; the button was up, so painting is free.
    Press(origin + home);
    Release(origin + home);
    // A copy, since the mark is removed from the list by the move that places the slice on it.
    const math::Vec2 mark = game->GetMarks().front().position;
    Move(origin + home, origin + mark);
    EXPECT_TRUE(game->GetItems()[0].placed);
    ExpectSamePoint(game->GetItems()[0].position, mark);
    EXPECT_EQ(game->GetMarks().size(), 1u);
    // The slice was laid by a move with the button up, so no press is left that would block the
    // brush. Placing it with the button down gives the opposite, as the test about holding shows.
    EXPECT_FALSE(game->IsHolding());
    const math::Vec2 cheek = Cell(*game, 0, 3);
    Press(cheek);
    Release(cheek);
    EXPECT_GT(Painted(*game), 0u);
}

// A slice dropped with its middle on a large mark's picture lies on it: it counts as placed
// though farther from the mark's centre than the snap distance; just past the picture's edge it
// goes back to the tray.
TEST_F(ZELMinigameArrangeTest, ASliceDroppedOnALargeMarksRimIsPlaced)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_big", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const math::Vec2 origin = game->GetOrigin();
    const math::Vec2 half = game->GetMarkPicture().size * 0.5f;
    // Makes sure the drop below tests the picture and not the snap: a point 0.002 inside the rim
    // is then still more than 0.008 beyond the snap distance. A smaller mark picture would let the
    // test pass for the wrong reason.
    ASSERT_GT(half.x, ZELMinigameFaceMask::kSnapDistance + 0.01f);
    const math::Vec2 mark = game->GetMarks().front().position;
    const math::Vec2 home = game->GetItems()[0].home;
    // Just past the rim: refused.
    DragScreen(origin + home, origin + mark + math::Vec2(half.x + 0.002f, 0.0f));
    EXPECT_FALSE(game->GetItems()[0].placed);
    ExpectSamePoint(game->GetItems()[0].position, home);
    // Just inside it: placed on the mark.
    DragScreen(origin + home, origin + mark + math::Vec2(half.x - 0.002f, 0.0f));
    EXPECT_TRUE(game->GetItems()[0].placed);
    // The slice does not stay where it was let go but moves onto the centre of the mark.
    ExpectSamePoint(game->GetItems()[0].position, mark);
    EXPECT_TRUE(game->GetMarks().empty());
}

// Two large marks side by side (the eyes) overlap: a slice let go where both pictures lie goes
// to the nearer mark, not to the one listed first (a drop by the left eye landed on the right).
TEST_F(ZELMinigameArrangeTest, ASliceDroppedWhereTwoMarksOverlapGoesToTheNearer)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_bigpair", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const math::Vec2 origin = game->GetOrigin();
    const math::Vec2 half = game->GetMarkPicture().size * 0.5f;
    ASSERT_EQ(game->GetMarks().size(), 2u);
    const math::Vec2 first = game->GetMarks()[0].position;
    const math::Vec2 second = game->GetMarks()[1].position;
    // A little past half way towards the second mark, still on the first mark's picture.
    const math::Vec2 drop = first + (second - first) * 0.55f;
    // These three conditions make the case a real choice. The drop is on the first mark's picture,
    // so taking the first match would choose wrongly, and it is outside the first mark's snap
    // distance.
    ASSERT_LE(std::abs(drop.x - first.x), half.x);
    ASSERT_LE(std::abs(drop.y - first.y), half.y);
    ASSERT_GT((drop - first).Length(), ZELMinigameFaceMask::kSnapDistance);
    DragScreen(origin + game->GetItems()[0].home, origin + drop);
    EXPECT_TRUE(game->GetItems()[0].placed);
    ExpectSamePoint(game->GetItems()[0].position, second);
    ASSERT_EQ(game->GetMarks().size(), 1u);
    // The mark that is left has to be the first one, which shows that the right entry was removed
    // and not just that one is gone.
    ExpectSamePoint(game->GetMarks()[0].position, first);
}

// Carried across a large mark's picture on its way, a slice is not caught by the rim (it went
// to the first mark it crossed, the one nearer the tray); near the centre it snaps as before.
TEST_F(ZELMinigameArrangeTest, ASliceCarriedOverALargeMarksRimIsNotCaughtOnTheWay)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_big", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const math::Vec2 origin = game->GetOrigin();
    const math::Vec2 half = game->GetMarkPicture().size * 0.5f;
    // In this test mark, home and rim are screen points with the origin already added, so they go
    // to the mouse helpers as they are and the origin is subtracted in the final comparison.
    const math::Vec2 mark = origin + game->GetMarks().front().position;
    const math::Vec2 home = origin + game->GetItems()[0].home;
    const math::Vec2 rim = mark + math::Vec2(half.x - 0.002f, 0.0f);
    Press(home);
    // The button stays down from here to the release at the end. The rim counts only at a release,
    // so passing over it must leave both the slice and the mark alone.
    Move(home, rim);
    EXPECT_FALSE(game->GetItems()[0].placed);
    EXPECT_EQ(game->GetMarks().size(), 1u);
    // The centre is within the snap distance, where the move alone places the slice before the
    // button is let go.
    Move(rim, mark);
    EXPECT_TRUE(game->GetItems()[0].placed);
    ExpectSamePoint(game->GetItems()[0].position, mark - origin);
    Release(mark);
}

TEST_F(ZELMinigameArrangeTest, NoPaintingWhileTheButtonThatPlacedASliceIsDownNorOnTheTray)
{
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const math::Vec2 origin = game->GetOrigin();
    const math::Vec2 home = origin + game->GetItems()[0].home;
    const math::Vec2 mark = origin + game->GetMarks().front().position;
    Press(home);
    Move(home, mark);
    ASSERT_TRUE(game->GetItems()[0].placed);
    // The slice is laid, but the press that carried it is not over yet. Until the release it must
    // not turn into a brush stroke.
    EXPECT_TRUE(game->IsHolding());
    // Moves over cells of the face that would take paint under a fresh press. If the old press
    // were not remembered, these two moves would leave a trail.
    Move(mark, Cell(*game, 0, 0));
    Move(Cell(*game, 0, 0), Cell(*game, 0, 3));
    EXPECT_EQ(game->GetCursorState(), -1);
    Release(Cell(*game, 0, 3));
    EXPECT_EQ(Painted(*game), 0u);
    EXPECT_FALSE(game->IsHolding());

    // The tray lies in play-area coordinates: a press on it paints nothing, one beside it does.
    const math::Vec4 tray = game->GetTray();
    const math::Vec2 onTray = origin + math::Vec2(tray.x + tray.z * 0.5f, tray.y + tray.w * 0.9f);
    Press(onTray);
    Release(onTray);
    EXPECT_EQ(Painted(*game), 0u);
    // Same height as the press before and only 0.01 to the left of the tray, so the tray's edge
    // alone decides between the two results. The origin has to be added here too, or the press
    // would land elsewhere on the screen.
    const math::Vec2 beside = origin + math::Vec2(tray.x - 0.01f, tray.y + tray.w * 0.9f);
    Press(beside);
    Release(beside);
    EXPECT_GT(Painted(*game), 0u);
}

TEST_F(ZELMinigameArrangeTest, WhatTheCustomerReceivedPicksTheSlicesAndTheirMarks)
{
    const struct {
        // What the group has been served before the game, in order, followed by the pictures and
        // the turning expected from it. With nothing served, the pictures named in the game's own
        // row are used. The rows with the avocado mark are the ones that must not turn.
        std::vector<std::string> received;
        const char* item;
        const char* mark;
        bool rotation;
    } rows[] = {
        {{}, "a_slice", "a_mark", true},
        {{"env2_facialmask_a"}, "mg02b_cucumber", "a_mark", true},
        {{"env2_facialmask_d"}, "mg02b_avocado", "mg02b_mark_avocado", false},
        {{"env2_facialmask_b", "env2_facialmask_bb"}, "mg02b_cucumber", "mg02b_mark_avocado", false},
        {{"env2_facialmask_f", "env2_facialmask_e"}, "mg02b_cinnamon", "mg02b_mark_cinnamon", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        // Has to be set before Play, since the pictures are picked when the game starts. The
        // assignment replaces the whole list, so nothing from the row before carries over.
        group->GetServed() = row.received;
        auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_easy", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_EQ(game->GetItemPicture().sprite.name, row.item);
        EXPECT_EQ(game->GetMarkPicture().sprite.name, row.mark);
        EXPECT_EQ(game->RotatesPerItem(), row.rotation);
    }
}

TEST_F(ZELMinigameArrangeTest, TheFaceFollowsTheHeartsAndTheMarksTurnWithinOneTurn)
{
    hst::HSTActor* ghost = Spawn("Ghost");
    auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play("t_face_moods", ghost));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    // The actor's prefix "g_" joined to HeadFaceImg1. The mood is added to this base name later,
    // as in "g_face_happy".
    EXPECT_EQ(game->GetHeadImage(), "g_face");
    const ui::UIWidget* head = game->GetHeadWidget();
    ASSERT_NE(head, nullptr);
    // The marks gather around the eyes' point of the play area.
    const math::Vec4 area = game->GetArrangeArea();
    const math::Vec2 frame = game->GetPlayArea()->GetSize();
    // Ghost's EyePos is {0.25, 0.5}, a share of the play area's size. The test compares the middle
    // of the marks' area with it, not a corner.
    EXPECT_NEAR(area.x + area.z * 0.5f, frame.x * 0.25f, 1e-5f);
    EXPECT_NEAR(area.y + area.w * 0.5f, frame.y * 0.5f, 1e-5f);

    EXPECT_EQ(head->GetSprite(ui::UIWidget::kStateOff).name, "g_face_happy");
    Tick(5);
    // A countdown of 10 s: the hearts fall at 65 %, 30 % and 10 % left.
    const struct {
        // Seconds played at the time of the check. 3 s leave 70 % and the face is happy, 6.5 s
        // leave 35 % and it is neutral, 8.5 s leave 15 % and it is angry. At 9.8 s, with 2 % left,
        // the last heart has gone too and the angry face stays.
        float until;
        const char* face;
    } rows[] = {{3.0f, "g_face_happy"}, {6.5f, "g_face_neutral"}, {8.5f, "g_face_angry"}, {9.8f, "g_face_angry"}};
    // Carried on from row to row rather than reset, so the times in the table are counted from the
    // start of the game. The five frames ticked before are left out; the chosen times lie far
    // enough from the limits for that not to matter.
    float played = 0.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.until);
        while (played < row.until) {
            Tick(1);
            played += kFrame;
        }
        EXPECT_EQ(head->GetSprite(ui::UIWidget::kStateOff).name, row.face);
        for (const auto& mark : game->GetMarks()) {
            // The marks keep turning, so the angle has to wrap: 0 is allowed and 360 is not.
            EXPECT_GE(mark.angle, 0.0f);
            EXPECT_LT(mark.angle, 360.0f);
        }
    }
}

// The demo's records on the demo's pictures and hit masks (built with the demo data).
TEST_F(ZELMinigameArrangeTest, TheDemoArrangeGamesStartOnTheirOwnPictures)
{
    for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        // Overwrites the fixture's files of the same name. The fixture has already loaded its own
        // records, so the Load call below is needed for the demo's to take effect.
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    std::vector<uint8_t> actors;
    ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + ZELMinigameActorData::kFile, actors));
    // The fixture's customer stands for each demo customer in turn.
    const std::string demoActors(actors.begin(), actors.end());
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    for (const char* who : {"customer_anna", "customer_ben", "customer_cleo"}) {
        // Starts from the untouched table each time. Replacing in the table of the round before
        // would leave two customers under the name "Cust".
        std::string table = demoActors;
        const std::string key = std::string("Name = \"") + who + "\"";
        // Without a match the replace below would get npos as its position and throw, so a renamed
        // demo customer is reported here by name.
        ASSERT_NE(table.find(key), std::string::npos) << who;
        table.replace(table.find(key), key.size(), "Name = \"Cust\"");
        WriteData(ZELMinigameActorData::kFile, table);
        ZELMinigameActorData::Get().Load();
        for (const char* name : {"arrange_hard", "back_arrange_med", "face_mask_easy"}) {
            SCOPED_TRACE(std::string(who) + " " + name);
            ZELMinigame* game = Play(name, cust);
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(5);
            if (auto* face = dynamic_cast<ZELMinigameFaceMask*>(game)) {
                // Counts the grid's cells with the value 1. There must be some, but fewer than
                // nine tenths of the grid, so a mask that took in nothing, or nearly the whole
                // rectangle, would fail.
                const auto area = std::count(face->GetGrid().begin(), face->GetGrid().end(), 1);
                EXPECT_GT(area, 0);
                EXPECT_LT(static_cast<size_t>(area), face->GetGrid().size() * 9 / 10);
                ASSERT_EQ(face->GetItemCount(), 2);
                EXPECT_NE(face->GetHeadWidget()->GetSprite(ui::UIWidget::kStateOff).name.find("_happy"),
                          std::string::npos);
                PlaceAllSlices(*face);
                // The mud is not rubbed here, so the face mask is not won; laying the slices is
                // all that is checked before the game is ended by hand.
                EXPECT_TRUE(std::all_of(face->GetItems().begin(), face->GetItems().end(),
                                        [](const auto& i) { return i.placed; }));
            } else {
                auto* arrange = static_cast<ZELMinigameArrange*>(game);
                EXPECT_EQ(arrange->GetKinds(), 3);
                for (const auto& mark : arrange->GetMarks()) {
                    EXPECT_TRUE(ZELRectContains(arrange->GetArrangeArea(), mark.position));
                }
                PlaceAllStones(*arrange);
                Tick(1);
                EXPECT_TRUE(game->IsFinished());
            }
            game->Finish();
        }
    }
}

// Every slice a demo mask order may name is the slice the game lays out, after a wash served
// before it too: an avocado order played with cucumber slices.
TEST_F(ZELMinigameArrangeTest, TheDemoMaskOrdersPlayWithTheSlicesTheyName)
{
    for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua",
                             "infos/services.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    ZELServiceData::Get().Load();
    // One record is enough here, since the test is about the slices and not about the customers.
    // It gives the fixture's customer a prefix from the demo's pictures.
    WriteData(ZELMinigameActorData::kFile, R"(MinigameActors = { { Name = "Cust", Prefix = "mg_anna_" } })");
    ZELMinigameActorData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);

    std::vector<std::string> slices;
    for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
        if (service->name.GetName() != "face_mask") continue;
        for (const num::NamedValue& token : service->itemSequence) {
            // An order's entry either names its item directly or is "one_of", with the candidates
            // in its value separated by blanks. A value with two names adds both, so each slice
            // the order might ask for gets played.
            if (token.name.GetName() != "one_of") {
                slices.push_back(token.name.GetName());
                continue;
            }
            std::istringstream candidates(token.value);
            // The loop ends when no further word can be read, so an empty value adds nothing.
            for (std::string name; candidates >> name;) slices.push_back(name);
        }
    }
    // With an empty list the loop below would run no round and the test would pass without having
    // played anything.
    ASSERT_GE(slices.size(), 2u) << "the demo's mask orders";
    for (const std::string& item : slices) {
        // "env1_avocado" is laid as "mg02b_avocado" on "mg02b_mark_avocado".
        const std::string kind = item.substr(item.find('_') + 1);
        for (const char* name : {"face_mask_easy", "face_mask_hard"}) {
            SCOPED_TRACE(item + " " + name);
            // The mask comes last, after two items that have nothing to do with slices. The game
            // must look past them and still find the one that names its slice.
            group->GetServed() = {"env1_shampoo", "env1_towel", item};
            auto* game = dynamic_cast<ZELMinigameFaceMask*>(Play(name, cust));
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            EXPECT_EQ(game->GetItemPicture().sprite.name, "mg02b_" + kind);
            EXPECT_EQ(game->GetMarkPicture().sprite.name, "mg02b_mark_" + kind);
            EXPECT_TRUE(game->GetItemPicture().loaded);
            game->Finish();
        }
    }
}

// The demo's arranging games pay by the time the player takes: every stone or slice laid and
// the mask spread at once earns every heart; the same after half the clock, two; after four
// fifths of it, one; in the bar's last stretch, none.
TEST_F(ZELMinigameArrangeTest, TheDemoArrangeGamesPayTheHeartsTheirTimeEarns)
{
    for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua",
                             "infos/minigameactors.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        std::string text(bytes.begin(), bytes.end());
        // The fixture's customer stands for the first demo customer.
        if (std::string(file) == ZELMinigameActorData::kFile) {
            const std::string key = "Name = \"customer_anna\"";
            ASSERT_NE(text.find(key), std::string::npos);
            text.replace(text.find(key), key.size(), "Name = \"Cust\"");
        }
        WriteData(file, text);
    }
    ZELMinigameData::Get().Load();
    ZELMinigameActorData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    const struct {
        // The share of the clock that passes before the first item is touched, and the hearts left
        // then. The time remaining is 100, 50, 20 and 5 percent, so each step of the payment is
        // hit once, including the one that pays nothing although the game is won.
        float waited;
        int32_t hearts;
    } paces[] = {{0.0f, 3}, {0.5f, 2}, {0.8f, 1}, {0.95f, 0}};
    for (const char* name : {"arrange_easy", "arrange_hard", "back_arrange_hard", "face_mask_easy", "face_mask_hard"}) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(name) + " after " + std::to_string(pace.waited));
            ZELMinigame* game = Play(name, cust);
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(5);
            // Turns the share into frames: half of a 40 second clock is 20 seconds, divided by the
            // length of one frame. The cast rounds down. The duration is read from the game, so
            // the test holds for each game's own clock.
            Tick(static_cast<int>(pace.waited * game->GetTimer().duration / kFrame));
            // Even after the longest wait the clock must not have run out, or the items below
            // could no longer be laid.
            EXPECT_FALSE(game->IsFinished());
            if (auto* face = dynamic_cast<ZELMinigameFaceMask*>(game)) {
                PlaceAllSlices(*face);
                // Passes the number of the grid's cells, which depends on the demo's picture,
                // where the tests on the small fixture face pass a fixed 16.
                Rub(*face, face->GetCols() * face->GetRows());
            } else {
                PlaceAllStones(*static_cast<ZELMinigameArrange*>(game));
            }
            Tick(2);
            EXPECT_TRUE(game->IsFinished());
            EXPECT_EQ(game->GetHearts(), pace.hearts);
            Tick(120);
            EXPECT_FALSE(game->IsActive());
        }
    }
}

// Every mark of the demo's arranging games takes the stone or slice dropped on its centre, at the
// layout's own screen size and on a wide one: the item ends on that mark and on no other. (The
// pointer jumps there from the tray: a drag that passes over another mark lays it there.)
TEST_F(ZELMinigameArrangeTest, AnItemDroppedOnAMarksCentreLandsOnThatMark)
{
    for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua",
                             "infos/minigameactors.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        std::string text(bytes.begin(), bytes.end());
        if (std::string(file) == ZELMinigameActorData::kFile) {
            const std::string key = "Name = \"customer_anna\"";
            ASSERT_NE(text.find(key), std::string::npos);
            text.replace(text.find(key), key.size(), "Name = \"Cust\"");
        }
        WriteData(file, text);
    }
    ZELMinigameData::Get().Load();
    ZELMinigameActorData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);

    for (const uint32_t width : {1024u, 1366u}) {
        // Replaces the pinned size for the games started from here on. TearDown restores the
        // screen in the end.
        Graphics::GetInstance()->SetScreenSize(width, 768);
        for (const char* name : {"face_mask_easy", "back_arrange_hard", "arrange_med"}) {
            // The loop has no limit of its own, because the number of marks is known only once a
            // game has started. Each pass plays a fresh game and tries one mark in it; with three
            // marks, k runs through 0, 1 and 2 and the break below ends it.
            for (size_t k = 0;; ++k) {
                SCOPED_TRACE(std::string(name) + " mark " + std::to_string(k) + " width " + std::to_string(width));
                ZELMinigame* game = Play(name, cust);
                ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
                Tick(5);
                size_t marks = 0;
                if (auto* face = dynamic_cast<ZELMinigameFaceMask*>(game)) {
                    marks = face->GetMarks().size();
                    // Each pass lays out its marks anew, so the count is read again and k is
                    // checked before it is used as an index.
                    if (k < marks) {
                        const math::Vec2 target = face->GetMarks()[k].position;
                        DragScreen(face->GetOrigin() + face->GetItems()[0].position, face->GetOrigin() + target);
                        EXPECT_TRUE(face->GetItems()[0].placed);
                        ExpectSamePoint(face->GetItems()[0].position, target);
                        EXPECT_EQ(face->GetMarks().size(), marks - 1);
                    }
                } else {
                    auto* arrange = static_cast<ZELMinigameArrange*>(game);
                    marks = arrange->GetMarks().size();
                    if (k < marks) {
                        // A copy and not a reference, since the entry leaves the list with the
                        // drop and its position is still needed for the check.
                        const auto mark = arrange->GetMarks()[k];
                        // Outlines take their own stone; marks on a back take any.
                        const size_t item = arrange->AnyMark() ? 0 : static_cast<size_t>(mark.item);
                        DragScreen(arrange->GetOrigin() + arrange->GetItems()[item].position,
                                   arrange->GetOrigin() + mark.position);
                        EXPECT_TRUE(arrange->GetItems()[item].placed);
                        ExpectSamePoint(arrange->GetItems()[item].position, mark.position);
                        EXPECT_EQ(arrange->GetMarks().size(), marks - 1);
                    }
                }
                game->Finish();
                Tick(1);
                // With one mark only, landing on the right one would prove nothing. The check is
                // fatal, so a game without marks ends the test here.
                ASSERT_GT(marks, 1u);
                if (k + 1 >= marks) break;
            }
        }
    }
}

} // namespace

namespace {

// A rectangle on the screen in pixels: left, top, right, bottom.
struct PixelBox {
    float left, top, right, bottom;
};

// Positions and sizes are shares of the screen, so at 1024 x 768 a point (0.25, 0.5) with size
// (0.1, 0.1) becomes 256, 384, 358.4, 460.8. The screen's size is read at each call and follows
// SetScreenSize. A point of zero gives the plain size in right and bottom; a size of zero gives
// the point in left and top.
PixelBox ToPixels(const math::Vec2& at, const math::Vec2& size)
{
    const auto w = static_cast<float>(gfx::GetScreenWidth());
    const auto h = static_cast<float>(gfx::GetScreenHeight());
    return {at.x * w, at.y * h, (at.x + size.x) * w, (at.y + size.y) * h};
}

// Touching edges count as inside. Each side is checked on its own, so a failure tells which one
// sticks out.
void ExpectInside(const PixelBox& inner, const PixelBox& outer)
{
    EXPECT_GE(inner.left, outer.left);
    EXPECT_GE(inner.top, outer.top);
    EXPECT_LE(inner.right, outer.right);
    EXPECT_LE(inner.bottom, outer.bottom);
}

} // namespace

// The clips' outlines lie on the cloth's velvet, never over its pale hem (22 of the picture's
// 320 x 400 pixels): the bow's outline reached over it, the more so when turned. A turned clip
// may take any angle, so its outline is held to the circle round its box.
TEST_F(ZELMinigameArrangeTest, TheDemoClipOutlinesStayOnTheClothsVelvetAtAnyTurn)
{
    for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);

    for (const uint32_t width : {1024u, 1366u}) {
        Graphics::GetInstance()->SetScreenSize(width, 768);
        for (const char* name : {"arrange_easy", "arrange_med", "arrange_hard"}) {
            // The layout is drawn at random, so several plays are checked for each game and width.
            for (int play = 0; play < 5; ++play) {
                SCOPED_TRACE(std::string(name) + " width " + std::to_string(width) + " play " + std::to_string(play));
                auto* game = dynamic_cast<ZELMinigameArrange*>(Play(name, cust));
                ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
                Tick(2);
                const ui::UIWidget* cloth = game->GetPanel()->FindChild("cloth_image");
                ASSERT_NE(cloth, nullptr);
                PixelBox velvet = ToPixels(cloth->GetScreenPosition(), cloth->GetSize());
                // The hem is scaled with the picture: on a cloth drawn 240 pixels wide it takes
                // 240 * 22 / 320 = 16.5 of them. Each axis has its own factor, since the cloth
                // need not keep the picture's proportions.
                const float hemX = (velvet.right - velvet.left) * 22.0f / 320.0f;
                const float hemY = (velvet.bottom - velvet.top) * 22.0f / 400.0f;
                velvet = {velvet.left + hemX, velvet.top + hemY, velvet.right - hemX, velvet.bottom - hemY};

                const float s = game->GetItemScale();
                const math::Vec4& area = game->GetArrangeArea();
                const PixelBox areaBox =
                    ToPixels(game->GetOrigin() + math::Vec2(area.x, area.y), math::Vec2(area.z, area.w));
                for (int32_t kind = 0; kind < game->GetKinds(); ++kind) {
                    // Half the box on the screen, and how far a turn takes its corners past it.
                    const PixelBox box = ToPixels({0.0f, 0.0f}, game->GetKind(kind).size * s);
                    // Worked out in pixels, because a turn keeps lengths only there. In shares of
                    // the screen, width and height have different units and the diagonal would be
                    // wrong.
                    const math::Vec2 half((box.right - box.left) * 0.5f, (box.bottom - box.top) * 0.5f);
                    // Half the diagonal is the farthest a corner gets from the centre. A box with
                    // halves of 40 and 30 reaches 50, so it can stick out 10 past its sides and 20
                    // past its top. Without turning the reach is 0, and the max below makes both
                    // overhangs 0 as well.
                    const float reach = game->RotatesItems() ? half.Length() : 0.0f;
                    const math::Vec2 past(std::max(0.0f, reach - half.x), std::max(0.0f, reach - half.y));
                    // A mark keeps its box inside the area: the area plus the turn's reach
                    // bounds every outline of the kind.
                    ExpectInside({areaBox.left - past.x, areaBox.top - past.y, areaBox.right + past.x,
                                  areaBox.bottom + past.y},
                                 velvet);
                }
                // The check before bounds any layout the area allows, for each kind of clip. This
                // one holds the marks of the current play to the same border, so it also notices a
                // mark that lies outside the area.
                for (const auto& mark : game->GetMarks()) {
                    const int32_t kind = game->GetItems()[static_cast<size_t>(mark.item)].kind;
                    const PixelBox box = ToPixels({0.0f, 0.0f}, game->GetKind(kind).size * s);
                    const math::Vec2 half((box.right - box.left) * 0.5f, (box.bottom - box.top) * 0.5f);
                    const math::Vec2 reach = game->RotatesItems() ? math::Vec2(half.Length(), half.Length()) : half;
                    // The size of zero makes left and top the mark's centre on the screen, from
                    // which the reach is measured both ways.
                    const PixelBox centre = ToPixels(game->GetOrigin() + mark.position, {0.0f, 0.0f});
                    ExpectInside({centre.left - reach.x, centre.top - reach.y, centre.left + reach.x,
                                  centre.top + reach.y},
                                 velvet);
                }
                game->Finish();
                Tick(1);
            }
        }
    }
}

// The demo's hot stones as a day plays them (pictures streamed in as asked): the marks on the
// back all look alike and any stone fits any of them, as the tip says. A stone let go with its
// middle on a mark's outline lies on it, though beyond the snap distance from the mark's middle
// (such drops went back to the tray); just past the outline it still goes back.
TEST_F(ZELMinigameArrangeTest, AnyDemoHotStoneLiesOnAnyMarkItIsLetGoOn)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData(true));
    const float w = static_cast<float>(gfx::GetScreenWidth());
    const float h = static_cast<float>(gfx::GetScreenHeight());
    for (const char* name : {"back_arrange_easy", "back_arrange_med", "back_arrange_hard"}) {
        SCOPED_TRACE(name);
        auto* game = dynamic_cast<ZELMinigameArrange*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        ASSERT_TRUE(game->AnyMark());
        const size_t count = game->GetItems().size();
        // The count is taken once, as stones stay in their list when placed. The marks do get
        // fewer, one with each pass.
        for (size_t i = 0; i < count; ++i) {
            const auto index = static_cast<int32_t>(i);
            const auto& marks = game->GetMarks();
            // Another stone's mark where there is one.
            auto mark = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.item != index; });
            if (mark == marks.end()) mark = marks.begin();
            ASSERT_NE(mark, marks.end());
            // Copied now, since the successful drop further down removes the entry the iterator
            // points to.
            const math::Vec2 at = mark->position;
            const math::Vec2 half = game->MarkSize(*mark) * 0.5f;
            const math::Vec2 home = game->GetItems()[i].home;
            // The refusal is tried with the first stone only. It must leave the stone at home and
            // the marks complete, so the same stone can then be dropped properly.
            if (i == 0) {
                const math::Vec2 past = at + math::Vec2(half.x * 1.1f, half.y * 1.1f);
                DragScreen(game->GetOrigin() + home, game->GetOrigin() + past);
                EXPECT_FALSE(game->GetItems()[i].placed);
                ExpectSamePoint(game->GetItems()[i].position, home);
            }
            // Toward a corner of the outline's box, farther from its middle than a snap.
            const math::Vec2 rim = at + math::Vec2(half.x * 0.9f, half.y * 0.9f);
            // Used only in the failure message, to show the distance in pixels.
            const math::Vec2 offPixels((rim.x - at.x) * w, (rim.y - at.y) * h);
            ASSERT_GT((rim - at).Length(), ZELMinigameArrange::kSnapDistance) << offPixels.x << "," << offPixels.y;
            // Stored as a number, because marks refers to the live list and would already show the
            // smaller size after the drop.
            const size_t before = marks.size();
            DragScreen(game->GetOrigin() + home, game->GetOrigin() + rim);
            EXPECT_TRUE(game->GetItems()[i].placed);
            ExpectSamePoint(game->GetItems()[i].position, at);
            EXPECT_EQ(game->GetMarks().size(), before - 1);
        }
        Tick(1);
        EXPECT_TRUE(game->IsFinished());
        game->Finish();
        Tick(1);
    }
}
