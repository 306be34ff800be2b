// The audio manager over a recording back end: batched sounds with cooldown, unique and
// interrupting sounds, reference-counted loops, music with rotation and stings, precaching on
// a worker thread, and voice-over lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "audio/audio_manager.h"
#include "audio/audio_test_fixture.h"
#include "support/null_window_handler.h"

using testsupport::LogCapture;
using testsupport::RecordingAudio;

namespace {

class TestSoundMap : public audio::AudioData {
public:
    std::vector<std::string> music{"main_theme", "second_theme", "third"};
    std::vector<std::string> stings{"sting", "sting_pause"};
    std::vector<std::string> sounds{"chime", "click", "solo", "cut", "greet"};
    std::vector<std::string> loops{"hum"};
    std::set<int> unique{2};
    std::set<int> interrupting{3};
    bool precache = false;
    bool thread = false;
    bool looped = true;
    bool inactiveUpdates = false;
    // Each end of a track moves to the next index of this list (when not empty).
    std::vector<int> rotation;
    int nextCalls = 0;
    int stingEnds = 0;

    std::string GetMusicFolder() override { return "music/"; }
    bool CrossfadeSameTrack() override { return false; }
    bool IsMusicLooped(int32_t) override { return looped; }
    bool UsePrecache() override { return precache; }
    bool UsePrecacheThread() override { return thread; }
    bool UpdateWhenInactive() override { return inactiveUpdates; }
    bool IsSoundUnique(int32_t i) override { return unique.count(i) != 0; }
    bool IsSoundInterrupting(int32_t i) override { return interrupting.count(i) != 0; }
    int32_t GetMusicCount() override { return static_cast<int32_t>(music.size()); }
    int32_t GetStingCount() override { return static_cast<int32_t>(stings.size()); }
    int32_t GetSoundCount() override { return static_cast<int32_t>(sounds.size()); }
    int32_t GetLoopCount() override { return static_cast<int32_t>(loops.size()); }
    std::string GetMusicName(int32_t i) override { return At(music, i); }
    std::string GetStingName(int32_t i) override { return At(stings, i); }
    std::string GetSoundName(int32_t i) override { return At(sounds, i); }
    std::string GetLoopName(int32_t i) override { return At(loops, i); }
    void NextMusic(int32_t& track) override
    {
        ++nextCalls;
        if (rotation.empty()) return;
        auto it = std::find(rotation.begin(), rotation.end(), track);
        track = (it == rotation.end() || it + 1 == rotation.end()) ? rotation.front() : *(it + 1);
    }
    void OnStingEnd(int32_t&) override { ++stingEnds; }
    bool StingPausesMusic(int32_t sting) override { return At(stings, sting) == "sting_pause"; }

private:
    static std::string At(const std::vector<std::string>& list, int32_t i)
    {
        return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)] : std::string();
    }
};

