// Timed UI steps: the step machine's timing (a delay update first, steps one after another,
// instant steps), the effect of each kind, stopping, finish commands and callbacks, which steps
// block input, and the particle step with the null and a recording particle cache.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/part2d/part2d.h"
#include "ui/ui_movers.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIWidget;
using widgetscript::At;
using widgetscript::Button;
using widgetscript::EventLog;

// A particle system whose groups can be told to die out, and which counts its ticks.
class MoverFakeSystem : public part2d::Part2D {
public:
    // The base class is not called, so ticking does not age the particles. They live until a test
    // kills them, which lets it decide when the system has died out.
    bool Tick(float dt) override
    {
        (void)dt;
        ++ticks;
        return true;
    }
    void Render(const Vec2&, float, const Vec2&, float) override { ++renders; }
    int ticks = 0;
    int renders = 0;
};

class MoverFakeGroup : public part2d::Part2DGroup {
public:
    explicit MoverFakeGroup(int32_t capacity) : Part2DGroup(nullptr) { SetCapacity(capacity); }
    // The position is recorded and the base class still spawns the particle, so GetLiveCount
    // reports real particles.
    part2d::Particle* SpawnParticle(const Vec2& position) override
    {
        spawned.push_back(position);
        return Part2DGroup::SpawnParticle(position);
    }
    std::vector<Vec2> spawned;
};

// Lends one system per Acquire and records what comes back.
class MoverFakeCache : public part2d::Part2DCache {
public:
    part2d::Part2D* Acquire(const std::string& fileName, uint32_t, bool) override
    {
        acquired.push_back(fileName);
        // Any other name is answered like a missing file, though the request has already been
        // recorded.
        if (fileName != "sparkle.p2d") return nullptr;
        auto* system = new MoverFakeSystem;
        system->SetFileName(fileName);
        auto* group = new MoverFakeGroup(3);
        system->AddGroup(group);
        lastSystem = system;
        lastGroup = group;
        return system;
    }
    void Release(part2d::Part2D* instance) override
    {
        // The entry is kept as an address to compare. The system itself is deleted in the next
        // line, after which lastSystem and lastGroup may point to freed memory.
        released.push_back(instance);
        delete instance;
    }
    std::vector<std::string> acquired;
    std::vector<part2d::Part2D*> released;
    MoverFakeSystem* lastSystem = nullptr;
    MoverFakeGroup* lastGroup = nullptr;
};

struct MoverCallbackLog {
    std::vector<ui::UIMover*> steps;
    // Static, because the step takes a plain function pointer and an object pointer; the object is
    // the log itself.
    static void Record(void* object, ui::UIMover* step) { static_cast<MoverCallbackLog*>(object)->steps.push_back(step); }
};

class MoversTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        panel_ = AddScreenPanel();
        // The widget covers 0.25 to 0.5 on both axes, so its centre is at 0.375. The click and
        // particle tests rely on these numbers.
        widget_ = AddChild(*panel_, "w", {0.25f, 0.25f}, {0.25f, 0.25f});
        widget_->SetEvent(UIWidget::EVENT_MOVERS_FINISHED, &events_, &EventLog::Record);
    }
    void TearDown() override
    {
        // The steps give their systems back to the cache that lent them.
        Manager().ResetForTests();
        // The fake cache is a member of the fixture and dies with it, so it must not stay
        // installed.
        part2d::Part2DCache::Install(nullptr);
        WidgetEnv::TearDown();
    }
    // Tests that do not call this run with the null cache, which lends no particle systems.
    void UseFakeCache() { part2d::Part2DCache::Install(&cache_); }

    void Run(int updates, float dt = 0.25f)
    {
        // Only this widget is updated, not the manager. The usual step of 0.25 is exact as a
        // float, so countdowns from 0.5 or 1 reach exactly 0, and a step ends only in the update
        // that takes it below 0.
        for (int i = 0; i < updates; ++i) widget_->Update(dt);
    }
    Vec2 Pos() const { return widget_->GetRelativeScreenPos(); }

    MoverFakeCache cache_;
    UIWidget* panel_ = nullptr;
    UIWidget* widget_ = nullptr;
    EventLog events_;
};

