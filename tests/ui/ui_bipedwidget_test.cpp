// The biped widget: its .ui keys and save, the fit at the bottom centre or the middle, automatic
// scaling from the bounds, the refit after a move (on the next draw, not earlier), the render
// zoom for one draw, clones and the factory word.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/bones/biped_animation_set.h"
#include "ui/ui_bipedwidget.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using bones::BipedAnimation;
using bones::BipedAnimationSet;
using ui::UIBipedWidget;
using ui::UIWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// One upright 64 x 128 bone standing on the root, on a 1024 x 512 screen: 0.0625 x 0.25.
BipedAnimation* BipedWidgetTestAnim()
{
    // The returned animation is a raw allocation that each call makes anew; SetUp hands it to the
    // set under the same name it carries here.
    auto* anim = new BipedAnimation;
    anim->name = "waver";
    BipedAnimation::Bone bone;
    bone.name = "body";
    // The bone's hash has to come from the same text as its name, so change both together.
    bone.hash = static_cast<int32_t>(num::HashName("body"));
    bone.defaultImage = "body.png";
    BipedAnimation::Frame frame;
    frame.flags = 1;
    // The two frames are identical, so the figure's size does not depend on which of them is
    // showing. The counts below are kept by hand and must follow the lists: two frames, one bone.
    bone.frames = {frame, frame};
    bone.frameCount = 2;
    anim->bones = {bone};
    anim->boneCount = 1;
    anim->frameCount = 2;
    // Stored bounds are in pixels: 102.4 / 1024 is 0.1 and 25.6 / 512 is 0.05. They differ on
    // purpose-relevant axes from the bone's own bounds, so the scaling test can tell which of the
    // two the widget measures with.
    anim->boundsMin = {-102.4f, -25.6f};
    anim->boundsMax = {0.0f, 0.0f};
    return anim;
}

// Gives each test a screen panel, a one-picture graphics fake and an installed animation set that
// knows "waver".
class BipedWidgetTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        // The base goes first because graphics_ and the panel are used further down. The set is
        // installed before a test loads a widget, since the Biped key is looked up by name in it.
        WidgetEnv::SetUp();
        BipedAnimationSet::Install(&set_);
        set_.Add("waver", BipedWidgetTestAnim());
        graphics_->Add("body.png", 64, 128);
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        // The base teardown runs while the set is still installed. After it the installed pointer
        // is cleared, because set_ is a member and dies with the fixture right after this method.
        WidgetEnv::TearDown();
        BipedAnimationSet::Install(nullptr);
    }

    // Loads a widget from a fragment of Lua table entries and puts it on the panel. The checks are
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    UIBipedWidget* Load(const std::string& keys)
    {
        // The counter gives each widget of a test its own name: b1, then b2, and so on.
        const std::string name = "b" + std::to_string(++loaded_);
        LuaChunk chunk("W = { Name = \"" + name + "\", " + keys + " }");
        EXPECT_TRUE(chunk.Ok());
        auto* widget = new UIBipedWidget(panel_, name);
        EXPECT_TRUE(widget->Load(chunk.W()));
        EXPECT_TRUE(panel_->AddChild(widget));
        return widget;
    }

    BipedAnimationSet set_{BipedAnimationSet::EmptyTag{}};
    UIWidget* panel_ = nullptr;
    int loaded_ = 0;
};

