// The widget base: the named tree, tags, state numbers, geometry, events storage, and reading,
// writing and duplicating widgets through their .ui tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "widget_script.h"
#include "app/app_services.h"
#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "platform/mouse.h"
#include "sprite_fixture.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_mover.h"
#include "ui/ui_skin.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_classes.h"
#include "ui/ui_widget_links.h"

namespace {

using widgetscript::LuaChunk;
using widgetscript::SaveText;

using ui::UIWidget;
using testsupport::ScopedLogCapture;

// Builds a widget with no parent and no name, then fills it from the named global of the script
// text. A script that does not run or a table that does not load is recorded by EXPECT, so the
// test goes on and still gets a widget to look at instead of null. The chunk is gone when the
// caller reads the widget, so nothing a test checks may depend on the chunk being alive.
std::unique_ptr<UIWidget> LoadWidget(const std::string& text, const char* global = "W")
{
    LuaChunk chunk(text);
    EXPECT_TRUE(chunk.Ok()) << text;
    auto widget = std::make_unique<UIWidget>(nullptr, std::string());
    EXPECT_TRUE(widget->Load(chunk.Global(global)));
    return widget;
}

// Save and Load the text again; once loaded, a widget saves the same text every time.
std::unique_ptr<UIWidget> RoundTrip(UIWidget& widget)
{
    // The original's own text is not compared, because loading may settle values into another
    // form: a rectangle is shifted, a tag list trimmed. The second and third generations have to
    // agree. The widget handed back is the second generation, the one read from the original's
    // text.
    auto again = LoadWidget(SaveText(widget));
    const std::string second = SaveText(*again);
    auto third = LoadWidget(second);
    EXPECT_EQ(SaveText(*third), second);
    return again;
}

// Passing the parent to the constructor does not list the child; AddChild does. Once listed, the
// child belongs to the parent and is destroyed with it, so tests hold a bare pointer and never
// delete it. If the parent refuses the name, the child still belongs to this function, which
// deletes it and returns null.
UIWidget* AddNamed(UIWidget& parent, const std::string& name)
{
    auto* child = new UIWidget(&parent, name);
    if (!parent.AddChild(child)) {
        delete child;
        return nullptr;
    }
    return child;
}

// Gives the direct children in list order, without descending. The order matters to the tests, as
// renaming, saving and hit testing all depend on it.
std::vector<std::string> ChildNames(UIWidget& widget)
{
    std::vector<std::string> names;
    for (auto& entry : widget) names.push_back(entry.item->GetName());
    return names;
}

// The name counters, the widget links and the script helper are shared by the whole process, so
// they are put back before each test. Without that, expected names such as Noname_widget0 and
// Clone_0 would depend on which tests ran earlier.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIWidget::ResetNameCountersForTests();
        ui::ResetWidgetLinks();
        script::ScriptHelper::ResetForTests();
    }
    void TearDown() override
    {
        // Back to the links the program starts with, for the suites that run after this one.
        ui::ResetWidgetLinks();
        // Installed after the reset, which clears whatever links a test set for itself.
        ui::InstallManagerLinks();
        ui::UISkin::InstallWidgetLinks();
    }
};

// ---- Numbers and names ------------------------------------------------------------------------

TEST_F(WidgetTest, KindAndEventNames)
{
    // Kind 28 is the last with a word of its own. Numbers on either side of the table, here 29 and
    // -1, get the word of kind 0, so the word alone cannot tell a bad number from a plain widget.
    const std::pair<int32_t, const char*> kinds[] = {
        {0, "widget"}, {1, "panel"}, {22, "scrolllist"}, {28, "vanim"}, {29, "widget"}, {-1, "widget"}};
    for (const auto& [kind, word] : kinds) EXPECT_STREQ(UIWidget::GetKindName(kind), word) << kind;

    // These words also serve as keys in the .ui tables, as lmb_click and tab_key do further down,
    // so spellings like loose_focus and hoover have to stay as they are. The numbers 16, 17, 19,
    // 33 and 34 are usable events that share the word unknown; 99 and -1 get it because they lie
    // outside the table.
    const std::pair<int32_t, const char*> events[] = {
        {0, "on_load"},      {2, "loose_focus"},  {7, "hoover"},   {14, "lmb_release"}, {16, "unknown"},
        {17, "unknown"},     {18, "slider_change"}, {19, "unknown"}, {30, "tab_key"},    {32, "graph_dropped"},
        {33, "unknown"},     {34, "unknown"},     {99, "unknown"}, {-1, "unknown"}};
    for (const auto& [event, name] : events) EXPECT_STREQ(UIWidget::GetEventName(event), name) << event;
}

TEST_F(WidgetTest, SnapWords)
{
    // Words match without regard to case. A word of the other axis, such as top for the horizontal
    // snap, counts as no snap, just like none and the empty string.
    const std::pair<const char*, int32_t> horz[] = {{"left", 1}, {"CENTER", 2}, {"Right", 3}, {"fill", 4},
                                                    {"full", 5}, {"expand", 6}, {"none", 0}, {"top", 0}, {"", 0}};
    for (const auto& [word, mode] : horz) EXPECT_EQ(UIWidget::ParseSnapHorz(word), mode) << word;
    const std::pair<const char*, int32_t> vert[] = {{"top", 1}, {"center", 2}, {"BOTTOM", 3}, {"left", 0}};
    for (const auto& [word, mode] : vert) EXPECT_EQ(UIWidget::ParseSnapVert(word), mode) << word;
    // The last mode is 6, so 7 is the first number past the end and falls back to none.
    EXPECT_STREQ(UIWidget::GetSnapHorzName(7), "none");
    EXPECT_STREQ(UIWidget::GetSnapVertName(3), "bottom");
}

// ---- Tree -------------------------------------------------------------------------------------

TEST_F(WidgetTest, DuplicateChildIsRefusedWithoutTakingTheParent)
{
    UIWidget root(nullptr, "root");
    UIWidget* first = AddNamed(root, "button");
    ASSERT_NE(first, nullptr);

    // This widget lives on the stack, so the refusal must leave it unowned: a parent that listed
    // it would try to delete it when the tree goes.
    UIWidget other(nullptr, "BUTTON");  // the same name in capitals
    EXPECT_FALSE(root.AddChild(&other));
    EXPECT_EQ(other.GetParent(), nullptr);
    EXPECT_EQ(root.GetCount(), 1u);
    EXPECT_EQ(root.FindChild("Button"), first);

    // An empty name and a null pointer are refused as well, and neither changes the count.
    UIWidget unnamed(nullptr, "");
    EXPECT_FALSE(root.AddChild(&unnamed));
    EXPECT_FALSE(root.AddChild(nullptr));
    EXPECT_EQ(root.GetCount(), 1u);
}

