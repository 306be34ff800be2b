// The boot splash under an injected clock: page timing, sounds, skips, dropped pages, the
// video pages and the window's quit request.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_fakes.h"
#include "core/timer.h"
#include "cutscene/video_cache.h"
#include "gameflow/boot_loader.h"
#include "graphics/theora_stream.h"
#include "ui/widget_env.h"

namespace {

// One count of the injected clock is 1/16 s, so every frame time is exact in floats.
constexpr double kBootTick = 0.0625;
// Global because the timer reads it through a lambda that captures nothing. It goes up by one per
// frame and is set back to 0 in SetUp.
uint64_t g_bootClock = 0;

class BootTestVideo : public cutscene::Video {
public:
    BootTestVideo(int32_t frames, float frameTime)
    {
        length_ = frames;
        frameLength_ = frameTime;
    }
    void Tick(float dt, bool) override
    {
        // Ticks of 0 are kept too, since they show that the page holds the picture while it fades
        // in.
        ticks.push_back(dt);
        if (dt > 0.0f) time_ += dt;
    }
    std::vector<float> ticks;
};

class BootTestVideoCache : public cutscene::VideoCache {
public:
    cutscene::Video* GetVideo(const std::string& name) override
    {
        asked.push_back(name);
        // Names other than "intro" have no video. What is returned stays a member of this cache,
        // so ReleaseVideo only notes the pointer and deletes nothing.
        return name == "intro" ? &video : nullptr;
    }
    void ReleaseVideo(cutscene::Video* released) override { this->released.push_back(released); }

    BootTestVideo video{10, 0.125f};
    std::vector<std::string> asked;
    std::vector<cutscene::Video*> released;
};

// A clip that is always there and ends when the test says so.
class BootTestClip : public VideoClip {
public:
    uint32_t GetWidth() const override { return 16; }
    uint32_t GetHeight() const override { return 8; }
    uint32_t GetStride() const override { return 16; }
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
    bool paused = false;
    bool done = false;
};

class BootTestStream : public TheoraStream {
public:
    explicit BootTestStream(BootTestClip* clip) { SetClip(clip); }
    ~BootTestStream() override { SetClip(nullptr); }
    void ReleaseClip() override { SetClip(nullptr); }
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
};

class BootTestGraphics : public SpriteTestGraphics {
public:
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        theoraNames.push_back(fileName);
        // Each call makes a new stream for the caller to own, but all of them share the one clip.
        // Other names give null, which gets the page dropped.
        return fileName == "intro" ? new BootTestStream(&clip) : nullptr;
    }
    BootTestClip clip;
    std::vector<std::string> theoraNames;
};

class BootLoaderTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The base class's device is replaced, so graphics_ has to be pointed at the new one
        // before pictures are added to it. The second pointer keeps the derived type, which the
        // tests need to reach the clip.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<BootTestGraphics>());
        graphics_ = static_cast<BootTestGraphics*>(Graphics::GetInstance());
        bootGraphics_ = static_cast<BootTestGraphics*>(graphics_);
        graphics_->Add("splash/logo.png", 64, 64);
        Touch("splash/logo.png");
        g_bootClock = 0;
        util::Timer::SetClockForTests([] { return g_bootClock; }, kBootTick);
        util::Timer& timer = util::Timer::GetInstance();
        timer.ResetForTests();
        // The frame time is smoothed: run it in until it equals the clock's step.
        for (int i = 0; i < 64; ++i) {
            ++g_bootClock;
            timer.Tick();
        }
        // Exact equality matters: the tests below count frames, and a small rest of smoothing
        // could move a phase change by a frame.
        ASSERT_EQ(timer.GetFrameTime(), static_cast<float>(kBootTick));
    }
    void TearDown() override
    {
        // Tests install a cache that lives in their own body and is gone by now, so the global
        // pointer is cleared before anything else is taken down.
        cutscene::VideoCache::Install(nullptr);
        util::Timer::SetClockForTests(nullptr, 0.0);
        util::Timer::GetInstance().ResetForTests();
        WidgetEnv::TearDown();
    }
    void WriteData(const std::string& name, const std::string& text) { data_.Write(name, text); }
    // A loader (ticking the clock itself) over the pages.
    std::unique_ptr<gameflow::BootLoader> Make(const std::string& pages, bool keysMaySkip = true)
    {
        WriteData("distro/distro.lua", "Pages = {\n" + pages + "\n}\n");
        auto loader = std::make_unique<gameflow::BootLoader>(keysMaySkip, false);
        // EXPECT because ASSERT cannot be used in a function that returns a value. An empty page
        // list has to load as well.
        EXPECT_TRUE(loader->Load("distro/distro.lua"));
        return loader;
    }
    static void Frames(gameflow::BootLoader& loader, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves before Update because the loader ticks the timer inside it; one
            // round is therefore exactly one frame of 1/16 s.
            ++g_bootClock;
            loader.Update();
        }
    }
    static void ReleaseKey(gameflow::BootLoader& loader) { loader.OnKeyUp(input::KeyState{}); }

    BootTestGraphics* bootGraphics_ = nullptr;
};

