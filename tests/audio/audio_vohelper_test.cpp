// Voice-over helpers: one line at a time, sound lines, suspending and resuming, the level of
// the active line, and a destroyed helper leaving no dangling active pointer.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/audio_test_fixture.h"
#include "audio/audio_vohelper.h"
#include "audio/lip_sync.h"

using testsupport::LogCapture;

namespace {

// A name table with one sound, "laugh", and nothing else. The tests rely on this split: "laugh"
// resolves as a sound, while "hello" and "bye" exist just as files under vo/ and so play as
// streamed lines.
class LinesMap : public audio::AudioData {
public:
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    int32_t GetSoundCount() override { return 1; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    std::string GetSoundName(int32_t i) override { return i == 0 ? "laugh" : ""; }
    std::string GetLoopName(int32_t) override { return {}; }
};

class VOHelperTest : public testsupport::AudioFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it points the data root at the temp folder. The
        // lines, the sound and the bank are then written before Load, since no test here calls
        // InitWithBank.
        AudioFixture::SetUp();
        WriteData("vo/hello.ogg", "a");
        WriteData("vo/bye.ogg", "b");
        WriteData("sounds/laugh.wav", "c");
        WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'laugh', Filename = 'sounds/laugh.wav' } }");
        ASSERT_TRUE(manager().Load(new LinesMap, true, true));
    }
    void TearDown() override
    {
        // The manager is reset before the base TearDown, while the data root is still set. The
        // recording back end is a fixture member, so it outlives both steps.
        audio::AudioManager::ResetForTests();
        AudioFixture::TearDown();
    }
    static audio::AudioManager& manager() { return audio::AudioManager::GetInstance(); }
};

TEST_F(VOHelperTest, ASecondLineStopsTheFirst)
{
    audio::AudioVOHelper first, second;
    ASSERT_TRUE(first.Play("hello"));
    EXPECT_TRUE(first.IsStreamed());
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), &first);
    // With true the question is whether this helper's own line is playing; with false it is
    // whether any line is. That is why second answers false and then true while first speaks.
    EXPECT_TRUE(first.IsPlaying(true));
    EXPECT_FALSE(second.IsPlaying(true));
    EXPECT_TRUE(second.IsPlaying(false));
    // Kept now, because once "bye" starts GetVOChannel answers for the new line and the stopped
    // channel could no longer be checked.
    const uint32_t hello = manager().GetVOChannel();

    ASSERT_TRUE(second.Play("bye"));
    EXPECT_TRUE(LogCapture::Contains("Another VO is currently playing... stopping it first!!"));
    EXPECT_EQ(audio->Calls("stop").front().channel, hello);
    EXPECT_EQ(first.GetName(), "");
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), &second);
    EXPECT_TRUE(audio::AudioVOHelper::IsActive("BYE"));
    EXPECT_FALSE(audio::AudioVOHelper::IsActive("hello"));
    // Only the active helper stops the line.
    first.Stop();
    EXPECT_TRUE(second.IsPlaying(true));
    // Ends the line from the back end's side, with no Stop call, so the helper has to notice that
    // its channel has run out.
    audio->Finish(manager().GetVOChannel());
    EXPECT_FALSE(second.IsPlaying(true));
}

TEST_F(VOHelperTest, SoundLinesAndUnknownNames)
{
    audio::AudioVOHelper helper;
    ASSERT_TRUE(helper.Play("laugh"));
    EXPECT_FALSE(helper.IsStreamed());
    EXPECT_EQ(audio->Calls("sample").size(), 1u);
    EXPECT_TRUE(helper.IsPlaying(true));
    helper.Stop();
    EXPECT_FALSE(manager().IsSoundPlaying("laugh"));
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), nullptr);

    EXPECT_FALSE(helper.Play(""));
    // "nobody" is neither a vo/ file nor a sound, so the failure is reported as an event. The
    // "hello" case below has its file on disk but the back end refuses it, which gives the other
    // message.
    EXPECT_FALSE(helper.Play("nobody"));
    EXPECT_TRUE(LogCapture::Contains("Failed to play VO as event 'nobody' !!"));
    audio->missingMusic.insert("vo/hello.ogg");
    EXPECT_FALSE(helper.Play("hello"));
    EXPECT_TRUE(LogCapture::Contains("Failed to play VO file 'hello' !!"));
    // A failed Play must leave no trace: no name kept and no active helper.
    EXPECT_EQ(helper.GetName(), "");
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), nullptr);
}

