// The shared part of the audio back end: the stand-in, samples and their broken-name memory,
// plays by bank name or file name, delayed sounds, the music mute fade and the segment table.
#include <gtest/gtest.h>

#include "audio/audio_set.h"
#include "audio/audio_test_fixture.h"

using testsupport::LogCapture;
using testsupport::RecordingAudio;

namespace {

// Adds nothing to the shared fixture. SetUp does not call Init, so each test starts the back end
// itself through InitWithBank, after writing the files it needs.
class BaseAudioTest : public testsupport::AudioFixture {};

TEST(AudioStandInTest, WithoutAnInstalledBackEndEveryPlayAnswersZero)
{
    audio::Audio::Install(nullptr);
    audio::Audio& standIn = audio::Audio::Get();
    EXPECT_FALSE(standIn.IsInitialised());
    EXPECT_EQ(standIn.PlaySound("click", 1.0f, 0.0f), 0u);
    EXPECT_EQ(standIn.PlaySound("sounds/click.wav", 1.0f, 0.0f), 0u);
    EXPECT_EQ(standIn.GetSample("sounds/click.wav", false), 0u);
    EXPECT_EQ(standIn.PlayMusic("music/main_theme.ogg", 1.0f, true), 0u);
    EXPECT_EQ(standIn.PlayVoiceOver("vo/hello.ogg", 1.0f), 0u);
    EXPECT_EQ(standIn.GetDelayedSoundCount(), 0u);

    RecordingAudio recording;
    audio::Audio::Install(&recording);
    EXPECT_EQ(&audio::Audio::Get(), &recording);
    audio::Audio::Install(nullptr);
    EXPECT_EQ(&audio::Audio::Get(), &standIn);
}

TEST_F(BaseAudioTest, PlaysGoThroughTheBankThenByFileName)
{
    WriteData("sounds/click.wav", "click bytes");
    WriteData("sounds/other.wav", "other bytes");
    // SoundBias 0.5 is the volume expected for "click" below, although the caller passes 0.9.
    InitWithBank("SoundBank = { { Name = 'click', Filename = 'sounds/click.wav', SoundBias = 0.5 } }");

    // By bank name: the variant's own volume, not the caller's.
    EXPECT_NE(audio->PlaySound("click", 0.9f, 0.0f), 0u);
    // By file name (it has a point), at the caller's volume.
    EXPECT_NE(audio->PlaySound("sounds/other.wav", 0.8f, 0.0f), 0u);
    // Neither in the bank nor a file name: nothing is read.
    EXPECT_EQ(audio->PlaySound("nothing", 1.0f, 0.0f), 0u);
    const auto plays = audio->Calls("sample");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].name, "sounds/click.wav");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_EQ(plays[1].name, "sounds/other.wav");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.8f);
    // Each file is loaded on its first play, in play order. "nothing" has no point in it, so it is
    // not tried as a file and adds no entry.
    EXPECT_EQ(audio->Loads(), (std::vector<std::string>{"sounds/click.wav", "sounds/other.wav"}));

    // Paused or never initialised: nothing plays.
    audio->Pause();
    EXPECT_EQ(audio->PlaySound("click", 1.0f, 0.0f), 0u);
    audio->Resume();
    // Checked with a file name already loaded above, so a 0 can come only from the back end not
    // being initialised.
    audio->SetInitialisedForTests(false);
    EXPECT_EQ(audio->PlaySound("sounds/other.wav", 1.0f, 0.0f), 0u);
    EXPECT_EQ(audio->Calls("sample").size(), 2u);
}

TEST_F(BaseAudioTest, ASampleIsLoadedOnceUnderAnyCase)
{
    WriteData("sounds/click.wav", "click bytes");
    InitWithBank("");
    const uint32_t id = audio->GetSample("sounds/click.wav", false);
    // The id is the hash of the file name, so the upper-case spelling below reaches the same
    // sample without a second load.
    EXPECT_EQ(id, num::HashName("sounds/click.wav", true));
    EXPECT_EQ(audio->GetSample("SOUNDS/Click.wav", false), id);
    EXPECT_EQ(audio->Loads().size(), 1u);
    // "click bytes" is 11 characters; the recording back end gives the byte count as the length.
    EXPECT_EQ(audio->GetSampleLength(id), 11u);
}

