// The UI manager's input dispatch: first chances (capture, open drop-down, focused text field,
// drag widget), the panel walk and BlockAll, dropping, keyboard focus, tool tips, and events
// that arrive after a widget the manager refers to was deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "support/test_support.h"
#include "ui/panel_env.h"
#include "ui/ui_manager.h"
#include "ui/ui_manager_input.h"
#include "ui/ui_widget.h"

using math::Vec2;
using ui::UIManager;
using ui::UIWidget;

namespace {

// The events that reached bound delegates, as "widget:event" lines.
struct DispatchEventLog {
    // Lines stay in arrival order and repeats are kept, so a test can compare the whole list or
    // clear it between steps.
    std::vector<std::string> lines;
    // Matches the delegate signature that SetEvent takes. The object pointer is the log given at
    // binding time, so the log has to outlive the last event a bound widget can send.
    static void Record(void* object, int32_t event, UIWidget* widget)
    {
        static_cast<DispatchEventLog*>(object)->lines.push_back(widget->GetName() + ":" + UIWidget::GetEventName(event));
    }
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
};

// A widget that records which handler the manager called and answers as told.
class ProbeWidget : public UIWidget {
public:
    // The call list is borrowed, not owned, and may be null, in which case the probe answers
    // without recording.
    ProbeWidget(UIWidget* parent, const std::string& name, std::vector<std::string>* calls)
        : UIWidget(parent, name), calls_(calls)
    {
    }
    bool OnMousePress(const Vec2& p, int32_t) override { return Note("press", p); }
    bool OnDoubleClick(const Vec2& p, int32_t) override { return Note("double", p); }
    bool OnMouseUp(const Vec2& p, int32_t) override
    {
        // The nested release comes before the note. If the manager re-entered this handler, the
        // recursion would show up as extra "release" lines or would not end at all.
        if (releaseAgain) UIManager::Instance().ReleaseCapture(nullptr);
        return Note("release", p);
    }
    bool OnMouseHeld(const Vec2& p, int32_t) override { return Note("held", p); }
    bool OnMouseRepeat(const Vec2& p, int32_t) override { return Note("repeat", p); }
    bool OnLongPress(const Vec2& p, int32_t) override { return Note("long", p); }
    bool OnMouseWheel(float, const Vec2& p) override { return Note("wheel", p); }
    bool OnHover(const Vec2& p) override { return Note("hover", p); }
    bool OnMouseMove(const Vec2&, const Vec2& p) override { return Note("move", p); }
    bool OnDrag(const Vec2&, const Vec2& p) override { return Note("drag", p); }
    bool OnDrop(const Vec2& p, int32_t, UIWidget*) override { return Note("drop", p); }

    bool answer = false;       // what every handler answers
    bool releaseAgain = false; // the release handler releases the capture once more

private:
    // The position is dropped on purpose: calls are compared by widget and handler name, so a test
    // proves who was asked and in which order, not where the pointer was.
    bool Note(const char* what, const Vec2&)
    {
        if (calls_) calls_->push_back(GetName() + ":" + what);
        return answer;
    }
    std::vector<std::string>* calls_;
};

// A drop-down list as far as the dispatch sees it.
class ProbeDropDown : public ProbeWidget, public ui::UIDropDownOpenFlag {
public:
    using ProbeWidget::ProbeWidget;
    bool IsOpen() const override { return open; }
    void SetOpen(bool on) override { open = on; }
    // Starts open, so a probe handed to SetDropDown counts as an open list at once. A press
    // outside sets this to false through SetOpen.
    bool open = true;
};

// Fills in just the position; the rest of the state keeps its defaults. Held buttons are therefore
// not described here, and the tests express them by which manager method they call.
input::MouseState DispatchAt(const Vec2& position)
{
    input::MouseState state;
    state.position = position;
    return state;
}

// Code 0 is the button behind the "lmb" events that the tests look for.
input::GestureEvent MouseButton(int32_t code)
{
    input::GestureEvent button;
    button.code = code;
    return button;
}

input::KeyState Key(int32_t code)
{
    input::KeyState key;
    key.code = code;
    return key;
}

// Two logs serve two kinds of widget. Plain widgets made by Button report through bound delegates
// into events, while probes report their overridden handlers into calls. A probe's handler does
// not reach events, so a test has to look at the log that fits its widgets.
class DispatchTest : public PanelDataTest {
protected:

