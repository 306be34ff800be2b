// The loading screen over a temporary data folder: phases frame by frame, one asset per frame,
// progress units, the wheel by real time, the progress callback's redraws, the fade-in quad,
// the loader thread and the remembered unit count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/load_progress.h"
#include "core/log.h"
#include "core/quit_request.h"
#include "core/state_cache.h"
#include "gameflow/loading_state.h"
#include "gameflow_env.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "ui/ui_progress.h"

namespace {

using gameflow::LoadingState;

// A soft-body cache that records its loads; a gate can hold a load until the test opens it.
class LoadingTestSoftbodies : public vfx::SFXSoftbodyCache {
public:
    // With the gate on, the load reports that it has begun and then waits. The wait gives up the
    // mutex, so WaitEntered and Open can take it meanwhile. After ten seconds it goes on
    // regardless, so a failing test ends instead of hanging.
    bool Load(const std::string& fileName) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (gated) {
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
        }
        // Recorded after the gate, so a load still being held is not in the list yet.
        loads.push_back(fileName);
        loadThreads.push_back(std::this_thread::get_id());
        return true;
    }
    // Blocks until a gated load has begun. It also returns after ten seconds without one and does
    // not say which happened, so a test has to check the outcome itself.
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return entered; });
    }
    // The flag changes under the mutex, so a load about to wait cannot miss it. The gate stays
    // open afterwards.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::mutex mutex;
    // Serves both directions: the load announces that it has begun, and the test announces that
    // the gate is open. Each waiter checks its own flag, so a wake-up meant for the other does no
    // harm.
    std::condition_variable changed;
    bool gated = false;
    bool entered = false;
    bool open = false;
    std::vector<std::string> loads;
    // Filled together with loads, so the same index gives the thread that did that load.
    std::vector<std::thread::id> loadThreads;
};

class TestLoadingState : public LoadingState {
public:
    explicit TestLoadingState(camera::FbCamera* camera) : LoadingState(camera) {}

    // The hooks answer from public fields, which a test sets between Make and OnEnter.
    bool UsesLoaderThread() override { return loaderThread; }
    bool UsesBootSplash() override { return bootSplash; }
    float GetFadeInTime() override { return fadeIn; }
    int32_t GetDefaultUnitCount() override { return defaultUnits; }
    // Counts the frames without drawing them, which is how the progress test sees the redraws made
    // by the callback.
    bool Render() override
    {
        ++renders;
        return true;
    }
    // Counts the call and then runs the real step, so the phases go on as usual.
    void SetupDone() override
    {
        ++setupDoneCalls;
        LoadingState::SetupDone();
    }
    void OnLoadingFinished() override
    {
        // As with SetupDone, the base class still does its work after the count.
        ++finishedCalls;
        LoadingState::OnLoadingFinished();
    }
    // The fade quad without the rest of the frame.
    bool DrawAboveUI() { return LoadingState::RenderAboveUI(); }

    using LoadingState::ReadUnitsFile;
    using LoadingState::WriteUnitsFile;

    bool loaderThread = false;
    bool bootSplash = false;
    // The negative default stands for no fade at all: the fade quad is then not drawn.
    float fadeIn = -1.0f;
    int32_t defaultUnits = LoadingState::kDefaultUnitCount;
    int renders = 0;
    int setupDoneCalls = 0;
    int finishedCalls = 0;
};

// The state picks these children out by name for its progress bar, its disclaimer and its wheel,
// so the names must stay as they are.
constexpr const char* kLoadingTestPanel = R"(
Panel = {
    Name = "loading", Pos = {0, 0}, Size = {1, 1},
    Children = {
        { Name = "LoadingProgress", Type = "progress", Pos = {0.1, 0.8}, Size = {0.8, 0.05} },
        { Name = "Disclaimer_txt", Pos = {0.1, 0.9}, Size = {0.8, 0.05} },
        { Name = "LoadingWheel", Pos = {0.45, 0.6}, Size = {0.1, 0.1} },
    },
}
)";

