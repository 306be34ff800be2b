/*
 * These tests push planar float sound into OpenALStreamInterface and look at what reaches a fake
 * stream, and at the clock the interface derives from it. A ScopedMaker has to be in place before
 * the interface is constructed, because that is when it asks for its stream. insertData
 * interleaves a block and queues it, Update sets the time from the played position, and Restart
 * drops the queue. Whether playback starts, and how loud, depends on the state given to
 * PublishAppState, which all interfaces share.
 */
#include "audio/stream_interface.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/allocation_limit.h"
#include "support/test_support.h"
#include "video_test_support.h"

using namespace videotest;

namespace {

class StreamInterfaceTest : public ::testing::Test {
protected:
    // The published state is static and outlives a test, so it is reset both before and after;
    // otherwise an inactive window left by one test would keep the next one silent.
    void SetUp() override { audio::OpenALStreamInterface::PublishAppState(true, 1.0f); }
    void TearDown() override { audio::OpenALStreamInterface::PublishAppState(true, 1.0f); }
    FakeMaker maker_;
};

// Planar test sound: channel c, sample j holds c * 10000 + j.
std::vector<std::vector<float>> Planar(int channels, int samples)
{
    std::vector<std::vector<float>> data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples)));
    for (int c = 0; c < channels; ++c) {
        // Channel 1, sample 5 holds 10005. Blocks here stay below 10000 samples, so no two
        // channels share a value, and floats hold these whole numbers exactly.
        for (int j = 0; j < samples; ++j) data[c][j] = static_cast<float>(c * 10000 + j);
    }
    return data;
}

} // namespace

TEST_F(StreamInterfaceTest, BlocksArePushedInterleavedOrStraightForMono)
{
    ScopedMaker installed(&maker_);
    struct Case {
        int channels;
        size_t bytes;
    };
    // The sizes are channels * 1024 samples * 4 bytes per float, for example 2 * 1024 * 4 = 8192.
    for (const Case& c : {Case{2, 8192}, Case{1, 4096}, Case{6, 24576}}) {
        SCOPED_TRACE(c.channels);
        audio::OpenALStreamInterface sink(nullptr, c.channels, 44100);
        ASSERT_TRUE(sink.HasStream());
        FakePushStream& stream = *maker_.last;
        auto planar = Planar(c.channels, 1024);
        std::vector<float*> pointers;
        for (auto& channel : planar) pointers.push_back(channel.data());

        sink.insertData(pointers.data(), 1024);
        EXPECT_EQ(c.bytes, stream.lastBytes);
        EXPECT_EQ(1024u, sink.GetPushedFrames());
        if (c.channels == 1) {
            EXPECT_EQ(planar[0].data(), stream.lastData);  // no copy
            EXPECT_EQ(0u, sink.GetBufferCapacity());
        } else {
            for (size_t i = 0; i < stream.lastSamples.size(); ++i) {
                // Interleaved index i belongs to sample j and channel k: in stereo, i = 5 gives j
                // = 2 and k = 1, so 10002 is expected.
                const size_t j = i / static_cast<size_t>(c.channels), k = i % static_cast<size_t>(c.channels);
                ASSERT_EQ(static_cast<float>(k * 10000 + j), stream.lastSamples[i]) << i;
            }
            EXPECT_EQ(c.bytes, sink.GetBufferCapacity());
            sink.insertData(pointers.data(), 512);  // a smaller block keeps the buffer
            EXPECT_EQ(c.bytes, sink.GetBufferCapacity());
        }
        // Nothing for empty blocks.
        const uint64_t pushed = sink.GetPushedFrames();
        sink.insertData(pointers.data(), 0);
        // A null block is ignored even with a sample count, so neither call may move the pushed
        // total.
        sink.insertData(nullptr, 1024);
        EXPECT_EQ(pushed, sink.GetPushedFrames());
    }
}

TEST_F(StreamInterfaceTest, WithoutABackEndThereIsNoStreamAndTimeAddsUp)
{
    testsupport::ScopedLogCapture log;
    audio::OpenALStreamInterface sink(nullptr, 2, 44100);
    EXPECT_FALSE(sink.HasStream());
    // With no stream there is nothing to wait for, so it counts as played out; otherwise a clip
    // without a sound device could never end.
    EXPECT_TRUE(sink.IsPlayedOut());
    EXPECT_TRUE(log.Text().empty());
    auto planar = Planar(2, 16);
    float* pointers[2] = {planar[0].data(), planar[1].data()};
    sink.insertData(pointers, 16);
    // Dropped blocks are not counted, since a total that no device plays down would never be
    // reached.
    EXPECT_EQ(0u, sink.GetPushedFrames());

    sink.Update(0.25f);
    sink.Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, sink.GetTime());
    sink.Pause();
    sink.Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, sink.GetTime());
}

