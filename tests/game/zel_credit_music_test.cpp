// The credits' music over the game's sound map on the demo data: the credits play their own
// track, and leaving them, by the return widget or otherwise, brings the menu's track back.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/zel_audio_data.h"
#include "game/zel_credit_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/transition_manager.h"
#include "gameflow/ui_state.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Checks which music track is current as the game flow enters and leaves the credits. SetUp resets
// the process-wide singletons, loads the sound map, starts the music and registers two states: the
// credits and a plain UI state under the name the credits return to. The test then jumps between
// them. Each step is judged twice, by the track the audio manager reports and by the file name
// that last reached the recording back end.
class ZELCreditMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
        gfx::ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        audio::AudioManager::ResetForTests();
        ASSERT_TRUE(Sound().Load(new ZELAudioData, true, false));
        Sound().StartMusic(true);
        // The test later expects this same track after the credits, so the starting point is
        // pinned here.
        ASSERT_EQ(Track(), "main_theme");
        flow.Reset();
        credits = static_cast<ZELCreditState*>(
            flow.AddTransitionState(ZELCreditState::kStateName, new ZELCreditState(nullptr)));
        ASSERT_NE(credits, nullptr);
        ASSERT_NE(flow.AddTransitionState(ZELCreditState::GetReturnStateName(), new gameflow::UIState(nullptr)),
                  nullptr);
    }
    void TearDown() override
    {
        flow.GetTransitionManager().ClearRunning();
        flow.Reset();
        audio::AudioManager::ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    static audio::AudioManager& Sound() { return audio::AudioManager::GetInstance(); }
    static std::string Track()
    {
        audio::AudioData* soundMap = Sound().GetSoundMap();
        return soundMap ? soundMap->GetMusicName(Sound().GetCurrentTrack()) : std::string();
    }
    // Walks the whole call list and keeps the latest match, so after main_theme and then the
    // credits' track it gives the credits' file. Empty if no music call was recorded.
    std::string LastMusicFile() const
    {
        std::string file;
        for (const auto& call : backEnd->calls) {
            if (call.op == "music" || call.op == "music_faded") file = call.name;
        }
        return file;
    }

    testsupport::ScopedLogCapture log;
    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans the
    // music start and the final audio reset.
    testsupport::ScopedRecordingAudio backEnd;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    ZELCreditState* credits = nullptr;
};

TEST_F(ZELCreditMusicTest, LeavingTheCreditsBringsTheMenuMusicBack)
{
    // Twice: the second visit finds the menu's track current again.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        flow.JumpToState(ZELCreditState::kStateName);
        ASSERT_EQ(flow.GetCurrentState(), credits);
        // Track() gives an empty string without a sound map, so an empty credits name could match
        // it and prove nothing.
        ASSERT_FALSE(credits->GetCreditMusic().empty());
        EXPECT_EQ(Track(), credits->GetCreditMusic());
        EXPECT_EQ(LastMusicFile(), "music/" + credits->GetCreditMusic() + ".ogg");
        credits->Update(0.5f);

        ASSERT_NE(credits->GetReturnWidget(), nullptr);
        credits->GetReturnWidget()->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        // Copied into a string of its own before ClearRunning, because the jump below still needs
        // the name.
        const std::string target = flow.GetTransitionManager().GetTargetState();
        EXPECT_EQ(target, ZELCreditState::GetReturnStateName());
        // The switch at the end of the transition.
        flow.GetTransitionManager().ClearRunning();
        flow.JumpToState(target);
        ASSERT_NE(flow.GetCurrentState(), credits);
        EXPECT_EQ(Track(), "main_theme");
        EXPECT_EQ(LastMusicFile(), "music/main_theme.ogg");
        EXPECT_TRUE(Sound().IsMusicPlaying());
    }
}

}  // namespace
