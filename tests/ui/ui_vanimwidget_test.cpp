// Vertex-animation widget: .ui keys and their saved form, the random choice per mouse state,
// looping and one-shot play, failed names, drawing at the anchor with children over it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "support/test_support.h"
#include "ui/ui_vanimwidget.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using ui::UIVAnimWidget;
using ui::UIWidget;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Animations of two frames of half a second each (1 s): one 10 x 10 pixel triangle at (0, 0).
bones::VAnimFile* VAnimWidgetPack(const std::vector<std::string>& names)
{
    // The animations are built in one file object, written to bytes and read back into a second
    // one, so the tests play data that has been through both Write and LoadFromMemory.
    bones::VAnimFile built;
    for (const std::string& name : names) {
        auto* data = new bones::VAnimData();
        data->name = num::HashedName(name);
        data->frameTime = 0.5f;
        bones::VAnimObject object;
        object.name = num::HashedName("part");
        object.indexCount = 3;
        object.vertexCount = 3;
        object.frameCount = 2;
        object.indices = {0, 1, 2};
        bones::VAnimFrame frame;
        frame.texture = "w.png";
        // Stored coordinates are ten to the pixel: the 100 here is the 10 pixel edge that the
        // drawing test measures between vertex 0 and vertex 1.
        frame.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
        // Both frames hold the same triangle, so the place where it is drawn does not depend on
        // how far the animation has played.
        object.frames = {frame, frame};
        data->objects.push_back(object);
        data->frameCount = 2;
        built.AddAnimation(data);
    }
    std::vector<uint8_t> bytes;
    built.Write(bytes);
    auto* file = new bones::VAnimFile();
    file->LoadFromMemory(bytes.data(), bytes.size(), "memory.p2k");
    return file;
}

// Each test gets its own cache with five one-second animations, installed as the shared one for
// the length of the test. Any name outside that pack, such as "ghost", fails to load.
class VAnimWidgetTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The frames in the pack and the child sprite in the drawing test both use this texture.
        graphics_->Add("w.png", 16, 16);
        cache_.AddFile(VAnimWidgetPack({"a", "b", "c", "over", "click"}));
        bones::VAnimCache::Install(&cache_);
        // A fixed seed gives the same random choices in each run; the looping test needs this to
        // be sure of meeting all three names within its 60 steps.
        num::SeedRand15(1);
    }
    void TearDown() override
    {
        // The installed pointer leads to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed. The widgets are locals of the test bodies and are
        // already gone by now.
        bones::VAnimCache::Install(nullptr);
        WidgetEnv::TearDown();
    }
    // The widget has no parent and spans 0.25 to 0.75 of the screen on both axes, which the
    // expected anchors in the drawing test are worked out from. An empty string leaves that mouse
    // state without a list. Nothing is chosen here: the first Update picks an animation and also
    // plays its own time step.
    static std::unique_ptr<UIVAnimWidget> MakeVAnim(const std::string& off, const std::string& over = "",
                                                    const std::string& click = "")
    {
        auto widget = std::make_unique<UIVAnimWidget>(nullptr, "anim");
        widget->Create("anim", {0.25f, 0.25f}, {0.5f, 0.5f});
        widget->SetStateList(0, off);
        widget->SetStateList(1, over);
        widget->SetStateList(2, click);
        return widget;
    }

    bones::VAnimCache cache_{bones::VAnimCache::NoPack{}};
};