class AudioManagerTest : public testsupport::AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        for (const char* file : {"music/main_theme.ogg", "music/second_theme.ogg", "music/third.ogg",
                                 "music/sting.ogg", "music/sting_pause.ogg", "sounds/c1.wav", "sounds/c3.wav",
                                 "sounds/click.wav", "sounds/solo.wav", "sounds/cut.wav", "sounds/greet.wav",
                                 "sounds/hum.wav"}) {
            WriteData(file, std::string("bytes of ") + file);
        }
        WriteData("sounds/soundbank.lua",
                  "SoundBank = { { Name = 'chime', Filename = 'sounds/c1.wav', Level = -1 },"
                  "              { Name = 'chime', Filename = 'sounds/c3.wav', Level = 3 },"
                  "              { Name = 'click', Filename = 'sounds/click.wav' },"
                  "              { Name = 'solo', Filename = 'sounds/solo.wav' },"
                  "              { Name = 'cut', Filename = 'sounds/cut.wav' },"
                  "              { Name = 'greet', Filename = 'sounds/greet.wav' },"
                  "              { Name = 'hum', Filename = 'sounds/hum.wav' } }");
    }
    void TearDown() override
    {
        audio::AudioManager::ResetForTests();
        AudioFixture::TearDown();
    }

    audio::AudioManager& Load(bool musicActive = true)
    {
        audio::AudioManager& manager = audio::AudioManager::GetInstance();
        EXPECT_TRUE(manager.Load(map, true, musicActive));
        return manager;
    }
    size_t Plays(const std::string& op, const std::string& name) const
    {
        size_t n = 0;
        for (const auto& call : audio->calls) n += call.op == op && call.name == name;
        return n;
    }
    // Plays of a music file, crossfaded or not (replaying the current track never crossfades).
    size_t MusicPlays(const std::string& file) const { return Plays("music", file) + Plays("music_faded", file); }
    const RecordingAudio::Call& Last(const std::string& op)
    {
        static RecordingAudio::Call none;
        const auto calls = audio->Calls(op);
        last_ = calls.empty() ? none : calls.back();
        return last_;
    }

    TestSoundMap* map = new TestSoundMap;  // owned by the manager once loaded
    RecordingAudio::Call last_;
};

enum Sound { kChime = 0, kClick = 1, kSolo = 2, kCut = 3, kGreet = 4 };

TEST_F(AudioManagerTest, RequestsOfOneFrameBecomeOnePlayAtTheirCountAsLevel)
{
    audio::AudioManager& m = Load();
    m.PlaySoundIndex(kChime, false, 0.2f);
    m.PlaySoundIndex(kChime, false, 0.9f);
    m.PlaySoundIndex(kChime, false, 0.5f);
    EXPECT_TRUE(m.IsSoundIndexPlaying(kChime));  // a pending request counts
    EXPECT_TRUE(audio->Calls("sample").empty());
    m.Update(0.016f);
    ASSERT_EQ(audio->Calls("sample").size(), 1u);
    EXPECT_EQ(Last("sample").name, "sounds/c3.wav");  // the bank's level-3 variant
    // The loudest request is the entry's volume.
    m.SetSoundVolume(kChime, 1.0f);
    EXPECT_FLOAT_EQ(Last("volume").volume, 0.9f);
    // One request is level 1.
    m.Update(1.0f);
    m.PlaySound("CHIME", false);
    m.Update(0.016f);
    EXPECT_EQ(Last("sample").name, "sounds/c1.wav");
    // Unknown names and indices are ignored.
    m.PlaySound("nothing", true);
    m.PlaySoundIndex(-1, true, 1.0f);
    m.PlaySoundIndex(99, true, 1.0f);
    EXPECT_EQ(audio->Calls("sample").size(), 2u);
}

TEST_F(AudioManagerTest, ASoundWaitsOutItsCooldownWhileItsPlayIsListed)
{
    struct Case {
        const char* name;
        bool channelEnds;
        float wait;
        bool playsAgain;
    };
    const Case cases[] = {
        {"within the cooldown", false, 0.2f, false},
        {"after the cooldown", false, 0.5f, true},
        {"its play has ended", true, 0.0f, true},
    };
    audio::AudioManager& m = Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.StopAllSounds();
        m.Update(1.0f);
        const size_t before = Plays("sample", "sounds/click.wav");
        m.PlaySound("click", false);
        m.Update(0.016f);
        if (c.channelEnds) audio->Finish(audio->LastChannel());
        m.Update(c.wait);
        m.PlaySound("click", false);
        m.Update(0.016f);
        EXPECT_EQ(Plays("sample", "sounds/click.wav"), before + (c.playsAgain ? 2 : 1));
    }
}