    // A listed panel covering the screen.
    UIWidget* Panel(const std::string& name)
    {
        UIWidget* panel = manager.AddEmptyPanel(name);
        panel->Create(name, Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
        return panel;
    }
    // A button that reports its click and release events.
    UIWidget* Button(UIWidget* parent, const std::string& name, const Vec2& pos, const Vec2& size)
    {
        auto* button = new UIWidget(parent, name);
        button->Create(name, pos, size);
        // EXPECT rather than ASSERT, because a fatal assertion expands to a plain return and does
        // not compile in a function that returns a value.
        EXPECT_TRUE(parent->AddChild(button));
        // These are the events the log can see. A test that expects an empty log proves that none
        // of these seven fired; another event, such as one for the Return key, would go unnoticed.
        for (int32_t e : {UIWidget::EVENT_LMB_CLICK, UIWidget::EVENT_LMB_RELEASE, UIWidget::EVENT_MOUSE_OVER,
                          UIWidget::EVENT_DROP, UIWidget::EVENT_TAB_KEY, UIWidget::EVENT_UP_KEY,
                          UIWidget::EVENT_DOWN_KEY}) {
            button->SetEvent(e, &events, &DispatchEventLog::Record);
        }
        return button;
    }
    // A listed probe is handed to the manager as a panel, and the tests do not delete it. An
    // unlisted one is unknown to the panel walk and belongs to the caller, who must delete it or
    // wrap it in a unique_ptr.
    ProbeWidget* Probe(const std::string& name, bool listed = true)
    {
        auto* probe = new ProbeWidget(nullptr, name, &calls);
        probe->Create(name, Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
        if (listed) manager.AddLoadedPanel(probe);
        return probe;
    }
    void Press(const Vec2& at) { manager.OnMousePress(MouseButton(0), DispatchAt(at)); }
    void Release(const Vec2& at) { manager.OnMouseRelease(MouseButton(0), DispatchAt(at)); }

    DispatchEventLog events;
    std::vector<std::string> calls;
};

// The usual button spans 0.1 to 0.2 on both axes, so 0.15 is its centre. The other point, 0.9, is
// off that button but still inside a panel that covers the screen.
const Vec2 kOnButton(0.15f, 0.15f);
const Vec2 kEmpty(0.9f, 0.9f);

TEST_F(DispatchTest, ABlockAllPanelShieldsThePanelsBelow)
{
    UIWidget* bottom = Panel("bottom");
    Button(bottom, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    // Added later, so it lies above "bottom" and is asked first.
    UIWidget* top = Panel("top");

    // A top panel that does not block lets the click through.
    Press(kOnButton);
    Release(kOnButton);
    EXPECT_TRUE(events.Has("B:lmb_click"));
    EXPECT_TRUE(events.Has("B:lmb_release"));

    events.lines.clear();
    // From here the press, the held button, the release, the drag end and the move all have to
    // stop at the top panel, although it has no widget under the pointer.
    top->SetBlockAll(true);
    Press(kOnButton);
    manager.OnMouseClick(MouseButton(0), DispatchAt(kOnButton));
    Release(kOnButton);
    manager.OnMouseDragEnd(kOnButton, DispatchAt(kOnButton));
    manager.MouseMove(kEmpty, kOnButton);
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // line, so front() is not called on an empty vector.
    EXPECT_TRUE(events.lines.empty()) << events.lines.front();
}

TEST_F(DispatchTest, HoverReachesEveryPanelEvenBelowABlockingOne)
{
    ProbeWidget* bottom = Probe("bottom");
    ProbeWidget* top = Probe("top");
    top->SetBlockAll(true);
    // Blocking and answering true together still do not stop the hover, which reaches the panel
    // below; the same two settings do stop the move further down.
    top->answer = true;
    manager.OnMouseHover(DispatchAt(kOnButton));
    EXPECT_EQ(calls, (std::vector<std::string>{"top:hover", "bottom:hover"}));

    // The move passes stop below the blocking panel.
    calls.clear();
    manager.MouseMove(kEmpty, kOnButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"top:move"}));
    (void)bottom;
}

TEST_F(DispatchTest, WalksStopAtTheFirstPanelThatTakesTheEvent)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since lambdas without captures convert to it. Each
        // one therefore has to take the manager as an argument.
        void (*send)(UIManager&);
        const char* what;
    };
    // Several manager methods lead to a handler with a different name: OnMouseClick calls the held
    // handler, OnMouseAux the repeat handler, OnMouseHoverEnd the drag handler and OnMouseDragEnd
    // the drop handler. The table fixes these pairs, so check it before renaming either side.
    const Case cases[] = {
        {"press", [](UIManager& m) { m.OnMousePress(MouseButton(0), DispatchAt(kOnButton)); }, "press"},
        {"double", [](UIManager& m) { m.OnMouseDoublePress(MouseButton(0), kOnButton); }, "double"},
        {"release", [](UIManager& m) { m.OnMouseRelease(MouseButton(0), DispatchAt(kOnButton)); }, "release"},
        {"held", [](UIManager& m) { m.OnMouseClick(MouseButton(0), DispatchAt(kOnButton)); }, "held"},
        {"repeat", [](UIManager& m) { m.OnMouseAux(MouseButton(0), DispatchAt(kOnButton)); }, "repeat"},
        {"long", [](UIManager& m) { m.OnMouseLongPress(MouseButton(0), DispatchAt(kOnButton)); }, "long"},
        {"wheel", [](UIManager& m) { m.OnMouseWheel(1, DispatchAt(kOnButton)); }, "wheel"},
        {"drag", [](UIManager& m) { m.OnMouseHoverEnd(kEmpty, DispatchAt(kOnButton)); }, "drag"},
        {"drop", [](UIManager& m) { m.OnMouseDragEnd(kEmpty, DispatchAt(kOnButton)); }, "drop"},
    };
    // Panels are asked from the last added to the first. The top one declines and the middle one
    // accepts, so a call to "bottom" would mean that the walk went on after the event was taken.
    ProbeWidget* bottom = Probe("bottom");
    ProbeWidget* middle = Probe("middle");
    Probe("top");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        middle->answer = true;
        c.send(manager);
        const std::string what = c.what;
        EXPECT_EQ(calls, (std::vector<std::string>{"top:" + what, "middle:" + what}));

