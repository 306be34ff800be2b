// The level's frame as the renderer sees it: the background scene behind and in front of the
// objects, the weather band cut out with the stencil, the screen tint, the cutscene's view, and
// the tip arrow over its target, all through a recording renderer and a recording scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../world/hst_obj_fixture.h"
#include "../world/hst_world_fixture.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_prop.h"
#include "scene/background/bg_scene.h"
#include "ui/sprite_fixture.h"

namespace hsttest {
namespace {

// Drives an HSTLevel through Render, RenderOverlay and Tick, then checks which calls reached the
// renderer, in what order and with what vertices. The stub scene, object and bubble write into the
// same record as the stencil and vertex calls, so one list gives the drawing order across them.
// The fixture swaps in its own renderer, sprites, decoration records and scene creator before it
// makes the level, and takes them down again with the level first. World positions are fractions
// of the screen, and the expected pixels assume 1366 by 768.
constexpr uint32_t kFrameArrowWidth = 40;
constexpr uint32_t kFrameArrowHeight = 60;

// The cast is unchecked: it holds only while the installed renderer is a recording one, which
// SetUp arranges before anything here can draw.
RecordingGraphics& FrameGraphics() { return static_cast<RecordingGraphics&>(*Graphics::GetInstance()); }

// Writes its passes into the renderer's record, so they line up with the stencil calls.
class FrameScene : public background::BGScene {
public:
    // Keeps the path and opens nothing, so a test picks the weather purely by file name and needs
    // no scene file on disk.
    bool Load(const std::string& path) override
    {
        fileName_ = path;
        return true;
    }
    void Tick(float dt) override { ticks.push_back(dt); }
    // The zoom is stored with the call, so a test can compare it with the scale the level was
    // drawn at.
    void Render(float zoom) override { FrameGraphics().Record("Scene::Render").floats = {zoom}; }
    void RenderTop(float zoom) override { FrameGraphics().Record("Scene::RenderTop").floats = {zoom}; }

    // One entry for each Tick in call order, steps of zero included.
    std::vector<float> ticks;
};

class FrameObj : public hst::HSTObj {
public:
    explicit FrameObj(hst::HSTLevel* level) : HSTObj(level) {}
    // Records a name and draws no vertices, so a DrawVertex2D in the record cannot come from this
    // object.
    void Render(const math::Vec2&, float) override { FrameGraphics().Record("Object::Render"); }
};

// A bubble that writes its drawing into the renderer's record.
class FrameBubble : public hst::HSTBubble {
public:
    using HSTBubble::HSTBubble;
    void Render(const math::Vec2&, float) override { FrameGraphics().Record("Bubble::Render"); }
};

class HSTLevelFrameTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        // Any level the base fixture left is dropped before the renderer is replaced, so no level
        // lives across the change.
        level.reset();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        // The image is registered under the file name that CreateInstance uses below; its 40 by 60
        // pixels are what the tip arrow's expected size is worked out from.
        graphics->Add("arrow_move_down.png", kFrameArrowWidth, kFrameArrowHeight);
        ui::SpriteSet& sprites = ui::SpriteSet::Instance();
        sprites.Clear();
        sprites.SetLazy(false);
        sprites.CreateInstance("arrow_move_down", "arrow_move_down.png", 1, 10, false, false, 0, 0, false, -1, false,
                               false, 0, 0, false);
        // The records go into a shared instance that outlives the test, which is why TearDown
        // writes an empty table and loads again.
        WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "env1_wall_01" }, { Name = "env1_wall_02" } })");
        hst::HSTDecoData::Instance().Load();
        background::BGScene::InstallCreator([] { return std::make_unique<FrameScene>(); });
        // Made after the sprites and the scene creator, so it takes both.
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController(level.get()));
        testsupport::LogCapture::Clear();
    }
    // The level goes first, while the renderer and sprites it was made with still exist. The
    // creator, decoration records and sprites are shared between tests, so each is emptied before
    // the base fixture finishes.
    void TearDown() override
    {
        level.reset();
        background::BGScene::InstallCreator({});
        WriteData(hst::HSTDecoData::kFile, "Decos = {}");
        hst::HSTDecoData::Instance().Load();
        ui::SpriteSet::Instance().Clear();
        Graphics::Destroy();
        HSTWorldTest::TearDown();
    }

    // Valid because the level was made after SetUp installed the creator that returns a
    // FrameScene.
    FrameScene& Scene() { return static_cast<FrameScene&>(*level->GetBGScene()); }

    // Places a decoration by its record name. An unknown record is reported as a test failure and
    // gives null; the check is an EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    hst::HSTObj* AddDeco(const std::string& record, const math::Vec2& position)
    {
        hst::HSTObj* deco = hst::HSTObj::CreateFromName("deco", level.get(), record);
        EXPECT_NE(deco, nullptr) << record;
        if (!deco) return nullptr;
        deco->SetPosition(position);
        level->AddObject(deco);
        return deco;
    }

    // The calls that decide what the weather band and the layers look like, in order.
    std::vector<std::string> LayerCalls() const
    {
        std::vector<std::string> out;
        for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
            const std::string& name = call.name;
            // The first integer of the call is the mode and the second its value. Other render
            // modes are left out, so they cannot upset the expected lists.
            if (name == "SetRenderMode" && call.ints.at(0) == gfx::RM_COLORWRITE) {
                out.push_back("colorwrite " + std::to_string(call.ints.at(1)));
            } else if (name == "Clear") {
                out.push_back(call.ints.back() != 0 ? "clear stencil" : "clear");
            } else if (name == "EnableStencil") {
                out.push_back("stencil func " + std::to_string(call.ints.at(0)) + " ref " +
                              std::to_string(call.ints.at(1)));
            } else if (name == "DisableStencil" || name == "DrawVertex2D" || name == "Scene::Render" ||
                       name == "Scene::RenderTop" || name == "Object::Render") {
                out.push_back(name);
            }
        }
        return out;
    }

    // Borrowed: Graphics holds the renderer, and the pointer is dead once TearDown calls
    // Graphics::Destroy.
    SpriteTestGraphics* graphics = nullptr;
};

