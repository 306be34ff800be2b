// The trailer screen: the frame stretched on wide screens and letterboxed near 4:3, the three
// ways out (played to the end, the skip button, Escape) all leading on alike to the first stage
// with the held music requested again, the map without a first stage, and a file that does not
// play.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/zel_keys.h"
#include "game/screens/zel_video_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "graphics/theora_stream.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_screen_fixture.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// A clip without any frames whose clock stands still. A test ends it by setting done and reads
// paused to see whether the state holds it; the size of 320 x 180 makes it a 16:9 video.
class VideoTestClip : public VideoClip {
public:
    uint32_t GetWidth() const override { return 320; }
    uint32_t GetHeight() const override { return 180; }
    uint32_t GetStride() const override { return 320; }
    // The state's play time is expected to take over these 4 seconds.
    float GetDuration() const override { return 4.0f; }
    float GetTime() const override { return 0.0f; }
    const VideoFrame* GetNextFrame() override { return nullptr; }
    std::unique_ptr<VideoFrame> PopFrame() override { return nullptr; }
    float AdvanceToNextFrame() override { return 0.0f; }
    void Play() override { paused = false; }
    void Pause() override { paused = true; }
    bool IsPaused() const override { return paused; }
    void Seek(float) override {}
    void Restart() override {}
    bool IsDone() const override { return done; }
    // Starts as false, so finding it true after loading proves that Pause was called.
    bool paused = false;
    bool done = false;
};

// The kit's manager hands out the test's one clip.
VideoTestClip* g_clip = nullptr;

// Gives the same clip for whatever file is asked for, so the name plays no part in what is shown.
class VideoTestManager : public VideoManager {
public:
    VideoClip* CreateClip(const std::string&) override { return g_clip; }
    // Nothing may be deleted here: the clip is a member of the fixture and serves several streams
    // in turn.
    void DestroyClip(VideoClip*) override {}
    int32_t GetWorkerCount() const override { return 1; }
    void SetWorkerCount(int32_t) override {}
    void Update(float) override {}
    std::string GetVersionText() const override { return "test kit"; }
    void SetLogCallback(LogCallback) override {}
};

// The texture steps report success without making a texture, so a stream can run with no real
// device.
class VideoTestStream : public TheoraStream {
public:
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
};

class VideoTestGraphics : public RecordingGraphics {
public:
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        // The stream is returned whatever comes of Open, which leaves it to the state under test
        // to notice a file that does not play.
        auto* stream = new VideoTestStream;
        stream->Open(fileName);
        return stream;
    }
};

// The music hooks answer a playing track 3 and record what is asked of them.
class TestVideoState : public ZELTheoraVideoState {
public:
    TestVideoState() : ZELTheoraVideoState(nullptr) {}
    // Kept in the order of the calls, so a test can tell that the fade out came before the new
    // request.
    std::vector<std::string> music;

protected:
    bool IsMusicPlaying() override { return true; }
    int32_t GetCurrentMusic() override { return 3; }
    void FadeOutMusic() override { music.push_back("fade out"); }
    void RequestMusic(int32_t track) override { music.push_back("play " + std::to_string(track)); }
};

// A place to arrive at: the tests only compare its address with the flow's current state.
class BareState : public gameflow::GameState {
public:
    bool Render() override { return true; }
    void Setup() override {}
};

// The tests press "skip_btn" on panel "video" by these names, so they have to stay in step with
// the calls to Click.
const char* kVideoPanel = R"(Panel = { Name = "video", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "skip_btn", Next = "skip_btn", Pos = { 0.8, 0.9 }, Size = { 0.15, 0.06 } } } })";

