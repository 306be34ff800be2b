/*
 * Exercises a scene element that hosts a softbody, from loading its definition through ticking,
 * drawing, poking and resetting to cloning. LoadFlag writes a scene with a single such element,
 * loads it and returns the element for the test to drive directly. Drawing is judged by the calls
 * the recording graphics object collects. The scene keeps the element, so the returned pointer is
 * good only while that scene lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../ui/sprite_fixture.h"
#include "core/random.h"
#include "core/state_cache.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_elements.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_cache.h"

namespace {

using background::BGElement;
using background::BGScene;
using background::BGSoftbody;

// 1000 x 500 screen equal to the design size; "flag.png" is 100 x 50 pixels (0.1 x 0.1).
class SoftbodyElementTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        script::StateCache::ResetForTests();
        vfx::SFXSoftbodyCache::Instance().Clear();
        num::ResetRandomForTests(5);
        // With this setting the design size equals the screen, so positions are not rescaled: Pos
        // (0.2, 0.3) lands on pixel (200, 150).
        BGScene::SetDesignSize(0.0f, 0.0f);
        graphics_->Add("flag.png", 100, 50);
        testsupport::WriteText(data_.File("flag.lua"),
                               "Softbody = { Image = 'flag.png', Type = 'cloth', Width = 4, Height = 3,"
                               "  Clamping = 'left', Forces = { { Type = 'wind' } },"
                               "  ClickForces = { { Type = 'wave', Amplitude = 0.02, HorzScale = 1 } } }\n");
    }
    void TearDown() override
    {
        // The scene is destroyed before the base fixture takes down the graphics its elements draw
        // with.
        scene_.reset();
        vfx::SFXSoftbodyCache::Instance().Clear();
        SpriteFixture::TearDown();
    }

    BGSoftbody* LoadFlag(const std::string& keys)
    {
        // The keys are pasted into the element's table, so they must be valid Lua fields. Type and
        // ID stay fixed because the lookup and the cast below depend on them.
        testsupport::WriteText(data_.File("scene.lua"),
                               "BGScene = { Background = { { Type = 'softbody', ID = 'flag', " + keys + " } } }\n");
        // Replacing the scene destroys the former one, and element pointers from an earlier call
        // end with it.
        scene_ = std::make_unique<BGScene>();
        EXPECT_TRUE(scene_->Load("scene.lua"));
        return static_cast<BGSoftbody*>(scene_->FindElement("flag"));
    }

    std::unique_ptr<BGScene> scene_;
};

TEST_F(SoftbodyElementTest, HostsTheBodyAtTheElementsPlace)
{
    BGSoftbody* flag = LoadFlag("Pos = { 0.2, 0.3 }, Softbody = 'flag.lua', Alpha = 0.5");
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(flag->GetSoftbody(), nullptr);
    EXPECT_TRUE(flag->GetSoftbody()->IsBuilt());
    EXPECT_FLOAT_EQ(flag->GetSize().x, 0.1f);
    EXPECT_FLOAT_EQ(flag->GetSize().y, 0.1f);

    flag->Tick(0.02f);
    // Earlier calls are dropped so that the draw found below can come only from this Render.
    graphics_->ClearCalls();
    flag->Render(scene_->GetScroll(), 1.0f);
    const RecordingGraphics::Call* draw = graphics_->FindLast("DrawIndexVertex2D");
    ASSERT_NE(draw, nullptr);
    // One vertex per point of the 4 x 3 grid.
    EXPECT_EQ(draw->vertices.size(), 12u);
    // The pinned top-left corner sits at the element's position, white at half alpha.
    EXPECT_FLOAT_EQ(draw->vertices[0].x, 200.0f);
    EXPECT_FLOAT_EQ(draw->vertices[0].y, 150.0f);
    // The top byte holds alpha: 0.5 x 255 = 127.5, rounded up to 128, or 0x80.
    EXPECT_EQ(draw->vertices[0].color >> 24, 0x80u);
}

TEST_F(SoftbodyElementTest, ElementHookPokesAndResetRebuilds)
{
    BGSoftbody* flag = LoadFlag("Pos = { 0.2, 0.3 }, Softbody = 'flag.lua', Alpha = 0.5, Additive = 1");
    ASSERT_NE(flag, nullptr);
    flag->ElementHook();
    EXPECT_FLOAT_EQ(flag->GetSoftbody()->clickTimer.remaining, 1.0f);
    flag->SetAlpha(0.9f);
    // Fifty steps of 0.02 let a full second pass, giving the wind time to push the free points
    // away from their start.
    for (int i = 0; i < 50; ++i) flag->Tick(0.02f);
    flag->ResetToHome();
    EXPECT_FLOAT_EQ(flag->GetAlpha(), 0.5f);
    EXPECT_TRUE(flag->IsAdditive());
    ASSERT_TRUE(flag->GetSoftbody()->IsBuilt());
    EXPECT_LT(flag->GetSoftbody()->clickTimer.remaining, 0.0f);
    // Cell (3, 2) is the bottom corner of the free right edge. Wind pushes along x, so an x
    // exactly equal to the initial one shows that the drift is gone.
    const vfx::SFXSoftbody::Point* corner = flag->GetSoftbody()->GetPoint(3, 2);
    EXPECT_EQ(corner->position.x, corner->initialPosition.x);
}

TEST_F(SoftbodyElementTest, BadDefinitionsKeepAnEmptyBodyThatDrawsNothing)
{
    testsupport::WriteText(data_.File("bad.lua"), "Softbody = { Image = 'flag.png', Width = 0 }\n");
    // The scene itself still loads in each of these cases; the failure shows in SetResource and in
    // the unbuilt body.
    for (const char* name : {"bad.lua", "missing.lua", "../flag.lua", "/flag.lua"}) {
        BGSoftbody* flag = LoadFlag(std::string("Softbody = '") + name + "'");
        ASSERT_NE(flag, nullptr) << name;
        // The name is kept even though nothing could be built from it.
        EXPECT_EQ(flag->GetResourceName(), name);
        EXPECT_FALSE(flag->SetResource(name)) << name;
        ASSERT_NE(flag->GetSoftbody(), nullptr);
        EXPECT_FALSE(flag->GetSoftbody()->IsBuilt());
        graphics_->ClearCalls();
        // Tick, ElementHook and Render all have to cope with an unbuilt body, since the element
        // holds one instead of a null pointer.
        flag->Tick(0.1f);
        flag->ElementHook();
        flag->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 0u) << name;
    }
}

TEST_F(SoftbodyElementTest, CloneGetsABodyOfItsOwn)
{
    BGSoftbody* flag = LoadFlag("Pos = { 0.2, 0.3 }, Softbody = 'flag.lua'");
    ASSERT_NE(flag, nullptr);
    std::unique_ptr<BGElement> copy = flag->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetResourceName(), "flag.lua");
    // The copy carries the resource name over, and SetResource with that name builds its body.
    ASSERT_TRUE(copy->SetResource(copy->GetResourceName()));
    auto* copied = static_cast<BGSoftbody*>(copy.get());
    ASSERT_NE(copied->GetSoftbody(), nullptr);
    // Sharing one body would make both elements move and reset together.
    EXPECT_NE(copied->GetSoftbody(), flag->GetSoftbody());
    EXPECT_TRUE(copied->GetSoftbody()->IsBuilt());
}

} // namespace
