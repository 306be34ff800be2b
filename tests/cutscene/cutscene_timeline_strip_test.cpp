// The strip view of a timeline set: key cells and rows, which timelines are listed, names
// beside expanded rows, picking, dragging one key or (with Ctrl) a whole timeline, and
// stepping between key frames.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cutscene/cutscene_timeline.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "text/font_manager.h"

namespace {

using cutscene::CutsceneTimeline;
using cutscene::KeySelection;
using cutscene::TimelineAbstractBase;
using cutscene::TimelineView;

// Passing -1 for both bounds asks for the whole timeline. The sort matters because GetKeyFrames
// hands back the highest frame first, while the tests compare against ascending lists.
std::vector<int32_t> StripKeys(TimelineAbstractBase& timeline)
{
    std::vector<int32_t> frames;
    timeline.GetKeyFrames(-1, -1, frames);
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Four timelines and one view shared by the strip tests. The order of the AddTimeline calls is the
// row order once the view is expanded, so changing it moves the expected rows and names. Unused
// never receives a key and stands for the empty timeline.
class TimelineStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::SetScreenSize(1000, 500);
        // The modifier state is global to SDL. A Ctrl left set by another test would turn a
        // single-key drag into a drag of the whole timeline, so it is cleared before and after
        // each test.
        SDL_SetModState(KMOD_NONE);
        // Drawn names pile up in a queue on a singleton; the tests count its entries and need it
        // to start empty.
        FontManager::GetInstance().ResetForTests();
        set_.AddTimeline("Pos", new cutscene::TimelineVec2Key, 0xFFFFFF00u);
        set_.AddTimeline("Alpha", new cutscene::TimelineFloatKey, 0xFFFF0000u);
        set_.AddTimeline("Texture", new cutscene::TimelineStringKey, 0xFF00FF00u);
        set_.AddTimeline("Unused", new cutscene::TimelineFloatKey, 0xFF0000FFu);
        view_.x = 0.05f;
        view_.y = 0.6f;
        view_.width = 0.9f;
        view_.height = 0.2f;
        view_.emptyHeight = 0.05f;
        view_.nameOrigin = {0.01f, 0.6f};
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        FontManager::GetInstance().ResetForTests();
        gfx::ResetForTests();
    }
    // The result is dereferenced unchecked, so the name must be one that SetUp added.
    TimelineAbstractBase& Timeline(const char* name) { return *set_.FindTimeline(name); }
    // The point in the middle of a key's cell in a timeline's row.
    math::Vec2 Centre(int32_t frame, const char* name)
    {
        math::Vec2 a;
        math::Vec2 b;
        // KeyRect works from the frame and the row and needs no key on that frame, which lets a
        // test aim at an empty cell. The timeline must be listed in the view, though.
        EXPECT_TRUE(set_.KeyRect(frame, &Timeline(name), a, b, view_));
        return (a + b) * 0.5f;
    }
    // Where a drag to that frame points.
    math::Vec2 FramePoint(int32_t frame) const
    {
        // The extra half frame puts the point midway between this frame's centre and the next one.
        // With 100 frames from 0, frame 20 gives 0.05 + 20.5 * 0.009 = 0.2345, which the drag
        // reads as 20.
        return {view_.x + (static_cast<float>(frame - view_.firstFrame) + 0.5f) * view_.width /
                              static_cast<float>(view_.frameCount),
                view_.y};
    }

    CutsceneTimeline set_;
    TimelineView view_;
};

TEST_F(TimelineStripTest, KeysAreCellsCentredOnTheirFrames)
{
    // A cell reaches half a frame to each side: (frame - firstFrame ± 0.5) * width / frameCount.
    // For frame 50 in a view of 20 from 40 that is 9.5 * 0.045 = 0.4275 to 10.5 * 0.045 = 0.4725.
    // Cells on the first and last frames stick out past the strip by half a cell and are not
    // clipped.
    const struct {
        int32_t firstFrame;
        int32_t frameCount;
        int32_t frame;
        float left;
        float right;
    } cases[] = {
        {0, 100, 50, 0.4455f, 0.4545f},
        {0, 100, 0, -0.0045f, 0.0045f},
        {40, 20, 50, 0.4275f, 0.4725f},
        {0, 100, 100, 0.8955f, 0.9045f},
    };
    for (const auto& c : cases) {
        set_.SetFloatKey("Alpha", c.frame, 1.0f);
        view_.firstFrame = c.firstFrame;
        view_.frameCount = c.frameCount;
        // DrawKeys writes the enclosing box back into the view as left, top, right, bottom.
        set_.DrawKeys(view_);
        EXPECT_NEAR(view_.bounds[0], view_.x + c.left, 1e-5f) << c.frame;
        EXPECT_NEAR(view_.bounds[2], view_.x + c.right, 1e-5f) << c.frame;
        EXPECT_NEAR(view_.bounds[1], view_.y, 1e-6f) << "collapsed: one row at y";
        EXPECT_NEAR(view_.bounds[3], view_.y + view_.height, 1e-6f);
        // A key left from this case could widen the bounds measured in the next one.
        Timeline("Alpha").ClearKeys();
    }
}

