/*
 * Drives the mixer by rendering a chosen number of frames and measuring the samples that come out,
 * so results depend on frame counts and not on real time. Sound reaches the output in three ways:
 * voices borrowed from a buffer, channels that decode a stream, and push streams that the caller
 * owns and fills. Buffers and channels are named by handles, where 0 means failure and a freed
 * handle must stay dead even when its slot is used again. Constant levels serve as test sounds
 * because their mean shows gain, mixing and play position directly. The switch that simulates a
 * missing device is shared by all mixers, so a test that sets it must clear it again.
 */
#include "audio/al_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "audio/handle_table.h"
#include "audio_test_util.h"

namespace {

using audio::AlMixer;
using audiotest::Loopback;
using audiotest::MeanOf;
using audiotest::PeakOf;

// Frames in one second of output, used to turn times into frame offsets.
constexpr size_t kMixerSecond = 44100;

TEST(AlMixerTest, GainScalesTheOutputLinearly)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Level(0.5, 1.0), false);
    ASSERT_NE(buffer, 0u);
    // Each pass stops its voice at the end, because voices add up and a leftover one would raise
    // the next mean. With gain 0.25 the level 0.5 must come out as 0.125.
    for (float gain : {1.0f, 0.5f, 0.25f, 0.0f}) {
        SCOPED_TRACE(gain);
        const uint32_t ch = lb.mixer.GetBufferChannel(buffer);
        ASSERT_NE(ch, 0u);
        lb.mixer.SetGain(ch, gain);
        ASSERT_TRUE(lb.mixer.Play(ch, true));
        // 0.1 s is 4410 frames, enough to cover the measured range that ends at 4096.
        const audiotest::Frames out = lb.Render(0.1);
        // Past the first block, where the mixer ramps to the new gain.
        EXPECT_NEAR(MeanOf(out, 2048, 4096, 0), 0.5f * gain, 0.01f);
        EXPECT_NEAR(MeanOf(out, 2048, 4096, 1), 0.5f * gain, 0.01f);
        lb.mixer.Stop(ch);
    }
}

TEST(AlMixerTest, RateSetsThePitch)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Tone(441.0, 2.0), false);
    struct Case {
        int hz;
        int crossings;  // rising crossings in half a second
    };
    // A 441 Hz tone rises through zero about 220 times in half a second. Half the rate halves that
    // and double the rate doubles it, while rate 0 gives the same pitch as 44100, the buffer's own
    // rate. The double rate uses up one second of sound, so the two-second tone does not run out.
    for (const Case& c : {Case{44100, 220}, Case{22050, 110}, Case{88200, 441}, Case{0, 220}}) {
        SCOPED_TRACE(c.hz);
        const uint32_t ch = lb.mixer.GetBufferChannel(buffer);
        lb.mixer.SetRate(ch, c.hz);
        lb.mixer.Play(ch, true);
        const audiotest::Frames out = lb.Render(0.5);
        EXPECT_NEAR(audiotest::RisingCrossings(out, 0, kMixerSecond / 2), c.crossings, 2);
        lb.mixer.Stop(ch);
    }
}

TEST(AlMixerTest, LoopingBufferRepeatsAndPlainOneEnds)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Level(0.5, 0.05), loop);
        const uint32_t ch = lb.mixer.GetBufferChannel(buffer);
        lb.mixer.Play(ch, true);
        const audiotest::Frames out = lb.Render(0.5);
        // The sound lasts 0.05 s and the mean is taken from 0.4 s to 0.5 s, so only a buffer that
        // repeats can still be heard there.
        EXPECT_NEAR(MeanOf(out, kMixerSecond * 4 / 10, kMixerSecond / 2), loop ? 0.5f : 0.0f, 0.01f);
        EXPECT_EQ(lb.mixer.IsPlaying(ch), loop);
        // Freeing the buffer also ends its voices, so the looping one does not sound into the next
        // pass.
        lb.mixer.FreeBuffer(buffer);
    }
}

