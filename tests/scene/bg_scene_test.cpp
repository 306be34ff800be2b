/*
 * Checks the background scene end to end: reading and writing its Lua file, converting units
 * between file and screen, and handling tiles, elements, paths, waypoints, scrolling and drawing.
 * Most tests write a small scene file into the fixture's data folder, load it into a BGScene and
 * inspect the result through getters, through the recorded graphics calls or through captured log
 * lines. Expected numbers rest on a screen of 1000 x 500 pixels, with positions and sizes given as
 * fractions of it. Design size, tile rescaling, pixel keeping, the scene creator and the component
 * factory are shared by the whole process, so a test that changes one must leave it reset for the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../ui/sprite_fixture.h"
#include "core/write_lua.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_elements.h"
#include "scene/background/bg_scene.h"
#include "support/draw_box.h"

namespace {

using background::BGElement;
using background::BGScene;

// Stands in for a game's own scene class. A dynamic_cast to it tells which creator built a scene,
// and the counter tells how often one was built.
class BGSceneCountingScene : public background::BGScene {
public:
    // Shared by all instances and kept between tests, so a test must zero it before counting.
    static inline int made = 0;
    BGSceneCountingScene() { ++made; }
};

// A custom kind that counts its ticks and draws.
class BGSceneTestTree : public background::BGElement {
public:
    // Passes kUnset as the kind. An element loaded through the factory still reports kCustom
    // afterwards, so the kind given here does not have to be right.
    explicit BGSceneTestTree(background::BGScene* scene) : BGElement(scene, kUnset) {}
    // Counts the call and draws nothing, so a test can tell a skipped element from one that was
    // drawn twice.
    void Render(const math::Vec2&, float) override { ++renders; }
    void Tick(float) override { ++ticks; }
    int renders = 0;
    int ticks = 0;
};


// 1000 x 500 screen (the design size unless a test sets one), pictures served by path.
class BGSceneTest : public SpriteFixture {
protected:
    // The base set-up goes first because the pictures are added to its graphics_. A design size of
    // 0 x 0 means none is set, and file values are then taken as fractions of the screen itself.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        BGScene::SetDesignSize(0.0f, 0.0f);
        graphics_->Add("scenes/tile.png", 64, 64);
        graphics_->Add("scenes/sky.png", 500, 250);
    }
    // Puts back the static settings and empties the factory, since both outlive the fixture
    // object. The scene creator is not reset here: a test that installs one has to remove it
    // itself.
    void TearDown() override
    {
        background::CustomComponentFactory::Instance().Clear();
        BGScene::SetDesignSize(0.0f, 0.0f);
        BGScene::SetRescaleTiles(false);
        BGScene::SetKeepPixelPositions(false);
        SpriteFixture::TearDown();
    }

    // Wraps the body in the BGScene table and returns the name relative to the data folder, which
    // is the form Load takes. The default name is reused, so a second call replaces the earlier
    // file, and a test can load "scene.lua" again without rewriting it.
    std::string WriteScene(const std::string& body, const std::string& name = "scene.lua")
    {
        testsupport::WriteText(data_.File(name), "BGScene = {\n" + body + "\n}\n");
        return name;
    }

    // The tolerance of 1e-5 is a hundredth of a pixel across this 1000 pixel screen. That absorbs
    // float rounding but also hides a drift of a millionth, so tests about exact values compare
    // with EXPECT_EQ instead.
    static void ExpectVec(const math::Vec2& got, float x, float y, const char* what)
    {
        EXPECT_NEAR(got.x, x, 1e-5f) << what;
        EXPECT_NEAR(got.y, y, 1e-5f) << what;
    }
};

TEST_F(BGSceneTest, CreateGivesAPlainSceneUnlessACreatorIsInstalled)
{
    // Zeroed first so that the count at the end covers just this test.
    BGSceneCountingScene::made = 0;
    background::BGScene::InstallCreator([] { return std::make_unique<BGSceneCountingScene>(); });
    auto made = background::BGScene::Create();
    EXPECT_NE(dynamic_cast<BGSceneCountingScene*>(made.get()), nullptr);
    // A creator that gives nothing falls back to the plain scene.
    background::BGScene::InstallCreator([] { return std::unique_ptr<background::BGScene>(); });
    EXPECT_NE(background::BGScene::Create(), nullptr);
    // An empty function removes the creator. This has to happen before the test ends, because
    // TearDown does not do it and later tests would get scenes from the installed one.
    background::BGScene::InstallCreator({});
    auto plain = background::BGScene::Create();
    EXPECT_EQ(dynamic_cast<BGSceneCountingScene*>(plain.get()), nullptr);
    // One construction in total: neither the creator that returned null nor the plain scene went
    // through the counting class.
    EXPECT_EQ(BGSceneCountingScene::made, 1);
    // Without an editor the scene takes no input.
    input::GestureEvent button;
    input::MouseState state;
    input::KeyState key;
    EXPECT_FALSE(plain->OnMouseDown(button, state));
    EXPECT_FALSE(plain->ToggleEditor(key));
    EXPECT_FALSE(plain->HasEditor());
    EXPECT_EQ(plain->GetClassName(), "gamebase");
}

TEST_F(BGSceneTest, FileValuesConvertFromTheDesignSizeAndTheSavedScreen)
{
    BGScene::SetDesignSize(800.0f, 600.0f);
    // A design fraction becomes pixels and then a screen fraction: 0.5 * 800 / 1000 = 0.4 across
    // and 0.5 * 600 / 500 = 0.6 down. ToDesignUnits is the inverse, which saving relies on to
    // write back what was read.
    ExpectVec(BGScene::ToSceneUnits({0.5f, 0.5f}), 0.4f, 0.6f, "to scene units");
    ExpectVec(BGScene::ToDesignUnits({0.4f, 0.6f}), 0.5f, 0.5f, "back to design units");

    BGScene scene;
    // No saved screen, or the same screen: sizes stay.
    ExpectVec(scene.AdjustSize({0.2f, 0.2f}), 0.2f, 0.2f, "no saved screen");
    ASSERT_TRUE(scene.Load(WriteScene("Info = { OrigWidth = 2000, OrigHeight = 250, Width = 0 },")));
    // A size keeps its pixels from the saved screen: 0.2 * 2000 / 1000 = 0.4 and 0.2 * 250 / 500 =
    // 0.1. The 800 x 600 design size plays no part in this step.
    ExpectVec(scene.AdjustSize({0.2f, 0.2f}), 0.4f, 0.1f, "saved at 2000 x 250");
    // The element keeps its centre: 0.1 + 0.2 / 2 - 0.4 / 2 across, 0.1 + 0.1 - 0.05 down.
    ExpectVec(scene.AdjustPosition({0.1f, 0.1f}, {0.2f, 0.2f}, {0.4f, 0.1f}), 0.0f, 0.15f, "keeps centre");
    BGScene::SetKeepPixelPositions(true);
    // With pixel positions kept, the position scales like a size and the centre is let go: 0.1 *
    // 2000 / 1000 = 0.2 and 0.1 * 250 / 500 = 0.05.
    ExpectVec(scene.AdjustPosition({0.1f, 0.1f}, {0.2f, 0.2f}, {0.4f, 0.1f}), 0.2f, 0.05f, "keeps pixels");

    // A file with only one saved axis leaves the other axis alone instead of collapsing it.
    ASSERT_TRUE(scene.Load(WriteScene("Info = { OrigHeight = 250, Width = 0 },")));
    // The width has no saved value and stays 0.2, while the height converts as before: 0.2 * 250 /
    // 500 = 0.1. Treating the absent axis as zero would make the width 0.
    ExpectVec(scene.AdjustSize({0.2f, 0.2f}), 0.2f, 0.1f, "one saved axis");
}

TEST_F(BGSceneTest, TilesComeFromTheFileAndABackgroundImageReplacesThem)
{
    BGScene scene;
    // The first two entries land on (0, 0) and (1, 0), the third names column 5 of a two-column
    // grid, and the last is placed at (1, 1) explicitly. Nothing fills (0, 1), which therefore
    // keeps an empty name.
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Info = { Width = 2, Height = 2, TileSize = { 0.5, 0.5 } },
        BackgroundTiles = {
            { Img = "scenes/tile.png" },
            { Img = "scenes/tile.png", Rot = 1 },
            { Img = "scenes/tile.png", x = 5, y = 0 },
            { Img = "scenes/tile.png", x = 1, y = 1 },
        },)")));
    ASSERT_TRUE(scene.HasTiles());
    EXPECT_EQ(scene.GetWidth(), 2);
    // The extent is the grid size times the tile size: 2 * 0.5 = 1 on both axes.
    ExpectVec(scene.GetMax(), 1.0f, 1.0f, "bounds from the grid");
    // Entries without x and y fill the grid in order; one outside the grid is ignored.
    EXPECT_EQ(scene.GetTile(0, 0)->imageName, "scenes/tile.png");
    EXPECT_EQ(scene.GetTile(1, 0)->rot, 1);
    // A Rot of 1 mirrors the sprite as well as being stored as the tile's rotation.
    EXPECT_TRUE(scene.GetTile(1, 0)->sprite.mirror);
    EXPECT_TRUE(scene.GetTile(0, 1)->imageName.empty());
    EXPECT_EQ(scene.GetTile(1, 1)->imageName, "scenes/tile.png");

    // Loading into the same scene replaces the earlier grid. The background image also overrides
    // the file's own 2 x 2 size and its tile list, leaving a single tile.
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Info = { Width = 2, Height = 2, BackgroundImg = "scenes/sky.png" },
        BackgroundTiles = { { Img = "scenes/tile.png" } },)")));
    EXPECT_EQ(scene.GetWidth(), 1);
    EXPECT_EQ(scene.GetHeight(), 1);
    EXPECT_EQ(scene.GetTile(0, 0)->imageName, "scenes/sky.png");
    // The tile has the picture's own size: 500 x 250 pixels of the 1000 x 500 screen.
    ExpectVec(scene.GetTileSize(), 0.5f, 0.5f, "image tile size");
}

TEST_F(BGSceneTest, TileGridsTooLargeOrNamesOutsideTheDataAreRefused)
{
    // Created before the load so that the lines written during it are captured.
    testsupport::ScopedLogCapture log;
    BGScene scene;
    // An oversized grid does not fail the load: the scene counts as loaded but has no tiles.
    // 100000 * 100000 is also more than a 32-bit count can hold.
    ASSERT_TRUE(scene.Load(WriteScene("Info = { Width = 100000, Height = 100000 },")));
    EXPECT_FALSE(scene.HasTiles());
    EXPECT_TRUE(log.Contains("tile grid too large"));

    scene.ResizeTiles(1, 1, {0.1f, 0.1f});
    // The tile exists in the 1 x 1 grid, so the name alone is the reason for the refusal. The tile
    // stays empty and the refused name goes to the log.
    scene.SetTile(0, 0, "../outside.png", 0, true);
    EXPECT_TRUE(scene.GetTile(0, 0)->imageName.empty());
    EXPECT_TRUE(log.Contains("tile name refused: ../outside.png"));
}

TEST_F(BGSceneTest, AnUnreadableFileIsLoggedAndLeavesTheSceneAsItWas)
{
    BGScene scene;
    // One waypoint serves as the mark that a later failed load left the contents alone.
    ASSERT_TRUE(scene.Load(WriteScene("Waypoints = { { Pos = { 0.5, 0.5 } } },")));
    testsupport::ScopedLogCapture log;
    // Covers both ways to fail: a file that does not exist, and one that is not valid Lua because
    // WriteScene adds a second opening brace and closes just one of the two.
    for (const std::string& name : {std::string("missing.lua"), WriteScene("BGScene = {", "broken.lua")}) {
        EXPECT_FALSE(scene.Load(name)) << name;
        EXPECT_TRUE(log.Contains("Unable to load Background " + name + "!")) << name;
        EXPECT_EQ(scene.GetWaypoints().size(), 1u) << name;
        // The file name is the exception to "left as it was": it changes to the requested name
        // even though the load failed.
        EXPECT_EQ(scene.GetFileName(), name);
    }
    // A file without the table empties the scene and still counts as loaded.
    testsupport::WriteText(data_.File("empty.lua"), "Other = {}\n");
    EXPECT_TRUE(scene.Load("empty.lua"));
    EXPECT_TRUE(scene.GetWaypoints().empty());
}

TEST_F(BGSceneTest, PathsKeepFiftyNodesAndUnnumberedPathsFollowTheHighestID)
{
    std::string nodes;
    // Builds 60 nodes, ten more than a path keeps, with x rising by 0.01. Node 49 is then at 0.49,
    // which shows that the first fifty are kept and the tail is dropped.
    for (int i = 0; i < 60; ++i) nodes += "{ " + std::to_string(i * 0.01) + ", 0.5 }, ";
    BGScene scene;
    ASSERT_TRUE(scene.Load(WriteScene("Paths = {\n"
                                      "  { ID = 3, Nodes = { { 0.1, 0.1 }, { 0.2, 0.2 } } },\n"
                                      "  { Nodes = { " + nodes + " } },\n"
                                      "  { ID = 1, Nodes = { { 0.3, 0.3 } } },\n"
                                      "  { ID = 9 },\n"
                                      "  { Nodes = { { 0.4, 0.4 } } },\n"
                                      "},")));
    // The path without nodes is not added; the two without an ID take 4 and 5.
    const auto& paths = scene.GetPaths();
    ASSERT_EQ(paths.size(), 4u);
    const std::vector<int32_t> ids = {paths[0]->GetID(), paths[1]->GetID(), paths[2]->GetID(), paths[3]->GetID()};
    // The list is ordered by ID and not by place in the file. The skipped path's 9 does not count
    // toward the highest ID, otherwise the unnumbered paths would have continued from 10.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(paths[2]->GetSpline().GetCount(), 50);
    ExpectVec(paths[2]->GetSpline().GetPoint(49)->position, 0.49f, 0.5f, "fiftieth node");
    EXPECT_EQ(scene.GetLastPathID(), 5);

    math::Spline2D extra(8);
    extra.AddPoint({0.0f, 0.0f});
    // An ID of -1 asks for the next number, here 5 + 1 = 6, and the last path ID moves on with it.
    scene.AddPath(extra, -1);
    EXPECT_EQ(scene.GetPaths().back()->GetID(), 6);
    EXPECT_EQ(scene.GetLastPathID(), 6);
}

// A path holding the largest number leaves none to give: unnumbered and added paths are
// refused with a line instead of overflowing the number.
TEST_F(BGSceneTest, NoPathNumberIsGivenPastTheLargest)
{
    testsupport::ScopedLogCapture log;
    BGScene scene;
    // 2147483647 is the largest int32_t, so adding one would be signed overflow, which is
    // undefined in C++. The load still succeeds with the numbered path; the other one is left out.
    ASSERT_TRUE(scene.Load(WriteScene("Paths = {\n"
                                      "  { ID = 2147483647, Nodes = { { 0.1, 0.1 } } },\n"
                                      "  { Nodes = { { 0.4, 0.4 } } },\n"
                                      "},")));
    ASSERT_EQ(scene.GetPaths().size(), 1u);
    EXPECT_EQ(scene.GetPaths()[0]->GetID(), 2147483647);
    EXPECT_TRUE(testsupport::LogCapture::Contains("No path number is left for an unnumbered background path"));
    math::Spline2D extra(8);
    extra.AddPoint({0.0f, 0.0f});
    // AddPath reports the same condition through its return value and leaves the list unchanged,
    // so callers that pass -1 should check the result.
    EXPECT_FALSE(scene.AddPath(extra, -1));
    EXPECT_EQ(scene.GetPaths().size(), 1u);
}

TEST_F(BGSceneTest, WaypointsWithoutIDsTakeTheSmallestFreeOne)
{
    BGScene scene;
    // The first waypoint takes 1, the second brings its own 2, the third gets 3 as the next free
    // number and the empty entry gets 4. Unlike a path without nodes, a waypoint without a
    // position is still added.
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Waypoints = { { Pos = { 0.1, 0.2 } }, { Pos = { 0.2, 0.2 }, ID = 2 }, { Pos = { 0.3, 0.2 } }, { } },)")));
    std::vector<int32_t> ids;
    for (const auto& w : scene.GetWaypoints()) ids.push_back(w->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    ExpectVec(scene.GetWaypoints()[0]->position, 0.1f, 0.2f, "first waypoint");

    // Picking reaches 3 pixels on each axis (0.003 x 0.006 of this screen), not further.
    EXPECT_NE(scene.FindWaypointAt({0.103f, 0.206f}, false), nullptr);
    // 0.1035 is 3.5 pixels from the waypoint at 0.1, just past the reach, although the vertical
    // position matches exactly.
    EXPECT_EQ(scene.FindWaypointAt({0.1035f, 0.2f}, false), nullptr);
    std::unique_ptr<background::BGWaypoint> taken;
    // Passing true takes the waypoint out of the scene and hands its ownership to the last
    // argument, so the scene is left with three.
    EXPECT_NE(scene.FindWaypointAt({0.1f, 0.2f}, true, &taken), nullptr);
    EXPECT_EQ(taken->id, 1);
    EXPECT_EQ(scene.GetWaypoints().size(), 3u);
    scene.AddWaypoint({0.5f, 0.5f}, -1);
    // The number 1 was freed by the removal and is given out again. The new waypoint is at the
    // front although it was added last, because the list is kept in ID order.
    EXPECT_EQ(scene.GetWaypoints().front()->id, 1);

    BGScene full;
    // Waypoint numbers run from 1 to 254. Once they are all taken, a further automatic add gives
    // out no higher number, so the last ID stays 254.
    for (int i = 0; i < 254; ++i) full.AddWaypoint({0.0f, 0.0f}, -1);
    EXPECT_EQ(full.GetWaypoints().back()->id, 254);
    full.AddWaypoint({0.0f, 0.0f}, -1);
    EXPECT_EQ(full.GetWaypoints().back()->id, 254);
}

TEST_F(BGSceneTest, ElementsLoadIntoSortedListsAndUnknownKindsAreSkipped)
{
    BGScene scene;
    // A negative Sort puts an element in the lower list, others go to the upper one, and both run
    // from low to high: -5, -1 and then 1, 2. Type words match in any case, as "DECAL" shows. The
    // entry with no type is skipped like the unknown one, and neither stops the load.
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Background = {
            { Type = "decal", ID = "front", Sort = 2 },
            { Type = "tree", ID = "unknown" },
            { Type = "DECAL", ID = "back", Sort = -1 },
            { ID = "untyped" },
            { Type = "rotdecal", ID = "Middle", Sort = 1 },
            { Type = "decal", ID = "deepest", Sort = -5 },
        },)")));
    ASSERT_EQ(scene.GetLowerElements().size(), 2u);
    ASSERT_EQ(scene.GetUpperElements().size(), 2u);
    EXPECT_EQ(scene.GetLowerElements()[0]->GetID(), "deepest");
    EXPECT_EQ(scene.GetUpperElements()[0]->GetID(), "Middle");
    // IDs are looked up without regard to case: "middle" finds the element saved as "Middle".
    EXPECT_EQ(scene.FindElement("middle"), scene.GetUpperElements()[0].get());
    EXPECT_EQ(scene.FindElement("unknown"), nullptr);

    // Once the word has a creator, the same file loads the custom element.
    ASSERT_TRUE(background::CustomComponentFactory::Instance().Register(
        "Tree", [](BGScene* s) { return std::make_unique<BGSceneTestTree>(s); }));
    // A kind can be registered once, and words differing just in case are the same kind, so the
    // second creator is refused.
    EXPECT_FALSE(background::CustomComponentFactory::Instance().Register(
        "TREE", [](BGScene* s) { return std::make_unique<BGSceneTestTree>(s); }));
    // Loading again replaces the elements, so pointers taken from the scene earlier must not be
    // used after this; the test looks the element up anew.
    ASSERT_TRUE(scene.Load("scene.lua"));
    BGElement* tree = scene.FindElement("unknown");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetKind(), BGElement::kCustom);
    EXPECT_EQ(tree->GetTypeName(), "tree");
    // The tree has no Sort in the file and joins the upper list, next to "Middle" and "front".
    EXPECT_EQ(scene.GetUpperElements().size(), 3u);
}

TEST_F(BGSceneTest, ScrollStaysWithinTheBoundsAtTheZoom)
{
    struct Case {
        math::Vec2 max;
        float zoom;
        math::Vec2 asked;
        math::Vec2 expected;
    };
    // The furthest scroll is the maximum bound less the visible part, which is 1 / zoom. For a 3 x
    // 2 scene that is (2, 1) at zoom 1 and (2.5, 1.5) at zoom 2. When the scene is smaller than
    // the view, as in 0.5 - 1 = -0.5, the limit would fall below the minimum, and the minimum
    // wins.
    const Case cases[] = {
        {{3.0f, 2.0f}, 1.0f, {1.5f, 0.5f}, {1.5f, 0.5f}},
        {{3.0f, 2.0f}, 1.0f, {5.0f, 5.0f}, {2.0f, 1.0f}},
        {{3.0f, 2.0f}, 1.0f, {-1.0f, -1.0f}, {0.0f, 0.0f}},
        {{3.0f, 2.0f}, 2.0f, {5.0f, 5.0f}, {2.5f, 1.5f}},
        // A scene smaller than one screen pins the scroll to its minimum.
        {{0.5f, 0.8f}, 1.0f, {0.3f, 0.3f}, {0.0f, 0.0f}},
        {{1.0f, 1.0f}, 1.0f, {0.25f, 0.5f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        BGScene scene;
        scene.SetBounds({0.0f, 0.0f}, c.max);
        // The zoom reaches the scene through Render, so this has to come before SetScroll for the
        // limits to use it.
        scene.Render(c.zoom);
        scene.SetScroll(c.asked);
        ExpectVec(scene.GetScroll(), c.expected.x, c.expected.y, "scroll");
    }
}

TEST_F(BGSceneTest, EdgeScrollingMovesTowardTheEdgeAndBothWaysInACorner)
{
    struct Case {
        math::Vec2 pointer;
        math::Vec2 expected;
    };
    // Speed 0.5 moves 0.4 from (1, 1).
    const Case cases[] = {
        {{0.5f, 0.5f}, {1.0f, 1.0f}},   {{0.01f, 0.5f}, {0.6f, 1.0f}}, {{0.99f, 0.5f}, {1.4f, 1.0f}},
        {{0.5f, 0.01f}, {1.0f, 0.6f}},  {{0.5f, 0.99f}, {1.0f, 1.4f}}, {{0.01f, 0.01f}, {0.6f, 0.6f}},
        {{0.99f, 0.99f}, {1.4f, 1.4f}}, {{0.02f, 0.98f}, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        BGScene scene;
        // Bounds of 4 x 4 leave room around (1, 1), so no expected move is cut short by the scroll
        // limits.
        scene.SetBounds({0.0f, 0.0f}, {4.0f, 4.0f});
        scene.SetScroll({1.0f, 1.0f});
        // Returns true even for the pointer positions that move nothing, so the result does not
        // say whether the scroll changed.
        EXPECT_TRUE(scene.EdgeScroll(c.pointer, 0.5f));
        ExpectVec(scene.GetScroll(), c.expected.x, c.expected.y, "edge scroll");
    }
}

TEST_F(BGSceneTest, VisibleTileRangeCoversTheViewWithAMarginAndStaysInTheGrid)
{
    struct Case {
        math::Vec2 scroll;
        float zoom;
        int32_t x0, y0, x1, y1;
    };
    // Tiles of 0.25 x 0.5 on a 10 x 10 grid: one screen is 4 x 2 tiles, and the range reaches
    // one screen and a tile past the scroll's tile on each side.
    const Case cases[] = {
        {{0.0f, 0.0f}, 1.0f, 0, 0, 6, 4},
        {{1.0f, 1.0f}, 1.0f, 0, 0, 9, 6},
        {{1.3f, 2.6f}, 1.0f, 0, 2, 9, 9},
        {{2.0f, 4.0f}, 2.0f, 5, 6, 9, 9},
        {{0.0f, 0.0f}, 0.5f, 0, 0, 9, 6},
        {{0.74f, 0.0f}, 1.0f, 0, 0, 8, 4},
    };
    BGScene scene;
    scene.ResizeTiles(10, 10, {0.25f, 0.5f});
    for (const Case& c : cases) {
        // Starts at -1, which no case expects, so an output left unwritten shows up as a failure.
        int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        scene.GetVisibleTiles(c.scroll, c.zoom, x0, y0, x1, y1);
        EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{c.x0, c.y0, c.x1, c.y1}))
            << c.scroll.x << ", " << c.scroll.y << " at zoom " << c.zoom;
    }
}

TEST_F(BGSceneTest, TilesDrawWithoutBlendingInsetByOneTexel)
{
    BGScene scene;
    // The middle tile is left without a picture on purpose: it is on screen but must add no draw
    // call.
    scene.ResizeTiles(3, 1, {0.5f, 0.5f});
    scene.SetTile(0, 0, "scenes/tile.png", 0, true);
    scene.SetTile(2, 0, "scenes/tile.png", 0, true);
    // Drops what was recorded while the tiles were set, so that the checks see just the calls made
    // by Render.
    graphics_->ClearCalls();
    scene.Render(1.0f);
    // The third tile starts at x = 1: off screen.
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    const testsupport::QuadBox box = testsupport::BoxOf(*draws[0]);
    // Half of the 1000 pixel screen. The inset applies to the texture coordinates alone: the quad
    // keeps its full width, so neighbouring tiles still meet without a gap.
    EXPECT_NEAR(box.x1 - box.x0, 500.0f, 0.01f);
    EXPECT_NEAR(box.u0, 1.0f / 64.0f, 1e-6f);
    EXPECT_NEAR(box.u1, 63.0f / 64.0f, 1e-6f);
    std::vector<int64_t> blending;
    for (const auto& call : graphics_->GetCalls()) {
        if (call.name == "SetRenderMode" && call.ints.size() == 2 && call.ints[0] == gfx::RM_ALPHABLEND) {
            blending.push_back(call.ints[1]);
        }
    }
    // Blending goes off once before the tiles and back on after them. Leaving it off would change
    // how whatever is drawn next looks.
    EXPECT_EQ(blending, (std::vector<int64_t>{0, 1}));
}

TEST_F(BGSceneTest, TilePicturesInPaddedTexturesDrawOnlyThePicture)
{
    // A 512 x 384 picture is padded to a 512 x 512 texture: drawing the whole texture would
    // leave a quarter of every tile empty (black bands across the screen).
    struct Case {
        uint32_t texW, texH, picW, picH;
        float u1, v1;
    };
    // The far edge is one texel inside the picture but measured in texture widths: (512 - 1) / 512
    // across and (384 - 1) / 512 down. A picture size of 0 x 0 means the size is not known apart
    // from the texture, and the whole texture is used: 63 / 64.
    const Case cases[] = {
        {512, 512, 512, 384, 511.0f / 512.0f, 383.0f / 512.0f},
        {64, 64, 48, 64, 47.0f / 64.0f, 63.0f / 64.0f},
        {64, 64, 0, 0, 63.0f / 64.0f, 63.0f / 64.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picW << " x " << c.picH << " in " << c.texW << " x " << c.texH);
        graphics_->Add("scenes/padded.png", c.texW, c.texH, c.picW, c.picH);
        BGScene scene;
        scene.ResizeTiles(1, 1, {0.5f, 0.5f});
        scene.SetTile(0, 0, "scenes/padded.png", 0, true);
        graphics_->ClearCalls();
        scene.Render(1.0f);
        const auto draws = graphics_->FindAll("DrawVertex2D");
        ASSERT_EQ(draws.size(), 1u);
        const testsupport::QuadBox box = testsupport::BoxOf(*draws[0]);
        const float u0 = box.u0, u1 = box.u1, v0 = box.v0, v1 = box.v1;
        // The near edge is inset by one texel too, and does not depend on the picture's size
        // because the padding lies on the far sides.
        EXPECT_NEAR(u0, 1.0f / static_cast<float>(c.texW), 1e-6f);
        EXPECT_NEAR(v0, 1.0f / static_cast<float>(c.texH), 1e-6f);
        EXPECT_NEAR(u1, c.u1, 1e-6f);
        EXPECT_NEAR(v1, c.v1, 1e-6f);
    }
}

TEST_F(BGSceneTest, OnlyActiveElementsOnScreenAreTickedAndDrawn)
{
    ASSERT_TRUE(background::CustomComponentFactory::Instance().Register(
        "tree", [](BGScene* s) { return std::make_unique<BGSceneTestTree>(s); }));
    BGScene scene;
    // The elements differ in one respect each: "back" is in the lower list, "out" starts at 1.2,
    // beyond the right edge at 1, and the last two are switched off below.
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Background = {
            { Type = "tree", ID = "in", Pos = { 0.5, 0.5 }, Size = { 0.1, 0.1 } },
            { Type = "tree", ID = "back", Pos = { 0.5, 0.5 }, Size = { 0.1, 0.1 }, Sort = -1 },
            { Type = "tree", ID = "out", Pos = { 1.2, 0.5 }, Size = { 0.1, 0.1 } },
            { Type = "tree", ID = "hidden", Pos = { 0.5, 0.5 }, Size = { 0.1, 0.1 } },
            { Type = "tree", ID = "asleep", Pos = { 0.5, 0.5 }, Size = { 0.1, 0.1 } },
        },)")));
    scene.FindElement("hidden")->SetShown(false);
    scene.FindElement("asleep")->SetActive(false);
    scene.Tick(0.1f);
    scene.Render(1.0f);
    // Both passes run so that the lower and upper lists are each covered. The expected count of 1
    // also shows that no element is drawn by both.
    scene.RenderTop(1.0f);
    struct Case {
        const char* id;
        int ticks;
        int renders;
    };
    // Hiding an element stops its drawing but not its ticks, while making it inactive stops both.
    // Being off screen stops both as well.
    for (const Case c : {Case{"in", 1, 1}, Case{"back", 1, 1}, Case{"out", 0, 0}, Case{"hidden", 1, 0},
                         Case{"asleep", 0, 0}}) {
        // The cast is valid because every element in this file has the type "tree", which the
        // creator above builds.
        auto* tree = static_cast<BGSceneTestTree*>(scene.FindElement(c.id));
        EXPECT_EQ(tree->ticks, c.ticks) << c.id;
        EXPECT_EQ(tree->renders, c.renders) << c.id;
    }
}

TEST_F(BGSceneTest, SavedSceneReadsBackTheSameAtAnyDesignSize)
{
    // Runs once with no design size and once with 800 x 600, where loading and saving must undo
    // each other's conversion.
    for (const math::Vec2 design : {math::Vec2{0.0f, 0.0f}, math::Vec2{800.0f, 600.0f}}) {
        BGScene::SetDesignSize(design.x, design.y);
        BGScene scene;
        ASSERT_TRUE(scene.Load(WriteScene(R"(
            Info = { Width = 2, Height = 1, TileSize = { 0.3, 0.7 } },
            BackgroundTiles = { { Img = "scenes/tile.png", Rot = 1 }, { Img = "scenes/tile.png" } },
            Background = {
                { Type = "pandecal", ID = "cloud", Pos = { 0.123456, 0.3 }, Size = { 0.2, 0.1 }, Dir = { 0.05, 0 },
                  Sort = -2, Rotation = 12.5, SpriteImg = "scenes/tile.png", Additive = 1, Alpha = 0.25 },
                { Type = "softbody", ID = "jelly", Pos = { 0.4, 0.4 }, Softbody = "jelly", Alpha = 0.5 },
            },
            Paths = { { ID = 7, Nodes = { { 0.125, 0.25 }, { 0.5, 0.75 } } } },
            Waypoints = { { Pos = { 0.3, 0.6 }, ID = 5 } },)")));
        // SaveFile is given the full path, whereas Load takes the name relative to the data
        // folder.
        ASSERT_TRUE(scene.SaveFile(data_.File("saved.lua")));
        BGScene again;
        ASSERT_TRUE(again.Load("saved.lua"));

        ASSERT_TRUE(again.HasTiles());
        EXPECT_EQ(again.GetWidth(), 2);
        EXPECT_EQ(again.GetTile(0, 0)->rot, 1);
        // Compared with the file's own numbers at both design sizes, since the tile size is not
        // converted by the design size.
        ExpectVec(again.GetTileSize(), 0.3f, 0.7f, "tile size");
        const BGElement* cloud = again.FindElement("cloud");
        const BGElement* before = scene.FindElement("cloud");
        ASSERT_NE(cloud, nullptr);
        // Compared with the first scene and not with the file, because loading converts positions:
        // at 800 x 600 the y of 0.3 becomes 0.3 * 600 / 500 = 0.36.
        ExpectVec(cloud->GetPosition(), before->GetPosition().x, before->GetPosition().y, "position");
        ExpectVec(cloud->GetSize(), before->GetSize().x, before->GetSize().y, "size");
        ExpectVec(cloud->GetDirection(), before->GetDirection().x, before->GetDirection().y, "direction");
        EXPECT_EQ(cloud->GetKind(), BGElement::kPanDecal);
        EXPECT_FLOAT_EQ(cloud->GetSort(), -2.0f);
        EXPECT_FLOAT_EQ(cloud->GetRotation(), 12.5f);
        EXPECT_FLOAT_EQ(cloud->GetAlpha(), 0.25f);
        EXPECT_TRUE(static_cast<const background::BGDecal*>(cloud)->IsAdditive());
        EXPECT_EQ(cloud->GetResourceName(), "scenes/tile.png");
        ASSERT_NE(again.FindElement("jelly"), nullptr);
        EXPECT_EQ(again.FindElement("jelly")->GetResourceName(), "jelly");
        EXPECT_FLOAT_EQ(again.FindElement("jelly")->GetAlpha(), 0.5f);
        ASSERT_EQ(again.GetPaths().size(), 1u);
        EXPECT_EQ(again.GetPaths()[0]->GetID(), 7);
        const math::Vec2 node = again.GetPaths()[0]->GetSpline().GetPoint(1)->position;
        const math::Vec2 nodeBefore = scene.GetPaths()[0]->GetSpline().GetPoint(1)->position;
        ExpectVec(node, nodeBefore.x, nodeBefore.y, "path node");
        ASSERT_EQ(again.GetWaypoints().size(), 1u);
        EXPECT_EQ(again.GetWaypoints()[0]->id, 5);
        ExpectVec(again.GetWaypoints()[0]->position, scene.GetWaypoints()[0]->position.x,
                  scene.GetWaypoints()[0]->position.y, "waypoint");
    }
}

TEST_F(BGSceneTest, ASavedSceneLoadsBackAsSavedAndSavesTheSameBytes)
{
    struct Case {
        const char* what;
        const char* body;
        bool rescale;
    };
    const Case cases[] = {
        // No Info: the scene has no grid, and its save must not make one.
        {"empty", "", false},
        {"no grid", "Info = { Width = 0, Height = 0, TileSize = { 0.25, 0.5 }, Max = { 2.5, 1.0 } },", false},
        // Finer than the file's six decimals: the extent follows the size as written.
        {"fine tile size", "Info = { Width = 9, Height = 9, TileSize = { 0.64, 0.8533333333 } },", false},
        // A missing background picture takes the grid, and leaves its size and extent.
        {"grid taken by a missing picture",
         "Info = { Width = 3, Height = 2, TileSize = { 0.3, 0.3 }, BackgroundImg = \"scenes/missing.png\" },", false},
        // Far right of the screen, where a float's step is near the file's last decimal: each
        // save and load moved these by a millionth.
        {"positions past four screens",
         "Background = { { Type = \"decal\", ID = \"pole\", Pos = { 4.000297, 5.798359 }, Size = { 4.000338, 0.2 } } },",
         false},
        // Saved on another screen: the tile size converts once, and then stays.
        {"other screen",
         "Info = { Width = 2, Height = 3, TileSize = { 0.3, 0.7 }, OrigWidth = 1366, OrigHeight = 768 },"
         "BackgroundTiles = { { Img = \"scenes/tile.png\" } },",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the load, which is when the tile size is converted. It is assigned for each
        // case, so a true does not carry over.
        BGScene::SetRescaleTiles(c.rescale);
        BGScene scene;
        ASSERT_TRUE(scene.Load(WriteScene(c.body)));
        ASSERT_TRUE(scene.SaveFile(data_.File("first.lua")));
        BGScene again;
        ASSERT_TRUE(again.Load("first.lua"));
        EXPECT_EQ(again.HasTiles(), scene.HasTiles());
        // The tile size comes back exactly, and so does a grid's extent, worked out from it; a
        // scene without a grid keeps its extent as the file writes it.
        const auto written = [](const math::Vec2& v) {
            return math::Vec2{script::WriteLua::AsWritten(v.x), script::WriteLua::AsWritten(v.y)};
        };
        // A grid's extent is computed from the tile size and must match without rounding. With 9
        // tiles of 0.853333 the extent is 7.679997, where the unrounded size would give 7.68, so
        // the first load already has to use the size as written.
        const math::Vec2 max = scene.HasTiles() ? scene.GetMax() : written(scene.GetMax());
        for (const auto& [got, want] : {std::pair{again.GetTileSize(), scene.GetTileSize()},
                                        std::pair{again.GetMin(), written(scene.GetMin())},
                                        std::pair{again.GetMax(), max}}) {
            // Exact comparison on purpose: a tolerance would let through a small change that adds
            // up over repeated saves.
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
        }
        // Saving the reloaded scene must give the same bytes, so opening and saving an unchanged
        // scene does not alter its file.
        ASSERT_TRUE(again.SaveFile(data_.File("second.lua")));
        EXPECT_EQ(testsupport::ReadText(data_.File("second.lua")), testsupport::ReadText(data_.File("first.lua")));
    }
}

TEST_F(BGSceneTest, ResetPutsElementsBackAndRegionsCopyWhatOverlaps)
{
    BGScene scene;
    ASSERT_TRUE(scene.Load(WriteScene(R"(
        Background = {
            { Type = "pandecal", ID = "a", Pos = { 0.2, 0.2 }, Size = { 0.1, 0.1 }, Dir = { 0.1, 0 }, Alpha = 0.5 },
            { Type = "decal", ID = "b", Pos = { 0.6, 0.6 }, Size = { 0.1, 0.1 }, Sort = -1 },
        },)")));
    BGElement* a = scene.FindElement("a");
    // One second of panning at 0.1 per second moves "a" from 0.2 to 0.3. Together with the changed
    // alpha this gives Reset something to undo.
    scene.Tick(1.0f);
    a->SetAlpha(0.9f);
    EXPECT_NEAR(a->GetPosition().x, 0.3f, 1e-6f);
    scene.Reset();
    ExpectVec(a->GetPosition(), 0.2f, 0.2f, "home position");
    EXPECT_FLOAT_EQ(a->GetAlpha(), 0.5f);

    // The second argument is the far corner, not a size. "a" covers 0.2 to 0.3 and overlaps the
    // region, while "b" starts at 0.6 and stays out; a size of 0.5 would have reached 0.75 and
    // taken it in.
    std::unique_ptr<BGScene> region = scene.CopyRegion({0.25f, 0.25f}, {0.5f, 0.5f});
    ASSERT_EQ(region->GetUpperElements().size(), 1u);
    EXPECT_TRUE(region->GetLowerElements().empty());
    const BGElement& copy = *region->GetUpperElements()[0];
    // The copy belongs to the new scene and points to it, not to the scene it was copied from.
    EXPECT_EQ(copy.GetScene(), region.get());
    EXPECT_EQ(copy.GetKind(), BGElement::kPanDecal);
    // 0.2 - 0.25 = -0.05: an element that overlaps the edge is copied whole and keeps a negative
    // position instead of being cut.
    ExpectVec(copy.GetPosition(), -0.05f, -0.05f, "moved by the region's corner");
    EXPECT_EQ(copy.GetResourceName(), a->GetResourceName());
    ExpectVec(region->GetMax(), 0.25f, 0.25f, "region bounds");

    // Deleting picks the top-most pickable element under the point.
    EXPECT_FALSE(scene.DeleteElementAt({0.9f, 0.9f}));
    // The centre of "b", which covers 0.6 to 0.7. The element is destroyed here, so pointers to it
    // are no longer valid.
    EXPECT_TRUE(scene.DeleteElementAt({0.65f, 0.65f}));
    EXPECT_EQ(scene.FindElement("b"), nullptr);
}

TEST_F(BGSceneTest, MainMenuSceneLoadsEveryPiece)
{
    // Points the file system at the source tree's data, so this test reads the real menu scene.
    // Changing that file means updating the expectations below.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    BGScene scene;
    ASSERT_TRUE(scene.Load("ui/main_menu.lua"));
    EXPECT_EQ(scene.GetWidth(), 2);
    EXPECT_EQ(scene.GetHeight(), 2);
    EXPECT_EQ(scene.GetTile(1, 1)->imageName, "scenes/menu_floor.png");
    std::vector<int32_t> kinds;
    for (const auto* list : {&scene.GetLowerElements(), &scene.GetUpperElements()}) {
        for (const auto& element : *list) kinds.push_back(element->GetKind());
    }
    // Sorted so that the check does not depend on drawing order. The expected list must therefore
    // be written in ascending order of the kind values, with repeats included.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{BGElement::kDecal, BGElement::kDecal, BGElement::kDecal, BGElement::kUVDecal,
                                           BGElement::kBobDecal, BGElement::kRotDecal, BGElement::kGlowDecal,
                                           BGElement::kPanDecal, BGElement::kSoftbody}));
    EXPECT_EQ(scene.FindElement("fan")->GetResourceName(), "scenes/fan.png");
    // The lamp's glow shines over the lamp.
    ASSERT_NE(scene.FindElement("lamp_body"), nullptr);
    EXPECT_EQ(scene.FindElement("lamp_body")->GetResourceName(), "scenes/wall_lamp.png");
    EXPECT_EQ(scene.FindElement("lamp")->GetResourceName(), "scenes/lamp_glow.png");
    // The fountain and the waving figure are the menu panel's, not the scene's.
    EXPECT_EQ(scene.FindElement("fountain"), nullptr);
    EXPECT_EQ(scene.FindElement("waver"), nullptr);
    EXPECT_EQ(scene.GetPaths().size(), 1u);
    EXPECT_EQ(scene.GetWaypoints().size(), 3u);
}

} // namespace
