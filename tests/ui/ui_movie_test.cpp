// Movie and stream widgets: fitting frames into the widget, playback and its events, the
// stream list in order and shuffled, visibility, .ui keys and drawing through the recording
// Graphics, with a pretend video device whose clips the tests end at will.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/fake_video_clip.h"
#include "graphics/theora_stream.h"
#include "graphics/video_kit.h"
#include "ui/ui_movie.h"
#include "ui/ui_stream.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIMovieWidget;
using ui::UIStreamWidget;
using ui::UIWidget;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using MovieTestClip = FakeVideoClip;

// Defaults describe a 640 by 480 picture that fills its texture. Brace lists set the members in
// order, so {1280, 720, 0.625f} narrows only uMax.
struct MovieClipShape {
    uint32_t width = 640, height = 480;
    float uMax = 1.0f, vMax = 1.0f;
    bool noClip = false;  // a device stream for a name without a file
};

class MovieTestStream;
// Set only while a MovieTest fixture is up. Streams reach the fixture's list through it because
// the widgets, not the tests, ask for them to be created.
std::vector<MovieTestStream*>* g_movieLiveStreams = nullptr;

// A stream without decoding or textures: texture calls succeed or do nothing, and a test decides
// through clip.done and frameReady what the widget gets to see.
class MovieTestStream : public TheoraStream {
public:
    MovieTestStream(const std::string& name, const MovieClipShape& shape)
    {
        // The name is what Live() searches by, so it is set before the stream enters the list.
        SetName(name);
        if (!shape.noClip) {
            clip.width = shape.width;
            clip.height = shape.height;
            // The base gets the address of a member of this same object, which the destructor has
            // to take back.
            SetClip(&clip);
        }
        // Set even without a clip, so a noClip stream still reports a picture size and differs
        // from a good one only by its missing clip.
        width_ = shape.width;
        height_ = shape.height;
        uMax_ = shape.uMax;
        vMax_ = shape.vMax;
        if (g_movieLiveStreams) g_movieLiveStreams->push_back(this);
    }
    ~MovieTestStream() override
    {
        // Members die before the base destructor runs, so without this the base would be left
        // holding a pointer to a destroyed clip.
        SetClip(nullptr);
        // Keeps the list free of dangling pointers, which lets tests read an empty list as proof
        // that the widget destroyed its stream.
        if (g_movieLiveStreams) std::erase(*g_movieLiveStreams, this);
    }
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
    bool IsFrameReady() const override { return frameReady; }

    MovieTestClip clip;
    bool frameReady = true;
};

// Makes pretend streams by name: a name containing "missing" yields null, a name listed in shapes
// gets that shape, and any other gets the default one.
class MovieTestGraphics : public SpriteTestGraphics {
public:
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        // Recorded before the failure check, so requests that yield no stream are counted too.
        requested.push_back(fileName);
        if (fileName.find("missing") != std::string::npos) return nullptr;
        auto it = shapes.find(fileName);
        return new MovieTestStream(fileName, it == shapes.end() ? MovieClipShape{} : it->second);
    }
    // Read when a stream is created and copied into it; a later change affects only streams made
    // afterwards.
    std::map<std::string, MovieClipShape> shapes;
    std::vector<std::string> requested;
};