TEST_F(AudioManagerTest, UniqueSoundsWaitForTheirPlayInterruptingOnesStopIt)
{
    audio::AudioManager& m = Load();
    m.PlaySoundIndex(kSolo, false, 1.0f);
    m.Update(0.016f);
    m.Update(1.0f);
    m.PlaySoundIndex(kSolo, false, 1.0f);
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/solo.wav"), 1u);
    // Forced, it plays at once.
    m.PlaySoundIndex(kSolo, true, 1.0f);
    EXPECT_EQ(Plays("sample", "sounds/solo.wav"), 2u);

    m.PlaySoundIndex(kCut, false, 1.0f);
    m.Update(0.016f);
    const uint32_t first = audio->LastChannel();
    m.Update(1.0f);
    m.PlaySoundIndex(kCut, false, 1.0f);
    EXPECT_EQ(Last("stop").channel, first);
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/cut.wav"), 2u);
    EXPECT_TRUE(audio->IsChannelPlaying(audio->LastChannel()));
}

TEST_F(AudioManagerTest, LoopsAreReferenceCountedAndRestartedWhenTheyEnd)
{
    audio::AudioManager& m = Load();
    m.StartLoopByName("hum");
    m.StartLoopByName("HUM");
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 1u);
    const uint32_t first = audio->LastChannel();
    m.StopLoopByName("hum", false);
    EXPECT_TRUE(audio->Calls("stop").empty());
    // The play ends: the next frame starts it again.
    audio->Finish(first);
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 2u);
    m.StopLoopByName("hum", false);
    EXPECT_EQ(Last("stop").channel, audio->LastChannel());
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 2u);

    // Forced, a stop ends it whatever the count.
    m.StartLoopByName("hum");
    m.StartLoopByName("hum");
    m.StopLoopByName("hum", true);
    EXPECT_EQ(Last("stop").channel, audio->LastChannel());
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 3u);

    // Too quiet to start; it starts once the volume allows, while the loop still asks for it.
    audio->SetSoundVolume(4);
    m.StartLoopByName("hum");
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 3u);
    audio->SetSoundVolume(70);
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 4u);
    // Volume of a playing loop: base volume times the factor.
    m.SetLoopVolume(0, 0.5f);
    EXPECT_FLOAT_EQ(Last("volume").volume, 0.5f);
}

TEST_F(AudioManagerTest, ALoopSilencedByTheSoundVolumeComesBackWhenTheVolumeDoes)
{
    audio::AudioManager& m = Load();
    m.StartLoopByName("hum");
    ASSERT_EQ(Plays("sample", "sounds/hum.wav"), 1u);
    // The player turns the sound down: the play ends and is not restarted, for many frames.
    audio->SetSoundVolume(0);
    audio->Finish(audio->LastChannel());
    for (int frame = 0; frame < 5; ++frame) m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 1u);
    // Turned up again, the loop that is still wanted sounds again.
    audio->SetSoundVolume(70);
    m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 2u);
    // Once stopped it stays quiet.
    m.StopLoopByName("hum", false);
    audio->Finish(audio->LastChannel());
    for (int frame = 0; frame < 3; ++frame) m.Update(0.016f);
    EXPECT_EQ(Plays("sample", "sounds/hum.wav"), 2u);
}

