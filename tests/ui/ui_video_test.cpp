// Video widget: a video per mouse state borrowed from the entry cache, the end of a clip, the
// animation set with its pause, names that failed, the device release and the placement modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cutscene/vfx_entry_cache.h"
#include "cutscene/video.h"
#include "ui/ui_video.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIVideoWidget;
using ui::UIWidget;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Ten frames of 0.125 s (exact in floats); it records how it is placed and drawn.
class VideoWidgetClip : public cutscene::Video {
public:
    explicit VideoWidgetClip(const std::string& file)
    {
        name_ = file;
        length_ = 10;
        frameLength_ = 0.125f;
    }
    // Time runs on past the end when the clip does not loop, and a looping clip goes back to
    // exactly 0, dropping any excess.
    void Tick(float dt, bool) override
    {
        ++ticks;
        time_ += dt;
        if (looping_ && time_ >= GetDuration()) time_ = 0.0f;
    }
    void Render(const Vec2& offset, float scale) override
    {
        // The offset and scale come with the call, while placement and zoom were set on the clip
        // earlier; keeping all four together shows what was in force at this draw.
        draws.push_back({offset, scale, placementOffset_, zoom_});
    }
    void SetTime(float t) override { time_ = t; }
    struct Draw {
        Vec2 offset;
        float scale;
        Vec2 placement;
        float zoom;
    };
    std::vector<Draw> draws;
    int ticks = 0;
};

// Stands in for the entry cache and keeps a record of requests and returns. Each successful
// request makes a new clip, so comparing pointers tells whether a widget holds a fresh video or
// the old one.
class VideoWidgetCache : public cutscene::VFXEntryCache {
public:
    cutscene::VFXEntry* GetEntry(const std::string& kind, const std::string& name) override
    {
        // Recorded before the name is examined, so failed requests count too.
        asked.push_back(kind + ":" + name);
        if (name.find("missing") != std::string::npos) return nullptr;
        clips.push_back(std::make_unique<VideoWidgetClip>(PathFor(name)));
        return clips.back().get();
    }
    // The clip is only noted, not destroyed; clips stays the owner, and tests can still compare a
    // pointer after the widget has given it back.
    void ReleaseEntry(cutscene::VFXEntry* entry) override { released.push_back(entry); }

    std::vector<std::unique_ptr<VideoWidgetClip>> clips;
    std::vector<std::string> asked;
    std::vector<cutscene::VFXEntry*> released;
};

class VideoWidgetTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        cutscene::VFXEntryCache::Install(&cache_);
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        // The environment goes first, while the cache is still installed, so that widgets left
        // under the panel can still reach it as they are torn down.
        WidgetEnv::TearDown();
        cutscene::VFXEntryCache::Install(nullptr);
    }

    // Loads a widget from a Lua table and hangs it under the parent, by default the panel. Its box
    // runs from (0.1, 0.2) to (0.5, 0.4) with the centre at (0.3, 0.3), the numbers behind the
    // expected values in PlacementModes.
    UIVideoWidget* Make(const std::string& body, UIWidget* parent = nullptr)
    {
        if (!parent) parent = panel_;
        LuaChunk chunk("W = { Name = \"v\", Pos = {0.1, 0.2}, Size = {0.4, 0.2}, " + body + " }");
        EXPECT_TRUE(chunk.Ok());
        auto* widget = new UIVideoWidget(parent, "v");
        // The events are connected before Load because Load already starts the video; connected
        // later, the start event would be missed.
        widget->SetEvent(UIWidget::EVENT_CLIP_STARTED, &log_, &EventLog::Record);
        widget->SetEvent(UIWidget::EVENT_CLIP_ENDED, &log_, &EventLog::Record);
        EXPECT_TRUE(widget->Load(chunk.W()));
        EXPECT_TRUE(parent->AddChild(widget));
        return widget;
    }
    VideoWidgetClip* Clip(const UIVideoWidget& widget) const { return dynamic_cast<VideoWidgetClip*>(widget.GetVideo()); }
    int Count(int32_t event) const { return static_cast<int>(std::count(log_.events.begin(), log_.events.end(), event)); }

    VideoWidgetCache cache_;
    UIWidget* panel_ = nullptr;
    EventLog log_;
};