TEST_F(MoversTest, MoveStartsOnTheSecondUpdateAndEndsExactly)
{
    UIMove::Create(widget_, 0.0f, 1.0f, {0.0f, 0.0f}, {0.5f, 0.25f});
    Run(1);
    EXPECT_FLOAT_EQ(Pos().x, 0.25f) << "the first update only ticks the delay";
    // Each update applies the progress before its tick: 0, 0.25, 0.5, 0.75.
    const float expected[] = {0.0f, 0.125f, 0.25f, 0.375f};
    for (float x : expected) {
        Run(1);
        EXPECT_FLOAT_EQ(Pos().x, x);
    }
    // The fifth active update applies 1 (remaining 0), ticks below 0 and finishes exactly.
    Run(1, 0.3f);
    EXPECT_FLOAT_EQ(Pos().x, 0.5f);
    EXPECT_FLOAT_EQ(Pos().y, 0.25f);
    // A finished step stays in the list until the next update, which removes it and reports the
    // empty list. Code that looks at the list in between still sees it.
    ASSERT_EQ(widget_->GetMovers().size(), 1u);
    EXPECT_TRUE(widget_->GetMovers()[0]->IsFinished());
    EXPECT_TRUE(events_.events.empty());
    Run(1);
    EXPECT_TRUE(widget_->GetMovers().empty());
    EXPECT_EQ(events_.events, std::vector<int32_t>{UIWidget::EVENT_MOVERS_FINISHED});
}

TEST_F(MoversTest, StepsRunInSequenceAndEachDelayStartsAtTheFront)
{
    UIMove::Create(widget_, 0.0f, 0.1f, {0.0f, 0.0f}, {0.1f, 0.0f}, "first");
    UIMove::Create(widget_, 0.5f, 0.1f, {0.0f, 0.0f}, {0.2f, 0.0f}, "second");
    UIMove::Create(widget_, 0.0f, 0.1f, {0.0f, 0.0f}, {0.3f, 0.0f}, "third");
    // first: delay, active and finished in update 2, deleted in update 3; the second's delay
    // (0.5 s, counted from 0.5 down past 0 in three updates of 0.25) starts in update 3.
    Run(2);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"first"});
    Run(3);
    EXPECT_FLOAT_EQ(Pos().x, 0.1f) << "the second step is still in its delay";
    EXPECT_EQ(widget_->GetMovers().size(), 2u);
    // This is update 6. The second step's duration of 0.1 is shorter than one update, so it
    // starts, reaches its end and runs its command in the same one.
    Run(1);
    EXPECT_FLOAT_EQ(Pos().x, 0.2f);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), console_.commands);
    // Update 7 removes the second step and spends the third one's delay, and update 8 moves the
    // widget to 0.3. The last update here removes the step.
    Run(3);
    EXPECT_FLOAT_EQ(Pos().x, 0.3f);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), console_.commands);
    Run(1);
    EXPECT_TRUE(widget_->GetMovers().empty());
    EXPECT_EQ(events_.events.size(), 1u) << "event 33 only when the list empties";
}

// A step that reports every Apply: duration 0 must never apply.
class MoverApplyCounter : public UIMove {
public:
    using UIMove::UIMove;
    void Apply(float dt) override
    {
        ++applies;
        UIMove::Apply(dt);
    }
    int applies = 0;
};

TEST_F(MoversTest, DurationZeroFinishesAfterTheDelayWithoutApplying)
{
    // The subclass is built directly, so it also has to be attached with AddMover, unlike the
    // steps made by Create.
    auto* move = new MoverApplyCounter(widget_, 0.0f, 0.0f, {0.0f, 0.0f}, {0.4f, 0.1f});
    widget_->AddMover(move);
    move->SetFinishCommand("moved");
    // The first update spends the delay and the second finishes. The step is removed only in the
    // third, so its counter may still be read below.
    Run(2);
    EXPECT_EQ(move->applies, 0);
    EXPECT_FLOAT_EQ(Pos().x, 0.4f);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"moved"});

    // The fade queues behind the finished move. The next update removes the move and spends the
    // fade's delay, so the alpha is still 0xFF; after that it becomes 0.5 * 255 = 127.5, cut to
    // 127.
    UIXFade::Create(widget_, 0.0f, 0.0f, {1.0f, 0.5f});
    Run(1);
    EXPECT_EQ(widget_->GetColor() >> 24, 0xFFu) << "nothing before the delay update is over";
    Run(2);
    EXPECT_EQ(widget_->GetColor() >> 24, 127u);
}

