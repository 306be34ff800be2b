/*
 * Runs TheoraStream against a scripted playback kit, so no real video is decoded. The fixture
 * installs a maker that builds a FakeManager; opening a stream leads to its CreateClip, and the
 * test then sets the frames, time and done flag of the resulting FakeClip and calls Tick to see
 * how the stream reacts. A counting subclass replaces the texture work with counters. Manager,
 * stream table, data root, clock and graphics are shared by the whole process, so they are
 * replaced before each fixture test and put back after it. The last test checks the frame
 * consistency rules on their own, without the fixture.
 */
#include "graphics/theora_stream.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"

namespace {

// A frame of the given picture size at a time (4:2:0, one grey).
std::unique_ptr<VideoFrame> MakeFrame(double time, uint32_t width = 16, uint32_t height = 8)
{
    auto frame = std::make_unique<VideoFrame>();
    // Chroma has half the picture's size, rounded up so that an odd size still covers its last
    // column and row: 16 x 8 gives 8 x 4, and so would 15 x 7.
    const uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    // One block holds all three planes. For 16 x 8 that is 128 + 2 * 32 = 192 bytes, with luma at
    // 0 and chroma at 128 and 160. The planes point into this block, so storage must not be
    // resized once they are set.
    frame->storage.assign(width * height + 2 * cw * ch, 128);
    uint8_t* data = frame->storage.data();
    frame->planes[0] = {data, width, height, width};
    frame->planes[1] = {data + width * height, cw, ch, cw};
    frame->planes[2] = {data + width * height + cw * ch, cw, ch, cw};
    frame->pictureWidth = width;
    frame->pictureHeight = height;
    frame->time = time;
    return frame;
}

// A clip whose frames, clock and end the test sets.
class FakeClip : public VideoClip {
public:
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    uint32_t GetStride() const override { return width; }
    float GetDuration() const override { return duration; }
    float GetTime() const override { return time; }
    const VideoFrame* GetNextFrame() override
    {
        // A frame is due once the clip's time has reached its own, equality included. The pointer
        // is only lent: the deque owns the frame until PopFrame hands it over.
        return !frames.empty() && frames.front()->time <= time ? frames.front().get() : nullptr;
    }
    std::unique_ptr<VideoFrame> PopFrame() override
    {
        // The same due test as for peeking, so a frame ahead of the clock cannot be popped. It
        // also covers the empty deque.
        if (!GetNextFrame()) return nullptr;
        auto frame = std::move(frames.front());
        frames.pop_front();
        return frame;
    }
    float AdvanceToNextFrame() override
    {
        ++advances;
        // Moves neither the clock nor the queue: with a frame at 1.6 it returns 1.64, with none 0,
        // and time stays where it was.
        return frames.empty() ? 0.0f : static_cast<float>(frames.front()->time) + 0.04f;
    }
    void Play() override { paused = false; }
    void Pause() override { paused = true; }
    bool IsPaused() const override { return paused; }
    void Seek(float seconds) override
    {
        // Kept exactly as received, without clamping, so the list shows what limits the stream
        // itself applied.
        seeks.push_back(seconds);
        time = seconds;
    }
    void Restart() override
    {
        ++restarts;
        // Clearing done makes the clip run again, so a test has to set it anew for each further
        // end.
        done = false;
        time = 0.0f;
    }
    bool IsDone() const override { return done; }