TEST_F(VAnimWidgetTest, KeysLoadAndSave)
{
    struct Case {
        const char* keys;
        int32_t renderType;
        bool looping;
        float videoScale;
        size_t offCount;
    };
    // The first row shows that comma and bar both separate names, giving three. The second shows
    // that the render type word is matched by case: "renderatpos" is unknown and falls back to the
    // centre. In the third, Looping = 0 counts as false, although Lua itself treats 0 as true. In
    // the last, values of the wrong type leave the defaults of centre and 1.0.
    const Case cases[] = {
        {R"(VAnimMouseOff = "a, b|c", RenderType = "RenderAtPos")", UIVAnimWidget::kRenderAtPos, true, 1.0f, 3},
        {R"(RenderType = "renderatpos", Looping = false)", UIVAnimWidget::kRenderAtCenter, false, 1.0f, 0},
        {R"(RenderType = "RenderAtCenter", Looping = 0, VideoScale = 2)", UIVAnimWidget::kRenderAtCenter, false, 2.0f, 0},
        {R"(RenderType = 5, VideoScale = "x")", UIVAnimWidget::kRenderAtCenter, true, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The keys of the row are set into a table W beside a name and a size, so each row loads
        // as a complete widget description.
        LuaChunk chunk(std::string("W = { Name = \"anim\", Size = {0.5, 0.5}, ") + c.keys + " }");
        ASSERT_TRUE(chunk.Ok());
        UIVAnimWidget widget(nullptr, "anim");
        EXPECT_TRUE(widget.Load(chunk.W()));
        EXPECT_EQ(widget.GetRenderType(), c.renderType);
        EXPECT_EQ(widget.IsLooping(), c.looping);
        EXPECT_FLOAT_EQ(widget.GetVideoScale(), c.videoScale);
        EXPECT_EQ(widget.GetStateList(0).size(), c.offCount);
        // Load only marks that a choice is due; the animation is picked in a later Update.
        EXPECT_TRUE(widget.IsRestartPending());
    }

    // Loaded without "RenderType": saved as "RenderAtCenter"; defaults are left out.
    LuaChunk plain("W = { Name = \"anim\", VAnimMouseOver = \"over|a\" }");
    UIVAnimWidget widget(nullptr, "anim");
    ASSERT_TRUE(widget.Load(plain.W()));
    const std::string text = SaveText(widget);
    EXPECT_NE(text.find("RenderType = \"RenderAtCenter\""), std::string::npos) << text;
    // The list was read with a bar but is written with a comma and a space, so the saved text has
    // one form whichever separator was used.
    EXPECT_NE(text.find("VAnimMouseOver = \"over, a\""), std::string::npos) << text;
    EXPECT_EQ(text.find("VAnimMouseOff"), std::string::npos) << text;
    EXPECT_EQ(text.find("Looping"), std::string::npos) << text;
    EXPECT_EQ(text.find("VideoScale"), std::string::npos) << text;

    // All three settings are moved off their defaults, since a default is left out of the text and
    // would prove nothing about the round trip.
    widget.SetLooping(false);
    widget.SetVideoScale(0.5f);
    widget.SetRenderType(UIVAnimWidget::kRenderAtPos);
    LuaChunk saved(SaveText(widget));
    ASSERT_TRUE(saved.Ok());
    UIVAnimWidget copy(nullptr, "copy");
    ASSERT_TRUE(copy.Load(saved.W()));
    EXPECT_FALSE(copy.IsLooping());
    EXPECT_FLOAT_EQ(copy.GetVideoScale(), 0.5f);
    EXPECT_EQ(copy.GetRenderType(), UIVAnimWidget::kRenderAtPos);
    EXPECT_EQ(copy.GetStateList(1).Join(), "over, a");
    // A state counts as having an image when its list has names: "over, a" was loaded for state 1
    // and nothing for state 0.
    EXPECT_TRUE(copy.HasStateImage(1));
    EXPECT_FALSE(copy.HasStateImage(0));
}

TEST_F(VAnimWidgetTest, FactoryMakesTheWidgetForItsTypeWord)
{
    ui::WidgetMaker maker = ui::FindWidgetMaker("VAnim");
    ASSERT_NE(maker, nullptr);
    // The maker returns a plain pointer that the caller owns, hence the unique_ptr around it.
    std::unique_ptr<UIWidget> widget(maker(nullptr));
    EXPECT_NE(dynamic_cast<UIVAnimWidget*>(widget.get()), nullptr);
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_VANIM);
}

TEST_F(VAnimWidgetTest, LoopingChoosesAgainFromTheWholeListAtEachEnd)
{
    auto widget = MakeVAnim("a, b|c");
    EventLog log;
    widget->SetEvent(UIWidget::EVENT_CLIP_ENDED, &log, &EventLog::Record);
    std::set<std::string> chosen;
    // Sixty steps of 0.5 s are 30 s of play, enough for many choices among the three names.
    for (int step = 0; step < 60; ++step) {
        EXPECT_TRUE(widget->Update(0.5f));
        chosen.insert(widget->GetInstance().animationName);
    }
    EXPECT_EQ(chosen, (std::set<std::string>{"a", "b", "c"}));
    // Each animation lasts two steps of 0.5 s, and the next one starts on the following update.
    EXPECT_GE(log.events.size(), 19u);
    for (int32_t event : log.events) EXPECT_EQ(event, UIWidget::EVENT_CLIP_ENDED);
    // The instance itself never loops: the widget chooses again.
    EXPECT_FALSE(widget->GetInstance().loop);
}

