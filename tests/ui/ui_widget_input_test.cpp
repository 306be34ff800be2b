// Widget input: hit tests, clicks as press plus release, pass-through, blocking steps, events
// reaching delegates or the console, sounds, keyboard navigation, Enter in edit boxes, dragging,
// and widgets deleted by their own events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_mover.h"
#include "widget_env.h"

namespace {

using ui::UIWidget;

class BlockingStep : public ui::UIMover {
public:
    explicit BlockingStep(UIWidget* widget, bool blocks) : ui::UIMover(widget, 0.0f, 1.0f, true), blocks_(blocks) {}
    void Update(float) override {}
    bool BlocksInput() const override { return blocks_; }

private:
    bool blocks_;
};

// Event sink shared by delegates and notification listeners. Record is static because SetEvent
// takes a plain function plus an object pointer, so the object bound with it must be a Counter
// that is still alive when the event fires.
struct Counter {
    std::vector<int32_t> events;
    static void Record(void* object, int32_t event, UIWidget*) { static_cast<Counter*>(object)->events.push_back(event); }
};

// Supplies the picture and pixel helpers on top of the shared environment, whose console_ and
// sounds_ record what ran and what played. Tests that loop over rows clear those records
// themselves, because they last for the whole test.
class WidgetInputTest : public widgetenv::WidgetEnv {
protected:
    // A picture whose top-left 16 x 16 texels are transparent.
    void GiveCornerMaskImage(UIWidget& widget, const std::string& name)
    {
        SpriteTestGraphics::Picture picture;
        picture.textureWidth = 64;
        picture.textureHeight = 64;
        // Starts fully opaque. The loop below then clears only the alpha byte of the corner and
        // leaves the colour white, so a hit test can tell the two areas apart by alpha alone.
        picture.argb.assign(64 * 64, 0xFFFFFFFFu);
        for (int y = 0; y < 16; ++y) {
            // Texels are stored row by row, 64 to a row: (1, 1) is index 65 and becomes
            // transparent, while (60, 2) is index 188 and stays opaque.
            for (int x = 0; x < 16; ++x) picture.argb[static_cast<size_t>(y * 64 + x)] = 0x00FFFFFFu;
        }
        // The pixels are registered under the name before the widget is given that name, so they
        // are there when the image is looked up and its hit mask is wanted.
        graphics_->pictures[name] = picture;
        widget.SetStateImage(0, name);
    }
    // Pixel (x, y) of the screen in screen units.
    static math::Vec2 Pixel(float x, float y) { return {x / 1024.0f, y / 512.0f}; }
};

// Each row gives one button a different mix of commands and sound, then checks the records after
// the press and again after the release, so that an effect in the wrong half of the click shows
// up.
TEST_F(WidgetInputTest, ClickIsPressThenReleaseAndTheClickSoundPlaysAtTheRelease)
{
    struct Case {
        const char* clickCommand;
        const char* releaseCommand;
        const char* clickSound;
        std::vector<std::string> afterPress;
        std::vector<std::string> afterRelease;
        std::vector<std::string> sounds;
    };
    // The first row has no sound of its own and falls back to "button_press" because its release
    // is handled. The second has no release command and stays silent. In the third, "ding"
    // replaces the default sound.
    const Case cases[] = {
        {"", "Released()", "", {}, {"Released()"}, {"button_press"}},
        {"Clicked()", "", "", {"Clicked()"}, {"Clicked()"}, {}},
        {"Clicked()", "Released()", "ding", {"Clicked()"}, {"Clicked()", "Released()"}, {"ding"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickCommand + std::string("/") + c.releaseCommand);
        console_.commands.clear();
        sounds_.played.clear();
        auto button = MakeWidget("button", {0.25f, 0.25f}, {0.25f, 0.125f});
        button->SetEventString(UIWidget::EVENT_LMB_CLICK, c.clickCommand);
        button->SetEventString(UIWidget::EVENT_LMB_RELEASE, c.releaseCommand);
        button->SetClickSound(c.clickSound);
        const math::Vec2 inside{0.3f, 0.3f};
        // The press is answered only when a click command exists. The first row answers false
        // here, yet its release still runs "Released()", so the widget counts as pressed whatever
        // the answer was.
        EXPECT_EQ(button->OnMousePress(inside, 0), std::string(c.clickCommand).size() > 0);
        EXPECT_EQ(console_.commands, c.afterPress);
        EXPECT_TRUE(sounds_.played.empty());
        button->OnMouseUp(inside, 0);
        EXPECT_EQ(console_.commands, c.afterRelease);
        EXPECT_EQ(sounds_.played, c.sounds);
        EXPECT_EQ(Manager().GetFocusWidget(), button.get());
        // The button dies at the end of this row. Dropping the focus keeps the manager from
        // carrying it into the next row, where the focus check has to prove that row's own click.
        Manager().SetFocusWidget(nullptr);
    }
}

// The panel fills the screen from the origin, so child positions are also screen positions:
// "button" covers 0.25..0.5 by 0.25..0.375 and "other" covers 0.6..0.8 both ways. Input goes
// through the panel, as the rule concerns which child receives the release.
TEST_F(WidgetInputTest, ReleaseCountsOnlyOverTheWidgetThatWasPressed)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* button = AddChild(*panel, "button", {0.25f, 0.25f}, {0.25f, 0.125f});
    UIWidget* other = AddChild(*panel, "other", {0.6f, 0.6f}, {0.2f, 0.2f});
    button->SetEventString(UIWidget::EVENT_LMB_CLICK, "Clicked()");
    button->SetEventString(UIWidget::EVENT_LMB_RELEASE, "Released()");
    other->SetEventString(UIWidget::EVENT_LMB_RELEASE, "OtherReleased()");
    const math::Vec2 inside{0.3f, 0.3f};
    const math::Vec2 away{0.7f, 0.7f};

    // Pressed, moved off, released elsewhere: the click only.
    panel->OnMousePress(inside, 0);
    panel->OnMouseMove(inside, away);
    EXPECT_EQ(button->GetMouseState(), 0);
    // The point lies over "other", which has a release command of its own. It stays quiet because
    // it was never pressed, and "button" stays quiet because the pointer is no longer over it.
    panel->OnMouseUp(away, 0);
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"Clicked()"}));

    // Pressed, off, back on, released: click and release.
    console_.commands.clear();
    panel->OnMousePress(inside, 0);
    panel->OnMouseMove(inside, away);
    panel->OnMouseMove(away, inside);
    // Coming back sets the hover state again. Leaving did not cancel the press, which is why the
    // release below still counts.
    EXPECT_EQ(button->GetMouseState(), 1);
    EXPECT_TRUE(panel->OnMouseUp(inside, 0));
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"Clicked()", "Released()"}));
}

