// Popups and the popup manager: registration by name, the request queue carried out once per
// frame, the hold during screen changes, the back key, navigation, closing everything, and the
// yes/no and notice boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_movers.h"
#include "ui/ui_widget.h"
#include "gameflow_env.h"
#include "ui_popup_test_env.h"

using gameflow::UIPopup;
using gameflow::UIPopupManager;
using testsupport::ScopedLogCapture;
using ui::UIWidget;

namespace {

// Offers two ways to close: "closebutton" is found by its name and "x_btn" by its tag. The "label"
// entry has a "_txt" child for the text tests, while "first", "second" and "third" have none and
// serve as navigation entries.
constexpr const char* kPopupTestOptions = R"(
Panel = {
    Name = "Options",
    Pos = {0.25, 0.25},
    Children = {
        { Name = "closebutton" },
        { Name = "x_btn", Tags = "button[close]" },
        { Name = "first" },
        { Name = "second" },
        { Name = "third" },
        { Name = "label", Children = { { Name = "label_txt" } } },
    },
}
)";

// YesWidget has a "_txt" child and NoWidget has not, so one box covers both places where a button
// text can end up.
constexpr const char* kPopupTestYesNo = R"(
Panel = {
    Name = "Yesno",
    Children = {
        { Name = "YesWidget", Children = { { Name = "YesWidget_txt" } } },
        { Name = "NoWidget" },
        { Name = "YesNoText" },
        { Name = "YesNoHeading" },
        { Name = "YesNoImage" },
        { Name = "close_btn" },
    },
}
)";

// A second yes/no panel without heading and image.
constexpr const char* kPopupTestAsk = R"(
Panel = {
    Name = "Ask",
    Children = { { Name = "YesWidget" }, { Name = "NoWidget" }, { Name = "YesNoText" } },
}
)";

// The notice counterpart of the yes/no panel; btn_ok carries its text in a "_txt" child here too.
constexpr const char* kPopupTestPrompt = R"(
Panel = {
    Name = "Prompt",
    Children = {
        { Name = "namebox" },
        { Name = "messagebox" },
        { Name = "btn_ok", Children = { { Name = "btn_ok_txt" } } },
        { Name = "close_btn" },
    },
}
)";

// A box with a heading that holds its rule above the text, for the yes/no form ("YesNoHeading",
// "YesNoText") and the notice form ("namebox", "messagebox").
std::string PopupTestTitledBox(const std::string& name, const std::string& heading, const std::string& text,
                               const std::string& buttons)
{
    // The buttons are pasted in front of the other children, so the string passed in must end with
    // a comma to keep the Lua list valid. The heading starts at 0.01 and the text reaches from
    // 0.09 to 0.24, numbers the heading test depends on.
    return "Panel = { Name = \"" + name + "\", Size = { 0.5, 0.4 }, Children = {\n" + buttons +
           "{ Name = \"" + heading + "\", Pos = { 0.02, 0.01 }, Size = { 0.46, 0.05 },\n"
           "  Children = { { Name = \"rule\", Pos = { 0, 0.055 }, Size = { 0.46, 0.003 } } } },\n"
           "{ Name = \"" + text + "\", Pos = { 0.02, 0.09 }, Size = { 0.46, 0.15 } },\n} }";
}

// Records the manager's four events as "<event>:<popup name>".
struct PopupTestEvents {
    // Entries in the order the events came. The numbers seen in the tests are 0 for shown, 1 for
    // hidden, 2 for a requested show and 3 for a requested hide.
    std::vector<std::string> seen;

    // Static because the event takes a plain function. The object comes back through the listener
    // pointer, and the number given at registration tells which event fired.
    static void Record(UIPopup* popup, void* listener, uint32_t event)
    {
        static_cast<PopupTestEvents*>(listener)->seen.push_back(std::to_string(event) + ":" +
                                                                (popup ? popup->GetName() : std::string("null")));
    }
    // Hands out a raw pointer to this object, so the object has to outlive every event it may
    // still receive.
    void Listen(UIPopupManager& manager)
    {
        for (int32_t i = 0; i < UIPopupManager::EVENT_COUNT; ++i) {
            manager.GetEvent(i)->AddListener(this, &Record, static_cast<uint32_t>(i));
        }
    }
};

// Answers of the yes/no and notice boxes as "<who>:<event>:<widget>".
struct PopupTestAnswers {
    std::vector<std::string> calls;
    // Put in front of each entry, so that the answers of two boxes can be told apart.
    std::string tag;

    void Yes(int32_t event, UIWidget* widget) { Note("yes", event, widget); }
    void No(int32_t event, UIWidget* widget) { Note("no", event, widget); }
    void Ok(int32_t event, UIWidget* widget) { Note("ok", event, widget); }
    // A click on the yes button is noted as "yes:14:YesWidget", where 14 is the number of the left
    // mouse button's release.
    void Note(const std::string& who, int32_t event, UIWidget* widget)
    {
        calls.push_back(tag + who + ":" + std::to_string(event) + ":" + (widget ? widget->GetName() : "null"));
    }
    // The callbacks are bound to this object's address; it must not be moved or destroyed while a
    // box can still answer.
    UIPopupManager::AnswerCallback YesCallback() { return {this, &PopupTestAnswers::Yes}; }
    UIPopupManager::AnswerCallback NoCallback() { return {this, &PopupTestAnswers::No}; }
    UIPopupManager::AnswerCallback OkCallback() { return {this, &PopupTestAnswers::Ok}; }
};

// Adds the panel files to the base fixture. They are merely written here: a panel loads when a
// test first asks for its popup.
class PopupManagerTest : public popuptest::PopupDataTest {
protected:
    void SetUp() override
    {
        PopupDataTest::SetUp();
        Write("ui/options.ui", kPopupTestOptions);
        Write("ui/yesno.ui", kPopupTestYesNo);
        Write("ui/ask.ui", kPopupTestAsk);
        Write("ui/prompt.ui", kPopupTestPrompt);
        // Two bare panels without children, used where a test needs further popups but no widgets
        // in them.
        Write("ui/other.ui", "Panel = { Name = \"Other\" }");
        Write("ui/third.ui", "Panel = { Name = \"Third\" }");
    }

    // Shows a popup without animation and runs one frame, because a show is just queued until the
    // next Update. That frame also carries out whatever else is pending, so tests that count
    // requests call ShowPopup themselves.
    UIPopup* Open(const std::string& name)
    {
        UIPopup* popup = popups.ShowPopup(name, 0, 0, true, false);
        popups.Update(0.0f);
        return popup;
    }
};

TEST_F(PopupManagerTest, AnUnknownNameRegistersItsPanelFileAndTakesThePanelsName)
{
    // The last argument lets the call register a popup that is not known yet; the lookups below
    // pass false and so can find existing ones only.
    UIPopup* popup = popups.GetPopup("options", false, true);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetPanel(), nullptr);
    // The name comes from the panel's own Name field, not from the spelling used in the call.
    EXPECT_EQ(popup->GetName(), "Options");
    EXPECT_EQ(popup->GetPanelFile(), "ui/options.ui");
    EXPECT_EQ(popup->GetCloseButtonName(), "closebutton");
    EXPECT_FALSE(popup->IsShown());  // a new popup starts hidden
    // Both the name and the file path lead to the same popup, and case does not matter in either.
    EXPECT_EQ(popups.GetPopup("OPTIONS", false, false), popup);
    EXPECT_EQ(popups.GetPopup("UI/Options.ui", false, false), popup);
    // None of the lookups above made a second entry for the same panel.
    EXPECT_EQ(popups.GetPopups().size(), 1u);

    // The close button and every widget tagged button[close] close the popup.
    for (const char* closer : {"closebutton", "x_btn"}) {
        SCOPED_TRACE(closer);
        // Opened again for each closer, since the round before has closed it.
        Open("options");
        ASSERT_TRUE(popup->IsShown());
        EXPECT_TRUE(popup->GetWidget(closer)->FireEvent(UIWidget::EVENT_LMB_RELEASE));
        // No Update is needed here: without a shared background the button closes the popup at
        // once.
        EXPECT_FALSE(popup->IsShown());
    }
}

