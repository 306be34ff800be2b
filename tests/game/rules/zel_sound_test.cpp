// The game's sound wiring over the demo data: the sound map loads into the manager over the
// real back end (rendering into memory), music starts, clicks and Space play bank sounds,
// and the window's notices reach the back end and the voice line.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/audio_service.h"
#include "audio/audio_vohelper.h"
#include "audio/openal_audio.h"
#include "core/vfs.h"
#include "game/rules/zel_audio_data.h"
#include "game/screens/zel_keys.h"
#include "platform/key_codes.h"
#include "support/test_support.h"

namespace {

// Runs the audio manager, the service layer and the OpenAL back end together with no real output:
// each test triggers something, then steps time through Play, which pulls mixed blocks into memory
// and returns their loudest sample. SetUp installs the fixture's own back end before the manager
// loads its sound map, and TearDown undoes this in reverse. Manager and voice line state is
// reached through statics, so a test that left any behind would affect the next.
class ZELSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        audio::AudioManager::ResetForTests();
        audio::Audio::Install(&backEnd);
        ASSERT_TRUE(audio::AudioManager::GetInstance().Load(new ZELAudioData, true, false));
    }
    void TearDown() override
    {
        // The manager goes first, while the back end it was loaded over is still installed and
        // alive; the member itself is destroyed only after TearDown.
        audio::AudioManager::ResetForTests();
        audio::Audio::Install(nullptr);
        vfs::VFS::ResetForTests();
    }
    // Peak of the output over the seconds, with the pump and the updates stepped.
    float Play(double seconds)
    {
        float peak = 0.0f;
        std::vector<float> block(1024 * 2);
        // Time moves in whole blocks of 1024 frames, about 23 ms, so the span is rounded up:
        // Play(0.02) renders one block and Play(1.0) renders 44, about 1.02 s.
        for (double t = 0.0; t < seconds; t += 1024.0 / 44100.0) {
            backEnd.Mixer().Pump();
            backEnd.Mixer().Render(block.data(), 1024);
            for (float v : block) peak = std::max(peak, std::fabs(v));
            service.Update(1024.0f / 44100.0f);
        }
        return peak;
    }

    // Declared first so that it outlives the back end and the service, which are built after it
    // and destroyed before it.
    testsupport::ScopedLogCapture log;
    audio::OpenALAudio backEnd{audio::OpenALAudio::Options{true, false}};
    audio::AudioLayerService service{backEnd};
};

TEST_F(ZELSoundTest, MainThemeStartsAndClicksAndSpacePlayBankSounds)
{
    audio::AudioManager& manager = audio::AudioManager::GetInstance();
    manager.StartMusic(true);
    EXPECT_EQ(backEnd.GetCurrentMusicName(), "music/main_theme.ogg");
    EXPECT_TRUE(backEnd.IsChannelPlaying(backEnd.GetMusicChannel()));
    EXPECT_GT(Play(1.0), 0.01f);
    EXPECT_GT(backEnd.GetMusicPosition(), 0.9f);

    ZELSoundKeys keys;
    input::GestureEvent left;
    left.code = 0;
    keys.OnMousePress(left, input::MouseState{});
    Play(0.02);
    EXPECT_TRUE(manager.IsSoundPlaying(ZELSoundKeys::kClickSound));
    input::KeyState space;
    space.code = input::vk::Space;
    keys.OnKeyDown(space);
    Play(0.02);
    EXPECT_TRUE(manager.IsSoundPlaying(ZELSoundKeys::kSpaceSound));
    EXPECT_FALSE(log.Contains("ERROR"));
}

TEST_F(ZELSoundTest, FocusSuspendsTheVoiceLineAndPausesThenBothCarryOn)
{
    audio::AudioVOHelper line;
    ASSERT_TRUE(line.Play("hello"));
    Play(0.5);
    const float at = backEnd.GetVOPosition();
    ASSERT_GT(at, 0.4f);
    service.OnFocusLost();
    EXPECT_TRUE(backEnd.IsPaused());
    EXPECT_TRUE(line.IsSuspended());
    // A move start while already out of focus changes nothing.
    service.OnFocusLost();
    // Thirteen blocks are still pulled while paused, and each sample must be exactly zero.
    EXPECT_EQ(Play(0.3), 0.0f);
    // One gain undoes both losses above, so the notices are not counted.
    service.OnFocusGained();
    EXPECT_FALSE(backEnd.IsPaused());
    EXPECT_FALSE(line.IsSuspended());
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), &line);
    // Had the line run on during the 0.3 s of silence, it would be well outside this tolerance.
    EXPECT_NEAR(backEnd.GetVOPosition(), at, 0.05f);
}

TEST_F(ZELSoundTest, ALineDestroyedOutOfFocusIsNotResumed)
{
    {
        audio::AudioVOHelper line;
        ASSERT_TRUE(line.Play("hello"));
        Play(0.2);
        service.OnFocusLost();
        ASSERT_TRUE(line.IsSuspended());
        EXPECT_EQ(audio::AudioVOHelper::GetSuspended(), &line);
    }
    // The line left its scope while suspended; a pointer kept here would dangle when focus
    // returns.
    EXPECT_EQ(audio::AudioVOHelper::GetSuspended(), nullptr);
    service.OnFocusGained();
    EXPECT_FALSE(backEnd.IsPaused());
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), nullptr);
    EXPECT_FALSE(audio::AudioManager::GetInstance().IsVoiceOverPlaying());
}

TEST_F(ZELSoundTest, DeviceNoticesAndTheNoDeviceAnswerGoThroughTheService)
{
    EXPECT_FALSE(service.HasNoSoundDevice());
    service.OnDefaultDeviceChanged("");
    EXPECT_TRUE(log.Contains("Swapping audio device to "));
    service.StopPlayback();
    EXPECT_FALSE(backEnd.IsInitialised());
    service.ReleaseLoadedSounds();
    service.ClearPendingList();
    // Stopping playback shuts down the back end but leaves the manager, which has its own shutdown
    // call.
    EXPECT_TRUE(service.ManagerExists());
    service.ShutdownManager();
}

}  // namespace