TEST_F(WidgetInputTest, ClickThruRunsItsHandlerAndLetsThePressGoOn)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* below = AddChild(*panel, "below", {0.2f, 0.2f}, {0.4f, 0.4f});
    // Has the same rectangle as "below" but is added later, and the later child is offered the
    // press first. That order is what the expected command lists rely on.
    UIWidget* above = AddChild(*panel, "above", {0.2f, 0.2f}, {0.4f, 0.4f});
    below->SetEventString(UIWidget::EVENT_LMB_CLICK, "Below()");
    above->SetEventString(UIWidget::EVENT_LMB_CLICK, "Above()");

    struct Case {
        bool clickThru;
        bool blockAll;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {false, false, {"Above()"}},
        {true, false, {"Above()", "Below()"}},
        {true, true, {"Above()"}},  // BlockAll still ends the walk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clickThru << c.blockAll);
        console_.commands.clear();
        above->SetClickThru(c.clickThru);
        above->SetBlockAll(c.blockAll);
        // The answer is true in all three rows, because "Above()" is handled even when the press
        // travels on. Only the command list shows whether the walk reached "below".
        EXPECT_TRUE(panel->OnMousePress({0.3f, 0.3f}, 0));
        EXPECT_EQ(console_.commands, c.commands);
        // IsClickable follows the same rule as the walk: a widget that lets presses through is not
        // clickable, unless BlockAll makes it stop them anyway.
        EXPECT_EQ(above->IsClickable(), c.blockAll || !c.clickThru);
    }
}

// Two widgets share one rectangle, pixels 256..320 by 128..192. One has a mask and the other asks
// for a mask that cannot be built, so each point shows both the mask's effect and the fallback to
// the plain rectangle.
TEST_F(WidgetInputTest, UseMaskMissesTransparentCornersOnly)
{
    // 64 x 64 texels on a 1024 x 512 screen: the widget is exactly the picture's size.
    auto masked = MakeWidget("masked", Pixel(256, 128), Pixel(64, 64));
    GiveCornerMaskImage(*masked, "corner.png");
    masked->SetUseMask(true);
    ASSERT_NE(masked->GetSprite(0).GetHitMask(), nullptr);
    masked->Render(false);  // the mask test uses the picture where it was last drawn

    auto plain = MakeWidget("plain", Pixel(256, 128), Pixel(64, 64));
    GiveImage(*plain, 0, "nomask.png");  // no pixels: no mask can be built
    plain->SetUseMask(true);
    ASSERT_EQ(plain->GetSprite(0).GetHitMask(), nullptr);

    struct Case {
        float x, y;
        bool maskedHit;
    };
    // With the picture drawn at its own size, screen pixels map one to one to texels: (257, 129)
    // is texel (1, 1) and misses, (316, 130) is texel (60, 2) and hits, (257, 168) is texel (1,
    // 40) and hits.
    const Case cases[] = {
        {256 + 1, 128 + 1, false},   // transparent corner
        {256 + 32, 128 + 32, true},  // middle
        {256 + 60, 128 + 2, true},   // top right is opaque
        {256 + 1, 128 + 40, true},   // below the corner
        {250, 130, false},           // outside the rectangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const math::Vec2 point = Pixel(c.x, c.y);
        EXPECT_EQ(masked->HitTest(point), c.maskedHit);
        // Without a mask the whole rectangle counts. Comparing x with 256 is enough here because
        // the only point outside the rectangle is the one at x = 250; a new row outside on another
        // side would need a fuller check.
        EXPECT_EQ(plain->HitTest(point), c.x >= 256);
    }
}

// The cache rectangle is given in fractions of the widget. The widget spans x 0.25..0.5, so a left
// edge of 0.5 lands on screen at 0.25 + 0.5 * 0.25 = 0.375.
TEST_F(WidgetInputTest, CacheRectangleLimitsTheHitArea)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    struct Case {
        bool fromCache;
        math::Vec2 a, b;
        float x;
        bool hit;
    };
    // The value 0.375 is exact in binary, so the row on the edge tests an inclusive comparison and
    // not rounding. The last row uses the same point with a rectangle of no width, where the
    // inclusive edge must not turn into a hit.
    const Case cases[] = {
        {false, {0.5f, 0.0f}, {1.0f, 1.0f}, 0.3f, true},    // cache off: the whole rectangle
        {true, {0.5f, 0.0f}, {1.0f, 1.0f}, 0.3f, false},    // left half
        {true, {0.5f, 0.0f}, {1.0f, 1.0f}, 0.375f, true},   // the edge counts
        {true, {0.5f, 0.0f}, {1.0f, 1.0f}, 0.45f, true},
        {true, {0.5f, 0.0f}, {0.5f, 1.0f}, 0.375f, false},  // empty rectangle: not drawn, not hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromCache << " x " << c.x);
        widget->SetDrawFromCache(c.fromCache);
        widget->SetCacheRect(c.a, c.b);
        EXPECT_EQ(widget->HitTest({c.x, 0.3f}), c.hit);
    }
}