TEST_F(WidgetTest, LoadDropsAChildWhoseNameASiblingHolds)
{
    ScopedLogCapture log;
    // Loading carries on after the duplicate: ok stays with its own tip, the second entry is
    // thrown away whole, and cancel is still read. The warning quotes the rejected name as the
    // table spells it.
    auto panel = LoadWidget(R"lua(W = { Name = "panel", Children = {
        { Name = "ok", Tip = "first" },
        { Name = "OK", Tip = "second" },
        { Name = "cancel" },
    } })lua");
    EXPECT_EQ(ChildNames(*panel), (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_EQ(panel->FindChild("ok")->GetTip(), "first");
    EXPECT_TRUE(log.Contains("Duplicate child name 'OK'")) << log.Text();
}

TEST_F(WidgetTest, FindChildSearchesDepthFirstInListOrder)
{
    UIWidget root(nullptr, "root");
    UIWidget* a = AddNamed(root, "a");
    UIWidget* b = AddNamed(root, "b");
    // Two widgets answer to this name, one under a and one under b. Since a comes first in the
    // list and its subtree is searched before b is reached, the one under a is found.
    UIWidget* deep = AddNamed(*a, "target");
    AddNamed(*b, "TARGET");
    EXPECT_EQ(root.FindChild("target"), deep);
    // The search starts with the widget itself, so a root can find itself by name.
    EXPECT_EQ(root.FindChild("ROOT"), &root);
    EXPECT_EQ(root.FindChild("missing"), nullptr);
    // The cast gives the null a definite pointer type for the call. A null name finds nothing and
    // is not an error.
    EXPECT_EQ(root.FindChild(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(root.FindChildFormat("tar%s", "get"), deep);
    EXPECT_EQ(deep->GetRoot(), &root);

    std::vector<UIWidget*> all;
    // With recursion the order is a, target, b, TARGET: each child is followed at once by its own
    // children. The root itself is left out, which makes four entries.
    root.CollectChildren(all, true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], deep);
    root.CollectChildren(all, false);  // clears first
    EXPECT_EQ(all, (std::vector<UIWidget*>{a, b}));
}

TEST_F(WidgetTest, FindByKindAnswersOnlyThatKind)
{
    UIWidget root(nullptr, "root");
    // The object stays a plain UIWidget and just its kind number changes. That is enough for
    // FindSlider, so these lookups go by the number and not by the C++ class.
    AddNamed(root, "s")->SetKind(UIWidget::KIND_SLIDER);
    EXPECT_NE(root.FindSlider("s"), nullptr);
    EXPECT_EQ(root.FindVerSlider("s"), nullptr);
    EXPECT_EQ(root.FindProgress("s"), nullptr);
}

TEST_F(WidgetTest, RenameMovesToTheEndAndRefusesASiblingsName)
{
    ScopedLogCapture log;
    UIWidget root(nullptr, "root");
    UIWidget* a = AddNamed(root, "a");
    AddNamed(root, "b");
    // The list goes from a, b to b, c: a renamed child is put back at the end. Its place matters
    // to code that goes by list order, since the last child wins in hit testing and children are
    // saved in that order.
    a->Rename("c");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(root.FindChild("a"), nullptr);
    EXPECT_EQ(root.FindChild("c"), a);

    a->Rename("B");  // would leave the widget outside its parent's list
    // The refused rename leaves both the name and the membership untouched, and B collides with b
    // because sibling names are compared without case.
    EXPECT_EQ(a->GetName(), "c");
    EXPECT_EQ(root.GetCount(), 2u);
    EXPECT_TRUE(log.Contains("already holds that name"));

    // Without a parent there are no siblings to collide with, so the new name is simply taken.
    UIWidget loose(nullptr, "x");
    loose.Rename("y");
    EXPECT_EQ(loose.GetName(), "y");
}

TEST_F(WidgetTest, RemoveChildKeepsOrDeletes)
{
    UIWidget root(nullptr, "root");
    UIWidget* kept = AddNamed(root, "kept");
    AddNamed(root, "gone");
    // With false as the second argument the child is unlisted and its parent cleared, but the
    // object lives on and belongs to the caller.
    EXPECT_TRUE(root.RemoveChild(kept, false, true));
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_FALSE(root.RemoveChild(kept, false, true));  // no longer listed
    // Takes over the detached widget, which no tree will delete any more. This waits until the
    // second RemoveChild has shown that an unlisted child is refused.
    std::unique_ptr<UIWidget> own(kept);
    // With true as the second argument the parent deletes the child, so no pointer to it may be
    // kept.
    EXPECT_TRUE(root.RemoveChild(root.FindChild("gone"), true, true));
    EXPECT_TRUE(root.IsEmpty());
}

TEST_F(WidgetTest, FindWidgetAtPrefersTheLastChild)
{
    UIWidget root(nullptr, "root");
    // The child under covers 0.1 to 0.6 on both axes and over covers 0.3 to 0.8. The point 0.4
    // lies in both, 0.2 lies in under alone, and (0.95, 0.05) lies in neither child, which leaves
    // the root.
    root.Create("root", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* under = AddNamed(root, "under");
    under->Create("under", {0.1f, 0.1f}, {0.5f, 0.5f});
    UIWidget* over = AddNamed(root, "over");
    over->Create("over", {0.3f, 0.3f}, {0.5f, 0.5f});
    EXPECT_EQ(root.FindWidgetAt({0.4f, 0.4f}, false), over);
    EXPECT_EQ(root.FindWidgetAt({0.2f, 0.2f}, false), under);
    EXPECT_EQ(root.FindWidgetAt({0.95f, 0.05f}, false), &root);
    EXPECT_EQ(root.FindWidgetAt({0.95f, 0.05f}, true), nullptr);  // nothing clickable
    // A hidden widget is passed over, so the same point now reaches the one beneath it.
    over->SetVisible(false);
    EXPECT_EQ(root.FindWidgetAt({0.4f, 0.4f}, false), under);
}

TEST_F(WidgetTest, DestroyingATreeTellsTheManagerOfEveryWidget)
{
    // Static, because the link takes a lambda without captures, which can still reach a static
    // local. It is emptied first, as its contents would survive into a repeated run of the test.
    static std::vector<std::string> destroyed;
    destroyed.clear();
    ui::WidgetLinks links;
    links.widgetDestroyed = [](UIWidget* w) { destroyed.push_back(w->GetName()); };
    ui::SetWidgetLinks(links);
    {
        // The inner block ends the tree's life before the check, so that the destructors have run
        // by then.
        UIWidget root(nullptr, "root");
        AddNamed(*AddNamed(root, "a"), "a1");
        AddNamed(root, "b");
    }
    // The widget is announced before its children go.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"root", "a", "a1", "b"}));
}

TEST_F(WidgetTest, TheManagerHearsOfEveryDestroyedWidget)
{
    static std::vector<std::string> heard;
    heard.clear();
    int listener = 0;
    ui::UIManager& manager = ui::UIManager::Instance();
    // The address of the local serves as the key under which the listener is added and later
    // removed. The manager outlives this test, so the listener has to be taken off again before
    // the local goes away.
    manager.GetWidgetDestroyedEvent().AddListener(&listener, [](UIWidget* w, void*, uint32_t) { heard.push_back(w->GetName()); });
    auto* widget = new UIWidget(nullptr, "w");
    // A widget without a parent still reports the one shared manager.
    EXPECT_EQ(widget->GetManager(), &manager);
    delete widget;
    manager.GetWidgetDestroyedEvent().RemoveListener(&listener);
    EXPECT_EQ(heard, (std::vector<std::string>{"w"}));
}

TEST_F(WidgetTest, ServesAsAnApplicationWidget)
{
    UIWidget root(nullptr, "root");
    UIWidget* label = AddNamed(root, "label");
    // The application sees widgets through the app::Widget interface. FromAppWidget leads back to
    // the same object, not to a copy, so changes made through the view show on the widget
    // directly.
    app::Widget* view = root.AsAppWidget();
    app::Widget* found = view->FindChild("LABEL");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(UIWidget::FromAppWidget(found), label);
    EXPECT_EQ(view->FindChild("nothing"), nullptr);
    found->SetVisible(false);
    EXPECT_FALSE(label->IsVisible());
    found->SetText(u"Hello");
    // The text went in as UTF-16 through the interface and is read back here as a narrow string.
    EXPECT_EQ(label->GetSourceText(), "Hello");
    EXPECT_EQ(UIWidget::FromAppWidget(nullptr), nullptr);
}

// ---- Tags -------------------------------------------------------------------------------------

TEST_F(WidgetTest, TagListsAreTrimmedAndDuplicatesLogged)
{
    ScopedLogCapture log;
    UIWidget w(nullptr, "w");
    // Commas part the items, and blanks around an item are dropped, while blanks inside the
    // brackets are kept: beta gets the value " 2 ". The empty item between two commas is skipped.
    // A value runs to the last bracket of its item, so delta gets "x]y". Alpha repeats alpha in
    // other letters and is refused with a log line.
    w.AddTagList("  alpha ,\tbeta[ 2 ],,gamma[],Alpha[again], delta[x]y] ");
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"ALPHA", ""}, {"beta", " 2 "}, {"gamma", ""}, {"delta", "x]y"}};
    EXPECT_EQ(w.GetTags().GetCount(), 4u);
    for (const Case& c : cases) {
        const UIWidget::WIDGET_TAG* tag = w.FindTag(c.name);
        ASSERT_NE(tag, nullptr) << c.name;
        EXPECT_EQ(tag->value, c.value) << c.name;
    }
    EXPECT_TRUE(log.Contains("More than one instance of tag 'Alpha' in Widget: w")) << log.Text();
    // The list is written back in order and without padding. A tag with an empty value loses its
    // brackets, so gamma[] comes back as gamma.
    EXPECT_EQ(w.GetTagList(), "alpha,beta[ 2 ],gamma,delta[x]y]");
}

TEST_F(WidgetTest, CollectByTagMatchesValuesWithoutCase)
{
    UIWidget root(nullptr, "root");
    UIWidget* a = AddNamed(root, "a");
    UIWidget* a1 = AddNamed(*a, "a1");
    UIWidget* b = AddNamed(root, "b");
    a->AddTag("kind", "Button");
    // Neither the tag name nor its value matches in case with what is searched for below, yet a1
    // is still found.
    a1->AddTag("KIND", "button");
    b->AddTag("kind", "label");
    std::vector<UIWidget*> out;
    root.CollectByTag(out, "kind", "BUTTON", true);
    EXPECT_EQ(out, (std::vector<UIWidget*>{a, a1}));
    // The list is emptied by hand between the two searches; CollectChildren, by contrast, clears
    // the list it is given.
    out.clear();
    // An empty value matches whatever value the tag has, so both Button and label qualify. With
    // recursion off, a1 is not reached.
    root.CollectByTag(out, "kind", "", false);
    EXPECT_EQ(out, (std::vector<UIWidget*>{a, b}));
}

// ---- State ------------------------------------------------------------------------------------

TEST_F(WidgetTest, StateIndexFollowsActiveHeldAndLoading)
{
    struct Case {
        bool active;
        bool held;
        int32_t state;
        int32_t expected;
    };
    // The inactive rule is applied before the held rule: an inactive widget answers 9 even when
    // held. An active held one answers 1 whatever state is asked for. Otherwise 0, 1 and 2 stand
    // for themselves, and numbers outside them, such as 5 or -1, fall back to 0.
    const Case cases[] = {
        {true, false, 0, 0}, {true, false, 1, 1},  {true, false, 2, 2}, {true, false, 5, 0}, {true, false, -1, 0},
        {false, false, 1, 9}, {false, true, 2, 9}, {true, true, 0, 1},  {true, true, 2, 1},
    };
    for (const Case& c : cases) {
        UIWidget w(nullptr, "w");
        w.SetActive(c.active);
        w.SetHeld(c.held);
        EXPECT_EQ(w.GetStateIndex(c.state), c.expected) << c.active << c.held << c.state;
    }
    // While loading the inactive and held rules do not apply.
    auto loaded = LoadWidget("W = { Active = 0 }");
    EXPECT_FALSE(loaded->IsActive());
    // Loading is over by now, so the inactive rule applies again and state 1 gives 9.
    EXPECT_EQ(loaded->GetStateIndex(1), 9);
}

TEST_F(WidgetTest, StateChangeWithoutAPreviousImageDoesNotFade)
{
    UIWidget w(nullptr, "w");
    // A fade time alone is not enough to start a fade. This widget has no image to fade from, so
    // the remaining time stays negative, the value that means no fade is running.
    w.SetStateFadeTime(0.5f);
    w.SetMouseStateRaw(1);
    EXPECT_EQ(w.GetPrevMouseState(), 0);
    EXPECT_EQ(w.GetMouseState(), 1);
    EXPECT_LT(w.GetStateFade().remaining, 0.0f);
    w.SetMouseStateRaw(1);  // no change
    // Setting the same state again must not touch the previous one; had it been overwritten, it
    // would read 1 here.
    EXPECT_EQ(w.GetPrevMouseState(), 0);
    w.SetMouseStateRaw(2);
    EXPECT_EQ(w.GetPrevMouseState(), 1);
    EXPECT_LT(w.GetStateFade().remaining, 0.0f);
}

TEST_F(WidgetTest, RotationWrapsIntoOneTurn)
{
    // The result always has to lie from 0 up to, but not including, 360. For example 725 loses two
    // turns and gives 5, while -90 gains one and gives 270.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f},     {359.995f, 359.995f}, {360.0f, 0.0f},
                                             {725.0f, 5.0f},   {-90.0f, 270.0f},     {-720.0f, 0.0f}};
    UIWidget w(nullptr, "w");
    for (const auto& [given, wrapped] : cases) {
        w.SetRotation(given);
        EXPECT_NEAR(w.GetRotation(), wrapped, 0.001f) << given;
        EXPECT_LT(w.GetRotation(), 360.0f);
        // The text field keeps a rotation of its own, which has to follow the widget's or the text
        // would turn differently from its box.
        EXPECT_EQ(w.GetTextField().GetRotation(), w.GetRotation());
    }
    // Adding 360 to so small a negative number gives exactly 360 in float, because neighbouring
    // floats there are about 0.00003 apart. The upper limit therefore has to hold after the
    // addition as well.
    w.SetRotation(-1e-7f);  // rounds up to 360 in float
    EXPECT_LT(w.GetRotation(), 360.0f);
}