TEST_F(VideoWidgetTest, OneVideoForAllStatesNeverReloadsOnHover)
{
    UIVideoWidget* widget = Make(R"(Video = "intro")");
    ASSERT_NE(widget->GetVideo(), nullptr);
    EXPECT_EQ(cache_.asked, std::vector<std::string>{"video:intro"});
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_STARTED), 1);
    // Over, click, off and over again: the states without a video of their own use the off video,
    // so the name never changes and no request is made.
    for (int32_t state : {1, 2, 0, 1}) {
        widget->SetMouseState(state);
        widget->Update(0.01f);
    }
    EXPECT_EQ(cache_.asked.size(), 1u);
    // A name with its folder and extension is the same video.
    widget->SetVideo("cutscenes/intro.lua");
    // Counted after SetVideo, so what is checked is that later updates do not take the longer name
    // for a different video.
    const size_t asked = cache_.asked.size();
    widget->Update(0.01f);
    widget->Update(0.01f);
    EXPECT_EQ(cache_.asked.size(), asked);
}

TEST_F(VideoWidgetTest, PlaysOnlyWhileEveryAncestorIsActiveAndVisible)
{
    auto* box = new UIWidget(panel_, "box");
    box->Create("box", {0.0f, 0.0f}, {1.0f, 1.0f});
    ASSERT_TRUE(panel_->AddChild(box));
    UIVideoWidget* widget = Make(R"(Video = "intro")", box);
    VideoWidgetClip* clip = Clip(*widget);
    ASSERT_NE(clip, nullptr);
    // One tick first, to show that the clip plays while nothing above it is switched off.
    widget->Update(0.01f);
    ASSERT_EQ(clip->ticks, 1);
    // The panel above the parent, inactive or hidden, stops the clip as the parent would.
    for (UIWidget* ancestor : {panel_, box}) {
        for (bool hide : {false, true}) {
            SCOPED_TRACE(testing::Message() << ancestor->GetName() << (hide ? " hidden" : " inactive"));
            if (hide) ancestor->SetVisible(false);
            else ancestor->SetActive(false);
            const int before = clip->ticks;
            widget->Update(0.01f);
            EXPECT_EQ(clip->ticks, before);
            // Both flags are put back whichever was changed, and a single update must then give
            // exactly one tick more.
            ancestor->SetVisible(true);
            ancestor->SetActive(true);
            widget->Update(0.01f);
            EXPECT_EQ(clip->ticks, before + 1);
        }
    }
}

TEST_F(VideoWidgetTest, AHoverVideoAndBack)
{
    UIVideoWidget* widget = Make(R"(Video = "idle", VideoMouseOver = "wave")");
    VideoWidgetClip* idle = Clip(*widget);
    ASSERT_NE(idle, nullptr);
    widget->SetMouseState(1);
    widget->Update(0.01f);
    EXPECT_EQ(cache_.asked.back(), "video:wave");
    EXPECT_EQ(cache_.released.back(), idle);
    // The click state defaults to the off video.
    widget->SetMouseState(0);
    widget->Update(0.01f);
    EXPECT_EQ(cache_.asked.back(), "video:idle");
    // Idle, wave and idle again: a replaced video goes back to the cache and is asked for anew on
    // return.
    EXPECT_EQ(cache_.asked.size(), 3u);
}