class LoadingStateTest : public gameflowenv::GameflowEnv {
protected:
    // The clocks, the further lists, the progress counter and the script cache are static and
    // would carry over from an earlier test. The recording soft-body cache is installed before any
    // state exists, so no load can go past it.
    void SetUp() override
    {
        GameflowEnv::SetUp();
        LoadingState::ResetClocksForTests();
        LoadingState::FurtherAssetLists().clear();
        util::LoadProgress::ResetForTests();
        script::StateCache::ResetForTests();
        vfx::SFXSoftbodyCache::Install(&softbodies_);
        WriteData("ui/loading.ui", kLoadingTestPanel);
    }
    void TearDown() override
    {
        // The state goes first, while the soft-body cache it loads through is still installed; a
        // worker may still be part of it.
        state_.reset();
        vfx::SFXSoftbodyCache::Install(nullptr);
        script::StateCache::ResetForTests();
        util::LoadProgress::ResetForTests();
        LoadingState::FurtherAssetLists().clear();
        LoadingState::ResetClocksForTests();
        GameflowEnv::TearDown();
    }
    void WriteData(const std::string& name, const std::string& text) { data_.Write(name, text); }
    // Writes the list and makes the state but does not enter it, so the test can still set its
    // fields. The reference holds until state_ is replaced or reset.
    TestLoadingState& Make(const std::string& spriteList)
    {
        WriteData("infos/spritelist.lua", spriteList);
        state_ = std::make_unique<TestLoadingState>(&camera_);
        return *state_;
    }
    // One frame of dt on the clock, then the state's update.
    void Frame(float dt = 0.0625f)
    {
        // The clock moves before the update, so the state sees the new time. The default step is a
        // sixteenth of a second, which a float holds exactly, so sums of frames do not drift.
        StepClock(dt);
        state_->Update(dt);
    }
    // The value the bar has been told to reach, so the checks do not depend on how it moves there.
    float Bar() const { return state_->GetProgressBar()->GetTargetProgress(); }

    // Declared before the state, so it is destroyed after it.
    LoadingTestSoftbodies softbodies_;
    std::unique_ptr<TestLoadingState> state_;
};

TEST_F(LoadingStateTest, OneAssetPerFrameWithItsUnitAndThePhasesAfter)
{
    // Four records come out of this: two particles and one default record each for the empty
    // Bipeds and SoftbodyCache tables.
    TestLoadingState& state = Make(R"(
        Particles = { "sparks.p2d", "smoke.p2d" }
        Bipeds = {}
        SoftbodyCache = {}
    )");
    state.OnEnter();
    ASSERT_NE(state.GetProgressBar(), nullptr);
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_BOOT_SPLASH);
    EXPECT_TRUE(util::LoadProgress::GetInstance().IsTracking());

    // No splash: phase 2 begins in the first frame and reads the list.
    Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);
    ASSERT_EQ(state.GetAssetList().size(), 4u);
    // The data files read for the list report through the same callback as the assets.
    const int listUnits = state.GetUnitsDone();

    // Each frame takes the next record and adds one unit to those counted while reading the list.
    // Had the list cost 2 units, the first asset would make it 3 and the bar 0.003.
    for (int asset = 1; asset <= 4; ++asset) {
        SCOPED_TRACE(asset);
        Frame();
        EXPECT_EQ(state.GetAssetIndex(), asset - 1);
        EXPECT_EQ(state.GetUnitsDone(), listUnits + asset);
        EXPECT_FLOAT_EQ(Bar(), static_cast<float>(listUnits + asset) / 1000.0f);
    }
    // The list's "_default" record was turned into this file name by the time the load was called.
    EXPECT_EQ(softbodies_.loads, std::vector<std::string>{"precache/sbd_cache.lua"});

    // Phase 3 in the frame the list runs out, phase 4 one later, then 5 and 6 in one frame.
    Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_3);
    Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_4);
    EXPECT_EQ(state.finishedCalls, 0);
    // Started right before the last frame, so the closing message is looked for in that frame's
    // output alone.
    testsupport::ScopedLogCapture log;
    Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_DONE);
    EXPECT_EQ(state.finishedCalls, 1);
    EXPECT_EQ(state.setupDoneCalls, 1);
    // The finishing hook counts one more unit before the count is closed.
    EXPECT_TRUE(log.Contains("Loading complete, loading units: " + std::to_string(listUnits + 5) + " / 1000"))
        << log.Text();
    // Closing the count raises it to the expected 1000, however few units were really loaded, and
    // that fills the bar.
    EXPECT_EQ(state.GetUnitsDone(), 1000);
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    EXPECT_FALSE(util::LoadProgress::GetInstance().IsTracking());
}