TEST(AlMixerTest, TenVoicesPerBufferThenNoChannel)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Level(0.05, 1.0), false);
    std::vector<uint32_t> voices;
    for (int i = 0; i < AlMixer::kVoicesPerBuffer; ++i) {
        const uint32_t ch = lb.mixer.GetBufferChannel(buffer);
        ASSERT_NE(ch, 0u) << i;
        // Each voice is started so that it counts as busy, since a silent one may be handed out
        // again. Nothing is rendered in this test, so none of them runs out.
        lb.mixer.Play(ch, true);
        voices.push_back(ch);
    }
    // Clears the last error, so the code checked below can only come from the refused request.
    lb.mixer.SetError(audio::kErrorNone);
    EXPECT_EQ(lb.mixer.GetBufferChannel(buffer), 0u);
    EXPECT_EQ(lb.mixer.LastError(), audio::kErrorNoChannel);
    // A voice that went silent is taken over under a new handle; the old one is dead.
    lb.mixer.Stop(voices[3]);
    const uint32_t again = lb.mixer.GetBufferChannel(buffer);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, voices[3]);
    EXPECT_FALSE(lb.mixer.IsChannel(voices[3]));
    // Taking over one voice must leave the handles of the others valid.
    EXPECT_TRUE(lb.mixer.IsChannel(voices[4]));
    EXPECT_TRUE(lb.mixer.IsBufferPlaying(buffer));
}

TEST(AlMixerTest, StaleHandlesReachNothing)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Level(0.5, 1.0), false);
    const uint32_t ch = lb.mixer.GetBufferChannel(buffer);
    lb.mixer.Play(ch, true);
    lb.mixer.FreeBuffer(buffer);
    // The freed slots are taken again by new objects; the old handles must not reach them.
    const uint32_t buffer2 = lb.mixer.CreateBuffer(audiotest::Level(0.25, 1.0), false);
    const uint32_t ch2 = lb.mixer.GetBufferChannel(buffer2);
    ASSERT_NE(buffer2, buffer);
    ASSERT_NE(ch2, ch);
    // Equal index bits prove that the new buffer sits in the old one's slot and that only the
    // generation differs. Without this the checks below could pass merely because the slot was
    // empty.
    EXPECT_EQ(buffer2 & audio::HandleTable<int>::kIndexMask, buffer & audio::HandleTable<int>::kIndexMask);
    EXPECT_FALSE(lb.mixer.IsBuffer(buffer));
    EXPECT_FALSE(lb.mixer.IsChannel(ch));
    EXPECT_FALSE(lb.mixer.Play(ch, true));
    EXPECT_EQ(lb.mixer.LastError(), audio::kErrorHandle);
    lb.mixer.SetGain(ch, 1.0f);
    lb.mixer.Stop(ch);
    // Queries through a dead handle answer false or 0 and must not report on the new voice in its
    // place.
    EXPECT_FALSE(lb.mixer.IsPlaying(ch));
    EXPECT_EQ(lb.mixer.GetBufferChannel(buffer), 0u);
    EXPECT_EQ(lb.mixer.GetLengthFrames(ch), 0u);
    EXPECT_EQ(lb.mixer.GetLevel(ch), 0.0f);
    EXPECT_EQ(lb.mixer.GetGain(ch2), 1.0f);
    EXPECT_EQ(lb.mixer.IsPlaying(ch2), false);
}

TEST(HandleTableTest, GenerationsWrapWithoutReachingZero)
{
    audio::HandleTable<int> table;
    uint32_t first = table.Add(std::make_unique<int>(1));
    uint32_t h = first;
    // Cycle one slot through every generation: the handle never becomes 0 nor the first again
    // until the generations have wrapped round.
    for (uint32_t i = 1; i < audio::HandleTable<int>::kGenerationMask; ++i) {
        table.Remove(h);
        h = table.Add(std::make_unique<int>(2));
        ASSERT_NE(h, 0u);
        ASSERT_NE(h, first);
    }
    EXPECT_EQ(table.Find(first), nullptr);
    EXPECT_NE(table.Find(h), nullptr);
    // No object may ever be found under 0, since callers take 0 as the sign of failure.
    EXPECT_EQ(table.Find(0), nullptr);
}

// Joins two constant levels, each lasting the given seconds, so the result is twice that long and
// the level heard tells which half is playing.
audio::Pcm TwoLevels(double a, double b, double seconds)
{
    audio::Pcm first = audiotest::Level(a, seconds);
    const audio::Pcm second = audiotest::Level(b, seconds);
    first.samples.insert(first.samples.end(), second.samples.begin(), second.samples.end());
    return first;
}