// While a step blocks input, no event fires, and the answer to a press depends on BlockAll alone:
// with it the press is swallowed, without it the press is left for others.
TEST_F(WidgetInputTest, BlockingStepsSwallowPressesAndReleases)
{
    struct Case {
        bool blockAll;
        bool blocks;
        bool pressAnswer;
        bool fired;
    };
    const Case cases[] = {
        {true, true, true, false},
        {false, true, false, false},
        {false, false, true, true},  // a step that does not block changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockAll << c.blocks);
        console_.commands.clear();
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        widget->SetBlockAll(c.blockAll);
        widget->SetEventString(UIWidget::EVENT_LMB_CLICK, "Clicked()");
        widget->SetEventString(UIWidget::EVENT_LMB_RELEASE, "Released()");
        widget->AddMover(new BlockingStep(widget.get(), c.blocks));
        // Press and release are both sent before the console is checked, so a blocked row must
        // keep back "Clicked()" as well as "Released()".
        EXPECT_EQ(widget->OnMousePress({0.3f, 0.3f}, 0), c.pressAnswer);
        widget->OnMouseUp({0.3f, 0.3f}, 0);
        EXPECT_EQ(!console_.commands.empty(), c.fired);
        // Away from the widget nothing is taken, BlockAll or not.
        EXPECT_FALSE(widget->OnMousePress({0.9f, 0.9f}, 0));
    }
}