    // The same size as MakeFrame's defaults, so a default frame does not count as a change of
    // size.
    uint32_t width = 16, height = 8;
    float duration = 4.0f, time = 0.0f;
    bool paused = false, done = false;
    std::deque<std::unique_ptr<VideoFrame>> frames;
    std::vector<float> seeks;
    int restarts = 0, advances = 0;
};

class FakeManager;
// Lets tests reach the manager that the stream code made for itself. It is null while no manager
// lives, and it has room for one manager at a time.
FakeManager* g_manager = nullptr;

class FakeManager : public VideoManager {
public:
    FakeManager() { g_manager = this; }
    ~FakeManager() override { g_manager = nullptr; }
    VideoClip* CreateClip(const std::string& path) override
    {
        // Recorded before the refusal below, so paths also lists files that got no clip.
        paths.push_back(path);
        if (path.find("broken") != std::string::npos) return nullptr;
        clips.push_back(std::make_unique<FakeClip>());
        // A sound-only clip is modelled as one whose picture is 0 x 0; the defaults would make it
        // look like video.
        if (path.find(".oga") != std::string::npos) clips.back()->width = clips.back()->height = 0;
        return clips.back().get();
    }
    void DestroyClip(VideoClip* clip) override
    {
        ++destroyed;
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            if (it->get() == clip) {
                // Erasing frees the clip, so pointers from Last or CreateClip dangle afterwards.
                // It also invalidates the iterator, hence the immediate return.
                clips.erase(it);
                return;
            }
        }
    }
    int32_t GetWorkerCount() const override { return workers; }
    void SetWorkerCount(int32_t count) override
    {
        workers = count;
        // Every call is noted, even one that repeats the current count, so needless calls show up
        // in the history.
        workerHistory.push_back(count);
    }
    void Update(float dt) override { updates += dt; }
    std::string GetVersionText() const override { return "fake kit 1"; }
    void SetLogCallback(LogCallback callback) override { log = callback; }

    FakeClip* Last() const { return clips.empty() ? nullptr : clips.back().get(); }

    std::vector<std::string> paths;
    std::vector<std::unique_ptr<FakeClip>> clips;
    std::vector<int32_t> workerHistory;
    int32_t workers = 0;
    int destroyed = 0;
    float updates = 0.0f;
    LogCallback log = nullptr;
};

class TheoraCountingStream : public TheoraStream {
public:
    // Released here, while this class's overrides are still in force. From the base destructor a
    // virtual call such as ReleaseTexture would no longer arrive in this class.
    ~TheoraCountingStream() override { ReleaseClip(); }
    bool CreateTexture() override
    {
        ++creates;
        return true;
    }
    bool SynchTexture() override
    {
        ++synchs;
        return true;
    }
    void ReleaseTexture() override { ++releases; }
    int creates = 0, synchs = 0, releases = 0;
};

// Makes two spellings of one file compare equal, for example when the temporary folder is reached
// through a symbolic link. The weak form also accepts a path that does not exist.
std::string Canonical(const std::string& path) { return std::filesystem::weakly_canonical(path).string(); }

// The listener pointer given to AddListener must be the address of an int, which is raised by one
// per event.
void CountEnd(TheoraStream*, void* listener, uint32_t) { ++*static_cast<int*>(listener); }

class TheoraStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Graphics::Destroy();
        graphics_ = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<RecordingGraphics>()));
        gfx::ResetForTests();
        // Must be read before the next line replaces it, or TearDown would have nothing to
        // restore.
        previousRoot_ = vfs::VFS::GetInstance().GetDataRoot();
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        // The set is chosen for the lookups: shared lies in two folders to test precedence, SHOUT
        // has capitals, extra is reached by path, and CreateClip refuses broken.
        for (const char* file : {"video/intro.ogv", "video/shared.ogv", "distro/shared.ogv", "ce_video/chime.oga",
                                 "video/SHOUT.ogv", "extra/side.ogv", "extra/broken.ogv"}) {
            Write(file);
        }
        // Drops entries from an earlier test, whose paths point into another temporary folder.
        TheoraStream::ResetStreamTable();
        video::SetManagerMaker([]() -> std::unique_ptr<VideoManager> { return std::make_unique<FakeManager>(); });
        // The clock counts milliseconds and 0.001 turns them into seconds, so tests pass time by
        // adding to clock_ instead of sleeping.
        util::Timer::SetClockForTests([this] { return clock_; }, 0.001);
    }
    void TearDown() override
    {
        TheoraStream::DestroyVideoManager();
        video::SetManagerMaker(nullptr);
        TheoraStream::ResetStreamTable();
        vfs::VFS::GetInstance().SetDataRoot(previousRoot_);
        // The test clock captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        util::Timer::SetClockForTests(nullptr, 0.0);
        Graphics::Destroy();
        gfx::ResetForTests();
    }
    void Write(const std::string& relative)
    {
        const std::string path = data_.Path() + "/" + relative;
        // Cuts at the last slash to get the folder, so relative may name folders that do not exist
        // yet. The text written is arbitrary, since FakeManager looks only at the path.
        std::filesystem::create_directories(path.substr(0, path.rfind('/')));
        testsupport::WriteText(path, "clip");
    }
    std::string DataPath(const std::string& relative) const { return data_.Path() + "/" + relative; }

    testsupport::TempDir data_;
    std::string previousRoot_;
    RecordingGraphics* graphics_ = nullptr;
    uint64_t clock_ = 1000;  // milliseconds
};

} // namespace