TEST_F(MoversTest, FadeKeepsTheColourButNotItsAlpha)
{
    // The alpha of 128 differs from both ends of the fade, so the checks show that the red is
    // taken from the widget while the alpha comes from the fade alone.
    widget_->SetColorPacked(num::PackARGB(255, 0, 0, 128));
    UIXFade* fade = UIXFade::Create(widget_, 0.0f, 1.0f, {1.0f, 0.0f});
    ASSERT_NE(fade, nullptr);
    const math::Vec4 start = fade->GetStartColor();
    const math::Vec4 end = fade->GetEndColor();
    EXPECT_EQ((std::vector<float>{start.x, start.y, start.z, start.w}), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ((std::vector<float>{end.x, end.y, end.z, end.w}), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    Run(2);
    EXPECT_EQ(widget_->GetColor(), num::PackARGB(255, 0, 0, 255)) << "first active update applies the start";
    Run(1);
    // A quarter of the way from 1 to 0 the alpha is 0.75, and 0.75 * 255 = 191.25 is cut to 191.
    EXPECT_EQ(widget_->GetColor(), num::PackARGB(255, 0, 0, 191));
    Run(4);
    EXPECT_EQ(widget_->GetColor(), num::PackARGB(255, 0, 0, 0));
}

TEST_F(MoversTest, StopMoversEndsAtTheEndPositionWithoutCommandOrCallback)
{
    MoverCallbackLog callbacks;
    // With a delay of 0.5 and a duration of 2, the move could not end by itself within the nine
    // updates of this test, so reaching the end position is the work of StopMovers.
    UIMove* move = UIMove::Create(widget_, 0.5f, 2.0f, {0.0f, 0.0f}, {0.6f, 0.3f}, "never");
    move->SetFinishCallback(&callbacks, &MoverCallbackLog::Record);
    UISetImage::Create(widget_, 0.0f, "late.png", "never either");
    graphics_->Add("late.png", 64, 64);
    Run(1);
    widget_->StopMovers();
    // The stopped move waits out its delay, applies progress 1 once and goes; the image step
    // still sets its image.
    Run(8);
    EXPECT_FLOAT_EQ(Pos().x, 0.6f);
    EXPECT_FLOAT_EQ(Pos().y, 0.3f);
    EXPECT_EQ(widget_->GetSprite(UIWidget::kStateOff).name, "late.png");
    EXPECT_TRUE(widget_->GetMovers().empty());
    EXPECT_TRUE(console_.commands.empty());
    EXPECT_TRUE(callbacks.steps.empty());
}

TEST_F(MoversTest, FinishRunsCommandThenCallbackOnce)
{
    MoverCallbackLog callbacks;
    std::vector<std::string> order;
    console_.onExecute = [&](const std::string& command) { order.push_back(command); };
    UIMove* move = UIMove::Create(widget_, 0.0f, 0.1f, {0.0f, 0.0f}, {0.1f, 0.1f}, "done");
    move->SetFinishCallback(&callbacks, &MoverCallbackLog::Record);
    // Two updates finish the step and a third removes it. The fourth gives a repeated command or
    // callback the chance to show.
    Run(4);
    EXPECT_EQ(order, std::vector<std::string>{"done"});
    EXPECT_EQ(callbacks.steps, std::vector<ui::UIMover*>{move});
}

TEST_F(MoversTest, StepWhoseWidgetIsDeletedWhileItRunsEndsThere)
{
    struct Case {
        const char* name;
        const char* command;
        int32_t deletingEvent;  // -1: the finish command deletes the widget
        Vec2 end;
    };
    // In the first case the widget stays at the origin, away from the mouse at 0.5, and only its
    // command deletes it. In the second it ends at 0.4 with a size of 0.2, so it covers 0.4 to 0.6
    // and slides under the mouse.
    const Case cases[] = {
        {"finish command deletes the widget", "close", -1, {0.0f, 0.0f}},
        {"moving under the mouse deletes the widget", "never", UIWidget::EVENT_MOUSE_OVER, {0.4f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse({-1.0f, -1.0f});
        UIWidget* widget = AddChild(*panel_, "doomed", {0.0f, 0.0f}, {0.2f, 0.2f});
        MoveMouse({0.5f, 0.5f});
        // Called from the finish command or the mouse event, this deletes the widget, and its step
        // with it, while that step is still running. The step must not touch its members
        // afterwards.
        const auto remove = [this, widget]() { panel_->RemoveChild(widget, true, true); };
        // SetEvent takes a function pointer and an object, so this small struct carries the
        // closure across.
        struct Call {
            std::function<void()> run;
            static void Run(void* object, int32_t, UIWidget*) { static_cast<Call*>(object)->run(); }
        } call{remove};
        if (c.deletingEvent >= 0) widget->SetEvent(c.deletingEvent, &call, &Call::Run);
        console_.onExecute = [&](const std::string& command) {
            if (command == "close") remove();
        };
        MoverCallbackLog callbacks;
        UIMove* move = UIMove::Create(widget, 0.0f, 0.5f, {0.0f, 0.0f}, c.end, c.command);
        move->SetFinishCallback(&callbacks, &MoverCallbackLog::Record);
        // The panel is updated, not the widget, which may vanish during the call. One update for
        // the delay and three for 0.5 seconds are enough; the limit of six ends the loop if the
        // widget is not deleted.
        for (int i = 0; i < 6 && panel_->FindChild("doomed"); ++i) panel_->Update(0.25f);
        // The hook refers to locals of this pass and must be gone before they are.
        console_.onExecute = nullptr;
        EXPECT_EQ(panel_->FindChild("doomed"), nullptr);
        EXPECT_TRUE(callbacks.steps.empty());
    }
}

TEST_F(MoversTest, SetImageAndHideAreInstant)
{
    graphics_->Add("next.png", 64, 64);
    // Updates 1 and 2 take the delay from 0.25 to 0 and then below it, and update 3 sets the
    // image. Update 4 removes the step and spends the hide step's wait, update 5 hides the widget
    // and update 6 empties the list.
    UISetImage::Create(widget_, 0.25f, "next.png");
    UIHide::Create(widget_);
    Run(2);
    EXPECT_TRUE(widget_->GetSprite(UIWidget::kStateOff).name.empty()) << "delay 0.25 takes two updates";
    Run(1);
    EXPECT_EQ(widget_->GetSprite(UIWidget::kStateOff).name, "next.png");
    EXPECT_TRUE(widget_->IsVisible());
    Run(1);
    EXPECT_TRUE(widget_->IsVisible()) << "the hide step waits one update at the front";
    Run(1);
    EXPECT_FALSE(widget_->IsVisible());
    Run(1);
    EXPECT_TRUE(widget_->GetMovers().empty());
}

TEST_F(MoversTest, CreatorsGiveNothingForANullWidget)
{
    EXPECT_EQ(UISetImage::Create(nullptr, 0.0f, "a.png"), nullptr);
    EXPECT_EQ(UIXFade::Create(nullptr, 0.0f, 1.0f, {1.0f, 0.0f}), nullptr);
    EXPECT_EQ(UIHide::Create(nullptr), nullptr);
    EXPECT_EQ(UIMove::Create(nullptr, 0.0f, 1.0f, {}, {}), nullptr);
    EXPECT_EQ(UIPart::Create(nullptr, 0.0f, 1.0f, "sparkle.p2d"), nullptr);
}

TEST_F(MoversTest, MoveAndFadeBlockClicksButParticlesDoNot)
{
    widget_->SetEventString(UIWidget::EVENT_LMB_CLICK, "clicked");
    const Vec2 inside(0.3f, 0.3f);
    struct Case {
        const char* what;
        void (*attach)(UIWidget*);
        bool clicks;
    };
    // No update runs between attaching and clicking, so the fade with its delay of 5 shows that a
    // waiting step blocks too. The move stays at the widget's own position, so the click point
    // remains inside.
    const Case cases[] = {
        {"no step", [](UIWidget*) {}, true},
        {"move", [](UIWidget* w) { UIMove::Create(w, 0.0f, 1.0f, {0.25f, 0.25f}, {0.25f, 0.25f}); }, false},
        {"fade", [](UIWidget* w) { UIXFade::Create(w, 5.0f, 1.0f, {1.0f, 1.0f}); }, false},
        {"particles", [](UIWidget* w) { UIPart::Create(w, 0.0f, 1.0f, "sparkle.p2d"); }, true},
    };
    for (const Case& c : cases) {
        widget_->DeleteMovers();
        c.attach(widget_);
        console_.commands.clear();
        MoveMouse(inside);
        Manager().OnMousePress(Button(0), At(inside));
        Manager().OnMouseRelease(Button(0), At(inside));
        EXPECT_EQ(!console_.commands.empty(), c.clicks) << c.what;
    }
}

TEST_F(MoversTest, ParticleStepWithoutSystemFinishesLikeATimedStepAndRunsItsCommandOnce)
{
    UIPart* part = UIPart::Create(widget_, 0.0f, 0.5f, "sparkle.p2d", "sparkled");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetParticleSystem(), nullptr) << "the null cache lends nothing";
    EXPECT_FALSE(part->BlocksInput());
    // The delay takes one update, and the next two bring 0.5 down to exactly 0, which is not yet
    // the end. The fourth goes below 0 and runs the command.
    Run(3);
    EXPECT_TRUE(console_.commands.empty());
    Run(1);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"sparkled"});
    Run(2);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"sparkled"});
    EXPECT_TRUE(widget_->GetMovers().empty());
}