TEST_F(AudioManagerTest, LoadStartsTheStartupTrackAndSetMusicFollowsTheVolume)
{
    audio::AudioManager& m = Load();
    ASSERT_EQ(audio->Calls("music_faded").size(), 1u);
    EXPECT_EQ(Last("music_faded").name, "music/main_theme.ogg");
    EXPECT_FLOAT_EQ(last_.fadeOut, 2.0f);
    EXPECT_FLOAT_EQ(last_.fadeIn, 2.0f);
    EXPECT_TRUE(last_.loop);
    EXPECT_EQ(m.GetCurrentTrack(), 0);
    EXPECT_EQ(m.GetPlayCount(), 1);
    EXPECT_TRUE(m.IsMusicPlaying());
    EXPECT_TRUE(LogCapture::Contains("Audio Manager Cache Complete"));

    struct Case {
        const char* name;
        int musicVolume;
        const char* track;
        bool playNow;
        bool plays;
        int currentAfter;
    };
    const Case cases[] = {
        {"the current track", 70, "main_theme", true, false, 0},
        {"too quiet", 4, "second_theme", true, false, 1},
        {"not now", 70, "third", false, false, 2},
        {"at the threshold", 5, "second_theme", true, true, 1},
        {"unknown", 70, "nothing", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->SetMusicVolume(c.musicVolume);
        const size_t before = audio->Calls("music_faded").size();
        m.SetMusicByName(c.track, c.playNow);
        EXPECT_EQ(audio->Calls("music_faded").size(), before + (c.plays ? 1 : 0));
        EXPECT_EQ(m.GetCurrentTrack(), c.currentAfter);
    }
}

// A track asked for by name starts at once, whatever the volume, and becomes the current one;
// an unknown name changes nothing.
TEST_F(AudioManagerTest, PlayMusicNowByNameStartsTheTrackAtOnce)
{
    audio::AudioManager& m = Load();
    audio->SetMusicVolume(0);
    const size_t before = audio->Calls("music_faded").size();
    m.PlayMusicNowByName("SECOND_THEME");
    ASSERT_EQ(audio->Calls("music_faded").size(), before + 1);
    EXPECT_EQ(Last("music_faded").name, "music/second_theme.ogg");
    EXPECT_EQ(m.GetCurrentTrack(), 1);
    EXPECT_EQ(m.GetPlayCount(), 1);
    EXPECT_TRUE(m.IsMusicActive());

    const uint32_t channel = m.GetMusicChannel();
    m.PlayMusicNowByName("nothing");
    EXPECT_EQ(audio->Calls("music_faded").size(), before + 1);
    EXPECT_EQ(m.GetCurrentTrack(), 1);
    EXPECT_EQ(m.GetMusicChannel(), channel);
}

TEST_F(AudioManagerTest, MusicInASubfolderOfTheMusicFolderPlaysFromThere)
{
    WriteData("music/menu/calm/third.ogg", "a track kept in a subfolder");
    // A name the music folder holds itself keeps that file.
    WriteData("music/menu/second_theme.ogg", "a copy below the folder's own");
    RemoveData("music/third.ogg");
    audio::AudioManager& m = Load();
    audio->SetMusicVolume(0);
    m.PlayMusicNowByName("third");
    EXPECT_EQ(Last("music_faded").name, "music/menu/calm/third.ogg");
    m.PlayMusicNowByName("second_theme");
    EXPECT_EQ(Last("music_faded").name, "music/second_theme.ogg");
}

TEST_F(AudioManagerTest, AnEndedTrackMovesOnAndAMissingOneIsRetriedEachSecond)
{
    map->looped = false;
    map->rotation = {0, 1};
    audio->missingMusic.insert("music/second_theme.ogg");
    audio::AudioManager& m = Load();
    audio->Finish(m.GetMusicChannel());
    // The end is looked for one second after a start.
    m.Update(0.5f);
    EXPECT_EQ(map->nextCalls, 0);
    m.Update(0.6f);
    EXPECT_EQ(map->nextCalls, 1);
    EXPECT_EQ(m.GetCurrentTrack(), 1);
    EXPECT_EQ(m.GetMusicChannel(), 0u);  // the file is missing
    m.Update(0.5f);
    EXPECT_EQ(map->nextCalls, 1);
    m.Update(0.6f);
    EXPECT_EQ(map->nextCalls, 2);
    EXPECT_EQ(m.GetCurrentTrack(), 0);
    EXPECT_EQ(MusicPlays("music/main_theme.ogg"), 2u);
    EXPECT_NE(m.GetMusicChannel(), 0u);
}

TEST_F(AudioManagerTest, AStingPlaysInPlaceOfTheTrackWhichResumesAfterIt)
{
    struct Case {
        const char* sting;
        bool resumesAtPosition;
    };
    const Case cases[] = {{"sting_pause", true}, {"sting", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sting);
        if (&c != &cases[0]) {
            audio::AudioManager::ResetForTests();  // deletes the map it was given
            map = new TestSoundMap;
        }
        audio->calls.clear();
        audio::AudioManager& m = Load();
        audio->musicPositionBytes = 0x1'0000'3039ull;  // only the low 32 bits are kept
        m.Update(0.5f);
        m.PlayStingByName(c.sting);
        EXPECT_EQ(Last("music_faded").name, std::string("music/") + c.sting + ".ogg");
        EXPECT_FLOAT_EQ(last_.fadeIn, -1.0f);  // full volume while the track fades out
        EXPECT_FALSE(last_.loop);
        EXPECT_TRUE(m.IsStingPlaying());
        EXPECT_EQ(m.GetPlayCount(), 0);

        audio->Finish(m.GetMusicChannel());
        m.Update(1.0f);
        EXPECT_EQ(map->stingEnds, 1);
        EXPECT_TRUE(m.IsResumePending());
        m.Update(0.016f);
        EXPECT_EQ(Last("music").name, "music/main_theme.ogg");
        EXPECT_FALSE(m.IsResumePending());
        const auto seeks = audio->Calls("music_pos_bytes");
        if (c.resumesAtPosition) {
            ASSERT_EQ(seeks.size(), 1u);
            EXPECT_EQ(seeks[0].id, 12345u);
            EXPECT_EQ(map->nextCalls, 0);  // resuming is not a track change
        } else {
            EXPECT_TRUE(seeks.empty());
            EXPECT_EQ(map->nextCalls, 1);
        }
        audio->calls.clear();
    }
}

// Asking again for the track that plays, by index or by name, now or later, neither restarts it
// (not even without a crossfade) nor resets its play count.
TEST_F(AudioManagerTest, SetMusicOfTheTrackAlreadyPlayingLeavesItAlone)
{
    audio::AudioManager& m = Load();
    audio->SetMusicVolume(70);
    const uint32_t channel = m.GetMusicChannel();
    const size_t callsBefore = audio->calls.size();
    m.SetMusic(0, true);
    m.SetMusic(0, false);
    m.SetMusicByName("MAIN_THEME", true);
    EXPECT_EQ(audio->calls.size(), callsBefore);
    EXPECT_EQ(m.GetMusicChannel(), channel);
    EXPECT_EQ(m.GetCurrentTrack(), 0);
    EXPECT_EQ(m.GetPlayCount(), 1);
    EXPECT_TRUE(m.IsMusicPlaying());
}

// Without focus, or while the window closes, a frame does nothing: an ended track is not
// followed up and queued sounds wait. A sound map that asks for it is served all the same.
TEST_F(AudioManagerTest, UpdateWaitsForTheFocusedWindowUnlessTheMapAsksOtherwise)
{
    struct Case {
        const char* name;
        bool focus;
        bool closing;
        bool inactiveUpdates;
        bool runs;
    };
    const Case cases[] = {
        {"focused", true, false, false, true},
        {"unfocused", false, false, false, false},
        {"closing", true, true, false, false},
        {"unfocused, map updates anyway", false, false, true, true},
    };
    delete map;  // never loaded: each case loads a map of its own
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio::AudioManager::ResetForTests();  // deletes the map it was given
        map = new TestSoundMap;
        map->looped = false;
        map->inactiveUpdates = c.inactiveUpdates;
        testsupport::NullWindowHandler window;
        window.SetFocus(c.focus);
        if (c.closing) window.CloseWindow();
        audio::AudioManager& m = Load();
        audio->Finish(m.GetMusicChannel());
        m.PlaySound("click", false);
        const size_t soundsBefore = audio->Calls("sample").size();
        m.Update(1.5f);
        EXPECT_EQ(map->nextCalls, c.runs ? 1 : 0);
        EXPECT_EQ(audio->Calls("sample").size(), soundsBefore + (c.runs ? 1u : 0u));
    }
}