TEST_F(TimelineStripTest, ExpandedRowsListKeyedOrFilteredTimelinesWithTheirNames)
{
    set_.SetVec2Key("Pos", 10, {0.0f, 0.0f});
    set_.SetStringKey("Texture", 30, "a");
    // Out of view: listed, but draws no box.
    set_.SetFloatKey("Alpha", 500, 1.0f);
    view_.collapsed = false;
    // The debug draw manager is shared and the fixture does not reset its count, so the test
    // compares against the count before drawing.
    const uint32_t boxes = dd::Manager::GetInstance().GetBoxCount();
    set_.DrawKeys(view_);
    EXPECT_EQ(dd::Manager::GetInstance().GetBoxCount(), boxes + 2);
    // Four timelines share the height; the rows listed are Pos, Alpha, Texture.
    const float row = 0.05f;
    // The height is split among the four timelines, listed or not: 0.2 / 4 = 0.05. Key rows start
    // one row below y, so Pos begins at 0.65 and Texture, the third, ends at 0.8.
    EXPECT_NEAR(view_.bounds[1], view_.y + row, 1e-6f);
    EXPECT_NEAR(view_.bounds[3], view_.y + 4.0f * row, 1e-6f);
    const auto& names = FontManager::GetInstance().GetQueue();
    ASSERT_EQ(names.size(), 3u);
    const char* expected[] = {"Pos", "Alpha", "Texture"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i].text, expected[i]);
        EXPECT_NEAR(names[i].position.y, 0.6f + (static_cast<float>(i) + 0.5f) * row, 1e-6f);
        // Names are drawn white, not in the colour given to AddTimeline.
        EXPECT_EQ(names[i].colour, 0xFFFFFFFFu);
    }

    // A filter lists only its names; without the skip-empty flag an empty timeline is listed.
    FontManager::GetInstance().ResetForTests();
    // Filter names match whatever their case: "texture" selects "Texture".
    view_.filter.emplace_back("texture");
    view_.filter.emplace_back("unused");
    set_.DrawKeys(view_);
    // Unused passes the filter too, but it has no keys and empty timelines are skipped until the
    // flag is turned off below.
    EXPECT_EQ(FontManager::GetInstance().GetQueue().size(), 1u);
    EXPECT_NEAR(view_.bounds[1], view_.y + row, 1e-6f) << "Texture is now the first row";
    set_.SetSkipEmpty(false);
    FontManager::GetInstance().ResetForTests();
    set_.DrawKeys(view_);
    EXPECT_EQ(FontManager::GetInstance().GetQueue().size(), 2u);

    // Collapsed, no names.
    FontManager::GetInstance().ResetForTests();
    view_.collapsed = true;
    set_.DrawKeys(view_);
    EXPECT_TRUE(FontManager::GetInstance().GetQueue().empty());
}

TEST_F(TimelineStripTest, AStripWithoutKeysHasItsEmptyBounds)
{
    // With no key to enclose, the bounds come from the view's own fields, and the bottom uses
    // emptyHeight instead of height: 0.6 + 0.05 = 0.65.
    set_.DrawKeys(view_);
    EXPECT_FLOAT_EQ(view_.bounds[0], view_.x);
    EXPECT_FLOAT_EQ(view_.bounds[1], view_.y);
    EXPECT_FLOAT_EQ(view_.bounds[2], view_.width);
    EXPECT_FLOAT_EQ(view_.bounds[3], view_.y + view_.emptyHeight);
}

TEST_F(TimelineStripTest, PickingFindsTheKeyUnderThePointEdgesIncluded)
{
    set_.SetFloatKey("Alpha", 20, 1.0f);
    set_.SetStringKey("Texture", 20, "b");
    // Both keys sit on frame 20, so just the row tells them apart; that needs the expanded view.
    view_.collapsed = false;
    KeySelection selection;
    EXPECT_TRUE(set_.PickKey(Centre(20, "Texture"), view_, selection));
    EXPECT_EQ(selection.timeline, &Timeline("Texture"));
    // pickedFrame is where the key is now and targetFrame is where the pointer asks it to go. They
    // start equal.
    EXPECT_EQ(selection.pickedFrame, 20);
    EXPECT_EQ(selection.targetFrame, 20);
    EXPECT_TRUE(selection.active);

    math::Vec2 a;
    math::Vec2 b;
    ASSERT_TRUE(set_.KeyRect(20, &Timeline("Alpha"), a, b, view_));
    // Rows touch, so this corner also lies on the top edge of Texture's cell. The earlier row,
    // Alpha, is the one expected.
    EXPECT_TRUE(set_.PickKey(b, view_, selection)) << "the bottom right corner counts";
    EXPECT_EQ(selection.timeline, &Timeline("Alpha"));
    EXPECT_FALSE(set_.KeyRect(20, &Timeline("Unused"), a, b, view_)) << "not listed";

    // A miss also clears the selection left by the successful pick above, and a drop with an
    // inactive selection does nothing and returns false.
    EXPECT_FALSE(set_.PickKey(Centre(21, "Alpha"), view_, selection));
    EXPECT_FALSE(selection.active);
    EXPECT_EQ(selection.timeline, nullptr);
    EXPECT_FALSE(set_.DropKey(Centre(21, "Alpha"), view_, selection));
}