class ZELVideoStateTest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // The base fixture has already made a device; it is replaced so that video streams come
        // from VideoTestGraphics.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<VideoTestGraphics>());
        g_clip = &clip;
        TheoraStream::ResetStreamTable();
        // The maker has to be in place before the first stream is opened, or the manager would not
        // be the test's.
        video::SetManagerMaker([]() -> std::unique_ptr<VideoManager> { return std::make_unique<VideoTestManager>(); });
        // The text is no video, and the test's manager never reads it. As that manager has a clip
        // for any name, what sets the failing test apart is that its file is never written.
        WriteData(ZELVideoState::kTrailer, "clip");
        gfx::SetScreenSize(1024, 768);
        WritePanel("video", kVideoPanel);
        WriteStages(R"({ Name = "STAGE_1", Index = 1 }, { Name = "STAGE_2", Index = 2 })");
        // The flow is shared between tests, so old states go before "game" and "map" are added.
        // The returned pointers are kept for comparing and must be fetched again after another
        // Reset.
        Flow().Reset();
        game = Flow().AddTransitionState("game", new BareState);
        map = Flow().AddTransitionState("map", new BareState);
    }
    void TearDown() override
    {
        // The state goes first, while the flow, the video manager and the clip it may use still
        // exist. The manager is destroyed before its maker is taken away, and g_clip is cleared
        // once no stream can ask for it.
        state.reset();
        Flow().Reset();
        TheoraStream::DestroyVideoManager();
        video::SetManagerMaker(nullptr);
        TheoraStream::ResetStreamTable();
        g_clip = nullptr;
        HSTScreenTest::TearDown();
    }
    void WriteStages(const std::string& rows)
    {
        // The rows are the inner entries of the Lua table. Loading right after writing lets a test
        // call this again to replace the stages from SetUp.
        WriteData(hst::HSTStageData::kFile, "Stages = { " + rows + " }");
        hst::HSTStageData::Instance().Load();
    }
    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }
    TestVideoState& Start()
    {
        // PlayVideo comes before OnEnter, and 0.5 is the length of the fade. The check is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        state = std::make_unique<TestVideoState>();
        EXPECT_TRUE(state->PlayVideo(ZELVideoState::kTrailer, 0.5f));
        state->OnEnter();
        return *state;
    }

    VideoTestClip clip;
    gameflow::GameState* game = nullptr;
    gameflow::GameState* map = nullptr;
    std::unique_ptr<TestVideoState> state;
};

TEST_F(ZELVideoStateTest, WideScreensStretchTheFrameAndScreensNear4To3LetterboxItWithEqualBands)
{
    struct Case {
        int width, height;
        bool letterbox;
        float top, bottom;  // pixels, for a 16:9 video
    };
    // At 1024 x 768 the 16:9 frame is 1024 * 180 / 320 = 576 high, which leaves (768 - 576) / 2 =
    // 96 above and ends at 672. The cases close in on both limits: 700 x 1000 (0.7) and 1152 x 768
    // (1.5) keep the bands, while 690 x 1000 and 1160 x 768 fill the screen.
    const Case cases[] = {
        {1366, 768, false, 0.0f, 768.0f},   {1024, 768, true, 96.0f, 672.0f},
        {1152, 768, true, 60.0f, 708.0f},    // 1.5 exactly still keeps the aspect
        {1160, 768, false, 0.0f, 768.0f},   {768, 1024, true, 296.0f, 728.0f},
        {700, 1000, true, 303.125f, 696.875f}, {690, 1000, false, 0.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        gfx::SetScreenSize(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height));
        Vertex2D quad[6];
        // The last vector is the part of the texture the frame takes: 320 / 512 = 0.625 across and
        // 180 / 256 = 0.703125 down.
        const bool letterbox = ZELTheoraVideoState::BuildFrameQuad(static_cast<float>(c.width),
                                                                   static_cast<float>(c.height), 320.0f, 180.0f,
                                                                   math::Vec2(0.625f, 0.703125f), quad);
        EXPECT_EQ(letterbox, c.letterbox);
        // The edges are found by smallest and largest coordinate, so the order of the six vertices
        // is free to change.
        const auto [minY, maxY] = std::minmax_element(quad, quad + 6, [](auto& a, auto& b) { return a.y < b.y; });
        const auto [minX, maxX] = std::minmax_element(quad, quad + 6, [](auto& a, auto& b) { return a.x < b.x; });
        EXPECT_NEAR(minY->y, c.top, 0.01f);
        EXPECT_NEAR(maxY->y, c.bottom, 0.01f);
        // Full width, on whole pixels: no half-pixel shift.
        EXPECT_EQ(minX->x, 0.0f);
        EXPECT_EQ(maxX->x, static_cast<float>(c.width));
        EXPECT_EQ(maxX->u, 0.625f);
        EXPECT_EQ(maxY->v, 0.703125f);
    }
}