TEST_F(TheoraStreamTest, TheTableTakesTheLastFolderAndPathsEnterIt)
{
    testsupport::ScopedLogCapture log;
    struct Case {
        const char* name;
        const char* path;  // relative to the data folder; null: not found
    };
    // The rows share one table and their order matters: side is found only because the row before
    // it entered extra/side.ogv, and missing follows extra/missing.ogv in the same way.
    const Case cases[] = {
        {"intro", "video/intro.ogv"},
        {"INTRO", "video/intro.ogv"},        // names ignore case
        {"shared", "distro/shared.ogv"},     // distro wins over video
        {"chime", "ce_video/chime.oga"},
        {"shout", "video/SHOUT.ogv"},
        {"video/shared.ogv", "distro/shared.ogv"},  // a path whose base name is in the table
        {"extra/side.ogv", "extra/side.ogv"},       // a path that enters the table...
        {"side", "extra/side.ogv"},                 // ...and is found by name afterwards
        {"unknown", nullptr},
        {"", nullptr},
        {"extra/missing.ogv", nullptr},  // enters the table as missing
        {"missing", nullptr},
        {"../outside.ogv", nullptr},  // leaves the data folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TheoraStream::StreamInfo* info = TheoraStream::FindStream(c.name);
        if (!c.path) {
            EXPECT_EQ(nullptr, info);
            continue;
        }
        ASSERT_NE(nullptr, info);
        EXPECT_TRUE(info->exists);
        EXPECT_EQ(Canonical(DataPath(c.path)), Canonical(info->path));
    }
    EXPECT_TRUE(log.Contains("outside.ogv"));
}

TEST_F(TheoraStreamTest, OpenMakesAClipAndFailsForUnknownNamesOrAMissingKit)
{
    testsupport::ScopedLogCapture log;
    TheoraCountingStream stream;
    EXPECT_FALSE(stream.Open("nothing_here"));
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_TRUE(log.Contains("No video file found for nothing_here"));
    EXPECT_FALSE(stream.Open("extra/broken.ogv"));  // the kit refuses the file

    ASSERT_TRUE(stream.Open("shared"));
    // The text in brackets is what FakeManager::GetVersionText returns.
    EXPECT_TRUE(log.Contains("Theora video manager [fake kit 1] initialized!!"));
    ASSERT_TRUE(g_manager);
    EXPECT_EQ(Canonical(DataPath("distro/shared.ogv")), Canonical(g_manager->paths.back()));
    EXPECT_EQ(1, stream.GetStreamInfo()->openCount);
    EXPECT_EQ(1, stream.creates);
    EXPECT_EQ(16u, stream.GetWidth());
    EXPECT_FLOAT_EQ(4.0f, stream.GetDuration());
    EXPECT_FALSE(stream.IsSoundOnly());
    EXPECT_FALSE(stream.IsFinished());

    // Without a kit installed nothing can be played.
    TheoraStream::DestroyVideoManager();
    EXPECT_FALSE(stream.HasClip());
    // With the manager destroyed, the next Open needs a new one, and without a maker there is none
    // to get.
    video::SetManagerMaker(nullptr);
    log.Clear();
    EXPECT_FALSE(stream.Open("intro"));
    EXPECT_TRUE(log.Contains("No video playback available"));
}