TEST_F(StreamInterfaceTest, TheClockIsThePlayedPositionPlusTheFrameTimeUnlessPaused)
{
    ScopedMaker installed(&maker_);
    audio::OpenALStreamInterface sink(nullptr, 2, 48000);
    FakePushStream& stream = *maker_.last;
    auto planar = Planar(2, 4800);
    float* pointers[2] = {planar[0].data(), planar[1].data()};
    sink.insertData(pointers, 4800);

    stream.played = 2400;
    sink.Update(0.02f);
    // 2400 frames at 48000 Hz are 0.05 s, plus the frame time of 0.02 s.
    EXPECT_FLOAT_EQ(0.07f, sink.GetTime());
    sink.Pause();
    sink.Update(0.02f);
    // While paused the frame time is left out, so the clock falls back to the played position
    // alone.
    EXPECT_FLOAT_EQ(0.05f, sink.GetTime());
    EXPECT_FALSE(sink.IsPlayedOut());
    stream.played = 4800;
    // Played out means that the played frames have caught up with the 4800 pushed.
    EXPECT_TRUE(sink.IsPlayedOut());

    // A seek drops the queued sound and counts on from the target.
    sink.Restart(2.0f);
    EXPECT_EQ(1, stream.flushes);
    // The pushed total restarts with the flush, so that it can again be compared with the stream's
    // played count.
    EXPECT_EQ(0u, sink.GetPushedFrames());
    EXPECT_FLOAT_EQ(2.0f, sink.GetTime());
    sink.Play();
    sink.insertData(pointers, 4800);
    stream.played = 1200;
    sink.Update(0.0f);
    // The restart point plus what has played since: 2.0 + 1200 / 48000 = 2.025.
    EXPECT_FLOAT_EQ(2.025f, sink.GetTime());
    // Seeking the timer itself only sets the time.
    sink.Seek(7.0f);
    EXPECT_FLOAT_EQ(7.0f, sink.GetTime());
}

TEST_F(StreamInterfaceTest, PlaybackStartsOnlyWhileTheWindowIsActiveAndTakesTheVolume)
{
    ScopedMaker installed(&maker_);
    audio::OpenALStreamInterface sink(nullptr, 1, 22050);
    FakePushStream& stream = *maker_.last;
    auto planar = Planar(1, 256);
    float* pointers[1] = {planar[0].data()};

    audio::OpenALStreamInterface::PublishAppState(false, 0.5f);
    sink.insertData(pointers, 256);
    sink.Update(0.02f);
    // Sound is queued even while the window is inactive; only the start of playback is held back.
    EXPECT_EQ(256u, stream.queued);  // still pushed
    EXPECT_EQ(0, stream.plays.load());

    // Focus back: the next block starts it at the published volume; so does the next frame
    // when no block comes (the decoder may be waiting on a full queue).
    audio::OpenALStreamInterface::PublishAppState(true, 0.5f);
    sink.insertData(pointers, 256);
    EXPECT_EQ(1, stream.plays.load());
    EXPECT_FLOAT_EQ(0.5f, stream.volume.load());
    audio::OpenALStreamInterface::PublishAppState(true, 0.8f);
    sink.Update(0.02f);
    // One play came from the block and one from this update, so each of the two paths can start
    // the stream by itself.
    EXPECT_EQ(2, stream.plays.load());
    EXPECT_FLOAT_EQ(0.8f, stream.volume.load());

    // Volumes out of range are kept within 0..1.
    audio::OpenALStreamInterface::PublishAppState(true, 3.0f);
    EXPECT_FLOAT_EQ(1.0f, audio::OpenALStreamInterface::GetPublishedVolume());
}

TEST_F(StreamInterfaceTest, OutOfMemoryDropsTheBlockWithOneLineEach)
{
    ScopedMaker installed(&maker_);
    testsupport::ScopedLogCapture log;
    audio::OpenALStreamInterface sink(nullptr, 2, 44100);
    FakePushStream& stream = *maker_.last;
    auto planar = Planar(2, 1024);
    float* pointers[2] = {planar[0].data(), planar[1].data()};
    sink.insertData(pointers, 512);
    // 512 stereo frames need 512 * 2 * 4 = 4096 bytes.
    ASSERT_EQ(4096u, sink.GetBufferCapacity());
    {
        testsupport::ScopedAllocationLimit limit(4096);
        sink.insertData(pointers, 1024);  // needs 8,192 bytes
    }
    EXPECT_TRUE(log.Contains("Unable to alloc memory for stream audio!!"));
    // The old buffer is gone after the failed growth, so the capacity must read 0; a stale value
    // would let the next block be written into memory that no longer exists.
    EXPECT_EQ(0u, sink.GetBufferCapacity());
    EXPECT_EQ(512u, stream.queued);
    sink.insertData(pointers, 1024);  // memory back: it grows again
    EXPECT_EQ(8192u, sink.GetBufferCapacity());
    // The failed block is lost rather than queued later: 512 + 1024 = 1536.
    EXPECT_EQ(1536u, stream.queued);
}

TEST_F(StreamInterfaceTest, TheFactoryMakesAnInterfacePerClip)
{
    ScopedMaker installed(&maker_);
    auto sink = audio::AudioInterfaceFac::GetInstance().CreateInstance(nullptr, 2, 32000);
    ASSERT_TRUE(sink);
    EXPECT_EQ(2, sink->GetChannels());
    EXPECT_EQ(32000, sink->GetRate());
    EXPECT_TRUE(sink->HasStream());
    EXPECT_EQ(32000, maker_.last->Rate());
    sink->ReleaseStream();
    // The flag is shared with the fake stream, so it can still be read after the stream has been
    // destroyed.
    EXPECT_FALSE(*maker_.lastAlive);
    EXPECT_FALSE(sink->HasStream());
}