class MovieTest : public widgetenv::WidgetEnv {
protected:
    // The base fixture has to come first, since its device is the one replaced here. Both graphics
    // pointers and the image cache pool must then be set for the new device, and the stream list
    // must be connected before a widget can open a clip.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The same fixture, with a device that makes pretend video streams.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<MovieTestGraphics>());
        video_ = static_cast<MovieTestGraphics*>(Graphics::GetInstance());
        // The base fixture's pointer would otherwise still refer to the destroyed device.
        graphics_ = video_;
        graphics_->SetImageCachePool(std::make_unique<widgetenv::FakeTargetPool>());
        g_movieLiveStreams = &live_;
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        WidgetEnv::TearDown();
        // Cleared only after the base has torn down, so streams destroyed during that step can
        // still take themselves off the list.
        g_movieLiveStreams = nullptr;
    }

    // Builds a widget under the panel and records its start and end events. The handlers are
    // connected before the caller opens or updates anything, so the first start is logged as well.
    // The returned pointer is for use only; tests remove the widget through the panel.
    template <typename Widget>
    Widget* Add(const std::string& name, const Vec2& position, const Vec2& size)
    {
        auto* widget = new Widget(panel_, name);
        widget->Create(name, position, size);
        EXPECT_TRUE(panel_->AddChild(widget));
        widget->SetEvent(UIWidget::EVENT_CLIP_STARTED, &log_, &EventLog::Record);
        widget->SetEvent(UIWidget::EVENT_CLIP_ENDED, &log_, &EventLog::Record);
        return widget;
    }

    // Returns the oldest living stream of that name, or null, which also tells that the stream was
    // never made or is already destroyed.
    MovieTestStream* Live(const std::string& name) const
    {
        for (MovieTestStream* s : live_) {
            if (s->GetName() == name) return s;
        }
        return nullptr;
    }
    int Count(int32_t event) const { return static_cast<int>(std::count(log_.events.begin(), log_.events.end(), event)); }

    MovieTestGraphics* video_ = nullptr;
    UIWidget* panel_ = nullptr;
    // Not owned, in order of creation. With one stream widget playing, front() is its current
    // stream.
    std::vector<MovieTestStream*> live_;
    EventLog log_;
};

// ---- Fitting ----------------------------------------------------------------------------------

struct FitCase {
    const char* what;
    uint32_t screenW, screenH;
    MovieClipShape clip;
    Vec2 widget;
    // u0 and u1 bound the part of the texture shown; offsetX and drawW are in the widget's units,
    // fractions of the screen width.
    float u0, u1, offsetX, drawW;
};

const FitCase kFitCases[] = {
    {"4:3 in a wide widget: bands", 1366, 768, {640, 480}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.0626f, 0.3748f},
    {"16:9 in a square: cropped", 1000, 1000, {1280, 720}, {0.5f, 0.5f}, 0.21875f, 0.78125f, 0.0f, 0.5f},
    {"cropped inside a padded texture", 1000, 1000, {1280, 720, 0.625f}, {0.5f, 0.5f}, 0.13672f, 0.48828f, 0.0f, 0.5f},
    {"within the tolerance: stretched", 1366, 768, {1280, 720}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.0f, 0.5f},
    {"inside the tolerance: stretched", 1000, 1000, {1049, 1000}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.0f, 0.5f},
    {"just past the tolerance: cropped", 1000, 1000, {1051, 1000}, {0.5f, 0.5f}, 0.024263f, 0.975737f, 0.0f, 0.5f},
    {"no picture: stretched", 1366, 768, {0, 0}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.0f, 0.5f},
    {"flat widget: stretched", 1366, 768, {640, 480}, {0.5f, 0.0f}, 0.0f, 1.0f, 0.0f, 0.5f},
};