TEST_F(HSTLevelFrameTest, BackgroundSceneLiesBehindTheObjectsAndItsFrontPassOverThem)
{
    using Calls = std::vector<std::string>;
    // The quad is drawn between the stencil clear and the change of function, so it marks the
    // band; the scene is then drawn against the same reference, 1. The stencil goes off before the
    // objects, so neither they nor the front pass are cut to the band.
    const Calls weather = {"colorwrite 8",  "clear stencil",          "stencil func 1 ref 1", "DrawVertex2D",
                           "colorwrite 255", "stencil func 3 ref 1",  "Scene::Render",        "DisableStencil",
                           "Object::Render", "Scene::RenderTop"};
    struct Case {
        const char* file;
        const char* wall;  // the decoration placed, or null
        Calls calls;
    };
    // The park case shows that a scene without weather uses no stencil at all. The last case
    // places a decoration that does exist but expects the same calls as no wall, so not just any
    // decoration ends the band.
    const Case cases[] = {
        {"level/park.lua", nullptr, {"Scene::Render", "Object::Render", "Scene::RenderTop"}},
        {"level/snowing.lua", "env1_wall_01", weather},
        {"level/town_raining.lua", "env1_wall_01", weather},
        // No wall to end the band: the weather is not drawn at all, its front pass still is.
        {"level/snowing.lua", nullptr, {"Object::Render", "Scene::RenderTop"}},
        {"level/raining.lua", "env1_wall_02", {"Object::Render", "Scene::RenderTop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(c.wall ? " with " : " without wall ") + (c.wall ? c.wall : ""));
        // The cases share one level. Without this the wall of the town_raining case would still
        // stand in the next one, which expects none.
        level->Clear();
        ASSERT_TRUE(level->GetBGScene()->Load(c.file));
        if (c.wall) AddDeco(c.wall, {0.3f, 0.5f});
        level->AddObject(new FrameObj(level.get()));
        graphics->ClearCalls();
        level->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        EXPECT_EQ(LayerCalls(), c.calls);
        EXPECT_FALSE(graphics->IsStencilEnabled());
        // This also holds for the cases without a band, which make no colour-write call of their
        // own.
        EXPECT_NE(graphics->GetRenderMode(gfx::RM_COLORWRITE), 8) << "colour writes are back on";
    }
}

TEST_F(HSTLevelFrameTest, WeatherBandEndsOnTheWallAtAnyViewScale)
{
    ASSERT_TRUE(level->GetBGScene()->Load("level/snowing.lua"));
    AddDeco("env1_wall_01", {0.3f, 0.5f});
    // Wall and view: (0.5 - 0.1) x 2 = 0.8 down the screen; the world's top is at -0.2.
    level->Render(math::Vec2(0.2f, 0.1f), 2.0f);
    // The record is not cleared in this test, so the count of one covers everything drawn since
    // SetUp made the renderer.
    const std::vector<const RecordingGraphics::Call*> draws = graphics->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    float top = 1e9f;
    float bottom = -1e9f;
    float left = 1e9f;
    float right = -1e9f;
    for (const Vertex2D& v : draws.front()->vertices) {
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    // The top edge is (0 - 0.1) x 2 = -0.2 of the height, about -154 pixels, and the bottom 0.8 x
    // 768, about 614. The sides stay at 0 and 1366 although the view is shifted by 0.2 and
    // doubled.
    EXPECT_NEAR(top, -0.2f * 768.0f, 0.5f);
    EXPECT_NEAR(bottom, 0.8f * 768.0f, 0.5f);
    EXPECT_NEAR(left, 0.0f, 0.5f);
    EXPECT_NEAR(right, 1366.0f, 0.5f);
    const RecordingGraphics::Call* scene = graphics->FindLast("Scene::Render");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->floats, std::vector<float>{2.0f});
}

// Both passes have to be counted: weather without a wall also skips Scene::Render but still draws
// its front pass, so the first count alone could not tell the two apart.
TEST_F(HSTLevelFrameTest, SceneNamedNoneIsNeitherDrawnNorItsFrontPass)
{
    WriteData("levels/frame.lua", R"(HST = { Config = { Width = 4, Height = 4, BG = "" }, Tiles = {}, Objs = {} })");
    ASSERT_TRUE(level->Load("levels/frame.lua", std::string(), false, true, "none"));
    graphics->ClearCalls();
    level->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(graphics->CountCalls("Scene::Render"), 0u);
    EXPECT_EQ(graphics->CountCalls("Scene::RenderTop"), 0u);
}

TEST_F(HSTLevelFrameTest, TintCoversTheScreenOnlyWithAnAlpha)
{
    struct Case {
        num::ColorARGB tint;
        bool drawn;
    };
    // The top byte is the alpha. White with alpha 0 draws nothing, while black with alpha 1, the
    // smallest step, already draws a quad.
    const Case cases[] = {{0x00FFFFFFu, false}, {0x01000000u, true}, {0x80102030u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tint);
        level->SetSceneColor(c.tint);
        graphics->ClearCalls();
        level->Render(math::Vec2(0.3f, 0.2f), 2.0f);
        const std::vector<const RecordingGraphics::Call*> draws = graphics->FindAll("DrawVertex2D");
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        // No texture is bound, so the quad shows the plain tint colour.
        EXPECT_EQ(graphics->GetBoundImage(0), nullptr);
        float right = 0.0f;
        float bottom = 0.0f;
        for (const Vertex2D& v : draws.front()->vertices) {
            EXPECT_EQ(v.color, c.tint);
            right = std::max(right, v.x);
            bottom = std::max(bottom, v.y);
        }
        // Had the quad followed the view, its right edge would be at (1 - 0.3) x 2 = 1.4 screens,
        // about 1912 pixels.
        EXPECT_NEAR(right, 1366.0f, 0.5f) << "the view does not move the tint";
        EXPECT_NEAR(bottom, 768.0f, 0.5f);
    }
}

// The day's end dims the salon under its results: a prop's bubble (the mouse's order) once
// stayed bright over the tint, as the bubbles were drawn after it.
TEST_F(HSTLevelFrameTest, TintLiesOverThePropsBubbles)
{
    hst::HSTProp* prop = AddProp("table", 2, 2);
    ASSERT_NE(prop, nullptr);
    prop->SetBubble(new FrameBubble(level.get()));
    // The clear tint comes first as the baseline: the bubble is drawn and no tint follows it.
    for (const num::ColorARGB tint : {0x00000000u, 0x80000000u}) {
        SCOPED_TRACE(tint);
        level->SetSceneColor(tint);
        graphics->ClearCalls();
        level->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        std::vector<std::string> order;
        for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
            if (call.name == "Bubble::Render") order.push_back(call.name);
            // The tint quad is recognised by its colour, so other quads the prop may draw are
            // passed over. The test for empty vertices has to come before front().
            if (call.name == "DrawVertex2D" && !call.vertices.empty() && call.vertices.front().color == tint) {
                order.push_back("tint");
            }
        }
        const std::vector<std::string> expected =
            tint ? std::vector<std::string>{"Bubble::Render", "tint"} : std::vector<std::string>{"Bubble::Render"};
        EXPECT_EQ(order, expected);
    }
}

// While the override is set, the view given to Render is kept only as the raw one. The scene gets
// the override's scale, 2, and not the 0.5 passed in.
TEST_F(HSTLevelFrameTest, ViewOverrideDrawsAtItsOwnViewAndKeepsTheRawOne)
{
    level->SetCameraOverride(0.2f, 0.3f, 2.0f, true);
    level->Render(math::Vec2(1.0f, 1.5f), 0.5f);
    EXPECT_EQ(level->GetViewOffset().x, 0.2f);
    EXPECT_EQ(level->GetViewOffset().y, 0.3f);
    EXPECT_EQ(level->GetViewScale(), 2.0f);
    EXPECT_EQ(level->GetRawViewOffset().x, 1.0f);
    EXPECT_EQ(level->GetRawViewOffset().y, 1.5f);
    EXPECT_EQ(level->GetRawViewScale(), 0.5f);
    const RecordingGraphics::Call* scene = graphics->FindLast("Scene::Render");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->floats, std::vector<float>{2.0f});
}