// The saved place is used once, on the track's own channel: a later plain sting, or the track's
// next end, starts the track from the top and moves the rotation on.
TEST_F(AudioManagerTest, ThePlaceSavedForAStingIsUsedOnce)
{
    audio::AudioManager& m = Load();
    audio->musicPositionBytes = 4096;
    m.Update(0.5f);
    m.PlayStingByName("sting_pause");
    audio->Finish(m.GetMusicChannel());
    m.Update(1.0f);
    m.Update(0.016f);
    auto seeks = audio->Calls("music_pos_bytes");
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].id, 4096u);
    EXPECT_EQ(seeks[0].channel, m.GetMusicChannel());
    EXPECT_EQ(Last("music").name, "music/main_theme.ogg");
    EXPECT_EQ(map->nextCalls, 0);

    m.PlayStingByName("sting");
    audio->Finish(m.GetMusicChannel());
    m.Update(1.0f);
    m.Update(0.016f);
    EXPECT_EQ(MusicPlays("music/main_theme.ogg"), 3u);
    EXPECT_EQ(map->nextCalls, 1);
    audio->Finish(m.GetMusicChannel());
    m.Update(1.0f);
    EXPECT_EQ(map->nextCalls, 2);
    EXPECT_EQ(audio->Calls("music_pos_bytes").size(), 1u);
}