TEST_F(PopupManagerTest, PanelNamesThatCouldLeaveTheDataFolderAreRefused)
{
    // A panel the plain join "ui/" + name would reach.
    Write("secret.ui", "Panel = { Name = \"Secret\" }");
    // Covers a step up at the start and in the middle of the path, both kinds of slash, rooted
    // paths and a drive letter.
    const char* names[] = {"../secret", "ui/../secret.ui", "..\\secret", "/etc/passwd", "\\secret", "C:\\secret"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Starts each name from an empty manager, so that no registration from an earlier name can
        // influence the result.
        popups.ResetForTests();
        ScopedLogCapture log;
        EXPECT_EQ(popups.ShowPopup(name, 0, 0, true, false), nullptr);
        EXPECT_TRUE(log.Contains("Refused popup panel name")) << log.Text();
        // A null result alone would not show that the file stayed unread, so the UI manager is
        // asked for the panel as well.
        EXPECT_EQ(manager.FindPanel("Secret"), nullptr);
    }
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
    {
        // Registered by file: the popup exists but gets no panel.
        ScopedLogCapture log;
        UIPopup* direct = popups.AddPopupFile("ui/../secret.ui", "");
        // Unlike ShowPopup, AddPopupFile still returns a popup for a refused name, so callers have
        // to check GetPanel too.
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(direct->GetPanel(), nullptr);
        EXPECT_TRUE(log.Contains("Refused popup panel name outside the data folder: ui/../secret.ui"));
        EXPECT_EQ(manager.FindPanel("Secret"), nullptr);
    }
    // Dots inside a level are fine.
    Write("ui/two..dots.ui", "Panel = { Name = \"Dots\" }");
    ASSERT_NE(popups.AddPopupFile("ui/two..dots.ui", ""), nullptr);
    // Here the popup is reached by its panel's name, Dots, which differs from the file name.
    EXPECT_NE(popups.ShowPopup("Dots", 0, 0, true, false), nullptr);
}