        // Disabled, the manager offers nothing to anyone.
        calls.clear();
        manager.SetEnabled(false);
        c.send(manager);
        EXPECT_TRUE(calls.empty());
        // Switched on again before the next case, which would otherwise see no calls at all.
        manager.SetEnabled(true);
    }
    (void)bottom;
}

TEST_F(DispatchTest, TheCapturedWidgetGetsEverythingAndItsReleaseEndsTheCapture)
{
    ProbeWidget* panel = Probe("panel");
    // Not listed, so the panel walk can't find it. Whatever it receives must have come through the
    // capture.
    ProbeWidget* slider = Probe("slider", false);
    manager.SetCapture(slider);
    EXPECT_TRUE(manager.IsMouseOverUI(kEmpty));
    EXPECT_EQ(manager.FindWidgetAt(kEmpty, false, nullptr), slider);

    // The slider answers false to each of these, and still none is passed on to the panel. The
    // release has to be last: it ends the capture, and events sent after it would go to the panel.
    manager.OnMousePress(MouseButton(0), DispatchAt(kEmpty));
    manager.MouseMove(kOnButton, kEmpty);
    manager.OnMouseClick(MouseButton(0), DispatchAt(kEmpty));
    manager.OnMouseWheel(-1, DispatchAt(kEmpty));
    manager.OnMouseDragEnd(kOnButton, DispatchAt(kEmpty));
    manager.OnMouseRelease(MouseButton(0), DispatchAt(kEmpty));
    EXPECT_EQ(calls, (std::vector<std::string>{"slider:press", "slider:move", "slider:held", "slider:wheel",
                                               "slider:drop", "slider:release"}));
    EXPECT_EQ(manager.GetCaptureWidget(), nullptr);

    // Now the panel gets them again.
    calls.clear();
    manager.OnMousePress(MouseButton(0), DispatchAt(kEmpty));
    EXPECT_EQ(calls, (std::vector<std::string>{"panel:press"}));
    (void)panel;
    // The unlisted probe is the test's own. The capture ended with the release above, so the
    // manager no longer holds it here.
    delete slider;
}

TEST_F(DispatchTest, TakingOrReleasingTheCaptureSendsOneRelease)
{
    std::unique_ptr<ProbeWidget> first(Probe("first", false));
    std::unique_ptr<ProbeWidget> second(Probe("second", false));
    manager.SetCapture(first.get());
    manager.SetCapture(first.get());  // already held: nothing
    EXPECT_TRUE(calls.empty());

    // A release handler that releases the capture again does not re-enter.
    first->releaseAgain = true;
    // Taking the capture for "second" sends a release to "first", whose handler then calls
    // ReleaseCapture(nullptr). That nested call must neither send another release nor take the
    // capture from the new holder, which the two checks below confirm.
    manager.SetCapture(second.get());
    EXPECT_EQ(calls, (std::vector<std::string>{"first:release"}));
    EXPECT_EQ(manager.GetCaptureWidget(), second.get());

    calls.clear();
    manager.ReleaseCapture(first.get());  // not the holder: nothing
    EXPECT_EQ(manager.GetCaptureWidget(), second.get());
    manager.ReleaseCapture(second.get());  // the holder: ends, no release sent
    EXPECT_EQ(manager.GetCaptureWidget(), nullptr);
    EXPECT_TRUE(calls.empty());

    manager.SetCapture(second.get());
    // The two ways of letting go differ. Naming the holder, as above, ends the capture silently,
    // while the null form, used here, sends the holder a release first.
    manager.SetInputEnabled(false);  // releases as ReleaseCapture(null)
    EXPECT_EQ(calls, (std::vector<std::string>{"second:release"}));
    EXPECT_EQ(manager.GetCaptureWidget(), nullptr);
    // The manager is both a mouse and a keyboard listener and each base has its own IsEnabled, so
    // the call has to name the base it means. One switch is expected to turn off both.
    EXPECT_FALSE(manager.input::MouseListener::IsEnabled());
    EXPECT_FALSE(manager.input::KeyboardListener::IsEnabled());
    manager.SetInputEnabled(true);
    EXPECT_TRUE(manager.input::MouseListener::IsEnabled());
}