TEST_F(VideoWidgetTest, ClipEndedFiresOnceAndNeverWhenLooping)
{
    for (bool looping : {false, true}) {
        log_.events.clear();
        UIVideoWidget* widget = Make(std::string("Video = \"intro\", Looping = ") + (looping ? "true" : "false"));
        // Thirty steps of 0.125 s are 3.75 s, three lengths of the 1.25 s clip. Without looping
        // the end comes at the tenth step and the other twenty stay silent; with looping the clip
        // wraps by itself.
        for (int i = 0; i < 30; ++i) widget->Update(0.125f);
        EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), looping ? 0 : 1) << looping;
        panel_->RemoveChild(widget, true, true);
    }
}

TEST_F(VideoWidgetTest, AnAnimationSetPausesThenPlaysARandomEntry)
{
    for (float delay : {2.0f, 0.0f}) {
        std::srand(7);
        cache_.asked.clear();
        // The number 5 in the set is passed over, as only strings are taken. Looping is not given
        // in the keys, yet the widget does not loop once it has a set, since the clip has to end
        // for the next entry to follow.
        UIVideoWidget* widget = Make("Video = \"first\", AnimSet = { \"a\", 5, \"b\" }, SetDelay = " + std::to_string(delay));
        EXPECT_FALSE(widget->IsLooping());
        ASSERT_EQ(widget->GetAnimSet(), (std::vector<std::string>{"a", "b"}));
        // Ten frames of video, then the pause, ticked by one frame at a time.
        int ticks = 0;
        // Runs until the second request, the first being "first" during loading. The limit of 100
        // ends the loop if that request never comes.
        while (cache_.asked.size() == 1 && ticks < 100) {
            widget->Update(0.125f);
            ++ticks;
        }
        ASSERT_EQ(cache_.asked.size(), 2u);
        // Seeding with the same value repeats the draw the widget made, so this holds only while
        // its choice uses the first std::rand() after the seed.
        std::srand(7);
        const std::string expected = std::rand() % 2 == 0 ? "video:a" : "video:b";
        EXPECT_EQ(cache_.asked[1], expected);
        // A pause of 2 s takes 2 x 8 = 16 steps, so the request comes at step 26; with no pause it
        // comes at step 10, together with the end of the clip.
        EXPECT_EQ(ticks, 10 + static_cast<int>(delay * 8.0f)) << delay;
        EXPECT_FALSE(widget->GetVideo()->IsLooping());
        panel_->RemoveChild(widget, true, true);
    }
}

TEST_F(VideoWidgetTest, ANameThatFailedIsNotAskedAgainUntilItChanges)
{
    UIVideoWidget* widget = Make(R"(Video = "missing")");
    EXPECT_EQ(widget->GetVideo(), nullptr);
    EXPECT_TRUE(widget->HasLoadFailed(0));
    for (int i = 0; i < 5; ++i) widget->Update(0.125f);
    // Neither the updates nor this explicit load may ask for the failed name again.
    widget->LoadImages(true);
    EXPECT_EQ(cache_.asked.size(), 1u);
    // A new name clears the failure and loads within the call, with no Update needed.
    widget->SetVideo("intro");
    EXPECT_FALSE(widget->HasLoadFailed(0));
    EXPECT_NE(widget->GetVideo(), nullptr);
}

TEST_F(VideoWidgetTest, TheDeviceReleaseResumesAtTheFrame)
{
    UIVideoWidget* widget = Make(R"(Video = "intro")");
    widget->Update(0.3f);
    VideoWidgetClip* before = Clip(*widget);
    widget->OnReloadResources();
    VideoWidgetClip* after = Clip(*widget);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(cache_.released.back(), before);
    // The old clip stood at 0.3 s, between frame 2 at 0.25 s and frame 3 at 0.375 s; the new one
    // is set to the start of frame 3.
    EXPECT_FLOAT_EQ(after->GetTime(), 0.375f);
    // Hidden, it just gives the video back.
    widget->SetVisible(false);
    widget->OnReloadResources();
    EXPECT_EQ(widget->GetVideo(), nullptr);
    EXPECT_EQ(cache_.released.back(), after);
}