TEST_F(MovieTest, MovieAndStreamFitTheFrameKeepingItsProportions)
{
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.what);
        gfx::SetScreenSize(c.screenW, c.screenH);
        // Each case reuses the name "clip", so the shape has to be replaced before either widget
        // opens it.
        video_->shapes["clip"] = c.clip;

        auto* movie = Add<UIMovieWidget>("movie", {0.1f, 0.1f}, c.widget);
        ASSERT_TRUE(movie->Open("clip"));
        EXPECT_NEAR(movie->GetUV0().x, c.u0, 1e-4f);
        EXPECT_NEAR(movie->GetUVMax().x, c.u1, 1e-4f);
        EXPECT_NEAR(movie->GetDrawOffset().x, c.offsetX, 1e-4f);
        EXPECT_NEAR(movie->GetDrawSize().x, c.drawW, 1e-4f);
        // In these cases only the horizontal axis is adjusted: bands and cropping both leave the
        // drawn height equal to the widget's, even when that is zero.
        EXPECT_FLOAT_EQ(movie->GetDrawSize().y, c.widget.y);
        EXPECT_FLOAT_EQ(movie->GetUVMax().y, c.clip.vMax);

        auto* stream = Add<UIStreamWidget>("stream", {0.1f, 0.1f}, c.widget);
        stream->AddStream("clip", nullptr);
        // A stream widget opens its entry in Update, whereas the movie above already has its clip
        // after Open.
        stream->Update(0.02f);
        ASSERT_NE(stream->GetStream(), nullptr);
        EXPECT_NEAR(stream->GetUV0().x, c.u0, 1e-4f);
        EXPECT_NEAR(stream->GetUV1().x, c.u1, 1e-4f);
        EXPECT_NEAR(stream->GetDrawOffset().x, c.offsetX, 1e-4f);
        EXPECT_NEAR(stream->GetDrawSize().x, c.drawW, 1e-4f);

        // Both widgets go before the next case, which adds new ones under the same names for
        // another screen size.
        panel_->RemoveChild(movie, true, true);
        panel_->RemoveChild(stream, true, true);
    }
}

TEST_F(MovieTest, MovieDrawsTheFittedQuadThenItsChildrenButNotItsOwnImage)
{
    gfx::SetScreenSize(1366, 768);
    auto* movie = Add<UIMovieWidget>("movie", {0.25f, 0.25f}, {0.5f, 0.5f});
    // This image must not show up in the counts below: one draw without a frame and two with one
    // leave no room for it.
    GiveImage(*movie, 0, "frame.png");
    AddChild(*movie, "label", {0.0f, 0.0f}, {0.1f, 0.1f});
    GiveImage(*movie->FindChild("label"), 0, "label.png");
    ASSERT_TRUE(movie->Open("clip"));
    MovieTestStream* clip = Live("clip");
    ASSERT_NE(clip, nullptr);

    // With no frame ready the video quad is left out, but Render still succeeds and the child is
    // still drawn.
    clip->frameReady = false;
    graphics_->ClearCalls();
    EXPECT_TRUE(movie->Render(false));
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);  // the child only

    clip->frameReady = true;
    graphics_->ClearCalls();
    EXPECT_TRUE(movie->Render(false));
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draws[0]);
    // 0.3748 wide, centred in the 0.5-wide widget: x from 0.3126 to 0.6874 of 1366 pixels.
    EXPECT_NEAR(box.x0, (0.25f + 0.0626f) * 1366.0f, 0.2f);
    EXPECT_NEAR(box.x1, (0.25f + 0.0626f + 0.3748f) * 1366.0f, 0.2f);
    // The box is 384 pixels high, from 192 to 576, and 512 wide, from 427 to 939, which is 4:3
    // again.
    EXPECT_NEAR(box.y0, 0.25f * 768.0f, 0.01f);
    EXPECT_NEAR(box.y1, 0.75f * 768.0f, 0.01f);
    EXPECT_FLOAT_EQ(box.u0, 0.0f);
    EXPECT_FLOAT_EQ(box.u1, 1.0f);
    const auto binds = graphics_->FindAll("SetTexture");
    ASSERT_FALSE(binds.empty());
    // Compared as an Image pointer, since a base part of an object may have another address than
    // the whole object.
    EXPECT_EQ(binds.front()->object, static_cast<const void*>(static_cast<Image*>(clip)));

    movie->SetVisible(false);
    graphics_->ClearCalls();
    EXPECT_FALSE(movie->Render(false));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

// ---- Movie playback -----------------------------------------------------------------------------