TEST_F(ZELVideoStateTest, PlayedOutSkippedOrEscapedTheVideoGoesOnAlikeToTheFirstStageWithItsMusicBack)
{
    // EnterKey: the keys reach the skip button (its frame drawn), and Enter presses it.
    enum class End { PlaysOut, SkipButton, Escape, EnterKey };
    for (End end : {End::PlaysOut, End::SkipButton, End::Escape, End::EnterKey}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Each round starts over: without the reset the current state would still be "game" from
        // the round before, and the check for no state yet would fail.
        Flow().Reset();
        game = Flow().AddTransitionState("game", new BareState);
        Flow().AddTransitionState("map", new BareState);
        // A fresh clip drops the done and paused flags the last round left.
        clip = VideoTestClip{};
        // Emptied so that STAGE_1, checked at the end, must have been set by this round's ending.
        Profile().SetCurrentStage("");
        TestVideoState& video = Start();
        // The playing track is remembered before the fade out, so the same one can be requested
        // when the video ends.
        EXPECT_EQ(video.GetSavedMusic(), 3);
        EXPECT_EQ(video.music, std::vector<std::string>{"fade out"});
        EXPECT_EQ(video.GetPlayTime().duration, 4.0f);
        // Loaded paused; the first update lets it run.
        EXPECT_TRUE(clip.paused);
        ASSERT_NE(video.GetVideoPanel(), nullptr);
        EXPECT_TRUE(video.GetVideoPanel()->IsVisible());
        video.Update(0.25f);
        EXPECT_FALSE(clip.paused);
        // Half of the 0.5 second fade is over. These values are exact in binary, so they can be
        // compared without a tolerance.
        EXPECT_EQ(video.GetFade().remaining, 0.25f);
        EXPECT_EQ(Flow().GetCurrentState(), nullptr);

        switch (end) {
        case End::PlaysOut:
            // The clip's own report ends the video here, not the play time: only half a second of
            // the 4 has been played.
            clip.done = true;
            video.Update(0.25f);
            break;
        case End::SkipButton:
            Click("video", "skip_btn");
            EXPECT_TRUE(clip.paused);
            break;
        case End::Escape: {
            input::KeyState key;
            key.code = input::vk::Escape;
            video.OnKeyDown(key);
            EXPECT_TRUE(clip.paused);
            break;
        }
        case End::EnterKey: {
            // With no widget to take the keys the test stops at the assertion, before the name is
            // read through a null pointer.
            ui::UIWidget* at = ui::UIManager::Instance().RefreshNavigationWidget();
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at->GetName(), "skip_btn");
            EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Return));
            EXPECT_TRUE(clip.paused);
            break;
        }
        }
        // A remaining time below zero marks a stopped timer. Every way out has to stop it early,
        // as no round comes near the full 4 seconds.
        EXPECT_LT(video.GetPlayTime().remaining, 0.0f);
        EXPECT_FALSE(video.GetVideoPanel()->IsVisible());
        EXPECT_EQ(Flow().GetCurrentState(), game);
        EXPECT_EQ(Profile().GetCurrentStage(), "STAGE_1");
        EXPECT_EQ(video.music, (std::vector<std::string>{"fade out", "play 3"}));
        // -1 means that no track is held any more, so the music cannot be requested a second time.
        EXPECT_EQ(video.GetSavedMusic(), -1);
        // Nothing more happens on the frames the transition still gives it.
        video.Update(0.25f);
        // In the round that plays out, the clip still reports done on this extra update, yet the
        // ending must not run twice.
        EXPECT_EQ(video.music.size(), 2u);
        // Destroyed before the next round resets the flow, in the same order as in TearDown.
        state.reset();
    }
}

TEST_F(ZELVideoStateTest, WithoutAFirstStageTheVideoEndsOnTheMap)
{
    // Replaces the table from SetUp with one that has neither the name STAGE_1 nor index 1.
    WriteStages(R"({ Name = "STAGE_2", Index = 2 })");
    TestVideoState& video = Start();
    // Skipped straight after entering, without a single update, so the way out does not depend on
    // the clip having started.
    video.Skip();
    EXPECT_EQ(Flow().GetCurrentState(), map);
    EXPECT_EQ(video.music.back(), "play 3");
}

TEST_F(ZELVideoStateTest, AFileThatDoesNotPlayIsReportedAndLeavesTheMusicAlone)
{
    // Start is not used because it expects PlayVideo to succeed and then enters the state.
    state = std::make_unique<TestVideoState>();
    EXPECT_FALSE(state->PlayVideo("video/missing.ogv", 0.5f));
    // Both timers stay below zero, the stopped value, so neither a fade nor a play time is left
    // running for a video that never began.
    EXPECT_LT(state->GetFade().remaining, 0.0f);
    EXPECT_LT(state->GetPlayTime().remaining, 0.0f);
    EXPECT_EQ(state->GetStream(), nullptr);
    // Not even the fade out was asked for, so the playing track goes on untouched.
    EXPECT_TRUE(state->music.empty());
    EXPECT_TRUE(testsupport::LogCapture::Contains("video/missing.ogv"));
}

} // namespace