TEST_F(PopupManagerTest, ShowingTwiceQueuesOneRequestAndAnOpenPopupQueuesNone)
{
    PopupTestEvents events;
    events.Listen(popups);
    UIPopup* first = popups.ShowPopup("options", 0, 0, true, false);
    UIPopup* second = popups.ShowPopup("options", 0, 0, true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The second call found the request already queued and returned the same popup without adding
    // another.
    EXPECT_EQ(popups.GetShowRequestCount(), 1u);
    EXPECT_FALSE(first->IsShown());  // nothing happens before the next update
    popups.Update(0.0f);
    EXPECT_TRUE(first->IsShown());
    // A show of an open popup still returns the popup, so null is kept for a show that was refused
    // or failed.
    EXPECT_EQ(popups.ShowPopup("options", 0, 0, true, false), first);
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
    // Three calls to ShowPopup gave one requested event and one shown event; the repeated calls
    // are silent.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"2:Options", "0:Options"}));
}

TEST_F(PopupManagerTest, ShowThenHideInOneFrameCancelsTheShow)
{
    PopupTestEvents events;
    events.Listen(popups);
    UIPopup* popup = popups.ShowPopup("options", 0, 0, false, false);
    ASSERT_NE(popup, nullptr);
    popups.HidePopup("options", 0, 0, false);
    // The hide removes the pending show and does not queue itself either, since the popup was
    // never open.
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
    EXPECT_EQ(popups.GetHideRequestCount(), 0u);
    popups.Update(0.0f);
    EXPECT_FALSE(popup->IsShown());
    // Both requests are reported, but neither shown (0) nor hidden (1) follows. A listener must
    // not count on a requested event being followed by its result.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"2:Options", "3:Options"}));
}

TEST_F(PopupManagerTest, ShowsAreCarriedOutBeforeHidesAndInTheOrderMade)
{
    // Opened before the listener is attached, so its own events stay out of the record.
    Open("other");
    PopupTestEvents events;
    events.Listen(popups);
    popups.HidePopup("other", 0, 0, true);
    popups.ShowPopup("third", 0, 0, true, false);
    popups.ShowPopup("options", 0, 0, true, false);
    // Drops the entries made by the requests themselves; what remains is the order in which they
    // are carried out.
    events.seen.clear();
    popups.Update(0.0f);
    // The hide was requested first but comes last, while the two shows keep their order among
    // themselves.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"0:Third", "0:Options", "1:Other"}));
}

TEST_F(PopupManagerTest, ARequestMadeWhileRequestsAreCarriedOutWaitsForTheNextFrame)
{
    // A listener of "shown" asks for another popup; it is not lost when the pass ends.
    struct Chain {
        // Reacts to "Options" alone; otherwise the shown event of "other" would ask for yet
        // another show.
        static void OnShown(UIPopup* popup, void*, uint32_t)
        {
            if (popup->GetName() == "Options") UIPopupManager::Instance().ShowPopup("other", 0, 0, true, false);
        }
    };
    int listener = 0;
    popups.GetEvent(UIPopupManager::EVENT_SHOWN)->AddListener(&listener, &Chain::OnShown);
    popups.ShowPopup("options", 0, 0, true, false);
    popups.Update(0.0f);
    // The request was made in the middle of the pass. It is neither carried out in the same pass
    // nor wiped when the queue is cleaned up.
    EXPECT_TRUE(popups.IsShowPending("other"));
    popups.Update(0.0f);
    EXPECT_TRUE(popups.GetPopup("other", false, false)->IsShown());
}

TEST_F(PopupManagerTest, HidingIsRefusedWhileTheShowAnimationRuns)
{
    UIPopup* popup = Open("options");
    // Any step on the panel makes the popup busy, so a move of one second stands in for a show
    // animation. No time passes in this test, so it never ends by itself.
    UIMove::Create(popup->GetPanel(), 0.0f, 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(0.5f, 0.0f));
    popups.HidePopup("options", 0, 0, false);
    // The first check comes when the hide is requested: a busy popup gets no entry in the queue.
    EXPECT_EQ(popups.GetHideRequestCount(), 0u);
    popups.Update(0.0f);
    EXPECT_TRUE(popup->IsShown());

    // A request queued before steps appear is dropped when they run at processing time.
    popup->GetPanel()->DeleteMovers();
    popups.HidePopup("options", 0, 0, false);
    // Without steps the same call is accepted. The move added next makes the popup busy again
    // between the request and its processing.
    EXPECT_EQ(popups.GetHideRequestCount(), 1u);
    UIMove::Create(popup->GetPanel(), 0.0f, 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(0.5f, 0.0f));
    popups.Update(0.0f);
    EXPECT_TRUE(popup->IsShown());
    // A hide that meets a busy popup in the pass is discarded, not kept for later; the caller has
    // to ask again.
    EXPECT_EQ(popups.GetHideRequestCount(), 0u);
}

TEST_F(PopupManagerTest, DuringAScreenChangeOnlyPopupsMarkedForItAreShown)
{
    UIPopupManager::PopupRegistration marked;
    marked.name = "other";
    // The bit that exempts a popup from the hold; "options" below has no such mark.
    marked.flags = UIPopupManager::REG_SHOW_DURING_TRANSITION;
    ASSERT_NE(popups.AddPopup(&marked), nullptr);

    // The manager asks the fixture's query whether a screen change is running, and this reference
    // sets the answer.
    popuptest::ChangingState() = true;
    // Null tells the caller that nothing was queued. The request is lost, not postponed to the end
    // of the change.
    EXPECT_EQ(popups.ShowPopup("options", 0, 0, true, false), nullptr);
    EXPECT_FALSE(popups.IsShowPending("options"));
    EXPECT_NE(popups.ShowPopup("other", 0, 0, true, false), nullptr);
    EXPECT_TRUE(popups.IsShowPending("other"));

    PopupTestAnswers answers;
    EXPECT_EQ(popups.StartYesNoText("q", answers.YesCallback(), answers.NoCallback(), true, "y", "n", false, false),
              nullptr);
    // A refused box must leave no stored answers behind, or they could fire for a box that was
    // never shown.
    EXPECT_EQ(popups.FindYesNoState(popups.GetPopup("Yesno", false, false)), nullptr);
    EXPECT_EQ(popups.StartPromptNarrow("h", "t", "ok", answers.OkCallback(), true, false, false), nullptr);
    // The same rule for the notice, whose callback is kept in the manager.
    EXPECT_FALSE(popups.GetPromptCallback().IsBound());

    // Without the hold every popup is queued.
    popups.HoldDuringTransitions = false;
    // The change is still running, so the accepted show comes from the option alone.
    EXPECT_NE(popups.ShowPopup("options", 0, 0, true, false), nullptr);
    EXPECT_TRUE(popups.IsShowPending("options"));
}

TEST_F(PopupManagerTest, TheBackKey)
{
    // One row sets up a situation with the first seven fields after the text and states the
    // outcome with the last three.
    struct Case {
        const char* what;
        bool open;         // "options" open
        bool closeOnBack;  // its CloseOnBack
        bool pending;      // a show request of "other" pending
        bool busy;         // "third" hidden but running steps
        bool queryOnly;
        bool force;
        bool captured;     // a widget holds the mouse capture
        bool consumed;
        bool targeted;     // "options" written as the target
        bool hideQueued;   // a hide request of "options" results
    };
    // With nothing open, the key is still consumed while a show is pending or a hidden popup runs
    // steps, but a mere query does not count the pending show. A held mouse capture takes the
    // target away unless the call is just a query.
    const Case cases[] = {
        {"nothing open", false, true, false, false, false, false, false, false, false, false},
        {"nothing open, a show pending", false, true, true, false, false, false, false, true, false, false},
        {"nothing open, a popup busy", false, true, false, true, false, false, false, true, false, false},
        {"query with nothing open and a show pending", false, true, true, false, true, false, false, false, false,
         false},
        {"open: consumed, stays open", true, true, false, false, false, false, false, true, true, false},
        {"open but not a back-key target", true, false, false, false, false, false, false, false, false, false},
        {"query only", true, true, false, false, true, false, false, true, true, false},
        {"forced: hidden", true, true, false, false, false, true, false, true, true, true},
        {"capture held: no target", true, true, false, false, false, true, true, false, false, false},
        {"query ignores the capture", true, true, false, false, true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty managers, so no popup, request or panel carries over from
        // the row before.
        popups.ResetForTests();
        manager.ResetForTests();
        // Set again for the freshly reset manager, so that the shows below are still held or let
        // through by the fixture's answer.
        popups.SetChangingStateQuery(&popuptest::AnswerChangingState);
        UIPopup* options = popups.GetPopup("options", false, true);
        UIPopup* third = popups.GetPopup("third", false, true);
        options->CloseOnBack = c.closeOnBack;
        if (c.open) Open("options");
        if (c.pending) popups.ShowPopup("other", 0, 0, true, false);
        // A hide step on a popup that is not open makes it busy without showing it, which is the
        // state the row needs.
        if (c.busy) UIHide::Create(third->GetPanel());
        if (c.captured) manager.SetCapture(options->GetWidget("first"));

        // Starts as a value that is neither null nor a popup. If HandleBackKey left the target
        // unwritten, the comparison with null below would fail instead of passing by chance.
        UIPopup* target = reinterpret_cast<UIPopup*>(&target);
        EXPECT_EQ(popups.HandleBackKey(c.queryOnly, &target, c.force), c.consumed);
        EXPECT_EQ(target, c.targeted ? options : nullptr);
        EXPECT_EQ(popups.IsHidePending("options"), c.hideQueued);
        if (c.open) {
            // Holds for the forced case too: there the hide has been queued, but no Update has run
            // yet.
            EXPECT_TRUE(options->IsShown());
        }
        // Frees the capture so that it cannot reach into the next case.
        manager.ReleaseCapture(nullptr);
    }
}

TEST_F(PopupManagerTest, TheBackKeyFiresTheDefaultWidgetWhenForced)
{
    UIPopup* popup = Open("options");
    struct Counter {
        int fired = 0;
        // The delegate passes the bound object as a plain pointer, hence the cast.
        static void On(void* object, int32_t, UIWidget*) { ++static_cast<Counter*>(object)->fired; }
    } counter;
    popup->SetEvent("second", {&counter, &Counter::On}, UIWidget::EVENT_LMB_RELEASE);
    // Names both the widget and the event that a forced back key sends to it.
    popup->SetDefaultWidget(popup->GetWidget("second"), UIWidget::EVENT_LMB_RELEASE);

    EXPECT_TRUE(popups.HandleBackKey(false, nullptr, false));
    // The open popup consumed the key, yet its default widget was left alone because the call was
    // not forced.
    EXPECT_EQ(counter.fired, 0);
    EXPECT_TRUE(popups.HandleBackKey(false, nullptr, true));
    EXPECT_EQ(counter.fired, 1);
    // With a default widget set, a forced key fires that widget in place of the hide request it
    // would otherwise queue.
    EXPECT_FALSE(popups.IsHidePending("options"));  // handled by the widget

    // The modal option acts without force.
    popups.ModalPopups = true;
    EXPECT_TRUE(popups.HandleBackKey(false, nullptr, false));
    // ModalPopups makes an unforced key behave like a forced one here.
    EXPECT_EQ(counter.fired, 2);

    // A tagged close button fires the default widget instead of closing.
    EXPECT_TRUE(popup->GetWidget("x_btn")->FireEvent(UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(counter.fired, 3);
    // The counter callback does not close anything, and the tagged button no longer does so on its
    // own, so the popup stays open.
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupManagerTest, NavigateWrapsAndActsOnTheFirstOpenPopup)
{
    Open("other");  // no navigation list: it takes the call and does nothing
    UIPopup* popup = Open("options");
    // The order of these calls is the order of navigation.
    for (const char* name : {"first", "second", "third"}) popup->AddNavWidget(name);
    popup->AddNavWidget("missing");
    // Four names were added, but the one without a widget left no entry, so the list holds no
    // null.
    ASSERT_EQ(popup->GetNavWidgets().size(), 3u);

    struct Fired {
        std::vector<std::string> events;
        static void On(void* object, int32_t event, UIWidget* widget)
        {
            static_cast<Fired*>(object)->events.push_back(std::to_string(event) + ":" + widget->GetName());
        }
    } fired;
    for (const char* name : {"first", "second", "third"}) {
        // Bound for release, left and right, so that a wrong event would show up in the record as
        // well.
        for (int32_t event : {UIWidget::EVENT_LMB_RELEASE, UIWidget::EVENT_LEFT_KEY, UIWidget::EVENT_RIGHT_KEY}) {
            popup->SetEvent(name, {&fired, &Fired::On}, event);
        }
    }

    // The steps build on each other: the index a row expects is where the next row starts.
    struct Step {
        int32_t horizontal, vertical, action;
        int32_t index;
        const char* event;  // fired, or null
    };
    // Starting at 0, up wraps to 2 and down wraps back to 0. Down with the action set moves to 1
    // and then fires the release there. Left and right keep the index and send their key event to
    // the current widget.
    const Step steps[] = {
        {0, -1, 0, 2, nullptr},  // up from the first: the last
        {0, 1, 0, 0, nullptr},   // down from the last: the first
        {0, 1, 1, 1, "14:second"},
        {-1, 0, 0, 1, "28:second"},
        {1, 0, 0, 1, "29:second"},
    };
    for (const Step& s : steps) {
        fired.events.clear();
        popup->Navigate(s.horizontal, s.vertical, s.action);
        EXPECT_EQ(popup->GetNavIndex(), s.index);
        for (int32_t i = 0; i < 3; ++i) {
            // Exactly one entry is highlighted: the new one gets state 1 and the others must be
            // back at 0.
            EXPECT_EQ(popup->GetNavWidgets()[static_cast<size_t>(i)]->GetMouseState(), i == s.index ? 1 : 0);
        }
        EXPECT_EQ(fired.events, s.event ? std::vector<std::string>{s.event} : std::vector<std::string>{});
    }

    // Showing again starts on the first entry.
    popups.HidePopup("options", 0, 0, true);
    popups.Update(0.0f);
    Open("options");
    // The index was 1 when the popup was hidden, so the 0 comes from showing it again.
    EXPECT_EQ(popup->GetNavIndex(), 0);

    // The manager passes it to the first open popup of its list.
    popups.CloseAll(false, 0, 0);
    // All popups were closed first because "other" stood before this one in the list and would
    // have taken the call without doing anything.
    Open("options");
    popups.Navigate(0, 1, 0);
    EXPECT_EQ(popup->GetNavIndex(), 1);
}

TEST_F(PopupManagerTest, CloseAllAnimatedLeavesBusyPopupsAndAtOnceHidesEverything)
{
    UIPopup* options = Open("options");
    UIPopup* other = Open("other");
    // The last argument asks for the popup to be kept on top of the others.
    popups.ShowPopup("third", 0, 0, true, true);
    popups.Update(0.0f);
    UIPopup* third = popups.GetPopup("third", false, false);
    ASSERT_EQ(popups.GetForcedTop(), third);
    // Makes "other" busy, which is the one difference between the two ways of closing tested
    // below.
    UIMove::Create(other->GetPanel(), 0.0f, 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(0.1f, 0.0f));

    // With true, popups hide as they normally would, so one with running steps is left alone.
    popups.CloseAll(true, 0, 0);
    EXPECT_FALSE(options->IsShown());
    EXPECT_TRUE(other->IsShown());  // busy
    EXPECT_FALSE(third->IsShown());
    // The forced popup was closed along with the rest, and the manager must not keep pointing at
    // it.
    EXPECT_EQ(popups.GetForcedTop(), nullptr);

    Open("options");
    // With false even the popup with running steps is hidden at once.
    popups.CloseAll(false, 0, 0);
    EXPECT_FALSE(options->IsShown());
    EXPECT_FALSE(other->IsShown());
    EXPECT_EQ(popups.CountOpenPopups(false, nullptr), 0);
}

TEST_F(PopupManagerTest, TheTopPopupIsTheForcedOneElseTheHighestPanel)
{
    EXPECT_EQ(popups.GetTopPopup(), nullptr);
    UIPopup* options = Open("options");
    UIPopup* other = Open("other");
    // Without a forced popup the panel drawn highest counts, which is the one opened last.
    EXPECT_EQ(popups.GetTopPopup(), other);

    popups.ShowPopup("third", 0, 0, true, true);
    popups.Update(0.0f);
    UIPopup* third = popups.GetPopup("third", false, false);
    EXPECT_EQ(popups.GetTopPopup(), third);
    // Something drawn above the forced popup is put below it again at the next update.
    manager.MovePanelToTop(options->GetPanel());
    // The order is repaired in Update, so until then another panel can be drawn above the forced
    // one.
    popups.Update(0.0f);
    EXPECT_EQ(manager.GetTopPanel(true), third->GetPanel());

    popups.HidePopup("third", 0, 0, true);
    // The mark goes as soon as the hide is requested, before any Update has carried it out.
    EXPECT_EQ(popups.GetForcedTop(), nullptr);
    popups.Update(0.0f);
    // "options" was moved above "other" earlier, so it is next in line although it was opened
    // first.
    EXPECT_EQ(popups.GetTopPopup(), options);

    int32_t noBackground = -1;
    // The second argument receives how many of them were registered without a background, which is
    // none here.
    EXPECT_EQ(popups.CountOpenPopups(true, &noBackground), 2);
    EXPECT_EQ(noBackground, 0);
    // "third" is just queued now: it is counted when pending shows are included, giving 3, and
    // left out otherwise, giving 2.
    popups.ShowPopup("third", 0, 0, true, false);
    EXPECT_EQ(popups.CountOpenPopups(true, nullptr), 3);
    EXPECT_EQ(popups.CountOpenPopups(false, nullptr), 2);
}

TEST_F(PopupManagerTest, RegistrationBitsSetOptions)
{
    // The flags of a registration and the popup fields expected from them.
    struct Case {
        uint32_t flags;
        bool showDuringTransition, holdsWarnings, keepPanel, noBackground;
        int32_t priority, outranked;
        bool defaultWidget;
    };
    // Low bits switch options on directly, while the three high bits say that priority, outranked
    // mode or default widget is to be taken from its field.
    const Case cases[] = {
        {0, false, false, false, false, 0, 0, false},
        {0x01 | 0x02, true, true, false, false, 0, 0, false},
        {0x08 | 0x10, false, false, true, true, 0, 0, false},
        {0x10000, false, false, false, false, 7, 0, false},
        {0x20000, false, false, false, false, 0, 2, false},
        {0x100000, false, false, false, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // A popup left from the row before would be returned unchanged and hide the effect of the
        // new flags.
        popups.ResetForTests();
        UIPopupManager::PopupRegistration reg;
        reg.name = "ui/options.ui";
        reg.closeButton = "closebutton";
        // All value fields are filled in for every row, so a value that arrives without its bit
        // would be noticed.
        reg.priority = 7;
        reg.outrankedMode = 2;
        reg.defaultWidget = "second";
        reg.flags = c.flags;
        UIPopup* popup = popups.AddPopup(&reg);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->ShowDuringTransition, c.showDuringTransition);
        EXPECT_EQ(popup->HoldsWarnings, c.holdsWarnings);
        EXPECT_EQ(popup->KeepPanel, c.keepPanel);
        EXPECT_EQ(popup->NoBackground, c.noBackground);
        EXPECT_EQ(popup->Priority, c.priority);
        EXPECT_EQ(popup->OutrankedMode, c.outranked);
        EXPECT_EQ(popup->GetDefaultWidget(), c.defaultWidget ? popup->GetWidget("second") : nullptr);
    }
    // An existing popup is returned unchanged unless the update bit is set.
    UIPopupManager::PopupRegistration again;
    // Refers to the popup of the last row, which was registered without the warnings bit.
    again.name = "options";
    again.flags = UIPopupManager::REG_HOLDS_WARNINGS;
    UIPopup* popup = popups.AddPopup(&again);
    // AddPopup still returned the popup, so a non-null result does not mean that the registration
    // was applied.
    EXPECT_FALSE(popup->HoldsWarnings);
    again.flags |= UIPopupManager::REG_UPDATE_EXISTING;
    EXPECT_EQ(popups.AddPopup(&again), popup);
    EXPECT_TRUE(popup->HoldsWarnings);
    EXPECT_EQ(popups.AddPopup(nullptr), nullptr);
    Open("options");
    // The one open popup got HoldsWarnings from the update above.
    EXPECT_EQ(popups.CountOpenFlagged(), 1);
}

TEST_F(PopupManagerTest, AWidgetOpensItsPopupOnce)
{
    // Any widget can open a popup; a whole panel serves as the button here.
    UIWidget* button = manager.AddPanel("ui/third.ui");
    ASSERT_NE(button, nullptr);
    struct Clicks {
        std::vector<int32_t> values;
        void On(int32_t value) { values.push_back(value); }
    } clicks;
    popups.SetWidgetPopup(button, "options", {&clicks, &Clicks::On}, 0, 0);
    {
        ScopedLogCapture log;
        // The first registration stays in force. The second is refused with a log entry, as the
        // pending requests below confirm.
        popups.SetWidgetPopup(button, "other", {}, 0, 0);
        EXPECT_TRUE(log.Contains("There's already a popup registered for Third"));
    }
    // A null widget is accepted and ignored.
    popups.SetWidgetPopup(nullptr, "other", {}, 0, 0);
    EXPECT_TRUE(button->FireEvent(UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(clicks.values, std::vector<int32_t>{0});
    // The click queues the show like any other request, so the popup is not open before the next
    // Update.
    EXPECT_TRUE(popups.IsShowPending("options"));
    EXPECT_FALSE(popups.IsShowPending("other"));
}

TEST_F(PopupManagerTest, APanelWidgetShowsByItselfAndKeepsItsPlace)
{
    Write("ui/framed.ui", "Panel = { Name = \"Framed\", Type = \"panel\", Pos = {0.3, 0.2} }");
    StartApplication();
    UIPopup* framed = Open("framed");
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->IsPanelWidget());
    EXPECT_TRUE(framed->IsShown());
    // The place from the panel file survives the show.
    EXPECT_FLOAT_EQ(framed->GetPanel()->GetScreenPosition().x, 0.3f);

    // A plain panel without animation is placed at the origin.
    UIPopup* options = Open("options");
    // The file puts this panel at x = 0.25, so the 0 comes from the show itself.
    EXPECT_FLOAT_EQ(options->GetPanel()->GetScreenPosition().x, 0.0f);
}

TEST_F(PopupManagerTest, ClearedPopupsLeaveNoCallbacksOnTheirPanels)
{
    UIPopup* popup = Open("options");
    // The widgets are fetched up front, because Clear deletes the popup and its pointer must not
    // be used afterwards.
    UIWidget* close = popup->GetWidget("closebutton");
    UIWidget* tagged = popup->GetWidget("x_btn");
    popups.Clear();
    EXPECT_TRUE(popups.GetPopups().empty());
    EXPECT_EQ(popups.GetForcedTop(), nullptr);
    // The panels stay in the UI manager; their buttons no longer reach the deleted popup.
    EXPECT_FALSE(close->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound());
    // Both ways of closing bind a delegate, by name and by tag, so both have to be released.
    EXPECT_FALSE(tagged->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound());
    // Registering again finds the loaded panel.
    UIPopup* again = popups.GetPopup("options", false, true);
    // The close button's parent is the panel loaded before Clear, so no second copy was loaded.
    EXPECT_EQ(again->GetPanel(), close->GetParent());
}

TEST_F(PopupManagerTest, APopupWhosePanelWasDeletedHasNone)
{
    UIPopup* popup = Open("options");
    // Removes and deletes the panel behind the popup's back, while the popup stays registered.
    manager.RemovePanel(popup->GetPanel(), true);
    EXPECT_EQ(popup->GetPanel(), nullptr);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->GetWidget("first"), nullptr);
    // Calls on a popup without a panel must simply do nothing.
    popup->Show(0, 0, true);
    popup->Navigate(0, 1, 1);
    popups.Update(0.0f);
    // The popup is still known by its name, but with no panel to show the call reports failure and
    // does not load the file again.
    EXPECT_EQ(popups.ShowPopup("options", 0, 0, true, false), nullptr);
}

TEST_F(PopupManagerTest, WidgetTextGoesToTheLabelChild)
{
    UIPopup* popup = popups.GetPopup("options", false, true);
    // The last argument of SetWidgetText is a suffix: "label" with "_txt" leads to the child
    // "label_txt", which gets the text in place of the widget.
    popup->SetWidgetText("label", u"Hello", "_txt");
    EXPECT_EQ(popup->GetWidget("label_txt")->GetText(), "Hello");
    EXPECT_EQ(popup->GetWidget("label")->GetText(), "");
    popup->SetWidgetText("first", u"Plain", "_txt");
    // There is no "first_txt", so the text falls back to the widget itself.
    EXPECT_EQ(popup->GetWidget("first")->GetText(), "Plain");
    popup->SetWidgetText("label", u"Direct", "");
    // An empty suffix skips the search for a child, even though "label" has one.
    EXPECT_EQ(popup->GetWidget("label")->GetText(), "Direct");

    popup->SetHeld("first", true, false);
    popup->SetHeld("first", true, false);
    popup->SetHeld("second", true, false);
    // "first" was held twice but is listed once, so a single release is enough.
    EXPECT_EQ(popup->GetHeldWidgets().size(), 2u);
    EXPECT_TRUE(popup->GetWidget("first")->IsHeld());
    popup->SetHeld("second", false, false);
    EXPECT_FALSE(popup->GetWidget("second")->IsHeld());
    // With the last argument set the name does not matter and every held widget is released.
    popup->SetHeld("", false, true);
    EXPECT_TRUE(popup->GetHeldWidgets().empty());
    EXPECT_FALSE(popup->GetWidget("first")->IsHeld());
}

// ---- Yes/no and notice boxes ----------------------------------------------------------------

TEST_F(PopupManagerTest, AYesNoBoxFillsItsWidgetsAndAnswersOnce)
{
    PopupTestAnswers answers;
    UIPopup* box = popups.StartYesNo(u"Quit?", u"Leaving", "", answers.YesCallback(), answers.NoCallback(), true,
                                     u"Yes", u"No", false, true, "Yesno");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetWidget("YesNoText")->GetText(), "Quit?");
    EXPECT_EQ(box->GetWidget("YesNoHeading")->GetText(), "Leaving");
    // The yes text goes to the "_txt" child and leaves the button itself empty; the no button has
    // no such child and takes the text directly.
    EXPECT_EQ(box->GetWidget("YesWidget_txt")->GetText(), "Yes");
    EXPECT_EQ(box->GetWidget("YesWidget")->GetText(), "");
    EXPECT_EQ(box->GetWidget("NoWidget")->GetText(), "No");
    EXPECT_TRUE(box->HoldsWarnings);
    // No is the default, so a forced back key declines.
    EXPECT_EQ(box->GetDefaultWidget(), box->GetWidget("NoWidget"));
    ASSERT_EQ(box->GetNavWidgets().size(), 2u);
    EXPECT_EQ(box->GetNavWidgets()[0], box->GetWidget("YesWidget"));
    popups.Update(0.0f);
    ASSERT_TRUE(box->IsShown());

    struct Case {
        const char* widget;
        const char* call;
    };
    // The close button counts as a no, but the callback is told which widget was really used.
    const Case cases[] = {
        {"YesWidget", "yes:14:YesWidget"},
        {"NoWidget", "no:14:NoWidget"},
        {"close_btn", "no:14:close_btn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        answers.calls.clear();
        // The answer of the round before has hidden the box. It is shown again by name, without a
        // new StartYesNo, so the callbacks from above must still be in place.
        if (!box->IsShown()) {
            popups.ShowPopup("Yesno", 0, 0, true, false);
            popups.Update(0.0f);
        }
        EXPECT_TRUE(box->GetWidget(c.widget)->FireEvent(UIWidget::EVENT_LMB_RELEASE));
        EXPECT_EQ(answers.calls, std::vector<std::string>{c.call});
        // The answer arrives during the click, while the hide is just queued and takes effect with
        // the next Update.
        EXPECT_TRUE(popups.IsHidePending("Yesno"));
        popups.Update(0.0f);
        EXPECT_FALSE(box->IsShown());
    }
}

// A box without a heading shows no empty title line: the heading hides with its rule and the
// text takes the heading's room down to its own bottom; a later heading brings both back.
TEST_F(PopupManagerTest, ABoxWithoutAHeadingGivesTheHeadingsRoomToItsText)
{
    Write("ui/titled.ui",
          PopupTestTitledBox("Titled", "YesNoHeading", "YesNoText",
                             "{ Name = \"YesWidget\" }, { Name = \"NoWidget\" },\n"));
    // Replaces the plain prompt panel from SetUp. This has to happen before the popup is first
    // asked for, since the panel is loaded then.
    Write("ui/prompt.ui", PopupTestTitledBox("Prompt", "namebox", "messagebox", "{ Name = \"btn_ok\" },\n"));
    PopupTestAnswers answers;
    struct Case {
        const char* panel;
        const char* heading;
        const char* text;
        bool yesNo;
    };
    const Case cases[] = {
        {"Titled", "YesNoHeading", "YesNoText", true},
        {"Prompt", "namebox", "messagebox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // Registers the popup ahead of the first box, so that the positions measured below are
        // those from the file.
        UIPopup* box = popups.GetPopup(c.panel, false, true);
        ASSERT_NE(box, nullptr);
        UIWidget* heading = box->GetWidget(c.heading);
        UIWidget* rule = box->GetWidget("rule");
        UIWidget* text = box->GetWidget(c.text);
        ASSERT_TRUE(heading && rule && text);
        const float headingTop = heading->GetScreenPosition().y;
        const float textTop = text->GetScreenPosition().y;
        const float textBottom = textTop + text->GetSize().y;
        // Makes sure that there is room to gain; with the text at the same height the checks below
        // would prove nothing.
        ASSERT_LT(headingTop, textTop);

        // Goes from untitled to titled and back. The titled round shows that the layout is
        // restored, and the last one that it can change again without drifting.
        for (const char16_t* title : {u"", u"Title", u""}) {
            SCOPED_TRACE(title[0] ? "titled" : "untitled");
            const bool titled = title[0] != 0;
            // The box stays open between the rounds, so the later calls refit a box that is
            // already on screen.
            UIPopup* shown = c.yesNo ? popups.StartYesNo(u"q", title, "", answers.YesCallback(), answers.NoCallback(),
                                                         true, u"y", u"n", false, false, c.panel)
                                     : popups.StartPrompt(title, u"q", u"ok", answers.OkCallback(), true, false, false);
            ASSERT_EQ(shown, box);
            popups.Update(0.0f);
            EXPECT_EQ(heading->IsVisible(), titled);
            // The rule is a child of the heading, so its visibility has to be checked through its
            // parents.
            EXPECT_EQ(rule->IsVisibleInTree(), titled);
            // Measured from the panel's top, the text starts at 0.09 with a title and at 0.01
            // without one.
            EXPECT_FLOAT_EQ(text->GetScreenPosition().y, titled ? textTop : headingTop);
            // The bottom stays at 0.24, so the text grows from a height of 0.15 to 0.23 and does
            // not just move up.
            EXPECT_FLOAT_EQ(text->GetScreenPosition().y + text->GetSize().y, textBottom);
        }
    }
}

TEST_F(PopupManagerTest, AYesNoBoxNeedsItsRequiredWidgets)
{
    // Has both buttons but no YesNoText, the third widget a yes/no box cannot do without.
    Write("ui/broken.ui", "Panel = { Name = \"Broken\", Children = { { Name = \"YesWidget\" }, { Name = \"NoWidget\" } } }");
    PopupTestAnswers answers;
    {
        ScopedLogCapture log;
        EXPECT_EQ(popups.StartYesNoWide(u"q", answers.YesCallback(), answers.NoCallback(), true, u"y", u"n", false,
                                        false, "broken"),
                  nullptr);
        EXPECT_TRUE(log.Contains("The Yes/No box is missing required widgets!"));
        // The check comes before the show is queued, so a box without its text never appears.
        EXPECT_FALSE(popups.IsShowPending("broken"));
    }
    {
        ScopedLogCapture log;
        EXPECT_EQ(popups.StartYesNoWide(u"q", answers.YesCallback(), answers.NoCallback(), true, u"y", u"n", false,
                                        false, "nowhere"),
                  nullptr);
        // A panel that cannot be found gives a different message from one that lacks widgets.
        EXPECT_TRUE(log.Contains("No valid yes/no box created!"));
    }
    // Heading and image are optional.
    EXPECT_NE(popups.StartYesNoWide(u"q", answers.YesCallback(), answers.NoCallback(), true, u"y", u"n", false, false,
                                    "ask"),
              nullptr);
    EXPECT_TRUE(popups.IsShowPending("ask"));
    // The narrow form always uses "Yesno".
    UIPopup* narrow = popups.StartYesNoText("Sure?", {}, {}, true, "Y", "N", false, false);
    ASSERT_NE(narrow, nullptr);
    // The call before used the "ask" panel, and that choice must not carry over to the narrow
    // form. Its empty callbacks are accepted as well.
    EXPECT_EQ(narrow, popups.GetPopup("Yesno", false, false));
    EXPECT_EQ(narrow->GetWidget("YesNoText")->GetText(), "Sure?");
    EXPECT_EQ(popups.GetYesNoPanelName(), "Yesno");
}

TEST_F(PopupManagerTest, ASecondBoxOnTheSamePanelReplacesTheCallbacks)
{
    PopupTestAnswers first;
    first.tag = "first-";
    PopupTestAnswers second;
    second.tag = "second-";
    UIPopup* box = popups.StartYesNoWide(u"one", first.YesCallback(), first.NoCallback(), true, u"y", u"n", false,
                                         false, "Yesno");
    popups.Update(0.0f);
    EXPECT_EQ(popups.StartYesNoWide(u"two", second.YesCallback(), second.NoCallback(), true, u"y", u"n", false, false,
                                    "Yesno"),
              box);
    // The open box is refilled in place, so nothing has to be shown.
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);  // already open
    EXPECT_EQ(box->GetWidget("YesNoText")->GetText(), "two");
    box->GetWidget("YesWidget")->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    // The first caller gets no answer at all, not even a no, once its box has been taken over.
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, std::vector<std::string>{"second-yes:14:YesWidget"});
}

TEST_F(PopupManagerTest, BoxesOnDifferentPanelsKeepTheirOwnCallbacks)
{
    PopupTestAnswers quit;
    quit.tag = "quit-";
    PopupTestAnswers ask;
    ask.tag = "ask-";
    UIPopup* quitBox = popups.StartYesNoWide(u"Quit?", quit.YesCallback(), quit.NoCallback(), true, u"y", u"n", false,
                                             false, "Yesno");
    // Opened second and therefore on top; the checks below answer the lower box first.
    UIPopup* askBox = popups.StartYesNoWide(u"Sure?", ask.YesCallback(), ask.NoCallback(), true, u"y", u"n", false,
                                            false, "ask");
    popups.Update(0.0f);
    ASSERT_TRUE(quitBox->IsShown());
    ASSERT_TRUE(askBox->IsShown());

    // Answering the box opened first reaches its own callbacks and hides only its own panel.
    quitBox->GetWidget("NoWidget")->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(quit.calls, std::vector<std::string>{"quit-no:14:NoWidget"});
    // A single shared set of callbacks would have sent this answer to "ask", the box started last.
    EXPECT_TRUE(ask.calls.empty());
    popups.Update(0.0f);
    EXPECT_FALSE(quitBox->IsShown());
    EXPECT_TRUE(askBox->IsShown());

    askBox->GetWidget("YesWidget")->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(ask.calls, std::vector<std::string>{"ask-yes:14:YesWidget"});
    // The count stays at one, so the second answer did not reach the first box again.
    EXPECT_EQ(quit.calls.size(), 1u);
    popups.Update(0.0f);
    EXPECT_FALSE(askBox->IsShown());
}

TEST_F(PopupManagerTest, TheBackKeyOnAYesNoBoxAnswersNoOnlyWhenForced)
{
    PopupTestAnswers answers;
    UIPopup* box = popups.StartYesNoWide(u"q", answers.YesCallback(), answers.NoCallback(), true, u"y", u"n", false,
                                         false, "Yesno");
    popups.Update(0.0f);
    // Escape is consumed by the open box and nothing else happens.
    EXPECT_TRUE(popups.HandleBackKey(false, nullptr, false));
    EXPECT_TRUE(answers.calls.empty());
    EXPECT_TRUE(box->IsShown());
    EXPECT_TRUE(popups.HandleBackKey(false, nullptr, true));
    // The forced key fires the box's default widget, so the answer arrives exactly like a click on
    // the no button.
    EXPECT_EQ(answers.calls, std::vector<std::string>{"no:14:NoWidget"});
    popups.Update(0.0f);
    EXPECT_FALSE(box->IsShown());
}

TEST_F(PopupManagerTest, ANoticeShowsOnceAndTakesTheNewestTextAndCallback)
{
    PopupTestAnswers first;
    first.tag = "first-";
    PopupTestAnswers second;
    second.tag = "second-";
    UIPopup* notice = popups.StartPrompt(u"Heading", u"Message", u"OK", first.OkCallback(), true, false, false);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetWidget("namebox")->GetText(), "Heading");
    EXPECT_EQ(notice->GetWidget("messagebox")->GetText(), "Message");
    EXPECT_EQ(notice->GetWidget("btn_ok_txt")->GetText(), "OK");
    EXPECT_EQ(notice->GetWidget("btn_ok")->GetText(), "");
    // The notice has one answer, so its button is the default for a forced back key.
    EXPECT_EQ(notice->GetDefaultWidget(), notice->GetWidget("btn_ok"));
    popups.Update(0.0f);

    // The narrow form works on the same panel: it returns the open notice and swaps its texts and
    // callback.
    EXPECT_EQ(popups.StartPromptNarrow("Again", "Second", "Fine", second.OkCallback(), true, false, false), notice);
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
    EXPECT_EQ(notice->GetWidget("messagebox")->GetText(), "Second");
    notice->GetWidget("close_btn")->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(first.calls.empty());
    // The close button gives the same ok answer as the button itself, and it goes to the newest
    // callback alone.
    EXPECT_EQ(second.calls, std::vector<std::string>{"second-ok:14:close_btn"});
    popups.Update(0.0f);
    EXPECT_FALSE(notice->IsShown());

    // The popup and the loaded panel both have to go, or the call below would find them and never
    // look for the file.
    popups.ResetForTests();
    manager.ResetForTests();
    ScopedLogCapture log;
    testsupport::TempDir empty;
    // An empty data folder makes the prompt panel impossible to find.
    vfs::VFS::GetInstance().SetDataRoot(empty.Path());
    EXPECT_EQ(popups.StartPromptNarrow("h", "t", "ok", {}, true, false, false), nullptr);
    EXPECT_TRUE(log.Contains("No valid prompt box created!"));
}

} // namespace

// ---- With the game-flow manager -------------------------------------------------------------

namespace {

// Runs the popups inside the real game flow, where the flow itself and not a fixture's query says
// whether a state change is running. It therefore prepares its own data folder.
class PopupFlowTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        // The file system is reset before the new root is set, so that nothing from an earlier
        // test is left in it.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(data.Path());
        std::filesystem::create_directories(data.File("ui"));
        testsupport::WriteText(data.File("ui/options.ui"), kPopupTestOptions);
    }
    void TearDown() override
    {
        // The game flow goes down first, while the file system still points at this test's folder.
        GameflowEnv::TearDown();
        vfs::VFS::ResetForTests();
    }

    testsupport::TempDir data;
    UIPopupManager& popups = UIPopupManager::Instance();
};

