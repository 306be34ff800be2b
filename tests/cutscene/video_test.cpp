// Video cutscenes: objects from their tables, native-size conversion, the step accumulator,
// the end against the loop, sounds tracked by length, events, order by ID and saving.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/recording_audio.h"
#include "core/write_lua.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"

namespace {

using cutscene::VidObjBase;
using cutscene::Video;
// The length in seconds of one video frame. The tests build their tick lengths and end times from
// it, so that a tick of 1.5 frames passes a key for certain whatever the rounding.
constexpr float kVideoFrame = cutscene::VidKeyframeSequence::kFrameLength;

// Sounds whose lengths the test sets; every play gets a new channel that plays until stopped.
class VideoTestAudio : public testsupport::RecordingAudio {
public:
    // Each play takes the next channel number, so two plays of one sound can be told apart. The
    // channel goes into the playing set and stays there until something stops it, since no time
    // passes in this fake.
    uint32_t PlaySound(const std::string& name, float, float) override
    {
        played.push_back(name);
        const uint32_t channel = next++;
        playing.insert(channel);
        // The length is copied to the channel at the moment of the play. A name the test has not
        // listed reads as 0 here, because the map's index operator adds a zero entry instead of
        // failing.
        channelLength[channel] = soundLength[name];
        return channel;
    }
    float GetChannelLength(uint32_t channel) override { return channelLength[channel]; }

    std::vector<std::string> played;
    std::map<std::string, float> soundLength;
    std::map<uint32_t, float> channelLength;
    // Counting starts at 1, so 0 is not handed out as a channel.
    uint32_t next = 1;
};

class VideoTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        // The audio is marked as initialised before it is installed, so whoever reaches it through
        // the installed pointer finds it ready.
        audio_.SetInitialisedForTests(true);
        audio::Audio::Install(&audio_);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture. It is taken back before the
        // base tears down, the reverse of the order in SetUp, and must not outlive the fixture.
        audio::Audio::Install(nullptr);
        CutsceneTest::TearDown();
    }

    // A video from Lua text, through the cache's load.
    Video* Load(const std::string& text)
    {
        data_.Write("cutscenes/test.lua", text);
        Video* video = cutscene::VideoCache::Instance().GetVideo("test");
        // A fatal ASSERT can only stand in a function that returns nothing, so this one records
        // the failure and still returns the null pointer. Callers therefore assert again before
        // they use the video.
        EXPECT_NE(video, nullptr);
        return video;
    }

    VideoTestAudio audio_;
};

TEST_F(VideoTest, AnObjectWithoutIDTakesTheSmallestFreeOne)
{
    // IDs 0, 1 and 3 are taken, so the sprite without one gets 2. The unknown type is only logged
    // and the plain number 5 makes no object, which leaves four of the six entries.
    Video* video = Load(R"(VideoObjects = {
        { Type = "sprite", ID = 0 }, { Type = "sprite", ID = 1 }, { Type = "sprite", ID = 3 },
        { Type = "sprite" }, { Type = "nothing" }, 5 })");
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->GetObjects().size(), 4u);
    // Loading leaves the objects in file order: index 3 is still the fourth entry, although its
    // new ID 2 is below the 3 of the entry before it.
    EXPECT_EQ(video->GetObjects()[3]->id, 2);
    EXPECT_TRUE(log_.Contains("unable to create physics object nothing"));
}