TEST_F(WidgetTest, SetEventRefusesNumbersOutsideTheTable)
{
    ScopedLogCapture log;
    UIWidget w(nullptr, "w");
    auto fn = [](void*, int32_t, UIWidget*) {};
    // Valid numbers run from 0 to 34, so both ends are tried here, and the next line tries their
    // neighbours outside.
    for (int32_t event : {0, 34}) EXPECT_TRUE(w.SetEvent(event, nullptr, fn)) << event;
    for (int32_t event : {-1, 35, 1000}) EXPECT_FALSE(w.SetEvent(event, nullptr, fn)) << event;
    EXPECT_TRUE(w.GetEventDelegate(34).IsBound());
    // Reading a number outside the table is harmless: an unbound delegate or an empty string comes
    // back.
    EXPECT_FALSE(w.GetEventDelegate(35).IsBound());
    EXPECT_FALSE(w.SetEventString(35, "x"));
    EXPECT_EQ(w.GetEventString(-1), "");

    UIWidget* child = AddNamed(w, "child");
    child->SetEvent(8, nullptr, fn);
    // With false just the widget's own events are cleared; with true the children lose theirs too.
    w.ClearEvents(false);
    EXPECT_FALSE(w.GetEventDelegate(0).IsBound());
    EXPECT_TRUE(child->GetEventDelegate(8).IsBound());
    w.ClearEvents(true);
    EXPECT_FALSE(child->GetEventDelegate(8).IsBound());
}

TEST_F(WidgetTest, UserDataIsReleasedWhenReplacedAndAtTheEnd)
{
    static int released = 0;
    released = 0;
    // Counts and frees in one step. The widget gets this function together with the pointer and so
    // takes over the data: it calls the function for the old data on replacement and for the last
    // data in its destructor.
    auto release = [](void* data) {
        ++released;
        delete static_cast<int*>(data);
    };
    {
        UIWidget w(nullptr, "w");
        w.SetUserData(new int(1), release);
        w.SetUserData(new int(2), release);
        // Just the first number has been released so far; the second is still in use until the
        // block ends.
        EXPECT_EQ(released, 1);
    }
    EXPECT_EQ(released, 2);
}

// ---- Geometry ---------------------------------------------------------------------------------

TEST_F(WidgetTest, MovingAPanelMovesAllButFloatingDescendants)
{
    UIWidget panel(nullptr, "panel");
    // Positions given to children are relative to the parent. On the screen child starts at (0.2,
    // 0.3), grandchild at (0.25, 0.35), floating at (0.6, 0.6) and the widget under it at (0.7,
    // 0.6).
    panel.SetPosition({0.1f, 0.1f});
    UIWidget* child = AddNamed(panel, "child");
    child->SetPosition({0.1f, 0.2f});
    UIWidget* grandchild = AddNamed(*child, "grandchild");
    grandchild->SetPosition({0.05f, 0.05f});
    UIWidget* floating = AddNamed(panel, "floating");
    floating->SetPosition({0.5f, 0.5f});
    floating->SetFloating(true);
    UIWidget* underFloating = AddNamed(*floating, "under");
    underFloating->SetPosition({0.1f, 0.0f});

    // The panel moves by (0.2, 0.1). The child follows to (0.4, 0.4) and the grandchild to (0.45,
    // 0.45). A floating widget stays, and its whole subtree stays with it, although the widget
    // under it is not floating itself.
    panel.SetScreenPosition({0.3f, 0.2f});
    const std::pair<UIWidget*, math::Vec2> expected[] = {
        {child, {0.4f, 0.4f}},        {grandchild, {0.45f, 0.45f}},
        {floating, {0.6f, 0.6f}},     {underFloating, {0.7f, 0.6f}},  // floating keeps its place
    };
    for (const auto& [widget, pos] : expected) {
        EXPECT_NEAR(widget->GetScreenPosition().x, pos.x, 1e-6f) << widget->GetName();
        EXPECT_NEAR(widget->GetScreenPosition().y, pos.y, 1e-6f) << widget->GetName();
    }
    EXPECT_NEAR(child->GetRelativeScreenPos().x, 0.1f, 1e-6f);
    // Floating stood 0.5 to the right of the panel. The panel has come 0.2 closer, so 0.6 - 0.3 =
    // 0.3 is left.
    EXPECT_NEAR(floating->GetRelativeScreenPos().x, 0.3f, 1e-6f);
}

