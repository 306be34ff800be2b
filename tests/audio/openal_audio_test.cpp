// The back end through a loopback device: what the player would hear, read off the rendered
// samples, with the pump and Update stepped by hand.
#include "audio/openal_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "../../tools/soundgen/mod_writer.h"
#include "audio/audio_set.h"
#include "audio_test_util.h"
#include "core/file_io.h"
#include "core/vfs.h"
#include "support/test_support.h"

namespace {

using audio::OpenALAudio;
using audiotest::Frames;
using audiotest::MeanOf;

// Frames in one second of rendered output. The window bounds passed to the measuring helpers count
// frames, not samples, so a stereo block holds twice as many values.
constexpr size_t kOpenALSecond = 44100;

// Stereo DC: left and right levels of their own, so two tracks can be told apart.
audio::Pcm Sides(double left, double right, double seconds)
{
    audio::Pcm pcm;
    pcm.rate = 44100;
    pcm.channels = 2;
    // The cast truncates, so 5.0 s gives 220500 frames and 441000 interleaved samples.
    const size_t frames = static_cast<size_t>(seconds * 44100);
    for (size_t f = 0; f < frames; ++f) {
        // Rounding half away from zero turns 0.5 into 16383.5 and then 16384, exactly half of the
        // 16-bit range of 32768; 0.25 becomes 8192 in the same way.
        pcm.samples.push_back(static_cast<int16_t>(std::lround(left * 32767)));
        pcm.samples.push_back(static_cast<int16_t>(std::lround(right * 32767)));
    }
    return pcm;
}

// Each test gets its own temporary data root and a back end that is built but not yet initialised.
// A test adds its files or changes static switches first, calls Start, and then drives time with
// Run; nothing is heard and no fade moves between calls to Run.
class OpenALAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system object is shared by the whole process, so it is reset before it is
        // pointed at this test's directory, and reset again in TearDown before that directory goes
        // away.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        WriteFile("sounds/segments.lua", "AudioSegments = {}");
        WriteSound("sounds/level.wav", audiotest::Level(0.5, 2.0));
        // One track sounds on the left, one on the right and one on both at half their level, so
        // the mean of one output channel tells which tracks are playing and how loud each is.
        WriteSound("music/left.wav", Sides(0.5, 0.0, 5.0));
        WriteSound("music/right.wav", Sides(0.0, 0.5, 5.0));
        WriteSound("music/both.wav", Sides(0.25, 0.25, 5.0));
        audio = std::make_unique<OpenALAudio>(OpenALAudio::Options{true, false});
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object is destroyed, because a test may have
        // installed this back end and the pointer would otherwise dangle.
        audio::Audio::Install(nullptr);
        audio.reset();
        // This switch is static and outlives the fixture. Resetting it here keeps a test that
        // stopped early at a failed ASSERT from leaving later tests without a device.
        audio::AlMixer::ForceNoDeviceForTests(false);
        vfs::VFS::ResetForTests();
    }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        // Names carry a folder such as "sounds/", which does not exist in a fresh temporary
        // directory.
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), bytes);
    }
    void WriteSound(const std::string& name, const audio::Pcm& pcm, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        const std::vector<uint8_t> bytes = audiotest::Encode(pcm, format);
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    void Start()
    {
        audio->Init("", false);
        // A failed ASSERT returns from this helper and not from the calling test, which then runs
        // on with the failure recorded.
        ASSERT_TRUE(audio->IsInitialised());
    }

    // Renders in steps of `step` seconds, calling Update after each.
    Frames Run(double seconds, double step = 0.1)
    {
        Frames all;
        // The small margin absorbs rounding in the sum: ten additions of 0.1 give
        // 0.9999999999999999, which without it would let Run(1.0) take an eleventh step.
        for (double t = 0.0; t + 1e-9 < seconds; t += step) {
            // Adding 0.5 rounds to the nearest frame, so a product that lands just below 4410 is
            // not cut to 4409.
            const size_t frames = static_cast<size_t>(step * 44100.0 + 0.5);
            Frames block(frames * 2);
            // Pumping before every chunk of at most 1024 frames keeps streams fed while a long
            // step is rendered. A step of 0.1 s is 4410 frames: four full chunks and one of 314.
            for (size_t at = 0; at < frames; at += 1024) {
                audio->Mixer().Pump();
                audio->Mixer().Render(block.data() + at * 2, std::min<size_t>(1024, frames - at));
            }
            all.insert(all.end(), block.begin(), block.end());
            // Update comes after the block has been rendered, so a gain it changes is first heard
            // in the next block. The fade tests count on this order.
            audio->Update(static_cast<float>(step));
        }
        audio->Mixer().Pump();
        return all;
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
    std::unique_ptr<OpenALAudio> audio;
};

TEST_F(OpenALAudioTest, EffectGainFollowsTheCategoryVolumesAndThreshold)
{
    Start();
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    ASSERT_NE(id, 0u);
    struct Case {
        int soundVolume;
        float volume;
        bool plays;
    };
    // sound scale 0.6 x sound volume x volume x 0.01; nothing unless volume x sound volume > 5.
    for (const Case& c : {Case{70, 1.0f, true}, Case{70, 0.5f, true}, Case{100, 0.25f, true}, Case{70, 0.05f, false},
                          Case{50, 0.1f, false}, Case{50, 0.1001f, true}}) {
        // With sound volume 70 and volume 1 the gain is 0.6 x 70 x 0.01 = 0.42, so a level of 0.5
        // is heard at 0.21. The limit itself is silent: 50 x 0.1 is exactly 5 and does not play,
        // while 50 x 0.1001 = 5.005 does.
        SCOPED_TRACE(testing::Message() << c.soundVolume << " " << c.volume);
        audio->SetSoundVolume(c.soundVolume);
        const uint32_t ch = audio->PlaySample(id, c.volume);
        EXPECT_EQ(ch != 0, c.plays);
        const Frames out = Run(0.1);
        const float gain = c.plays ? 0.6f * static_cast<float>(c.soundVolume) * c.volume * 0.01f : 0.0f;
        // The window begins after the first rendered chunk, which keeps the onset out of the mean,
        // and ends inside the 4410 frames of the run.
        EXPECT_NEAR(MeanOf(out, 1024, 4000), 0.5f * gain, 0.005f);
        // For the silent cases ch is 0, so stopping channel 0 has to be harmless.
        audio->StopChannel(ch);
    }
}

// A bank sound too long to hold whole in memory plays from its file as a stream, at the effect
// gain, and its channel is freed once it ends; one at the limit stays a sample.
TEST_F(OpenALAudioTest, BankSoundTooLongForASamplePlaysAsAStream)
{
    const audio::Pcm shortSound = audiotest::Level(0.5, 0.1);
    // The limit is the size of the decoded samples, so the short sound sits exactly on it and must
    // still count as a sample, although its WAV file is larger by the header. The long one has
    // five times the data.
    const size_t limit = shortSound.samples.size() * sizeof(int16_t);
    WriteSound("sounds/short.wav", shortSound);
    WriteSound("sounds/long.wav", audiotest::Level(0.5, 0.5));
    WriteFile("sounds/bank.lua", "SoundBank = { { Name = 'short', Filename = 'sounds/short.wav' },"
                                 " { Name = 'long', Filename = 'sounds/long.wav' } }");
    OpenALAudio::Options options{true, false};
    options.maxSampleBytes = limit;
    // The back end made in SetUp was never initialised and is replaced here, because the limit is
    // handed over at construction.
    audio = std::make_unique<OpenALAudio>(options);
    // The bank loads through the installed back end.
    audio::Audio::Install(audio.get());
    audio->Init("sounds/bank.lua", true);
    ASSERT_TRUE(audio->IsInitialised());
    ASSERT_NE(audio->GetSoundBank(), nullptr);
    EXPECT_FALSE(audio->IsStreamedOnly("sounds/short.wav"));
    // The lookup ignores letter case, unlike a plain comparison of names.
    EXPECT_TRUE(audio->IsStreamedOnly("Sounds/Long.WAV"));
    EXPECT_NE(log.Text().find("Sample sounds/long.wav is too long for a sample"), std::string::npos) << log.Text();

    audio->SetSoundVolume(100);
    EXPECT_NE(audio->GetSoundBank()->PlayEffect("short", -1), 0);
    // The short sound plays without opening a stream. The run that follows outlasts its 0.1 s, so
    // it adds nothing to the level measured for the long one.
    EXPECT_EQ(audio->GetEffectStreamCount(), 0u);
    Run(0.2);

    const int64_t channel = audio->GetSoundBank()->PlayEffect("long", -1);
    ASSERT_GT(channel, 0);
    EXPECT_EQ(audio->GetEffectStreamCount(), 1u);
    const Frames out = Run(0.2);
    EXPECT_NEAR(MeanOf(out, 1024, 4000), 0.5f * 0.6f, 0.005f);
    // Together with the run before, 0.8 s have been rendered, past the 0.5 s of the sound, so the
    // end has been reached and an Update has had the chance to free the stream.
    Run(0.6);
    EXPECT_EQ(audio->GetEffectStreamCount(), 0u);
    EXPECT_FALSE(audio->IsChannelPlaying(static_cast<uint32_t>(channel)));
}

TEST_F(OpenALAudioTest, MusicThresholdAndRepeatRequest)
{
    Start();
    audio->SetMusicVolume(5);
    // Volume 5 is on the limit and refused, 6 is above it. A refused request also leaves no
    // current track name behind.
    EXPECT_EQ(audio->PlayMusic("music/left.wav", 1.0f, true), 0u);
    EXPECT_EQ(audio->GetCurrentMusicName(), "");
    audio->SetMusicVolume(6);
    const uint32_t ch = audio->PlayMusic("music/left.wav", 1.0f, true);
    ASSERT_NE(ch, 0u);
    Frames out = Run(0.5);
    // Music has no extra scale like the 0.6 of effects: volume 6 gives 0.06, so the left side is
    // heard at 0.03.
    EXPECT_NEAR(MeanOf(out, 1024, 4000, 0), 0.5f * 0.06f, 0.002f);
    // The same track in other letters is the playing one: not restarted.
    EXPECT_EQ(audio->PlayMusic("MUSIC/Left.WAV", 1.0f, true), ch);
    EXPECT_NEAR(audio->GetMusicPosition(), 0.5f, 0.001f);
    EXPECT_NEAR(audio->GetMusicLength(), 5.0f, 0.001f);
    // Byte positions count decoded 16-bit stereo, 4 bytes a frame: half a second is 22050 frames
    // or 88200 bytes. Setting 176400 bytes below therefore lands on 1.0 s.
    EXPECT_EQ(audio->GetMusicPositionBytes(), 22050u * 4u);
    audio->SetMusicPositionBytes(44100u * 4u);
    EXPECT_NEAR(audio->GetMusicPosition(), 1.0f, 0.001f);
    // A position before the start is clamped to 0 instead of being refused.
    audio->SetMusicPosition(-3.0f);
    EXPECT_NEAR(audio->GetMusicPosition(), 0.0f, 0.001f);
    audio->SetMusicPosition(2.5f);
    EXPECT_NEAR(audio->GetMusicPosition(), 2.5f, 0.001f);
    audio->StopMusic();
    EXPECT_EQ(audio->GetMusicChannel(), 0u);
    // Stopping frees the channel within the call; no pump or Update is needed before the handle is
    // dead.
    EXPECT_FALSE(audio->Mixer().IsChannel(ch));
}

TEST_F(OpenALAudioTest, CrossfadeFallsAndRisesLinearlyOverTwoSeconds)
{
    Start();
    audio->SetMusicVolume(100);
    const uint32_t first = audio->PlayMusic("music/left.wav", 1.0f, true);
    Run(0.2);
    // The first time is the fade-out of the old track, the second the fade-in of the new one. The
    // old track keeps its handle and becomes the fading channel.
    const uint32_t second = audio->PlayMusicFaded("music/right.wav", 2.0f, 2.0f, 1.0f, true);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(audio->GetFadingChannel(), first);
    const Frames out = Run(2.2);
    // Block k (0.1 s each) plays at the gains set after k updates: p = k / 20.
    for (int k : {1, 5, 10, 15, 19}) {
        SCOPED_TRACE(k);
        // For k = 5 the window is frames 23074 to 26460 and p is 0.25, so the old track is
        // expected at 0.375 on the left and the new one at 0.125 on the right. Skipping 1024
        // frames leaves out the change of gain at the start of the block.
        const size_t from = static_cast<size_t>(k) * 4410 + 1024;
        const size_t to = static_cast<size_t>(k + 1) * 4410;
        const float p = static_cast<float>(k) / 20.0f;
        EXPECT_NEAR(MeanOf(out, from, to, 0), 0.5f * (1.0f - p), 0.01f);
        EXPECT_NEAR(MeanOf(out, from, to, 1), 0.5f * p, 0.01f);
    }
    // Run out: the old track is stopped and freed, the new one at full volume.
    EXPECT_EQ(audio->GetFadingChannel(), 0u);
    EXPECT_FALSE(audio->Mixer().IsChannel(first));
    EXPECT_NEAR(MeanOf(out, 21 * 4410 + 1024, 22 * 4410, 0), 0.0f, 0.001f);
    EXPECT_NEAR(MeanOf(out, 21 * 4410 + 1024, 22 * 4410, 1), 0.5f, 0.005f);
}

TEST_F(OpenALAudioTest, AThirdTrackStopsTheFadingOneAtOnce)
{
    Start();
    audio->SetMusicVolume(100);
    const uint32_t first = audio->PlayMusic("music/left.wav", 1.0f, true);
    const uint32_t second = audio->PlayMusicFaded("music/right.wav", 2.0f, 2.0f, 1.0f, true);
    Run(1.0);
    const uint32_t third = audio->PlayMusicFaded("music/both.wav", 2.0f, 2.0f, 1.0f, true);
    ASSERT_NE(third, 0u);
    // Checked before any Run, so the first track has to be gone by the time the call returns. At
    // most two tracks sound together: the newest and the one it replaced.
    EXPECT_FALSE(audio->Mixer().IsChannel(first));
    EXPECT_EQ(audio->GetFadingChannel(), second);
    EXPECT_EQ(audio->GetMusicChannel(), third);
    const Frames out = Run(0.2);
    // Left: only the third track (rising from 0); right: the second falling from where it was.
    EXPECT_NEAR(MeanOf(out, 4410 + 1024, 8820, 0), 0.25f * 0.05f, 0.01f);
    // The second track had risen to half, about 0.25, when it was replaced. A mean still above 0.2
    // one step later shows that it falls from that level and was not cut off.
    EXPECT_GT(MeanOf(out, 4410 + 1024, 8820, 1), 0.2f);
}

TEST_F(OpenALAudioTest, ATrackWithoutFadeInStartsAtFullVolumeDuringAnotherFadeIn)
{
    Start();
    audio->SetMusicVolume(100);
    audio->PlayMusic("music/both.wav", 1.0f, true);
    const uint32_t rising = audio->PlayMusicFaded("music/right.wav", 2.0f, 2.0f, 1.0f, true);
    Run(1.0);
    // A sting: the rising track fades out, the sting plays at once at its full volume.
    const uint32_t sting = audio->PlayMusicFaded("music/left.wav", 2.0f, -1.0f, 1.0f, false);
    ASSERT_NE(sting, 0u);
    EXPECT_EQ(audio->GetFadingChannel(), rising);
    const Frames out = Run(0.2);
    // The rising track is silent on the left, so this is the sting alone. It also shows that the
    // first track, still in its own fade-out, was dropped: its remainder would lift the mean above
    // 0.5.
    EXPECT_NEAR(MeanOf(out, 4410 + 1024, 8820, 0), 0.5f, 0.01f);
}

TEST_F(OpenALAudioTest, PitchIsTheRatioOfTheChannelsRateWithinTheDeviceRange)
{
    WriteSound("sounds/tone.wav", audiotest::Tone(441.0, 3.0));
    Start();
    audio->SetSoundVolume(100);
    const uint32_t id = audio->GetSample("sounds/tone.wav", false);
    struct Case {
        float ratio;
        double factor;
    };
    // The sign of the ratio is ignored, and the resulting rate is held between 100 and 200000 Hz:
    // 0.0001 x 44100 would be 4.41 Hz and is raised to 100, and 1000 x 44100 is lowered to 200000.
    for (const Case& c : {Case{1.0f, 1.0}, Case{-0.9f, 0.9}, Case{1.5f, 1.5},
                          Case{0.0001f, 100.0 / 44100.0}, Case{1000.0f, 200000.0 / 44100.0}}) {
        SCOPED_TRACE(c.ratio);
        const uint32_t ch = audio->PlaySample(id, 1.0f);
        audio->SetChannelPitch(ch, c.ratio);
        // One step of 0.5 s, in which a 441 Hz tone rises through zero 220.5 times, or 1000 times
        // at the highest rate. That rate uses up about 2.3 s of the sound, which is why the tone
        // lasts 3 s.
        const Frames out = Run(0.5, 0.5);
        const double crossings = audiotest::RisingCrossings(out, 0, kOpenALSecond / 2);
        EXPECT_NEAR(crossings, 220.5 * c.factor, 2.0 + 0.01 * 220.5 * c.factor);
        audio->StopChannel(ch);
    }
}

TEST_F(OpenALAudioTest, LoopingSampleRepeats)
{
    WriteSound("sounds/short.wav", audiotest::Level(0.5, 0.1));
    Start();
    audio->SetSoundVolume(100);
    const uint32_t looping = audio->PlaySample(audio->GetSample("sounds/short.wav", true), 1.0f);
    const Frames out = Run(1.0);
    // Measured in the last tenth of the second, long after a single pass of 0.1 s would have
    // ended. The channel length is still that of one pass.
    EXPECT_NEAR(MeanOf(out, kOpenALSecond * 9 / 10, kOpenALSecond), 0.5f * 0.6f, 0.005f);
    EXPECT_TRUE(audio->IsChannelPlaying(looping));
    EXPECT_NEAR(audio->GetChannelLength(looping), 0.1f, 0.001f);
}

TEST_F(OpenALAudioTest, StopAndSeekWhilePausedAreReplayedInOrderOnResume)
{
    Start();
    audio->SetSoundVolume(100);
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    // One sample id plays on three channels at once, each with its own position and its own entry
    // in the deferred list.
    const uint32_t moved = audio->PlaySample(id, 1.0f);
    const uint32_t stopped = audio->PlaySample(id, 1.0f);
    const uint32_t movedThenStopped = audio->PlaySample(id, 1.0f);
    Run(0.1);
    audio->Pause();
    EXPECT_EQ(audio->PlaySound("sounds/level.wav", 1.0f, 0.0f), 0u);  // no sounds while paused
    audio->SetChannelPosition(moved, 0.5f);
    audio->SetChannelPosition(moved, 1.5f);  // the later position replaces the earlier
    audio->StopChannel(stopped);
    audio->StopChannel(stopped);             // recorded once
    audio->SetChannelPosition(stopped, 0.2f);  // a stopped channel does not move
    audio->SetChannelPosition(movedThenStopped, 0.3f);
    audio->StopChannel(movedThenStopped);  // replaces the move
    // One entry remains per channel: the move to 1.5 s and two stops.
    EXPECT_EQ(audio->GetDeferredCount(), 3u);
    const Frames silent = Run(0.2);
    EXPECT_EQ(audiotest::PeakOf(silent, 0, silent.size() / 2), 0.0f);
    // While paused the stop is merely recorded, so the channel still reports that it is playing,
    // and the moved one reports the 0.1 s it had reached before the pause.
    EXPECT_TRUE(audio->IsChannelPlaying(stopped));
    EXPECT_NEAR(audio->GetChannelPosition(moved), 0.1f, 0.001f);
    audio->Resume();
    EXPECT_EQ(audio->GetDeferredCount(), 0u);
    EXPECT_NEAR(audio->GetChannelPosition(moved), 1.5f, 0.001f);
    EXPECT_FALSE(audio->IsChannelPlaying(stopped));
    EXPECT_FALSE(audio->IsChannelPlaying(movedThenStopped));
    EXPECT_TRUE(audio->IsChannelPlaying(moved));
}

TEST_F(OpenALAudioTest, LevelMeterFollowsTheVoiceLine)
{
    // Loud, quiet, loud again, 0.3 s each.
    audio::Pcm line = audiotest::Level(0.8, 0.3, 1);
    // The quiet and the middle part are appended to the same mono buffer, giving one line of 0.9 s
    // with changes at 0.3 s and 0.6 s.
    for (double v : {0.1, 0.6}) {
        const audio::Pcm part = audiotest::Level(v, 0.3, 1);
        line.samples.insert(line.samples.end(), part.samples.begin(), part.samples.end());
    }
    WriteSound("vo/line.wav", line);
    Start();
    const uint32_t vo = audio->PlayVoiceOver("vo/line.wav", 1.0f);
    ASSERT_NE(vo, 0u);
    // Asking for the line that is already playing, in other letters, returns its channel and does
    // not restart it.
    EXPECT_EQ(audio->PlayVoiceOver("VO/LINE.wav", 1.0f), vo);
    EXPECT_NEAR(audio->GetVOLength(), 0.9f, 0.001f);
    // Sampled every 0.1 s up to the last step before its end.
    const float expected[] = {0.8f, 0.8f, 0.8f, 0.1f, 0.1f, 0.1f, 0.6f, 0.6f};
    for (float want : expected) {
        Run(0.1);
        EXPECT_NEAR(audio->GetChannelLevel(vo), want, 0.01f) << audio->GetVOPosition();
    }
    Run(0.2);
    EXPECT_EQ(audio->GetChannelLevel(vo), 0.0f);
    // Played out: the next Update forgot it.
    EXPECT_EQ(audio->GetVOChannel(), 0u);
    EXPECT_FALSE(audio->Mixer().IsChannel(vo));
}

TEST_F(OpenALAudioTest, TenVoicesThenNoFreeChannel)
{
    Start();
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    std::vector<uint32_t> voices;
    // Nothing is rendered in this test, so no voice can end by itself and all ten places stay
    // taken until one is stopped.
    for (int i = 0; i < 10; ++i) voices.push_back(audio->PlaySample(id, 1.0f));
    EXPECT_EQ(std::count(voices.begin(), voices.end(), 0u), 0);
    log.Clear();
    EXPECT_EQ(audio->PlaySample(id, 1.0f), 0u);
    EXPECT_TRUE(log.Contains("[BASS] sound system error: Can't get a free channel"));
    // Once one ends, its place is free again under a new handle; the old one reaches nothing.
    audio->StopChannel(voices[0]);
    const uint32_t next = audio->PlaySample(id, 1.0f);
    EXPECT_NE(next, 0u);
    EXPECT_FALSE(audio->IsChannelPlaying(voices[0]));
    // Calls with a stale handle must not touch the voice that now has its place; a query answers
    // 0.
    audio->SetChannelVolume(voices[0], 1.0f);
    EXPECT_EQ(audio->GetChannelPosition(voices[0]), 0.0f);
}

TEST_F(OpenALAudioTest, FreedSampleDataReloadsOnTheNextPlay)
{
    Start();
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    const uint32_t ch = audio->PlaySample(id, 1.0f);
    audio->FreeIdleSamples();
    EXPECT_TRUE(audio->IsChannelPlaying(ch));  // playing data is kept
    audio->StopChannel(ch);
    audio->FreeIdleSamples();
    EXPECT_FALSE(audio->IsChannelPlaying(ch));
    EXPECT_FALSE(audio->Mixer().IsChannel(ch));
    // The length is still known after the data was dropped: 2 s x 44100 frames x 2 channels x 2
    // bytes = 352800. The play after it has to bring the data back from the file.
    EXPECT_EQ(audio->GetSampleLength(id), 2u * 44100u * 2u * 2u);
    EXPECT_NE(audio->PlaySample(id, 1.0f), 0u);
    // Same name again: the same id and the one buffer.
    vfs::FileData file;
    ASSERT_TRUE(vfs::VFS::GetInstance().GetFile("sounds/level.wav", file));
    file.name = "SOUNDS/Level.wav";
    // Samples are matched by name without regard to case, so loading under another spelling must
    // not create a second entry.
    EXPECT_EQ(audio->LoadSample(file, false), id);
}

TEST_F(OpenALAudioTest, AFileThatDoesNotDecodeIsBrokenAndLoggedOnce)
{
    WriteFile("sounds/bad.wav", "RIFF....WAVEfmt nothing sensible follows");
    Start();
    log.Clear();
    EXPECT_EQ(audio->GetSample("sounds/bad.wav", false), 0u);
    // The second request meets a name already marked as broken and gives up without decoding or
    // logging again.
    EXPECT_EQ(audio->PlaySound("sounds/bad.wav", 1.0f, 0.0f), 0u);
    EXPECT_TRUE(audio->IsBroken("sounds/bad.wav"));
    const std::string text = log.Text();
    const std::string line = "Unable to decode sample sounds/bad.wav";
    ASSERT_NE(text.find(line), std::string::npos);
    // Searching on from just past the first hit proves the message is there once. The text was
    // copied before the stream requests below, so their messages play no part.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    // Missing and broken stream files give no channel.
    EXPECT_EQ(audio->PlayMusic("music/missing.ogg", 1.0f, false), 0u);
    EXPECT_EQ(audio->PlayMusic("sounds/bad.wav", 1.0f, false), 0u);
    EXPECT_EQ(audio->PlayVoiceOver("vo/missing.ogg", 1.0f), 0u);
    // A path that leads out of the data root gives no channel either.
    EXPECT_EQ(audio->PlayMusic("../outside.wav", 1.0f, false), 0u);
}

TEST_F(OpenALAudioTest, TrackerMusicAndOggStreamsPlay)
{
    soundgen::ModSample square;
    // One cycle of a square wave in 64 signed bytes, looped so that a single note keeps sounding.
    for (int i = 0; i < 64; ++i) square.data.push_back(static_cast<int8_t>(i < 32 ? 100 : -100));
    square.loop = true;
    soundgen::ModPattern pattern{};
    // The pattern is zeroed first, so this one cell, sample 1 with the period of one note, is the
    // sole event in the song.
    pattern[0][0] = {1, soundgen::ModPeriod(2, 0), 0, 0};
    const std::vector<uint8_t> mod = soundgen::WriteMod("t", {square}, {pattern}, {0});
    WriteFile("music/song.mod", std::string(mod.begin(), mod.end()));
    WriteSound("music/tone.ogg", audiotest::Tone(440.0, 1.0), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Start();
    audio->SetMusicVolume(100);
    for (const char* name : {"music/song.mod", "music/tone.ogg"}) {
        SCOPED_TRACE(name);
        log.Clear();
        const uint32_t ch = audio->PlayMusic(name, 1.0f, true);
        ASSERT_NE(ch, 0u);
        // The message is expected for the tracker file and must be absent for the Ogg one, which
        // is why the log is cleared on every pass.
        EXPECT_EQ(log.Contains(std::string("Playing music ") + name), std::string(name).ends_with(".mod"));
        const Frames out = Run(0.3);
        EXPECT_GT(audiotest::PeakOf(out, 4410, 13000), 0.05f);
        EXPECT_TRUE(audio->IsChannelPlaying(ch));
    }
}

TEST_F(OpenALAudioTest, PushStreamMakerFollowsTheBackEnd)
{
    // The maker is registered by Init and withdrawn by Shutdown, so callers have to be ready for a
    // null pointer on either side of that span.
    EXPECT_EQ(audio::GetPushStreamMaker(), nullptr);
    Start();
    ASSERT_EQ(audio::GetPushStreamMaker(), audio.get());
    log.Clear();
    // Six channels are refused with a null stream and a logged error, not an exception.
    EXPECT_FALSE(audio::GetPushStreamMaker()->CreatePushStream(44100, 6));
    EXPECT_TRUE(log.Contains("[BASS] sound system error: The specified format is not supported by the device"));
    std::unique_ptr<audio::PushStream> push = audio::GetPushStreamMaker()->CreatePushStream(48000, 2);
    ASSERT_TRUE(push);
    const std::vector<float> block(4800 * 2, 0.25f);
    push->Put(block.data(), 4800);
    push->Play();
    Run(0.2);
    // The 4800 frames are 0.1 s at 48000 Hz, and the run of 0.2 s is long enough to finish them.
    // The count is in the stream's own frames, not in the 4410 of the device.
    EXPECT_EQ(push->PlayedFrames(), 4800u);
    audio->Shutdown();
    EXPECT_EQ(audio::GetPushStreamMaker(), nullptr);
    // The stream object may outlive the back end: it then refuses data but keeps its last count.
    EXPECT_FALSE(push->Put(block.data(), 4800));
    EXPECT_EQ(push->PlayedFrames(), 4800u);
}

TEST_F(OpenALAudioTest, WithoutADeviceEveryOperationAnswersZero)
{
    audio::AlMixer::ForceNoDeviceForTests(true);
    log.Clear();
    audio->Init("", false);
    EXPECT_FALSE(audio->IsInitialised());
    EXPECT_TRUE(audio->HasNoSoundDevice());
    EXPECT_EQ(audio::GetPushStreamMaker(), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("No sound device"), std::string::npos);
    // A machine without a sound device is a normal state, so it is logged but not as an error.
    EXPECT_EQ(text.find("ERROR"), std::string::npos);
    // Every call is wrapped to return an integer so that one loop can check them all. The float
    // results are compared with 0 first, since converting a level of 0.5 to an integer would hide
    // it as 0.
    const std::vector<std::pair<const char*, std::function<uint64_t()>>> calls = {
        {"GetSample", [&] { return audio->GetSample("sounds/level.wav", false); }},
        {"PlaySound", [&] { return audio->PlaySound("sounds/level.wav", 1.0f, 0.0f); }},
        {"PlayMusic", [&] { return audio->PlayMusic("music/left.wav", 1.0f, true); }},
        {"PlayMusicFaded", [&] { return audio->PlayMusicFaded("music/left.wav", 1.0f, 1.0f, 1.0f, true); }},
        {"PlayMusicSample", [&] { return audio->PlayMusicSample(1, 1.0f, true); }},
        {"PlayVoiceOver", [&] { return audio->PlayVoiceOver("music/left.wav", 1.0f); }},
        {"PlaySample", [&] { return audio->PlaySample(1, 1.0f); }},
        {"IsChannelPlaying", [&] { return uint64_t{audio->IsChannelPlaying(1)}; }},
        {"GetSampleLength", [&] { return audio->GetSampleLength(1); }},
        {"GetMusicPositionBytes", [&] { return audio->GetMusicPositionBytes(); }},
        {"GetChannelLevel", [&] { return uint64_t{audio->GetChannelLevel(1) != 0.0f}; }},
        {"GetVOLength", [&] { return uint64_t{audio->GetVOLength() != 0.0f}; }},
        {"CreatePushStream", [&] { return uint64_t{audio->CreatePushStream(44100, 2) != nullptr}; }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0u) << name;
    // These return nothing to check; they have to get through without a device and leave the back
    // end uninitialised.
    audio->Pause();
    audio->Resume();
    audio->StopMusic();
    audio->Update(10.0f);
    audio->OnDefaultDeviceChanged("");
    audio->ReleaseAll();
    EXPECT_FALSE(audio->IsInitialised());
}

TEST_F(OpenALAudioTest, ARemovedDeviceIsSwappedAndMusicCarriesOn)
{
    Start();
    // Full volumes make both expected levels 0.5, with the music on the left and the voice line on
    // the right, so each can be checked by itself after the swap.
    audio->SetMusicVolume(100);
    audio->SetVoiceVolume(100);
    const uint32_t music = audio->PlayMusic("music/left.wav", 1.0f, true);
    const uint32_t vo = audio->PlayVoiceOver("music/right.wav", 1.0f);
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    Run(0.5);
    log.Clear();
    audio->Mixer().SimulateDisconnectForTests();
    // The device comes back only after a while: silent and uninitialised until then.
    audio::AlMixer::ForceNoDeviceForTests(true);
    Run(0.1);
    EXPECT_TRUE(log.Contains("Swapping audio device to "));
    EXPECT_FALSE(audio->IsInitialised());
    EXPECT_TRUE(audio->HasNoSoundDevice());
    EXPECT_EQ(audio->PlaySample(id, 1.0f), 0u);
    audio::AlMixer::ForceNoDeviceForTests(false);
    Run(OpenALAudio::kDeviceRetrySeconds + 0.1);
    ASSERT_TRUE(audio->IsInitialised());
    EXPECT_FALSE(audio->HasNoSoundDevice());
    // Music and voice-over where they were; samples play at once.
    EXPECT_EQ(audio->GetMusicChannel(), music);
    // The 0.5 s played before the loss and one more step; the time spent waiting for a device is
    // not counted. Handles and sample ids from before the loss remain valid.
    EXPECT_NEAR(audio->GetMusicPosition(), 0.6f, 0.05f);
    EXPECT_NEAR(audio->GetVOPosition(), 0.6f, 0.05f);
    const Frames out = Run(0.1);
    EXPECT_NEAR(MeanOf(out, 1024, 4000, 0), 0.5f, 0.01f);
    EXPECT_NEAR(MeanOf(out, 1024, 4000, 1), 0.5f, 0.01f);
    EXPECT_NE(audio->PlaySample(id, 1.0f), 0u);
    EXPECT_EQ(audio->GetVOChannel(), vo);
}

TEST_F(OpenALAudioTest, DeviceNoticesSwapOnlyForKnownDevices)
{
    Start();
    log.Clear();
    // An unknown name is ignored. An empty one is accepted and leads to a swap, after which the
    // back end must be running again.
    audio->OnDefaultDeviceChanged("no such device");
    EXPECT_FALSE(log.Contains("Swapping audio device to "));
    audio->OnDefaultDeviceChanged("");
    EXPECT_TRUE(log.Contains("Swapping audio device to "));
    EXPECT_TRUE(audio->IsInitialised());
}

TEST_F(OpenALAudioTest, SamplesLoadOnAnotherThreadWhilePlaying)
{
    for (int i = 0; i < 12; ++i) WriteSound("sounds/p" + std::to_string(i) + ".wav", audiotest::Level(0.1, 0.05));
    Start();
    const uint32_t id = audio->GetSample("sounds/level.wav", false);
    // The loader adds samples while the main thread starts voices, pumps and frees idle data, so
    // the sample table is used from both threads at once.
    std::thread loader([&] {
        for (int i = 0; i < 12; ++i) audio->GetSample("sounds/p" + std::to_string(i) + ".wav", false);
    });
    for (int i = 0; i < 50; ++i) {
        // The result is ignored on purpose: without rendering no voice ends, so later passes find
        // no free channel.
        audio->PlaySample(id, 1.0f);
        audio->Mixer().Pump();
        audio->FreeIdleSamples();
    }
    // Joined before the check, so every load has finished. Idle data may have been freed
    // meanwhile, in which case the play has to load it again.
    loader.join();
    for (int i = 0; i < 12; ++i) EXPECT_NE(audio->PlaySound("sounds/p" + std::to_string(i) + ".wav", 1.0f, 0.0f), 0u) << i;
}

}  // namespace