TEST_F(BipedWidgetTest, KeysLoadAndSave)
{
    UIBipedWidget* widget = Load(R"(Pos = {0.25, 0.25}, Size = {0.5, 0.5}, Biped = "waver",
                                    BipedOffset = {0.01, 0.02}, CenterBiped = 1)");
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_BIPED);
    EXPECT_EQ(widget->GetBiped().currentName, "waver");
    // Fatal, because the next line goes through the slot.
    ASSERT_NE(widget->GetBiped().GetSlot(0), nullptr);
    EXPECT_TRUE(widget->GetBiped().GetSlot(0)->sprite.HasImage()) << "bone sprites load with the animation";
    EXPECT_FLOAT_EQ(widget->GetBipedScale(), 1.0f) << "no automatic scaling without the key";
    EXPECT_TRUE(widget->GetCenterBiped());

    // The save is parsed back as Lua and read by key. The fallbacks "?" and -1 differ from the
    // expected values, so a key missing from the save fails the check.
    LuaChunk saved(SaveText(*widget));
    ASSERT_TRUE(saved.Ok());
    const script::LuaObject w = saved.W();
    EXPECT_EQ(script::ScriptHelper::GetTableString(w, "Biped", "?"), "waver");
    EXPECT_FLOAT_EQ(script::ScriptHelper::GetTableVec2(w, "BipedOffset", {}).y, 0.02f);
    EXPECT_FLOAT_EQ(script::ScriptHelper::GetTableFloat(w, "BipedScale", -1.0f), 1.0f);
    EXPECT_EQ(script::ScriptHelper::GetTableInt(w, "CenterBiped", -1), 1);

    // An empty name clears the figure, and the save writes the empty name.
    UIBipedWidget* empty = Load(R"(Biped = "", BipedScale = 0)");
    // Nothing has been rendered here, so this is the state that the load alone leaves.
    EXPECT_EQ(empty->GetBiped().currentAnim, nullptr);
    EXPECT_EQ(empty->GetBiped().GetSlotCount(), 0u);
    EXPECT_FLOAT_EQ(empty->GetBipedScale(), 0.0f);
    LuaChunk cleared(SaveText(*empty));
    ASSERT_TRUE(cleared.Ok());
    // The "?" fallback separates a written empty name from a key that was left out.
    EXPECT_EQ(script::ScriptHelper::GetTableString(cleared.W(), "Biped", "?"), "");
    EXPECT_EQ(script::ScriptHelper::GetTableInt(cleared.W(), "CenterBiped", -1), 0);
}

TEST_F(BipedWidgetTest, FitsAtTheBottomCentreAndRefitsOnTheDrawAfterAMove)
{
    UIBipedWidget* widget = Load(R"(Pos = {0.25, 0.25}, Size = {0.5, 0.25}, Biped = "waver")");
    // A load leaves the fit undone; the first render carries it out and clears the mark.
    EXPECT_TRUE(widget->IsRefitPending());
    ASSERT_TRUE(widget->Render(false));
    EXPECT_FALSE(widget->IsRefitPending());
    // Bottom centre of the box: x is 0.25 + 0.5 / 2 and y is 0.25 + 0.25, both 0.5.
    EXPECT_FLOAT_EQ(widget->GetBiped().position.x, 0.5f);
    EXPECT_FLOAT_EQ(widget->GetBiped().position.y, 0.5f);
    EXPECT_FLOAT_EQ(widget->GetBiped().scale, 1.0f);

    // The move passes through three stages: the setter changes the widget, the update notices the
    // change and marks a refit, and the next render places the figure.
    widget->SetPosition({0.0f, 0.5f});
    ASSERT_TRUE(widget->Render(false));
    EXPECT_FLOAT_EQ(widget->GetBiped().position.y, 0.5f) << "not before an update saw the move";
    EXPECT_TRUE(widget->Update(0.01f));
    EXPECT_TRUE(widget->IsRefitPending());
    EXPECT_FLOAT_EQ(widget->GetBiped().position.y, 0.5f) << "the update only marks the refit";
    ASSERT_TRUE(widget->Render(false));
    // The new box starts at 0, 0.5, so the bottom centre is 0 + 0.25 and 0.5 + 0.25.
    EXPECT_FLOAT_EQ(widget->GetBiped().position.x, 0.25f);
    EXPECT_FLOAT_EQ(widget->GetBiped().position.y, 0.75f);
    // Unmoved, nothing is refitted.
    EXPECT_TRUE(widget->Update(0.01f));
    EXPECT_FALSE(widget->IsRefitPending());

    widget->Hide();
    EXPECT_FALSE(widget->Render(false));
}