// Encodes the samples as a WAV in memory and opens a decoder on it, so the stream tests go through
// real decoding without a file on disk. The error text is not passed on.
std::unique_ptr<audio::StreamDecoder> WavStream(const audio::Pcm& pcm, bool loop = false)
{
    std::string error;
    return audio::MakeStreamDecoder("x.wav", audiotest::Encode(pcm), loop, error);
}

TEST(AlMixerTest, StreamPlaysOutThenStops)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t ch = lb.mixer.CreateStream(WavStream(audiotest::Level(0.5, 0.3)));
    ASSERT_NE(ch, 0u);
    EXPECT_FALSE(lb.mixer.IsPlaying(ch));
    ASSERT_TRUE(lb.mixer.Play(ch, false));
    audiotest::Frames out = lb.Render(0.1);
    EXPECT_TRUE(lb.mixer.IsPlaying(ch));
    // Positions and lengths are in frames: 0.1 s is 4410 and the whole 0.3 s is 13230.
    EXPECT_EQ(lb.mixer.GetPositionFrames(ch), 4410u);
    EXPECT_EQ(lb.mixer.GetLengthFrames(ch), 13230u);
    out = lb.Render(0.3);
    // 8820 frames are left of the 13230, so output is loud up to there and silent after. The two
    // ranges keep clear of that edge.
    EXPECT_NEAR(MeanOf(out, 0, 8000), 0.5f, 0.01f);
    EXPECT_NEAR(MeanOf(out, 9000, 13000), 0.0f, 0.01f);
    EXPECT_FALSE(lb.mixer.IsPlaying(ch));
    lb.mixer.FreeChannel(ch);
    EXPECT_FALSE(lb.mixer.IsChannel(ch));
}

TEST(AlMixerTest, StreamSeekAndLoop)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t ch = lb.mixer.CreateStream(WavStream(TwoLevels(0.25, 0.75, 0.5), true));
    lb.mixer.Play(ch, false);
    lb.Render(0.1);
    // Each half is 22050 frames long, so frame 30000 lies in the louder second half.
    ASSERT_TRUE(lb.mixer.SetPositionFrames(ch, 30000));
    EXPECT_EQ(lb.mixer.GetPositionFrames(ch), 30000u);
    audiotest::Frames out = lb.Render(0.1);
    EXPECT_NEAR(MeanOf(out, 512, 4000), 0.75f, 0.01f);
    // 44100 frames in all: from 34410 it runs out at 44100 and starts again at the first half.
    out = lb.Render(0.5);
    // From 34410 there are 9690 frames left before the end, so the loud level holds up to 9000 and
    // the quiet first half is heard from 10500 on.
    EXPECT_NEAR(MeanOf(out, 0, 9000), 0.75f, 0.01f);
    EXPECT_NEAR(MeanOf(out, 10500, 20000), 0.25f, 0.01f);
    EXPECT_TRUE(lb.mixer.IsPlaying(ch));
    // The position wraps with the loop and does not keep growing: 34410 + 22050 = 56460, which is
    // 12360 in the second round.
    EXPECT_NEAR(static_cast<double>(lb.mixer.GetPositionFrames(ch)), (34410 + 22050) % 44100, 1.0);
}

TEST(AlMixerTest, LevelFollowsThePlayPosition)
{
    // Buffer voices and streams must report the same levels, so both kinds go through the same
    // steps.
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream);
        Loopback lb;
        ASSERT_TRUE(lb.ok);
        const audio::Pcm pcm = TwoLevels(0.8, 0.2, 0.2);
        const uint32_t ch = stream ? lb.mixer.CreateStream(WavStream(pcm))
                                   : lb.mixer.GetBufferChannel(lb.mixer.CreateBuffer(pcm, false));
        lb.mixer.SetGain(ch, 0.1f);  // the level is the data's, before gain
        lb.mixer.Play(ch, true);
        lb.Render(0.1);
        EXPECT_NEAR(lb.mixer.GetLevel(ch), 0.8f, 0.01f);
        // 10 ms into the quiet half: the 20 ms window still reaches the loud one.
        lb.RenderFrames(kMixerSecond / 10 + kMixerSecond / 100);
        EXPECT_NEAR(lb.mixer.GetLevel(ch), 0.8f, 0.01f);
        // This moves on 882 frames to 10143, which is 30 ms past the change at 8820. The 20 ms
        // window now starts at 9261 and holds only quiet samples.
        lb.RenderFrames(kMixerSecond / 50);
        EXPECT_NEAR(lb.mixer.GetLevel(ch), 0.2f, 0.01f);
        // Runs past the end at frame 17640, after which the level must be exactly 0.
        lb.Render(0.3);
        EXPECT_EQ(lb.mixer.GetLevel(ch), 0.0f);
    }
}