TEST_F(WidgetTest, NegativeSizeFlipsAndBoundsCoverTheTree)
{
    UIWidget w(nullptr, "w");
    // A negative width is kept as a flip flag plus a positive size, so code that reads the size
    // never has to deal with the sign from here.
    w.SetSize({-0.2f, 0.1f});
    EXPECT_TRUE(w.GetFlipX());
    EXPECT_FALSE(w.GetFlipY());
    EXPECT_FLOAT_EQ(w.GetSize().x, 0.2f);

    // Setting the position directly does not shift a flipped widget, unlike loading one from a
    // table. Its rectangle runs from 0.1 to 0.3 across.
    w.SetPosition({0.1f, 0.1f});
    UIWidget* child = AddNamed(w, "c");
    child->SetPosition({0.5f, -0.05f});
    child->SetSize({0.1f, 0.1f});
    // Seeded inside out, with lo at the far corner and hi at the origin, so that taking minimum
    // and maximum ends at the tree's own rectangle.
    math::Vec2 lo{1.0f, 1.0f};
    math::Vec2 hi{0.0f, 0.0f};
    w.GetBounds(lo, hi);
    // The child lands at (0.6, 0.05) and ends at (0.7, 0.15). Left and bottom edges come from the
    // parent, 0.1 and 0.2, while top and right edges come from the child, 0.05 and 0.7.
    EXPECT_FLOAT_EQ(lo.x, 0.1f);
    EXPECT_FLOAT_EQ(lo.y, 0.05f);
    EXPECT_FLOAT_EQ(hi.x, 0.7f);
    EXPECT_FLOAT_EQ(hi.y, 0.2f);
}

TEST_F(WidgetTest, AbsolutePositionStopsAtAPanelRoot)
{
    auto tree = LoadWidget(R"lua(W = { Name = "outer", Pos = {0.1, 0.1}, Children = {
        { Name = "panel", Pos = {0.2, 0.2}, Children = { { Name = "leaf", Pos = {0.05, 0.0} } } } } })lua");
    UIWidget* panel = tree->FindChild("panel");
    UIWidget* leaf = tree->FindChild("leaf");
    // Adds the layout positions up the whole chain: 0.05 + 0.2 + 0.1 = 0.35.
    EXPECT_NEAR(leaf->GetPosition(true, true).x, 0.35f, 1e-6f);
    panel->SetPanelRoot(true);
    // The sum now stops after the panel: 0.05 + 0.2 = 0.25, without the outer 0.1.
    EXPECT_NEAR(leaf->GetPosition(true, true).x, 0.25f, 1e-6f);  // the panel's layout position only
    // With false as the first argument nothing is added, so the leaf's own position is returned.
    // With false as the second, on the next line, the panel root is ignored and the full 0.35
    // comes back.
    EXPECT_NEAR(leaf->GetPosition(false, true).x, 0.05f, 1e-6f);
    EXPECT_NEAR(leaf->GetPosition(true, false).x, 0.35f, 1e-6f);
}

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(WidgetTest, LoadDefaultsAndGeneratedNames)
{
    auto w = LoadWidget("W = { Children = { {}, { Name = 'x' }, {} } }");
    EXPECT_EQ(w->GetName(), "Noname_widget0");  // the parent before its children
    // A child with a name of its own uses up no number, so the third child gets 2.
    EXPECT_EQ(ChildNames(*w), (std::vector<std::string>{"Noname_widget1", "x", "Noname_widget2"}));
    EXPECT_FLOAT_EQ(w->GetSize().x, 0.3f);
    EXPECT_FLOAT_EQ(w->GetSize().y, 0.3f);
    EXPECT_TRUE(w->IsActive());
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(w->GetColor(), 0xFFFFFFFFu);
    // The default of -1 means that no fade time was given.
    EXPECT_EQ(w->GetStateFadeTime(), -1.0f);
    EXPECT_TRUE(w->GetPlaySoundEvent());
}

TEST_F(WidgetTest, IntKeysCountBooleansAsMissing)
{
    struct Case {
        const char* table;
        bool visible;
        bool active;
        bool canDrag;
    };
    // Visible, Active and CanDrag are read as integers, so Active = false leaves the widget
    // active, while Active = 0 turns it off. The tests also differ per key: Visible = 2 hides, yet
    // CanDrag = 3 allows dragging. Other keys, such as Floating and PlaySoundEvent, do take
    // booleans, so the reading of one key says nothing about another.
    const Case cases[] = {
        {"W = { Visible = false }", true, true, false},  // a boolean is no int: the default stands
        {"W = { Visible = 0 }", false, true, false},
        {"W = { Visible = 2 }", false, true, false},     // any value but 1 hides
        {"W = { Visible = true, Active = false }", true, true, false},
        {"W = { Active = 0, CanDrag = 3 }", true, false, true},
        {"W = { CanDrag = true }", true, true, false},
    };
    for (const Case& c : cases) {
        auto w = LoadWidget(c.table);
        EXPECT_EQ(w->IsVisible(), c.visible) << c.table;
        EXPECT_EQ(w->IsActive(), c.active) << c.table;
        EXPECT_EQ(w->GetCanDrag(), c.canDrag) << c.table;
    }
}

