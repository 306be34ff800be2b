// What an actor shows: the customer bubble (its animations, pictures, hearts and heart effects)
// and the dialog's countdown in the actor's form (the dialog's window and answers, and the
// floating texts, have tests of their own); and the HUD's pictures and clock.
#include "hst/interface/hst_bubble.h"
#include "hst_bubble_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vanim_pack.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "hst/level/hst_controller.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_level.h"
#include "support/test_support.h"
#include "text/font_manager.h"
#include "ui/sprite_fixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using hst::HSTBubble;
using hst::HSTDialogBubble;

// The font manager is a singleton, so this fixture resets it on both sides of a test: fonts left
// from elsewhere don't reach the test, and its own don't reach the next one.
class HSTBubbleTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        FontManager::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        FontManager::GetInstance().ResetForTests();
        SpriteFixture::TearDown();
    }
};

TEST_F(HSTBubbleTest, DialogIsDoneWhenItsCountdownRanOutAndItIsNotHeld)
{
    struct Case {
        const char* what;
        float duration;
        bool hold;
        float seconds;
        bool done;
    };
    // The limit itself still counts as open: a 2 s dialog is not done after 2.0 s but is after
    // 2.05 s. A hold outlasts the countdown, and a negative duration means there is no countdown
    // to run out, so 60 s change nothing.
    const Case cases[] = {
        {"timed, at the limit", 2.0f, false, 2.0f, false},
        {"timed, past it", 2.0f, false, 2.05f, true},
        {"held past its time", 2.0f, true, 5.0f, false},
        {"waits for a click", -1.0f, false, 60.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTDialogBubble dialog(nullptr);
        dialog.Open(nullptr, "HELLO_KEY", c.duration, HSTDialogBubble::kSideRight, "", "", c.hold,
                    num::HashedName("dialog"));
        EXPECT_EQ(dialog.GetSide(), HSTDialogBubble::kSideRight);
        // Steps of at most 0.05 s stand in for frames. The loop ends once no more than a
        // microsecond is left, so the rounding error of the repeated subtraction is not ticked as
        // time.
        for (float left = c.seconds; left > 1e-6f; left -= 0.05f) dialog.Tick(std::min(left, 0.05f));
        EXPECT_EQ(dialog.IsDone(), c.done);
    }
}

} // namespace