TEST_F(TheoraStreamTest, OpenWhileTheDeviceIsBusyWaitsForTheFirstUsableTick)
{
    TheoraCountingStream stream;
    graphics_->answers.deviceBusy = true;
    EXPECT_FALSE(stream.Open(""));
    // True here means accepted, not playing: the name is kept as pending and a later Tick makes
    // the clip. The empty name above is refused even while the device is busy.
    EXPECT_TRUE(stream.Open("intro"));
    EXPECT_FALSE(stream.HasClip());
    EXPECT_EQ("intro", stream.GetPendingName());
    stream.Tick();
    EXPECT_FALSE(stream.HasClip());

    graphics_->answers.deviceBusy = false;
    stream.Tick();
    EXPECT_TRUE(stream.HasClip());
    EXPECT_TRUE(stream.GetPendingName().empty());
}

TEST_F(TheoraStreamTest, WorkerCountFollowsTheOpenStreams)
{
    testsupport::ScopedLogCapture log;
    TheoraCountingStream a, b, c;
    ASSERT_TRUE(a.Open("intro"));
    EXPECT_EQ(1, g_manager->workers);
    ASSERT_TRUE(b.Open("shared"));
    EXPECT_EQ(2, g_manager->workers);
    ASSERT_TRUE(c.Open("chime"));
    EXPECT_EQ(3, g_manager->workers);
    EXPECT_TRUE(log.Contains("Increased video worker threads to 3 to handle multiple streams"));
    a.ReleaseClip();
    b.ReleaseClip();
    // One stream is still open, and the count is not lowered step by step. It falls back to 1 only
    // when the last clip goes.
    EXPECT_EQ(3, g_manager->workers);
    c.ReleaseClip();
    EXPECT_EQ(1, g_manager->workers);
    // Also proves that releasing a and b set nothing, as a repeated 3 would appear here.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 1}), g_manager->workerHistory);
}