TEST_F(PopupFlowTest, PopupsWaitWhileTheGameFlowChangesState)
{
    SkipFocusPause();
    AddRecordingState("menu");
    // The jump makes "menu" the current state, so that the timed transition after it really takes
    // time.
    Flow().JumpToState("menu");
    Flow().TransitionToState("menu", 0.25f);
    ASSERT_TRUE(Flow().IsChangingState());
    EXPECT_EQ(popups.ShowPopup("options", 0, 0, true, false), nullptr);
    EXPECT_FALSE(popups.IsShowPending("options"));

    // Four frames of 0.125 s allow twice the 0.25 s asked for. The limit keeps the test from
    // looping for ever if the change never ends.
    for (int i = 0; i < 4 && Flow().IsChangingState(); ++i) StepFrame(0.125f);
    ASSERT_FALSE(Flow().IsChangingState());
    // The earlier request was refused, not stored, so it has to be made again.
    UIPopup* popup = popups.ShowPopup("options", 0, 0, true, false);
    ASSERT_NE(popup, nullptr);
    StepFrame(0.125f);  // the manager's frame carries the request out
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupFlowTest, AnUnknownWidgetGetsNoTransition)
{
    UIPopup* popup = popups.GetPopup("options", false, true);
    ASSERT_NE(popup, nullptr);
    testsupport::ScopedLogCapture log;
    popup->SetupTransition("nothing", "menu", "", {});
    EXPECT_TRUE(log.Contains("No ui Widget nothing exists in the pupup Options"));
    // The widget is looked up before anything is bound, so no half-made binding remains.
    EXPECT_TRUE(Flow().GetTransitionManager().GetBindings().empty());
}