namespace {

TEST_F(HSTBubbleTest, TheHudDrawsAPictureItHasAndTellsOnceOfOneItLacks)
{
    testsupport::ScopedLogCapture log;
    hst::HSTLevel level;
    hst::HSTGameUI hud(&level);
    graphics_->Add("cake.png", 64, 32);
    // Clearing the recorded calls here makes the count below cover the icon's own drawing only.
    graphics_->ClearCalls();
    EXPECT_TRUE(hud.DrawIcon("cake.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    EXPECT_FALSE(hud.DrawIcon("nothing.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    // The same missing name is asked for twice on purpose: both calls must fail, but the log may
    // name the picture only once.
    EXPECT_FALSE(hud.DrawIcon("nothing.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    const std::string& text = log.Text();
    const size_t first = text.find("HUD: no picture nothing.png");
    ASSERT_NE(first, std::string::npos);
    // The search goes on one character past the first match, so it finds a second message if there
    // is one.
    EXPECT_EQ(text.find("HUD: no picture nothing.png", first + 1), std::string::npos);
    EXPECT_FALSE(hud.DrawIcon("", {0.5f, 0.5f}, {0.2f, 0.2f}));
}

TEST_F(HSTBubbleTest, TheHudClockShowsWholeSecondsLeftRoundedUp)
{
    struct Case {
        float seconds;
        const char* text;
    };
    // A part of a second counts as a whole one, so 59.5 becomes 60 and reads "1:00", and "0:00"
    // appears only when nothing is left. Negative time is held at zero. Minutes don't roll over
    // into hours: 3600 s reads "60:00".
    const Case cases[] = {
        {-3.0f, "0:00"}, {0.0f, "0:00"}, {0.2f, "0:01"}, {59.0f, "0:59"}, {59.5f, "1:00"},
        {60.0f, "1:00"}, {61.0f, "1:01"}, {3600.0f, "60:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(hst::HSTGameUI::FormatClock(c.seconds), c.text) << c.seconds;
}

} // namespace

namespace {

// A heart effect that runs until stopped and tells where it was played.
class BubbleTestEffect : public vfx::SFXType {
public:
    using SFXType::SFXType;
    // Each call adds one entry, so the tests read the list's length as the number of effects
    // played and its last entry as the newest one.
    void SetPositions(const math::Vec2& position, const math::Vec2& second) override
    {
        playedAt.push_back(GetInfo()->name.GetName());
        lastPosition = position;
        SFXType::SetPositions(position, second);
    }
    // With an empty update the effect never ends by itself. A test that needs it gone has to stop
    // it through the effect system.
    void Update(float) override {}
    void Render(const math::Vec2&, float) override {}

    // These are static because the factory's callback creates the effects and the tests hold no
    // pointer to them. The list outlives a test, so SetUp must empty it.
    static inline std::vector<std::string> playedAt;
    static inline math::Vec2 lastPosition{0.0f, 0.0f};
};

// Gives each test the pictures, animations and two heart effects a bubble needs, all made in
// memory or in test data. The log is captured too, since a missing animation shows up there. Tests
// drive the bubble by Tick and Render and read the result from its animation parts, the log and
// the recorded effects.
class HSTCustomerBubbleTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        testsupport::LogCapture::Start(logDir_.Path());
        for (const auto& [part, left] : hsttest::BubbleParts()) graphics_->Add(part + ".png", 32, 64);
        for (const char* picture : {"a.png", "b.png", "c.png", "happy.png", "payment1", "payment2", "payment3",
                                    "payment4"}) {
            graphics_->Add(picture, 32, 64);
        }
        InstallAnimations({});
        vfx::VFXSystemFactory::Instance().Register("BUBBLETESTFX", [](vfx::VFXSystemInfo* info, float scale)
                                                                       -> vfx::SFXType* {
            return new BubbleTestEffect(info, scale);
        });
        // Both effects use the recording type, so only their names tell a lost heart from a
        // regained one. The table must be written before LoadData reads it.
        data_.Write(vfx::VFXSystemData::kFileName, R"(SpecialFX = {
            { Name = "heartbreak", Type = "BUBBLETESTFX" },
            { Name = "addheart", Type = "BUBBLETESTFX" },
        })");
        vfx::VFXSystemData::Instance().LoadData();
        vfx::VFXSystem::Instance().Reset();
        BubbleTestEffect::playedAt.clear();
        // Cleared last, so that a message from the set-up can't satisfy a test's check of the log.
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        vfx::VFXSystem::Instance().Reset();
        // An empty table is loaded over the test's own, so later tests don't find these two
        // effects.
        data_.Write(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
        vfx::VFXSystemData::Instance().LoadData();
        // The installed pointer must go before the fixture's members are destroyed, because
        // vanims_ owns the cache it points to.
        bones::VAnimCache::Install(nullptr);
        testsupport::LogCapture::Stop();
        SpriteFixture::TearDown();
    }

    // Replaces the installed animations with a full set minus the names in skip. A test may call
    // it again after SetUp to take some away.
    void InstallAnimations(const std::vector<std::string>& skip)
    {
        // Uninstalling comes first because the assignment below destroys the former cache, which
        // would otherwise still be installed.
        bones::VAnimCache::Install(nullptr);
        vanims_ = std::make_unique<bones::VAnimCache>(bones::VAnimCache::NoPack{});
        bones::VAnimFile* file = vanimtest::PackInMemory(hsttest::MakeBubbleAnimations(skip));
        // A failed assertion leaves only this helper, not the calling test, which would then run
        // on with no cache installed.
        ASSERT_NE(file, nullptr);
        vanims_->AddFile(file);
        bones::VAnimCache::Install(vanims_.get());
    }

    static const bones::VAnimInstance::PartData* Part(const HSTBubble& bubble, const std::string& name)
    {
        return bubble.GetAnimation().FindPart(num::HashedName(name));
    }
    // What a part shows: its picture, "*" for its own, "-" when hidden, "?" when missing.
    static std::string Shown(const HSTBubble& bubble, const std::string& name)
    {
        const auto* part = Part(bubble, name);
        if (!part) return "?";
        if (!part->visible) return "-";
        return part->imageOverride.empty() ? "*" : part->imageOverride;
    }
    // The format takes the part's number, counted from 1. For "item%i" and 4, an order of one
    // picture gives "a.png - - -", so one comparison covers a whole row of parts.
    static std::string ShownList(const HSTBubble& bubble, const char* format, int count)
    {
        std::string out;
        for (int k = 1; k <= count; ++k) out += (k > 1 ? " " : "") + Shown(bubble, num::FormatString(format, k));
        return out;
    }
    // Ticks in steps of at most 0.05 s.
    static void Run(HSTBubble& bubble, float seconds)
    {
        for (float left = seconds; left > 1e-6f; left -= 0.05f) bubble.Tick(std::min(left, 0.05f));
    }
    // Opens an order bubble, runs it into its active state and draws it once.
    static void OpenAndDraw(HSTBubble& bubble)
    {
        bubble.anchor = {0.5f, 0.5f};
        bubble.scale = 1.0f;
        // The opening animation lasts 0.5 s and the state changes only on a tick after its end, so
        // 0.6 s is enough to be active.
        Run(bubble, 0.6f);
        ASSERT_EQ(bubble.GetState(), HSTBubble::kStateActive);
        // Drawing once fills in where each part was drawn. Heart positions, hit tests and the size
        // are read from that.
        bubble.Render({0.0f, 0.0f}, 1.0f);
    }
    static bool Logged(const std::string& text) { return testsupport::LogCapture::Contains(text); }

    testsupport::TempDir logDir_;
    std::unique_ptr<bones::VAnimCache> vanims_;
};

TEST_F(HSTCustomerBubbleTest, EachShowPicksItsAnimationAndFillsItsParts)
{
    struct Case {
        const char* what;
        std::function<void(HSTBubble&)> show;
        const char* animation;
        const char* items;
        const char* emote;
    };
    // The number of pictures picks the suffix, so three pictures open with x3, unless the caller
    // names a suffix. Item parts beyond the order are hidden. The emote still shows "*", its
    // part's own picture, because its picture comes only with the active state. A payment fills
    // item1 alone and leaves the other items as the animation has them.
    const Case cases[] = {
        {"three items", [](HSTBubble& b) { b.ShowOrder({"a.png", "b.png", "c.png"}, true, ""); }, "bubble_opening_x3",
         "a.png b.png c.png -", "-"},
        {"one item", [](HSTBubble& b) { b.ShowOrder({"a.png"}, true, ""); }, "bubble_opening_x1", "a.png - - -", "-"},
        {"a suffix of its own", [](HSTBubble& b) { b.ShowOrder({"a.png", "b.png"}, false, "reward"); },
         "bubble_opening_reward", "a.png b.png - -", "-"},
        {"an emote", [](HSTBubble& b) { b.ShowEmote("happy.png", -1, false, true); }, "bubble_opening_x1", "- - - -",
         "*"},
        {"a payment", [](HSTBubble& b) { b.ShowPayment(true, true); }, "bubble_opening_reward", "payment4 * * *", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTBubble bubble(nullptr);
        c.show(bubble);
        EXPECT_EQ(bubble.GetState(), HSTBubble::kStateOpening);
        EXPECT_EQ(bubble.GetAnimation().animationName, c.animation);
        EXPECT_FALSE(bubble.GetAnimation().loop);
        EXPECT_EQ(ShownList(bubble, "item%i", 4), c.items);
        EXPECT_EQ(Shown(bubble, "bubble_emote"), c.emote);
        EXPECT_FALSE(bubble.IsFinished());
    }
    // The flag belongs to the latest show: an order that is kept when actions are removed turns
    // into an emote that is not.
    HSTBubble kept(nullptr);
    kept.ShowOrder({"a.png"}, false, "");
    EXPECT_FALSE(kept.IsRemovedWithActions());
    kept.ShowEmote("happy.png", -1, false, true);
    EXPECT_TRUE(kept.IsRemovedWithActions());
}

TEST_F(HSTCustomerBubbleTest, AnEmoteShowsFromTheActiveStateAndATimedOneClosesByItself)
{
    HSTBubble timed(nullptr);
    // The 3 is the time in seconds spent in the active state; the opening and closing animations
    // come on top of it.
    timed.ShowEmote("happy.png", 3, false, true);
    EXPECT_EQ(Shown(timed, "bubble"), "-");
    EXPECT_EQ(ShownList(timed, "coin%i", 4), "- - - -");
    EXPECT_EQ(ShownList(timed, "heart%i", 5), "* * * * *");
    Run(timed, 0.5f);
    // The opening animation is still on its end: no picture yet.
    EXPECT_EQ(timed.GetState(), HSTBubble::kStateOpening);
    EXPECT_EQ(Shown(timed, "bubble_emote"), "*");
    timed.Tick(0.05f);
    ASSERT_EQ(timed.GetState(), HSTBubble::kStateActive);
    EXPECT_EQ(timed.GetAnimation().animationName, "bubble_active_x1");
    EXPECT_EQ(Shown(timed, "bubble_emote"), "happy.png");
    // 2.9 s is just short of the limit, and the 0.15 s after it brings the total to 3.05 s, which
    // closes the bubble.
    Run(timed, 2.9f);
    EXPECT_EQ(timed.GetState(), HSTBubble::kStateActive);
    Run(timed, 0.15f);
    EXPECT_EQ(timed.GetState(), HSTBubble::kStateClosing);
    EXPECT_EQ(Shown(timed, "bubble_emote"), "*");
    // 0.4 s is still within the 0.5 s closing animation. The next 0.2 s passes its end, and only
    // then is the bubble finished.
    Run(timed, 0.4f);
    EXPECT_FALSE(timed.IsFinished());
    Run(timed, 0.2f);
    EXPECT_TRUE(timed.IsFinished());

    HSTBubble open(nullptr);
    // With -1 there is no time limit, so the emote stays until a caller asks for the closing
    // state.
    open.ShowEmote("happy.png", -1, false, true);
    Run(open, 60.0f);
    EXPECT_EQ(open.GetState(), HSTBubble::kStateActive);
    EXPECT_FALSE(open.IsFinished());
    open.SetState(HSTBubble::kStateClosing);
    EXPECT_EQ(open.GetAnimation().animationName, "bubble_closing_x1");
    Run(open, 0.6f);
    EXPECT_TRUE(open.IsFinished());
}

TEST_F(HSTCustomerBubbleTest, AnEmoteWithoutHeartsHidesThemAndIgnoresHeartCounts)
{
    HSTBubble bubble(nullptr);
    bubble.ShowEmote("happy.png", -1, true, true);
    EXPECT_EQ(ShownList(bubble, "heart%i", 5), "- - - - -");
    OpenAndDraw(bubble);
    // Going from 5 to 2 would break hearts on an order bubble. Here the counts aren't even
    // recorded, so the last count stays at -1.
    bubble.SetHearts(5, 10.0f);
    bubble.SetHearts(2, 1.0f);
    EXPECT_EQ(ShownList(bubble, "heart%i", 5), "- - - - -");
    EXPECT_EQ(bubble.GetLastHearts(), -1);
    EXPECT_TRUE(BubbleTestEffect::playedAt.empty());
}

TEST_F(HSTCustomerBubbleTest, LosingAHeartBreaksItAndTheLastOneBlinks)
{
    HSTBubble bubble(nullptr);
    bubble.ShowOrder({"a.png", "b.png"}, true, "");
    // While opening, a change plays nothing.
    bubble.SetHearts(5, 10.0f);
    bubble.SetHearts(4, 10.0f);
    EXPECT_TRUE(BubbleTestEffect::playedAt.empty());
    // Back to 5 before the bubble is active, so the later drop to 4 is the loss of exactly one
    // heart.
    bubble.SetHearts(5, 10.0f);
    OpenAndDraw(bubble);
    EXPECT_EQ(ShownList(bubble, "heart%i", 5), "* * * * *");
    bubble.Render({0.0f, 0.0f}, 1.0f);

    // Hearts are laid out from where their parts were drawn.
    const auto* fifth = Part(bubble, "heart5");
    ASSERT_NE(fifth, nullptr);
    ASSERT_TRUE(fifth->drawn);
    const math::Vec2 centre((fifth->drawnBounds[0] + fifth->drawnBounds[2]) * 0.5f,
                            (fifth->drawnBounds[1] + fifth->drawnBounds[3]) * 0.5f);
    // Positions count from 0 while part names count from 1, so position 4 belongs to heart5.
    EXPECT_FLOAT_EQ(bubble.GetHeartPosition(4).x, centre.x);
    EXPECT_FLOAT_EQ(bubble.GetHeartPosition(4).y, centre.y);

    // Repeating the same count is no change: no effect plays, and with 10 s left nothing blinks.
    bubble.SetHearts(5, 10.0f);
    EXPECT_TRUE(BubbleTestEffect::playedAt.empty());
    EXPECT_EQ(fifth->colour, 0xFFFFFFFFu);
    // One call does three things: it hides heart5, plays the break where that heart was drawn, and
    // makes heart4, now the last one, blink because little time is left.
    bubble.SetHearts(4, 2.0f);
    EXPECT_EQ(ShownList(bubble, "heart%i", 5), "* * * * -");
    ASSERT_EQ(BubbleTestEffect::playedAt, (std::vector<std::string>{"heartbreak"}));
    EXPECT_FLOAT_EQ(BubbleTestEffect::lastPosition.x, centre.x);
    EXPECT_FLOAT_EQ(BubbleTestEffect::lastPosition.y, centre.y);
    // 2 s left: fmod(2, 0.3) / 0.3 of full alpha.
    const auto alpha = static_cast<uint32_t>(std::fmod(2.0f, 0.3f) / 0.3f * 255.0f);
    // Six whole blinks of 0.3 s fit into 2 s and leave about 0.2 s, two thirds of a blink. That is
    // just under 170 of 255, cut to 169. It goes into the top byte, and the colour below it stays
    // white.
    EXPECT_EQ(Part(bubble, "heart4")->colour, (alpha << 24) | 0x00FFFFFFu);
    // At exactly five seconds the heart is steady again.
    bubble.SetHearts(4, 5.0f);
    EXPECT_EQ(Part(bubble, "heart4")->colour, 0xFFFFFFFFu);
    EXPECT_EQ(BubbleTestEffect::playedAt.size(), 1u);

    // Hearts that were not drawn continue the spacing of the first two.
    bubble.Render({0.0f, 0.0f}, 1.0f);
    const math::Vec2 step = bubble.GetHeartPosition(1) - bubble.GetHeartPosition(0);
    EXPECT_NEAR(bubble.GetHeartPosition(4).x, bubble.GetHeartPosition(0).x + step.x * 4.0f, 1e-6f);

    // A heart back: the sparkle at the highest heart gained, and no blinking left there.
    vfx::VFXSystem::Instance().Stop(bubble.GetEffect());
    vfx::VFXSystem::Instance().Tick(0.01f);
    bubble.Tick(0.01f);
    bubble.SetHearts(3, 1.0f);
    // With 1 s left about 0.1 s of a blink remains, a third of full alpha, so heart3 can't be
    // plain white.
    EXPECT_NE(Part(bubble, "heart3")->colour, 0xFFFFFFFFu);
    bubble.SetHearts(4, 10.0f);
    EXPECT_EQ(BubbleTestEffect::playedAt.back(), "addheart");
    // Going from 3 to 4 regains heart4, which has index 3, hence three steps from the first heart.
    EXPECT_NEAR(BubbleTestEffect::lastPosition.x, bubble.GetHeartPosition(0).x + step.x * 3.0f, 1e-6f);
    EXPECT_EQ(Part(bubble, "heart3")->colour, 0xFFFFFFFFu);
}

TEST_F(HSTCustomerBubbleTest, AStateAskedForWhileAHeartEffectPlaysWaitsForIt)
{
    HSTBubble bubble(nullptr);
    bubble.ShowOrder({"a.png"}, true, "");
    bubble.SetHearts(5, 10.0f);
    OpenAndDraw(bubble);
    bubble.SetHearts(4, 10.0f);
    ASSERT_TRUE(bubble.GetEffect());
    // The request is stored, not dropped: state and animation stay active while the pending state
    // holds the closing one.
    bubble.SetState(HSTBubble::kStateClosing);
    EXPECT_EQ(bubble.GetState(), HSTBubble::kStateActive);
    EXPECT_EQ(bubble.GetPendingState(), HSTBubble::kStateClosing);
    EXPECT_EQ(bubble.GetAnimation().animationName, "bubble_active_x1");
    // Ticking the bubble alone must not release the wait, however long it lasts, as the effect is
    // still playing.
    Run(bubble, 1.0f);
    EXPECT_EQ(bubble.GetState(), HSTBubble::kStateActive);

    vfx::VFXSystem::Instance().Stop(bubble.GetEffect());
    vfx::VFXSystem::Instance().Tick(0.01f);
    // In this tick the bubble finds its effect gone and enters the stored state. The pending state
    // then returns to 0, which means none.
    bubble.Tick(0.01f);
    EXPECT_FALSE(bubble.GetEffect());
    EXPECT_EQ(bubble.GetState(), HSTBubble::kStateClosing);
    EXPECT_EQ(bubble.GetPendingState(), 0);
    EXPECT_EQ(bubble.GetAnimation().animationName, "bubble_closing_x1");
    Run(bubble, 0.6f);
    EXPECT_TRUE(bubble.IsFinished());
}

TEST_F(HSTCustomerBubbleTest, APaymentShowsMoreMoneyForMoreHeartsAndTheCoinAboveTwo)
{
    struct Case {
        int32_t hearts;
        const char* picture;
        bool coin;
    };
    // The picture's number is one less than the hearts but at least 1, so 5 gives payment4 while
    // 2, 1 and 0 all give payment1. The coin needs three hearts or more.
    const Case cases[] = {{5, "payment4", true},  {4, "payment3", true},  {3, "payment2", true},
                          {2, "payment1", false}, {1, "payment1", false}, {0, "payment1", false}};
    for (bool showCoin : {true, false}) {
        HSTBubble bubble(nullptr);
        bubble.ShowPayment(showCoin, true);
        EXPECT_EQ(Shown(bubble, "item1"), "payment4");
        EXPECT_EQ(Shown(bubble, "coin1"), showCoin ? "*" : "-");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.hearts);
            bubble.SetHearts(c.hearts, 10.0f);
            EXPECT_EQ(Shown(bubble, "item1"), c.picture);
            // The caller's choice wins: without showCoin the coin stays hidden for any number of
            // hearts.
            EXPECT_EQ(Shown(bubble, "coin1"), c.coin && showCoin ? "*" : "-");
        }
        // A new animation puts the first picture back until the next heart count.
        Run(bubble, 0.6f);
        ASSERT_EQ(bubble.GetState(), HSTBubble::kStateActive);
        EXPECT_EQ(Shown(bubble, "item1"), "payment4");
        bubble.SetHearts(0, 10.0f);
        EXPECT_EQ(Shown(bubble, "item1"), "payment1");
    }
}

TEST_F(HSTCustomerBubbleTest, AMissingAnimationIsLoggedAndFinishesTheBubble)
{
    // Two gaps for two moments: an order of two pictures fails at once on its opening, while an
    // emote opens with x1 and fails only on becoming active.
    InstallAnimations({"bubble_opening_x2", "bubble_active_x1"});
    HSTBubble missing(nullptr);
    missing.ShowOrder({"a.png", "b.png"}, true, "");
    EXPECT_TRUE(missing.IsFinished());
    EXPECT_TRUE(Logged("Can't set bubble animation bubble_opening_x2"));
    // Nothing of it may fail afterwards.
    missing.SetHearts(3, 1.0f);
    missing.Tick(0.1f);
    missing.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_FALSE(missing.HitTest({0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(missing.GetSize().x, 0.0f);

    // One that goes missing later finishes there.
    HSTBubble later(nullptr);
    later.ShowEmote("happy.png", -1, false, true);
    EXPECT_FALSE(later.IsFinished());
    Run(later, 0.6f);
    EXPECT_TRUE(later.IsFinished());
    EXPECT_TRUE(Logged("Can't set bubble animation bubble_active_x1"));

    HSTBubble unknown(nullptr);
    unknown.ShowOrder({"a.png"}, true, "");
    EXPECT_FALSE(unknown.IsFinished());
    // The earlier messages start with the same words and would satisfy the check below, so they
    // are cleared first.
    testsupport::LogCapture::Clear();
    // No animation belongs to state 7, so it ends the bubble just as a missing one does.
    unknown.SetState(7);
    EXPECT_TRUE(unknown.IsFinished());
    EXPECT_TRUE(Logged("Can't set bubble animation"));
}

TEST_F(HSTCustomerBubbleTest, OnlyVisiblePartsAreHit)
{
    HSTBubble bubble(nullptr);
    bubble.ShowOrder({"a.png", "b.png"}, true, "");
    OpenAndDraw(bubble);
    // The drawn bounds hold left, top, right and bottom in that order, so the centre is the mean
    // of 0 and 2 and of 1 and 3.
    const auto centreOf = [&](const char* name) {
        const float* b = Part(bubble, name)->drawnBounds;
        return math::Vec2((b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f);
    };
    const math::Vec2 second = centreOf("item2");
    const math::Vec2 first = centreOf("item1");
    EXPECT_TRUE(bubble.HitTest(second));
    EXPECT_FALSE(bubble.HitTest({0.99f, 0.01f}));
    // Item parts beyond the order are hidden: their place is no hit.
    const auto* fourth = Part(bubble, "item4");
    EXPECT_FALSE(fourth->drawn);

    // Hidden only from the next state on, and then not hit though its old rectangle is kept.
    bubble.ShowPart("item2", false);
    EXPECT_TRUE(bubble.HitTest(second));
    // Asking for the state the bubble is already in starts it afresh, and that applies the edited
    // list of hidden parts.
    bubble.SetState(HSTBubble::kStateActive);
    EXPECT_FALSE(bubble.HitTest(second));
    bubble.Render({0.0f, 0.0f}, 1.0f);
    // Drawing again must not bring the part back, and the neighbouring item must still be hit.
    EXPECT_FALSE(bubble.HitTest(second));
    EXPECT_TRUE(bubble.HitTest(first));

    math::Vec2 lo;
    math::Vec2 hi;
    bubble.GetAnimation().GetDrawnBounds(lo, hi);
    // The size is that of the box around what was drawn, so it is zero for a bubble that never got
    // an animation.
    EXPECT_FLOAT_EQ(bubble.GetSize().x, hi.x - lo.x);
    EXPECT_FLOAT_EQ(bubble.GetSize().y, hi.y - lo.y);
    EXPECT_GT(bubble.GetSize().x, 0.0f);
}

TEST_F(HSTCustomerBubbleTest, ShowPartEditsTheListForTheNextState)
{
    HSTBubble bubble(nullptr);
    bubble.ShowOrder({"a.png", "b.png", "c.png"}, true, "");
    bubble.ShowPart("coin2", false);
    // Hiding a part twice must count once: the single ShowPart with true further down has to bring
    // it back.
    bubble.ShowPart("coin2", false);
    EXPECT_EQ(ShownList(bubble, "coin%i", 4), "* * * *");
    bubble.SetState(HSTBubble::kStateActive);
    EXPECT_EQ(ShownList(bubble, "coin%i", 4), "* - * *");
    bubble.ShowPart("coin2", true);
    bubble.SetState(HSTBubble::kStateActive);
    EXPECT_EQ(ShownList(bubble, "coin%i", 4), "* * * *");
    // The order's own hiding stays.
    EXPECT_EQ(ShownList(bubble, "item%i", 4), "a.png b.png c.png -");
}

} // namespace