TEST_F(WidgetTest, LoadReadsFlagsSnapsAndAutofit)
{
    struct Case {
        const char* table;
        bool blockAll;
        int32_t autofit;
        int32_t snapHorz;
        int32_t snapVert;
    };
    // A known Autofit word goes before FitText: MULTI gives 2 although FitText asks for 1. An
    // unknown word such as wide is ignored and leaves the choice to FitText. Snap words are
    // checked per axis, so bottom does nothing for the horizontal snap.
    const Case cases[] = {
        {"W = { BlockAll = true, ClickThru = true }", false, 0, 0, 0},  // ClickThru wins
        {"W = { BlockAll = 1 }", true, 0, 0, 0},
        {"W = { Autofit = 'MULTI', FitText = true }", false, 2, 0, 0},
        {"W = { FitText = true }", false, 1, 0, 0},
        {"W = { Autofit = 'wide', FitText = 1 }", false, 1, 0, 0},
        {"W = { SnapToHorz = 'Right', SnapToVert = 'expand' }", false, 0, 3, 6},
        {"W = { SnapToHorz = 'bottom', SnapToVert = 'left' }", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto w = LoadWidget(c.table);
        EXPECT_EQ(w->GetBlockAll(), c.blockAll) << c.table;
        EXPECT_EQ(w->GetAutofit(), c.autofit) << c.table;
        EXPECT_EQ(w->GetSnapHorz(), c.snapHorz) << c.table;
        EXPECT_EQ(w->GetSnapVert(), c.snapVert) << c.table;
    }
}

TEST_F(WidgetTest, FlippedWidgetLoadsAtItsLeftEdgeAndSavesAsLoaded)
{
    // In the table a negative width means that the widget reaches leftwards from Pos. Loading
    // turns this into a left edge at 0.5 - 0.2 = 0.3 with a positive width of 0.2.
    auto w = LoadWidget("W = { Name = 'f', Pos = {0.5, 0.1}, Size = {-0.2, 0.1} }");
    EXPECT_TRUE(w->GetFlipX());
    EXPECT_FALSE(w->GetFlipY());
    EXPECT_NEAR(w->GetScreenPosition().x, 0.3f, 1e-6f);
    EXPECT_NEAR(w->GetSize().x, 0.2f, 1e-6f);
    const std::string text = SaveText(*w);
    // Saving undoes the shift and restores the sign. Writing the left edge of 0.3 with the
    // negative width instead would move the widget 0.2 further left on each save and load.
    EXPECT_NE(text.find("Pos = { 0.500000, 0.100000 }"), std::string::npos) << text;
    EXPECT_NE(text.find("Size = { -0.200000, 0.100000 }"), std::string::npos) << text;
    auto again = RoundTrip(*w);
    EXPECT_TRUE(again->GetFlipX());
    EXPECT_NEAR(again->GetScreenPosition().x, 0.3f, 1e-6f);

    // The vertical axis follows the same rule: 0.5 - 0.2 = 0.3.
    auto both = LoadWidget("W = { Pos = {0.5, 0.5}, Size = {-0.1, -0.2} }");
    EXPECT_TRUE(both->GetFlipY());
    EXPECT_NEAR(both->GetScreenPosition().y, 0.3f, 1e-6f);
    RoundTrip(*both);
}

TEST_F(WidgetTest, TheUnknownKeyFillsEveryUnnamedEvent)
{
    // Events are looked up in the table by their word, and five numbers share the word unknown, so
    // one key reaches all five. Events with a word of their own are not touched, as the empty
    // release event shows.
    auto w = LoadWidget("W = { unknown = 'Run()', lmb_click = 'Click()', tab_key = 'Tab()' }");
    for (int32_t event : {16, 17, 19, 33, 34}) EXPECT_EQ(w->GetEventString(event), "Run()") << event;
    EXPECT_EQ(w->GetEventString(8), "Click()");
    EXPECT_EQ(w->GetEventString(30), "Tab()");
    EXPECT_EQ(w->GetEventString(14), "");

    UIWidget only(nullptr, "only");
    // Just number 16 is set here. It is saved under the shared word, so after loading the other
    // four hold the string as well: the file cannot keep them apart.
    only.SetEventString(16, "Long()");
    const std::string text = SaveText(only);
    EXPECT_NE(text.find("unknown = \"Long()\""), std::string::npos) << text;
    auto back = LoadWidget(text);
    for (int32_t event : {16, 17, 19, 33, 34}) EXPECT_EQ(back->GetEventString(event), "Long()") << event;
}

TEST_F(WidgetTest, AnyBytesSurviveSaveThenLoad)
{
    // Each text strains another part of the Lua writer: quotes, backslashes, long brackets, line
    // ends, a NUL, format signs, bytes outside ASCII, and a string that would end its literal
    // early and run as code. The NUL text needs its length spelled out, as construction from a
    // literal stops at the first NUL. The length of 11 also takes in the one that ends the
    // literal.
    const std::string nasty[] = {
        std::string("quote \" and 'single'"),
        std::string("back\\slash\\"),
        std::string("]] closes a long string [[ and ]=]"),
        std::string("new\nline\r\ttab"),
        std::string("nul\0inside", 11),
        std::string("%s %d %n format"),
        std::string("\x01\x7f\xff high bytes"),
        std::string("\"); os.exit(1) --"),
    };
    for (const std::string& text : nasty) {
        SCOPED_TRACE(text);
        // The prefix keeps the root's name different from the child's, which is the bare text.
        UIWidget w(nullptr, "name " + text);
        w.SetTip(text);
        w.SetNext(text);
        w.SetCursor(text);
        w.SetClickSound(text);
        w.SetOverSound(text);
        w.SetEventString(UIWidget::EVENT_LMB_RELEASE, text);
        w.SetEventString(UIWidget::EVENT_LMB_LONG_PRESS, text);
        // The tag value travels inside the saved tag list, so it passes through both the tag
        // parser and the Lua quoting.
        w.AddTag("t", text);
        UIWidget* child = AddNamed(w, text);
        ASSERT_NE(child, nullptr);
        child->SetTip(text);

        auto back = RoundTrip(w);
        EXPECT_EQ(back->GetName(), "name " + text);
        EXPECT_EQ(back->GetTip(), text);
        EXPECT_EQ(back->GetNext(), text);
        EXPECT_EQ(back->GetCursor(), text);
        EXPECT_EQ(back->GetClickSound(), text);
        EXPECT_EQ(back->GetOverSound(), text);
        EXPECT_EQ(back->GetEventString(UIWidget::EVENT_LMB_RELEASE), text);
        EXPECT_EQ(back->GetEventString(UIWidget::EVENT_LMB_LONG_PRESS), text);
        ASSERT_NE(back->FindTag("t"), nullptr);
        EXPECT_EQ(back->FindTag("t")->value, text);
        // Stops here if the child is missing, since begin() is dereferenced next.
        ASSERT_EQ(back->GetCount(), 1u);
        EXPECT_EQ(back->begin()->item->GetName(), text);
        EXPECT_EQ(back->begin()->item->GetTip(), text);
    }
}

TEST_F(WidgetTest, TextSurvivesSaveThenLoad)
{
    // The text lives in the text field as UTF-16: every valid UTF-8 text up to a NUL survives.
    const std::string texts[] = {"plain", "quote \" back\\ ]] [[", "two\nlines", "caf\xc3\xa9 \xf0\x9f\x98\x80"};
    // The last text needs more than plain letters: a two-byte letter, and a four-byte character
    // that becomes a surrogate pair in UTF-16 and has to be joined again on the way out.
    for (const std::string& text : texts) {
        UIWidget w(nullptr, "w");
        w.SetText(text);
        auto back = RoundTrip(w);
        EXPECT_EQ(back->GetSourceText(), text);
    }
}

TEST_F(WidgetTest, SaveWritesFlagsOnlyWhenTheyDifferFromTheDefaults)
{
    // Flags are given partly as booleans and partly as 1, but are written back as integers, so the
    // saved text does not show which form was read. The rotation of -90 is saved in its wrapped
    // form, 270.
    auto w = LoadWidget(R"lua(W = { Name = "b", Pos = {0.25, 0.5}, Size = {0.125, 0.25},
        Active = 0, Visible = 0, Floating = true, Tiled = 1, CanDrag = 1, PlaySoundEvent = false,
        DisableOverSound = true, DisableClickSound = 1, Color = {1, 0, 0, 0.5}, StateFadeTime = 0.25,
        Tags = "a, b[1]", Rotation = -90 })lua");
    const std::string text = SaveText(*w);
    // Type and Additive are expected although the table did not give them: they are written even
    // at their defaults, unlike the keys in the next loop.
    for (const char* line : {"Active = 0,", "Visible = 0,", "Floating = 1,", "Tiled = 1,", "CanDrag = 1,",
                             "PlaySoundEvent = 0,", "DisableOverSound = 1,", "DisableClickSound = 1,",
                             "Tags = \"a,b[1]\",", "StateFadeTime = 0.250000,", "Rotation = 270.000000,",
                             "Type = \"widget\",", "Additive = 0,", "Name = \"b\","}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // The tab in front of ClickSound keeps the search from matching inside DisableClickSound,
    // which is in the text.
    for (const char* key : {"UseMask", "IsPassword", "Next", "Children", "MouseOff", "SnapToHorz", "Autofit",
                            "Localize", "FontAnim", "\tClickSound"}) {
        EXPECT_EQ(text.find(key), std::string::npos) << key << "\n" << text;
    }
    auto back = RoundTrip(*w);
    EXPECT_FALSE(back->IsActive());
    EXPECT_FALSE(back->IsVisible());
    EXPECT_TRUE(back->IsFloating());
    // The mask drops the alpha byte. What is left, 0x00FF0000, is full red, so the order is alpha,
    // red, green, blue from the top byte down.
    EXPECT_EQ(back->GetColor() & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(back->GetTagList(), "a,b[1]");
    EXPECT_FLOAT_EQ(back->GetStateFadeTime(), 0.25f);
}

TEST_F(WidgetTest, TextSettingsGoToTheTextFieldAndBack)
{
    auto w = LoadWidget(R"lua(W = { Name = "t", Font = "BigFont", FontScale = 0.75, BorderSize = {0.01, 0.02},
        Localize = false, HJust = "RIGHT", VJust = "top", MaxInput = 12, CanEdit = 1, IsPassword = true,
        Underline = 1, TextColor = {0, 0, 1, 1}, Text = "secret" })lua");
    const ui::UITextField& field = w->GetTextField();
    // The field points back to its widget, so this link has to be set for each widget, clones
    // included.
    EXPECT_EQ(field.GetOwner(), w.get());
    EXPECT_EQ(field.GetFontName(), "BigFont");
    EXPECT_FLOAT_EQ(field.GetFontScale(), 0.75f);
    EXPECT_FLOAT_EQ(w->GetLayoutFontScale(), 0.75f);
    EXPECT_FLOAT_EQ(field.GetBorder().y, 0.02f);
    EXPECT_FALSE(field.IsLocalized());
    EXPECT_EQ(field.GetHJust(), ui::UITextField::kJustRight);
    EXPECT_EQ(field.GetVJust(), ui::UITextField::kJustTop);
    EXPECT_EQ(field.GetMaxInput(), 12);
    EXPECT_TRUE(field.IsEditable());
    // A single-line editor does not count as a multi-line one; the reverse does hold, as the
    // second table below shows.
    EXPECT_FALSE(field.IsMultiLineEditable());
    EXPECT_TRUE(field.IsPassword());
    EXPECT_TRUE(w->IsPassword());
    EXPECT_TRUE(field.IsUnderlined());
    EXPECT_EQ(field.GetColor(), 0xFF0000FFu);
    // The password flag does not change the stored text, which is returned, saved and loaded as it
    // was typed.
    EXPECT_EQ(w->GetSourceText(), "secret");

    const std::string text = SaveText(*w);
    for (const char* line : {"Font = \"BigFont\",", "FontScale = 0.750000,", "HJust = \"right\",", "VJust = \"top\",",
                             "MaxInput = 12,", "CanEdit = 1,", "IsPassword = 1,", "Localize = 0,", "Underline = 1,",
                             "TextColor = { 0.000000, 0.000000, 1.000000, 1.000000 },"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    auto back = RoundTrip(*w);
    EXPECT_EQ(back->GetTextField().GetHJust(), ui::UITextField::kJustRight);
    EXPECT_EQ(back->GetSourceText(), "secret");

    // The field's own limit of 256 is not written; a multi-line editor is also an editor.
    auto plain = LoadWidget("W = { MaxInput = 0, CanEditMultiline = 1 }");
    EXPECT_EQ(plain->GetTextField().GetMaxInput(), ui::UITextField::kDefaultMaxInput);
    EXPECT_TRUE(plain->GetTextField().IsEditable());
    const std::string plainText = SaveText(*plain);
    EXPECT_EQ(plainText.find("MaxInput"), std::string::npos) << plainText;
    EXPECT_NE(plainText.find("CanEditMultiline = 1,"), std::string::npos) << plainText;
}

TEST_F(WidgetTest, ChildrenAreSavedInListOrderAndReadBack)
{
    // The names run c2 before c1, so a saver that sorted its children would be noticed.
    auto w = LoadWidget(R"lua(W = { Name = "p", Pos = {0.1, 0.1}, SnapToHorz = "center", Children = {
        { Name = "c2", Pos = {0.2, 0.0}, Children = { { Name = "deep", Pos = {0.0, 0.3} } } },
        { Name = "c1", FontAnimOver = "wave[2]" } } })lua");
    const std::string text = SaveText(*w);
    EXPECT_NE(text.find("-- Child entry"), std::string::npos);
    auto back = RoundTrip(*w);
    EXPECT_EQ(ChildNames(*back), (std::vector<std::string>{"c2", "c1"}));
    UIWidget* deep = back->FindChild("deep");
    ASSERT_NE(deep, nullptr);
    // The positions add up over three levels: 0.1 + 0.2 + 0.0 = 0.3 across and 0.1 + 0.0 + 0.3 =
    // 0.4 down.
    EXPECT_NEAR(deep->GetScreenPosition().x, 0.3f, 1e-6f);
    EXPECT_NEAR(deep->GetScreenPosition().y, 0.4f, 1e-6f);
    // The hover animation is kept under index 1, the same number as the hover mouse state.
    EXPECT_EQ(back->FindChild("c1")->GetFontAnimation(1), "wave[2]");
    EXPECT_TRUE(back->FindChild("c1")->HasFontAnimations());
    EXPECT_EQ(back->GetSnapHorz(), UIWidget::SNAP_CENTER);
}

TEST_F(WidgetTest, ABrokenChildIsSkippedWithAWarning)
{
    ScopedLogCapture log;
    ui::WidgetLinks links;
    // The createChild link decides which object a child table turns into. It builds the child with
    // its parent, loads it and returns it; listing it under the parent is left to the caller. Null
    // means that the child could not be made.
    links.createChild = [](const script::LuaObject& table, UIWidget* parent) -> UIWidget* {
        if (script::ScriptHelper::GetTableString(table, "Type", "") == "broken") return nullptr;
        auto* child = new UIWidget(parent, "");
        child->Load(table);
        return child;
    };
    ui::SetWidgetLinks(links);
    // One entry is refused by the link, one is fine and one is no table at all. The bad ones cost
    // the panel just themselves.
    auto w = LoadWidget("W = { Children = { { Type = 'broken' }, { Name = 'fine' }, 'not a table' } }");
    EXPECT_TRUE(log.Contains("Unable to create child!"));
    EXPECT_NE(w->FindChild("fine"), nullptr);
}

TEST_F(WidgetTest, OnLoadFiresAfterTheChildrenAndNextGetsABackLink)
{
    static std::vector<std::string> loaded;
    loaded.clear();
    ui::WidgetLinks links;
    links.createChild = [](const script::LuaObject& table, UIWidget* parent) -> UIWidget* {
        auto* child = new UIWidget(parent, "");
        // Bound before Load, because the event fires inside Load; a handler set afterwards would
        // miss it.
        child->SetEvent(UIWidget::EVENT_ON_LOAD, nullptr,
                        [](void*, int32_t, UIWidget* w) { loaded.push_back(w->GetName()); });
        child->Load(table);
        return child;
    };
    ui::SetWidgetLinks(links);
    LuaChunk chunk(R"lua(W = { Name = "p", Children = {
        { Name = "first", Next = "SECOND", Children = { { Name = "inner" } } }, { Name = "second" } } })lua");
    // Built by hand instead of through LoadWidget, so that the panel's own handler can be in place
    // before it loads.
    UIWidget panel(nullptr, "");
    panel.SetEvent(UIWidget::EVENT_ON_LOAD, nullptr, [](void*, int32_t, UIWidget* w) { loaded.push_back(w->GetName()); });
    panel.Load(chunk.Global("W"));
    // Children report before their parent, and siblings in list order. A handler can therefore
    // count on its widget's subtree being complete.
    EXPECT_EQ(loaded, (std::vector<std::string>{"inner", "first", "second", "p"}));
    panel.OnLoaded();
    // When first is read, its target second does not exist yet, so the back link has to wait until
    // the siblings are there. SECOND finds second without regard to case.
    EXPECT_EQ(panel.FindChild("second")->GetBackLink(), "first");
}