TEST_F(BaseAudioTest, ANameThatFailedOnceIsNeverReadAgain)
{
    WriteData("sounds/refused.wav", "bytes the decoder refuses");
    InitWithBank("");

    struct Case {
        const char* name;
        size_t loadsAfterFirst;  // LoadSample calls: 0 when the file is not there at all
    };
    // A missing file fails before LoadSample is reached, while a refused one gets there once. Both
    // must end up remembered as broken.
    const Case cases[] = {{"sounds/missing.wav", 0}, {"sounds/refused.wav", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again on each pass because the pass clears it further down.
        audio->refused.insert("sounds/refused.wav");
        // The load list grows across both cases, so each one compares with its own starting count.
        const size_t before = audio->Loads().size();
        EXPECT_EQ(audio->PlaySound(c.name, 1.0f, 0.0f), 0u);
        EXPECT_TRUE(audio->IsBroken(c.name));
        EXPECT_EQ(audio->Loads().size(), before + c.loadsAfterFirst);
        // The file appears (or would now decode): still not tried.
        WriteData(c.name, "good bytes");
        // From here the file exists and would decode, so only the remembered failure can still
        // produce 0. GetSample has to honour that memory as well as PlaySound.
        audio->refused.clear();
        EXPECT_EQ(audio->PlaySound(c.name, 1.0f, 0.0f), 0u);
        EXPECT_EQ(audio->GetSample(c.name, false), 0u);
        EXPECT_EQ(audio->Loads().size(), before + c.loadsAfterFirst);
    }
    EXPECT_TRUE(audio->Calls("sample").empty());
}

TEST_F(BaseAudioTest, DelayedSoundsPlayOnceTheirDelayHasPassed)
{
    WriteData("sounds/a.wav", "a");
    WriteData("sounds/b.wav", "b");
    // Two variants share one name and differ in Level, so the file played shows which request came
    // due.
    InitWithBank("SoundBank = { { Name = 'bell', Filename = 'sounds/a.wav', Level = 2 },"
                 "              { Name = 'bell', Filename = 'sounds/b.wav', Level = 3 } }");
    // A delayed play answers 0 because no channel exists yet. Here 0 does not mean failure; the
    // queue count shows that the sound was accepted.
    EXPECT_EQ(audio->PlaySound("bell", 1.0f, 0.5f), 0u);
    EXPECT_EQ(audio->PlaySoundAtLevel("bell", 1.0f, 3, 0.25f), 0u);
    EXPECT_EQ(audio->GetDelayedSoundCount(), 2u);
    EXPECT_TRUE(audio->Calls("sample").empty());

    audio->Update(0.2f);
    EXPECT_TRUE(audio->Calls("sample").empty());
    audio->Update(0.1f);  // 0.3 s: the second is due, at the level it was asked for
    ASSERT_EQ(audio->Calls("sample").size(), 1u);
    EXPECT_EQ(audio->Calls("sample")[0].name, "sounds/b.wav");
    // Paused: the queue waits.
    audio->Pause();
    // A whole second passes while paused and must not count towards the delay, or the remaining
    // sound would be overdue at once.
    audio->Update(1.0f);
    EXPECT_EQ(audio->GetDelayedSoundCount(), 1u);
    audio->Resume();
    // Running time is now 0.2 + 0.1 + 0.1 = 0.4 s, still short of the 0.5 s delay.
    audio->Update(0.1f);
    EXPECT_EQ(audio->Calls("sample").size(), 1u);
    audio->Update(0.11f);  // 0.51 s of running time
    ASSERT_EQ(audio->Calls("sample").size(), 2u);
    EXPECT_EQ(audio->Calls("sample")[1].name, "sounds/a.wav");
    EXPECT_EQ(audio->GetDelayedSoundCount(), 0u);
}

TEST_F(BaseAudioTest, MusicMuteFadesDownAndBackUp)
{
    InitWithBank("");
    // At volume 0 a mute does nothing.
    audio->SetMusicVolume(0);
    audio->MuteMusic(true);
    EXPECT_FALSE(audio->IsMusicMuted());

    audio->SetMusicVolume(70);
    audio->MuteMusic(true);
    EXPECT_TRUE(audio->IsMusicMuted());
    // Silent is already true when the fade starts, although the volume is still 70 and has yet to
    // fall.
    EXPECT_TRUE(audio->IsMusicSilent());
    audio->Update(0.5f);
    // A full fade takes one second, so after half of it 70 has dropped to 35.
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 35);
    // Unmuting half way rises from the half-faded level to the saved volume within a second.
    audio->MuteMusic(false);
    EXPECT_FALSE(audio->IsMusicMuted());
    audio->Update(0.5f);
    // The rise covers the 35 still missing in one second: 35 + 0.5 * 35 = 52.5, which the cast
    // cuts to 52.
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 52);
    audio->Update(0.5f);
    // A small step past the full second, so rounding in the summed time cannot leave the fade just
    // short of 70.
    audio->Update(0.01f);
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 70);
    EXPECT_FALSE(audio->IsMusicSilent());
    // A second unmute changes nothing.
    audio->MuteMusic(false);
    audio->Update(0.5f);
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 70);
}