TEST(AlMixerTest, PausedOutputHoldsEverySource)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t ch = lb.mixer.GetBufferChannel(lb.mixer.CreateBuffer(audiotest::Level(0.5, 1.0), false));
    lb.mixer.Play(ch, true);
    lb.Render(0.1);
    lb.mixer.PauseOutput();
    // Plays may start while paused; nothing sounds or moves until the output resumes.
    const uint32_t stream = lb.mixer.CreateStream(WavStream(audiotest::Level(0.25, 1.0)));
    EXPECT_TRUE(lb.mixer.Play(stream, false));
    const audiotest::Frames out = lb.Render(0.2);
    EXPECT_EQ(PeakOf(out, 0, out.size() / 2), 0.0f);
    EXPECT_EQ(lb.mixer.GetPositionFrames(ch), 4410u);
    EXPECT_EQ(lb.mixer.GetPositionFrames(stream), 0u);
    lb.mixer.ResumeOutput();
    const audiotest::Frames after = lb.Render(0.1);
    // Both sources sound once the output resumes, so the levels add up: 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(MeanOf(after, 1024, 4000), 0.75f, 0.01f);
    // Only the 0.1 s before and the 0.1 s after the pause count, 4410 + 4410 frames. The 0.2 s
    // rendered while paused moved nothing.
    EXPECT_EQ(lb.mixer.GetPositionFrames(ch), 8820u);
}

// Builds interleaved samples, so the vector holds frames times channels values: 4410 stereo frames
// take 8820 floats.
std::vector<float> ConstantFrames(float value, size_t frames, int channels = 2)
{
    return std::vector<float>(frames * static_cast<size_t>(channels), value);
}

TEST(AlMixerPushTest, PutPlayCountAndFlush)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::unique_ptr<audio::PushStream> push = lb.mixer.CreatePushStream(44100, channels);
        ASSERT_TRUE(push);
        EXPECT_EQ(push->Rate(), 44100);
        EXPECT_EQ(push->Channels(), channels);
        const std::vector<float> block = ConstantFrames(0.5f, 4410, channels);
        // Put counts frames, not samples, so the number is the same for mono and stereo.
        ASSERT_TRUE(push->Put(block.data(), 4410));
        // Queued but not started: nothing plays.
        lb.Render(0.05);
        EXPECT_EQ(push->PlayedFrames(), 0u);
        push->Play();
        push->SetVolume(0.5f);
        audiotest::Frames out = lb.RenderFrames(2048);
        EXPECT_EQ(push->PlayedFrames(), 2048u);
        if (channels == 2) {
            // Level 0.5 at volume 0.5 gives 0.25.
            EXPECT_NEAR(MeanOf(out, 1024, 2048), 0.25f, 0.01f);
        } else {
            // A mono source at the listener: the same on both sides, panned down by the mixer.
            EXPECT_GT(MeanOf(out, 1024, 2048), 0.1f);
            EXPECT_NEAR(MeanOf(out, 1024, 2048, 0), MeanOf(out, 1024, 2048, 1), 0.001f);
        }
        out = lb.Render(0.2);
        // Only 2362 frames were still queued for the 8820 rendered. The count stops at the 4410
        // that were put, because silence after the queue runs dry is not counted.
        EXPECT_EQ(push->PlayedFrames(), 4410u);
        EXPECT_NEAR(MeanOf(out, 3000, 4000), 0.0f, 0.001f);
        // Flush drops what is queued and counts from 0 again.
        ASSERT_TRUE(push->Put(block.data(), 4410));
        lb.RenderFrames(1024);
        push->Flush();
        EXPECT_EQ(push->PlayedFrames(), 0u);
        out = lb.Render(0.1);
        EXPECT_EQ(push->PlayedFrames(), 0u);
        EXPECT_NEAR(PeakOf(out, 512, 4000), 0.0f, 0.001f);
        ASSERT_TRUE(push->Put(block.data(), 1000));
        lb.Render(0.1);
        // There is no new Play after the Flush: the stream stays started, and fresh data sounds as
        // soon as it is put.
        EXPECT_EQ(push->PlayedFrames(), 1000u);
    }
}