TEST_F(DispatchTest, APressOutsideAnOpenDropDownOnlyClosesIt)
{
    UIWidget* panel = Panel("panel");
    Button(panel, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    auto* dropDown = new ProbeDropDown(panel, "dropdown", &calls);
    // Covers 0.5 to 0.7 across and 0.5 to 0.8 down, so (0.6, 0.6) is inside it and the button at
    // 0.15 is outside.
    dropDown->Create("dropdown", Vec2(0.5f, 0.5f), Vec2(0.2f, 0.3f));
    ASSERT_TRUE(panel->AddChild(dropDown));
    manager.SetDropDown(dropDown);

    // Inside, the drop-down gets the press first.
    Press(Vec2(0.6f, 0.6f));
    // One line and no more: the probe answers false, but the press is not offered to it a second
    // time.
    EXPECT_EQ(calls, (std::vector<std::string>{"dropdown:press"}));
    EXPECT_EQ(manager.GetDropDown(), dropDown);

    calls.clear();
    // This press is used up by closing the list. The list is marked closed, the manager forgets it
    // and the button underneath gets nothing; the same press sent again then clicks the button.
    Press(kOnButton);
    EXPECT_FALSE(dropDown->open);
    EXPECT_EQ(manager.GetDropDown(), nullptr);
    EXPECT_FALSE(events.Has("B:lmb_click"));

    Press(kOnButton);
    EXPECT_TRUE(events.Has("B:lmb_click"));

    // A closed drop-down lets a press outside it go on.
    events.lines.clear();
    // The list is still closed from the press above, because SetDropDown does not reopen it. The
    // manager lets the press through to the button and keeps the reference, unlike in the open
    // case.
    manager.SetDropDown(dropDown);
    Press(kOnButton);
    EXPECT_TRUE(events.Has("B:lmb_click"));
    EXPECT_EQ(manager.GetDropDown(), dropDown);
}

TEST_F(DispatchTest, AReleaseOverNothingForgetsThePress)
{
    UIWidget* panel = Panel("panel");
    UIWidget* button = Button(panel, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    // The panel now ends at 0.5, so the release at 0.9 is over no panel at all, while the button
    // at 0.15 is still inside.
    panel->SetSize(Vec2(0.5f, 0.5f));
    Press(kOnButton);
    EXPECT_TRUE(manager.WasPressed(button, 0));
    Release(kEmpty);
    EXPECT_FALSE(manager.WasPressed(button, 0));
    // The pointer is back on the button, but the press was forgotten by the release elsewhere. A
    // release event needs a remembered press on the same widget.
    Release(kOnButton);
    EXPECT_FALSE(events.Has("B:lmb_release"));
}

TEST_F(DispatchTest, PressedListsClampThePointer)
{
    UIWidget widget(nullptr, "w");
    // Pointer numbers are clamped to 0 to 10, so 99 lands in slot 10 and leaves slot 0 untouched,
    // and -4 further down lands in slot 0.
    manager.AddPressedWidget(&widget, 99);
    EXPECT_TRUE(manager.WasPressed(&widget, 10));
    EXPECT_FALSE(manager.WasPressed(&widget, 0));
    manager.AddPressedWidget(&widget, -4);
    EXPECT_TRUE(manager.WasPressed(&widget, 0));
    // Null is ignored rather than stored, so asking whether null was pressed stays false.
    manager.AddPressedWidget(nullptr, 0);
    EXPECT_FALSE(manager.WasPressed(nullptr, 0));
}

TEST_F(DispatchTest, ADropNobodyTakesPutsTheWidgetBack)
{
    struct Case {
        const char* name;
        bool targetTakes;   // a panel above answers the drop
        bool dropHandler;   // the dragged widget binds "drop"
        bool movesBack;
    };
    const Case cases[] = {
        {"nobody", false, false, true},
        {"a panel takes it", true, false, false},
        {"its own drop handler", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the panels of the previous case, so widget pointers from an earlier pass must
        // not be used after this.
        manager.DeleteAllPanels();
        UIWidget* panel = Panel("panel");
        // The offset makes local and screen positions differ. The dragged widget at local 0.2
        // starts at 0.3 on screen, and at local (0.5, 0.6) it is at (0.6, 0.7), the value expected
        // when it is not put back.
        panel->SetPosition(Vec2(0.1f, 0.1f));
        auto* dragged = new UIWidget(panel, "dragged");
        dragged->Create("dragged", Vec2(0.2f, 0.2f), Vec2(0.1f, 0.1f));
        ASSERT_TRUE(panel->AddChild(dragged));
        if (c.dropHandler) dragged->SetEvent(UIWidget::EVENT_DROP, &events, &DispatchEventLog::Record);
        ProbeWidget* target = Probe("target");
        // The target now covers 0 to 0.05 and the drop point (0.65, 0.75) is far outside it. Its
        // answer alone decides whether the drop counts as taken.
        target->SetSize(Vec2(0.05f, 0.05f));
        target->answer = c.targetTakes;

        const Vec2 start = dragged->GetScreenPosition();
        manager.BeginDrag(dragged);
        EXPECT_EQ(manager.GetDragStart().x, start.x);
        dragged->SetPosition(Vec2(0.5f, 0.6f));
        manager.OnMouseDragEnd(start, DispatchAt(Vec2(0.65f, 0.75f)));
        EXPECT_EQ(manager.GetDragWidget(), nullptr);
        const Vec2 expected = c.movesBack ? start : Vec2(0.6f, 0.7f);
        EXPECT_NEAR(dragged->GetScreenPosition().x, expected.x, 1e-6f);
        EXPECT_NEAR(dragged->GetScreenPosition().y, expected.y, 1e-6f);

        // The next drop does not move it again.
        dragged->SetPosition(Vec2(0.3f, 0.3f));
        manager.OnMouseDragEnd(start, DispatchAt(kEmpty));
        // Panel offset 0.1 plus local 0.3 gives 0.4. The first drop ended the drag, so this one
        // has no widget to put back at its start.
        EXPECT_NEAR(dragged->GetScreenPosition().x, 0.4f, 1e-6f);
    }
}

TEST_F(DispatchTest, KeysReachTheTextWidgetOnlyWithTextFocus)
{
    UIWidget* panel = Panel("panel");
    UIWidget* edit = Button(panel, "Edit", Vec2(0.1f, 0.1f), Vec2(0.3f, 0.05f));
    UIWidget* label = Button(panel, "Label", Vec2(0.1f, 0.3f), Vec2(0.3f, 0.05f));
    edit->SetCanEdit(true, false);

    // Without text focus the key is dropped, even though both buttons have the tab event bound.
    manager.OnKeyUp(Key(input::vk::Tab));
    EXPECT_TRUE(events.lines.empty());

    manager.SetTextFocus(label);  // not editable: clears the focus
    EXPECT_EQ(manager.GetFocusedTextField(), nullptr);
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);

    manager.SetTextFocus(edit);
    // One SetTextFocus call sets both the focus widget and the text field inside it, and the two
    // getters have to agree.
    EXPECT_EQ(manager.GetFocusWidget(), edit);
    EXPECT_EQ(manager.GetFocusedTextField(), &edit->GetTextField());
    EXPECT_TRUE(manager.HasTextFocus());
    const struct {
        int32_t key;
        const char* line;
    } keys[] = {{input::vk::Tab, "Edit:tab_key"}, {input::vk::Up, "Edit:up_key"}, {input::vk::Down, "Edit:down_key"}};
    for (const auto& k : keys) {
        events.lines.clear();
        // These navigation events come from the key going up, not down.
        manager.OnKeyUp(Key(k.key));
        EXPECT_EQ(events.lines, (std::vector<std::string>{k.line}));
    }
    events.lines.clear();
    manager.OnKeyUp(Key(input::vk::Return));
    EXPECT_TRUE(events.lines.empty());

    // No text focus while the field or its panel is hidden, or while the manager is off.
    edit->SetVisible(false);
    EXPECT_FALSE(manager.HasTextFocus());
    edit->SetVisible(true);
    manager.SetTextFocus(edit);
    panel->SetVisible(false);
    EXPECT_FALSE(manager.HasTextFocus());
    panel->SetVisible(true);
    // Hiding the panel drops the focus instead of suspending it, so it has to be set again once
    // the panel shows.
    manager.SetTextFocus(edit);
    EXPECT_TRUE(manager.HasTextFocus());
    manager.SetEnabled(false);
    EXPECT_FALSE(manager.HasTextFocus());
    manager.OnKeyUp(Key(input::vk::Tab));
    EXPECT_TRUE(events.lines.empty());
    manager.SetEnabled(true);

    // Focus on another widget ends the text focus.
    manager.SetFocusWidget(label);
    // The label takes the ordinary focus although it can't be edited. Text focus is the narrower
    // state and ends as soon as another widget gets the focus.
    EXPECT_EQ(manager.GetFocusedTextField(), nullptr);
    EXPECT_EQ(manager.GetFocusWidget(), label);
}

TEST_F(DispatchTest, AnOpenConsoleKeepsTheKeysFromTheTextFocus)
{
    UIWidget* panel = Panel("panel");
    UIWidget* edit = Button(panel, "Edit", Vec2(0.1f, 0.1f), Vec2(0.3f, 0.05f));
    edit->SetCanEdit(true, false);
    manager.SetTextFocus(edit);
    // The console is a singleton that outlives the test. Closing it in a destructor makes sure it
    // is shut when the block is left, however that happens, so that it can't swallow the keys of
    // later tests.
    struct ConsoleOpen {
        ConsoleOpen() { console::Console::GetInstance().SetOpen(true); }
        ~ConsoleOpen() { console::Console::GetInstance().SetOpen(false); }
    };
    {
        const ConsoleOpen open;
        manager.OnChar('a');
        manager.OnKeyDown(Key(input::vk::Back));
        manager.OnKeyUp(Key(input::vk::Tab));
        manager.OnKeyUp(Key(input::vk::Up));
        EXPECT_TRUE(edit->GetTextField().GetText().empty());
        EXPECT_TRUE(events.lines.empty());
    }
    // Closed again, the same keys reach the field.
    manager.OnChar('a');
    manager.OnKeyUp(Key(input::vk::Tab));
    // Exactly one letter: the one typed while the console was open was discarded, not kept for
    // later delivery.
    EXPECT_EQ(edit->GetTextField().GetText(), u"a");
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Edit:tab_key"}));
}

TEST_F(DispatchTest, QueriesSkipHiddenAndInactivePanels)
{
    UIWidget* panel = Panel("panel");
    UIWidget* button = Button(panel, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    EXPECT_EQ(manager.FindWidgetAt(kOnButton, false, nullptr), button);
    EXPECT_EQ(manager.FindWidgetAt(kOnButton, false, panel), nullptr);  // skipped panel
    EXPECT_TRUE(manager.IsMouseOverUI(kOnButton));
    // The point is inside the panel, which covers the screen, but a bare panel does not count as
    // interface. It takes a widget such as the button to hold the pointer.
    EXPECT_FALSE(manager.IsMouseOverUI(kEmpty));
    panel->SetActive(false);
    EXPECT_FALSE(manager.IsMouseOverUI(kOnButton));
    EXPECT_EQ(manager.FindWidgetAt(kOnButton, false, nullptr), nullptr);
    panel->SetActive(true);
    panel->SetVisible(false);
    EXPECT_FALSE(manager.IsMouseOverUI(kOnButton));
    panel->SetVisible(true);
    manager.SetEnabled(false);
    EXPECT_FALSE(manager.IsMouseOverUI(kOnButton));
    EXPECT_EQ(manager.FindWidgetAt(kOnButton, false, nullptr), nullptr);
    manager.SetEnabled(true);
}

// A hidden group inside a shown panel hides its buttons too: the pointer over where they would
// be is over the salon below, not over the interface.
TEST_F(DispatchTest, AHiddenGroupsButtonsDoNotHoldThePointer)
{
    UIWidget* panel = Panel("panel");
    auto* group = new UIWidget(panel, "group");
    group->Create("group", Vec2(0.0f, 0.0f), Vec2(0.5f, 0.5f));
    ASSERT_TRUE(panel->AddChild(group));
    Button(group, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    EXPECT_TRUE(manager.IsMouseOverUI(kOnButton));
    // The button's own visible flag stays set. The query has to take the hidden parent into
    // account, not just the panel and the widget it hits.
    group->SetVisible(false);
    EXPECT_FALSE(manager.IsMouseOverUI(kOnButton));
}

// A modal box takes the pointer over the whole screen, not only over its own rectangle, and keeps
// the keyboard navigation and the text focus from the panels below while it is shown.
TEST_F(DispatchTest, AModalPanelHoldsBackEverythingBelowItWhileShown)
{
    UIWidget* bottom = Panel("bottom");
    UIWidget* button = Button(bottom, "B", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
    // The button names itself as its next widget, while the field has no such link. Once the box
    // is hidden, the button is the one that becomes the navigation widget.
    button->SetNext("B");
    UIWidget* field = Button(bottom, "F", Vec2(0.5f, 0.1f), Vec2(0.2f, 0.1f));
    field->SetCanEdit(true, false);
    UIWidget* box = manager.AddEmptyPanel("box");
    // Covers 0.6 to 0.8, so the pointer at 0.15 is beside the box and whatever is held back there
    // is held back by the modal state, not by the rectangle.
    box->Create("box", Vec2(0.6f, 0.6f), Vec2(0.2f, 0.2f));
    manager.SetModalPanel(box, true);
    manager.SetTextFocus(field);
    manager.Update(0.01f);

    // Beside the box, on the button below.
    manager.MouseMove(kEmpty, kOnButton);
    Press(kOnButton);
    Release(kOnButton);
    EXPECT_TRUE(events.lines.empty()) << events.lines.front();
    // The pointer counts as over the interface, yet FindWidgetAt finds nothing: the modal box
    // claims the whole screen without offering a widget outside its own rectangle.
    EXPECT_TRUE(manager.IsMouseOverUI(kOnButton));
    EXPECT_TRUE(manager.IsOverDrawableUI(kOnButton));
    EXPECT_EQ(manager.FindWidgetAt(kOnButton, false, nullptr), nullptr);
    EXPECT_EQ(manager.GetNavigationWidget(), nullptr);
    EXPECT_FALSE(manager.HasTextFocus());

    box->SetVisible(false);
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetNavigationWidget(), button);
    // The text focus returns without being set again. A modal panel suspends it, whereas hiding
    // the field's own panel clears it.
    EXPECT_TRUE(manager.HasTextFocus());
    Press(kOnButton);
    Release(kOnButton);
    EXPECT_TRUE(events.Has("B:lmb_release"));
}

class TipsTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // The size fixes the tip offsets: 32 pixels are 32 / 1000 = 0.032 across and 32 / 500 =
        // 0.064 down.
        gfx::SetScreenSize(1000, 500);
        std::filesystem::create_directories(dir.File("ui"));
        testsupport::WriteText(dir.File("ui/tips.ui"), R"(Panel = { Name = "_TipsPanel", Children = {
            { Name = "TipA", Size = {0.2, 0.1} }, { Name = "TipB", Size = {0.2, 0.1} } } })");
        // Null is the expected result here: the tips panel is kept apart from the ordinary ones
        // and is reached through GetTipsPanel.
        ASSERT_EQ(manager.AddPanel("ui/tips.ui"), nullptr);
        ASSERT_NE(manager.GetTipsPanel(), nullptr);
        panel = Panel("panel");
        // The two buttons share the screen, the upper half for A and the lower for B, so a move
        // across 0.5 changes which tip is wanted.
        a = Button(panel, "A", Vec2(0.0f, 0.0f), Vec2(1.0f, 0.5f));
        b = Button(panel, "B", Vec2(0.0f, 0.5f), Vec2(1.0f, 0.5f));
        a->SetTip("TipA");
        b->SetTip("TipB");
    }
    UIWidget* Tip(const char* name) { return manager.GetTipsPanel()->FindChild(name); }

    UIWidget* panel = nullptr;
    UIWidget* a = nullptr;
    UIWidget* b = nullptr;
};