// After a quit request no further asset is loaded and no phase begins: the shutdown comes next.
TEST_F(LoadingStateTest, AQuitRequestStopsTheStepsWhereTheyAre)
{
    TestLoadingState& state = Make("Particles = { 'a.p2d', 'b.p2d', 'c.p2d' }");
    state.OnEnter();
    Frame();
    // Reading the list counts a unit of the data layer's only when the process reads it first:
    // the one asset loaded is counted from here.
    const int32_t listed = state.GetUnitsDone();
    Frame();
    ASSERT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);
    ASSERT_EQ(state.GetAssetIndex(), 0);
    // The request is a process-wide flag. Ten frames would otherwise be ample to finish: two for
    // the remaining assets and three for the later phases.
    util::RequestQuit();
    for (int i = 0; i < 10; ++i) Frame();
    // Withdrawn as soon as the frames are over, so that no later test starts with a quit pending.
    util::ClearQuitRequest();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);
    EXPECT_EQ(state.GetAssetIndex(), 0);
    EXPECT_EQ(state.GetUnitsDone(), listed + 1);
}

TEST_F(LoadingStateTest, DoneIsDoneOnceAndASecondEntryReloadsNothing)
{
    TestLoadingState& state = Make("SoftbodyCache = {} Particles = { 'a' }");
    state.OnEnter();
    // Six frames are exactly enough: one for the list, two for the assets, and one each for phase
    // 3, phase 4 and the end.
    for (int i = 0; i < 6; ++i) Frame();
    ASSERT_EQ(state.GetPhase(), LoadingState::PHASE_DONE);
    ASSERT_EQ(state.setupDoneCalls, 1);

    testsupport::ScopedLogCapture log;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(state.setupDoneCalls, 1);
    EXPECT_FALSE(log.Contains("Loading complete"));

    // Entering again must find the state already done: the phase, the single soft-body load and
    // both hook counts stay as they were.
    state.OnExit();
    state.OnEnter();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_DONE);
    EXPECT_EQ(softbodies_.loads.size(), 1u);
    EXPECT_EQ(state.setupDoneCalls, 1);
    EXPECT_EQ(state.finishedCalls, 1);
}

TEST_F(LoadingStateTest, MoreUnitsThanExpectedKeepTheBarFull)
{
    TestLoadingState& state = Make("Particles = { 'a', 'b', 'c' }");
    // Set below the number of assets on purpose. After a and b the count is 2 of 2 and the bar is
    // full; c makes it 3 of 2, and the bar is held at 1 while the count goes on.
    state.defaultUnits = 2;
    state.OnEnter();
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    Frame();
    EXPECT_EQ(state.GetUnitsDone(), 3);
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
}

TEST_F(LoadingStateTest, ScriptFoldersCountAUnitPerScriptAndRefusedEntriesStillCountOne)
{
    WriteData("ai/one.lua", "x = 1");
    WriteData("ai/two.lua", "y = 2");
    WriteData("ai/notes.txt", "not a script");
    testsupport::ScopedLogCapture log;
    // The first entry matches the two .lua files and not notes.txt. The second tries to leave the
    // data folder and the third names no extension; neither loads anything.
    TestLoadingState& state = Make("Scripts = { 'ai[*.lua]', '../ai[lua]', 'ai' }");
    state.OnEnter();
    Frame();
    Frame();
    EXPECT_EQ(state.GetUnitsDone(), 3);  // two scripts and the entry
    EXPECT_NE(script::StateCache::GetInstance().FindEntry("ai/one.lua"), nullptr);
    EXPECT_NE(script::StateCache::GetInstance().FindEntry("ai/two.lua"), nullptr);
    // Each refused entry still adds its own unit, taking the count from 3 to 5, so the bar keeps
    // moving past entries that fail.
    Frame();
    Frame();
    EXPECT_EQ(state.GetUnitsDone(), 5);
    EXPECT_TRUE(log.Contains("Refused spritelist Scripts entry '../ai[lua]'"));
    EXPECT_TRUE(log.Contains("Failed to load spritelist Scripts entry 'ai' !!"));
}