TEST(AlMixerPushTest, RefusesBadShapesAndOverfill)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    // The cases are no channels, too many channels, a zero rate and a negative rate. The error is
    // cleared each time, so every refusal must set it anew.
    for (auto [rate, channels] : {std::pair{44100, 0}, std::pair{44100, 3}, std::pair{0, 2}, std::pair{-1, 1}}) {
        lb.mixer.SetError(audio::kErrorNone);
        EXPECT_FALSE(lb.mixer.CreatePushStream(rate, channels)) << rate << " " << channels;
        EXPECT_EQ(lb.mixer.LastError(), audio::kErrorFormat);
    }
    // The low rate keeps the limit small, as it is the rate times kMaxPushSeconds. The stream is
    // never started, so its queue only grows.
    std::unique_ptr<audio::PushStream> push = lb.mixer.CreatePushStream(1000, 1);
    ASSERT_TRUE(push);
    const size_t limit = 1000 * AlMixer::kMaxPushSeconds;
    const std::vector<float> data = ConstantFrames(0.1f, limit + 1, 1);
    // A block that is too large is refused whole: nothing of it is queued, or the next two calls
    // could not fill the queue exactly to the limit.
    EXPECT_FALSE(push->Put(data.data(), limit + 1));
    EXPECT_TRUE(push->Put(data.data(), limit - 1));
    EXPECT_TRUE(push->Put(data.data(), 1));
    EXPECT_FALSE(push->Put(data.data(), 1));
    EXPECT_FALSE(push->Put(nullptr, 1));
}

TEST(AlMixerPushTest, PutFromAnotherThread)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    std::unique_ptr<audio::PushStream> push = lb.mixer.CreatePushStream(44100, 2);
    // Started while still empty, so blocks put later must play without another Play.
    push->Play();
    const std::vector<float> block = ConstantFrames(0.25f, 441);
    // The producer puts 20 blocks of 441 frames, 8820 in all.
    std::thread producer([&] {
        for (int i = 0; i < 20; ++i) push->Put(block.data(), 441);
    });
    // Renders while the producer appends; whatever order they meet in, every frame plays once.
    lb.RenderFrames(2048);
    // Joining before the last render makes sure that every block is queued. The 22050 frames
    // rendered next are more than can be left, so the total does not depend on timing.
    producer.join();
    lb.Render(0.5);
    EXPECT_EQ(push->PlayedFrames(), 8820u);
}

TEST(AlMixerPushTest, StreamOutlivingTheMixerIsDeadNotDangling)
{
    // The mixer is held by pointer so that it can be destroyed while the push stream is still
    // alive.
    auto lb = std::make_unique<Loopback>();
    ASSERT_TRUE(lb->ok);
    std::unique_ptr<audio::PushStream> push = lb->mixer.CreatePushStream(44100, 2);
    const std::vector<float> block = ConstantFrames(0.25f, 441);
    push->Put(block.data(), 441);
    push->Play();
    lb->Render(0.05);
    EXPECT_EQ(push->PlayedFrames(), 441u);
    lb.reset();
    EXPECT_FALSE(push->Put(block.data(), 441));
    // The count survives the mixer and goes back to 0 only with the Flush below, while Play and
    // SetVolume must do nothing.
    EXPECT_EQ(push->PlayedFrames(), 441u);
    push->Flush();
    push->Play();
    push->SetVolume(1.0f);
    EXPECT_EQ(push->PlayedFrames(), 0u);
    // Destroyed explicitly after the mixer, since the destructor must not reach back into it
    // either.
    push.reset();
}