TEST_F(MovieTest, MovieClipThatDoesNotLoopFiresClipEndedOnceAndGoes)
{
    LuaChunk chunk(R"(W = { Name = "m", Position = {0.1, 0.1}, Size = {0.5, 0.5}, Clip = "intro", Looping = false })");
    ASSERT_TRUE(chunk.Ok());
    // Built by hand instead of with Add, because the clip has to come from Load. The handler is
    // connected afterwards, and only for the end event.
    auto* movie = new UIMovieWidget(panel_, "m");
    ASSERT_TRUE(movie->Load(chunk.W()));
    ASSERT_TRUE(panel_->AddChild(movie));
    movie->SetEvent(UIWidget::EVENT_CLIP_ENDED, &log_, &EventLog::Record);
    MovieTestStream* clip = Live("intro");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_NE(SaveText(*movie).find("Looping = 0"), std::string::npos);

    EXPECT_TRUE(movie->Update(0.02f));
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 0);
    clip->clip.done = true;
    // This update reports the end and destroys the stream, so clip is dangling from here on and
    // must not be used.
    EXPECT_TRUE(movie->Update(0.02f));
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 1);
    EXPECT_EQ(movie->GetClip(), nullptr);
    EXPECT_TRUE(live_.empty());
    EXPECT_TRUE(movie->Update(0.02f));
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 1);
    // With the clip gone, the saved text has no Clip key, although the widget was loaded with one.
    EXPECT_EQ(SaveText(*movie).find("Clip"), std::string::npos);
}

TEST_F(MovieTest, MovieLoopingClipKeepsPlayingAndSavesItsNameEscaped)
{
    auto* movie = Add<UIMovieWidget>("m", {0.1f, 0.1f}, {0.5f, 0.5f});
    // Quotes and a line break would make the saved Lua text unreadable if they were written
    // unescaped.
    const std::string name = "odd \"clip\"\nname";
    ASSERT_TRUE(movie->Open(name));
    MovieTestStream* clip = Live(name);
    ASSERT_NE(clip, nullptr);
    clip->clip.done = true;
    movie->Update(0.02f);
    // The same stream object is restarted rather than a new one opened, and a restart is not
    // reported as an end.
    EXPECT_EQ(movie->GetClip(), clip);
    EXPECT_EQ(clip->clip.restarts, 1);
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 0);

    LuaChunk saved(SaveText(*movie));
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(script::ScriptHelper::GetTableString(saved.W(), "Clip", ""), name);
    // The default of -1 tells a missing key from a saved 0 or 1.
    EXPECT_EQ(script::ScriptHelper::GetTableInt(saved.W(), "Looping", -1), 1);
}

TEST_F(MovieTest, MovieLoopingClipItsStreamGaveUpOnEndsOnce)
{
    auto* movie = Add<UIMovieWidget>("m", {0.1f, 0.1f}, {0.5f, 0.5f});
    ASSERT_TRUE(movie->Open("intro"));
    MovieTestStream* clip = Live("intro");
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsLooping());
    // Without its clip the stream reports finished for good, as it does for a clip given up on.
    clip->SetClip(nullptr);
    // The stream reports finished on each of these frames, yet the event may come only once.
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(movie->Update(0.02f));
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 1);
    EXPECT_EQ(movie->GetClip(), clip) << "a looping clip is kept";

    // Playing again and then finished for good again: told again, once.
    clip->SetClip(&clip->clip);
    // One update with the clip back lets the widget see it playing, so the next finish counts as a
    // new end.
    EXPECT_TRUE(movie->Update(0.02f));
    clip->SetClip(nullptr);
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(movie->Update(0.02f));
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 2);
}