TEST_F(PopupFlowTest, ABoundWidgetClosesItsPopupAndChangesState)
{
    AddRecordingState("menu");
    UIPopup* popup = popups.ShowPopup("options", 0, 0, true, false);
    ASSERT_NE(popup, nullptr);
    popups.Update(0.0f);
    ASSERT_TRUE(popup->IsShown());
    // Ties a click on "first" to the state "menu" through the flow's transition manager.
    popup->SetupTransition("first", "menu", "", {});
    ASSERT_EQ(Flow().GetTransitionManager().GetBindings().size(), 1u);

    EXPECT_TRUE(popup->GetWidget("first")->FireEvent(UIWidget::EVENT_LMB_RELEASE));
    // The popup is closed during the click itself, with no frame in between.
    EXPECT_FALSE(popup->IsShown());
    ASSERT_NE(Flow().GetCurrentState(), nullptr);  // no state before: the switch is at once
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "menu");

    // The binding outlives the popup without reaching it.
    popups.Clear();
    // Clear has deleted the popup, so the local pointer is dead too; the widget is taken from the
    // binding, which is still there.
    Flow().GetTransitionManager().OnWidgetActivated(Flow().GetTransitionManager().GetBindings()[0]->widget, 0);
}

} // namespace

// ---- Options a game may turn on -------------------------------------------------------------