// Covers the choice FireEvent makes: a bound delegate gets the event and the text is not run;
// without a delegate, non-empty text goes to the console; with neither, the event is unhandled.
TEST_F(WidgetInputTest, EventsReachTheDelegateOrElseTheConsole)
{
    struct Case {
        int32_t event;
        bool bindDelegate;
        const char* text;
        bool handled;
        bool runsText;
    };
    // Enter, the left and right arrows and Tab ignore their text and leave the console alone, yet
    // a delegate bound to Tab is still called. The last two rows lie just outside the valid range
    // on either side and must come back unhandled.
    const Case cases[] = {
        {UIWidget::EVENT_LMB_CLICK, false, "A()", true, true},
        {UIWidget::EVENT_LMB_CLICK, true, "A()", true, false},
        {UIWidget::EVENT_LMB_CLICK, false, "", false, false},
        {UIWidget::EVENT_LAYOUT_MOVED, false, "Moved()", true, true},
        {UIWidget::EVENT_TEXT_ENTER, false, "Never()", false, false},
        {UIWidget::EVENT_LEFT_KEY, false, "Never()", false, false},
        {UIWidget::EVENT_RIGHT_KEY, false, "Never()", false, false},
        {UIWidget::EVENT_TAB_KEY, false, "Never()", false, false},
        {UIWidget::EVENT_TAB_KEY, true, "Never()", true, false},
        {-1, false, "", false, false},
        {UIWidget::EVENT_COUNT, false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        console_.commands.clear();
        Counter delegate;
        Counter notified;
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        // Only the FireEvent call below is tested with an index out of range. Setting text,
        // binding and looking up listeners are kept to valid events.
        if (c.event >= 0 && c.event < UIWidget::EVENT_COUNT) {
            widget->SetEventString(c.event, c.text);
            if (c.bindDelegate) widget->SetEvent(c.event, &delegate, &Counter::Record);
            // The listener comes back as a void pointer, so the lambda needs no capture. It
            // records a plain 0, because only the number of notifications matters.
            Manager().GetEventNotify(c.event)->AddListener(&notified, [](UIWidget*, void* listener, uint32_t) {
                static_cast<Counter*>(listener)->events.push_back(0);
            });
        }
        EXPECT_EQ(widget->FireEvent(c.event), c.handled);
        EXPECT_EQ(console_.commands.size(), c.runsText ? 1u : 0u);
        EXPECT_EQ(delegate.events.size(), c.bindDelegate ? 1u : 0u);
        // Listeners hear of the event only when a delegate took it. A row that runs console text
        // notifies nobody, although FireEvent answers true there too.
        EXPECT_EQ(notified.events.size(), c.bindDelegate ? 1u : 0u);
        // The manager outlives this row while "notified" does not. Left registered, the listener
        // would be a dangling pointer the next time a row fires the same event.
        if (c.event >= 0 && c.event < UIWidget::EVENT_COUNT) Manager().GetEventNotify(c.event)->RemoveListener(&notified);
    }
}

// The new state depends on where the pointer is now and on the state before, not only on crossing
// the edge. That is why two rows keep both points on the same side and still expect an enter or a
// leave.
TEST_F(WidgetInputTest, MovesSetTheMouseStateAndThePendingMarks)
{
    struct Case {
        math::Vec2 from, to;
        int32_t stateBefore;
        int32_t stateAfter;
        bool enter;
        bool leave;
    };
    const math::Vec2 in{0.3f, 0.3f};
    const math::Vec2 out{0.9f, 0.9f};
    const Case cases[] = {
        {out, in, 0, 1, true, false},
        {in, out, 1, 0, false, true},
        {in, in, 2, 2, false, false},   // a pressed widget keeps its click state
        {in, in, 0, 1, true, false},    // state 0 under the pointer: entered
        {out, out, 1, 0, false, true},  // state 1 away from the pointer: left
        {out, out, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stateBefore << " -> " << c.stateAfter);
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        // Puts the widget into the row's starting state directly, including combinations that
        // moves alone would not produce, such as state 0 with the pointer already inside.
        widget->SetMouseStateRaw(c.stateBefore);
        widget->OnMouseMove(c.from, c.to);
        EXPECT_EQ(widget->GetMouseState(), c.stateAfter);
        EXPECT_EQ(widget->IsEnterPending(), c.enter);
        EXPECT_EQ(widget->IsLeavePending(), c.leave);
        // An update clears marks that nobody fired, so an enter or leave must be fired between the
        // move that set it and the next update or it is lost.
        widget->Update(0.0f);
        EXPECT_FALSE(widget->IsEnterPending() || widget->IsLeavePending());
    }
}

// Sound and answer are decided separately. Disabling sounds silences the widget but it still takes
// the hover, while a click-through widget plays its sound and lets the hover go on.
TEST_F(WidgetInputTest, OverSoundPlaysWhenTheEnterIsHandledOrThereIsAnOverImage)
{
    struct Case {
        bool overImage;
        const char* overText;
        const char* overSound;
        bool disabled;
        bool clickThru;
        std::vector<std::string> sounds;
        bool answer;
    };
    // An over image alone is enough for the default "button_over". In the third row there is no
    // image, so the handled "Over()" is what earns the sound, and the widget's own "whoosh"
    // replaces the default.
    const Case cases[] = {
        {false, "", "", false, false, {}, false},
        {true, "", "", false, false, {"button_over"}, true},
        {false, "Over()", "whoosh", false, false, {"whoosh"}, true},
        {true, "", "", true, false, {}, true},
        {true, "", "", false, true, {"button_over"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overImage << c.overText << c.disabled << c.clickThru);
        sounds_.played.clear();
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        if (c.overImage) GiveImage(*widget, 1, "over.png");
        widget->SetEventString(UIWidget::EVENT_MOUSE_OVER, c.overText);
        widget->SetOverSound(c.overSound);
        widget->SetDisableSounds(c.disabled, false);
        widget->SetClickThru(c.clickThru);
        // A move from outside to inside sets the enter mark. FirePendingMouseOver acts on that
        // mark, so the move has to come first.
        widget->OnMouseMove({0.9f, 0.9f}, {0.3f, 0.3f});
        EXPECT_EQ(widget->FirePendingMouseOver(), c.answer);
        EXPECT_EQ(sounds_.played, c.sounds);
        // Once fired, the mark stays until the next move or update: the manager's passes fire it
        // once per move.
    }
}

TEST_F(WidgetInputTest, TabFollowsNextAndLeftFollowsTheBackLink)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* first = AddChild(*panel, "first", {0.1f, 0.1f}, {0.3f, 0.1f});
    UIWidget* second = AddChild(*panel, "second", {0.1f, 0.3f}, {0.3f, 0.1f});
    for (UIWidget* box : {first, second}) {
        box->SetCanEdit(true, false);
        // With localizing off the text stays the literal "hello", so the selection end expected
        // below is simply its five letters.
        box->GetTextField().SetLocalize(false);
        box->SetText("hello");
    }
    // Written in capitals on purpose: the link still finds "second", so names are matched without
    // regard to case.
    first->SetNext("SECOND");
    // Back links are made here from the next links, so SetNext has to come before it. Called the
    // other way round, "second" would have no way back to "first".
    panel->OnLoaded();
    ASSERT_EQ(second->GetBackLink(), "first");

    EXPECT_TRUE(first->FireEvent(UIWidget::EVENT_TAB_KEY));
    EXPECT_EQ(Manager().GetNavigationWidget(), second);
    // Arriving by Tab selects the whole text, with the caret at 0 and the selection end at 5, so
    // typing would replace the old content.
    EXPECT_EQ(second->GetTextField().GetCaretIndex(), 0);
    EXPECT_EQ(second->GetTextField().GetSelectionEnd(), 5);

    EXPECT_TRUE(second->FireEvent(UIWidget::EVENT_LEFT_KEY));
    EXPECT_EQ(Manager().GetNavigationWidget(), first);

    // A link naming nobody takes the key without moving; no link leaves it.
    second->SetNext("nobody");
    EXPECT_TRUE(second->FireEvent(UIWidget::EVENT_RIGHT_KEY));
    EXPECT_EQ(Manager().GetNavigationWidget(), first);
    EXPECT_FALSE(first->FireEvent(UIWidget::EVENT_LEFT_KEY));
}

// FindNextTarget looks for a widget that has a next link; which widget the link names does not
// matter, and "first" even links to itself. Widgets are then hidden, switched off or linked one by
// one, and each step builds on the one before.
TEST_F(WidgetInputTest, NextTargetSearchWalksChildrenFromTheLast)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* first = AddChild(*panel, "first", {0.1f, 0.1f}, {0.3f, 0.1f});
    UIWidget* box = AddChild(*panel, "box", {0.1f, 0.3f}, {0.5f, 0.5f});
    UIWidget* inner = AddChild(*box, "inner", {0.1f, 0.3f}, {0.3f, 0.1f});
    UIWidget* last = AddChild(*panel, "last", {0.1f, 0.9f}, {0.3f, 0.1f});
    for (UIWidget* linked : {first, inner, last}) linked->SetNext("first");

    // The last child first; a child's own subtree, from its last, before the children above it.
    EXPECT_EQ(panel->FindNextTarget(), last);
    last->SetVisible(false);
    // "last" is hidden and so passed over. "box" has no link of its own yet, so the search goes
    // into it and finds "inner".
    EXPECT_EQ(panel->FindNextTarget(), inner);
    // Switching off "box" takes its whole subtree out of the search, although "inner" itself is
    // still active and linked.
    box->SetActive(false);
    EXPECT_EQ(panel->FindNextTarget(), first);
    // A linked widget is its own target before its children.
    box->SetActive(true);
    box->SetNext("first");
    EXPECT_EQ(panel->FindNextTarget(), box);
}