TEST_F(BootLoaderTest, EachPhaseChangeTakesOneMoreFrameAndTheSoundEndsTheFadeIn)
{
    auto loader = Make(R"({ Image = "splash/logo.png", FadeIn = 0.5, StayTime = 2, FadeOut = 0.5, Sound = "chime" })");
    // Fade-in: 0.5 s is 8 frames; a remaining time of exactly 0 still runs, so it ends on the 9th.
    Frames(*loader, 8);
    gameflow::BootLoaderState* page = loader->GetCurrentState();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsFadingIn());
    EXPECT_TRUE(sounds_.played.empty());
    Frames(*loader, 1);
    EXPECT_TRUE(page->IsStaying());
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"chime"});
    EXPECT_EQ(sounds_.volumes, std::vector<float>{1.0f});
    // Stay: 2 s is 32 frames, ending on the 33rd; the fade-out the same way.
    Frames(*loader, 32);
    EXPECT_TRUE(page->IsStaying());
    Frames(*loader, 1);
    EXPECT_TRUE(page->IsFadingOut());
    Frames(*loader, 9);
    // The fade-out has run out with nothing visible, but the page is still current; the loader
    // moves on in the next update.
    EXPECT_FALSE(page->IsFadingOut());
    EXPECT_FALSE(loader->IsFinished());
    EXPECT_EQ(page->GetVisibility(), 0.0f);
    // Done on the frame after the fade-out ran out: 52 frames, 3.25 s for a 3 s page.
    Frames(*loader, 1);
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_EQ(loader->GetCurrentState(), nullptr);
    EXPECT_EQ(sounds_.played.size(), 1u);
}

TEST_F(BootLoaderTest, ASkipFadesOutFromTheCurrentVisibility)
{
    auto loader = Make(R"({ Image = "splash/logo.png", FadeIn = 0.625, StayTime = 1, FadeOut = 2.4 })");
    Frames(*loader, 4);
    gameflow::BootLoaderState* page = loader->GetCurrentState();
    ASSERT_NE(page, nullptr);
    // Four frames are 0.25 s of a 0.625 s fade-in, so visibility is 0.25 / 0.625 = 0.4.
    EXPECT_NEAR(page->GetVisibility(), 0.4f, 1e-5f);

    ReleaseKey(*loader);
    EXPECT_TRUE(loader->IsSkipRequested());
    EXPECT_TRUE(page->IsFadingOut());
    EXPECT_NEAR(page->GetVisibility(), 0.4f, 1e-5f);
    // The fade-out is entered part of the way through, with 0.4 of its 2.4 s left, or 0.96 s.
    // Starting with the full time would make the picture jump to full brightness first.
    EXPECT_NEAR(page->GetFadeOut().remaining, 0.4f * 2.4f, 1e-5f);
    // A second release on the same page changes nothing.
    Frames(*loader, 1);
    const float remaining = page->GetFadeOut().remaining;
    ReleaseKey(*loader);
    EXPECT_EQ(page->GetFadeOut().remaining, remaining);

    // 0.96 s of fade-out runs out on its 16th frame; done one frame later.
    Frames(*loader, 15);
    // The frame run before the second release counts as the first of the 16.
    EXPECT_FALSE(loader->IsFinished());
    Frames(*loader, 1);
    EXPECT_TRUE(loader->IsFinished());
}