TEST_F(BaseAudioTest, SettingTheMusicVolumeDuringAFadeCancelsIt)
{
    InitWithBank("");
    audio->SetMusicVolume(80);
    audio->MuteMusic(true);
    audio->Update(0.25f);
    // A quarter of the fade from 80: 80 - 0.25 * 80 = 60.
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 60);
    audio->SetMusicVolume(45);
    audio->Update(0.25f);
    audio->Update(1.0f);
    // Another 1.25 s have passed since the volume was set. A fade still running would have moved
    // it away from 45.
    EXPECT_EQ(static_cast<int>(audio->GetMusicVolume()), 45);
}

TEST_F(BaseAudioTest, SegmentsKeepTheFirstOfEachName)
{
    // Written before InitWithBank, because Init reads this table. It replaces the empty one from
    // SetUp.
    WriteData("sounds/segments.lua", "AudioSegments = {"
                                     " { Name = 'intro', File = 'music/a.ogg', Order = 2, Row = 3, Bias = 0.5 },"
                                     " { Name = 'INTRO', File = 'music/b.ogg' }, 'not a row', { File = 'x' } }");
    InitWithBank("");
    const auto& segments = audio->GetSegments();
    // Names match without regard to case, so 'INTRO' is dropped as a duplicate. The string row is
    // skipped, and the row with no name still counts.
    EXPECT_EQ(segments.GetCount(), 2u);  // "intro" and the unnamed one
    const audio::MusicSegments* intro = segments.Find("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->file, "music/a.ogg");
    EXPECT_EQ(intro->order, 2);
    EXPECT_EQ(intro->row, 3);
    EXPECT_FLOAT_EQ(intro->bias, 0.5f);

    // Cleared so that the message can only come from the load below.
    LogCapture::Clear();
    RemoveData("sounds/segments.lua");
    audio->LoadSegments("sounds/segments.lua");
    EXPECT_TRUE(LogCapture::Contains("Unable to load audio segment file sounds/segments.lua!"));
}

TEST_F(BaseAudioTest, ReleaseAllForgetsSamplesBankAndSegments)
{
    WriteData("sounds/click.wav", "click");
    InitWithBank("SoundBank = { { Name = 'click', Filename = 'sounds/click.wav' } }");
    // The play is what loads the sample, giving ReleaseAll something to drop.
    EXPECT_NE(audio->PlaySound("click", 1.0f, 0.0f), 0u);
    EXPECT_EQ(audio->SampleCount(), 1u);
    audio->ReleaseAll();
    EXPECT_EQ(audio->SampleCount(), 0u);
    EXPECT_EQ(audio->GetSoundBank(), nullptr);
    // ReleaseAll stops the music even though this test started none.
    EXPECT_EQ(audio->Calls("stop_music").size(), 1u);
}

}  // namespace