TEST_F(HSTLevelFrameTest, SceneTicksWithTheScaledTimeEvenWhilePaused)
{
    auto* obj = new TraceObj(level.get());
    level->AddObject(obj);
    level->SetTimeScale(2.0f);
    level->SetPaused(true);
    level->Tick(0.25f);
    // The step is 0.25 x 2 = 0.5. The pause does not reach the scene, while the object is still
    // ticked, with a step of zero.
    EXPECT_EQ(Scene().ticks, std::vector<float>{0.5f});
    EXPECT_EQ(obj->ticks, std::vector<float>{0.0f}) << "objects stand still";
    level->SetPaused(false);
    level->SetTimeScale(0.0f);
    level->Tick(0.25f);
    // A time scale of zero does reach the scene: it is ticked again, with 0.25 x 0 = 0, rather
    // than skipped.
    EXPECT_EQ(Scene().ticks, (std::vector<float>{0.5f, 0.0f}));
}

TEST_F(HSTLevelFrameTest, TipArrowStandsWithItsTipOnAPlainTarget)
{
    auto* plain = new TraceObj(level.get());
    // The target is found by this name, so the object is named and added before SetTipArrowTarget
    // is called.
    plain->Init("sign");
    plain->SetPosition({0.4f, 0.5f});
    level->AddObject(plain);
    level->SetTipArrowTarget("sign");
    ASSERT_TRUE(level->IsTipArrowShown());
    graphics->ClearCalls();
    level->RenderOverlay(math::Vec2(0.1f, 0.2f), 2.0f);
    // (world - view) x scale: the tip at (0.6, 0.6), the arrow at its own size above it.
    const ui::UISprite& arrow = level->GetTipArrow();
    const float width = static_cast<float>(kFrameArrowWidth) / 1366.0f;
    const float height = static_cast<float>(kFrameArrowHeight) / 768.0f;
    EXPECT_NEAR(arrow.size.x, width, 1e-6f);
    EXPECT_NEAR(arrow.size.y, height, 1e-6f);
    // The position is the arrow's top left corner. Half the width, 40 / 1366 / 2 or about 0.015,
    // centres it on 0.6, and the full height, 60 / 768 or about 0.078, lifts it so that its lower
    // edge touches the target. The view scale of 2 moves the tip but does not enlarge the arrow.
    EXPECT_NEAR(arrow.position.x, 0.6f - width * 0.5f, 1e-6f);
    EXPECT_NEAR(arrow.position.y, 0.6f - height, 1e-6f);
    EXPECT_EQ(arrow.colour, 0xFFFFFFFFu);
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 1u);

    level->SetTipArrowTarget("");
    graphics->ClearCalls();
    level->RenderOverlay(math::Vec2(0.1f, 0.2f), 2.0f);
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 0u);
}

// The arrow is dropped only when the target is the mouse hole and the flag is set; either one
// alone leaves it in place.
TEST_F(HSTLevelFrameTest, MouseArrowGoesOnceTheMouseIsFound)
{
    struct Case {
        const char* target;
        bool found;
        bool kept;
    };
    const Case cases[] = {
        {"mouse_hole", true, false},
        {"mouse_hole", false, true},
        {"cat_bed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.found ? " found" : " not found"));
        // The newest object of a name is the one found.
        auto* obj = new TraceObj(level.get());
        obj->Init(c.target);
        level->AddObject(obj);
        // Set in every case, as the level is shared and the first case leaves the flag on.
        level->SetFlag(num::HashedName("mouse_found"), c.found);
        level->SetTipArrowTarget(c.target);
        // The target is accepted even with the flag already on. It is RenderOverlay that lets it
        // go, and in that same call no arrow is drawn.
        ASSERT_EQ(level->GetTipArrowTarget(), obj);
        graphics->ClearCalls();
        level->RenderOverlay(math::Vec2(0.0f, 0.0f), 1.0f);
        EXPECT_EQ(level->GetTipArrowTarget() == obj, c.kept);
        EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), c.kept ? 1u : 0u);
    }
}

} // namespace
} // namespace hsttest