// ---- Cloning ----------------------------------------------------------------------------------

TEST_F(WidgetTest, CloneCopiesTheWidgetButNotItsTagsChildrenOrFade)
{
    // Nearly every setting differs from its default here, so a field that Clone forgets shows up
    // as a default value below.
    auto w = LoadWidget(R"lua(W = { Name = "src", Pos = {0.1, 0.2}, Size = {-0.3, 0.4}, Tip = "tip",
        Next = "n", Cursor = "hand", BlockAll = 1, Floating = 1, Active = 0, Rotation = 45,
        Color = {0, 1, 0, 1}, Tags = "t", StateFadeTime = 0.5, Text = "hello", lmb_release = "Go()",
        FontAnimClick = "shake", Children = { { Name = "kid" } } })lua");
    w->SetKind(UIWidget::KIND_CHECKBOX);
    w->SetEvent(8, nullptr, [](void*, int32_t, UIWidget*) {});
    std::unique_ptr<UIWidget> clone(w->Clone());
    EXPECT_EQ(clone->GetName(), "Clone_0");
    // A clone takes the source's parent pointer but is not put in that parent's list, so the
    // caller owns it.
    EXPECT_EQ(clone->GetParent(), w->GetParent());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_CHECKBOX);
    EXPECT_EQ(clone->GetTip(), "tip");
    EXPECT_EQ(clone->GetNext(), "n");
    EXPECT_EQ(clone->GetCursor(), "hand");
    EXPECT_TRUE(clone->GetBlockAll());
    EXPECT_TRUE(clone->IsFloating());
    EXPECT_FALSE(clone->IsActive());
    EXPECT_TRUE(clone->GetFlipX());
    EXPECT_FLOAT_EQ(clone->GetRotation(), 45.0f);
    EXPECT_EQ(clone->GetColor(), w->GetColor());
    // Equal screen positions show that the shift for a flipped width is not applied a second time.
    EXPECT_NEAR(clone->GetScreenPosition().x, w->GetScreenPosition().x, 1e-6f);
    EXPECT_EQ(clone->GetSourceText(), "hello");
    // The clone's field must point to the clone. A plain copy of the pointer would still lead to
    // the source, which may be destroyed first.
    EXPECT_EQ(clone->GetTextField().GetOwner(), clone.get());
    EXPECT_EQ(clone->GetEventString(14), "Go()");
    EXPECT_TRUE(clone->GetEventDelegate(8).IsBound());
    EXPECT_TRUE(clone->HasFontAnimations());
    EXPECT_TRUE(clone->GetTags().IsEmpty());
    EXPECT_TRUE(clone->IsEmpty());
    // The source has a fade time of 0.5, but the clone starts with the default.
    EXPECT_EQ(clone->GetStateFadeTime(), -1.0f);

    std::unique_ptr<UIWidget> second(w->Clone());
    EXPECT_EQ(second->GetName(), "Clone_1");
}

TEST_F(WidgetTest, CloneTreeNamesOnlyTheRoot)
{
    UIWidget parent(nullptr, "parent");
    UIWidget* row = AddNamed(parent, "row");
    AddNamed(*AddNamed(*row, "icon"), "badge");
    AddNamed(*row, "label");
    // Copies the whole subtree. Just the top widget gets a generated name; the others keep theirs,
    // so code that looks up icon or label works the same in each copy.
    std::unique_ptr<UIWidget> copy(row->CloneTree());
    EXPECT_EQ(copy->GetName(), "Clone_0");
    EXPECT_EQ(copy->GetParent(), &parent);
    EXPECT_EQ(parent.GetCount(), 1u);  // the clone is not listed
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"icon", "label"}));
    UIWidget* badge = copy->FindChild("badge");
    ASSERT_NE(badge, nullptr);
    // The parent links lead within the copy and not back to the source row.
    EXPECT_EQ(badge->GetParent(), copy->FindChild("icon"));
    EXPECT_EQ(copy->FindChild("icon")->GetParent(), copy.get());
    EXPECT_NE(badge, row->FindChild("badge"));
}