TEST_F(MovieTest, MovieWithoutAPlayableClipHoldsNone)
{
    auto* movie = Add<UIMovieWidget>("m", {0.1f, 0.1f}, {0.5f, 0.5f});
    // Unknown to the device; a device stream without a file; no name at all.
    video_->shapes["nofile"].noClip = true;
    for (const char* name : {"missing", "nofile", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(movie->Open(name));
        EXPECT_EQ(movie->GetClip(), nullptr);
    }
    // The "nofile" stream was created and then rejected, so the widget has to destroy it rather
    // than leak it.
    EXPECT_TRUE(live_.empty());
    // Two requests for three names: the last is turned away before the device is asked.
    EXPECT_EQ(video_->requested, (std::vector<std::string>{"missing", "nofile"}));
    movie->Update(0.02f);
    EXPECT_TRUE(log_.events.empty());
}

TEST_F(MovieTest, MovieCloneAndFactoryWord)
{
    auto* movie = Add<UIMovieWidget>("m", {0.1f, 0.1f}, {0.5f, 0.5f});
    ASSERT_TRUE(movie->Open("clip"));
    std::unique_ptr<UIWidget> clone(movie->Clone());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_MOVIE);
    // A clone does not take over or reopen the clip; the one living stream still belongs to the
    // original.
    EXPECT_EQ(static_cast<UIMovieWidget*>(clone.get())->GetClip(), nullptr);
    EXPECT_EQ(live_.size(), 1u);

    ui::WidgetMaker make = ui::FindWidgetMaker("Movie");
    ASSERT_NE(make, nullptr);
    // The maker accepts a null parent, and the caller owns what it returns.
    std::unique_ptr<UIWidget> made(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_MOVIE);
    make = ui::FindWidgetMaker("stream");
    ASSERT_NE(make, nullptr);
    made.reset(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_STREAM);
}

// ---- Stream list ---------------------------------------------------------------------------------

TEST_F(MovieTest, StreamPlaysTheListInOrderAndWrapsAround)
{
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    for (const char* name : {"a", "b", "c"}) stream->AddStream(name, nullptr);
    stream->Update(0.02f);
    ASSERT_NE(stream->GetStream(), nullptr);
    // With several entries a stream must not loop, or it would not finish and the list could not
    // move on.
    EXPECT_FALSE(stream->GetStream()->IsLooping());
    EXPECT_TRUE(stream->GetStream()->IsPaused());  // until the next update plays it
    stream->Update(0.02f);
    EXPECT_FALSE(stream->GetStream()->IsPaused());
    // An update with no elapsed time pauses the stream that was playing.
    stream->Update(0.0f);
    EXPECT_TRUE(stream->GetStream()->IsPaused());

    // Each pass ends the current stream and opens the next within one update: a to b, b to c, then
    // c back to a.
    for (int i = 0; i < 3; ++i) {
        live_.front()->clip.done = true;
        stream->Update(0.02f);
    }
    EXPECT_EQ(video_->requested, (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_EQ(stream->GetCurrentIndex(), 0);
    EXPECT_EQ(live_.size(), 1u);
    // 20 is the start event and 21 the end event: one start from the first update, then an end and
    // a start for each of the three passes.
    EXPECT_EQ(log_.events, (std::vector<int32_t>{20, 21, 20, 21, 20, 21, 20}));
}

TEST_F(MovieTest, StreamWithOneEntryLoopsAndNeverAdvances)
{
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    stream->AddStream("only", nullptr);
    stream->Update(0.02f);
    MovieTestStream* only = Live("only");
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->IsLooping());
    only->clip.done = true;
    stream->Update(0.02f);
    stream->Update(0.02f);
    EXPECT_EQ(stream->GetStream(), only);
    // A single restart after two updates shows that the second did not take the clip for finished
    // again.
    EXPECT_EQ(only->clip.restarts, 1);
    EXPECT_EQ(video_->requested.size(), 1u);
    EXPECT_EQ(Count(UIWidget::EVENT_CLIP_ENDED), 0);

    // A second entry makes the playing stream stop looping.
    stream->AddStream("two", nullptr);
    EXPECT_FALSE(only->IsLooping());
    // Names are matched without regard to case. Looping is set anew as soon as the list changes,
    // with no update in between.
    stream->RemoveStream("TWO");
    EXPECT_TRUE(only->IsLooping());
}

TEST_F(MovieTest, StreamShuffledPlaysEveryEntryEachRoundAndNeverRepeatsAcrossRounds)
{
    for (unsigned seed : {1u, 2u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        // The device outlives each seed's widget, so its record has to start empty for the count
        // of twelve to hold.
        video_->requested.clear();
        auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
        stream->SetRandom(true);
        for (const char* name : {"a", "b", "c"}) stream->AddStream(name, nullptr);
        stream->Update(0.02f);
        // The first update plays one entry and these eleven ends bring eleven more: twelve plays,
        // four rounds of three.
        for (int i = 0; i < 11; ++i) {
            live_.front()->clip.done = true;
            stream->Update(0.02f);
        }
        const std::vector<std::string>& played = video_->requested;
        ASSERT_EQ(played.size(), 12u);
        for (size_t round = 0; round < 4; ++round) {
            const std::set<std::string> names(played.begin() + static_cast<long>(round * 3),
                                              played.begin() + static_cast<long>(round * 3 + 3));
            EXPECT_EQ(names.size(), 3u) << "round " << round;
        }
        // Covers the borders between rounds, such as plays 2 and 3, which the check of each round
        // on its own can't see.
        for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;
        // Destroys the last stream, so that front() finds the next seed's stream and not this one.
        panel_->RemoveChild(stream, true, true);
    }
}

TEST_F(MovieTest, StreamShuffleRefillsAfterTheListShrinks)
{
    auto stream = std::make_unique<UIStreamWidget>(nullptr, "s");
    // An empty list gives -1 rather than an index.
    EXPECT_EQ(stream->ShuffleNext(false), -1);
    for (const char* name : {"a", "b", "c", "d"}) stream->AddStream(name, nullptr);
    std::srand(3);
    std::set<int32_t> seen;
    // Four draws without keeping empty the bag, so each index comes out exactly once.
    for (int i = 0; i < 4; ++i) seen.insert(stream->ShuffleNext(false));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3}));
    // Keep leaves the pick in the bag; after the list shrinks, no index past its end comes out.
    const int32_t kept = stream->ShuffleNext(true);
    EXPECT_GE(kept, 0);
    stream->RemoveStream("d");
    stream->RemoveStream("c");
    for (int i = 0; i < 10; ++i) {
        const int32_t next = stream->ShuffleNext(false);
        EXPECT_GE(next, 0);
        EXPECT_LT(next, 2);
    }
}

