// Scroll list: cells and grid, spacing, the item pool, free functions and duplicates, saving;
// scrolling by bars, commands, autoscroll and wheel; hit tests, selection and clamping through
// the UI manager's dispatch; partly visible cells drawn through their render cache.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_slider.h"
#include "ui/ui_touch_scroll.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIScrollList;
using ui::UIWidget;
using widgetscript::At;
using widgetscript::Button;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Absolute tolerance for positions in screen fractions, where the whole screen is 1.0, so it stays
// far below one pixel.
constexpr float kScrollTol = 1e-5f;
// Must match the Pos literal that LoadList writes into its text. With the default size of 0.5 the
// list covers 0.25 to 0.75 on both axes, and the tap and wheel points in the tests are worked out
// from that.
const Vec2 kListPos(0.25f, 0.25f);

// Items are plain integers carried in the pointer itself. The result must never be dereferenced,
// and value 0 would become a null item, so the tests number their items from 1.
UIScrollList::ItemData ScrollData(intptr_t value)
{
    return reinterpret_cast<UIScrollList::ItemData>(value);
}

intptr_t ScrollValue(UIScrollList::ItemData data)
{
    return reinterpret_cast<intptr_t>(data);
}

// What the item callbacks and notify events saw.
struct ScrollRecord {
    std::vector<intptr_t> fills;
    // The first number is the Index that Call was instantiated with, so the expected lists show
    // both which callback ran and in what order.
    std::vector<std::pair<int32_t, intptr_t>> calls;  // (callback index, item)
    std::vector<intptr_t> selectedNotices;

    static void Fill(UIScrollList*, UIWidget*, UIScrollList::ItemData data, void* user)
    {
        static_cast<ScrollRecord*>(user)->fills.push_back(ScrollValue(data));
    }
    // The callback signature does not say which event it was registered for. Each instantiation is
    // a separate function that stamps its own Index, so several events can share one record.
    template <int32_t Index>
    static void Call(UIScrollList*, UIWidget*, UIScrollList::ItemData data, void* user)
    {
        static_cast<ScrollRecord*>(user)->calls.emplace_back(Index, ScrollValue(data));
    }
    // Here the listener pointer is the record itself, unlike the item callbacks, which get it as
    // their last argument.
    static void Selected(UIScrollList*, void* listener, uint32_t, UIScrollList::ItemData data)
    {
        static_cast<ScrollRecord*>(listener)->selectedNotices.push_back(ScrollValue(data));
    }
};

// Global state, because a free function receives just the item data and has no user pointer to
// reach the fixture through. SetUp empties it, so counts do not carry over between tests.
std::map<intptr_t, int>& ScrollFreed()
{
    static std::map<intptr_t, int> freed;
    return freed;
}

// Counts instead of setting a flag, so data freed twice shows up as 2.
void ScrollFree(UIScrollList::ItemData data)
{
    ++ScrollFreed()[ScrollValue(data)];
}

class ScrollListTest : public widgetenv::WidgetEnv {
protected:
    // The base class must be set up first, since the image and the panel are added to the
    // environment it provides. The SDL modifier state belongs to the whole process, so it is
    // cleared here and again in TearDown; a Ctrl left down would turn wheel rows into columns in a
    // later test.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        graphics_->Add("cell.png", 64, 64);
        panel_ = AddScreenPanel();
        ScrollFreed().clear();
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        WidgetEnv::TearDown();
    }

    // The sample sits outside the list; the list hides it once it has found it.
    UIWidget* AddSample(const Vec2& size)
    {
        // The name has to stay "sample" and the parent has to be the panel, because LoadList
        // refers to the sample by that name alone.
        UIWidget* sample = AddChild(*panel_, "sample", {0.0f, 0.0f}, size);
        GiveImage(*sample, 0, "cell.png");
        return sample;
    }

    // A list loaded from .ui keys at kListPos, with the fill callback recording.
    UIScrollList* LoadList(const std::string& keys, const Vec2& size = {0.5f, 0.5f})
    {
        // The caller's keys are pasted in as Lua source, so they must be a comma-separated run of
        // fields. Position, size and sample are already given and should not be repeated there.
        const std::string text = "W = { Type = 'scrolllist', Name = 'list', Sample = 'sample', Pos = {0.25, 0.25}, Size = {" +
                                 std::to_string(size.x) + ", " + std::to_string(size.y) + "}, " + keys + " }";
        LuaChunk chunk(text);
        EXPECT_TRUE(chunk.Ok()) << text;
        // The panel takes the list over in AddChild, so the tests drop it with RemoveChild and
        // never delete it themselves.
        auto* list = new UIScrollList(panel_, "list");
        EXPECT_TRUE(list->Load(chunk.W()));
        EXPECT_TRUE(panel_->AddChild(list));
        // Both registrations happen before any item exists, so the very first fills are recorded
        // too. The list keeps the address of record_, which lives as long as the fixture.
        list->SetItemCallback(UIScrollList::ITEM_FILL, &ScrollRecord::Fill, &record_);
        list->GetNotify(UIScrollList::NOTIFY_ITEM_SELECTED).AddListenerEx(&record_, &ScrollRecord::Selected);
        return list;
    }

    // Appends the values 1 to count, so the item at index i holds the value i + 1. The tests mix
    // the two: IndexToCell and GetItemWidget take indices, while the records hold values.
    static void AddItems(UIScrollList* list, int count)
    {
        for (intptr_t i = 1; i <= count; ++i) list->AddItem(ScrollData(i), -1, &ScrollFree);
    }

    // With the default of zero seconds a frame still lays out the list, fills cells and carries
    // out immediate scroll commands, but a glide gets no time to move.
    static void Frame(float dt = 0.0f) { Manager().Update(dt); }
    // Input goes in through the manager and not straight to the list, so hit testing and dispatch
    // are part of what is tested. Button 0 is the left one and 1 the right one.
    static void Press(const Vec2& at, int32_t button = 0) { Manager().OnMousePress(Button(button), At(at)); }
    static void Release(const Vec2& at, int32_t button = 0) { Manager().OnMouseRelease(Button(button), At(at)); }
    static void Move(const Vec2& from, const Vec2& to) { Manager().OnMouseMove(from, to); }
    static void Wheel(int32_t notches, const Vec2& at) { Manager().OnMouseWheel(notches, At(at)); }

    // The item a widget of the pool shows, found by its screen position.
    static Vec2 WidgetPos(UIScrollList* list, int32_t index)
    {
        // Takes the item's index, not its value. EXPECT is used because an ASSERT cannot return
        // from a function with a result; the caller gets an off-screen point instead of a null
        // dereference.
        UIWidget* widget = list->GetItemWidget(index);
        EXPECT_NE(widget, nullptr) << "item " << index << " has no widget";
        return widget ? widget->GetScreenPosition() : Vec2(-1.0f, -1.0f);
    }

    UIWidget* panel_ = nullptr;
    ScrollRecord record_;
};