TEST_F(AudioManagerTest, StopEndAndStartMusic)
{
    audio::AudioManager& m = Load();
    m.EndMusic(true);
    EXPECT_EQ(Last("stop").channel, 1u);
    EXPECT_EQ(m.GetCurrentTrack(), -1);
    EXPECT_TRUE(m.IsMusicActive());
    m.Update(2.0f);  // nothing restarts an ended track
    EXPECT_EQ(audio->Calls("music_faded").size(), 1u);

    m.SetMusic(1, true);
    m.StopMusic();
    EXPECT_EQ(audio->Calls("stop_music").size(), 1u);
    EXPECT_FALSE(m.IsMusicActive());
    m.Update(2.0f);
    EXPECT_EQ(MusicPlays("music/second_theme.ogg"), 1u);
    m.StartMusic(false);  // the current track
    EXPECT_EQ(MusicPlays("music/second_theme.ogg"), 2u);
    m.StartMusic(true);  // already active: nothing
    EXPECT_EQ(MusicPlays("music/second_theme.ogg"), 2u);
    m.StopMusic();
    m.StartMusic(true);  // the default track
    EXPECT_EQ(MusicPlays("music/main_theme.ogg"), 2u);
}

TEST_F(AudioManagerTest, WithoutADeviceTheManagerStaysUnloaded)
{
    audio->failInit = true;
    audio::AudioManager& m = audio::AudioManager::GetInstance();
    EXPECT_FALSE(m.Load(map, true, true));
    EXPECT_TRUE(LogCapture::Contains("Audio failed to initialize; skipping audio manager precache sequence"));
    EXPECT_EQ(m.GetSoundMap(), nullptr);
    m.PlaySound("click", true);
    m.SetMusic(1, true);
    m.StartLoopByName("hum");
    m.Update(1.0f);
    EXPECT_FALSE(m.PlayVoiceOver("hello", 1.0f, nullptr));
    EXPECT_TRUE(audio->calls.empty());
}

TEST_F(AudioManagerTest, PrecachedMusicPlaysFromSamples)
{
    map->precache = true;
    audio::AudioManager& m = Load();
    EXPECT_EQ(audio->Loads(), (std::vector<std::string>{"music/main_theme.ogg", "music/second_theme.ogg",
                                                        "music/third.ogg", "music/sting.ogg",
                                                        "music/sting_pause.ogg"}));
    EXPECT_EQ(Last("music_sample_faded").name, "music/main_theme.ogg");
    EXPECT_EQ(last_.id, m.GetMusicSampleId(0));
    m.PlayStingByName("sting");
    EXPECT_EQ(Last("music_sample").name, "music/sting.ogg");
    EXPECT_TRUE(LogCapture::Contains("Cached music in "));
}