TEST_F(VAnimWidgetTest, WithoutLoopingTheAnimationPlaysOnceAndStays)
{
    auto widget = MakeVAnim("a");
    widget->SetLooping(false);
    EventLog log;
    widget->SetEvent(UIWidget::EVENT_CLIP_ENDED, &log, &EventLog::Record);
    // Ten steps of 0.3 s add up to 3 s for a 1 s animation. The end is passed on the fourth step,
    // at 1.2 s, and the six updates after it must not report it again.
    for (int step = 0; step < 10; ++step) widget->Update(0.3f);
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(widget->GetInstance().animationName, "a");
    // Time is held at the length of the animation, 1.0 and not 1.2, and the frame index stays on
    // the last frame, 1, so it never runs past the two frames.
    EXPECT_FLOAT_EQ(widget->GetInstance().time, 1.0f);
    EXPECT_EQ(widget->GetInstance().GetFrameIndex(), 1);
}

TEST_F(VAnimWidgetTest, MissingAnimationIsLoggedOnceAndNotAskedForAgain)
{
    // The capture has to be in place before the first Update, because that is where the load fails
    // and the line is logged.
    testsupport::ScopedLogCapture capture;
    auto widget = MakeVAnim("ghost");
    widget->Update(0.1f);
    widget->StartVAnim("ghost");
    // Failed names are compared without regard to case. The log search below looks for the
    // lower-case spelling, so it is the single entry in the failed list that shows "GHOST" was
    // recognised as the same name.
    widget->StartVAnim("GHOST");
    const std::string& text = testsupport::LogCapture::Text();
    const std::string line = "Cannot load animation ghost";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::string::npos);
    EXPECT_EQ(widget->GetFailedNames(), (std::vector<std::string>{"ghost"}));
    EXPECT_FALSE(widget->GetInstance().HasAnimation());
    // Having nothing to play does not make Update return false; that result is kept for hidden or
    // inactive widgets.
    EXPECT_TRUE(widget->Update(0.1f));
}

TEST_F(VAnimWidgetTest, MouseStatesSwitchListsOnlyWhenTheyShould)
{
    // An empty over list keeps the off animation; leaving does not restart it.
    {
        auto widget = MakeVAnim("a");
        widget->Update(0.1f);
        const float time = widget->GetInstance().time;
        widget->SetMouseStateRaw(UIWidget::kStateOver);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "a");
        EXPECT_GT(widget->GetInstance().time, time);
        widget->SetMouseStateRaw(UIWidget::kStateOff);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "a");
        // Three updates of 0.1 s make 0.3 s, which holds only if neither entering nor leaving
        // restarted the animation.
        EXPECT_NEAR(widget->GetInstance().time, 0.3f, 1e-5f);
    }
    // An over list takes over; a click animation plays on after the release until it ends.
    {
        auto widget = MakeVAnim("a", "over", "click");
        widget->Update(0.1f);
        widget->SetMouseStateRaw(UIWidget::kStateOver);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "over");
        EXPECT_EQ(widget->GetLastState(), UIWidget::kStateOver);
        widget->SetMouseStateRaw(UIWidget::kStateClick);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "click");
        // The button is released after 0.1 s of "click", so the mouse state already asks for the
        // over list while the click animation still has most of its second left.
        widget->SetMouseStateRaw(UIWidget::kStateOver);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "click");
        // The click animation stands at 0.2 s, so one more second takes it past its end. The
        // update after that is the one that goes back to the list of the current state.
        widget->Update(1.0f);  // ends
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "over");
    }
    // A state outside the three lists plays the off list.
    {
        auto widget = MakeVAnim("b");
        widget->SetMouseStateRaw(UIWidget::kStateDisabled);
        widget->Update(0.1f);
        EXPECT_EQ(widget->GetInstance().animationName, "b");
    }
}

TEST_F(VAnimWidgetTest, HiddenWidgetsNeitherChooseNorPlay)
{
    auto widget = MakeVAnim("a");
    // Hidden before the first Update, so no choice has been made yet. The pending restart must
    // survive the refused update, or the widget would stay empty once shown.
    widget->SetVisible(false);
    EXPECT_FALSE(widget->Update(0.1f));
    EXPECT_FALSE(widget->GetInstance().HasAnimation());
    EXPECT_TRUE(widget->IsRestartPending());
    widget->SetVisible(true);
    EXPECT_TRUE(widget->Update(0.1f));
    EXPECT_EQ(widget->GetInstance().animationName, "a");
    // An inactive widget keeps its animation but its time stands still.
    widget->SetActive(false);
    const float time = widget->GetInstance().time;
    EXPECT_FALSE(widget->Update(0.1f));
    EXPECT_FLOAT_EQ(widget->GetInstance().time, time);
}