TEST_F(WidgetInputTest, EnterActsAsAReleaseOnlyInAnEditBoxThatWasClicked)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* clicked = AddChild(*panel, "clicked", {0.1f, 0.1f}, {0.3f, 0.1f});
    UIWidget* tabbed = AddChild(*panel, "tabbed", {0.1f, 0.3f}, {0.3f, 0.1f});
    clicked->SetCanEdit(true, false);
    tabbed->SetCanEdit(true, false);
    clicked->SetEventString(UIWidget::EVENT_LMB_RELEASE, "ClickedEnter()");
    tabbed->SetEventString(UIWidget::EVENT_LMB_RELEASE, "TabbedEnter()");
    clicked->SetNext("tabbed");
    // Makes sure that "tabbed" starts without a recorded press, or the later check that Enter is
    // refused there would prove nothing.
    ASSERT_FALSE(Manager().WasPressed(tabbed, 0));

    // Pressed but not released: the point is inside "clicked" (0.1..0.4 by 0.1..0.2), and the
    // recorded press is what lets Enter run the release command.
    panel->OnMousePress({0.2f, 0.15f}, 0);
    EXPECT_TRUE(clicked->FireEvent(UIWidget::EVENT_TEXT_ENTER));
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"ClickedEnter()"}));

    console_.commands.clear();
    EXPECT_TRUE(clicked->FireEvent(UIWidget::EVENT_TAB_KEY));
    // Tab moved the navigation here without any press on this box, so Enter finds none recorded
    // and its release command does not run.
    EXPECT_FALSE(tabbed->FireEvent(UIWidget::EVENT_TEXT_ENTER));
    EXPECT_TRUE(console_.commands.empty());
}

// The panel is offset by 0.1, so screen and relative positions differ and a mix-up between them
// would show.
TEST_F(WidgetInputTest, DraggedWidgetIsHeldATenthOfItsSizeInFromItsCorner)
{
    auto panel = MakeWidget("panel", {0.1f, 0.1f}, {0.8f, 0.8f});
    UIWidget* handle = AddChild(*panel, "handle", {0.3f, 0.35f}, {0.2f, 0.1f});
    UIWidget* fixed = AddChild(*panel, "fixed", {0.0f, 0.0f}, {0.1f, 0.1f});
    handle->SetCanDrag(true);

    // Starts over the handle (screen 0.4..0.6 x 0.45..0.55).
    EXPECT_TRUE(panel->OnDrag({0.45f, 0.5f}, {0.5f, 0.5f}));
    const math::Vec2 relative = handle->GetRelativeScreenPos();
    EXPECT_NEAR(relative.x, 0.38f, 1e-5f);
    EXPECT_NEAR(relative.y, 0.39f, 1e-5f);
    EXPECT_EQ(Manager().GetDragWidget(), handle);
    EXPECT_EQ(Manager().GetFocusWidget(), handle);

    // Once dragging, it follows even when the previous point has left it.
    EXPECT_TRUE(panel->OnDrag({0.95f, 0.95f}, {0.3f, 0.3f}));
    EXPECT_NEAR(handle->GetRelativeScreenPos().x, 0.18f, 1e-5f);

    // A widget without CanDrag stays.
    Manager().BeginDrag(nullptr);
    const math::Vec2 before = fixed->GetScreenPosition();
    // Starts inside "fixed", which covers 0.1..0.2 on screen, so the missing CanDrag is the only
    // reason for it to stay.
    panel->OnDrag({0.15f, 0.15f}, {0.5f, 0.5f});
    EXPECT_EQ(fixed->GetScreenPosition().x, before.x);
}