// The worker loads the tracks; the main thread plays a sound meanwhile and then waits for a
// track that is not in yet, which the worker loads next.
TEST_F(AudioManagerTest, PlayMusicWaitsForTheWorkerWhichLoadsThatTrackFirst)
{
    map->precache = true;
    map->thread = true;
    map->music.push_back("fourth");
    WriteData("music/fourth.ogg", "bytes");
    audio->GateLoad("music/second_theme.ogg");
    audio::AudioManager& m = Load();
    ASSERT_TRUE(audio->WaitUntilGateReached());

    // A play while the worker is inside a load.
    m.PlaySound("click", true);
    EXPECT_EQ(Plays("sample", "sounds/click.wav"), 1u);

    std::thread opener([&] {
        while (m.GetRequestedTrack() != 3) std::this_thread::yield();
        audio->OpenGate();
    });
    m.SetMusic(3, true);
    opener.join();
    EXPECT_EQ(Last("music_sample_faded").name, "music/fourth.ogg");
    EXPECT_TRUE(LogCapture::Contains("Not finished loading music... waiting for music ID 3"));
    EXPECT_TRUE(LogCapture::Contains("Got it - resuming"));
    std::vector<std::string> music;
    for (const std::string& load : audio->Loads()) {
        if (load.rfind("music/", 0) == 0) music.push_back(load);
    }
    ASSERT_GE(music.size(), 3u);
    EXPECT_EQ(music[2], "music/fourth.ogg");

    // Once the worker is done, the next frame lets it go.
    while (!m.IsPrecacheFinished()) std::this_thread::yield();
    m.Update(0.016f);
    EXPECT_FALSE(m.HasPrecacheThread());
    EXPECT_EQ(audio->Loads().size(), 7u);  // the click, four tracks and two stings
}

TEST_F(AudioManagerTest, ATrackTheWorkerCouldNotLoadEndsTheWaitAndCountsAsMissing)
{
    map->precache = true;
    map->thread = true;
    audio->refused.insert("music/third.ogg");
    audio->GateLoad("music/second_theme.ogg");
    audio::AudioManager& m = Load();
    ASSERT_TRUE(audio->WaitUntilGateReached());
    std::thread opener([&] {
        while (m.GetRequestedTrack() != 2) std::this_thread::yield();
        audio->OpenGate();
    });
    const size_t musicPlays = audio->Calls("music_sample_faded").size();
    m.SetMusic(2, true);
    opener.join();
    EXPECT_TRUE(m.IsPrecacheFinished());
    EXPECT_EQ(m.GetMusicChannel(), 0u);
    EXPECT_EQ(audio->Calls("music_sample_faded").size(), musicPlays);
    EXPECT_TRUE(LogCapture::Contains("Music third could not be loaded - playing nothing"));

    // With the worker gone there is no wait at all, and still nothing plays.
    m.Update(0.016f);
    EXPECT_FALSE(m.HasPrecacheThread());
    LogCapture::Clear();
    m.SetMusic(1, true);
    m.SetMusic(2, true);
    EXPECT_FALSE(LogCapture::Contains("waiting"));
    EXPECT_EQ(m.GetMusicChannel(), 0u);
    EXPECT_EQ(Last("music_sample_faded").name, "music/second_theme.ogg");
}

TEST_F(AudioManagerTest, ShutdownStopsTheWorkerBeforeItFreesItsArrays)
{
    map->precache = true;
    map->thread = true;
    audio->GateLoad("music/second_theme.ogg");
    audio::AudioManager& m = Load();
    ASSERT_TRUE(audio->WaitUntilGateReached());
    audio->OpenGate();
    m.Shutdown();
    EXPECT_FALSE(m.HasPrecacheThread());
    const size_t loads = audio->Loads().size();
    EXPECT_LE(loads, 5u);
    // Nothing loads any more once Shutdown has returned.
    std::this_thread::yield();
    EXPECT_EQ(audio->Loads().size(), loads);
    EXPECT_EQ(m.GetMusicSampleId(0), 0u);
}