TEST_F(VideoTest, PositionsConvertFromTheNativeSize)
{
    gfx::SetScreenSize(1920, 1080);
    // By default positions shrink around the centre of the screen: 0 becomes 0.5 - 0.5 * 1366 /
    // 1920 = 0.1443, and in y 0.5 - 0.5 * 768 / 1080 = 0.1444, close enough for one expected
    // value. Scaling from the top left corner, or not at all, leaves 0 where it is.
    const struct {
        const char* extra;
        float x;
    } cases[] = {
        {"", 0.1443f},
        {"ConvertTopLeft = 1,", 0.0f},
        {"AbsoluteRes = 1,", 0.0f},
    };
    for (const auto& c : cases) {
        // The extra setting brings its own trailing comma. Lua also accepts the comma left before
        // the closing brace when the setting is empty.
        cutscenetest::LuaText lua(std::string("VideoSettings = { NativeWidth = 1366, NativeHeight = 768, ") + c.extra +
                                  "} VideoObjects = { { Type = 'sprite', Pos = { 0, 0 } }, "
                                  "{ Type = 'sprite', Pos = { 0.5, 0.5 }, Size = { 0.2, 0.2 } } }");
        ASSERT_TRUE(lua.Ok());
        // The video is built here and reads the Lua state directly, so the cache has no part in
        // these cases.
        Video video;
        video.LoadState(lua.State());
        ASSERT_EQ(video.GetObjects().size(), 2u);
        EXPECT_NEAR(video.GetObjects()[0]->position.x, c.x, 1e-3f) << c.extra;
        EXPECT_NEAR(video.GetObjects()[0]->position.y, c.x, 1e-3f) << c.extra;
        if (std::string(c.extra).empty()) {
            // The centre is the fixed point of the conversion, so 0.5 stays 0.5, while a size only
            // takes the ratio: 0.2 * 1366 / 1920 = 0.1423.
            EXPECT_NEAR(video.GetObjects()[1]->position.x, 0.5f, 1e-6f);
            EXPECT_NEAR(video.GetObjects()[1]->size.x, 0.2f * 1366.0f / 1920.0f, 1e-6f);
        }
    }
}

// The last key is at frame 30, so once refreshed the video is 31 frames long: the last key gets a
// frame of its own.
const char* const kTwoKeys = R"(VideoObjects = { { Type = "sprite", ID = 0, Timeline = {
    { Frame = 0, Pos = { 0, 0 } }, { Frame = 30, Pos = { 1, 0 } } } } })";

TEST_F(VideoTest, ShortTicksGatherIntoOneStep)
{
    Video* video = Load(kTwoKeys);
    ASSERT_NE(video, nullptr);
    // Before the first refresh the length does not come from the keys yet and reads 300. The tick
    // below replaces it with 31.
    EXPECT_EQ(video->GetLength(), 300);
    // The first tick refreshes even at dt 0.
    video->Tick(0.0f, false);
    EXPECT_TRUE(video->IsReady());
    EXPECT_EQ(video->GetLength(), 31);
    // The first 0.005 s is held back and the time stays at 0. The second brings the sum to 0.01 s,
    // which is then played as one step, so no time is lost between short ticks.
    video->Tick(0.005f, false);
    EXPECT_FLOAT_EQ(video->GetTime(), 0.0f);
    video->Tick(0.005f, false);
    EXPECT_FLOAT_EQ(video->GetTime(), 0.01f);
    // The speed scales the played time: 0.01 s at speed 2 moves the video from 0.01 to 0.03.
    video->SetSpeed(2.0f);
    video->Tick(0.01f, false);
    EXPECT_FLOAT_EQ(video->GetTime(), 0.03f);
}

TEST_F(VideoTest, TheEndClampsUnlessLooping)
{
    struct Counter {
        int ends = 0;
    };
    // Both passes expect one notification on the first tick past the end. They differ in where the
    // time goes and in what the next tick does.
    for (bool looping : {false, true}) {
        Video* video = Load(kTwoKeys);
        ASSERT_NE(video, nullptr);
        video->SetLooping(looping);
        Counter counter;
        // The listener is a lambda without captures, so the counter travels as the owner pointer
        // and comes back as the second argument.
        video->GetEndNotification().AddListener(&counter, [](Video*, void* l, uint32_t) { ++static_cast<Counter*>(l)->ends; });
        video->Tick(0.0f, false);
        // 100 s is clamped to 60 s on a one-second video.
        video->SetTime(100.0f);
        EXPECT_FLOAT_EQ(video->GetTime(), 60.0f);
        video->Tick(0.02f, false);
        EXPECT_EQ(counter.ends, 1);
        // A looping video goes back to exactly 0 and drops what it overshot. Otherwise the time is
        // set back to the end of the last frame, 31 frame lengths.
        EXPECT_FLOAT_EQ(video->GetTime(), looping ? 0.0f : 31 * kVideoFrame) << looping;
        video->Tick(0.02f, false);
        // Kept: the end notification fires again on every tick at the end.
        EXPECT_EQ(counter.ends, looping ? 1 : 2);
        // The video is given back while this pass's counter still exists, as the listener holds
        // its address, and before the next pass loads the same name.
        cutscene::VideoCache::Instance().ReleaseVideo(video);
    }
}

