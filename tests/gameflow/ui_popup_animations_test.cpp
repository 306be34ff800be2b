// Popup animations: resolving keys (seeded random picks among alternatives), and the timed UI
// steps an animation queues on a panel, also when popups open and close.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/random.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_movers.h"
#include "ui/ui_widget.h"
#include "ui_popup_test_env.h"

using gameflow::UIPopup;
using gameflow::UIPopupAnimations;
using testsupport::ScopedLogCapture;
using ui::UIWidget;

namespace {

// Every global here is one key. A table of step tables is an animation, a table that starts with a
// name is a list of alternatives, and the rest are malformed on purpose. StartAnimations and
// EndAnimations are the keys popups play when they show and hide.
constexpr const char* kPopupAnimTable = R"(
SlideIn = {
    { Duration = 0.5, From = {0.0, -1.0}, To = {0.0, 0.0}, Audio = "whoosh" },
}
FadeIn = {
    { Duration = 0.25, XFade = {0, 1} },
}
TwoMoves = {
    { Duration = 0.5, From = {0.0, 0.0}, To = {0.5, 0.0} },
    { Duration = 0.5, To = {0.5, 0.5} },
}
StandStill = {
    { Duration = 0.5, From = {0.2, 0.2}, To = {0.4, 0.2} },
    { Duration = 0.5, XFade = {-1, 1} },
    { Duration = 0.5, Anim = "glow.png" },
}
Relative = {
    { RelativePos = true, From = {0.0, 0.1}, To = {0.1, 0.1} },
}
Sparkle = {
    { Duration = 0.75, PartSys = "sparks.p2d", Anim = "lit.png", XFade = {1, 0}, From = {0, 0}, To = {0.1, 0} },
}
Either = { "SlideIn", "FadeIn" }
Mixed = { "FadeIn", 3, {}, "SlideIn" }
NotAnAnimation = "SlideIn"
JustANumber = 7
Empty = {}
NumbersOnly = { 1, 2 }
StartAnimations = { "FadeIn" }
EndAnimations = { "SlideIn" }
)";

// Gives each test the script above and a loaded "Box" panel on which the animations queue their
// steps.
class PopupAnimationsTest : public popuptest::PopupDataTest {
protected:
    void SetUp() override
    {
        // The base goes first because the folder, Write and the UI manager used below come from
        // it.
        PopupDataTest::SetUp();
        std::filesystem::create_directories(dir.File("infos"));
        // The files must be on disk before the table or the UI manager is asked for them. The box
        // sits at (0.25, 0.25), a place the relative test adds its offsets to.
        Write("infos/popup_anim.lua", kPopupAnimTable);
        Write("ui/box.ui", "Panel = { Name = \"Box\", Pos = {0.25, 0.25}, Size = {0.5, 0.5} }");
        panel = manager.AddPanel("ui/box.ui");
        ASSERT_NE(panel, nullptr);
    }

    // Turns the queued steps into short words so that a test can compare a whole queue at once.
    // The first cast that succeeds names the step, so a type that derives from another one in this
    // chain has to be tested before its base.
    static std::vector<std::string> Kinds(UIWidget* widget)
    {
        std::vector<std::string> out;
        for (ui::UIMover* step : widget->GetMovers()) {
            if (dynamic_cast<UIPart*>(step)) out.push_back("part");
            else if (dynamic_cast<UISetImage*>(step)) out.push_back("image");
            else if (dynamic_cast<UIXFade*>(step)) out.push_back("fade");
            else if (dynamic_cast<UIMove*>(step)) out.push_back("move");
            else if (dynamic_cast<UIHide*>(step)) out.push_back("hide");
            else out.push_back("other");
        }
        return out;
    }

    // Comes from the UI manager in SetUp; the fixture itself never deletes it.
    UIWidget* panel = nullptr;
};