// A handler may delete the widget whose event is running, or the panel above it, while the press
// is still walking the tree. Both ways of running a handler, delegate and console command, are
// tried with both victims.
TEST_F(WidgetInputTest, WidgetDeletedByItsOwnEventDoesNotCrash)
{
    struct Case {
        const char* name;
        bool throughConsole;
        bool deletePanel;
    };
    const Case cases[] = {
        {"delegate deletes the widget", false, false},
        {"delegate deletes the panel", false, true},
        {"command deletes the widget", true, false},
        {"command deletes the panel", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = std::make_unique<UIWidget>(nullptr, "panel");
        panel->Create("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
        UIWidget* below = AddChild(*panel, "below", {0.2f, 0.2f}, {0.4f, 0.4f});
        UIWidget* button = AddChild(*panel, "button", {0.2f, 0.2f}, {0.4f, 0.4f});
        below->SetEventString(UIWidget::EVENT_LMB_CLICK, "Below()");
        button->SetClickThru(true);  // the walk would go on to "below" afterwards

        // Captures by reference, so it acts on this row's panel and button and must not be called
        // once the row has ended.
        std::function<void()> remove = [&]() {
            if (c.deletePanel) panel.reset();
            else panel->RemoveChild(button, true, true);
        };
        // SetEvent takes a plain function and an object pointer, so this wraps the closure to fit.
        // It lives on the stack and has to stay alive until the press below has returned.
        struct Call {
            std::function<void()>* run;
            static void Run(void* object, int32_t, UIWidget*) { (*static_cast<Call*>(object)->run)(); }
        } call{&remove};
        if (c.throughConsole) {
            button->SetEventString(UIWidget::EVENT_LMB_CLICK, "Delete()");
            console_.onExecute = [&](const std::string& command) {
                if (command == "Delete()") remove();
            };
        } else {
            button->SetEvent(UIWidget::EVENT_LMB_CLICK, &call, &Call::Run);
        }
        // In the rows that delete the panel, "panel" is reset in the middle of the call, so the
        // call goes through a raw pointer. That pointer dangles afterwards and must not be used
        // again.
        UIWidget* root = panel.get();
        EXPECT_TRUE(root->OnMousePress({0.3f, 0.3f}, 0));
        // The handler refers to "remove", which dies with this row, so it has to be taken off
        // before a later command can reach it.
        console_.onExecute = nullptr;
        if (!c.deletePanel) {
            EXPECT_EQ(panel->FindChild("button"), nullptr);
            EXPECT_NE(panel->FindChild("below"), nullptr);
        }
        console_.commands.clear();
    }
}

// No mouse move is delivered while the handler is bound. Moving, showing or restoring a widget
// under a resting pointer must itself fire the hover event, and the code doing so must cope when
// the handler deletes the widget, its panel or the sibling still to be handled.
TEST_F(WidgetInputTest, HoverHandlerThatDeletesWidgetsEndsTheMoveOrShow)
{
    enum class Act { MoveWidget, MovePanel, ShowWidget, RestorePanel };
    enum class Victim { Widget, Panel, Sibling };
    struct Case {
        const char* name;
        Act act;
        int32_t event;
        Victim victim;
    };
    const Case cases[] = {
        {"moved under the mouse, deletes itself", Act::MoveWidget, UIWidget::EVENT_MOUSE_OVER, Victim::Widget},
        {"moved off the mouse, deletes its panel", Act::MoveWidget, UIWidget::EVENT_MOUSE_OFF, Victim::Panel},
        {"moved with its panel, deletes the panel", Act::MovePanel, UIWidget::EVENT_MOUSE_OVER, Victim::Panel},
        {"moved with its panel, deletes the next sibling", Act::MovePanel, UIWidget::EVENT_MOUSE_OVER,
         Victim::Sibling},
        {"shown under the mouse, deletes itself", Act::ShowWidget, UIWidget::EVENT_MOUSE_OVER, Victim::Widget},
        {"shown under the mouse, deletes its panel", Act::ShowWidget, UIWidget::EVENT_MOUSE_OVER, Victim::Panel},
        {"layout restored, deletes the panel", Act::RestorePanel, UIWidget::EVENT_MOUSE_OVER, Victim::Panel},
    };
    const math::Vec2 mouse{0.5f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parks the pointer off the screen while the widgets are built, so that none of them is
        // created under it.
        MoveMouse({-1.0f, -1.0f});
        auto panel = std::make_unique<UIWidget>(nullptr, "panel");
        panel->Create("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
        const math::Vec2 under{0.4f, 0.4f};
        const math::Vec2 away{0.7f, 0.7f};
        // The pointer rests at 0.5 and a widget is 0.2 wide, so "under" covers 0.4..0.6 and holds
        // it, while "away" covers 0.7..0.9 and does not. A widget about to lose the mouse, or to
        // be shown, has to start under it.
        const bool startUnder = c.event == UIWidget::EVENT_MOUSE_OFF || c.act == Act::ShowWidget;
        UIWidget* widget = AddChild(*panel, "w", startUnder ? under : away, {0.2f, 0.2f});
        UIWidget* sibling = AddChild(*panel, "after", away, {0.2f, 0.2f});
        if (c.act == Act::ShowWidget) widget->SetVisible(false);
        // Creating "w" again makes "under" its layout position, then the panel's shift by 0.3
        // carries it to 0.7, clear of the mouse. Restoring the layout brings it back to 0.4, under
        // the pointer.
        if (c.act == Act::RestorePanel) {
            widget->Create("w", under, {0.2f, 0.2f});
            panel->SetPosition({0.3f, 0.3f});
        }
        MoveMouse(mouse);
        // A mouse-off event needs a widget that counts as hovered, so that state is set by hand.
        if (c.event == UIWidget::EVENT_MOUSE_OFF) widget->SetMouseState(UIWidget::kStateOver);

        std::function<void()> remove = [&]() {
            if (c.victim == Victim::Panel) panel.reset();
            else if (c.victim == Victim::Widget) panel->RemoveChild(widget, true, true);
            else panel->RemoveChild(sibling, true, true);
        };
        struct Call {
            std::function<void()>* run;
            static void Run(void* object, int32_t, UIWidget*) { (*static_cast<Call*>(object)->run)(); }
        } call{&remove};
        // Bound only after the scene and the pointer are in place, so nothing during the setup can
        // run the deletion early.
        widget->SetEvent(c.event, &call, &Call::Run);

        switch (c.act) {
        case Act::MoveWidget: widget->SetPosition(c.event == UIWidget::EVENT_MOUSE_OFF ? away : under); break;
        // Shifts both children from 0.7 to 0.4, under the pointer. "w" comes first, so its handler
        // can delete "after" while the panel is still working through its children.
        case Act::MovePanel: panel->SetPosition({-0.3f, -0.3f}); break;
        case Act::ShowWidget: widget->SetVisible(true); break;
        case Act::RestorePanel: panel->RestoreLayout(); break;
        }

        if (c.victim == Victim::Panel) {
            // Also proves that the handler ran, since nothing else resets the panel. The two
            // checks below do the same for the other victims.
            EXPECT_EQ(panel, nullptr);
        } else if (c.victim == Victim::Widget) {
            EXPECT_EQ(panel->FindChild("w"), nullptr);
        } else {
            EXPECT_EQ(panel->FindChild("after"), nullptr);
            // Losing the sibling must not undo or cut short the widget's own move: 0.7 - 0.3 =
            // 0.4.
            EXPECT_NEAR(widget->GetScreenPosition().x, 0.4f, 1e-5f);
        }
    }
}

TEST_F(WidgetInputTest, InactiveAndHiddenWidgetsTakeNoPointerInput)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    // With BlockAll the widget would take these presses and the wheel even without a handler, so
    // each false below is due to its being inactive or hidden.
    widget->SetBlockAll(true);
    widget->SetEventString(UIWidget::EVENT_LMB_CLICK, "Clicked()");
    const math::Vec2 in{0.3f, 0.3f};
    EXPECT_TRUE(widget->OnMousePress(in, 0));
    widget->SetActive(false);
    EXPECT_FALSE(widget->OnMousePress(in, 0));
    EXPECT_FALSE(widget->OnMouseWheel(1.0f, in));
    widget->SetActive(true);
    widget->SetVisible(false);
    EXPECT_FALSE(widget->OnMousePress(in, 0));
    EXPECT_FALSE(widget->OnMouseMove(in, in));
    // Only the first press, made while the widget was active and visible, reached the console.
    EXPECT_EQ(console_.commands.size(), 1u);
}

// Each row calls one handler on a fresh widget that is already hovered, then checks the answer,
// the state it is left in and the number of commands run.
TEST_F(WidgetInputTest, HeldRepeatDoubleLongAndWheelHandlers)
{
    const math::Vec2 in{0.3f, 0.3f};
    const math::Vec2 out{0.9f, 0.9f};
    struct Case {
        const char* name;
        bool clickImage;
        bool pressed;
        bool blockAll;
        const char* eventText;  // for the event the handler fires
        bool answer;
        int32_t state;
    };
    enum Handler { kHeld, kRepeat, kDouble, kLong, kWheel };
    struct Row {
        Handler handler;
        Case c;
    };
    // State 2 is reached only with a click image, and a held button needs a recorded press as
    // well. BlockAll is enough for the held, double-click and wheel handlers to answer true, but
    // not for repeat.
    const Row rows[] = {
        {kHeld, {"held with click image", true, true, false, "", true, 2}},
        {kHeld, {"held, not pressed", true, false, false, "", false, 1}},
        {kHeld, {"held, no click image, BlockAll", false, true, true, "", true, 1}},
        {kRepeat, {"repeat handled", false, false, false, "Repeat()", true, 1}},
        {kRepeat, {"repeat shows the click image", true, false, false, "", true, 2}},
        {kRepeat, {"repeat, nothing", false, false, true, "", false, 1}},  // BlockAll plays no part
        {kDouble, {"double handled", false, false, false, "Double()", true, 1}},
        {kDouble, {"double unhandled, BlockAll", false, false, true, "", true, 1}},
        {kLong, {"long press handled", false, false, false, "Long()", true, 1}},
        {kLong, {"long press unhandled", false, false, false, "", false, 1}},
        {kWheel, {"wheel over BlockAll", false, false, true, "", true, 1}},
        {kWheel, {"wheel over plain", false, false, false, "", false, 1}},
    };
    for (const Row& row : rows) {
        const Case& c = row.c;
        SCOPED_TRACE(c.name);
        console_.commands.clear();
        auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
        if (c.clickImage) GiveImage(*widget, 2, "click.png");
        widget->SetBlockAll(c.blockAll);
        widget->SetMouseStateRaw(1);
        // Enters the widget in pointer 0's pressed list directly. A real press could change the
        // state or fire events and blur what the held handler does by itself.
        if (c.pressed) Manager().AddPressedWidget(widget.get(), 0);
        bool answer = false;
        switch (row.handler) {
        case kHeld:
            answer = widget->OnMouseHeld(in, 0);
            break;
        case kRepeat:
            widget->SetEventString(UIWidget::EVENT_LMB_REPEAT, c.eventText);
            answer = widget->OnMouseRepeat(in, 0);
            // A repeat away from the widget must be refused and also run nothing: the count at the
            // end of the row allows one command at most.
            EXPECT_FALSE(widget->OnMouseRepeat(out, 0));
            break;
        case kDouble:
            widget->SetEventString(UIWidget::EVENT_LMB_DBL_CLICK, c.eventText);
            answer = widget->OnDoubleClick(in, 0);
            break;
        case kLong:
            widget->SetEventString(UIWidget::EVENT_RMB_LONG_PRESS, c.eventText);
            // Sent with button 1, which matches the right-button event bound on the line above;
            // the other handlers here use button 0.
            answer = widget->OnLongPress(in, 1);
            break;
        case kWheel:
            answer = widget->OnMouseWheel(1.0f, in);
            EXPECT_FALSE(widget->OnMouseWheel(1.0f, out));
            break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(widget->GetMouseState(), c.state);
        EXPECT_EQ(console_.commands.size(), std::string(c.eventText).empty() ? 0u : 1u);
    }
}

// One widget passes through all the rows, so their order matters: each starts from the state the
// previous one left, which is how the second row can expect no event.
TEST_F(WidgetInputTest, RefreshMouseOverFiresOverAndOffUnlessCovered)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    widget->SetEventString(UIWidget::EVENT_MOUSE_OVER, "Over()");
    widget->SetEventString(UIWidget::EVENT_MOUSE_OFF, "Off()");
    widget->SetBlockAll(true);
    MoveMouse({0.3f, 0.3f});
    struct Case {
        bool covered;
        bool held;
        int32_t state;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {false, false, 1, {"Over()"}},
        {false, false, 1, {}},  // no change, no event
        {true, false, 0, {"Off()"}},
        {true, true, 1, {}},  // held: stays over though covered (SetHeld refreshed it already)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.covered << c.held);
        console_.commands.clear();
        widget->SetHeld(c.held);
        // Cleared a second time because SetHeld refreshes the hover itself. In the last row it
        // already ran "Over()", and only what RefreshMouseOver adds is of interest.
        console_.commands.clear();
        // The answer stays true in the covered row too, although the state drops to 0 there, so
        // callers cannot read the hover state from it.
        EXPECT_TRUE(widget->RefreshMouseOver(c.covered));
        EXPECT_EQ(widget->GetMouseState(), c.state);
        EXPECT_EQ(console_.commands, c.commands);
    }
    // Letting go first means that state 0 below comes from the pointer having left, with no hold
    // involved.
    widget->SetHeld(false);
    MoveMouse({0.9f, 0.9f});
    EXPECT_FALSE(widget->RefreshMouseOver(false));
    EXPECT_EQ(widget->GetMouseState(), 0);
}

TEST_F(WidgetInputTest, HoverWithATipMakesItTheCurrentTip)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* button = AddChild(*panel, "button", {0.25f, 0.25f}, {0.25f, 0.125f});
    button->SetTip("tip_button");
    // Starts with no current tip, so finding "tip_button" later can only come from this hover.
    Manager().SetCurrentTipId("");
    // The panel answers for itself (no tip, no BlockAll); the child with a tip takes it.
    EXPECT_FALSE(panel->OnHover({0.3f, 0.3f}));
    // The panel declined for itself, but its hover pass still marked the child as having the mouse
    // inside.
    EXPECT_TRUE(button->IsMouseInside());
    EXPECT_TRUE(button->OnHover({0.3f, 0.3f}));
    panel->FirePendingMouseOver();
    EXPECT_EQ(Manager().GetCurrentTipId(), "tip_button");
    // Without a tip a plain widget takes nothing.
    button->SetTip("");
    EXPECT_FALSE(button->OnHover({0.3f, 0.3f}));
    // BlockAll makes the widget take a hover without any tip, but only inside its rectangle, as
    // the point at 2.0 shows.
    button->SetBlockAll(true);
    EXPECT_TRUE(button->OnHover({0.3f, 0.3f}));
    EXPECT_FALSE(button->OnHover({2.0f, 2.0f}));
}

TEST_F(WidgetInputTest, QueuedOverAnimationIsNotRestarted)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    widget->SetFontAnimation(UIWidget::kStateOver, "bounce");
    ASSERT_TRUE(widget->HasFontAnimations());
    widget->FireEvent(UIWidget::EVENT_MOUSE_OVER);
    ASSERT_EQ(widget->GetTextField().GetAnimationCount(), 1u);
    const FontAnimation* first = widget->GetTextField().GetFirstAnimation();
    widget->FireEvent(UIWidget::EVENT_MOUSE_OVER);
    EXPECT_EQ(widget->GetTextField().GetAnimationCount(), 1u);
    // The count alone would not notice an animation that was removed and queued anew. The
    // unchanged pointer shows that the running one was left in place.
    EXPECT_EQ(widget->GetTextField().GetFirstAnimation(), first);
}