TEST_F(TimelineStripTest, DraggingStopsShortOfANeighbour)
{
    set_.SetFloatKey("Alpha", 10, 1.0f);
    set_.SetFloatKey("Alpha", 20, 2.0f);
    KeySelection selection;
    ASSERT_TRUE(set_.PickKey(Centre(10, "Alpha"), view_, selection));
    // The key follows one frame at a time. At 20 the target is taken and the move is refused, so
    // the key waits on 19 while targetFrame still reads 20.
    for (int32_t f = 11; f <= 20; ++f) set_.DragKey(FramePoint(f), view_, selection);
    EXPECT_EQ(selection.targetFrame, 20);
    EXPECT_EQ(selection.pickedFrame, 19);
    EXPECT_EQ(StripKeys(Timeline("Alpha")), (std::vector<int32_t>{19, 20}));
    // The drop succeeds and ends the drag even though the key cannot reach its target.
    EXPECT_TRUE(set_.DropKey(FramePoint(20), view_, selection));
    EXPECT_FALSE(selection.active);
    EXPECT_EQ(StripKeys(Timeline("Alpha")), (std::vector<int32_t>{19, 20}));

    // Beyond the strip the target stops at its last frame.
    ASSERT_TRUE(set_.PickKey(Centre(20, "Alpha"), view_, selection));
    // No DragKey comes first: DropKey applies the last move itself, here from 20 straight to 100,
    // which is firstFrame + frameCount.
    EXPECT_TRUE(set_.DropKey({5.0f, view_.y}, view_, selection));
    EXPECT_EQ(StripKeys(Timeline("Alpha")), (std::vector<int32_t>{19, 100}));
}

TEST_F(TimelineStripTest, CtrlDragsTheWholeTimelineOnDrop)
{
    // The whole timeline shifts by the drop frame minus the picked frame: 3 - 0 = +3, 2 - 5 = -3,
    // and 1 - 1 = 0, which leaves the keys alone but still counts as a drop.
    const struct {
        std::vector<int32_t> keys;
        int32_t picked;
        int32_t to;
        std::vector<int32_t> after;
    } cases[] = {
        {{0, 1, 2}, 0, 3, {3, 4, 5}},
        {{3, 4, 5}, 5, 2, {0, 1, 2}},
        {{0, 1, 2}, 1, 1, {0, 1, 2}},
    };
    // Set once for all cases; TearDown clears it again.
    SDL_SetModState(KMOD_LCTRL);
    for (const auto& c : cases) {
        Timeline("Alpha").ClearKeys();
        for (int32_t k : c.keys) set_.SetFloatKey("Alpha", k, static_cast<float>(k));
        KeySelection selection;
        ASSERT_TRUE(set_.PickKey(Centre(c.picked, "Alpha"), view_, selection));
        set_.DragKey(FramePoint(c.to), view_, selection);
        EXPECT_EQ(StripKeys(Timeline("Alpha")), c.keys) << "nothing moves before the drop";
        EXPECT_TRUE(set_.DropKey(FramePoint(c.to), view_, selection));
        EXPECT_EQ(StripKeys(Timeline("Alpha")), c.after) << c.picked << " to " << c.to;
    }
}

TEST_F(TimelineStripTest, FindsTheNearestKeyFrameEitherWay)
{
    set_.SetVec2Key("Pos", 5, {0.0f, 0.0f});
    set_.SetFloatKey("Alpha", 12, 1.0f);
    set_.SetStringKey("Texture", 40, "x");
    // This key lies beyond the reach of the search: looking forward from 40 yields -1, not 10001.
    set_.SetStringKey("Texture", 10001, "y");
    // An empty filter lets every timeline take part.
    const num::HashedNameList all;
    num::HashedNameList texture;
    texture.emplace_back("TEXTURE");
    // The search leaves out the starting frame itself, so 40 forward does not find the key on 40,
    // while 41 backward does. A direction of 0 finds nothing, -1 means no key was found, and a
    // start below zero is accepted.
    const struct {
        int32_t frame;
        int32_t direction;
        const num::HashedNameList* filter;
        int32_t found;
    } cases[] = {
        {10, 1, &all, 12},   {10, -1, &all, 5},      {40, 1, &all, -1}, {0, -1, &all, -1},
        {10, 1, &texture, 40}, {41, -1, &texture, 40}, {5, 0, &all, -1}, {-20, 1, &all, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set_.FindNextKeyFrame(c.frame, c.direction, *c.filter), c.found) << c.frame << " " << c.direction;
    }
}

} // namespace
