// What an actor shows: the order bubble closing and the dialog's countdown in the actor's form
// (the dialog's window and answers, and the floating texts, have tests of their own).
#include "hst/hst_bubble.h"
#include "hst/hst_controller.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_item_tables.h"
#include "hst/hst_level.h"
#include "support/test_support.h"
#include "text/font_manager.h"
#include "ui/sprite_fixture.h"

#include <string>
#include <vector>

namespace {

using hst::HSTBubble;
using hst::HSTDialogBubble;

// The font manager is one shared instance that outlives a test, so it is reset on both sides of
// each case. Set-up resets it after the sprite fixture is up and tear-down before that fixture
// goes, which keeps fonts from passing between tests.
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

TEST_F(HSTBubbleTest, BubbleFinishesOnlyAfterItsClosingTime)
{
    struct Case {
        const char* what;
        float emoteTimeout;  // 0: an order, no emote
        bool close;          // SetState(3) by hand
        float seconds;       // ticked in steps of 0.05
        bool finished;
    };
    // The closing state lasts 0.25 s; an emote's timeout starts it.
    const Case cases[] = {
        {"open stays", 0.0f, false, 5.0f, false},
        {"closing, at the limit", 0.0f, true, 0.25f, false},
        {"closing, past it", 0.0f, true, 0.30f, true},
        {"emote before its timeout", 1.0f, false, 1.0f, false},
        {"emote closed after timeout and closing time", 1.0f, false, 1.35f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTBubble bubble(nullptr);
        // A timeout of 0 picks an order instead of an emote, so the emote rows reach the closing
        // state by their own timeout and only the order rows can be closed by hand. The last row
        // runs 1.35 s: 1.0 s of showing, then more than the 0.25 s of closing.
        if (c.emoteTimeout > 0.0f) bubble.ShowEmote("angry", c.emoteTimeout, false, false);
        else bubble.ShowItems({"cake", "tea"}, 1, "");
        if (c.close) bubble.SetState(HSTBubble::kStateClosing);
        // Steps of 0.05 s, the last shortened, so that exactly the seconds pass.
        for (float left = c.seconds; left > 1e-6f; left -= 0.05f) bubble.Tick(std::min(left, 0.05f));
        // The limit itself still counts as open: after exactly 0.25 s of closing the bubble is not
        // finished, after 0.30 s it is.
        EXPECT_EQ(bubble.IsFinished(), c.finished);

        // Open bubbles draw and take clicks at their place; finished ones do neither.
        bubble.position = {0.5f, 0.5f};
        graphics_->ClearCalls();
        bubble.Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D") > 0, !c.finished);
        // Screen y grows downwards and the panel stands on its position, so a point 0.01 above
        // that position lies inside it.
        EXPECT_EQ(bubble.ContainsPoint({0.5f, 0.49f}), !c.finished);
    }
}

TEST_F(HSTBubbleTest, BubbleHitAreaMatchesItsPanel)
{
    HSTBubble bubble(nullptr);
    bubble.ShowItems({"cake"}, 1, "");
    bubble.position = {0.5f, 0.5f};
    // Zoom doubles the panel to 240 x 96 pixels. On the 1000 x 500 screen used below that is 0.24
    // of the width and 0.192 of the height.
    bubble.zoom = 2.0f;
    // The panel stands on its position, centred across: 120 x 48 pixels at zoom 1.
    const math::Vec2 size{0.24f, 0.192f};
    graphics_->ClearCalls();
    bubble.Render({0.0f, 0.0f}, 1.0f);
    // The extremes start inverted so that the first vertex replaces them all. If nothing were
    // drawn they would stay at their start values and the checks below would fail.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto* draw : graphics_->FindAll("DrawVertex2D")) {
        for (const Vertex2D& v : draw->vertices) {
            // Vertices are in pixels while positions are fractions of the screen, so each axis is
            // divided by its own side. The edges should come out at x 0.38 and 0.62, y 0.308 and
            // 0.5.
            minX = std::min(minX, v.x / 1000.0f);
            minY = std::min(minY, v.y / 500.0f);
            maxX = std::max(maxX, v.x / 1000.0f);
            maxY = std::max(maxY, v.y / 500.0f);
        }
    }
    EXPECT_NEAR(minX, 0.5f - size.x / 2.0f, 1e-4f);
    EXPECT_NEAR(maxX, 0.5f + size.x / 2.0f, 1e-4f);
    EXPECT_NEAR(minY, 0.5f - size.y, 1e-4f);
    EXPECT_NEAR(maxY, 0.5f, 1e-4f);
    struct Case {
        math::Vec2 point;
        bool inside;
    };
    // Points on the left edge (0.38) and the top edge (0.308) count as inside; points 0.001 beyond
    // the right, bottom and top edges do not. The clickable area thus has to scale with zoom
    // exactly as the drawn panel does.
    const Case cases[] = {
        {{0.5f, 0.4f}, true},          {{0.5f - size.x / 2.0f, 0.45f}, true}, {{0.5f, 0.5f - size.y}, true},
        {{0.5f + 0.121f, 0.45f}, false}, {{0.5f, 0.501f}, false},              {{0.5f, 0.5f - 0.193f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bubble.ContainsPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(HSTBubbleTest, DialogIsDoneWhenItsCountdownRanOutAndItIsNotHeld)
{
    struct Case {
        const char* what;
        float duration;
        bool hold;
        float seconds;
        bool done;
    };
    // Being done needs more than the full duration: 2.0 s of 2.0 s is not yet done, one more step
    // is. A hold outlasts the countdown, and a negative duration has no countdown to run out, so
    // even a minute changes nothing.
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
        for (float left = c.seconds; left > 1e-6f; left -= 0.05f) dialog.Tick(std::min(left, 0.05f));
        EXPECT_EQ(dialog.IsDone(), c.done);
    }
}

} // namespace

namespace {

TEST_F(HSTBubbleTest, TheCurrentHeartsTimerRunsFromWhereTheHeartBegan)
{
    struct Step {
        int32_t hearts;
        float seconds;
        float fraction;
    };
    // A new heart count starts a heart: its seconds then are the whole of it.
    const Step steps[] = {
        {3, 4.0f, 1.0f}, {3, 1.0f, 0.25f}, {3, 0.0f, 0.0f}, {2, 4.0f, 1.0f}, {2, 2.0f, 0.5f}, {0, 0.0f, 0.0f},
    };
    // One bubble goes through all steps because the fraction depends on what came before: 1 s left
    // reads 0.25 only since this heart began with 4 s. Going from three hearts to two makes 4 s
    // the whole again, and no hearts with no seconds must give 0, not a division by zero.
    HSTBubble bubble(nullptr);
    EXPECT_FLOAT_EQ(bubble.GetHeartFraction(), 0.0f);
    for (const Step& s : steps) {
        bubble.SetPatience(s.hearts, s.seconds);
        EXPECT_FLOAT_EQ(bubble.GetHeartFraction(), s.fraction) << s.hearts << " " << s.seconds;
    }
}

TEST_F(HSTBubbleTest, AnOrderShowsItsPicturesAndOnlyTheCoinsShown)
{
    hst::HSTLevel level;
    level.SetGameUI(new hst::HSTGameUI(&level));
    graphics_->Add("cake.png", 32, 32);
    graphics_->Add("tea.png", 32, 32);
    HSTBubble bubble(&level);
    bubble.ShowItems({"cake.png", "tea.png"}, 1, "");
    EXPECT_EQ(bubble.GetItemSprites(), (std::vector<std::string>{"cake.png", "tea.png"}));
    // Showing an order does not by itself show a coin; a coin part appears only after it is
    // switched on by name.
    EXPECT_FALSE(bubble.IsPartShown("coin1"));
    bubble.SetPartVisible("coin2", true);
    EXPECT_TRUE(bubble.IsPartShown("coin2"));
    bubble.SetPartVisible("coin2", false);
    EXPECT_FALSE(bubble.IsPartShown("coin2"));
    EXPECT_FALSE(bubble.IsPartVisible("coin2"));

    bubble.position = {0.5f, 0.5f};
    // Earlier calls are dropped so that the count covers this one render. With coin2 switched off
    // again, 1 panel + 2 pictures makes 3 draws, and a coin drawn by mistake would make it 4.
    graphics_->ClearCalls();
    bubble.Render({0.0f, 0.0f}, 1.0f);
    // The panel, then one textured quad per item picture.
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 3u);

    // A payment or an emote takes the order's place.
    bubble.ShowPayment(2, 1);
    EXPECT_TRUE(bubble.GetItemSprites().empty());
    EXPECT_EQ(bubble.GetText(), "$ +2");
    bubble.ShowEmote("happy", 1.0f, true, false);
    EXPECT_TRUE(bubble.GetItemSprites().empty());
}

TEST_F(HSTBubbleTest, TheHudDrawsAPictureItHasAndTellsOnceOfOneItLacks)
{
    // The capture has to exist before the first failed draw, since the test counts messages in its
    // text.
    testsupport::ScopedLogCapture log;
    hst::HSTLevel level;
    hst::HSTGameUI hud(&level);
    graphics_->Add("cake.png", 64, 32);
    graphics_->ClearCalls();
    EXPECT_TRUE(hud.DrawIcon("cake.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    EXPECT_FALSE(hud.DrawIcon("nothing.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    EXPECT_FALSE(hud.DrawIcon("nothing.png", {0.5f, 0.5f}, {0.2f, 0.2f}));
    const std::string& text = log.Text();
    const size_t first = text.find("HUD: no picture nothing.png");
    ASSERT_NE(first, std::string::npos);
    // Searching again from one character past the first hit finds a second message if there is
    // one. An icon may be asked for on every frame, so a missing picture has to be reported once
    // and not on each draw.
    EXPECT_EQ(text.find("HUD: no picture nothing.png", first + 1), std::string::npos);
    EXPECT_FALSE(hud.DrawIcon("", {0.5f, 0.5f}, {0.2f, 0.2f}));
}

TEST_F(HSTBubbleTest, TheHudClockShowsWholeSecondsLeftRoundedUp)
{
    struct Case {
        float seconds;
        const char* text;
    };
    // Rounding up keeps the clock from reading 0:00 while time is left: 0.2 s shows 0:01, and 59.5
    // s becomes 60 and carries over to 1:00. Negative time is held at zero, and minutes do not
    // roll into hours, so 3600 s shows 60:00.
    const Case cases[] = {
        {-3.0f, "0:00"}, {0.0f, "0:00"}, {0.2f, "0:01"}, {59.0f, "0:59"}, {59.5f, "1:00"},
        {60.0f, "1:00"}, {61.0f, "1:01"}, {3600.0f, "60:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(hst::HSTGameUI::FormatClock(c.seconds), c.text) << c.seconds;
}

} // namespace