TEST_F(TipsTest, ATipFollowsThePointerAndFlipsAtTheEdges)
{
    struct Case {
        Vec2 mouse;
        float x, y;  // expected tip corner; the tip is 0.2 wide, 32 px = 0.032 across and 0.064 down
    };
    const Case cases[] = {
        {Vec2(0.1f, 0.1f), 0.132f, 0.164f},
        {Vec2(0.78f, 0.1f), 0.548f, 0.164f},  // 0.812 + 0.2 > 1: left of the pointer
        {Vec2(0.1f, 0.45f), 0.132f, -1.0f},   // bottom flip checked against the fitted height below
    };
    for (const Case& c : cases) {
        // The move starts at 0.9, over B, so each case enters A afresh.
        manager.MouseMove(Vec2(0.5f, 0.9f), c.mouse);
        ASSERT_EQ(manager.GetCurrentTip(), Tip("TipA"));
        EXPECT_EQ(manager.GetCurrentTipId(), "TipA");
        manager.Update(0.02f);
        UIWidget* tip = Tip("TipA");
        EXPECT_TRUE(tip->IsVisible());
        EXPECT_NEAR(tip->GetScreenPosition().x, c.x, 1e-5f);
        // Read after Update, because the tip's height is fitted to its content and may differ from
        // the 0.1 in the file.
        const float h = tip->GetSize().y;
        const float below = c.mouse.y + 0.064f;
        // Below the pointer if it fits, otherwise above it, but not past the top edge. With the
        // pointer at 0.45, below is 0.514; a height of 0.6 would reach 1.114, and above would be
        // 0.45 - 0.6 - 0.064 = -0.214, so y becomes 0.
        const float y = below + h > 1.0f ? std::max(0.0f, c.mouse.y - h - 0.064f) : below;
        EXPECT_NEAR(tip->GetScreenPosition().y, y, 1e-5f);
    }

    // Onto the other widget: the old tip goes, the new one comes.
    manager.MouseMove(Vec2(0.1f, 0.45f), Vec2(0.1f, 0.8f));
    EXPECT_EQ(manager.GetCurrentTip(), Tip("TipB"));
    EXPECT_FALSE(Tip("TipA")->IsVisible());

    // A held button hides the tip until the pointer moves again.
    manager.Update(0.02f);
    EXPECT_TRUE(Tip("TipB")->IsVisible());
    manager.OnMouseClick(MouseButton(0), DispatchAt(Vec2(0.1f, 0.8f)));
    EXPECT_FALSE(Tip("TipB")->IsVisible());
    EXPECT_EQ(manager.GetCurrentTip(), nullptr);
    EXPECT_EQ(manager.GetCurrentTipId(), "");
}