TEST_F(AudioManagerTest, TheVoiceLevelIsTheLinesWhileItPlays)
{
    WriteData("vo/hello.ogg", "a");
    audio::AudioManager& m = Load();
    EXPECT_FLOAT_EQ(m.GetVOLevel(), 0.0f) << "no line";
    ASSERT_TRUE(m.PlayVoiceOver("hello", 1.0f, nullptr));
    audio->levels[m.GetVOChannel()] = 0.75f;
    EXPECT_FLOAT_EQ(m.GetVOLevel(), 0.75f);
    audio->Finish(m.GetVOChannel());
    EXPECT_FLOAT_EQ(m.GetVOLevel(), 0.0f) << "an ended line is silent before the next update";
}

TEST_F(AudioManagerTest, VoiceOverLinesPlayOneAtATime)
{
    WriteData("vo/hello.ogg", "a");
    WriteData("distro/hello.ogg", "b");
    WriteData("vo/bye.ogg", "c");
    WriteData("ce_music/main_theme.ogg", "d");
    audio::AudioManager& m = Load();
    // A later folder wins for voice-over, the first for music.
    ASSERT_NE(m.GetVOTable().Find("hello"), nullptr);
    EXPECT_EQ(m.GetVOTable().Find("hello")->path, "distro/hello.ogg");
    EXPECT_EQ(m.GetMusicTable().Find("main_theme")->path, "music/main_theme.ogg");
    EXPECT_TRUE(LogCapture::Contains("    + replaced hello (distro/hello.ogg, "));
    EXPECT_TRUE(LogCapture::Contains("Added 3 files!!"));

    uint32_t channel = 0;
    EXPECT_TRUE(m.PlayVoiceOver("HELLO", 0.8f, &channel));
    EXPECT_EQ(Last("vo").name, "distro/hello.ogg");
    EXPECT_FLOAT_EQ(last_.volume, 0.8f);
    EXPECT_EQ(channel, last_.channel);
    const uint32_t hello = channel;
    EXPECT_TRUE(m.PlayVoiceOver("hello", 1.0f, &channel));
    EXPECT_EQ(audio->Calls("vo").size(), 1u);
    EXPECT_EQ(channel, hello);

    EXPECT_TRUE(m.PlayVoiceOver("bye", 1.0f, nullptr));
    EXPECT_EQ(Last("stop").channel, hello);
    EXPECT_EQ(Last("vo").name, "vo/bye.ogg");

    // Not a voice-over file but a sound: played as one, forced.
    EXPECT_TRUE(m.PlayVoiceOver("greet", 1.0f, &channel));
    EXPECT_EQ(Last("sample").name, "sounds/greet.wav");
    EXPECT_EQ(channel, last_.channel);
    EXPECT_TRUE(m.IsVoiceOverPlaying());
    EXPECT_TRUE(m.PlayVoiceOver("greet", 1.0f, nullptr));
    EXPECT_EQ(Plays("sample", "sounds/greet.wav"), 1u);
    // Stopping the sound stops the line.
    m.StopSound("greet");
    EXPECT_EQ(m.GetVOChannel(), 0u);

    EXPECT_FALSE(m.PlayVoiceOver("nobody", 1.0f, &channel));
    EXPECT_EQ(channel, 0u);
    EXPECT_TRUE(m.PlayVoiceOver("bye", 1.0f, nullptr));
    audio->Finish(m.GetVOChannel());
    m.Update(0.016f);
    EXPECT_EQ(m.GetVOChannel(), 0u);
    EXPECT_FALSE(m.IsVoiceOverPlaying());
}

}  // namespace