TEST_F(PopupAnimationsTest, KeysResolveToAnAnimationOrToNothing)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    struct Case {
        const char* key;
        // The results Resolve may give for the key. An empty string means that the key leads to no
        // animation.
        std::set<std::string> answers;
    };
    const Case cases[] = {
        {"SlideIn", {"SlideIn"}},          // an animation is its own key
        {"Either", {"SlideIn", "FadeIn"}},
        {"Mixed", {"SlideIn", "FadeIn"}},  // elements that are no names are skipped
        {"NotAnAnimation", {""}},
        {"JustANumber", {""}},
        {"Empty", {""}},
        {"NumbersOnly", {""}},             // a first element that is no name gives nothing
        {"Missing", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Twenty picks must stay within the allowed answers. That both alternatives really turn up
        // is left to the next test, which fixes the seed.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(c.answers.count(table.Resolve(c.key)), 1u);
    }
    // Keys that resolved nothing are not remembered; the others are.
    EXPECT_EQ(table.FindSet("NotAnAnimation"), nullptr);
    // The sets exist because the loop above resolved their keys. They are found whatever the case
    // of the key: "either" and "EITHER" both reach the set of "Either".
    ASSERT_NE(table.FindSet("either"), nullptr);
    EXPECT_EQ(table.FindSet("EITHER")->choices.size(), 2u);
}

TEST_F(PopupAnimationsTest, AlternativesArePickedFromTheSeededSource)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    std::vector<std::string> firstRun;
    // The same seed must give the same picks, so both runs draw 64 times right after seeding. Any
    // other draw from this source in between would shift the second run against the first.
    num::SeedRand15(1234);
    for (int i = 0; i < 64; ++i) firstRun.push_back(table.Resolve("Either"));
    num::SeedRand15(1234);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(table.Resolve("Either"), firstRun[static_cast<size_t>(i)]);
    const std::set<std::string> seen(firstRun.begin(), firstRun.end());
    // Guards against a pick that is repeatable but stuck on one name.
    EXPECT_EQ(seen, (std::set<std::string>{"SlideIn", "FadeIn"}));

    // A key with "Mixed" elements picks among its names only.
    num::SeedRand15(99);
    std::set<std::string> mixed;
    for (int i = 0; i < 64; ++i) mixed.insert(table.Resolve("Mixed"));
    EXPECT_EQ(mixed, (std::set<std::string>{"SlideIn", "FadeIn"}));
}

TEST_F(PopupAnimationsTest, ChoicesCanBeReplacedOrAdded)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    // Clearing leaves an empty set that Resolve respects: it answers with an empty string and does
    // not go back to the alternatives in the script.
    table.ClearChoices("Either");
    EXPECT_EQ(table.Resolve("Either"), "");
    table.AddChoice("Either", "TwoMoves");
    // With one choice left the random pick has just one possible result, so no seed is needed
    // here.
    EXPECT_EQ(table.Resolve("Either"), "TwoMoves");
    table.AddChoice("Either", "FadeIn");
    // The two are TwoMoves and FadeIn; the cleared SlideIn has not come back.
    EXPECT_EQ(table.FindSet("Either")->choices.size(), 2u);
    // A key that resolves to nothing takes no choices.
    table.AddChoice("NotAnAnimation", "FadeIn");
    EXPECT_EQ(table.Resolve("NotAnAnimation"), "");
}

TEST_F(PopupAnimationsTest, WithoutTheFileEveryKeyResolvesToNothingWithAWarning)
{
    std::filesystem::remove(dir.File("infos/popup_anim.lua"));
    // The table has to be dropped after the file is removed, so that the next Instance call starts
    // without a script.
    UIPopupAnimations::ResetForTests();
    ScopedLogCapture log;
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    EXPECT_FALSE(table.HasState());
    EXPECT_EQ(table.Resolve("StartAnimations"), "");
    EXPECT_TRUE(log.Contains("Unable to find Object StartAnimations : Invalid script file"));
    // The fourth argument asks for a hide step at the end. Without a script even that is not
    // queued, whereas a key that merely resolves to nothing still gets its hide step, as the
    // NotAnAnimation case in the next test shows.
    table.Play(panel, "StartAnimations", 0.0f, true, {});
    EXPECT_TRUE(panel->GetMovers().empty());
}