// ---- Cells and grid ----------------------------------------------------------------------------

TEST_F(ScrollListTest, CellsFollowTheFillOrderAndRejectCellsOutsideTheGrid)
{
    // The far corner of the grid may lie past the last item: 10 items in 3 columns need 4 rows,
    // which makes 12 cells, so clamping and wrapping give 11 although the last item is 9.
    struct Case {
        const char* keys;
        uint32_t columns, rows;
        UIScrollList::Cell cellOf7;
        int32_t lastRowIndex;  // CellToIndex (0, rows - 1)
        int32_t clampFar;      // ClampCellToIndex (99, 99)
        int32_t wrapMinusOne;  // WrapCellToIndex (-1, -1)
    };
    // A vertical list fills row by row, so index 7 = 2 * 3 + 1 is column 1, row 2. A horizontal
    // list with 3 rows fills column by column, and the same index lands in column 2, row 1.
    const Case cases[] = {
        {"CanScrollVert = 1, ColC = 3", 3, 4, {1, 2}, 9, 11, 11},
        {"CanScrollHorz = 1, RowC = 3", 4, 3, {2, 1}, 2, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AddSample({0.125f, 0.125f});
        UIScrollList* list = LoadList(c.keys);
        AddItems(list, 10);
        Frame();
        EXPECT_EQ(list->GetColumns(), c.columns);
        EXPECT_EQ(list->GetRows(), c.rows);
        EXPECT_EQ(list->IndexToCell(7), c.cellOf7);
        EXPECT_EQ(list->CellToIndex(c.cellOf7.column, c.cellOf7.row), 7);
        EXPECT_EQ(list->CellToIndex(0, static_cast<int32_t>(c.rows) - 1), c.lastRowIndex);
        // The row count itself is one past the grid.
        EXPECT_EQ(list->CellToIndex(0, static_cast<int32_t>(c.rows)), -1);
        EXPECT_EQ(list->CellToIndex(static_cast<int32_t>(c.columns), 0), -1);
        EXPECT_EQ(list->CellToIndex(-1, 0), -1);
        EXPECT_EQ(list->ClampCellToIndex(99, 99), c.clampFar);
        EXPECT_EQ(list->ClampCellToIndex(-5, -5), 0);
        // Wrapping takes -1 to the last column and row, and a coordinate equal to the count back
        // to 0, where CellToIndex rejects both with -1.
        EXPECT_EQ(list->WrapCellToIndex(-1, -1), c.wrapMinusOne);
        EXPECT_EQ(list->WrapCellToIndex(static_cast<int32_t>(c.columns), static_cast<int32_t>(c.rows)), 0);
        // The next case adds widgets with the same names, so both have to go first or the new list
        // could find the old sample.
        panel_->RemoveChild(list, true, false);
        panel_->RemoveChild(panel_->FindChild("sample"), true, false);
    }
}

TEST_F(ScrollListTest, TheTypeWordBuildsAScrollList)
{
    // Declared before the widget so that it is destroyed after it; the child never outlives its
    // parent.
    UIWidget parent(nullptr, "parent");
    std::unique_ptr<UIWidget> widget(Manager().CreateWidgetOfType(&parent, "ScrollList"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_SCROLLLIST);
    EXPECT_NE(dynamic_cast<UIScrollList*>(widget.get()), nullptr);
}

TEST_F(ScrollListTest, OneWayListsFixTheFillOrderWhenLoadedAndSaved)
{
    struct Case {
        const char* keys;
        const char* saved;
    };
    // Each case asks for the order that does not suit its scroll direction and expects the
    // opposite value in the saved text. No sample or items are needed, since nothing is laid out.
    const Case cases[] = {
        {"CanScrollVert = 1, UseMaxRowCount = 1", "UseMaxRowCount = 0"},
        {"CanScrollHorz = 1, UseMaxRowCount = 0", "UseMaxRowCount = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        UIScrollList* list = LoadList(c.keys);
        EXPECT_NE(SaveText(*list).find(c.saved), std::string::npos) << SaveText(*list);
        panel_->RemoveChild(list, true, false);
    }
}

TEST_F(ScrollListTest, AutomaticSpacingSharesTheFreeWidthBetweenTheVisibleColumns)
{
    AddSample({0.1f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, VisColC = 3, BorderX = 0.05", {0.6f, 0.5f});
    AddItems(list, 6);
    Frame();
    // The width of 0.6 less a border of 0.05 on each side leaves 0.5. Three cells of 0.1 take 0.3,
    // and the remaining 0.2 is split over four gaps, one before, two between and one after the
    // cells, giving 0.05 each.
    EXPECT_NEAR(list->GetSpacing().x, 0.05f, kScrollTol);
    EXPECT_NEAR(WidgetPos(list, 0).x, kListPos.x + 0.05f + 0.05f, kScrollTol);
    // One pitch further on: 0.05 border + 0.05 gap + 0.1 cell + 0.05 gap = 0.25 from the list's
    // left edge.
    EXPECT_NEAR(WidgetPos(list, 1).x, kListPos.x + 0.25f, kScrollTol);
    // Item 3 opens the second row. Four rows of 0.125 fill the height of 0.5 exactly, so the
    // automatic vertical gap is zero and the pitch is the bare cell height.
    EXPECT_NEAR(WidgetPos(list, 3).y, WidgetPos(list, 0).y + 0.125f, kScrollTol);
}

TEST_F(ScrollListTest, AutoVisibleColumnsShrinkToTheItemsAndCentreThem)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, VisColC = 4, AutoVisColC = 1");
    AddItems(list, 2);
    Frame();
    // Four columns are asked for, but two items fill just two, so the spacing is shared out for
    // two.
    EXPECT_EQ(list->GetVisibleColumns(), 2u);
    const float left = WidgetPos(list, 0).x - kListPos.x;
    const float right = kListPos.x + 0.5f - (WidgetPos(list, 1).x + 0.125f);
    EXPECT_NEAR(left, right, kScrollTol);
    // Two cells take 0.25 of the 0.5, and the other 0.25 is split over three gaps of about 0.0833.
    EXPECT_NEAR(left, 0.25f / 3.0f, kScrollTol);
}

TEST_F(ScrollListTest, SmoothListsGainExtraCellsForTheCellsGlidingIn)
{
    struct Case {
        const char* keys;
        uint32_t extra;
        uint32_t visible;
    };
    // Four cells of 0.125 fit a width of 0.5, so the first case shows 4 + 1. A border of 0.01
    // leaves 0.48, where only three whole cells fit, giving 3 + 2. With the spacing fixed at 0 it
    // is 4 + 2, and without smooth scrolling no cell can glide in, so there is no extra one.
    const Case cases[] = {
        {"CanScrollHorz = 1", 1, 5},
        {"CanScrollHorz = 1, BorderX = 0.01", 2, 5},
        {"CanScrollHorz = 1, SpacingX = 0", 2, 6},
        {"CanScrollHorz = 1, SmoothScroll = 0", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AddSample({0.125f, 0.125f});
        UIScrollList* list = LoadList(c.keys);
        AddItems(list, 40);
        Frame();
        EXPECT_EQ(list->GetExtraColumns(), c.extra);
        EXPECT_EQ(list->GetVisibleColumns(), c.visible);
        // The visible count already includes the extra columns, so the pool has one slot for each
        // cell that can show.
        EXPECT_EQ(list->GetPool().size(), size_t{c.visible} * list->GetVisibleRows());
        panel_->RemoveChild(list, true, false);
        panel_->RemoveChild(panel_->FindChild("sample"), true, false);
    }
}

TEST_F(ScrollListTest, WithABorderTheLeadingExtraColumnShowsTheCellLeftOfTheFirstVisibleOne)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollHorz = 1, BorderX = 0.01, ScrollSpeed = 100");
    AddItems(list, 40);  // 4 rows, 10 columns
    Frame();
    // Three cells in the 0.48 between the borders leave 0.105 for four gaps, so the spacing is
    // 0.02625 and the pitch 0.15125.
    const float pitch = 0.125f + list->GetSpacing().x;
    // Just past column 1's edge: column 0 still shows in the border.
    list->ScrollToOffset({pitch + 0.005f, 0.0f}, false, true);
    Frame();
    ASSERT_EQ(list->GetFirstVisibleCell().column, 1);
    // Item 0 (column 0) is placed one pitch left of item 4 (column 1), partly outside the list.
    EXPECT_NEAR(WidgetPos(list, 4).x - WidgetPos(list, 0).x, pitch, kScrollTol);
    // Item 0 rests at 0.01 + 0.02625 from the list's left edge and is moved left by 0.15625. It
    // now runs from -0.12 to 0.005, so a sliver still lies within the 0.01 border, and dropping
    // the column here would make it vanish too early.
    EXPECT_LT(WidgetPos(list, 0).x, kListPos.x);
}

// ---- Items ----------------------------------------------------------------------------------------

TEST_F(ScrollListTest, PoolFollowsTheVisibleCellsAndFillsOnlyCellsThatComeIntoView)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4, ScrollSpeed = 0.0625");
    AddItems(list, 10000);
    Frame();
    // Ten thousand items need no more widgets than the view does; the pool size depends on the
    // visible cells alone.
    EXPECT_EQ(list->GetPool().size(), 20u);  // 4 x (4 + the extra row)
    EXPECT_EQ(record_.fills.size(), 16u);     // the extra row lies below the list
    record_.fills.clear();

    // Half a row down: the extra row comes in.
    list->ScrollToOffset({0.0f, 0.0625f}, false, false);
    // At 0.0625 per second one second covers the distance exactly. Row 0 is then still half in
    // view and keeps its contents, so just the four items of row 4 are filled.
    Frame(1.0f);
    EXPECT_EQ(record_.fills, (std::vector<intptr_t>{17, 18, 19, 20}));
    record_.fills.clear();
    // Back to the top: that row leaves, the first one never did.
    list->ScrollToOffset({0.0f, 0.0f}, false, true);
    Frame();
    EXPECT_TRUE(record_.fills.empty());
    ASSERT_NE(list->ItemAt(5), nullptr);
    list->ItemAt(5)->dirty = true;
    // Of the sixteen items in view just the one flagged dirty is filled again; index 5 holds the
    // value 6.
    list->MarkWidgetsDirty();
    Frame();
    EXPECT_EQ(record_.fills, (std::vector<intptr_t>{6}));
}

TEST_F(ScrollListTest, FreeFunctionsRunOnceWhenItemsGoAndTheListReturnsToTheStart)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4");
    AddItems(list, 40);
    list->AddItem(nullptr, -1, &ScrollFree);  // no data: nothing to free
    Frame();
    list->ScrollToOffset({0.0f, 0.5f}, false, true);
    Frame();
    // The list has to be away from the start here, or the later check that it returned to zero
    // would prove nothing.
    ASSERT_GT(list->GetScrollPosition().y, 0.0f);

    list->RemoveAllItems();
    // The null item must not reach the free function: a call for it would add a key 0 and make
    // this 41.
    EXPECT_EQ(ScrollFreed().size(), 40u);
    for (const auto& [value, count] : ScrollFreed()) EXPECT_EQ(count, 1) << value;
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FLOAT_EQ(list->GetScrollPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(list->GetScrollPosition().y, 0.0f);
    Frame();
    for (const UIScrollList::Slot* slot : list->GetPool()) EXPECT_FALSE(slot->widget->IsVisible());

    // Whatever is left goes with the list.
    ScrollFreed().clear();
    // The values 1 to 3 are used again, which is why the counts were cleared just before. This
    // time no RemoveAllItems is called, so the frees can come only from the list's own removal.
    AddItems(list, 3);
    panel_->RemoveChild(list, true, false);
    EXPECT_EQ(ScrollFreed(), (std::map<intptr_t, int>{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(ScrollListTest, AddingTheSameDataTwiceKeepsOneItemAndWarnsOnce)
{
    testsupport::ScopedLogCapture log;
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1");
    list->AddItem(ScrollData(7), -1, &ScrollFree);
    // A different index does not make it a different item; the data pointer alone decides. The
    // rejected call must not free the data either, because the first item still uses it, as the
    // count of 1 at the end shows.
    list->AddItem(ScrollData(7), 0, &ScrollFree);
    EXPECT_EQ(list->GetItemCount(), 1);
    const std::string& text = log.Text();
    const std::string warning = "Trying to add an existing item! Ignored.";
    const size_t first = text.find(warning);
    // Has to stop the test on failure: npos + 1 wraps to 0, and the second search would then start
    // over from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
    panel_->RemoveChild(list, true, false);
    EXPECT_EQ(ScrollFreed()[7], 1);
}

TEST_F(ScrollListTest, InsertedItemsTakeTheirPlaceAndSortKeepsEqualItemsInOrder)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 1");
    // After the two inserts below the order is 30, 11, 10, 21, 20, 99: the 11 goes in at index 1,
    // and index 99 is past the end, so that item is appended.
    for (intptr_t v : {30, 10, 21, 20}) list->AddItem(ScrollData(v));
    list->AddItem(ScrollData(11), 1);
    list->AddItem(ScrollData(99), 99);
    // Tens compared only: 21 and 20 are equal, as are 10 and 11; true for equal items too.
    list->SetItemCompare([](UIScrollList::ItemData a, UIScrollList::ItemData b, void*) {
        // The result is ascending, so true means that a does not belong before b. Returning true
        // for ties is not a strict ordering, which std::sort would require of its comparator, so
        // the list has to cope with it. Sorted by tens, 11 stays before 10 and 21 before 20.
        return ScrollValue(a) / 10 >= ScrollValue(b) / 10;
    }, nullptr);
    Frame();
    std::vector<intptr_t> order;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) order.push_back(ScrollValue(list->GetItemData(i)));
    EXPECT_EQ(order, (std::vector<intptr_t>{11, 10, 21, 20, 30, 99}));
}

TEST_F(ScrollListTest, SaveWritesTheKeysThroughTheEscapingWriterAndNoItemWidgets)
{
    AddSample({0.125f, 0.125f});
    // The two control names hold a double quote, a closing long bracket and a line break, each of
    // which would end or break a Lua string written without escaping.
    UIScrollList* list = LoadList(
        "CanScrollVert = 1, ColC = 2, VisRowC = 3, ScrollSpeed = 0.25, MouseWheelSpeed = 2, AutoscrollTime = 3,"
        " SpacingY = 0.01, BorderX = 0.02, VertScrollBar = 'bar\"]] x', TouchScroll = 'a\\nb', Cyclic = 1");
    AddItems(list, 5);
    Frame();
    const std::string text = SaveText(*list);
    // The frame above has created the pool's widgets as children of the list. They are rebuilt
    // from the sample, so saving them would add them a second time on the next load.
    EXPECT_EQ(text.find("__ITEM_CONTAINER"), std::string::npos) << text;
    EXPECT_EQ(text.find("Clone_"), std::string::npos) << text;
    // SpacingX was left automatic. Writing the computed value would turn it into a fixed spacing
    // after a reload.
    EXPECT_EQ(text.find("SpacingX"), std::string::npos) << text;

    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    // Never attached to a panel and never updated, so the getters below show what Load itself read
    // and not what a layout worked out.
    auto reloaded = std::make_unique<UIScrollList>(nullptr, "copy");
    ASSERT_TRUE(reloaded->Load(again.W()));
    EXPECT_EQ(reloaded->GetControlName(UIScrollList::CONTROL_VERT_BAR), "bar\"]] x");
    EXPECT_EQ(reloaded->GetControlName(UIScrollList::CONTROL_TOUCH_SCROLL), "a\nb");
    EXPECT_EQ(reloaded->GetControlName(UIScrollList::CONTROL_SAMPLE), "sample");
    EXPECT_EQ(reloaded->GetFlags(), list->GetFlags());
    EXPECT_EQ(reloaded->GetColumnCountSetting(), 2u);
    EXPECT_EQ(reloaded->GetVisibleRowSetting(), 3u);
    EXPECT_FLOAT_EQ(reloaded->GetScrollSpeed(), 0.25f);
    EXPECT_EQ(reloaded->GetMouseWheelStep(), 2);
    EXPECT_FLOAT_EQ(reloaded->GetAutoscrollTime(), 3.0f);
    EXPECT_FLOAT_EQ(reloaded->GetBorder().x, 0.02f);
    EXPECT_NEAR(reloaded->GetSpacing().y, 0.01f, kScrollTol);
}

TEST_F(ScrollListTest, AFileAskingForHugeGridsGetsABoundedPool)
{
    testsupport::ScopedLogCapture log;
    AddSample({0.125f, 0.125f});
    // 100000 times 100000 is 10^10 cells, more than 32 bits can hold, so a limit applied to a
    // 32-bit product would come too late. The negative column count must not break the load
    // either.
    UIScrollList* list = LoadList("CanScrollVert = 1, VisColC = 100000, VisRowC = 100000, ColC = -4");
    AddItems(list, 3);
    Frame();
    EXPECT_LE(list->GetPool().size(), size_t{UIScrollList::kMaxPoolSlots});
    EXPECT_TRUE(log.Contains("visible cells; limited to"));
}

// ---- Scrolling --------------------------------------------------------------------------------

TEST_F(ScrollListTest, AStepwiseListSnapsItsVerticalBarToWholeRows)
{
    auto* bar = new ui::UIVerSlider(panel_, "vbar");
    bar->Create("vbar", {0.9f, 0.0f}, {0.05f, 0.5f});
    ASSERT_TRUE(panel_->AddChild(bar));
    AddSample({0.125f, 0.1f});
    // 10 rows of pitch 0.1 in a list 0.4 high: a range of 0.6.
    UIScrollList* list = LoadList("CanScrollVert = 1, SmoothScroll = 0, SpacingY = 0, VertScrollBar = 'vbar'", {0.125f, 0.4f});
    AddItems(list, 10);
    Frame();
    ASSERT_NEAR(list->GetScrollRange().y, 0.6f, kScrollTol);
    // The range of 0.6 is six rows, and a bar value is rounded down to a whole one: 0.55 * 6 = 3.3
    // gives row 3, which is position 0.5, and 0.1 * 6 = 0.6 gives row 0, where rounding to the
    // nearest would give 1.
    const std::pair<float, float> cases[] = {{0.55f, 0.5f}, {0.4f, 1.0f / 3.0f}, {1.0f, 1.0f}, {0.1f, 0.0f}};
    for (const auto& [value, position] : cases) {
        SCOPED_TRACE(value);
        bar->SetValue(value);
        Frame();
        EXPECT_NEAR(list->GetScrollPosition().y, position, kScrollTol);
    }
}

// With a range of exactly 1.0 the scroll offset and the scroll position, which is the offset as a
// fraction of the range, are the same number, so the tests can compare one with the other.
class ScrollGlideTest : public ScrollListTest {
protected:
    // 14 rows of 0.1 in a list 0.4 high: a range of exactly 1.0 at a speed of 0.5 per second.
    UIScrollList* MakeGlider(const std::string& extra = "")
    {
        AddSample({0.125f, 0.1f});
        // extra is pasted straight after the speed and so has to begin with a comma.
        UIScrollList* list = LoadList("CanScrollVert = 1, SpacingY = 0, ScrollSpeed = 0.5" + extra, {0.125f, 0.4f});
        AddItems(list, 14);
        Frame();
        EXPECT_NEAR(list->GetScrollRange().y, 1.0f, kScrollTol);
        return list;
    }
};

TEST_F(ScrollGlideTest, AGlideCoversTheScrollSpeedPerSecondAndSnapsOnTheLastStep)
{
    UIScrollList* list = MakeGlider();
    list->ScrollToOffset({0.0f, 1.0f}, false, false);
    Frame(0.125f);
    // One frame covers 0.5 * 0.125 = 0.0625, so the eight frames up to the next check make one
    // second and half the range.
    EXPECT_NEAR(list->GetScrollPosition().y, 0.0625f, kScrollTol);
    for (int i = 0; i < 7; ++i) Frame(0.125f);
    EXPECT_NEAR(list->GetScrollPosition().y, 0.5f, kScrollTol);
    EXPECT_EQ(list->GetQueuedCommandCount(), 1u);

    // A target closer than one frame's step is reached and the command goes.
    list->ScrollToOffset({0.0f, 0.53f}, false, false);
    // Just 0.03 is left and a step is 0.0625, so the glide must stop on the target and not run
    // past it. Passing false as the second argument also dropped the unfinished glide to 1.0,
    // which is why the queue ends up empty.
    Frame(0.125f);
    EXPECT_NEAR(list->GetScrollPosition().y, 0.53f, kScrollTol);
    EXPECT_EQ(list->GetQueuedCommandCount(), 0u);

    // Two immediate commands in one frame.
    list->ScrollToOffset({0.0f, 0.1f}, false, true);
    list->ScrollToOffset({0.0f, 0.3f}, true, true);
    // Both commands have to be used up in this one frame; handling one per frame would leave the
    // list at 0.1 with a command still queued.
    Frame(0.125f);
    EXPECT_NEAR(list->GetScrollPosition().y, 0.3f, kScrollTol);
    EXPECT_EQ(list->GetQueuedCommandCount(), 0u);
}

TEST_F(ScrollGlideTest, ScrollingStopsAtTheEndsAndFiresItsNotices)
{
    // The repeated ScrollSpeed is the one that has to take effect: at 0.5 per second the three
    // frames below would cover just 0.1875 of the range.
    UIScrollList* list = MakeGlider(", ScrollSpeed = 100");
    std::vector<int32_t> notices;
    // The listener must be a plain function pointer, so the lambda cannot capture the local vector
    // and reaches it through this static. The listener pointer is then free to carry the notice
    // number.
    static std::vector<int32_t>* sinkOut = nullptr;
    sinkOut = &notices;
    for (int32_t n : {UIScrollList::NOTIFY_SCROLL_STARTED, UIScrollList::NOTIFY_SCROLLING, UIScrollList::NOTIFY_SCROLL_STOPPED}) {
        list->GetNotify(n).AddListener(reinterpret_cast<void*>(static_cast<intptr_t>(n)),
                                       [](UIScrollList*, void* listener, uint32_t) {
                                           sinkOut->push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(listener)));
                                       });
    }
    list->ScrollToOffset({0.0f, 5.0f}, false, false);
    // One step is 12.5 long, so the first frame already arrives at the end, which is why no
    // scrolling notice appears between start and stop. The further frames check that the stop is
    // not sent again.
    for (int i = 0; i < 3; ++i) Frame(0.125f);
    EXPECT_FLOAT_EQ(list->GetScrollPosition().y, 1.0f);
    EXPECT_EQ(notices, (std::vector<int32_t>{UIScrollList::NOTIFY_SCROLL_STARTED, UIScrollList::NOTIFY_SCROLL_STOPPED}));

    // Steps forward from the end stay at the end; the wheel backward from the start stays there.
    for (int i = 0; i < 3; ++i) {
        list->ScrollNextRow();
        Frame(0.125f);
    }
    EXPECT_FLOAT_EQ(list->GetScrollPosition().y, 1.0f);
    list->ScrollToOffset({0.0f, -3.0f}, false, true);
    Frame();
    EXPECT_FLOAT_EQ(list->GetScrollPosition().y, 0.0f);
    Wheel(3, {0.3f, 0.3f});
    Frame(0.125f);
    EXPECT_FLOAT_EQ(list->GetScrollPosition().y, 0.0f);
    // The static outlives the local vector, so it must not keep its address.
    sinkOut = nullptr;
}

TEST_F(ScrollListTest, ARowStepFromBetweenColumnsArrivesOnBothAxes)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, CanScrollHorz = 1, ColC = 8, ScrollSpeed = 0.5");
    AddItems(list, 64);
    Frame();
    list->ScrollToOffset({0.0625f, 0.0625f}, false, true);
    Frame();
    // From half a cell in on both axes, the target is the whole cell at column 0, row 1. The x
    // offset must therefore be brought back to 0 as well; if only y moved, the list would stay
    // between two columns.
    list->ScrollNextRow();
    // Each axis has 0.0625 to go, which is one frame's step, so two seconds leave ample time and a
    // command still queued afterwards is one that never finishes.
    for (int i = 0; i < 16; ++i) Frame(0.125f);
    EXPECT_EQ(list->GetQueuedCommandCount(), 0u);
    EXPECT_NEAR(list->GetScrollOffset().x, 0.0f, kScrollTol);
    EXPECT_NEAR(list->GetScrollOffset().y, 0.125f, kScrollTol);
}

TEST_F(ScrollGlideTest, AutoscrollStepsEveryTwoSecondsOfStillnessAndUserScrollingRestartsIt)
{
    UIScrollList* list = MakeGlider(", SmoothScroll = 0, AutoscrollTime = 2");
    std::vector<int> changes;  // frame numbers, at 0.25 s per frame
    // Captured by reference, so a change between two calls of run is noticed as well.
    float last = list->GetScrollPosition().y;
    auto run = [&](int from, int to) {
        for (int frame = from; frame < to; ++frame) {
            Frame(0.25f);
            if (list->GetScrollPosition().y != last) changes.push_back(frame);
            last = list->GetScrollPosition().y;
        }
    };
    run(0, 30);
    ASSERT_GE(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); ++i) {
        const float seconds = static_cast<float>(changes[i] - changes[i - 1]) * 0.25f;
        // At 0.25 s a frame, steps must be 9 or 10 frames apart: more than the full two seconds of
        // stillness, with up to two frames of delay.
        EXPECT_GT(seconds, 2.0f);
        EXPECT_LE(seconds, 2.5f);
    }
    // Each step is one row of 0.1 in a range of 1.0, so no step may skip a row.
    EXPECT_NEAR(list->GetScrollPosition().y, 0.1f * static_cast<float>(changes.size()), kScrollTol);

    // The user's wheel moves it at once; the next automatic step waits two seconds again.
    changes.clear();
    run(30, 31);
    // Sent between two frames, so the move shows in frame 31, the first of the next run, and is
    // the first entry in changes.
    Wheel(-1, {0.3f, 0.3f});
    run(31, 50);
    ASSERT_GE(changes.size(), 2u);
    const int user = changes[0];
    EXPECT_GT(static_cast<float>(changes[1] - user) * 0.25f, 2.0f);
}

TEST_F(ScrollListTest, TheWheelStepsRowsAndWithCtrlColumns)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, CanScrollHorz = 1, ColC = 8, SmoothScroll = 0, MouseWheelSpeed = 2");
    AddItems(list, 64);
    Frame();
    Wheel(-1, {0.3f, 0.3f});
    Frame();
    // A notch of -1 scrolls forward, and the speed of 2 makes it two rows.
    EXPECT_EQ(list->GetFirstVisibleCell(), (UIScrollList::Cell{0, 2}));
    SDL_SetModState(KMOD_LCTRL);
    Wheel(-1, {0.3f, 0.3f});
    Frame();
    EXPECT_EQ(list->GetFirstVisibleCell(), (UIScrollList::Cell{2, 2}));
    // Ctrl is still down, so this goes back two columns and leaves the row alone.
    Wheel(1, {0.3f, 0.3f});
    Frame();
    EXPECT_EQ(list->GetFirstVisibleCell(), (UIScrollList::Cell{0, 2}));
}