TEST_F(BootLoaderTest, WhatMaySkipAPage)
{
    struct Case {
        const char* name;
        bool keysMaySkip;
        const char* allowSkip;
        int button;  // -1: a key release; else the mouse button released
        bool skips;
    };
    // A skip needs the consent of both the loader and the page, and with the mouse only button 0
    // counts.
    const Case cases[] = {
        {"key", true, "true", -1, true},
        {"primary button", true, "true", 0, true},
        {"secondary button", true, "true", 1, false},
        {"page refuses", true, "false", -1, false},
        {"page refuses the button", true, "false", 0, false},
        {"loader refuses", false, "true", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loader = Make(std::string("{ Image = 'splash/logo.png', AllowSkip = ") + c.allowSkip + " }",
                           c.keysMaySkip);
        Frames(*loader, 2);
        if (c.button < 0) {
            ReleaseKey(*loader);
        } else {
            input::GestureEvent button;
            button.code = c.button;
            loader->OnMouseRelease(button, input::MouseState{});
        }
        EXPECT_EQ(loader->IsSkipRequested(), c.skips);
        // A refused release must leave no trace: neither a pending request nor a change of phase.
        EXPECT_EQ(loader->GetCurrentState()->IsFadingOut(), c.skips);
    }
}

TEST_F(BootLoaderTest, InputIsTakenOnlyWhilePagesRun)
{
    auto loader = Make("{ Image = 'splash/logo.png', FadeIn = 0, StayTime = 0, FadeOut = 0 }");
    auto* keys = static_cast<input::KeyboardListener*>(loader.get());
    auto* mouse = static_cast<input::MouseListener*>(loader.get());
    EXPECT_FALSE(keys->IsEnabled());
    Frames(*loader, 1);
    EXPECT_TRUE(keys->IsEnabled());
    EXPECT_TRUE(mouse->IsEnabled());
    // A page with zero times still needs several updates, as the phases do not all end in the same
    // one.
    Frames(*loader, 4);
    ASSERT_TRUE(loader->IsFinished());
    EXPECT_FALSE(keys->IsEnabled());
    EXPECT_FALSE(mouse->IsEnabled());
}

TEST_F(BootLoaderTest, PagesThatCannotBeMadeAreDropped)
{
    testsupport::ScopedLogCapture log;
    auto loader = Make(R"(
        { Type = "slideshow", Image = "splash/logo.png" },
        "not a page",
        { Type = "SPRITE", Image = "splash/missing.png" },
        { Type = "video", Image = "intro" },
        { Type = "theora", Image = "missing" },
        { Type = "Sprite", Image = "splash/logo.png", Sound = "chime" },
        { Image = "../outside.png" },
    )");
    // Seven entries give six pages: the string is not a table and is left out while loading.
    // Whether the others can be made is found out only in Update.
    EXPECT_EQ(loader->GetPageCount(), 6u);
    Frames(*loader, 1);
    EXPECT_EQ(loader->GetPageCount(), 2u);
    EXPECT_EQ(loader->GetCurrentIndex(), 0);
    ASSERT_NE(loader->GetCurrentState(), nullptr);
    EXPECT_EQ(loader->GetCurrentState()->GetKindName(), "Sprite");
    EXPECT_EQ(loader->GetPageInfo(0)->sound, "chime");
    EXPECT_TRUE(log.Contains("unable to create Visual object object slideshow"));
    EXPECT_TRUE(log.Contains("Invalid bootloader state : slideshow found. Dropping"));

    // The page outside the data folder is refused with a line when its turn comes.
    ReleaseKey(*loader);
    Frames(*loader, 40);
    EXPECT_TRUE(loader->IsFinished());
    // The outside page got through the first update because pages are made one at a time, when
    // reached. Its removal leaves the page already shown in the list.
    EXPECT_EQ(loader->GetPageCount(), 1u);
    EXPECT_TRUE(log.Contains("Refused splash data name '../outside.png'"));
}

TEST_F(BootLoaderTest, PagesTakeTheirKeysOrDefaults)
{
    auto loader = Make(R"(
        { },
        { Type = "theora", Image = "intro", Sound = "s", StayTime = 3, FadeIn = 0.25, FadeOut = 0.75,
          SoundTime = 0.5, AllowSkip = false, PlayDuringFadeIn = true, Fullscreen = true, FullscreenMode = 2 },
        { FadeIn = "slow", AllowSkip = "no" },
    )");
    ASSERT_EQ(loader->GetPageCount(), 3u);
    // Page 2 gives strings where a number and a boolean are expected, and such values count as not
    // given. A time of -1 means not set and is replaced by a real length when the page is made.
    for (size_t index : {size_t{0}, size_t{2}}) {
        const gameflow::BootPageInfo& page = *loader->GetPageInfo(index);
        EXPECT_EQ(page.type, "sprite");
        EXPECT_EQ(page.image, "");
        EXPECT_EQ(page.fadeInTime, -1.0f);
        EXPECT_EQ(page.stayTime, -1.0f);
        EXPECT_TRUE(page.allowSkip);
        EXPECT_FALSE(page.fullscreen);
        EXPECT_EQ(page.fullscreenMode, 1);
    }
    const gameflow::BootPageInfo& set = *loader->GetPageInfo(1);
    EXPECT_EQ(set.type, "theora");
    EXPECT_EQ(set.stayTime, 3.0f);
    EXPECT_EQ(set.fadeInTime, 0.25f);
    EXPECT_EQ(set.fadeOutTime, 0.75f);
    EXPECT_EQ(set.soundTime, 0.5f);
    EXPECT_FALSE(set.allowSkip);
    EXPECT_TRUE(set.playDuringFadeIn);
    EXPECT_TRUE(set.fullscreen);
    EXPECT_EQ(set.fullscreenMode, 2);
}

TEST_F(BootLoaderTest, DefaultTimesAreOneSecondAndTheSoundWaitsForTheFadeIn)
{
    auto loader = Make("{ Image = 'splash/logo.png', FadeIn = 0.25, Sound = 'chime' }");
    Frames(*loader, 1);
    const gameflow::BootLoaderState& page = *loader->GetCurrentState();
    EXPECT_EQ(page.GetFadeIn().duration, 0.25f);
    EXPECT_EQ(page.GetStay().duration, 1.0f);
    EXPECT_EQ(page.GetFadeOut().duration, 1.0f);
    // With no SoundTime the sound timer takes the length of the fade-in, 0.25 s here.
    EXPECT_EQ(page.GetSoundTimer().duration, 0.25f);
}

TEST_F(BootLoaderTest, AnUnreadableOrEmptyScriptFinishesAtTheFirstUpdate)
{
    testsupport::ScopedLogCapture log;
    gameflow::BootLoader missing(true, false);
    EXPECT_FALSE(missing.Load("distro/none.lua"));
    EXPECT_TRUE(log.Contains("Unable to load bootloader files from file distro/none.lua!"));
    // A failed Load does not finish the splash by itself; the next update finds no pages and does,
    // the same way as for an empty list.
    EXPECT_FALSE(missing.IsFinished());
    Frames(missing, 1);
    EXPECT_TRUE(missing.IsFinished());

    auto empty = Make("");
    Frames(*empty, 1);
    EXPECT_TRUE(empty->IsFinished());
}

TEST_F(BootLoaderTest, AVideoPageLastsAsLongAsItsVideoAndHoldsItsFirstFrameWhileFadingIn)
{
    // Declared before the loader, so it is still there when the loader is destroyed.
    BootTestVideoCache cache;
    cutscene::VideoCache::Install(&cache);
    // 10 frames of 0.125 s: 1.25 s of video.
    auto loader = Make("{ Type = 'video', Image = 'intro', FadeIn = 0.25, FadeOut = 0.25 }");
    Frames(*loader, 1);
    gameflow::BootLoaderState* page = loader->GetCurrentState();
    ASSERT_NE(page, nullptr);
    // No StayTime is given, so the stay takes the video's length and not the default second.
    EXPECT_EQ(page->GetStay().duration, 1.25f);
    Frames(*loader, 3);
    EXPECT_TRUE(page->IsFadingIn());
    // The video is ticked on each frame of the fade-in, but with 0, so its time stays at the
    // start.
    ASSERT_EQ(cache.video.ticks.size(), 4u);
    for (float dt : cache.video.ticks) EXPECT_EQ(dt, 0.0f);

    // From the frame the fade-in ends on, the video advances by the frame time; it ends the
    // stay once ceil(elapsed / frame time) reaches its 10 frames: at 1.1875 s, 19 frames on.
    int frames = 0;
    // The count is capped so that a page which never leaves its stay fails the test instead of
    // hanging it.
    while (!page->IsFadingOut() && frames < 100) {
        Frames(*loader, 1);
        ++frames;
    }
    // Nineteen frames of 1/16 s are 1.1875 s, or 9.5 video frames, which rounds up to 10. The
    // first of the nineteen is the frame the fade-in ends on.
    EXPECT_EQ(frames, 19);
    EXPECT_EQ(cache.video.GetTime(), 1.1875f);
    // The fade-out (0.25 s) holds the frame; done on the frame after it ran out.
    Frames(*loader, 5);
    EXPECT_FALSE(loader->IsFinished());
    EXPECT_EQ(cache.video.GetTime(), 1.1875f);
    Frames(*loader, 1);
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_EQ(cache.released, std::vector<cutscene::Video*>{&cache.video});
}

// The veil of a fading page is drawn in the default states, whatever the page's own drawing
// (a video, the skip panel's text) left behind: a stage left selecting the texture would turn
// the black veil white.
TEST_F(BootLoaderTest, TheFadeVeilIsDrawnInTheDefaultStates)
{
    BootTestVideoCache cache;
    cutscene::VideoCache::Install(&cache);
    auto loader = Make("{ Type = 'video', Image = 'intro', FadeIn = 0.25, FadeOut = 0.25 }");
    // Leaves stage 0 changed on purpose, playing the part of a page's drawing that does not
    // restore its states.
    loader->SetDrawCallback(
        [](void*) {
            Graphics::GetInstance()->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        },
        nullptr);
    Frames(*loader, 2);
    ASSERT_TRUE(loader->GetCurrentState()->IsFadingIn());
    graphics_->ClearCalls();
    loader->Render();
    const std::vector<std::string> names = graphics_->GetCallNames();
    const auto left = std::find(names.begin(), names.end(), "SetTexStage");
    ASSERT_NE(left, names.end());
    // The last draw call is the veil, as it lies over everything else. The base() of a reverse
    // iterator is the position just after that draw, so the search below runs from the stage
    // change up to the veil and fails if no reset comes between them.
    const auto veil = std::find(names.rbegin(), names.rend(), "DrawVertex2D");
    ASSERT_NE(veil, names.rend());
    EXPECT_NE(std::find(left, veil.base(), "ResetRenderStates"), veil.base());
    const auto* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    // Colours are packed with alpha in the top byte: the veil must have some alpha, and no red,
    // green or blue.
    EXPECT_GT(draw->vertices.front().color >> 24, 0u);
    EXPECT_EQ(draw->vertices.front().color & 0xFFFFFFu, 0u);
}

TEST_F(BootLoaderTest, TheSkipButtonOfAVideoPageEndsItWhateverAllowSkipSays)
{
    WriteData("ui/video_splash.ui", R"(
        Panel = { Name = "video_splash", Pos = {0, 0}, Size = {1, 1},
          Children = { { Name = "skip_btn", Pos = {0.8, 0.9}, Size = {0.1, 0.05} } } }
    )");
    auto loader = Make("{ Type = 'theora', Image = 'intro', AllowSkip = false, StayTime = 5 }");
    Frames(*loader, 2);
    auto* page = dynamic_cast<gameflow::BootLoaderTheora*>(loader->GetCurrentState());
    ASSERT_NE(page, nullptr);
    ui::UIWidget* panel = page->GetSkipPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    // The manager runs while the panel is up and is switched off with it at the page's end.
    EXPECT_TRUE(Manager().IsEnabled());
    ui::UIWidget* button = panel->FindChild(gameflow::kBootSkipButton);
    ASSERT_NE(button, nullptr);

    // AllowSkip = false still turns keys away; the panel's button is what gets past it.
    ReleaseKey(*loader);
    EXPECT_TRUE(page->IsFadingIn());
    button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(page->IsFadingOut());
    EXPECT_FALSE(bootGraphics_->clip.paused);

    // The page's end hides the panel and unbinds the button.
    Frames(*loader, 30);
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(Manager().IsEnabled());
    // The button outlives the page, so a handler left bound would still point at it if the button
    // fired again.
    EXPECT_FALSE(button->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound());
}

// Run on its own, the splash does a frame's audio and window work itself; inside the game loop
// (the caller ticks the clock) the loop does it, so once per frame in either case. A quit
// request ends the splash both ways.
TEST_F(BootLoaderTest, TheFramesAudioAndWindowWorkIsDoneOnceAndAQuitRequestFinishesTheSplash)
{
    class CountingAudio : public widgetenv::RecordingSounds {
    public:
        void Update(float dt) override
        {
            seconds += dt;
            RecordingSounds::Update(dt);
        }
        float seconds = 0.0f;
    };
    for (const bool callerTicksClock : {false, true}) {
        SCOPED_TRACE(callerTicksClock ? "inside the game loop" : "on its own");
        CountingAudio audioBackEnd;
        // The install lasts one round; sounds_ goes back in at the end, before this object leaves
        // its scope.
        audio::Audio::Install(&audioBackEnd);
        apptest::Calls().clear();
        apptest::FakeWindow window(data_.Path());
        WriteData("distro/distro.lua", "Pages = { { Image = 'splash/logo.png', StayTime = 10 } }");
        gameflow::BootLoader loader(true, callerTicksClock);
        ASSERT_TRUE(loader.Load("distro/distro.lua"));
        const auto frame = [&] {
            ++g_bootClock;
            // The loader's second argument and this line have to agree; otherwise the clock is
            // ticked twice in a frame or not at all.
            if (callerTicksClock) util::Timer::GetInstance().Tick();
            loader.Update();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_FALSE(loader.IsFinished());
        // On its own the loader does the work in each of the three frames: three calls of each
        // kind and 3 * 0.0625 = 0.1875 s of audio. Inside the loop it does none of it.
        const size_t own = callerTicksClock ? 0u : 3u;
        EXPECT_EQ(apptest::CallsWith({"window.Tick"}).size(), own);
        EXPECT_EQ(apptest::CallsWith({"window.IdleSleep"}).size(), own);
        EXPECT_EQ(audioBackEnd.seconds, static_cast<float>(kBootTick) * static_cast<float>(own));
        window.SetClosing(true);
        frame();
        EXPECT_TRUE(loader.IsFinished());
        audio::Audio::Install(&sounds_);
    }
}

TEST_F(BootLoaderTest, AFrameIsClearedToBlackAndThePictureFadesFromBlack)
{
    struct Drawn {
        bool called = false;
    } drawn;
    auto loader = Make("{ Image = 'splash/logo.png', FadeIn = 0.5 }");
    loader->SetDrawCallback([](void* user) { static_cast<Drawn*>(user)->called = true; }, &drawn);
    Frames(*loader, 4);  // visibility 0.5
    // Filtering starts off so that the check after rendering can tell a restored state from one
    // left on.
    graphics_->SetFilteringCache(false);
    graphics_->ClearCalls();
    loader->Render();
    std::vector<std::string> frame;
    uint32_t colour = 0;
    for (const auto& call : graphics_->GetCalls()) {
        if (call.name == "Clear" || call.name == "BeginScene" || call.name == "EndScene" || call.name == "Present") {
            frame.push_back(call.name);
        }
        if (call.name == "DrawVertex2D" && !call.vertices.empty()) colour = call.vertices.front().color;
    }
    EXPECT_EQ(frame, (std::vector<std::string>{"Clear", "BeginScene", "EndScene", "Present"}));
    EXPECT_TRUE(drawn.called);
    // Visibility 0.5 is 127.5 of 255, rounded up to 0x80 in red, green and blue with full alpha:
    // the picture is darkened through its own colour, not by a transparent veil.
    EXPECT_EQ(colour, 0xFF808080u);
    // The frame's linear filtering is given back.
    EXPECT_FALSE(graphics_->GetFiltering());

    // Nothing is drawn once the splash is over.
    Frames(*loader, 40);
    // Forty more frames are just enough: 0.5 s, 1 s and 1 s take 9, 17 and 17 frames, and one more
    // ends the page, 44 in all with the 4 above. Longer default times would need more.
    ASSERT_TRUE(loader->IsFinished());
    graphics_->ClearCalls();
    loader->Render();
    EXPECT_TRUE(graphics_->GetCalls().empty());
}

TEST_F(BootLoaderTest, AnExtraImageOfExactlyTheWindowSizeReplacesTheImageFullscreen)
{
    apptest::FakeWindow window(data_.Path());
    // The window must have its size before Make, since the image is chosen while loading: no
    // update is run in this test.
    window.SetSize(1280, 720);
    graphics_->Add("splash/sd.png", 800, 600);
    graphics_->Add("splash/hd.png", 1280, 720);
    Touch("splash/sd.png");
    Touch("splash/hd.png");
    WriteSprites("extra_sprites.lua", R"(
        { Name = "logo_sd", ImageFile = "splash/sd.png", SpriteC = 1 },
        { Name = "logo_hd", ImageFile = "splash/hd.png", SpriteC = 1 },)");
    ui::SpriteSet::Instance().AddSet("extra_sprites.lua", true);
    ASSERT_NE(ui::SpriteSet::Instance().Find("logo_hd"), nullptr);
    ASSERT_EQ(ui::SpriteSet::Instance().Find("logo_hd")->width, 1280);

    auto loader = Make(R"(
        { Image = "splash/logo.png", ExtraImages = { "no_such_set", 5, "logo_sd", "logo_hd" } },
        { Image = "splash/logo.png", ExtraImages = { "logo_sd" } },
    )");
    ASSERT_EQ(loader->GetPageCount(), 2u);
    // An unknown name, a number and a picture of 800 x 600 are passed over; 1280 x 720 matches.
    // The match also turns fullscreen on, which the page did not ask for.
    EXPECT_EQ(loader->GetPageInfo(0)->image, "logo_hd");
    EXPECT_TRUE(loader->GetPageInfo(0)->fullscreen);
    // No candidate fits, so the page keeps its own image and does not become fullscreen.
    EXPECT_EQ(loader->GetPageInfo(1)->image, "splash/logo.png");
    EXPECT_FALSE(loader->GetPageInfo(1)->fullscreen);
}

} // namespace