TEST_F(PopupAnimationsTest, StepsQueueTheirPartsInOrder)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    struct Case {
        const char* key;
        bool hideAtEnd;
        std::vector<std::string> kinds;
    };
    // Sparkle puts everything into one step, and its parts are queued as particle, image, fade,
    // move whatever their order in the script. StandStill spreads over three steps: the first
    // gives the move, the second nothing, the third the image, and the hide step closes the queue.
    const Case cases[] = {
        {"Sparkle", false, {"part", "image", "fade", "move"}},
        {"StandStill", true, {"move", "image", "hide"}},  // XFade {-1, 1} queues no fade
        {"FadeIn", false, {"fade"}},
        {"NotAnAnimation", true, {"hide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removes the steps of the case before, so that Kinds sees those of this case alone.
        panel->DeleteMovers();
        table.Resolve(c.key);
        table.Play(panel, c.key, 0.0f, c.hideAtEnd, {});
        EXPECT_EQ(Kinds(panel), c.kinds);
    }

    panel->DeleteMovers();
    table.Play(panel, "FadeIn", 0.0f, false, {});
    // The queue was emptied just before, so its front is the fade. FadeIn was already resolved in
    // the loop above.
    auto* fade = dynamic_cast<UIXFade*>(panel->GetMovers().front());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->GetStartColor().w, 0.0f);  // in from transparent
    EXPECT_FLOAT_EQ(fade->GetEndColor().w, 1.0f);
}

TEST_F(PopupAnimationsTest, MovesFollowEachOtherFromWhereThePreviousEnded)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    table.Resolve("TwoMoves");
    table.Play(panel, "TwoMoves", 0.0f, false, {});
    // An ASSERT, because the indexing and the casts below depend on exactly two moves being
    // queued.
    ASSERT_EQ(Kinds(panel), (std::vector<std::string>{"move", "move"}));
    auto* first = dynamic_cast<UIMove*>(panel->GetMovers()[0]);
    auto* second = dynamic_cast<UIMove*>(panel->GetMovers()[1]);
    EXPECT_FLOAT_EQ(first->GetEnd().x, 0.5f);
    EXPECT_FLOAT_EQ(second->GetStart().x, 0.5f);  // no "From": where the first ended
    EXPECT_FLOAT_EQ(second->GetStart().y, 0.0f);
    EXPECT_FLOAT_EQ(second->GetEnd().y, 0.5f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.0f);  // the first "From" at once

    // The second move waits for the first: at 0.5 s the panel has not moved down yet.
    for (int i = 0; i < 7; ++i) panel->Update(0.1f);
    // Seven updates of 0.1 s make 0.7 s, more than the first move's 0.5 s, so x has arrived at 0.5
    // while y is still 0.
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().y, 0.0f);
    // Eight more updates bring the total to 1.5 s, past the 1.0 s that both moves last together.
    for (int i = 0; i < 8; ++i) panel->Update(0.1f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().y, 0.5f);
}

TEST_F(PopupAnimationsTest, RelativeStepsStartFromThePanel)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    table.Resolve("Relative");
    table.Play(panel, "Relative", 0.0f, false, {});
    auto* move = dynamic_cast<UIMove*>(panel->GetMovers().front());
    ASSERT_NE(move, nullptr);
    // The step's offsets are added to the panel's place (0.25, 0.25). From {0.0, 0.1} gives (0.25,
    // 0.35), and To {0.1, 0.1} gives an x of 0.35.
    EXPECT_FLOAT_EQ(move->GetStart().x, 0.25f);
    EXPECT_FLOAT_EQ(move->GetStart().y, 0.35f);
    EXPECT_FLOAT_EQ(move->GetEnd().x, 0.35f);
}