TEST_F(VideoTest, SetTimeReachesTheEndOfLongVideos)
{
    // At thirty frames a second the key at 2400 lies at 80 s. A seek to 70 s is therefore kept,
    // although the short video above was limited to 60 s: the limit grows with the video. Below
    // zero the time stops at 0.
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", Timeline = { { Frame = 0 }, { Frame = 2400 } } } })");
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    video->SetTime(70.0f);
    EXPECT_FLOAT_EQ(video->GetTime(), 70.0f);
    video->SetTime(-1.0f);
    EXPECT_FLOAT_EQ(video->GetTime(), 0.0f);
}

TEST_F(VideoTest, KeysPlayTheirSoundsAndLongOnesAreTracked)
{
    // The two lengths lie on either side of the limit for tracking: a sound of 4 s is remembered
    // by the video, one of 2 s is played and forgotten.
    audio_.soundLength = {{"murmur", 4.0f}, {"chime", 2.0f}};
    Video* video = Load(R"(VideoSettings = { ContainAudio = 1 }
        VideoObjects = { { Type = "sprite", Timeline = {
            { Frame = 0 }, { Frame = 2, TriggerSound = "murmur", IsVisible = 0 },
            { Frame = 3, TriggerSound = "chime", IsVisible = 0 }, { Frame = 10 } } } })");
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    // Four single frames pass the keys at 2 and 3 and stop well short of 10. The last one makes up
    // for rounding that could leave the time just before a key.
    for (int i = 0; i < 4; ++i) video->Tick(kVideoFrame, false);
    // Invisible keys still sound.
    EXPECT_FALSE(video->GetObjects()[0]->visible);
    EXPECT_EQ(audio_.played, (std::vector<std::string>{"murmur", "chime"}));
    ASSERT_EQ(video->GetSounds().size(), 1u);
    const uint32_t murmur = video->GetSounds()[0];
    video->Stop();
    EXPECT_TRUE(video->GetSounds().empty());
    // Stop silences what the video tracks. The short chime is not in that list, so its channel is
    // the one still playing.
    EXPECT_EQ(audio_.playing.count(murmur), 0u);
    EXPECT_EQ(audio_.playing.size(), 1u);
}

TEST_F(VideoTest, EventsReachTheCallbackUntilStop)
{
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", Timeline = {
        { Frame = 0 }, { Frame = 1, TriggerEvent = "applause" }, { Frame = 5 } } } })");
    ASSERT_NE(video, nullptr);
    std::vector<std::string> events;
    // The callback gets the address of the events list as its user pointer, so the list has to
    // live as long as the callback is set.
    video->SetEventCallback(
        [](VidObjBase*, const cutscene::VidKey& key, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(key.triggerEvent);
        },
        &events);
    video->Tick(0.0f, false);
    // The first tick ends at frame 1.5, past the key at 1. The second ends at 2.5 and must not
    // report that key again.
    video->Tick(kVideoFrame * 1.5f, false);
    video->Tick(kVideoFrame, false);
    EXPECT_EQ(events, std::vector<std::string>{"applause"});
    video->Stop();
    // The same stretch is played once more after Stop. The count stays at 1 because Stop has
    // dropped the callback.
    video->SetTime(0.0f);
    video->Tick(kVideoFrame * 1.5f, false);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(VideoTest, EqualIDsKeepTheirListOrder)
{
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", ID = 4, Name = "a" }, { Type = "sprite", ID = 1, Name = "b" },
        { Type = "sprite", ID = 4, Name = "c" }, { Type = "sprite", ID = 4, Name = "d" } })");
    ASSERT_NE(video, nullptr);
    // The object with ID 1 comes first, then the three with ID 4 as the file lists them: a, c, d.
    // The sort runs several times because an unstable one could swap equal IDs on a later run.
    for (int i = 0; i < 3; ++i) {
        video->RefreshObjects(true, true, false);
        std::string order;
        for (const VidObjBase* object : video->GetObjects()) order += object->name;
        EXPECT_EQ(order, "bacd");
    }
}