TEST_F(TheoraStreamTest, FramesReachTheTextureAndEndsFireTheEventOncePerPass)
{
    testsupport::ScopedLogCapture log;
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        log.Clear();
        TheoraCountingStream stream;
        int ends = 0;
        stream.GetEndEvent().AddListener(&ends, &CountEnd);
        stream.SetLoop(loop, 5.0f, 9.0f);
        EXPECT_EQ(loop, stream.IsLooping());
        ASSERT_TRUE(stream.Open("intro"));
        FakeClip& clip = *g_manager->Last();
        clip.frames.push_back(MakeFrame(0.0));
        clip.frames.push_back(MakeFrame(0.04));

        // At time 0 only the first frame is due, so one synch follows. The frame at 0.04 waits
        // until the clock is set to 0.05.
        stream.Tick();
        EXPECT_TRUE(stream.IsFrameReady());
        EXPECT_FALSE(stream.IsWaitingForFirstFrame());
        EXPECT_EQ(1, stream.synchs);
        clip.time = 0.05f;
        stream.Tick();
        EXPECT_EQ(2, stream.synchs);
        EXPECT_FLOAT_EQ(0.05f, stream.GetLastTime());

        // Two ticks per pass tell the modes apart. When looping, the first tick restarts the clip
        // and clears done, so the second finds it running: three passes, three ends. Otherwise
        // done stays set through all six ticks, and only the first may report the end.
        for (int pass = 0; pass < 3; ++pass) {
            clip.done = true;
            stream.Tick();
            stream.Tick();
        }
        if (loop) {
            EXPECT_EQ(3, ends);
            EXPECT_EQ(3, clip.restarts);
            EXPECT_FALSE(stream.IsFinished());
        } else {
            EXPECT_EQ(1, ends);
            EXPECT_EQ(0, clip.restarts);
            EXPECT_TRUE(stream.IsFinished());
        }
        // The end line is written once per end, not on every frame of a finished clip.
        size_t lines = 0;
        // The text must match the logged line letter for letter. Searching on from at + 1 keeps
        // the same hit from being counted twice.
        for (size_t at = log.Text().find("Dropped frrame..."); at != std::string::npos;
             at = log.Text().find("Dropped frrame...", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(loop ? 3u : 1u, lines);
    }
}

TEST_F(TheoraStreamTest, AClipWithoutAPictureForTenSecondsIsGivenUpButASoundOnlyClipIsNot)
{
    testsupport::ScopedLogCapture log;
    TheoraCountingStream video, sound;
    int ends = 0;
    video.GetEndEvent().AddListener(&ends, &CountEnd);
    ASSERT_TRUE(video.Open("intro"));
    ASSERT_TRUE(sound.Open("chime"));
    EXPECT_TRUE(sound.IsSoundOnly());
    EXPECT_EQ(1, video.creates);
    EXPECT_EQ(0, sound.creates);  // no picture, no texture

    // Both streams opened at clock 1000, so this is exactly 10000 * 0.001 = 10 seconds later. The
    // single millisecond added further down takes the wait past the limit.
    clock_ += 10000;  // at the limit itself: still waiting
    video.Tick();
    sound.Tick();
    EXPECT_FALSE(video.IsAborted());
    EXPECT_TRUE(video.IsWaitingForFirstFrame());
    EXPECT_FALSE(sound.IsWaitingForFirstFrame());

    clock_ += 1;
    video.Tick();
    sound.Tick();
    EXPECT_TRUE(video.IsAborted());
    EXPECT_FALSE(sound.IsAborted());
    EXPECT_TRUE(log.Contains("Waited too long to start, aborting clip"));
    EXPECT_EQ(1, ends);
    // A further tick on the aborted stream must not fire the end event again.
    video.Tick();
    EXPECT_EQ(1, ends);
    EXPECT_EQ(0, g_manager->clips[0]->restarts);  // an aborted clip never restarts, looping or not
    EXPECT_TRUE(video.IsFinished());
    EXPECT_FALSE(sound.IsFinished());
}

TEST_F(TheoraStreamTest, SeekClampsKeepsPauseAndRecreateResumes)
{
    TheoraCountingStream stream;
    EXPECT_FALSE(stream.Seek(1.0f));
    EXPECT_FALSE(stream.WaitForFrames(1, 3));
    ASSERT_TRUE(stream.Open("intro"));
    FakeClip* clip = g_manager->Last();
    stream.SetPaused(true);
    EXPECT_TRUE(stream.IsPaused());
    for (const float target : {-3.0f, 99.0f, 1.5f}) EXPECT_TRUE(stream.Seek(target));
    // The range is 0 to the clip's duration of 4 seconds: -3 becomes 0, 99 becomes 4 and 1.5
    // passes unchanged.
    EXPECT_EQ((std::vector<float>{0.0f, 4.0f, 1.5f}), clip->seeks);
    EXPECT_TRUE(stream.IsPaused());
    EXPECT_FLOAT_EQ(1.5f, stream.GetLastTime());

    // A frame that comes while waiting ends the wait; none means false after the tries.
    const int advances = clip->advances;
    EXPECT_FALSE(stream.WaitForFrames(0, 3));
    // Each of the three tries advances the clip once. Measured from a baseline, so earlier
    // advances do not matter.
    EXPECT_EQ(advances + 3, clip->advances);
    clip->frames.push_back(MakeFrame(1.6));
    EXPECT_TRUE(stream.WaitForFrames(0, 3));
    EXPECT_TRUE(stream.IsPaused());

    // After a device reset the clip is made again and carries on where it was.
    stream.Recreate();
    // Fetched again because the old clip was replaced and the earlier pointer must not be used.
    // The new clip's seek list starts empty, so the single 1.5 is the resume position.
    clip = g_manager->Last();
    EXPECT_EQ((std::vector<float>{1.5f}), clip->seeks);
    EXPECT_EQ(2, stream.GetStreamInfo()->openCount);
}

TEST_F(TheoraStreamTest, FrameSizeChangesRemakeTheTextureAndMalformedFramesAreDropped)
{
    testsupport::ScopedLogCapture log;
    TheoraCountingStream stream;
    ASSERT_TRUE(stream.Open("intro"));
    EXPECT_EQ(1, stream.creates);
    stream.SubmitFrame(MakeFrame(0.0));  // the clip's size: the texture stays
    EXPECT_EQ(1, stream.creates);
    stream.SubmitFrame(MakeFrame(0.0, 32, 8));
    EXPECT_EQ(2, stream.creates);
    EXPECT_TRUE(log.Contains("frame dimensions changed mid-frame!! recreating texture..."));
    EXPECT_EQ(32u, stream.GetWidth());
    EXPECT_EQ(32u, stream.GetStride());

    auto bad = MakeFrame(0.0);
    // The plane is 16 wide and the picture is too, so an offset of 4 would need 4 + 16 = 20
    // columns.
    bad->pictureX = 4;  // the picture would reach past the plane
    stream.SubmitFrame(std::move(bad));
    EXPECT_TRUE(log.Contains("Dropping a malformed video frame"));
    // Two well-formed frames were submitted, so the dropped one never reached the texture.
    EXPECT_EQ(2, stream.synchs);

    math::Vec2 size;
    gfx::SetScreenSize(800, 400);
    stream.GetScreenSize(size);
    // The size comes back as a share of the screen: 32 of 800 is 0.04 and 8 of 400 is 0.02.
    EXPECT_FLOAT_EQ(32.0f / 800.0f, size.x);
    EXPECT_FLOAT_EQ(8.0f / 400.0f, size.y);
}

TEST_F(TheoraStreamTest, TheManagerAdvancesAndItsDestructionReleasesEveryClip)
{
    testsupport::ScopedLogCapture log;
    TheoraStream::UpdateVideoManager(0.5f);  // no manager yet: nothing happens
    TheoraCountingStream a, b;
    ASSERT_TRUE(a.Open("intro"));
    ASSERT_TRUE(b.Open("shared"));
    TheoraStream::UpdateVideoManager(0.25f);
    EXPECT_FLOAT_EQ(0.25f, g_manager->updates);

    ASSERT_TRUE(g_manager->log);
    g_manager->log("decoder says hello");
    EXPECT_TRUE(log.Contains("VIDEO : decoder says hello"));
    EXPECT_TRUE(util::Logger::GetInstance().IsThreadSafe());

    // The streams outlive the manager here. Their destructors call ReleaseClip once more, by then
    // with no clip left.
    TheoraStream::DestroyVideoManager();
    EXPECT_EQ(nullptr, TheoraStream::GetVideoManager());
    EXPECT_FALSE(a.HasClip());
    EXPECT_FALSE(b.HasClip());
    EXPECT_TRUE(a.IsFinished());
}

TEST(VideoFrameTest, ConsistencyCoversPlanesAndPicture)
{
    struct Case {
        const char* name;
        void (*change)(VideoFrame&);
        bool consistent;
    };
    // Each row changes a fresh 16 x 8 frame with 8 x 4 chroma. The picture's offset plus size may
    // equal the plane's size but not exceed it: 2 + 14 = 16 fits the width, 1 + 8 = 9 is past the
    // height of 8.
    const Case cases[] = {
        {"4:2:0 as made", [](VideoFrame&) {}, true},
        {"4:4:4",
         [](VideoFrame& f) {
             // Full-size chroma would not fit the 32 bytes each chroma plane has, so both planes
             // borrow the luma data.
             for (int i = 1; i < 3; ++i) f.planes[i] = {f.planes[0].data, 16, 8, 16};
         },
         true},
        {"4:2:2", [](VideoFrame& f) { f.planes[1].height = f.planes[2].height = 8; }, true},
        {"no luma data", [](VideoFrame& f) { f.planes[0].data = nullptr; }, false},
        {"short stride", [](VideoFrame& f) { f.planes[0].stride = 15; }, false},
        {"chroma of another size", [](VideoFrame& f) { f.planes[1].width = 5; }, false},
        {"chroma planes differ", [](VideoFrame& f) { f.planes[2].height = 8; }, false},
        {"picture at the plane's edge", [](VideoFrame& f) { f.pictureX = 2, f.pictureWidth = 14; }, true},
        {"picture past the plane", [](VideoFrame& f) { f.pictureY = 1; }, false},
        {"empty picture", [](VideoFrame& f) { f.pictureWidth = 0; }, false},
    };
    for (const Case& c : cases) {
        auto frame = MakeFrame(0.0);
        c.change(*frame);
        EXPECT_EQ(c.consistent, frame->IsConsistent()) << c.name;
    }
}