TEST_F(PopupAnimationsTest, TheCallbackRunsWhenAMoveEndsButNotWhenItIsStopped)
{
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    struct Done {
        int count = 0;
        void On() { ++count; }
    } done;
    table.Resolve("SlideIn");
    table.Play(panel, "SlideIn", 0.0f, false, {&done, &Done::On});
    // Ten updates of 0.1 s run well past the 0.5 s of SlideIn, and the callback still fires just
    // once.
    for (int i = 0; i < 10; ++i) panel->Update(0.1f);
    EXPECT_EQ(done.count, 1);

    table.Play(panel, "SlideIn", 0.0f, false, {&done, &Done::On});
    table.Play(panel, "FadeIn", 0.0f, false, {});  // stops the running move
    // This second would have been enough for SlideIn to end, so the unchanged count shows that
    // stopping a move drops its callback.
    for (int i = 0; i < 10; ++i) panel->Update(0.1f);
    EXPECT_EQ(done.count, 1);
}

TEST_F(PopupAnimationsTest, PopupsPlayTheStartAndEndKeys)
{
    StartApplication();
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    UIPopup* popup = popups.ShowPopup("box", 0, 0, false, false);
    ASSERT_NE(popup, nullptr);
    // Zero seconds are enough: the update carries out the queued show, and the fade from
    // StartAnimations is then waiting on the panel.
    popups.Update(0.0f);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->IsBusy());
    EXPECT_EQ(Kinds(panel), std::vector<std::string>{"fade"});

    // Hiding while the show animation runs is refused; once it ended the end key plays.
    popups.HidePopup("box", 0, 0, false);
    EXPECT_FALSE(popups.IsHidePending("box"));
    for (int i = 0; i < 5; ++i) {
        popups.Update(0.1f);
        // The popup manager does not advance the steps of a panel, so the test updates the panel
        // itself. Five rounds make 0.5 s, longer than the 0.25 s fade.
        panel->Update(0.1f);
    }
    EXPECT_FALSE(popup->IsBusy());
    popups.HidePopup("box", 0, 0, false);
    popups.Update(0.0f);
    // EndAnimations leads to SlideIn, which gives the move; the hide step behind it is what
    // finally closes the popup.
    EXPECT_EQ(Kinds(panel), (std::vector<std::string>{"move", "hide"}));
    EXPECT_TRUE(popup->IsShown());  // until the hide step runs
    // 1.1 s in all, beyond the 0.5 s move, so the hide step has had its turn.
    for (int i = 0; i < 11; ++i) panel->Update(0.1f);
    EXPECT_FALSE(popup->IsShown());

    // Immediate shows never animate, and a chosen animation replaces what the key offers.
    popups.ShowPopup("box", 0, 0, true, false);
    popups.Update(0.0f);
    EXPECT_TRUE(panel->GetMovers().empty());
    popups.HidePopup("box", 0, 0, true);
    popups.Update(0.0f);
    popup->SetShowAnimation("TwoMoves", false);
    // The key's own choice was FadeIn. Five equal picks show that TwoMoves took its place and was
    // not merely added.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(UIPopupAnimations::Instance().Resolve("StartAnimations"), "TwoMoves");
    popups.ShowPopup("box", 0, 0, false, false);
    popups.Update(0.0f);
    EXPECT_EQ(Kinds(panel), (std::vector<std::string>{"move", "move"}));
}

TEST_F(PopupAnimationsTest, ARegistrationChoosesTheAnimations)
{
    gameflow::UIPopupManager::PopupRegistration reg;
    reg.name = "box";
    reg.showAnimation = "SlideIn";
    reg.hideAnimation = "FadeIn";
    // The names are swapped against the script, where the start key gives FadeIn and the end key
    // SlideIn, so the results below can come from nothing but the registration. The bits say which
    // fields of the registration count.
    reg.flags = gameflow::UIPopupManager::REG_SHOW_ANIMATION | gameflow::UIPopupManager::REG_HIDE_ANIMATION;
    ASSERT_NE(gameflow::UIPopupManager::Instance().AddPopup(&reg), nullptr);
    UIPopupAnimations& table = UIPopupAnimations::Instance();
    EXPECT_EQ(table.Resolve("StartAnimations"), "SlideIn");
    EXPECT_EQ(table.Resolve("EndAnimations"), "FadeIn");
}

} // namespace