namespace {

TEST_F(PopupManagerTest, TheSharedBackgroundFadesInBelowTheTopPopupAndOutAfterTheLast)
{
    Write("ui/dim.ui", "Panel = { Name = \"Dim\" }");
    UIWidget* dim = manager.AddPanel("ui/dim.ui");
    ASSERT_NE(dim, nullptr);
    // Hidden by hand, so that becoming visible below can be put down to the popup.
    dim->SetVisible(false);
    popups.SetBackground(dim);
    // The alpha of 0.5 is what the fade has to end on.
    popups.SetBackgroundColor(math::Vec4(0.0f, 0.0f, 0.0f, 0.5f));

    UIPopup* options = popups.ShowPopup("options", 0, 0, false, false);
    popups.Update(0.0f);
    ASSERT_TRUE(dim->IsVisible());
    // One step and no more: the show must not queue the fade twice.
    ASSERT_EQ(dim->GetMovers().size(), 1u);
    auto* fadeIn = dynamic_cast<UIXFade*>(dim->GetMovers().front());
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_FLOAT_EQ(fadeIn->GetStartColor().w, 0.0f);
    EXPECT_FLOAT_EQ(fadeIn->GetEndColor().w, 0.5f);
    // Neighbouring indices mean that the background lies directly under the popup with no panel in
    // between.
    EXPECT_EQ(manager.GetPanelIndex(dim) + 1, manager.GetPanelIndex(options->GetPanel()));

    // A second popup takes the background up with it; one without background leaves it.
    UIPopup* other = Open("other");
    EXPECT_EQ(manager.GetPanelIndex(dim) + 1, manager.GetPanelIndex(other->GetPanel()));
    UIPopupManager::PopupRegistration plain;
    plain.name = "third";
    plain.flags = UIPopupManager::REG_NO_BACKGROUND;
    popups.AddPopup(&plain);
    UIPopup* third = Open("third");
    EXPECT_EQ(manager.GetPanelIndex(dim) + 1, manager.GetPanelIndex(other->GetPanel()));
    // The popup without a background still goes on top, which leaves "other" and the background
    // below it untouched.
    EXPECT_GT(manager.GetPanelIndex(third->GetPanel()), manager.GetPanelIndex(other->GetPanel()));

    // With a background, a close button goes through the request queue.
    options->GetWidget("closebutton")->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(popups.IsHidePending("Options"));
    // Still open until the next Update, unlike the case without a background, where the same
    // button closes at once.
    EXPECT_TRUE(options->IsShown());

    popups.CloseAll(true, 0, 0);
    EXPECT_EQ(popups.CountOpenPopups(false, nullptr), 0);
    popups.Update(0.0f);
    // The Update before lets the manager see that no popup is left. The fade on the background is
    // then advanced by the test, here by one second.
    for (int i = 0; i < 10; ++i) dim->Update(0.1f);
    EXPECT_FALSE(dim->IsVisible());

    // Hidden outright with the option set.
    Open("other");
    // Makes sure that the background is back, so the option set next has something to hide.
    ASSERT_TRUE(dim->IsVisible());
    popups.HideBackground = true;
    popups.Update(0.0f);
    // "other" is still open, so it is the option that hides the background and not the lack of
    // popups.
    EXPECT_FALSE(dim->IsVisible());

    // A deleted background is forgotten.
    manager.RemovePanel(dim, true);
    popups.HideBackground = false;
    Open("options");
    // "other" and "options" are both open, and showing the second went through without the deleted
    // panel.
    EXPECT_EQ(popups.CountOpenPopups(false, nullptr), 2);
}

TEST_F(PopupManagerTest, PriorityQueueingHoldsOrDropsOutrankedShows)
{
    UIPopupManager::PriorityQueueing = true;
    // Sets both bits, since the priority and the mode are ignored without them.
    auto registerPopup = [this](const char* name, int32_t priority, int32_t mode) {
        UIPopupManager::PopupRegistration reg;
        reg.name = name;
        reg.priority = priority;
        reg.outrankedMode = mode;
        reg.flags = UIPopupManager::REG_PRIORITY | UIPopupManager::REG_OUTRANKED_MODE;
        return popups.AddPopup(&reg);
    };
    // "options" has the highest priority and stays open. Of the others, mode 0 waits, mode 1 gives
    // up and mode 2 is shown although its priority of 0 is the lowest.
    registerPopup("options", 2, 0);
    UIPopup* other = registerPopup("other", 1, 0);
    UIPopup* third = registerPopup("third", 1, 1);
    UIPopup* ask = registerPopup("ask", 0, 2);
    Open("options");

    PopupTestEvents events;
    events.Listen(popups);
    popups.ShowPopup("other", 0, 0, true, false);
    popups.ShowPopup("third", 0, 0, true, false);
    popups.ShowPopup("ask", 0, 0, true, false);
    events.seen.clear();
    popups.Update(0.0f);
    EXPECT_FALSE(other->IsShown());
    EXPECT_TRUE(popups.IsShowPending("other"));  // kept for a later frame
    EXPECT_FALSE(third->IsShown());
    EXPECT_FALSE(popups.IsShowPending("third"));  // dropped, reported hidden
    EXPECT_TRUE(ask->IsShown());                  // never outranked
    // The dropped popup is reported as hidden though it was never shown, so a listener waiting for
    // it learns the outcome. The waiting one reports nothing yet.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"1:Third", "0:Ask"}));

    popups.HidePopup("options", 0, 0, true);
    popups.Update(0.0f);
    EXPECT_TRUE(popups.IsShowPending("other"));  // the hide runs after the shows
    // "options" is closed by now, so nothing outranks the waiting show any more.
    popups.Update(0.0f);
    EXPECT_TRUE(other->IsShown());
}

// An animation object that ends after a number of updates.
class PopupTestAnimation : public gameflow::UIPopupAnimation {
public:
    // The flag belongs to the base class and says whether the panel is to be visible once the
    // animation ends.
    explicit PopupTestAnimation(bool visible) { visibleAtEnd = visible; }
    void Update(float, UIPopup*) override { ++updates; }
    void Draw(UIPopup*) override { ++draws; }
    // Counts updates and not seconds, so the tests can pass zero time.
    bool IsFinished() override { return updates >= 2; }
    // Static because the popup drops its animation when it ends, and the count has to be readable
    // without an object.
    static int draws;
    int updates = 0;
};
int PopupTestAnimation::draws = 0;

// Each call hands over a new object and keeps no pointer to it; the receiver is responsible for
// it.
gameflow::UIPopupAnimation* PopupTestShowAnimation(UIPopup*) { return new PopupTestAnimation(true); }
gameflow::UIPopupAnimation* PopupTestHideAnimation(UIPopup*) { return new PopupTestAnimation(false); }
// The number given to SetShowHook decides the answer: 1 means that the hook takes over, 0 that the
// popup carries on as usual.
bool PopupTestHook(UIPopup*, uint32_t user) { return user != 0; }

TEST_F(PopupManagerTest, AnimationObjectsFromTheFactoriesRunUntilTheyEnd)
{
    StartApplication();
    popups.SetAnimationFactories(&PopupTestShowAnimation, &PopupTestHideAnimation);
    // The count is shared by the whole program, so it may hold draws from before.
    PopupTestAnimation::draws = 0;
    PopupTestEvents events;
    events.Listen(popups);

    UIPopup* popup = popups.ShowPopup("options", 0, 0, false, false);
    popups.Update(0.0f);  // shown, one animation update
    ASSERT_NE(popup->GetAnimation(), nullptr);
    EXPECT_TRUE(popup->IsBusy());
    popups.DrawAnimations();
    EXPECT_EQ(PopupTestAnimation::draws, 1);
    popups.Update(0.0f);
    // The second update reaches the limit of two, and the popup lets go of the object.
    EXPECT_EQ(popup->GetAnimation(), nullptr);
    // The show animation was made with visibleAtEnd set, so the panel remains.
    EXPECT_TRUE(popup->GetPanel()->IsVisible());

    popups.HidePopup("options", 0, 0, false);
    popups.Update(0.0f);
    EXPECT_TRUE(popup->IsShown());  // the animation object runs
    popups.Update(0.0f);
    // The hide animation also takes two updates, and its flag is false, so the popup closes when
    // it ends.
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(events.seen, (std::vector<std::string>{"2:Options", "0:Options", "3:Options", "1:Options",
                                                     "1:Options"}));

    // A hook that takes over keeps the panel where it is when no animation starts.
    popups.SetAnimationFactories(nullptr, nullptr);
    // Neither the place in the file nor the origin, so the checks below can tell who decided the
    // position.
    popup->GetPanel()->SetPosition(math::Vec2(0.4f, 0.4f));
    popup->SetShowHook(&PopupTestHook, 1);
    popups.ShowPopup("options", 0, 0, false, false);
    popups.Update(0.0f);
    EXPECT_TRUE(popup->IsShown());
    // The hook took over, so the panel was not put at the origin.
    EXPECT_FLOAT_EQ(popup->GetPanel()->GetScreenPosition().x, 0.4f);
    popups.CloseAll(false, 0, 0);
    popup->SetShowHook(&PopupTestHook, 0);
    popups.ShowPopup("options", 0, 0, false, false);
    popups.Update(0.0f);
    // This time the hook declined, and the usual placement moved the panel from 0.4 to 0.
    EXPECT_FLOAT_EQ(popup->GetPanel()->GetScreenPosition().x, 0.0f);
}

TEST_F(PopupManagerTest, ModalPopupsChooseTheirInputBlockerOnce)
{
    // The three panels mark their blocker in different ways: by the tag "background", by the
    // panel's name with "_bg", and by the name with "bg".
    Write("ui/tagged.ui",
          "Panel = { Name = \"Tagged\", Children = { { Name = \"a\", Tags = \"background\" }, { Name = \"b\" } } }");
    Write("ui/named.ui", "Panel = { Name = \"Named\", Children = { { Name = \"x\" }, { Name = \"Named_bg\" } } }");
    Write("ui/single.ui", "Panel = { Name = \"Single\", Children = { { Name = \"Singlebg\" } } }");
    Write("ui/dim.ui", "Panel = { Name = \"Dim\", Visible = 0 }");

    // Without the option the panel itself blocks.
    UIPopup* plain = Open("tagged");
    // This popup is used again below with the option on, so the panel must also give the blocking
    // up again.
    EXPECT_TRUE(plain->GetPanel()->GetBlockAll());
    popups.CloseAll(false, 0, 0);

    popups.ModalPopups = true;
    popups.SetBackground(manager.AddPanel("ui/dim.ui"));
    struct Case {
        const char* popup;
        const char* blocker;
    };
    // "tagged" has been opened before, while the other two are loaded here for the first time.
    const Case cases[] = {{"tagged", "a"}, {"named", "Named_bg"}, {"single", "Singlebg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        UIPopup* popup = Open(c.popup);
        ASSERT_NE(popup, nullptr);
        // The blocking moves from the panel to the chosen child, so exactly one of the two holds
        // it.
        EXPECT_FALSE(popup->GetPanel()->GetBlockAll());
        EXPECT_TRUE(popup->GetWidget(c.blocker)->GetBlockAll());
        EXPECT_FALSE(popup->BlockInput);
    }
}

} // namespace