TEST_F(LoadingStateTest, AnEmptyListSaysSoAndEndsTheAssetPhaseAtOnce)
{
    testsupport::ScopedLogCapture log;
    // A valid script without any asset table. It runs without an error, so the message is about
    // the empty result and not about a failed load.
    TestLoadingState& state = Make("Config = {}");
    state.OnEnter();
    Frame();
    EXPECT_TRUE(log.Contains("No sprite files to load from infos/spritelist.lua!!"));
    Frame();
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_3);
}

TEST_F(LoadingStateTest, FurtherListsAndTheFilterAddTheirRecords)
{
    WriteData("more/spritelist.lua", "Particles = { 'more' }");
    // Has to be added before the first frame, because that frame reads all the lists.
    LoadingState::FurtherAssetLists().push_back("more/spritelist.lua");
    TestLoadingState& state = Make("Particles = { 'first' }");
    state.OnEnter();
    Frame();
    // The main list's records come before those of the further list. The kind 5 is KIND_PARTICLES.
    const std::vector<gameflow::LoadingAssetRecord> expected = {{"first", 5}, {"more", 5}};
    EXPECT_EQ(state.GetAssetList(), expected);
}

TEST_F(LoadingStateTest, TheUIStaysAwayDuringTheSplashAndReturnsForTheAssets)
{
    // A splash without pages has nothing to show, so it is over in the first frame.
    WriteData("distro/distro.lua", "Pages = {}");
    TestLoadingState& state = Make("Particles = { 'a' }");
    state.bootSplash = true;
    state.OnEnter();
    ASSERT_NE(state.GetRootPanel(), nullptr);
    EXPECT_NE(state.GetBootSplash(), nullptr);
    // Hiding the root panel and disabling the manager keeps the UI away. The disclaimer's own flag
    // stays set, so it comes back together with its parent.
    EXPECT_FALSE(state.GetRootPanel()->IsVisible());
    EXPECT_FALSE(Manager().IsEnabled());
    EXPECT_TRUE(state.GetDisclaimer()->IsVisible());

    Frame();
    EXPECT_EQ(state.GetBootSplash(), nullptr);
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);
    EXPECT_TRUE(state.GetRootPanel()->IsVisible());
    EXPECT_TRUE(Manager().IsEnabled());
}

TEST_F(LoadingStateTest, TheWheelTurnsByRealTime)
{
    TestLoadingState& state = Make("Particles = { 'a' }");
    state.OnEnter();
    ui::UIWidget* wheel = state.GetWheel();
    ASSERT_NE(wheel, nullptr);
    // Each step adds its time to a running angle: 0.25 s at 180 degrees per second gives 45, a
    // further second 225, and 1.5 s more gives 495, which wraps to 135.
    struct Step {
        double seconds;  // real time passing before the update (the update's own step is 0)
        float rotation;
    };
    // The first update only starts the timing; 180 degrees per second after that, wrapped.
    const Step steps[] = {{0.5, 0.0f}, {0.25, 45.0f}, {0.0, 45.0f}, {1.0, 225.0f}, {1.5, 135.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        AdvanceClock(step.seconds);
        // The update is passed a step of zero, so any turning must come from the clock.
        state.Update(0.0f);
        EXPECT_NEAR(wheel->GetRotation(), step.rotation, 1e-3f);
    }
}

TEST_F(LoadingStateTest, TheProgressCallbackDrawsAtMostTenFramesASecond)
{
    TestLoadingState& state = Make("Particles = { 'a' }");
    state.OnEnter();
    Frame();
    ASSERT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);
    ASSERT_TRUE(state.CanRenderProgress());
    struct Step {
        double seconds;
        int renders;
    };
    // A redraw needs a tenth of a second since the last one. 0.05 and 0.05 reach it, then 0.0625
    // alone does not, but 0.0375 more does. The half second at the end brings one redraw and not
    // five, since a call draws at most once.
    const Step steps[] = {{0.0, 0}, {0.05, 0}, {0.05, 1}, {0.0625, 1}, {0.0375, 2}, {0.5, 3}};
    // Frames drawn before the loop are left out of the comparison.
    const int before = state.renders;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        AdvanceClock(step.seconds);
        LoadingState::OnLoadUnit(&state);
        EXPECT_EQ(state.renders - before, step.renders);
    }
    // All six calls counted a unit, including the three that drew nothing.
    EXPECT_EQ(state.GetUnitsDone(), 6);
}

