// The UI manager: the panel list and its order (layers included), the frame, deferred
// rescaling, the language guard, and the references it drops when widgets go away.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "platform/window_handler_sdl.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_game_link.h"
#include "ui/ui_layer.h"
#include "ui/ui_manager.h"
#include "ui/ui_service.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace {

using ui::UIManager;
using ui::UIWidget;

// Counts what the manager asks of a panel in a frame.
class CountingWidget : public UIWidget {
public:
    // The log is optional and may be shared: several panels writing to one vector record the order
    // in which the manager reaches them, which separate counters could not show.
    explicit CountingWidget(const std::string& name, std::vector<std::string>* log = nullptr)
        : UIWidget(nullptr, name), log_(log)
    {
    }
    bool Update(float dt) override
    {
        ++updates;
        if (log_) log_->push_back("update " + GetName());
        // The hook runs before the base update, so a test can change the panel list while the
        // manager is still in the middle of its pass over it.
        if (onUpdate) onUpdate();
        return UIWidget::Update(dt);
    }
    bool Render(bool force) override
    {
        ++renders;
        if (log_) log_->push_back("render " + GetName());
        return UIWidget::Render(force);
    }
    // Unlike Update and Render, this does not pass the call on to UIWidget, so the base class's
    // overlay step is left out for these panels.
    void RenderOverlay() override
    {
        ++overlays;
        if (log_) log_->push_back("overlay " + GetName());
    }
    int updates = 0;
    int renders = 0;
    int overlays = 0;
    std::function<void()> onUpdate;

private:
    // Not owned. The vector must outlive the last Update or Render of the widget.
    std::vector<std::string>* log_;
};

// The manager, the layer table and the virtual file system are process-wide singletons, so state
// left by one test would reach the next. The fixture therefore resets them on both sides of each
// test.
class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        // This has to come before SetLayers, which writes into the temporary directory but loads
        // the file by a path relative to the data root.
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        ui::InstallManagerLinks();
        m.ResetForTests();
        SetLayers("UILayer = {}");
    }
    void TearDown() override
    {
        m.ResetForTests();
        // The empty table replaces the rows a test may have loaded. It is loaded through the data
        // root, so it must run before the file system is reset.
        SetLayers("UILayer = {}");
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // Replaces the layer table with the given Lua text by going through a real file. The directory
    // may already exist from an earlier call, which create_directories accepts.
    void SetLayers(const std::string& text)
    {
        std::filesystem::create_directories(dir.File("infos"));
        testsupport::WriteText(dir.File("infos/ui_layer.lua"), text);
        ui::UIPanelLayer::GetInstance().LoadFile("infos/ui_layer.lua");
    }

    // Panels named by the letters of names, bottom up.
    std::vector<UIWidget*> MakePanels(const std::string& names)
    {
        std::vector<UIWidget*> made;
        // With an empty list to start from, the position in the returned vector is also the
        // panel's index in the manager: for "abc", made[0] is the bottom panel and made[2] the top
        // one. The manager owns the panels.
        for (char c : names) made.push_back(m.AddEmptyPanel(std::string(1, c)));
        return made;
    }
    // The panel names bottom up, as one string.
    std::string Order() const
    {
        // The string is unambiguous only while the panels have one-letter names, as MakePanels
        // gives them.
        std::string out;
        for (const UIWidget* p : m.GetPanels()) out += p->GetName();
        return out;
    }

    // The directory is a member so that it still exists in TearDown, which writes the layer file
    // into it once more.
    testsupport::TempDir dir;
    UIManager& m = UIManager::Instance();
};

// ---- Panel list ---------------------------------------------------------------------------------