// A class with a clone of its own copies the widget under the source's name and as its own
// class; the classes without one clone as a plain widget under a generated name. A tree clone of
// a row whose root keeps its name leaves no generated name anywhere.
TEST_F(WidgetTest, ClassesWithTheirOwnCloneKeepTheSourcesName)
{
    struct Case {
        const char* word;
        bool ownClone;
    };
    const Case cases[] = {
        {"widget", false},     {"panel", true},       {"slider", true},    {"verslider", true},
        {"progress", true},    {"dropdown", true},    {"checkbox", true},  {"multiline", true},
        {"graph", false},      {"polyline", false},   {"video", true},     {"movie", true},
        {"calendar", false},   {"flexeffect", false}, {"list", true},      {"scrolllist", true},
        {"touchscroll", true}, {"coverflow", true},   {"drag", true},      {"roller", true},
        {"dial", true},        {"autoarrange", true}, {"stream", true},    {"banner", true},
        {"vanim", true},       {"biped", true},       {"part2d", true},
    };
    UIWidget parent(nullptr, "parent");
    // Advances just for classes without a clone of their own, since those alone draw on the name
    // counter. The table has five: widget, graph, polyline, calendar and flexeffect, which get
    // Clone_0 to Clone_4.
    int32_t generated = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Looks up the function that makes a widget for a type word. Null would mean that the word
        // is not known.
        ui::WidgetMaker make = ui::FindWidgetMaker(c.word);
        ASSERT_NE(make, nullptr);
        std::unique_ptr<UIWidget> source(make(&parent));
        source->Rename("Source");
        std::unique_ptr<UIWidget> clone(source->Clone());
        ASSERT_NE(clone, nullptr);
        // Applied to a reference to an object with virtual functions, typeid gives the class it
        // was made as, not the declared one.
        const UIWidget& made = *clone;
        const UIWidget& from = *source;
        EXPECT_EQ(clone->GetParent(), &parent);
        EXPECT_EQ(clone->GetKind(), source->GetKind());
        if (c.ownClone) {
            EXPECT_EQ(clone->GetName(), "Source");
            EXPECT_EQ(typeid(made), typeid(from));
        } else {
            EXPECT_EQ(clone->GetName(), "Clone_" + std::to_string(generated++));
            // The clone is a plain UIWidget but carries the source's kind number. For a graph or a
            // calendar the kind therefore does not prove the class, and a cast based on it would
            // be wrong.
            EXPECT_EQ(typeid(made), typeid(UIWidget));
        }
    }

    ui::WidgetMaker makeCheckBox = ui::FindWidgetMaker("checkbox");
    std::unique_ptr<UIWidget> row(makeCheckBox(&parent));
    row->Rename("row");
    AddNamed(*row, "label");
    std::unique_ptr<UIWidget> copy(row->CloneTree());
    EXPECT_EQ(copy->GetName(), "row");
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"label"}));
}

TEST_F(WidgetTest, CopyFromMatchesChildrenByName)
{
    // The source keeps label one level deeper than the target does, and in other letters. The
    // match goes by name alone, so neither depth nor case matters.
    auto source = LoadWidget(R"lua(W = { Name = "s", Pos = {0.5, 0.5}, Size = {0.2, 0.2}, Rotation = 30,
        FontAnimOver = "glow", Children = { { Name = "group", Children = { { Name = "label", Pos = {0.1, 0.1} } } } } })lua");
    auto target = LoadWidget(R"lua(W = { Name = "t", Children = { { Name = "LABEL" }, { Name = "other", Pos = {0.7, 0.7} } } })lua");
    target->CopyFrom(source.get(), true);
    EXPECT_NEAR(target->GetScreenPosition().x, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(target->GetRotation(), 30.0f);
    EXPECT_TRUE(target->HasFontAnimations());
    // The source's root at 0.5 plus the label's own 0.1 gives 0.6.
    EXPECT_NEAR(target->FindChild("label")->GetScreenPosition().x, 0.6f, 1e-6f);
    // The unmatched child keeps its screen place of 0.7 and is not carried along, although its
    // parent now stands at 0.5.
    EXPECT_NEAR(target->FindChild("other")->GetScreenPosition().x, 0.7f, 1e-6f);  // no match
}

// ---- Images ---------------------------------------------------------------------------------------

// A 1000 x 500 screen whose pictures are made up by the recording graphics.
class WidgetImageTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it provides graphics_, which the lines below fill with
        // pictures.
        SpriteFixture::SetUp();
        UIWidget::ResetNameCountersForTests();
        ui::ResetWidgetLinks();
        graphics_->Add("off.png", 100, 50);
        graphics_->Add("over.png", 100, 50);
        graphics_->Add("click.png", 100, 50);
        graphics_->Add("gray.png", 64, 64);
        // The hover cases expect the pointer at the origin; a suite before may have left it
        // anywhere, or given it a cursor source of its own: the pointer is process-wide.
        input::Mouse::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        // Back to the links the program starts with, for the suites that run after this one.
        ui::ResetWidgetLinks();
        ui::InstallManagerLinks();
        ui::UISkin::InstallWidgetLinks();
        // The base goes last, in reverse of SetUp.
        SpriteFixture::TearDown();
    }
};

TEST_F(WidgetImageTest, SizeComesFromTheOffImageWhenNoneIsGiven)
{
    // The size is the picture's share of the screen: 100 / 1000 and 50 / 500 both give 0.1.
    auto sized = LoadWidget("W = { MouseOff = 'off.png' }");
    EXPECT_NEAR(sized->GetSize().x, 0.1f, 1e-6f);
    EXPECT_NEAR(sized->GetSize().y, 0.1f, 1e-6f);
    EXPECT_TRUE(sized->HasStateImage(0));
    EXPECT_TRUE(sized->HasDrawableImage());

    auto given = LoadWidget("W = { MouseOff = 'off.png', Size = {0.2, 0.05} }");
    EXPECT_NEAR(given->GetSize().x, 0.2f, 1e-6f);

    // A picture that cannot be found leaves the state without an image, and the size falls back to
    // the default of 0.3.
    auto missing = LoadWidget("W = { MouseOff = 'nowhere.png' }");
    EXPECT_FALSE(missing->HasStateImage(0));
    EXPECT_NEAR(missing->GetSize().x, 0.3f, 1e-6f);
}