TEST_F(VAnimWidgetTest, DrawsAtTheAnchorWithChildrenOnTop)
{
    // In centre mode the anchor is 0.25 + 0.5 / 2 = 0.5 of the screen, which is 512 and 256
    // pixels; in position mode it is 0.25, which is 256 and 128. The first vertex lies at (0, 0)
    // of the animation, so a scale of 2 leaves it on the anchor.
    struct Case {
        int32_t renderType;
        float videoScale;
        float x, y;  // the first vertex, pixels
    };
    // Widget at (0.25, 0.25), 0.5 x 0.5 of a 1024 x 512 screen; the triangle is not flipped.
    const Case cases[] = {
        {UIVAnimWidget::kRenderAtCenter, 1.0f, 512.0f, 256.0f},
        {UIVAnimWidget::kRenderAtPos, 1.0f, 256.0f, 128.0f},
        {UIVAnimWidget::kRenderAtCenter, 2.0f, 512.0f, 256.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderType * 10 + c.videoScale);
        auto widget = MakeVAnim("a");
        widget->SetRenderType(c.renderType);
        widget->SetVideoScale(c.videoScale);
        UIWidget* child = AddChild(*widget, "child", {0.0f, 0.0f}, {0.1f, 0.1f});
        ASSERT_NE(child, nullptr);
        child->GetSprite(0).Setup("w.png");
        widget->Update(0.1f);
        // Only the calls of the Render below are to be examined, as both the vertices and the call
        // order are read from this record.
        graphics_->ClearCalls();
        EXPECT_TRUE(widget->Render(false));
        const std::vector<std::string> names = graphics_->GetCallNames();
        const auto animation = graphics_->FindLast("DrawIndexVertex2D");
        ASSERT_NE(animation, nullptr);
        EXPECT_NEAR(animation->vertices[0].x, c.x, 0.01f);
        EXPECT_NEAR(animation->vertices[0].y, c.y, 0.01f);
        // x is mirrored and scaled about the anchor.
        EXPECT_NEAR(animation->vertices[1].x, c.x - 10.0f * c.videoScale, 0.01f);
        // The child is drawn again after the animation.
        size_t lastAnimation = 0, lastOther = 0;
        // Each index ends up at the last call of its kind. Without any DrawVertex2D call lastOther
        // stays 0, and the check below fails as it should.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == "DrawIndexVertex2D") lastAnimation = i;
            if (names[i] == "DrawVertex2D") lastOther = i;
        }
        EXPECT_GT(lastOther, lastAnimation);
    }
}

TEST_F(VAnimWidgetTest, DeviceReleaseRestartsOrDropsTheAnimation)
{
    auto widget = MakeVAnim("a");
    widget->Update(0.2f);
    widget->Update(0.2f);
    const float time = widget->GetInstance().time;
    // While the widget is visible the animation comes back by the same name and at the same time,
    // 0.4 s here, and does not begin again.
    widget->OnReloadResources();
    EXPECT_EQ(widget->GetInstance().animationName, "a");
    EXPECT_FLOAT_EQ(widget->GetInstance().time, time);
    EXPECT_TRUE(widget->GetInstance().HasAnimation());
    // A hidden widget has nothing to show, so the same call just drops its animation.
    widget->SetVisible(false);
    widget->OnReloadResources();
    EXPECT_FALSE(widget->GetInstance().HasAnimation());
}

TEST_F(VAnimWidgetTest, CloneCopiesTheSettingsButNotThePlayingAnimation)
{
    auto widget = MakeVAnim("a", "over");
    widget->SetRenderType(UIVAnimWidget::kRenderAtPos);
    widget->SetLooping(false);
    widget->SetVideoScale(3.0f);
    // This start fails and puts "ghost" on the failed list, which the clone must take over with
    // the settings so that it knows the name too.
    widget->StartVAnim("ghost");
    widget->Update(0.1f);
    std::unique_ptr<UIWidget> clone(widget->Clone());
    auto* copy = dynamic_cast<UIVAnimWidget*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRenderType(), UIVAnimWidget::kRenderAtPos);
    EXPECT_FALSE(copy->IsLooping());
    EXPECT_FLOAT_EQ(copy->GetVideoScale(), 3.0f);
    EXPECT_EQ(copy->GetStateList(1).Join(), "over");
    EXPECT_EQ(copy->GetFailedNames(), (std::vector<std::string>{"ghost"}));
    EXPECT_FALSE(copy->GetInstance().HasAnimation());
}

} // namespace