TEST_F(TipsTest, ATipWiderThanTheScreenSticksToTheLeftEdge)
{
    // At x 0.4 the right side would end at 0.432 + 1.5, past the screen, and the flipped side
    // would start at 0.4 - 1.5 - 0.032 = -1.132. Neither fits, so x is held at 0.
    Tip("TipA")->SetSize(Vec2(1.5f, 0.1f));
    manager.MouseMove(Vec2(0.5f, 0.9f), Vec2(0.4f, 0.3f));
    manager.Update(0.02f);
    EXPECT_EQ(Tip("TipA")->GetScreenPosition().x, 0.0f);
}

// A shown tip goes as soon as the widget that asked for it is gone, hidden or covered by a panel
// opened over the pointer (a popup), without waiting for the pointer to move.
TEST_F(TipsTest, ATipClosesWhenItsWidgetGoesAwayOrIsCovered)
{
    enum Act { kNothing, kHideWidget, kHidePanel, kDeleteWidget, kBlockOver, kBlockElsewhere, kSeeThroughOver, kClose };
    const struct {
        const char* what;
        Act act;
        bool stays;
    } cases[] = {
        {"nothing happens", kNothing, true},
        {"widget hidden", kHideWidget, false},
        {"its panel hidden", kHidePanel, false},
        {"widget deleted", kDeleteWidget, false},
        {"blocking panel over the pointer", kBlockOver, false},
        {"blocking panel elsewhere", kBlockElsewhere, true},
        {"see-through panel over the pointer", kSeeThroughOver, true},
        {"closed by its owner", kClose, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the fixture itself, on top of the calls gtest makes around the test
        // body. SetUp and TearDown therefore have to stand being run twice in a row.
        SetUp();
        manager.MouseMove(Vec2(0.5f, 0.9f), Vec2(0.1f, 0.1f));
        manager.Update(0.02f);
        ASSERT_TRUE(Tip("TipA")->IsVisible());
        switch (c.act) {
        case kNothing: break;
        case kHideWidget: a->SetVisible(false); break;
        case kHidePanel: panel->SetVisible(false); break;
        // Deletes the widget, so the member a dangles until the next SetUp replaces it.
        case kDeleteWidget: panel->RemoveChild(a, true, true); break;
        case kBlockOver: Panel("popup")->SetBlockAll(true); break;
        case kBlockElsewhere: {
            UIWidget* popup = Panel("popup");
            popup->SetBlockAll(true);
            // Shrunk and moved to 0.9 to 0.95, away from the pointer at 0.1. Blocking closes a tip
            // only where the panel lies over the pointer.
            popup->SetSize(Vec2(0.05f, 0.05f));
            popup->SetPosition(Vec2(0.9f, 0.9f));
            break;
        }
        case kSeeThroughOver: Panel("popup"); break;
        case kClose: manager.CloseTip(); break;
        }
        // No mouse move is sent, so the frame update alone has to notice that the tip's reason is
        // gone.
        manager.Update(0.02f);
        EXPECT_EQ(Tip("TipA")->IsVisible(), c.stays);
        EXPECT_EQ(manager.GetCurrentTip() != nullptr, c.stays);
        TearDown();
    }
}

TEST_F(TipsTest, AnUnknownTipShowsNothing)
{
    a->SetTip("NoSuchTip");
    manager.MouseMove(Vec2(0.5f, 0.9f), Vec2(0.1f, 0.1f));
    EXPECT_EQ(manager.GetCurrentTip(), nullptr);
    a->SetTip("_TipsPanel");  // the tips panel itself is no tip
    manager.MouseMove(Vec2(0.1f, 0.1f), Vec2(0.2f, 0.1f));
    EXPECT_EQ(manager.GetCurrentTip(), nullptr);
    manager.Update(0.02f);
    // The refused name must not lead to the container being hidden as if it were a tip.
    EXPECT_TRUE(manager.GetTipsPanel()->IsVisible());
}

// Every reference the manager keeps, to a widget that is then deleted, and every event after.
TEST_F(DispatchTest, EventsAfterAReferencedWidgetWasDeletedAreSafe)
{
    enum Ref { kFocus, kTextFocus, kCapture, kDrag, kDropDown, kNavigation };
    const struct {
        const char* name;
        Ref ref;
    } cases[] = {{"focus", kFocus},     {"text focus", kTextFocus}, {"capture", kCapture},
                 {"drag", kDrag},       {"drop-down", kDropDown},   {"navigation", kNavigation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager.DeleteAllPanels();
        UIWidget* panel = Panel("panel");
        UIWidget* widget = Button(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
        // Needed for the text focus case, since SetTextFocus on a widget that can't be edited
        // clears the focus instead of setting it.
        widget->SetCanEdit(true, false);
        switch (c.ref) {
        case kFocus: manager.SetFocusWidget(widget); break;
        case kTextFocus: manager.SetTextFocus(widget); break;
        case kCapture: manager.SetCapture(widget); break;
        case kDrag: manager.BeginDrag(widget); break;
        case kDropDown: manager.SetDropDown(widget); break;
        case kNavigation: manager.SetNavigationWidget(widget); break;
        }
        manager.AddPressedWidget(widget, 0);
        // Deletes the widget while the manager refers to it in the chosen way and in its pressed
        // list. From here the pointer dangles, so the checks compare with null and do not touch
        // it.
        panel->RemoveChild(widget, true, true);

        EXPECT_EQ(manager.GetFocusWidget(), nullptr);
        EXPECT_EQ(manager.GetFocusedTextField(), nullptr);
        EXPECT_EQ(manager.GetCaptureWidget(), nullptr);
        EXPECT_EQ(manager.GetDragWidget(), nullptr);
        EXPECT_EQ(manager.GetDropDown(), nullptr);
        EXPECT_EQ(manager.GetNavigationWidget(), nullptr);
        // The events run over the place where the widget was, including a release that would look
        // up the press recorded before the deletion.
        Press(kOnButton);
        manager.OnMouseHoverEnd(kOnButton, DispatchAt(kEmpty));
        manager.OnMouseDragEnd(kOnButton, DispatchAt(kEmpty));
        manager.OnKeyDown(Key(input::vk::LetterA));
        manager.OnChar('a');
        manager.OnKeyUp(Key(input::vk::Tab));
        manager.MouseMove(kEmpty, kOnButton);
        Release(kOnButton);
        manager.Update(0.02f);
    }

    // The whole panel, with a shown tip, and the tips panel itself.
    testsupport::WriteText(dir.File("tips.ui"), R"(Panel = { Name = "_TipsPanel", Children = { { Name = "T" } } })");
    manager.AddPanel("tips.ui");
    UIWidget* panel = Panel("withtip");
    Button(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f))->SetTip("T");
    manager.MouseMove(kEmpty, kOnButton);
    manager.Update(0.02f);
    // Deletes the panel along with the widget whose tip is on screen; the moves and updates that
    // follow must not reach for either.
    manager.RemovePanel(panel, true);
    manager.MouseMove(kOnButton, kEmpty);
    manager.Update(0.02f);
    manager.MouseMove(kEmpty, kOnButton);
    testsupport::WriteText(dir.File("tips2.ui"), R"(Panel = { Name = "_TipsPanel" })");
    // A second panel of the same name arrives without the child "T", so a tip remembered from the
    // first one must not survive the change.
    manager.AddPanel("tips2.ui");
    manager.Update(0.02f);
    EXPECT_EQ(manager.GetCurrentTip(), nullptr);
}

TEST_F(DispatchTest, HidingAWidgetEndsItsCaptureAndFocus)
{
    UIWidget* panel = Panel("panel");
    UIWidget* widget = Button(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
    widget->SetCanEdit(true, false);
    manager.SetTextFocus(widget);
    manager.SetCapture(widget);
    manager.SetDropDown(widget);
    // The parent is hidden, not the widget, so the manager has to let go of references to widgets
    // further down the tree as well.
    panel->SetVisible(false);
    EXPECT_EQ(manager.GetCaptureWidget(), nullptr);
    EXPECT_EQ(manager.GetFocusWidget(), nullptr);
    EXPECT_EQ(manager.GetFocusedTextField(), nullptr);
    EXPECT_EQ(manager.GetDropDown(), nullptr);
    EXPECT_FALSE(events.Has("W:lmb_release"));  // no release was sent
}

} // namespace