TEST_F(VideoWidgetTest, PlacementModes)
{
    // Expected values follow from the box at (0.1, 0.2) with its centre at (0.3, 0.3). RenderAtPos
    // gives minus the position; the reference point gives (0.3, 0.3) - (0.1, 0.2) = (0.2, 0.1);
    // the centre mode gives 0.5 - 0.3 = 0.2 on both axes. RenderUsingCenter leaves the offset at 0
    // and places the clip itself by 0.3 - 0.5 = -0.2.
    const struct {
        const char* body;
        Vec2 offset;
        float scale;
        Vec2 placement;
        float zoom;
    } cases[] = {
        {"", {0.0f, 0.0f}, 2.0f, {0.0f, 0.0f}, 1.0f},
        {"RenderAtPos = true", {-0.1f, -0.2f}, 2.0f, {0.0f, 0.0f}, 1.0f},
        {"RenderAtRefPos = true, RefPos = {0.3, 0.3}", {0.2f, 0.1f}, 2.0f, {0.0f, 0.0f}, 1.0f},
        {"RenderAtCenterPos = true", {0.2f, 0.2f}, 2.0f, {0.0f, 0.0f}, 1.0f},
        {"RenderUsingCenter = true", {0.0f, 0.0f}, 1.0f, {-0.2f, -0.2f}, 2.0f},
    };
    for (const auto& c : cases) {
        // VideoScale is 2 in each row: the first four modes pass it as the scale of the draw,
        // while RenderUsingCenter hands it to the clip as zoom and draws at scale 1.
        UIVideoWidget* widget = Make(std::string("Video = \"intro\", VideoScale = 2, ") + c.body);
        VideoWidgetClip* clip = Clip(*widget);
        ASSERT_NE(clip, nullptr);
        widget->RenderAt(Vec2(0.0f, 0.0f), 1.0f, true);
        ASSERT_FALSE(clip->draws.empty()) << c.body;
        const VideoWidgetClip::Draw& draw = clip->draws.back();
        EXPECT_NEAR(draw.offset.x, c.offset.x, 1e-5f) << c.body;
        EXPECT_NEAR(draw.offset.y, c.offset.y, 1e-5f) << c.body;
        EXPECT_FLOAT_EQ(draw.scale, c.scale) << c.body;
        EXPECT_NEAR(draw.placement.x, c.placement.x, 1e-5f) << c.body;
        EXPECT_NEAR(draw.placement.y, c.placement.y, 1e-5f) << c.body;
        EXPECT_FLOAT_EQ(draw.zoom, c.zoom) << c.body;
        panel_->RemoveChild(widget, true, true);
    }
}

TEST_F(VideoWidgetTest, KeysSaveAndTheFactoryKnowsTheWord)
{
    // The backslash reaches Lua unchanged in the raw string, so the second name is b"q. Saving has
    // to escape the quote again, or the saved text would not load.
    UIVideoWidget* widget = Make(R"(Video = "intro", VideoMouseOver = "wave", Looping = false, SetDelay = 1.5,
        AnimSet = { "a", "b\"q" }, RenderAtRefPos = true, RefPos = { 0.25, 0.5 })");
    LuaChunk saved(SaveText(*widget));
    ASSERT_TRUE(saved.Ok()) << SaveText(*widget);
    // It names the panel as parent but is never added to it, so the test deletes it itself.
    auto* again = new UIVideoWidget(panel_, "again");
    ASSERT_TRUE(again->Load(saved.W()));
    EXPECT_EQ(again->GetVideoName(1), "wave");
    EXPECT_EQ(again->GetAnimSet(), (std::vector<std::string>{"a", "b\"q"}));
    EXPECT_FLOAT_EQ(again->GetDelay().duration, 1.5f);
    delete again;
    UIWidget* made = ui::FindWidgetMaker("Video")(nullptr);
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_VIDEO);
    delete made;
}

} // namespace