// ---- Input through the manager ----------------------------------------------------------------

TEST_F(ScrollListTest, ATapSelectsTheItemUnderItAndADragOntoAnotherDoesNot)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4");
    list->SetItemCallback(UIScrollList::ITEM_SELECT, &ScrollRecord::Call<UIScrollList::ITEM_SELECT>, &record_);
    list->SetItemCallback(UIScrollList::ITEM_UNPRESS, &ScrollRecord::Call<UIScrollList::ITEM_UNPRESS>, &record_);
    list->SetItemCallback(UIScrollList::ITEM_SELECT_RIGHT, &ScrollRecord::Call<UIScrollList::ITEM_SELECT_RIGHT>, &record_);
    AddItems(list, 6);
    Frame();
    EXPECT_TRUE(list->IsClickable());

    Press({0.4f, 0.3f});
    Release({0.4f, 0.3f});
    // The point is 0.15 right of and 0.05 below the list's corner; in cells of 0.125 that is
    // column 1, row 0, so index 1 and value 2.
    EXPECT_EQ(record_.calls, (std::vector<std::pair<int32_t, intptr_t>>{{1, 2}}));
    EXPECT_EQ(record_.selectedNotices, (std::vector<intptr_t>{2}));
    record_.calls.clear();

    // Right button: its own callback, then the old selection is let go first.
    Press({0.3f, 0.4f}, 1);
    Release({0.3f, 0.4f}, 1);
    // Column 0, row 1 is index 4, value 5. The unpress call names the item that loses the
    // selection, and it must come before the call for the new one.
    EXPECT_EQ(record_.calls, (std::vector<std::pair<int32_t, intptr_t>>{{2, 2}, {6, 5}}));
    record_.calls.clear();

    // Pressed on one item, released on another; an empty cell selects nothing.
    Press({0.3f, 0.3f});
    Move({0.3f, 0.3f}, {0.45f, 0.3f});
    Release({0.45f, 0.3f});
    // Column 2, row 1 would be index 6, one past the last of the six items. The selection has to
    // survive such a tap, so item 5 is still selected below.
    Press({0.6f, 0.4f});
    Release({0.6f, 0.4f});
    EXPECT_TRUE(record_.calls.empty());
    EXPECT_EQ(ScrollValue(list->GetSelectedItem()->data), 5);
}