TEST_F(BipedWidgetTest, AutomaticScaleAndCentring)
{
    // Bone bounds at scale 1: 0.15625 wide (the bone's sides padded by a quarter of its
    // 0.0625 + 0.25), 0.328125 high; the animation's stored bounds are 0.1 x 0.05.
    const struct {
        // The keys are a table fragment without the Biped entry, which the loop appends. The
        // numbers after it are the expected scale and position of the figure, not of the widget.
        const char* keys;
        float scale;
        float x, y;
    } cases[] = {
        {"Pos = {0.2, 0.2}, Size = {0.5, 0.5}, BipedScale = 0", 0.3125f, 0.45f, 0.7f},
        {"Pos = {0.2, 0.2}, Size = {0.5, 2.0}, BipedScale = 0", 0.1640625f, 0.45f, 2.2f},
        {"Pos = {0.2, 0.2}, Size = {0.0, 0.5}, BipedScale = 0", 1.0f, 0.2f, 0.7f},
        {"Pos = {0.2, 0.2}, Size = {0.5, 0.5}, BipedScale = 2", 2.0f, 0.45f, 0.7f},
        {"Pos = {0.2, 0.2}, Size = {0.5, 0.5}, CenterBiped = 1", 1.0f, 0.45f, 0.2f + (0.5f + 0.328125f) * 0.5f},
    };
    // The first case expects 0.15625 / 0.5 = 0.3125, smaller than the height's 0.328125 / 0.5 =
    // 0.65625. In the second the height gives the smaller ratio, 0.328125 / 2 = 0.1640625. A zero
    // width leaves the scale at 1, and a scale of 2 in the keys is taken as it is. Centring moves
    // y to 0.6140625 and leaves x alone.
    for (const auto& c : cases) {
        UIBipedWidget* widget = Load(std::string(c.keys) + R"(, Biped = "waver")");
        ASSERT_TRUE(widget->Render(false)) << c.keys;
        EXPECT_NEAR(widget->GetBiped().scale, c.scale, 1e-5f) << c.keys;
        EXPECT_NEAR(widget->GetBiped().position.x, c.x, 1e-5f) << c.keys;
        EXPECT_NEAR(widget->GetBiped().position.y, c.y, 1e-5f) << c.keys;
        // The widget leaves the panel before the next case loads its own, and its pointer is not
        // used after this.
        panel_->RemoveChild(widget, true, true);
    }
    // Centred in a widget without a size, the figure stays where it was.
    UIBipedWidget* flat = Load(R"(Pos = {0.2, 0.2}, Size = {0.5, 0.5}, CenterBiped = 1, Biped = "waver")");
    // The size goes to zero before the first render, so no fit has happened yet. With the loaded
    // size the figure would have gone to 0.45, 0.6140625 as in the last case above; 0.5, 0.9 shows
    // that it was not placed at all.
    flat->SetSize({0.0f, 0.0f});
    ASSERT_TRUE(flat->Render(false));
    EXPECT_FLOAT_EQ(flat->GetBiped().position.x, 0.5f);
    EXPECT_FLOAT_EQ(flat->GetBiped().position.y, 0.9f);
}