TEST_F(MovieTest, StreamSwitchesOnRequestOnlyToAnotherEntryOfTheList)
{
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    for (const char* name : {"a", "b", "c"}) stream->AddStream(name, nullptr);
    stream->Update(0.02f);
    // The entry already playing, one past the end of three, and a negative index: each is ignored
    // and leaves no request behind.
    for (int32_t index : {0, 3, -1}) {
        stream->SetNextStream(index);
        EXPECT_EQ(stream->GetRequestedIndex(), -1) << index;
    }
    stream->SetNextStream(2);
    EXPECT_EQ(stream->GetRequestedIndex(), 2);
    // The request is carried out here and then cleared; "b" is passed over without being opened.
    stream->Update(0.02f);
    EXPECT_EQ(video_->requested, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(stream->GetCurrentIndex(), 2);
    EXPECT_EQ(stream->GetRequestedIndex(), -1);
    // Switching away counts as an end for "a", though its clip had not finished.
    EXPECT_EQ(log_.events, (std::vector<int32_t>{20, 21, 20}));
    EXPECT_EQ(live_.size(), 1u);
}

TEST_F(MovieTest, StreamDropsNamesThatMakeNoStream)
{
    video_->shapes["nofile"].noClip = true;
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    for (const char* name : {"a", "missing", "nofile", "c"}) stream->AddStream(name, nullptr);
    stream->Update(0.02f);
    Live("a")->clip.done = true;
    // One update drops both names that fail and goes on to "c", which thereby moves from index 3
    // to 1.
    stream->Update(0.02f);
    ASSERT_NE(Live("c"), nullptr);
    EXPECT_EQ(stream->GetStream(), Live("c"));
    ASSERT_EQ(stream->GetStreams().size(), 2u);
    EXPECT_EQ(stream->GetStreams()[1].name, "c");
    EXPECT_EQ(stream->GetCurrentIndex(), 1);

    auto* broken = Add<UIStreamWidget>("broken", {0.1f, 0.1f}, {0.5f, 0.5f});
    broken->AddStream("missing", nullptr);
    broken->AddStream("missing too", nullptr);
    // When every name fails, the search stops with an empty list and index -1 instead of going
    // round again.
    broken->Update(0.02f);
    EXPECT_TRUE(broken->GetStreams().empty());
    EXPECT_EQ(broken->GetStream(), nullptr);
    EXPECT_EQ(broken->GetCurrentIndex(), -1);
}

TEST_F(MovieTest, StreamRemovalKeepsTheCurrentEntry)
{
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    for (const char* name : {"a", "b", "A", "c"}) stream->AddStream(name, nullptr);
    // Requested before anything plays, so the first update starts with this entry instead of the
    // first.
    stream->SetNextStream(3);
    stream->Update(0.02f);
    ASSERT_EQ(stream->GetStream(), Live("c"));
    stream->RemoveStream("a");  // both spellings
    ASSERT_EQ(stream->GetStreams().size(), 2u);
    // Two entries in front of "c" went, so its index drops from 3 to 1 while the same stream plays
    // on.
    EXPECT_EQ(stream->GetCurrentIndex(), 1);
    EXPECT_EQ(stream->GetStream(), Live("c"));
    // Removing the playing entry destroys its stream.
    stream->RemoveStream("c");
    EXPECT_EQ(stream->GetStream(), nullptr);
    // Only "b" is left, so the index has to come back inside the list.
    EXPECT_EQ(stream->GetCurrentIndex(), 0);
    // Stop empties the list as well as ending playback.
    stream->Stop();
    EXPECT_TRUE(stream->GetStreams().empty());
    EXPECT_EQ(stream->GetCurrentIndex(), -1);
}

TEST_F(MovieTest, StreamLivesOnlyWhileVisibleInItsTree)
{
    auto* stream = Add<UIStreamWidget>("s", {0.1f, 0.1f}, {0.5f, 0.5f});
    for (const char* name : {"a", "b"}) stream->AddStream(name, nullptr);
    stream->SetNextStream(1);
    stream->Update(0.02f);
    ASSERT_NE(stream->GetStream(), nullptr);

    // Hiding the parent destroys the stream at once, without waiting for an update.
    panel_->SetVisible(false);
    EXPECT_EQ(stream->GetStream(), nullptr);
    EXPECT_TRUE(live_.empty());
    // Updates while hidden must not open it again.
    stream->Update(0.02f);
    EXPECT_EQ(stream->GetStream(), nullptr);
    panel_->SetVisible(true);
    stream->Update(0.02f);
    // Shown again, the widget reopens "b", the entry it was at, and not the first of the list.
    EXPECT_EQ(video_->requested, (std::vector<std::string>{"b", "b"}));

    stream->SetVisible(false);
    EXPECT_TRUE(live_.empty());
}

TEST_F(MovieTest, StreamDrawsBetweenItsImageAndItsTextAndRefitsAfterAResize)
{
    gfx::SetScreenSize(1000, 1000);
    video_->shapes["wide"] = {1280, 720};
    auto* stream = Add<UIStreamWidget>("s", {0.25f, 0.25f}, {0.5f, 0.5f});
    // Unlike the movie widget, the stream widget draws its own image, underneath the video.
    GiveImage(*stream, 0, "back.png");
    AddChild(*stream, "label", {0.0f, 0.0f}, {0.1f, 0.1f});
    GiveImage(*stream->FindChild("label"), 0, "label.png");
    stream->AddStream("wide", nullptr);
    stream->Update(0.02f);

    graphics_->ClearCalls();
    EXPECT_TRUE(stream->Render(false));
    auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 3u);  // own image, video, child
    widgetenv::QuadBox box = widgetenv::BoxOf(*draws[1]);
    // The widget is 500 by 500 pixels here, so the 16:9 frame is cropped to 0.5625 of its width
    // and fills it.
    EXPECT_NEAR(box.u0, 0.21875f, 1e-5f);
    EXPECT_NEAR(box.u1, 0.78125f, 1e-5f);
    EXPECT_NEAR(box.x0, 250.0f, 0.01f);
    EXPECT_NEAR(box.x1, 750.0f, 0.01f);

    // Twice as wide: a 16:9 frame at 0.5 high is 0.8889 wide, so it now gets bands.
    stream->SetSize({1.0f, 0.5f});
    graphics_->ClearCalls();
    // No update runs after the resize, so the new fit has to be in place by the time of drawing.
    stream->Render(false);
    draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 3u);
    box = widgetenv::BoxOf(*draws[1]);
    EXPECT_NEAR(box.u0, 0.0f, 1e-5f);
    EXPECT_NEAR(box.u1, 1.0f, 1e-5f);
    // The bands take 0.1111 of the width, half of it on the left: 250 + 55.6 = 305.6 pixels.
    EXPECT_NEAR(box.x0, 250.0f + (1.0f - 0.888889f) * 0.5f * 1000.0f, 0.05f);
    EXPECT_NEAR(box.x1 - box.x0, 888.889f, 0.05f);
    // This is the widget size the fit was made for, not the 0.8889 width of the picture.
    EXPECT_FLOAT_EQ(stream->GetFittedSize().x, 1.0f);
}