TEST_F(MoversTest, ParticleStepOfDurationZeroPlacesOnceAndGivesItsSystemBack)
{
    MoverFakeCache& cache = cache_;
    UseFakeCache();
    UIPart* part = UIPart::Create(widget_, 0.0f, 0.0f, "sparkle.p2d");
    // The system is acquired when the step is created, before any update.
    ASSERT_EQ(cache.acquired, std::vector<std::string>{"sparkle.p2d"});
    EXPECT_TRUE(widget_->GetUseMask()) << "the anchor's hit masks are switched on";
    // The pointer is taken now because the third update deletes the step, and it is needed
    // afterwards for comparison with what came back.
    part2d::Part2D* system = part->GetParticleSystem();
    MoverFakeGroup* group = cache.lastGroup;
    Run(2);
    ASSERT_EQ(group->spawned.size(), 3u) << "the group's capacity, once";
    // Five pixels as a fraction of a screen 1024 wide and 512 high. Added to half the widget's
    // size, 0.125, they give the largest distance from the centre.
    const float px = 5.0f / 1024.0f;
    const float py = 5.0f / 512.0f;
    for (const Vec2& at : group->spawned) {
        // Around the centre of the widget's outline, at most five pixels away on each axis.
        EXPECT_NEAR(at.x, 0.375f, 0.125f + px);
        EXPECT_NEAR(at.y, 0.375f, 0.125f + py);
    }
    // With a duration of 0 the particles are placed but the system is not advanced, and it stays
    // on loan until the step is removed.
    EXPECT_EQ(cache.lastSystem->ticks, 0);
    EXPECT_TRUE(cache.released.empty());
    Run(1);
    EXPECT_TRUE(widget_->GetMovers().empty());
    EXPECT_EQ(cache.released, std::vector<part2d::Part2D*>{system});
}