TEST(AlMixerDeviceTest, ReopenRebuildsBuffersChannelsAndPushStreams)
{
    Loopback lb;
    ASSERT_TRUE(lb.ok);
    const uint32_t buffer = lb.mixer.CreateBuffer(audiotest::Level(0.125, 1.0), true);
    const uint32_t voice = lb.mixer.GetBufferChannel(buffer);
    lb.mixer.Play(voice, true);
    const uint32_t stream = lb.mixer.CreateStream(WavStream(TwoLevels(0.25, 0.5, 0.5)));
    lb.mixer.Play(stream, false);
    std::unique_ptr<audio::PushStream> push = lb.mixer.CreatePushStream(44100, 2);
    // One second of silence adds nothing to the measured levels but still counts as played, and it
    // outlasts both 0.3 s renders.
    const std::vector<float> block = ConstantFrames(0.0f, 44100);
    push->Put(block.data(), 44100);
    push->Play();
    lb.Render(0.3);
    const uint64_t pushed = push->PlayedFrames();
    EXPECT_EQ(pushed, 13230u);

    lb.mixer.SimulateDisconnectForTests();
    EXPECT_FALSE(lb.mixer.IsConnected());
    // No device for a while: the state waits for the next attempt.
    AlMixer::ForceNoDeviceForTests(true);
    EXPECT_FALSE(lb.mixer.Reopen());
    EXPECT_FALSE(lb.mixer.IsOpen());
    // While no device is open, the stream still reports itself as playing at its old place, but
    // the buffer gives out no new voices.
    EXPECT_TRUE(lb.mixer.IsPlaying(stream));
    EXPECT_EQ(lb.mixer.GetPositionFrames(stream), 13230u);
    EXPECT_EQ(lb.mixer.GetBufferChannel(buffer), 0u);
    // The switch is static, so leaving it on would also keep the mixers of later tests from
    // opening.
    AlMixer::ForceNoDeviceForTests(false);
    ASSERT_TRUE(lb.mixer.Reopen());
    EXPECT_TRUE(lb.mixer.IsConnected());

    // Same handles, same places: the stream carries on from 0.3 s, the loop and the push count too.
    EXPECT_EQ(lb.mixer.GetPositionFrames(stream), 13230u);
    EXPECT_EQ(lb.mixer.GetPositionFrames(voice), 13230u);
    EXPECT_EQ(push->PlayedFrames(), pushed);
    const audiotest::Frames out = lb.Render(0.3);
    // The stream has 8820 frames of its first half left. The loop adds 0.125 to it, giving 0.125 +
    // 0.25 = 0.375, and then 0.125 + 0.5 = 0.625 in the second half.
    EXPECT_NEAR(MeanOf(out, 1024, 8000), 0.375f, 0.01f);
    EXPECT_NEAR(MeanOf(out, 9500, 13000), 0.625f, 0.01f);
    EXPECT_EQ(push->PlayedFrames(), pushed + 13230u);
    EXPECT_NE(lb.mixer.GetBufferChannel(buffer), 0u);
}

TEST(AlMixerDeviceTest, NoDeviceRefusesEverything)
{
    AlMixer::ForceNoDeviceForTests(true);
    AlMixer mixer;
    EXPECT_FALSE(mixer.Open({true, false}));
    // Only Open needs the missing device, so the switch goes back at once, before any check can
    // fail.
    AlMixer::ForceNoDeviceForTests(false);
    EXPECT_EQ(mixer.LastError(), audio::kErrorDriver);
    EXPECT_FALSE(mixer.IsOpen());
    // A mixer that was never opened does not count as disconnected, as it has lost no device.
    EXPECT_TRUE(mixer.IsConnected());
    EXPECT_EQ(mixer.CreateBuffer(audiotest::Level(0.5, 0.1), false), 0u);
    // Open itself failed with the driver error, while calls on a mixer that is not open report the
    // init error.
    EXPECT_EQ(mixer.LastError(), audio::kErrorInit);
    EXPECT_EQ(mixer.CreateStream(WavStream(audiotest::Level(0.5, 0.1))), 0u);
    EXPECT_FALSE(mixer.CreatePushStream(44100, 2));
    // Filled with ones, so the zero read back proves that Render wrote silence as far as the last
    // of the 4 stereo frames.
    float out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    mixer.Render(out, 4);
    EXPECT_EQ(out[7], 0.0f);
    mixer.Pump();
}

}  // namespace