TEST_F(MovieTest, StreamKeysLoadAndSaveThroughTheEscapingWriter)
{
    LuaChunk chunk(R"(W = { Name = "s", Position = {0.1, 0.1}, Size = {0.5, 0.5}, RandomStream = 1,
                           Streams = { "a", "quote \" and \\ back", 5, {}, "c" } })");
    ASSERT_TRUE(chunk.Ok());
    auto* stream = new UIStreamWidget(panel_, "s");
    ASSERT_TRUE(stream->Load(chunk.W()));
    ASSERT_TRUE(panel_->AddChild(stream));
    EXPECT_TRUE(stream->IsRandom());
    // The number and the empty table are skipped, leaving three of the five items in their order.
    ASSERT_EQ(stream->GetStreams().size(), 3u);
    EXPECT_EQ(stream->GetStreams()[1].name, "quote \" and \\ back");
    EXPECT_EQ(stream->GetCurrentIndex(), -1);
    EXPECT_EQ(stream->GetStream(), nullptr);  // started by the first update

    LuaChunk saved(SaveText(*stream));
    ASSERT_TRUE(saved.Ok());
    auto copy = std::make_unique<UIStreamWidget>(nullptr, "copy");
    // Loading the saved text back checks the escaping of quotes and backslashes, not just that the
    // keys are present.
    ASSERT_TRUE(copy->Load(saved.W()));
    EXPECT_TRUE(copy->IsRandom());
    ASSERT_EQ(copy->GetStreams().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(copy->GetStreams()[i].name, stream->GetStreams()[i].name);

    stream->SetRandom(false);
    // The key is written only while shuffling is on.
    EXPECT_EQ(SaveText(*stream).find("RandomStream"), std::string::npos);

    std::unique_ptr<UIWidget> clone(stream->Clone());
    auto* cloned = static_cast<UIStreamWidget*>(clone.get());
    EXPECT_EQ(cloned->GetStreams().size(), 3u);
    // The clone copies the list but opens no stream of its own.
    EXPECT_EQ(cloned->GetStream(), nullptr);
}

}  // namespace