TEST_F(BipedWidgetTest, DrawsWithTheRenderZoomForOneDraw)
{
    UIBipedWidget* widget = Load(R"(Pos = {0.25, 0.25}, Size = {0.5, 0.25}, Biped = "waver",
                                    BipedOffset = {0.0625, 0.0})");
    // Drops the calls made so far, so that the count below covers one render.
    graphics_->ClearCalls();
    widget->SetRenderTransform({0.0f, 0.0f}, 0.5f);
    ASSERT_TRUE(widget->Render(false));
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*graphics_->FindLast("DrawVertex2D"));
    EXPECT_NEAR(box.y1 - box.y0, 64.0f, 0.5f) << "half of 128 pixels";
    // The root at (0.5, 0.5) less the offset: x 0.4375 of 1024.
    EXPECT_NEAR((box.x0 + box.x1) * 0.5f, 448.0f, 0.5f);
    // The zoom shrinks the figure around its root and does not move the root: the feet stay at 0.5
    // of 512, and the top comes down to 192.
    EXPECT_NEAR(box.y1, 256.0f, 0.5f);
    // The zoom must not stay behind in the figure's own scale, or the next draw would shrink it
    // again.
    EXPECT_FLOAT_EQ(widget->GetBiped().scale, 1.0f);
}

// A panel built while sprite loading is deferred (the start-up's loading builds the menu so)
// gets its bone pictures on the first draw after the deferral, not never.
TEST_F(BipedWidgetTest, AFigureLoadedWhileSpritesAreDeferredGetsThemOnItsFirstDrawAfter)
{
    // Runs once for each of the two deferral switches. The switch has to be on before the load,
    // which otherwise fetches the pictures at once, as the first test shows.
    for (const bool all : {false, true}) {
        if (all) {
            ui::UISprite::SetDeferAllLoading(true);
        } else {
            ui::UISprite::SetDeferSpriteSetLoading(true);
        }
        UIBipedWidget* widget = Load(R"(Pos = {0.25, 0.25}, Size = {0.5, 0.25}, Biped = "waver")");
        graphics_->ClearCalls();
        // The render still succeeds while the picture is missing; it just draws no quad.
        ASSERT_TRUE(widget->Render(false));
        EXPECT_FALSE(widget->GetBiped().GetSlot(0)->sprite.HasImage()) << all;
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u) << all;
        // Both switches go off whichever was on, so the second round starts with neither set.
        ui::UISprite::SetDeferAllLoading(false);
        ui::UISprite::SetDeferSpriteSetLoading(false);
        ASSERT_TRUE(widget->Render(false));
        EXPECT_TRUE(widget->GetBiped().GetSlot(0)->sprite.HasImage()) << all;
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u) << all;
        panel_->RemoveChild(widget, true, true);
    }
}

TEST_F(BipedWidgetTest, CloneCarriesTheFigureAndTheFactoryKnowsTheWord)
{
    UIBipedWidget* widget = Load(R"(Pos = {0.25, 0.25}, Size = {0.5, 0.25}, Biped = "waver",
                                    BipedOffset = {0.1, 0.2}, BipedScale = 0.5, CenterBiped = 1)");
    // The clone is not put on the panel, so the unique_ptr owns it.
    std::unique_ptr<UIWidget> clone(widget->Clone());
    auto* copy = static_cast<UIBipedWidget*>(clone.get());
    EXPECT_EQ(copy->GetKind(), UIWidget::KIND_BIPED);
    // Compares pointers: the clone plays the very animation held by the set, not a copy of it.
    EXPECT_EQ(copy->GetBiped().currentAnim, set_.Find("waver"));
    EXPECT_TRUE(copy->GetBiped().GetSlot(0)->sprite.HasImage());
    EXPECT_FLOAT_EQ(copy->GetBipedOffset().y, 0.2f);
    EXPECT_FLOAT_EQ(copy->GetBipedScale(), 0.5f);
    EXPECT_TRUE(copy->GetCenterBiped());

    widget->SetBiped("");
    // This destroys the first clone, so copy must not be used from here on.
    clone.reset(widget->Clone());
    EXPECT_EQ(static_cast<UIBipedWidget*>(clone.get())->GetBiped().currentAnim, nullptr);

    ui::WidgetMaker make = ui::FindWidgetMaker("Biped");
    ASSERT_NE(make, nullptr);
    // The maker is called with no parent, and the test owns what it returns.
    std::unique_ptr<UIWidget> made(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_BIPED);
}

} // namespace