TEST_F(UIManagerTest, PanelLookupsIgnoreCaseAndTakeTheFirstFromTheBottom)
{
    // The two names differ only in case, so a search for "menu" matches both and the result tells
    // from which end the list was searched. The buttons below serve the same purpose for widgets.
    UIWidget* first = m.AddEmptyPanel("Menu");
    UIWidget* second = m.AddEmptyPanel("MENU");
    first->SetSourceFile("ui/Menu.ui");
    second->SetSourceFile("ui/other.ui");
    auto* child = new UIWidget(second, "Button");
    ASSERT_TRUE(second->AddChild(child));
    auto* lowerChild = new UIWidget(first, "Button");
    ASSERT_TRUE(first->AddChild(lowerChild));

    EXPECT_EQ(m.FindPanel("menu"), first);
    EXPECT_EQ(m.FindPanel("Missing"), nullptr);
    EXPECT_EQ(m.FindPanelByFile("UI/MENU.UI"), first);
    EXPECT_EQ(m.FindPanelByFile("ui/other.ui"), second);
    EXPECT_EQ(m.FindPanelByFile("ui/none.ui"), nullptr);
    // Widgets are searched from the topmost panel down.
    EXPECT_EQ(m.FindWidgetInPanels("button"), child);
    EXPECT_EQ(m.FindWidgetInPanels("nothing"), nullptr);
    // AddEmptyPanel sets the loaded mark itself, without a call to AddLoadedPanel by the test.
    EXPECT_TRUE(first->IsLoadedPanel());
}

TEST_F(UIManagerTest, RemoveAndReAddKeepOrderAndMarks)
{
    std::vector<UIWidget*> p = MakePanels("abc");
    // A second add of a listed panel leaves the order alone.
    m.AddLoadedPanel(p[0]);
    EXPECT_EQ(Order(), "abc");

    // Removing without deleting hands the panel back, unmarked.
    EXPECT_TRUE(m.RemovePanel(p[1], false));
    // From here until it is added again, p[1] belongs to the test and not to the manager.
    EXPECT_EQ(Order(), "ac");
    EXPECT_FALSE(p[1]->IsLoadedPanel());
    EXPECT_FALSE(m.RemovePanel(p[1], false));
    EXPECT_FALSE(m.RemovePanel(nullptr, true));
    // An unlisted widget is neither deleted nor changed by a removal with deletion.
    p[1]->SetLoadedPanel(true);
    // The mark was set by hand, so a removal that cleared it would show in the next check. Had the
    // call deleted the widget, the lines below would use freed memory.
    EXPECT_FALSE(m.RemovePanel(p[1], true));
    EXPECT_TRUE(p[1]->IsLoadedPanel());
    // Adding appends at the top and does not restore the old place: "ac" becomes "acb". It also
    // gives the manager ownership again.
    m.AddLoadedPanel(p[1]);
    EXPECT_EQ(Order(), "acb");

    // Index 0 for the bottom panel and for anything unlisted.
    UIWidget outsider(nullptr, "x");
    // A result of 0 therefore does not prove that a panel is listed. Callers that care have to
    // check that separately.
    EXPECT_EQ(m.GetPanelIndex(p[0]), 0);
    EXPECT_EQ(m.GetPanelIndex(p[1]), 2);
    EXPECT_EQ(m.GetPanelIndex(&outsider), 0);
    EXPECT_EQ(m.GetPanelIndex(nullptr), 0);

    // p[2] is the panel named c, which now lies in the middle of "acb", so the removal has to
    // close a gap and leaves "ab".
    EXPECT_TRUE(m.RemovePanel(p[2], true));
    EXPECT_EQ(Order(), "ab");
}