TEST_F(ScrollListTest, ACellCutByTheListEdgeIsHitOnlyInsideTheList)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4");
    list->SetItemCallback(UIScrollList::ITEM_SELECT, &ScrollRecord::Call<UIScrollList::ITEM_SELECT>, &record_);
    AddItems(list, 40);
    Frame();
    list->ScrollToOffset({0.0f, 0.0625f}, false, true);
    Frame();
    // Item 1's top half lies above the list (y 0.1875 .. 0.25).
    Press({0.3f, 0.2f});
    Release({0.3f, 0.2f});
    EXPECT_TRUE(record_.calls.empty());
    // Row 0 now runs from 0.1875 to 0.3125, so this point is on the half that still shows, and the
    // same item is hit.
    Press({0.3f, 0.3f});
    Release({0.3f, 0.3f});
    EXPECT_EQ(record_.calls, (std::vector<std::pair<int32_t, intptr_t>>{{1, 1}}));
}

TEST_F(ScrollListTest, WithATouchScrollerOnlyATapWithinItsDistanceSelects)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4, TouchScroll = 'touch'");
    // Added after the list has loaded; the list finds it by name no later than its first frame.
    auto* touch = new ui::UITouchScroll(panel_, "touch");
    touch->Create("touch", kListPos, {0.5f, 0.5f});
    ASSERT_TRUE(panel_->AddChild(touch));
    list->SetItemCallback(UIScrollList::ITEM_SELECT, &ScrollRecord::Call<UIScrollList::ITEM_SELECT>, &record_);
    AddItems(list, 40);
    Frame();
    ASSERT_EQ(list->GetTouchScroll(), touch);
    EXPECT_EQ(touch->GetContent(), list);

    const struct {
        float apart;
        bool selects;
    } cases[] = {{0.004f, true}, {0.006f, false}, {0.0f, true}};
    // Even the longest distance ends at x 0.306, still inside item 1's cell, so it is the distance
    // that rejects the tap and not a change of item. The last case follows a rejected one to show
    // that the rejection does not stick.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        record_.calls.clear();
        Press({0.3f, 0.3f});
        Release({0.3f + c.apart, 0.3f});
        Frame();
        EXPECT_EQ(record_.calls.size(), c.selects ? 1u : 0u);
    }
}