TEST_F(MoversTest, ParticleStepRunsOnWhileItsParticlesLive)
{
    MoverFakeCache& cache = cache_;
    UseFakeCache();
    UIPart::Create(widget_, 0.0f, 0.5f, "sparkle.p2d", "over");
    // After the delay update, three updates take the time from 0.5 to below 0, each ticking the
    // system. The time is up, but the three live particles hold back the end and the command.
    Run(4);
    MoverFakeSystem* system = cache.lastSystem;
    EXPECT_EQ(cache.lastGroup->GetLiveCount(), 3);
    EXPECT_EQ(system->ticks, 3);
    EXPECT_TRUE(console_.commands.empty());
    ASSERT_EQ(widget_->GetMovers().size(), 1u);

    panel_->Render(false);
    EXPECT_EQ(system->renders, 1) << "drawn after the widget";

    // The group is still valid, because the system has not been released. With no particle left
    // alive, the next update ends the step.
    cache.lastGroup->KillParticles();
    Run(1);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"over"});
    Run(2);
    EXPECT_EQ(console_.commands, std::vector<std::string>{"over"});
    EXPECT_TRUE(widget_->GetMovers().empty());
    EXPECT_EQ(cache.released.size(), 1u);
}

TEST_F(MoversTest, ParticleAnchorIsTheFirstChildWithAnImage)
{
    MoverFakeCache& cache = cache_;
    UseFakeCache();
    // The bare child comes first and has no image, so the search has to pass over it and take the
    // second one.
    UIWidget* bare = AddChild(*widget_, "bare", {0.0f, 0.0f}, {0.1f, 0.1f});
    UIWidget* pictured = AddChild(*widget_, "pictured", {0.1f, 0.1f}, {0.1f, 0.1f});
    GiveImage(*pictured, UIWidget::kStateOff, "child.png");
    UIPart* onParent = UIPart::Create(widget_, 0.0f, 1.0f, "");
    EXPECT_EQ(onParent->GetAnchor(), pictured);
    EXPECT_TRUE(cache.acquired.empty()) << "no name, no system";
    // Neither this widget nor a child of it has an image, so the step falls back to the widget it
    // was created for.
    UIPart* onBare = UIPart::Create(bare, 0.0f, 1.0f, "sparkle.p2d");
    EXPECT_EQ(onBare->GetAnchor(), bare);
}

} // namespace