TEST_F(VOHelperTest, ASuspendedLineResumesWhereItWas)
{
    audio::AudioVOHelper helper;
    ASSERT_TRUE(helper.Play("hello"));
    // The position the recording back end will report for the line. Suspending has to read it
    // before the channel is given up.
    audio->voPosition = 3.2f;
    helper.SetSuspended(true);
    EXPECT_TRUE(helper.IsSuspended());
    EXPECT_EQ(helper.GetName(), "hello");
    EXPECT_FLOAT_EQ(helper.GetSavedPosition(), 3.2f);
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), nullptr);
    EXPECT_EQ(manager().GetVOChannel(), 0u);

    // Still paused: it waits.
    audio->Pause();
    // The back end is paused, so this request is not remembered: the helper stays suspended and
    // the caller has to ask again after Resume.
    helper.SetSuspended(false);
    EXPECT_TRUE(helper.IsSuspended());
    audio->Resume();
    helper.SetSuspended(false);
    EXPECT_FALSE(helper.IsSuspended());
    // One start from Play and one from the successful resume; the attempt made during the pause
    // started nothing.
    EXPECT_EQ(audio->Calls("vo").size(), 2u);
    ASSERT_EQ(audio->Calls("vo_pos").size(), 1u);
    // The recorder stores the seek position in the call's volume field, so 3.2 here is seconds,
    // not loudness.
    EXPECT_FLOAT_EQ(audio->Calls("vo_pos")[0].volume, 3.2f);
    EXPECT_EQ(audio->Calls("vo_pos")[0].channel, manager().GetVOChannel());

    // A sound line is not suspended.
    helper.Stop();
    ASSERT_TRUE(helper.Play("laugh"));
    helper.SetSuspended(true);
    EXPECT_FALSE(helper.IsSuspended());
}

TEST_F(VOHelperTest, LevelsAndLipSyncFollowTheActiveLine)
{
    audio::LipSync sync;
    sync.SetCurve(4, nullptr);
    EXPECT_FLOAT_EQ(audio::AudioVOHelper::GetActiveLevel(), 0.0f);
    audio::AudioVOHelper helper;
    ASSERT_TRUE(helper.Play("hello"));
    // Levels are keyed by channel, so this can be set only after Play has produced one.
    audio->levels[manager().GetVOChannel()] = 1.0f;
    EXPECT_FLOAT_EQ(audio::AudioVOHelper::GetActiveLevel(), 1.0f);
    // The name must match the active line. A mismatch answers 0 and leaves the frame at its
    // initial -1.
    EXPECT_EQ(sync.UpdateForVO(1.0f / 60.0f, "other"), 0);
    EXPECT_EQ(sync.GetFrame(), -1);  // untouched
    EXPECT_EQ(sync.UpdateForVO(1.0f / 60.0f, "hello"), 1);
    EXPECT_EQ(sync.UpdateForVO(1.0f / 60.0f, ""), 0);

    helper.SetSuspended(true);
    EXPECT_FLOAT_EQ(audio::AudioVOHelper::GetActiveLevel(), 0.0f);
}

TEST_F(VOHelperTest, ADestroyedHelperIsNoLongerActive)
{
    {
        audio::AudioVOHelper helper;
        ASSERT_TRUE(helper.Play("hello"));
        // A non-zero level, so that the 0 expected after the scope closes comes from the helper
        // being gone and not from a level that was never set.
        audio->levels[manager().GetVOChannel()] = 0.5f;
    }
    EXPECT_EQ(audio::AudioVOHelper::GetActive(), nullptr);
    EXPECT_FALSE(audio::AudioVOHelper::IsActive("hello"));
    EXPECT_FLOAT_EQ(audio::AudioVOHelper::GetActiveLevel(), 0.0f);
    audio::AudioVOHelper next;
    EXPECT_FALSE(next.IsPlaying(false));
    EXPECT_TRUE(next.Play("bye"));
    // The destroyed helper left no line behind, so "bye" starts without the step that stops an
    // earlier one.
    EXPECT_FALSE(LogCapture::Contains("Another VO is currently playing"));
}

}  // namespace