TEST_F(LoadingStateTest, TheFadeInQuadIsDrawnOnlyInTheAssetPhaseWhileItRuns)
{
    // Four assets keep the asset phase going through all the frames below, so the quad disappears
    // because the fade has ended and not because the phase has.
    TestLoadingState& state = Make("Particles = { 'a', 'b', 'c', 'd' }");
    // Two frames of 0.0625 s, so one frame is exactly half the fade.
    state.fadeIn = 0.125f;
    state.OnEnter();
    auto quads = [this] {
        int count = 0;
        for (const auto& call : graphics_->GetCalls()) count += call.name == "DrawVertex2D" ? 1 : 0;
        return count;
    };
    // The recorded calls are cleared before each draw, so the count covers that one draw alone.
    graphics_->ClearCalls();
    state.DrawAboveUI();
    EXPECT_EQ(quads(), 0);  // phase 1

    Frame();
    graphics_->ClearCalls();
    state.DrawAboveUI();
    ASSERT_EQ(quads(), 1);
    // At the start the quad is black at full opacity and hides the whole screen.
    EXPECT_EQ(widgetenv::BoxOf(graphics_->GetCalls().back()).colour, 0xFF000000u);
    Frame();  // half the fade
    graphics_->ClearCalls();
    state.DrawAboveUI();
    ASSERT_EQ(quads(), 1);
    // The shift leaves the alpha byte: half of 255 is 127.5, which rounds to 128.
    EXPECT_EQ(widgetenv::BoxOf(graphics_->GetCalls().back()).colour >> 24, 128u);
    Frame();  // the counter reaches 0: still drawn
    Frame();  // run out
    graphics_->ClearCalls();
    state.DrawAboveUI();
    EXPECT_EQ(quads(), 0);

    // Without a fade-in time nothing is drawn.
    state_ = std::make_unique<TestLoadingState>(&camera_);
    // The new state reads the same list and keeps the default negative fade time. It is in the
    // asset phase after one frame, so only the fade time can keep the quad away.
    state_->OnEnter();
    Frame();
    graphics_->ClearCalls();
    state_->DrawAboveUI();
    EXPECT_EQ(quads(), 0);
}