TEST_F(WidgetInputTest, NumberedPointersKeepTheirOwnPressedLists)
{
    auto widget = MakeWidget("w", {0.25f, 0.25f}, {0.25f, 0.125f});
    widget->SetEventString(UIWidget::EVENT_LMB_RELEASE, "Released()");
    const math::Vec2 in{0.3f, 0.3f};
    widget->OnPointerPress(in, 3);
    EXPECT_TRUE(Manager().WasPressed(widget.get(), 3));
    // Pointer 4 never pressed the widget, so its release must not run the command. It must also
    // leave pointer 3's press on record, which the release by pointer 3 below relies on.
    EXPECT_FALSE(widget->OnPointerRelease(in, 4) && !console_.commands.empty());
    EXPECT_TRUE(console_.commands.empty());
    EXPECT_TRUE(widget->OnPointerRelease(in, 3));
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"Released()"}));
}

TEST_F(WidgetInputTest, DrawableHitTestLooksForPicturesInTheSubtree)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* picture = AddChild(*panel, "picture", {0.25f, 0.25f}, {0.25f, 0.125f});
    // The panel has no picture and neither has its child yet, so being inside their rectangles is
    // not enough. Once the child gets an image, the panel answers for it, but only within the
    // child's area and while the child is visible.
    EXPECT_FALSE(panel->HitTestDrawable({0.3f, 0.3f}));
    GiveImage(*picture, 0, "off.png");
    EXPECT_TRUE(panel->HitTestDrawable({0.3f, 0.3f}));
    EXPECT_FALSE(panel->HitTestDrawable({0.1f, 0.1f}));
    picture->SetVisible(false);
    EXPECT_FALSE(panel->HitTestDrawable({0.3f, 0.3f}));
}

TEST_F(WidgetInputTest, DropIsOfferedWhereThePointerIs)
{
    auto panel = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* target = AddChild(*panel, "target", {0.25f, 0.25f}, {0.25f, 0.125f});
    // BlockAll is what makes the target take a drop. The panel lacks it, so a drop over bare panel
    // at 0.8 is not taken.
    target->SetBlockAll(true);
    struct Case {
        math::Vec2 pointer;
        bool taken;
    };
    const Case cases[] = {{{0.3f, 0.3f}, true}, {{0.8f, 0.8f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer.x);
        MoveMouse(c.pointer);
        // The drop position does not matter: the pointer's own position does.
        EXPECT_EQ(panel->OnDrop({0.9f, 0.9f}, 0, nullptr), c.taken);
    }
    // The position lies over the target, yet the answer is false: with no pointer of that number
    // there is no place to look up.
    EXPECT_FALSE(panel->OnDrop({0.3f, 0.3f}, 99, nullptr));  // no such pointer
}

}  // namespace