TEST_F(UIManagerTest, TopPanelAndCollectionFollowVisibility)
{
    // The start value is one no search can return, so it shows whether the out parameter was
    // written.
    int32_t index = -7;
    EXPECT_EQ(m.GetTopPanel(false, &index), nullptr);
    EXPECT_EQ(index, -7);  // untouched for an empty list

    std::vector<UIWidget*> p = MakePanels("abc");
    // With the top panel hidden, the two modes differ: counting hidden panels gives c at index 2,
    // while asking for visible ones skips it and gives b at index 1.
    p[2]->SetVisible(false);
    EXPECT_EQ(m.GetTopPanel(false, &index), p[2]);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(m.GetTopPanel(true, &index), p[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m.GetTopPanel(true), p[1]);

    // The hidden panel is put in beforehand. Its single appearance in the result shows that
    // earlier content is kept and that the collection itself leaves hidden panels out.
    std::vector<UIWidget*> visible{p[2]};
    m.CollectPanels(visible);  // appends
    EXPECT_EQ(visible, (std::vector<UIWidget*>{p[2], p[0], p[1]}));

    m.HideAllPanels();
    EXPECT_EQ(m.GetTopPanel(true, &index), nullptr);
    // The index still holds the 1 from the earlier search, so a search that finds no visible panel
    // leaves it alone, as one in an empty list does.
    EXPECT_EQ(index, 1);
    m.DeleteAllPanels();
    EXPECT_TRUE(m.GetPanels().empty());
}

TEST_F(UIManagerTest, MovePanelBefore)
{
    struct Case {
        char widget;
        char other;  // '-' for a panel that is not listed, '0' for null
        const char* order;
    };
    // The target place is counted after the panel has been taken out. For a before c, "abcd" first
    // becomes "bcd" and then "bacd"; for d before b, "abc" becomes "adbc". Using the old index of
    // c without correction would put a one place too high when it comes from below.
    const Case cases[] = {
        {'a', 'b', "abcd"},  // already just before: unchanged
        {'a', 'c', "bacd"},  // from below
        {'a', 'd', "bcad"},
        {'d', 'b', "adbc"},  // from above
        {'d', 'a', "dabc"},
        {'c', 'c', "abcd"},  // before itself: k = j, taken out and put back
        {'c', '-', "cabd"},  // other not listed: to the bottom
        {'c', '0', "cabd"},
        {'a', '-', "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.widget) + " before " + c.other);
        // Each case starts from a fresh "abcd", because a move changes the order the next case
        // would start from.
        m.DeleteAllPanels();
        MakePanels("abcd");
        UIWidget outsider(nullptr, "-");
        UIWidget* other = c.other == '-' ? &outsider : c.other == '0' ? nullptr : m.FindPanel(std::string(1, c.other));
        m.MovePanelBefore(m.FindPanel(std::string(1, c.widget)), other);
        EXPECT_EQ(Order(), c.order);
    }
    // An unlisted or null widget changes nothing.
    UIWidget outsider(nullptr, "z");
    // The last case of the table left the list at "abcd", which is what the check below compares
    // with.
    m.MovePanelBefore(&outsider, m.FindPanel("a"));
    m.MovePanelBefore(nullptr, m.FindPanel("a"));
    EXPECT_EQ(Order(), "abcd");
}

TEST_F(UIManagerTest, MovePanelToTopStaysBelowVisibleHigherLayers)
{
    // r: room, g: game_ui, G: game_ui, m: menu, s: system, n: no row, o: unknown layer word.
    SetLayers(R"(UILayer = {
        { Panel = "r", Layer = "room" },
        { Panel = "g", Layer = "game_ui" },
        { Panel = "G", Layer = "GAME_UI" },
        { Panel = "m", Layer = "menu" },
        { Panel = "s", Layer = "system" },
        { Panel = "o", Layer = "overlay" },
    })");
    // Every letter in start becomes one panel, and every letter in hidden names one of them to
    // hide before the move.
    struct Case {
        const char* what;
        const char* start;   // bottom up
        const char* hidden;  // panels hidden before the move
        char moved;
        const char* order;
    };
    // The panel ends up just below the lowest visible panel of a higher layer, or at the top if
    // there is none. In "gmsr" with m hidden, g passes m, meets the visible s and stops below it,
    // giving "mgsr"; that r, of a lower layer, lies above s makes no difference.
    const Case cases[] = {
        {"a higher layer above holds it down", "rgm", "", 'r', "rgm"},
        {"same layer goes above", "gGm", "", 'g', "Ggm"},
        {"two of one layer: the last moved is on top", "Ggm", "", 'G', "gGm"},
        {"a hidden higher layer does not hold it", "gGm", "m", 'g', "Gmg"},
        {"stops at the first visible higher panel", "gmsr", "m", 'g', "mgsr"},
        {"lower layers never hold it down", "mrg", "", 'm', "rgm"},
        {"panel without row goes to the top", "nms", "", 'n', "msn"},
        {"unknown layer word counts as none", "oms", "", 'o', "mso"},
        {"panels without layer do not hold it", "rnog", "", 'r', "norg"},
        {"highest layer to the top", "smr", "", 's', "mrs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.DeleteAllPanels();
        MakePanels(c.start);
        for (const char* h = c.hidden; *h; ++h) m.FindPanel(std::string(1, *h))->SetVisible(false);
        // FindPanel ignores case and searches from the bottom, so 'g' and 'G' both give the lower
        // of the two panels. In the cases that contain both letters, the one to move must
        // therefore be the lower one in start.
        m.MovePanelToTop(m.FindPanel(std::string(1, c.moved)));
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(UIManagerTest, MovePanelToTopWithoutLayerTableAppends)
{
    SetLayers("UILayer = {}");
    MakePanels("rgm");
    // With the rows of the previous test, r would be held below the visible g and m. Without rows
    // nothing holds it, and it goes from the bottom to the very top.
    m.MovePanelToTop(m.FindPanel("r"));
    EXPECT_EQ(Order(), "gmr");
    UIWidget outsider(nullptr, "x");
    m.MovePanelToTop(&outsider);
    m.MovePanelToTop(nullptr);
    EXPECT_EQ(Order(), "gmr");
}

// ---- Frame -----------------------------------------------------------------------------------

TEST_F(UIManagerTest, EveryPanelUpdatesTopDownOnlyVisibleOnesDrawBottomUp)
{
    std::vector<std::string> log;
    // All three panels share one log, so the comparison below checks the order across panels as
    // well as the number of calls.
    auto* a = new CountingWidget("a", &log);
    auto* b = new CountingWidget("b", &log);
    auto* c = new CountingWidget("c", &log);
    for (UIWidget* p : {static_cast<UIWidget*>(a), static_cast<UIWidget*>(b), static_cast<UIWidget*>(c)}) {
        m.AddLoadedPanel(p);
    }
    b->SetVisible(false);

    m.Update(0.01f);
    // These values can be represented exactly as floats, so the transform can be compared for
    // equality further down.
    m.Render(math::Vec2(0.5f, 0.25f), 2.0f);
    // The hidden b is updated but not drawn. Each overlay follows its own panel's render directly,
    // so a higher panel covers the overlay of a lower one.
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update b", "update a", "render a", "overlay a", "render c",
                                             "overlay c"}));
    // RenderAt leaves the transform on the panel.
    EXPECT_EQ(a->GetRenderOffset().x, 0.5f);
    EXPECT_EQ(a->GetRenderOffset().y, 0.25f);
    EXPECT_EQ(a->GetRenderZoom(), 2.0f);

    // Switched off, the manager draws nothing (the panels still update).
    log.clear();
    m.SetEnabled(false);
    m.Update(0.01f);
    m.Render(math::Vec2(), 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update b", "update a"}));
}

TEST_F(UIManagerTest, PanelsRemovedDuringUpdateAreNotUpdated)
{
    auto* a = new CountingWidget("a");
    auto* b = new CountingWidget("b");
    // The order of adding matters: b comes last, lies on top and is updated first, which lets it
    // delete a before a's turn.
    m.AddLoadedPanel(a);
    m.AddLoadedPanel(b);
    // The top panel's update deletes the one below it before its turn.
    b->onUpdate = [&] { m.RemovePanel(a, true); };
    // After this call a no longer exists and its counter cannot be read. The test relies on b's
    // count and the remaining list; a pass that walked a stale copy of the list would call into a
    // deleted widget.
    m.Update(0.01f);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(Order(), "b");
}

TEST_F(UIManagerTest, DeferredRescaleWaitsForUpdateAndAUsableDevice)
{
    int fired = 0;
    // The address of the counter serves twice: it is the value handed to the callback and the key
    // by which RemoveListener finds the entry at the end.
    m.GetRescaleEvent().AddListener(&fired, [](UIManager*, void* counter, uint32_t) { ++*static_cast<int*>(counter); });
    m.AddEmptyPanel("a");

    // Without a window handler nothing is fitted.
    m.RescalePanels(false, nullptr, true, true);
    EXPECT_EQ(fired, 0);

    // Constructing the handler is enough for the manager to find it; it is not passed in anywhere.
    WindowHandlerSDL window;
    Graphics::Create(std::make_unique<RecordingGraphics>());
    // Graphics owns the recorder after Create. The pointer is only borrowed and is good until
    // Graphics::Destroy.
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());

    m.RescalePanels(false, nullptr, false, true);  // defers only
    EXPECT_EQ(fired, 0);
    // A busy device must keep the request pending, not drop it: the first update fires nothing,
    // and the one after the device is free fires once.
    graphics->answers.deviceBusy = true;
    m.Update(0.01f);
    EXPECT_EQ(fired, 0);  // waits for the device
    graphics->answers.deviceBusy = false;
    m.Update(0.01f);
    EXPECT_EQ(fired, 1);
    m.Update(0.01f);
    EXPECT_EQ(fired, 1);  // served once

    m.RescalePanels(false, nullptr, true, false);
    EXPECT_EQ(fired, 1);  // fitted now, not told
    m.RescalePanels(true, nullptr, false, true);
    EXPECT_EQ(fired, 2);  // visible panels only: never deferred
    // The third argument is false here too, yet the event comes at once, because a request for one
    // named panel is not put off. The update that follows finds nothing pending and leaves the
    // count at 3.
    m.RescalePanels(false, m.FindPanel("a"), false, true);
    EXPECT_EQ(fired, 3);
    m.Update(0.01f);
    EXPECT_EQ(fired, 3);

    // The manager outlives this test, so the listener has to go before the local counter it points
    // to.
    m.GetRescaleEvent().RemoveListener(&fired);
    Graphics::Destroy();
}

// A window whose usable part of the screen is inset.
class MarginWindow : public testsupport::NullWindowHandler {
public:
    // The values are edges in screen fractions, not widths: a right margin of 0.1 is reported as
    // 0.9.
    void GetScreenMargins(float& left, float& top, float& right, float& bottom) override
    {
        left = 0.1f;
        top = 0.05f;
        right = 0.9f;
        bottom = 0.95f;
    }
};

// Records the rectangle a panel is fitted to.
class FitRecorder : public UIWidget {
public:
    using UIWidget::UIWidget;
    // The arguments are recorded before the base class does the real fitting, so the panel still
    // behaves like an ordinary one.
    void Rescale(const math::Vec2& minimum, const math::Vec2& maximum, bool recursive, const math::Vec2& offset) override
    {
        ++fits;
        min = minimum;
        max = maximum;
        UIWidget::Rescale(minimum, maximum, recursive, offset);
    }
    int fits = 0;
    // The start values lie outside every expected rectangle, so a panel that was not fitted cannot
    // pass by chance.
    math::Vec2 min{-1.0f, -1.0f};
    math::Vec2 max{-1.0f, -1.0f};
};

TEST_F(UIManagerTest, PanelsFitTheUsableScreenOrTheirParentUnlessFloating)
{
    MarginWindow window;
    auto* top = new FitRecorder(nullptr, "top");
    auto* hidden = new FitRecorder(nullptr, "hidden");
    m.AddLoadedPanel(top);
    m.AddLoadedPanel(hidden);
    hidden->SetVisible(false);

    // The parent spans 0.25 to 1.25 across and 0.5 to 0.75 down. Cut by the usable screen of 0.1
    // to 0.9 and 0.05 to 0.95, this leaves 0.25 to 0.9 and 0.5 to 0.75 for the inner panel.
    UIWidget parent(nullptr, "parent");
    parent.SetScreenPosition(math::Vec2(0.25f, 0.5f));
    parent.SetSize(math::Vec2(1.0f, 0.25f));
    // Both panels know their parent but are not handed to it with AddChild, so they remain stack
    // objects and are destroyed before it.
    FitRecorder inner(&parent, "inner");
    FitRecorder floating(&parent, "floating");
    floating.SetFloating(true);

    struct Case {
        const char* what;
        FitRecorder* panel;
        math::Vec2 min, max;
    };
    const Case cases[] = {
        {"no parent: the usable screen", top, {0.1f, 0.05f}, {0.9f, 0.95f}},
        {"inside its parent and the usable screen", &inner, {0.25f, 0.5f}, {0.9f, 0.75f}},
        {"floating: the usable screen", &floating, {0.1f, 0.05f}, {0.9f, 0.95f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Naming a panel fits that one alone, even if the manager does not list it, as with the
        // inner and floating ones. The fit count of 1 in each case depends on this.
        m.RescalePanels(false, c.panel, false, false);
        EXPECT_EQ(c.panel->fits, 1);
        EXPECT_FLOAT_EQ(c.panel->min.x, c.min.x);
        EXPECT_FLOAT_EQ(c.panel->min.y, c.min.y);
        EXPECT_FLOAT_EQ(c.panel->max.x, c.max.x);
        EXPECT_FLOAT_EQ(c.panel->max.y, c.max.y);
    }

    // All panels at once: hidden ones too, unless only the visible ones are asked for.
    m.RescalePanels(true, nullptr, true, false);
    // The table above already fitted top once, so this is its second fit, while hidden has had
    // none.
    EXPECT_EQ(top->fits, 2);
    EXPECT_EQ(hidden->fits, 0);
    m.RescalePanels(false, nullptr, true, false);
    EXPECT_EQ(top->fits, 3);
    EXPECT_EQ(hidden->fits, 1);
}

TEST_F(UIManagerTest, NavigationTakesTheFirstLinkedWidgetFromTheTopAndDropsHiddenOnes)
{
    UIWidget* lower = m.AddEmptyPanel("lower");
    UIWidget* upper = m.AddEmptyPanel("upper");
    auto* lowerButton = new UIWidget(lower, "l");
    // A link to another widget makes the button a candidate for navigation. No widget named "x"
    // exists here; having a link is enough.
    lowerButton->SetNext("x");
    lower->AddChild(lowerButton);
    auto* upperButton = new UIWidget(upper, "u");
    upperButton->SetNext("y");
    upper->AddChild(upperButton);

    m.Update(0.01f);
    EXPECT_EQ(m.GetNavigationWidget(), upperButton);
    // Only the panel is hidden, not the button. The button must still lose its place, because it
    // is no longer shown.
    upper->SetVisible(false);
    m.Update(0.01f);
    EXPECT_EQ(m.GetNavigationWidget(), lowerButton);
    // A chosen widget stays while it is shown.
    upper->SetVisible(true);
    m.Update(0.01f);
    EXPECT_EQ(m.GetNavigationWidget(), lowerButton);

    // A screen opened after the update (by the state's own update) is framed as it is drawn.
    lower->SetVisible(false);
    // No update runs between hiding the lower panel and drawing, so Render itself has to replace
    // the navigation widget, or the frame would be missing for one picture.
    m.SetNavigationFrameShown(true);
    m.Render(math::Vec2(), 1.0f);
    EXPECT_EQ(m.GetNavigationWidget(), upperButton);
    EXPECT_EQ(m.GetFramedWidget(), upperButton);
}

// ---- Widgets going away -------------------------------------------------------------------------

TEST_F(UIManagerTest, DeletedWidgetsLeaveNoReferenceBehind)
{
    struct Case {
        const char* what;
        bool deletePanel;  // delete the whole panel rather than the widget alone
    };
    // Both ways of losing the widget are tried: deleted alone, with its panel still listed, and
    // deleted as part of the whole panel.
    for (const Case c : {Case{"widget deleted", false}, Case{"its panel removed", true}}) {
        SCOPED_TRACE(c.what);
        UIWidget* panel = m.AddEmptyPanel("p");
        auto* w = new UIWidget(panel, "w");
        ASSERT_TRUE(panel->AddChild(w));
        // The widget is made editable so that giving it the focus also sets the focused text
        // field, the second reference that has to be dropped.
        w->SetCanEdit(true, false);

        m.SetTextFocus(w);
        ASSERT_EQ(m.GetFocusWidget(), w);
        ASSERT_NE(m.GetFocusedTextField(), nullptr);
        m.SetNavigationWidget(w);
        m.SetCapture(w);
        m.BeginDrag(w);
        m.SetDropDown(w);
        // Presses are kept per pointer, so the widget is entered for each one and each one has to
        // forget it.
        for (int32_t pointer = 0; pointer < UIManager::kPointerCount; ++pointer) m.AddPressedWidget(w, pointer);
        ASSERT_EQ(m.GetDragWidget(), w);
        ASSERT_EQ(m.GetCaptureWidget(), w);

        if (c.deletePanel) {
            EXPECT_TRUE(m.RemovePanel(panel, true));
        } else {
            ASSERT_TRUE(panel->RemoveChild(w, true, true));
        }
        EXPECT_EQ(m.GetFocusWidget(), nullptr);
        EXPECT_EQ(m.GetFocusedTextField(), nullptr);
        EXPECT_EQ(m.GetNavigationWidget(), nullptr);
        EXPECT_EQ(m.GetCaptureWidget(), nullptr);
        EXPECT_EQ(m.GetDragWidget(), nullptr);
        EXPECT_EQ(m.GetDropDown(), nullptr);
        // A new widget may reuse the address: it must not count as pressed.
        for (int32_t pointer = 0; pointer < UIManager::kPointerCount; ++pointer) {
            // The widget is already deleted. Its old address is only compared here and must not be
            // dereferenced.
            EXPECT_FALSE(m.WasPressed(w, pointer)) << pointer;
        }

        // Events and frames after the deletion touch nothing stale (ASan watches).
        input::MouseState state;
        input::GestureEvent button;
        m.OnMousePress(button, state);
        m.OnMouseMove(math::Vec2(0.1f, 0.1f), math::Vec2(0.2f, 0.2f));
        m.OnMouseHoverEnd(math::Vec2(0.1f, 0.1f), state);
        m.OnMouseDragEnd(math::Vec2(0.1f, 0.1f), state);
        m.OnMouseRelease(button, state);
        m.OnChar('a');
        m.Update(0.01f);
        m.Render(math::Vec2(), 1.0f);
        // In the first pass the panel is still listed and goes here; in the second it is already
        // gone. Either way the next pass starts with an empty list.
        m.DeleteAllPanels();
    }
}

TEST_F(UIManagerTest, APanelDeletedDirectlyLeavesTheList)
{
    std::vector<UIWidget*> p = MakePanels("abc");
    // This goes round RemovePanel, so the manager can learn of it only from the widget's own
    // destruction.
    delete p[1];
    EXPECT_EQ(Order(), "ac");
    EXPECT_EQ(m.FindPanel("b"), nullptr);
    m.Update(0.01f);
}

TEST_F(UIManagerTest, DestroyedNotificationReachesOtherListenersWithTheWidget)
{
    // The collected pointers refer to widgets that are gone by the time of the check, so they may
    // be compared but not used.
    std::vector<UIWidget*> seen;
    m.GetWidgetDestroyedEvent().AddListener(
        &seen, [](UIWidget* w, void* list, uint32_t) { static_cast<std::vector<UIWidget*>*>(list)->push_back(w); });
    UIWidget* panel = m.AddEmptyPanel("p");
    auto* child = new UIWidget(panel, "c");
    panel->AddChild(child);
    m.DeleteAllPanels();
    m.GetWidgetDestroyedEvent().RemoveListener(&seen);
    // The parent first: its destructor tells before it deletes its children.
    EXPECT_EQ(seen, (std::vector<UIWidget*>{panel, child}));

    // Event objects: 0 is the destroyed notification, then one per event number 0..34.
    EXPECT_EQ(m.GetWidgetEvent(0), &m.GetWidgetDestroyedEvent());
    // The two lookups are shifted by one: event number n is object n + 1, so 34 gives object 35,
    // the last one, and both 35 here and 36 below give null.
    EXPECT_EQ(m.GetEventNotify(0), m.GetWidgetEvent(1));
    EXPECT_EQ(m.GetEventNotify(34), m.GetWidgetEvent(35));
    EXPECT_EQ(m.GetEventNotify(35), nullptr);
    EXPECT_EQ(m.GetEventNotify(-1), nullptr);
    EXPECT_EQ(m.GetWidgetEvent(36), nullptr);
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(UIManagerTest, LanguageIsTakenOnlyAsAPlainWord)
{
    EXPECT_EQ(m.GetLanguage(), "English");
    EXPECT_EQ(m.GetDefaultFontName(), "SmallFont");
    struct Case {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"German", true},       {"pt_BR", true},      {"../secret", false}, {"..", false},
        {"a/b", false},         {"a\\b", false},      {"", false},          {"fr..x", false},
        {"/etc", false},        {"C:\\x", false},     {"zh-Hans", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known language, so a refused name can be told by "German" still
        // being set.
        ASSERT_TRUE(m.SetLanguage("German"));
        EXPECT_EQ(m.SetLanguage(c.name), c.taken);
        EXPECT_EQ(m.GetLanguage(), c.taken ? std::string(c.name) : std::string("German"));
    }
    // ReloadImages hands the manager's language to the sprite set's image folders.
    ASSERT_TRUE(m.SetLanguage("German"));
    // The refused name must leave German in place, since ReloadImages passes on whatever the
    // manager holds.
    EXPECT_FALSE(m.SetLanguage("../../x"));
    m.ReloadImages();
    EXPECT_EQ(num::ToLowerCopy(ui::SpriteSet::GetLanguage()), "german");
}

TEST_F(UIManagerTest, LoadingCallbackGetsItsUserValue)
{
    m.CallLoadingCallback();  // none installed: nothing happens
    int calls = 0;
    // The callback is a plain function pointer, so the lambda cannot capture anything and gets its
    // counter through the user value.
    m.SetLoadingCallback([](void* user) { ++*static_cast<int*>(user); }, &calls);
    m.CallLoadingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.GetLoadingUser(), &calls);
    m.SetLoadingCallback(nullptr, nullptr);
    m.CallLoadingCallback();
    EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, InputSwitchTurnsTheListenersOffAndReleasesTheCapture)
{
    UIWidget* panel = m.AddEmptyPanel("p");
    m.SetCapture(panel);
    m.SetInputEnabled(false);
    EXPECT_EQ(m.GetCaptureWidget(), nullptr);
    // The qualified names are needed because the manager has an IsEnabled of its own, which would
    // otherwise answer instead of the listener's.
    EXPECT_FALSE(m.input::KeyboardListener::IsEnabled());
    EXPECT_FALSE(m.input::MouseListener::IsEnabled());
    EXPECT_TRUE(m.IsEnabled());  // the manager's own switch is another one
    m.SetInputEnabled(true);
    EXPECT_TRUE(m.input::KeyboardListener::IsEnabled());
    EXPECT_TRUE(m.input::MouseListener::IsEnabled());
}

TEST_F(UIManagerTest, CameraAndEastAsianFlagAreKeptAsGiven)
{
    EXPECT_EQ(m.GetCamera(), nullptr);
    auto* camera = reinterpret_cast<camera::AbstractCamera*>(&m);  // never dereferenced
    m.SetCamera(camera);
    EXPECT_EQ(m.GetCamera(), camera);
    // The made-up address must not stay in the manager, which lives on after the test.
    m.SetCamera(nullptr);

    UIManager::SetEastAsianText(true);
    EXPECT_TRUE(UIManager::IsEastAsianText());
    // The flag is static and belongs to no single test, so it is set back to false here.
    UIManager::SetEastAsianText(false);
    EXPECT_FALSE(UIManager::IsEastAsianText());
}

// ---- The application's view -------------------------------------------------------------------

TEST_F(UIManagerTest, ServiceAnswersFromTheManager)
{
    ui::UIService service;
    UIWidget* panel = m.AddEmptyPanel("Options");
    app::Widget* view = service.FindPanel("OPTIONS");
    ASSERT_NE(view, nullptr);
    // The service hands out the application's view of a widget; converting it back shows that it
    // stands for the same panel.
    EXPECT_EQ(UIWidget::FromAppWidget(view), panel);
    EXPECT_EQ(service.FindPanel("none"), nullptr);

    ASSERT_TRUE(m.SetLanguage("German"));
    EXPECT_EQ(service.GetCurrentLanguage(), "German");

    // The fixture does not reset the version replacer, so the test clears it before and after use.
    UIVersionReplacer::ResetForTests();
    service.AddVersionTag("demo");
    EXPECT_TRUE(UIVersionReplacer::GetInstance().HasVersion("demo"));
    UIVersionReplacer::ResetForTests();

    service.DeleteAllPanels();
    EXPECT_TRUE(m.GetPanels().empty());
}

TEST_F(UIManagerTest, ServiceSpriteSetsAddOnceAndClear)
{
    std::filesystem::create_directories(dir.File("ui_img"));
    testsupport::WriteText(dir.File("ui_img/set.lua"), "Sprites = {}");
    ui::UIService service;
    // The sprite set is another singleton outside the fixture's reset. Files left by an earlier
    // test would spoil the count below.
    service.ClearSpriteSet();
    service.AddSpriteSet("ui_img/set.lua", 1);
    service.AddSpriteSet("ui_img/set.lua", 1);
    EXPECT_EQ(ui::SpriteSet::Instance().GetLoadedFiles().size(), 1u);
    service.ClearSpriteSet();
    EXPECT_TRUE(ui::SpriteSet::Instance().GetLoadedFiles().empty());
}

TEST(UIGameLink, NullLinkLeavesThePanelAlone)
{
    // This test runs without the fixture: the panel lives on the stack and is not listed in the
    // manager, while its child is passed to it with AddChild.
    UIWidget panel(nullptr, "p");
    auto* child = new UIWidget(&panel, "MoreGames");
    panel.AddChild(child);
    ui::UIGameLink::Instance().OnPanelLoaded(&panel);
    ui::UIGameLink::Instance().OnPanelLoaded(nullptr);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(panel.IsVisible());
}

} // namespace