TEST_F(LoadingStateTest, TheWorkerTakesOnlyKindsThatNeedNoRendererAndLeavingWaitsForIt)
{
    // By kind the records come as sprites, particles, soft bodies, whatever their order in the
    // text. The soft-body load, which the gate can hold, is therefore index 2.
    TestLoadingState& state = Make("Sprites = { 'none/sprites.lua' } SoftbodyCache = {} Particles = { 'a' }");
    state.loaderThread = true;
    state.OnEnter();
    Frame();
    ASSERT_EQ(state.GetAssetList().size(), 3u);
    // A worker may log, and may touch the input devices, while the main thread goes on with its
    // frames, so all three are switched to their thread-safe mode.
    EXPECT_TRUE(util::Logger::GetInstance().IsThreadSafe());
    EXPECT_TRUE(input::Mouse::GetInstance().IsThreadSafe());
    EXPECT_TRUE(input::Keyboard::GetInstance().IsThreadSafe());

    Frame();  // the sprite file loads on the main thread
    EXPECT_FALSE(state.HasLoaderThread());
    Frame();  // the particle record goes to the worker
    EXPECT_TRUE(state.HasLoaderThread());
    softbodies_.gated = true;
    // How many frames pass before the worker is free depends on the scheduler, so the loop runs
    // until the third record is taken. The limit keeps a stuck worker from looping for ever.
    for (int i = 0; i < 100000 && state.GetAssetIndex() < 2; ++i) Frame();
    ASSERT_EQ(state.GetAssetIndex(), 2);
    // The index only says that the record was handed over. This wait makes sure the load has
    // really begun before the busy state is checked.
    softbodies_.WaitEntered();
    EXPECT_TRUE(state.IsLoaderBusy());
    Frame();  // busy: the frame goes on, no record is taken
    EXPECT_EQ(state.GetAssetIndex(), 2);
    EXPECT_EQ(state.GetPhase(), LoadingState::PHASE_ASSETS);

    // Leaving returns only once the asset in progress is in, and gives the devices back.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        softbodies_.Open();
    });
    state.OnExit();
    // Joined before the checks; a std::thread destroyed while still joinable ends the program.
    opener.join();
    // The held load is recorded only after the gate opens, so finding it here shows that leaving
    // waited for the worker.
    EXPECT_EQ(softbodies_.loads, std::vector<std::string>{"precache/sbd_cache.lua"});
    EXPECT_NE(softbodies_.loadThreads.front(), std::this_thread::get_id());
    EXPECT_FALSE(state.HasLoaderThread());
    EXPECT_FALSE(util::Logger::GetInstance().IsThreadSafe());
    EXPECT_FALSE(input::Mouse::GetInstance().IsThreadSafe());
    EXPECT_FALSE(input::Keyboard::GetInstance().IsThreadSafe());
    // No loading callback is installed while a worker loads.
    EXPECT_EQ(Manager().GetLoadingCallback(), nullptr);
}

TEST_F(LoadingStateTest, ANullRecordIsAProgrammerError)
{
    TestLoadingState& state = Make("");
    testsupport::ScopedLogCapture log;
    // Called directly, without entering the state. A null record is reported in the log and
    // skipped, and it counts no unit.
    state.LoadAsset(nullptr);
    EXPECT_TRUE(log.Contains("--- PROGRAMMER ASSERT!!! ---"));
    EXPECT_EQ(state.GetUnitsDone(), 0);
}

TEST_F(LoadingStateTest, TheRememberedCountIsReadAsDataAndDamageIsIgnored)
{
    testsupport::TempDir save;
    struct Case {
        const char* name;
        const char* text;
        int32_t units;
    };
    // A null text marks the case that goes through WriteUnitsFile, so the number makes the full
    // way out and back. The others are written by hand. -1 means no usable count, and a stored 0
    // is treated the same way. In "no libraries" the script has no os table, so it stops at the
    // first statement and the 9 is never reached.
    const Case cases[] = {
        {"written", nullptr, 250},
        {"plain", "Loading = { Units = 42 }", 42},
        {"zero", "Loading = { Units = 0 }", -1},
        {"not a table", "Loading = 42", -1},
        {"broken", "Loading = { Units = ", -1},
        {"no libraries", "os.remove('x') Loading = { Units = 9 }", -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = save.File(std::string(c.name) + ".lua");
        if (c.text == nullptr) {
            ASSERT_TRUE(TestLoadingState::WriteUnitsFile(path, 250));
        } else {
            testsupport::WriteText(path, c.text);
        }
        EXPECT_EQ(TestLoadingState::ReadUnitsFile(path), c.units);
    }
    // A file that does not exist gives the same -1 as a damaged one, so a caller has one case to
    // handle.
    EXPECT_EQ(TestLoadingState::ReadUnitsFile(save.File("missing.lua")), -1);
}

} // namespace