TEST_F(VideoTest, SavingLoadingAndSavingGivesTheSameText)
{
    // The source is untidy on purpose of the comparison: the keys are out of order and Scale is a
    // single number. The first save is therefore compared with the second, not with this text.
    Video* video = Load(R"(VideoSettings = { Looping = 1, CanSkip = 1 }
        VideoObjects = { { Type = "sprite", ID = 2, Name = "mirror", Pos = { 0.25, 0.5 }, CanClick = 1,
            UseSpline = 5, Timeline = { { Frame = 12, Pos = { 0.5, 0.5 }, Easing2 = "sine[inout]", TriggerEvent = "x" },
            { Frame = 0, Pos = { 0.1, 0.2 }, Scale = 2, Rotation = 30 } } } })");
    ASSERT_NE(video, nullptr);
    // The 5 from the file is not kept as it is: the sequence reports mode 2.
    EXPECT_EQ(video->GetObjects()[0]->GetSequence().GetSplineMode(), 2);
    // Saves into memory and copies the bytes with their size into a string before the writer and
    // its buffer go. The cast to MemoryFile holds only because the writer was opened with
    // OpenMemory.
    auto save = [](Video& v) {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        v.Save(writer);
        auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
        return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
    };
    const std::string first = save(*video);
    // Comparing two saves would not notice a field that both leave out, so one is looked for by
    // its text.
    EXPECT_NE(first.find("Easing2 = \"sine[inout]\""), std::string::npos) << first;
    // A second name makes the cache load the saved text as another video instead of returning the
    // first.
    data_.Write("cutscenes/again.lua", first);
    Video* again = cutscene::VideoCache::Instance().GetVideo("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(save(*again), first);
}

} // namespace

namespace {

// What the video hands its open editor and timeline.
struct EditorCalls {
    std::vector<float> editorTicks;
    std::vector<float> timelineTicks;
    std::vector<int32_t> keysUp;
    int clamps = 0;
};

// Keeps only ticks and key releases. The other overrides are empty because the interface asks for
// them. The calls are held by reference and must outlive the editor.
class RecordingEditor : public cutscene::VideoEditorHooks {
public:
    explicit RecordingEditor(EditorCalls& calls) : calls_(calls) {}
    void TickEditor(float dt) override { calls_.editorTicks.push_back(dt); }
    void RenderEditor(const math::Vec2&, float) override {}
    void EditorKeyDown(int32_t) override {}
    void EditorKeyUp(int32_t key) override { calls_.keysUp.push_back(key); }
    void EditorMouseButton(int32_t, const math::Vec2&) override {}
    void EditorMouseDown(int32_t, const math::Vec2&) override {}
    void EditorMouseUp(int32_t, const math::Vec2&) override {}
    void EditorMouseMove(const math::Vec2&, const math::Vec2&) override {}
    void EditorMouseWheel(int32_t, int32_t) override {}

private:
    EditorCalls& calls_;
};

class RecordingTimeline : public cutscene::VideoTimelineHooks {
public:
    explicit RecordingTimeline(EditorCalls& calls) : calls_(calls) {}
    void Tick(float dt) override { calls_.timelineTicks.push_back(dt); }
    void Render() override {}
    void OnKeyDown(int32_t) override {}
    void HandleInput(const math::Vec2&) override {}
    void UpdateFrameLabel() override {}
    void RefreshReadout() override {}
    void ClampScroll() override { ++calls_.clamps; }

private:
    EditorCalls& calls_;
};

// Hands out new hooks at each request, all writing to the same calls, so the records add up when
// an editor is closed and opened again.
class RecordingEditors : public cutscene::VideoEditorCreator {
public:
    std::unique_ptr<cutscene::VideoEditorHooks> CreateEditor(Video&) override
    {
        return std::make_unique<RecordingEditor>(calls);
    }
    std::unique_ptr<cutscene::VideoTimelineHooks> CreateTimeline(Video&) override
    {
        return std::make_unique<RecordingTimeline>(calls);
    }
    EditorCalls calls;
};

class VideoEditingTest : public VideoTest {
protected:
    // The creator is installed after the base is set up and removed before it is torn down. Hooks
    // that are still open at that point write to a member that lives until the fixture itself
    // goes.
    void SetUp() override
    {
        VideoTest::SetUp();
        cutscene::VideoEditorCreator::Install(&editors_);
    }
    void TearDown() override
    {
        cutscene::VideoEditorCreator::Install(nullptr);
        VideoTest::TearDown();
    }
    RecordingEditors editors_;
};

} // namespace