TEST_F(WidgetImageTest, PaddedPicturesShowOnlyThemselvesUnlessARectangleIsGiven)
{
    // A 100 x 50 picture in a 128 x 64 texture.
    graphics_->Add("pad.png", 128, 64, 100, 50);
    // The visible part ends at 100 / 128 and 50 / 64, both 0.78125. The size also comes from the
    // 100 x 50 picture and not from the padded texture, which would give 0.128.
    auto own = LoadWidget("W = { MouseOff = 'pad.png' }");
    EXPECT_FLOAT_EQ(own->GetSprite(0).uv2.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(own->GetSprite(0).uv2.y, 50.0f / 64.0f);
    EXPECT_NEAR(own->GetSize().x, 0.1f, 1e-6f);
    EXPECT_NEAR(own->GetSize().y, 0.1f, 1e-6f);
    auto back = RoundTrip(*own);
    EXPECT_FLOAT_EQ(back->GetSprite(0).uv2.x, 100.0f / 128.0f);

    // A rectangle the file gives is taken as it stands.
    auto given = LoadWidget("W = { MouseOff = 'pad.png', UV1 = {0, 0}, UV2 = {0.5, 1} }");
    EXPECT_FLOAT_EQ(given->GetSprite(0).uv2.x, 0.5f);
    EXPECT_FLOAT_EQ(given->GetSprite(0).uv2.y, 1.0f);
}

TEST_F(WidgetImageTest, ImageNamesAndAdditiveAreSavedFromTheSpritesThatShow)
{
    // Additive is kept on the sprites, not on the widget. Here the disabled sprite is the one with
    // an image, so the saver has to find the flag there.
    auto disabledOnly = LoadWidget("W = { DisabledImg = 'gray.png', Additive = 1 }");
    const std::string text = SaveText(*disabledOnly);
    EXPECT_NE(text.find("DisabledImg = \"gray.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("Additive = 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("MouseOff"), std::string::npos) << text;

    // The single UV rectangle in the table applies to the images of all three mouse states, as the
    // loop checks.
    auto states = LoadWidget("W = { MouseOff = 'off.png', MouseOver = 'over.png', MouseClick = 'click.png', "
                             "UV1 = {0.25, 0}, UV2 = {0.75, 1} }");
    auto back = RoundTrip(*states);
    const std::pair<int32_t, const char*> names[] = {{0, "off.png"}, {1, "over.png"}, {2, "click.png"}};
    for (const auto& [index, name] : names) {
        EXPECT_EQ(back->GetSprite(index).name, name);
        EXPECT_FLOAT_EQ(back->GetSprite(index).uv1.x, 0.25f);
        EXPECT_FLOAT_EQ(back->GetSprite(index).uv2.x, 0.75f);
    }
}

TEST_F(WidgetImageTest, InactiveWidgetsUseTheDisabledImage)
{
    auto w = LoadWidget("W = { MouseOff = 'off.png', DisabledImg = 'gray.png' }");
    w->SetActive(false);
    // Index 9 holds the disabled image.
    EXPECT_EQ(w->GetStateIndex(w->GetMouseState()), 9);
    EXPECT_TRUE(w->HasDrawableImage());
    w->SetActive(true);
    // The image of a mouse state goes to that state's sprite.
    w->SetImage(1, "over.png");
    EXPECT_EQ(w->GetSprite(1).name, "over.png");
    w->SetHeld(true);
    w->SetImage(0, "click.png");  // a held widget's state index is 1, except while loading
    EXPECT_EQ(w->GetSprite(0).name, "click.png");
}

TEST_F(WidgetImageTest, StateChangesCrossFadeAndTurnBack)
{
    // Away from the pointer, which rests at the origin: moving re-evaluates the hover.
    auto w = LoadWidget("W = { Pos = {0.5, 0.5}, MouseOff = 'off.png', MouseOver = 'over.png', "
                        "MouseClick = 'click.png', StateFadeTime = 0.5 }");
    ASSERT_EQ(w->GetMouseState(), 0);
    // The hover image fades in over the full 0.5 seconds, because both the old and the new state
    // have an image.
    w->SetMouseStateRaw(1);
    EXPECT_FLOAT_EQ(w->GetStateFade().duration, 0.5f);
    EXPECT_FLOAT_EQ(w->GetStateFade().remaining, 0.5f);
    // Takes 0.2 off the fade, leaving 0.3.
    w->Update(0.2f);
    EXPECT_NEAR(w->GetStateFade().remaining, 0.3f, 1e-6f);
    // Back while the fade runs: the new fade starts from where the old one stood.
    w->SetMouseStateRaw(0);
    EXPECT_EQ(w->GetPrevMouseState(), 1);
    // Of the first fade 0.2 seconds had passed, so the way back takes 0.5 - 0.3 = 0.2 seconds.
    // Starting again at 0.5 would make the picture jump.
    EXPECT_NEAR(w->GetStateFade().remaining, 0.2f, 1e-6f);
    // A press switches at once.
    w->SetMouseStateRaw(2);
    EXPECT_LT(w->GetStateFade().remaining, 0.0f);
    // The press itself did not fade, but leaving it does, over the full time.
    w->SetMouseStateRaw(1);  // from the click image
    EXPECT_FLOAT_EQ(w->GetStateFade().remaining, 0.5f);
    // Setting a state image cancels a running fade.
    w->SetStateImage(1, "over.png");
    EXPECT_LT(w->GetStateFade().remaining, 0.0f);

    // A fade time of 0 turns fading off, even with both images present.
    auto noFade = LoadWidget("W = { Pos = {0.5, 0.5}, MouseOff = 'off.png', MouseOver = 'over.png', StateFadeTime = 0 }");
    noFade->SetMouseStateRaw(1);
    EXPECT_LT(noFade->GetStateFade().remaining, 0.0f);
}

TEST_F(WidgetImageTest, ImageUseCountsShownAndHiddenWidgets)
{
    // The picture off.png is used by root, hidden and shown: two visible uses and one hidden. The
    // picture over.png is used by shown and by under, which makes one of each.
    auto tree = LoadWidget(R"lua(W = { Name = "root", MouseOff = "off.png", Children = {
        { Name = "hidden", Visible = 0, MouseOff = "off.png", Children = { { Name = "under", MouseOver = "over.png" } } },
        { Name = "shown", MouseOff = "off.png", MouseOver = "over.png" } } })lua");
    ui::ImageUseSet counts;
    tree->CountImageUse(counts, false);
    ASSERT_EQ(counts.GetCount(), 2u);
    const ui::ImageUse* off = counts.Find("off.png");
    // Picture names are matched without regard to case.
    const ui::ImageUse* over = counts.Find("OVER.PNG");
    ASSERT_NE(off, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(off->shown, 2);
    EXPECT_EQ(off->hidden, 1);
    EXPECT_EQ(over->shown, 1);
    EXPECT_EQ(over->hidden, 1);  // shown itself, under a hidden parent
}

TEST_F(WidgetImageTest, ClonesAndCopiesSetTheirImagesUpAgain)
{
    auto w = LoadWidget("W = { MouseOff = 'off.png', MouseOver = 'over.png', Additive = 1, UseMask = 1 }");
    std::unique_ptr<UIWidget> clone(w->Clone());
    EXPECT_EQ(clone->GetSprite(0).name, "off.png");
    EXPECT_EQ(clone->GetSprite(1).name, "over.png");
    EXPECT_TRUE(clone->GetSprite(0).HasImage());
    EXPECT_TRUE(clone->GetSprite(0).additive);
    EXPECT_TRUE(clone->GetUseMask());
    w.reset();  // the clone's images outlive their source
    EXPECT_TRUE(clone->GetSprite(1).HasImage());

    auto target = LoadWidget("W = { MouseOff = 'gray.png', MouseClick = 'click.png' }");
    target->CopyFrom(clone.get(), false);
    // Copying replaces the set of images instead of adding to it: gray.png gives way to off.png,
    // and the click image goes because the source has none.
    EXPECT_EQ(target->GetSprite(0).name, "off.png");
    EXPECT_FALSE(target->GetSprite(2).HasImage());
}

// ---- Timed steps --------------------------------------------------------------------------------

class CountingStep : public ui::UIMover {
public:
    // Counts how often the base class calls Apply and Finish, so that the test can follow the
    // timing without a visible effect. Finish still has to call FinishTail, which comes from
    // UIMover.
    CountingStep(UIWidget* widget, float delay, float duration) : UIMover(widget, delay, duration, true) {}
    void Apply(float) override { ++applied; }
    void Finish() override
    {
        ++finishes;
        FinishTail();
    }
    int applied = 0;
    int finishes = 0;
};

TEST_F(WidgetTest, StepsWaitTheirDelayAndFinishOnce)
{
    UIWidget w(nullptr, "w");
    // Allocated with new and handed to the widget by AddMover. The test deletes none of its steps;
    // DeleteMovers at the end clears them.
    auto* timed = new CountingStep(&w, 0.0f, 1.0f);
    w.AddMover(timed);
    EXPECT_TRUE(w.IsAnimated());
    EXPECT_TRUE(w.HasMovers());
    EXPECT_TRUE(w.HasActiveMovers());
    timed->Update(0.5f);  // the delay takes one update, also when it is 0
    EXPECT_EQ(timed->applied, 0);
    // The second update is the first to count towards the duration: 0.5 of 1.0 gives a progress of
    // 0.5. The third brings the sum to 1.1, past the end, and so finishes the step.
    timed->Update(0.5f);
    EXPECT_EQ(timed->applied, 1);
    EXPECT_FLOAT_EQ(timed->GetProgress(), 0.5f);
    timed->Update(0.6f);
    EXPECT_EQ(timed->finishes, 1);
    EXPECT_TRUE(timed->IsFinished());

    // With no duration the first update goes to the delay and the second finishes at once, so
    // Apply is never called.
    auto* instant = new CountingStep(&w, 0.0f, 0.0f);
    w.AddMover(instant);
    instant->Update(0.1f);
    instant->Update(0.1f);
    EXPECT_EQ(instant->applied, 0);
    EXPECT_EQ(instant->finishes, 1);
    EXPECT_FLOAT_EQ(instant->GetProgress(), 1.0f);

    auto* stopped = new CountingStep(&w, 0.0f, 1.0f);
    // Fails the test if it is ever called: a stopped step runs to its end and reports full
    // progress, but stays silent towards its owner.
    stopped->SetFinishCallback(nullptr, [](void*, ui::UIMover*) { FAIL() << "a stopped step calls nothing"; });
    w.AddMover(stopped);
    w.StopMovers();
    stopped->Update(0.1f);
    stopped->Update(0.1f);
    EXPECT_TRUE(stopped->IsStopped());
    EXPECT_FLOAT_EQ(stopped->GetProgress(), 1.0f);
    w.DeleteMovers();
    // HasMovers tells whether steps are present now. IsAnimated just records that there has been
    // one, so it cannot be used to wait for the end of an animation.
    EXPECT_FALSE(w.HasMovers());
    EXPECT_TRUE(w.IsAnimated());  // never cleared
}

}  // namespace