TEST_F(ScrollListTest, ControlsThatCannotActAreHiddenOrDisabledAndButtonsStep)
{
    struct Case {
        const char* keys;
        int items;
        // visible (hide) or active (disable) at the start: vbar, up, down, hbar, left, right
        std::vector<bool> able;
    };
    // At the start the previous buttons have nowhere to go, so they are off even with 64 items.
    // Four items fit into the view, so nothing can scroll on either axis and all six are off.
    const Case cases[] = {
        {"", 64, {true, false, true, true, false, true}},
        {"", 4, {false, false, false, false, false, false}},
        {", HideControls = 0", 64, {true, false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " items " + std::to_string(c.items));
        auto* vbar = new ui::UIVerSlider(panel_, "vbar");
        vbar->Create("vbar", {0.8f, 0.25f}, {0.05f, 0.5f});
        auto* hbar = new ui::UISlider(panel_, "hbar");
        hbar->Create("hbar", {0.25f, 0.8f}, {0.5f, 0.05f});
        ASSERT_TRUE(panel_->AddChild(vbar));
        ASSERT_TRUE(panel_->AddChild(hbar));
        // Must keep the same order as the able vector, since the two are compared index by index.
        std::vector<UIWidget*> controls{vbar};
        controls.push_back(AddChild(*panel_, "up", {0.9f, 0.0f}, {0.05f, 0.05f}));
        controls.push_back(AddChild(*panel_, "down", {0.9f, 0.1f}, {0.05f, 0.05f}));
        controls.push_back(hbar);
        controls.push_back(AddChild(*panel_, "left", {0.0f, 0.9f}, {0.05f, 0.05f}));
        controls.push_back(AddChild(*panel_, "right", {0.1f, 0.9f}, {0.05f, 0.05f}));
        for (UIWidget* control : controls) GiveImage(*control, 0, "cell.png");
        AddSample({0.125f, 0.125f});
        UIScrollList* list = LoadList(std::string("CanScrollVert = 1, CanScrollHorz = 1, ColC = 8, SmoothScroll = 0,"
                                                  " VertScrollBar = 'vbar', VertPrevBtn = 'up', VertNextBtn = 'down',"
                                                  " HorzScrollBar = 'hbar', HorzPrevBtn = 'left', HorzNextBtn = 'right'") +
                                      c.keys);
        AddItems(list, c.items);
        Frame();
        // The same expectation is read from two states: visibility when controls are hidden, and
        // activity when HideControls = 0 leaves them on screen.
        const bool hide = list->HasFlag(UIScrollList::FLAG_HIDE_CONTROLS);
        for (size_t i = 0; i < controls.size(); ++i) {
            SCOPED_TRACE(controls[i]->GetName());
            EXPECT_EQ(hide ? controls[i]->IsVisible() : controls[i]->IsActive(), c.able[i]);
        }
        if (c.items == 64) {
            // The next buttons step through their release events; then the previous ones can act.
            Press({0.92f, 0.12f});
            Release({0.92f, 0.12f});
            Frame();
            Press({0.12f, 0.92f});
            Release({0.12f, 0.92f});
            Frame();
            // One step down and one step right, neither undoing the other.
            EXPECT_EQ(list->GetFirstVisibleCell(), (UIScrollList::Cell{1, 1}));
            EXPECT_EQ(hide ? controls[1]->IsVisible() : controls[1]->IsActive(), true);
            // The bar follows steps made by the buttons too: one row of 0.125 in a range of 0.5 is
            // 0.25.
            EXPECT_NEAR(vbar->GetValue(true), list->GetScrollPosition().y, kScrollTol);
        }
        for (const char* name : {"list", "sample", "vbar", "hbar", "up", "down", "left", "right"}) {
            panel_->RemoveChild(panel_->FindChild(name), true, false);
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

TEST_F(ScrollListTest, PartlyVisibleCellsAreDrawnFromTheirCacheCutAtTheListEdges)
{
    AddSample({0.125f, 0.125f});
    UIScrollList* list = LoadList("CanScrollVert = 1, ColC = 4");
    AddItems(list, 40);
    Frame();
    list->ScrollToOffset({0.0f, 0.0625f}, false, true);
    Frame();
    // Leaves only the calls made by the Render below in the log, so that each count is for a
    // single drawing pass.
    graphics_->ClearCalls();
    Manager().Render({0.0f, 0.0f}, 1.0f);

    // Screen 1024 x 512: the list spans y 128..384; rows are 64 pixels, shifted up by 32.
    std::map<std::pair<int, int>, int> rowsByEdges;  // (y0, y1) -> quads in the first column
    for (const auto* call : graphics_->FindAll("DrawVertex2D")) {
        const widgetenv::QuadBox box = widgetenv::BoxOf(*call);
        // The first column starts at 0.25 * 1024 = 256; the other columns would repeat the same
        // rows.
        if (std::fabs(box.x0 - 256.0f) > 0.01f) continue;
        EXPECT_NEAR(box.x1, 256.0f + 128.0f, 0.01f);
        // Rounded to whole pixels because floating-point noise would otherwise split equal edges
        // into separate map keys.
        ++rowsByEdges[{static_cast<int>(std::lround(box.y0)), static_cast<int>(std::lround(box.y1))}];
    }
    // Row 0 would run from 96 to 160 and row 4 from 352 to 416, and both are cut at the list's
    // edges. A count of 1 each also shows that no cell is drawn both directly and from its cache.
    const std::map<std::pair<int, int>, int> expected{
        {{128, 160}, 1}, {{160, 224}, 1}, {{224, 288}, 1}, {{288, 352}, 1}, {{352, 384}, 1}};
    EXPECT_EQ(rowsByEdges, expected);
    const UIScrollList::Slot* top = nullptr;
    for (const UIScrollList::Slot* slot : list->GetPool()) {
        if (slot->inUse && slot->index == 0) top = slot;
    }
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->widget->GetDrawFromCache());
    // The top 32 of the cell's 64 pixels are cut off, so drawing starts halfway down the cached
    // image and runs to its end.
    EXPECT_NEAR(top->cacheMin.y, 0.5f, kScrollTol);
    EXPECT_NEAR(top->cacheMax.y, 1.0f, kScrollTol);
}

}  // namespace