TEST_F(VideoEditingTest, TheEditorAndItsTimelineTickWithTheStepTime)
{
    Video* video = Load(kTwoKeys);
    ASSERT_NE(video, nullptr);
    // The first tick does the refresh before the editor opens, so the lists below hold only the
    // two short ticks.
    video->Tick(0.0f, false);
    video->ToggleEditor();
    ASSERT_TRUE(video->IsEditing());
    EditorCalls& calls = editors_.calls;
    // Two short frames make one step: nothing on the first, both together on the second.
    video->Tick(0.005f, false);
    video->Tick(0.005f, false);
    ASSERT_EQ(calls.editorTicks.size(), 2u);
    ASSERT_EQ(calls.timelineTicks.size(), 2u);
    EXPECT_FLOAT_EQ(calls.editorTicks[0], 0.0f);
    EXPECT_FLOAT_EQ(calls.editorTicks[1], 0.01f);
    EXPECT_FLOAT_EQ(calls.timelineTicks[0], 0.0f);
    EXPECT_FLOAT_EQ(calls.timelineTicks[1], 0.01f);
    // A forced refresh keeps the timeline's rows within the list.
    const int clamps = calls.clamps;
    video->Tick(0.0f, true);
    EXPECT_EQ(calls.clamps, clamps + 1);
}

TEST_F(VideoEditingTest, KeyReleasesReachTheOpenEditor)
{
    Video* video = Load(kTwoKeys);
    ASSERT_NE(video, nullptr);
    // One key goes up before the editor opens, one while it is open and one after it has closed.
    // Only the middle one may arrive.
    video->OnKeyUp(65);
    video->ToggleEditor();
    ASSERT_TRUE(video->IsEditing());
    video->OnKeyUp(66);
    video->ToggleEditor();
    video->OnKeyUp(67);
    EXPECT_EQ(editors_.calls.keysUp, std::vector<int32_t>{66});
}

// The editor's reload (F10, undo) under the open editor: the video stops, covers the whole
// screen again, shows the new objects at once and forgets the old selection.
TEST_F(VideoEditingTest, ALoadUnderTheOpenEditorStopsAndRefreshesAtOnce)
{
    const char* const framed = R"(VideoSettings = { TotalMin = { 0.2, 0.2 }, TotalMax = { 0.8, 0.8 } }
        VideoObjects = { { Type = "sprite", ID = 0, Timeline = { { Frame = 0, Pos = { 0.5, 0.5 } },
            { Frame = 45, Pos = { 0.25, 0.5 } } } } })";
    data_.Write("cutscenes/framed.lua", framed);
    Video* video = Load(kTwoKeys);
    ASSERT_NE(video, nullptr);
    // The tick makes the video ready, so finding it not ready after the load shows that the load
    // cleared the state.
    video->Tick(0.0f, false);

    // Without the editor the file's regions stand and the first tick refreshes.
    ASSERT_TRUE(video->Load("cutscenes/framed.lua"));
    EXPECT_FALSE(video->IsReady());
    EXPECT_FLOAT_EQ(video->GetTotalMin().x, 0.2f);

    int events = 0;
    video->ToggleEditor();
    ASSERT_TRUE(video->IsEditing());
    // The callback is set after the first load, so it is the second load that has to drop it.
    video->SetEventCallback([](VidObjBase*, const cutscene::VidKey&, void* user) { ++*static_cast<int*>(user); },
                            &events);
    // The selection points into the object list that the next load replaces. If it were kept, it
    // would point to an object of the old list.
    video->SetCurrentObject(video->GetObjects()[0]);
    const int clamps = editors_.calls.clamps;
    ASSERT_TRUE(video->Load("cutscenes/framed.lua"));

    // No tick has run since the load: being ready with 46 frames, one more than the key at 45,
    // means the load itself refreshed.
    EXPECT_TRUE(video->IsReady());
    EXPECT_EQ(video->GetLength(), 46);
    // The file asks for 0.2 to 0.8, yet with the editor open the total and mask regions span 0 to
    // 1.
    for (const math::Vec2& corner : {video->GetTotalMin(), video->GetMaskMin()}) {
        EXPECT_FLOAT_EQ(corner.x, 0.0f);
        EXPECT_FLOAT_EQ(corner.y, 0.0f);
    }
    for (const math::Vec2& corner : {video->GetTotalMax(), video->GetMaskMax()}) {
        EXPECT_FLOAT_EQ(corner.x, 1.0f);
        EXPECT_FLOAT_EQ(corner.y, 1.0f);
    }
    EXPECT_EQ(editors_.calls.clamps, clamps + 1);
    EXPECT_EQ(video->GetCurrentObject(), nullptr);
    cutscene::VidKey key;
    // The event is raised directly with an empty key, so the check does not depend on playing up
    // to one.
    video->CallEventCallback(video->GetObjects()[0], key);
    EXPECT_EQ(events, 0);
}
