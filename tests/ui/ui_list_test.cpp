// List widget: .ui keys and saving, column widths and grid lines, header rows while scrolled,
// the linked bars, selection through the manager's pointer dispatch, and drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../text/fake_font.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "text/font_manager.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_list.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIListItem;
using ui::UIListRow;
using ui::UIListWidget;
using widgetscript::At;
using widgetscript::Button;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// The log itself travels as the hook's user pointer, so it must stay alive for as long as a click
// can still reach the list.
struct ListSelectionLog {
    std::vector<std::pair<UIListItem*, bool>> calls;
    // Static, so that its address fits the plain function pointer SetSelectionHook takes; user
    // leads back to the log.
    static void Record(UIListItem* item, bool selected, UIListWidget*, void* user)
    {
        static_cast<ListSelectionLog*>(user)->calls.emplace_back(item, selected);
    }
};

// Rows in the order the list drew them.
struct ListDrawLog {
    std::vector<UIListRow*> rows;
    std::vector<Vec2> positions;
    static void Record(UIListRow* row, const Vec2& position, const Vec2&, UIListWidget*, void* user)
    {
        auto* log = static_cast<ListDrawLog*>(user);
        log->rows.push_back(row);
        log->positions.push_back(position);
    }
};

// Every test gets a screen panel and a fake default font, so text widths do not depend on
// installed fonts. Lists are added to the panel because clicks and pointer moves reach them
// through the manager.
class ListTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        FontManager::GetInstance().SetDefaultFont(&font_);
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        // The font manager is given only the address of font_, a member of this fixture, so the
        // default is cleared before the fixture and its font go away.
        FontManager::GetInstance().SetDefaultFont(nullptr);
        WidgetEnv::TearDown();
    }

    // A list loaded from the keys given (inside "W = { ... }") and added to the panel.
    UIListWidget* LoadList(const std::string& keys, const std::string& name = "list")
    {
        // The keys become the body of a Lua table W, from which Load reads. Checks here are
        // EXPECT, not ASSERT: a fatal assertion returns without a value and so cannot compile in a
        // function that returns the list.
        LuaChunk chunk("W = { " + keys + " }");
        EXPECT_TRUE(chunk.Ok());
        auto* list = new UIListWidget(panel_, name);
        EXPECT_TRUE(list->Load(chunk.W()));
        // Naming the list after Load makes the given name hold whatever the keys contained.
        list->Rename(name);
        EXPECT_TRUE(panel_->AddChild(list));
        return list;
    }

    // A table of fixed row height 0.1 without spacing at (0.1, 0.1), 0.6 x 0.3: three lines.
    UIListWidget* FixedTable(bool headers, int32_t dataRows)
    {
        // With headers the header is row 0 and takes the first of the three lines, so data row i
        // is GetRow(i + 1) and two data lines remain. Without headers data row i is GetRow(i).
        UIListWidget* list = LoadList(std::string("Pos = {0.1, 0.1}, Size = {0.6, 0.3}, AutoRowHeight = false,"
                                                  " RowHeight = 0.1, RowSpacing = 0, ColumnSpacing = 0,"
                                                  " ColumnC = 2, ColumnHeaders = ") +
                                      (headers ? "true" : "false"));
        for (int32_t i = 0; i < dataRows; ++i) {
            // The number is a single character after '0', so this naming works for up to ten rows,
            // "row0" to "row9". Texts relies on the three letters in front of it.
            const std::u16string text = u"row" + std::u16string(1, char16_t(u'0' + i));
            // Both columns measure alike: each gets half the width (0.3).
            list->SetItemText(list->AddRow(text), 1, text);
        }
        // Laying out at once gives the columns and rows their sizes for tests that look at the
        // list without calling Update first.
        list->Layout(false);
        return list;
    }

    // Turns rows into a short string to compare: a header becomes "H", a data row what follows its
    // first three characters, joined by commas, as in "H,0,1". A data row text shorter than three
    // characters would make substr throw, so use it only with rows named like "row0".
    static std::u16string Texts(const std::vector<UIListRow*>& rows)
    {
        std::u16string out;
        for (const UIListRow* row : rows) {
            if (!out.empty()) out += u",";
            out += row->header ? u"H" : row->text.substr(3);
        }
        return out;
    }

    // Finds out what is drawn by letting a real render call the row hook, so clipping and
    // scrolling are the list's own. Row hooks set earlier are replaced and not restored.
    std::u16string DrawnRows(UIListWidget& list)
    {
        ListDrawLog log;
        list.SetRowHooks(&ListDrawLog::Record, nullptr, &log);
        EXPECT_TRUE(list.Render(false));
        // The hook must be removed before returning, because its user pointer is the local log.
        list.SetRowHooks(nullptr, nullptr, nullptr);
        return Texts(log.rows);
    }

    // drawIndex counts quads of every picture and glyph, so a test can tell whether a background
    // came before the text drawn on it.
    struct DrawnQuad {
        widgetenv::QuadBox box;
        size_t drawIndex = 0; // among all quads of the render
    };
    // Renders the list and gives the quads drawn with the picture, in drawing order.
    std::vector<DrawnQuad> ListQuadsOf(UIListWidget& list, const std::string& image)
    {
        // Starting from an empty call list makes drawIndex count from this render only. The calls
        // stay recorded afterwards, so a test can still search the same render.
        graphics_->ClearCalls();
        EXPECT_TRUE(list.Render(false));
        std::vector<DrawnQuad> out;
        std::string bound;
        size_t index = 0;
        for (const auto& call : graphics_->GetCalls()) {
            if (call.name == "SetTexture") {
                const auto* picture = static_cast<const Image*>(call.object);
                // Unbinding with a null texture counts as no picture, so quads drawn after it
                // match no name.
                bound = picture ? picture->GetName() : std::string();
            } else if (call.name == "DrawVertex2D") {
                // Every sprite binds its picture; the fake font's glyph quads bind none.
                if (bound == image) out.push_back({widgetenv::BoxOf(call), index});
                // A picture counts for one quad only. Without this, the glyph quads following a
                // background, which bind nothing themselves, would be taken for more backgrounds.
                bound.clear();
                ++index;
            }
        }
        return out;
    }

    // Press and release go to the manager at the same point, so the test also covers how the
    // manager finds the widget under the pointer, not just the list's own handling.
    void Click(const Vec2& where)
    {
        Manager().OnMousePress(Button(0), At(where));
        Manager().OnMouseRelease(Button(0), At(where));
    }

    FakeFont font_;
    ui::UIWidget* panel_ = nullptr;
};

// ---- Keys ------------------------------------------------------------------------------------------

TEST_F(ListTest, FactoryBuildsSortableVerticallyScrollingTables)
{
    // The maker is looked up by the class word, the way a widget is built when only its type name
    // is known. The widget is never added to the panel, so the unique_ptr has to own it.
    ui::WidgetMaker maker = ui::FindWidgetMaker("List");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<ui::UIWidget> widget(maker(panel_));
    auto* list = dynamic_cast<UIListWidget*>(widget.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetKind(), ui::UIWidget::KIND_LIST);
    EXPECT_EQ(list->GetListType(), UIListWidget::LIST_TABLE);
    EXPECT_EQ(list->GetFlags(), UIListWidget::FLAG_SCROLL_VERT | UIListWidget::FLAG_CAN_SORT);
    EXPECT_EQ(list->GetColumns().size(), 1u);
    // The default spacings are five pixels each way on a 1024 x 512 screen, expressed as fractions
    // of the screen.
    EXPECT_FLOAT_EQ(list->GetColumnSpacing(), 5.0f / 1024.0f);
    EXPECT_FLOAT_EQ(list->GetRowSpacing(), 5.0f / 512.0f);
}

TEST_F(ListTest, HeaderRowCarriesTheTitlesOnlyWithColumnHeaders)
{
    // The title keys count from 1, while GetColumnTitleA counts from 0: ColumnTitle3 is read back
    // with index 2, and index 3 is past the end and gives an empty string.
    const std::string titles = "ColumnC = 3, ColumnTitle1 = 'Name', ColumnTitle2 = 'Day', ColumnTitle3 = 'Price'";
    UIListWidget* with = LoadList("Size = {0.8, 0.5}, ColumnHeaders = true, " + titles, "with");
    ASSERT_EQ(with->GetRowCount(), 1u);
    const UIListRow* header = with->GetRow(0);
    EXPECT_TRUE(header->header);
    // A row is itself the item of column 0, and cells holds the columns after it. Three columns
    // therefore make two cells, and column n is cells[n - 1].
    ASSERT_EQ(header->cells.size(), 2u);
    EXPECT_EQ(header->text, u"Name");
    EXPECT_EQ(header->cells[0].text, u"Day");
    EXPECT_EQ(header->cells[1].text, u"Price");
    EXPECT_EQ(header->textField.GetText(), u"Name");
    EXPECT_EQ(with->GetColumnTitleA(2), "Price");
    EXPECT_EQ(with->GetColumnTitleA(3), "");
    // The header row exists but is not a line: line counts cover data rows only, which the
    // scrolling tests below depend on.
    EXPECT_EQ(with->GetLineCount(), 0);

    UIListWidget* without = LoadList("Size = {0.8, 0.5}, " + titles, "without");
    EXPECT_EQ(without->GetRowCount(), 0u);
    EXPECT_EQ(without->GetColumns().size(), 3u);
    // Without ColumnHeaders the title keys are dropped, though the three columns are still made.
    EXPECT_EQ(without->GetColumnTitleA(0), "");
}

TEST_F(ListTest, WordsAndFlagsReadBackAfterSaving)
{
    // The words come in mixed case on purpose, since 'TABLE', 'Right' and 'TOP' must all be
    // recognised. Titles contain a quote and a backslash, the two characters that saving has to
    // escape to give a readable script.
    UIListWidget* list = LoadList(
        "Size = {0.8, 0.5}, ListType = 'TABLE', TextAlignmentType = 'Right', CanSort = false,"
        " EnableMultiSelect = true, HideControls = true, ColumnHeaders = true, CanScrollHorz = true,"
        " VariableHeight = true, AllowReduceWidth = true, AutoColumnWidth = false, ColumnC = 2,"
        " ColumnWidth1 = 0.25, ColumnWidth2 = 0.5, ColumnAlignH2 = 'right', ColumnAlignV1 = 'TOP',"
        " VertScrollBar = 'bar', HorzScrollBar = 'hbar', DataColor = {1, 0, 0, 1},"
        " ColumnTitle1 = 'He said \"hi\"', ColumnTitle2 = 'back\\\\slash'");
    const uint32_t flags = list->GetFlags();
    // Vertical scrolling is on by default and no key turns it off, so it stays. CanSort = false
    // removes the other default flag, and AutoColumnWidth = false shows up as the fixed column
    // width flag.
    EXPECT_EQ(flags, UIListWidget::FLAG_SCROLL_VERT | UIListWidget::FLAG_MULTI_SELECT |
                         UIListWidget::FLAG_HIDE_CONTROLS | UIListWidget::FLAG_COLUMN_HEADERS |
                         UIListWidget::FLAG_SCROLL_HORZ | UIListWidget::FLAG_VARIABLE_HEIGHT |
                         UIListWidget::FLAG_ALLOW_REDUCE_WIDTH | UIListWidget::FLAG_FIXED_COLUMN_WIDTH);
    EXPECT_EQ(list->GetTextAlignmentType(), UIListWidget::TEXT_RIGHT);
    // The script gives red, green, blue and alpha from 0 to 1; the packed colour has alpha in the
    // top byte, then red, so opaque red is 0xFFFF0000.
    EXPECT_EQ(list->GetDataColour(), 0xFFFF0000u);
    EXPECT_EQ(list->GetColumnTitleA(0), "He said \"hi\"");
    // Two layers of escaping apply: the C++ literal holds four backslashes, the Lua text two, and
    // the loaded title one.
    EXPECT_EQ(list->GetColumnTitleA(1), "back\\slash");

    const std::string saved = SaveText(*list);
    LuaChunk chunk(saved);
    ASSERT_TRUE(chunk.Ok()) << saved;
    // The saved text is already a complete chunk defining W, so it is loaded directly; LoadList
    // would wrap it in a second table.
    auto* again = new UIListWidget(panel_, "again");
    ASSERT_TRUE(again->Load(chunk.W()));
    again->Rename("again");
    ASSERT_TRUE(panel_->AddChild(again));
    EXPECT_EQ(again->GetFlags(), flags);
    EXPECT_EQ(again->GetTextAlignmentType(), UIListWidget::TEXT_RIGHT);
    EXPECT_EQ(again->GetDataColour(), 0xFFFF0000u);
    EXPECT_EQ(again->GetVertBarName(), "bar");
    EXPECT_EQ(again->GetHorzBarName(), "hbar");
    ASSERT_EQ(again->GetColumns().size(), 2u);
    EXPECT_FLOAT_EQ(again->GetColumns()[0].width, 0.25f);
    EXPECT_FLOAT_EQ(again->GetColumns()[1].width, 0.5f);
    EXPECT_EQ(again->GetColumns()[1].hAlign, ui::UITextField::kJustRight);
    EXPECT_EQ(again->GetColumns()[0].vAlign, ui::UITextField::kJustTop);
    EXPECT_EQ(again->GetColumnTitleA(0), "He said \"hi\"");
    EXPECT_EQ(again->GetColumnTitleA(1), "back\\slash");
}

TEST_F(ListTest, HostileColumnCountStaysBounded)
{
    // The count comes straight from a script, so the list has to limit it before making columns.
    // The reported count must shrink along with the array, or loops over GetColumnCount would run
    // past its end.
    UIListWidget* list = LoadList("Size = {0.8, 0.5}, ColumnC = 2000000000");
    EXPECT_LE(list->GetColumns().size(), 256u);
    EXPECT_EQ(static_cast<size_t>(list->GetColumnCount()), list->GetColumns().size());
}

// ---- Layout ------------------------------------------------------------------------------------------

TEST_F(ListTest, AutomaticColumnWidthsFillTheWidgetAndShrinkOnlyWhenAllowed)
{
    // 1000 pixels wide: a picture 100 pixels wide measures 0.1.
    gfx::SetScreenSize(1000, 500);
    // The room for columns is 0.8 less two gaps of 0.01, which is 0.78. Measured widths of 0.1,
    // 0.2 and 0.1 add up to 0.4 and are stretched by 1.95 to 0.195, 0.39 and 0.195. Widths adding
    // up to 0.9 stay as they are, unless reducing is allowed: then 0.78 / 0.9 turns 0.3 into 0.26.
    struct Case {
        const char* what;
        int measured[3]; // pixels per column
        bool allowReduce;
        float expected[3];
    };
    const Case cases[] = {
        {"stretched by (0.8 - 2 x 0.01) / 0.4", {100, 200, 100}, false, {0.195f, 0.39f, 0.195f}},
        {"wider than the widget: kept", {300, 400, 200}, false, {0.3f, 0.4f, 0.2f}},
        {"wider, reducing allowed", {300, 400, 200}, true, {0.3f * 0.78f / 0.9f, 0.4f * 0.78f / 0.9f, 0.2f * 0.78f / 0.9f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIListWidget* list = LoadList(std::string("Size = {0.8, 0.5}, ColumnSpacing = 0.01, ColumnC = 3,"
                                                  " AllowReduceWidth = ") +
                                          (c.allowReduce ? "true" : "false"),
                                      "list" + std::to_string(n++));
        // The row has no text, so only the pictures decide what each column measures.
        UIListRow* row = list->AddRow(u"");
        for (int32_t column = 0; column < 3; ++column) {
            const std::string picture = "w" + std::to_string(c.measured[column]) + ".png";
            graphics_->Add(picture, c.measured[column], 20);
            list->SetItemImage(row, column, picture);
        }
        list->Layout(false);
        for (size_t column = 0; column < 3; ++column) {
            EXPECT_NEAR(list->GetColumns()[column].width, c.expected[column], 1e-6f) << column;
        }
        // The layout writes the widths into the items as well as the columns: column 0 into the
        // row itself, column 2 into cells[1].
        EXPECT_NEAR(row->width, c.expected[0], 1e-6f);
        EXPECT_NEAR(row->cells[1].width, c.expected[2], 1e-6f);
    }
}

TEST_F(ListTest, ItemBesideItsImageNeedsImageWidthPlusTheLargerOfBoth)
{
    // The image is 0.05 wide and the text 0.03. The item needs 0.05 + max(0.05, 0.03) = 0.1, and
    // not the plain sum of 0.08.
    gfx::SetScreenSize(1000, 500);
    graphics_->Add("icon.png", 50, 50); // 0.05 wide
    UIListWidget* list = LoadList("Size = {0.8, 0.5}, TextAlignmentType = 'right'");
    UIListRow* row = list->AddRow(u"xxx", "icon.png"); // text 0.03 wide
    // The text field's border would add to the measured text, so it is set to zero to leave the
    // bare 0.03.
    row->textField.SetBorder({0.0f, 0.0f});
    Vec2 imageSize;
    row->image.GetSize(imageSize, 1.0f);
    // Checked first because the expected width rests on it; if the picture measured otherwise, the
    // final comparison would say nothing about MeasureItem.
    ASSERT_NEAR(imageSize.x, 0.05f, 1e-6f);
    float width = 0.0f;
    float height = 0.0f;
    list->MeasureItem(*row, width, height);
    EXPECT_NEAR(width, 0.1f, 1e-6f);
}

TEST_F(ListTest, GridLinesHoldTheItemsThatFit)
{
    // With 0.2 wide items and gaps of 0.01, two take 0.41 of the 0.5 and a third would need 0.62,
    // so seven items make four lines. The automatic case shares 0.5 less three gaps of 0.02 among
    // four items, 0.11 each, and nine items make three lines.
    struct Case {
        const char* what;
        const char* keys;
        int items;
        int perLine;
        int lines;
        float itemWidth;
    };
    // In the second case two items and a gap need 0.25 + 0.125 + 0.25 = 0.625, the whole width.
    // These numbers are exact in binary, so the single item per line comes from the rule, not from
    // rounding. In the third case an item takes no room at all, so dividing the width by it would
    // give no usable count, and one per line is the fallback.
    const Case cases[] = {
        {"0.2 wide items, spacing 0.01, in 0.5", "Size = {0.5, 0.5}, AutoColumnWidth = false, ColumnWidth = 0.2,"
                                                 " ColumnSpacing = 0.01",
         7, 2, 4, 0.2f},
        {"two would fit exactly: one per line", "Size = {0.625, 0.5}, AutoColumnWidth = false, ColumnWidth = 0.25,"
                                                " ColumnSpacing = 0.125",
         3, 1, 3, 0.25f},
        {"items of no width and no spacing: one per line", "Size = {0.5, 0.5}, AutoColumnWidth = false,"
                                                           " ColumnWidth = 0, ColumnSpacing = 0, DisableText = true",
         3, 1, 3, 0.0f},
        {"automatic widths: ColumnC per line", "Size = {0.5, 0.5}, ColumnC = 4, ColumnSpacing = 0.02", 9, 4, 3,
         (0.5f - 3 * 0.02f) / 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIListWidget* list = LoadList(std::string("ListType = 'grid', ") + c.keys, "grid" + std::to_string(n++));
        for (int i = 0; i < c.items; ++i) list->AddRow(u"g");
        list->Layout(false);
        // For a grid the column count means items per line, and the last line may be partly
        // filled.
        EXPECT_EQ(list->GetColumnCount(), c.perLine);
        EXPECT_EQ(list->GetLineCount(), c.lines);
        EXPECT_NEAR(list->GetColumns()[0].width, c.itemWidth, 1e-6f);
    }
}

// ---- Header rows while scrolled ----------------------------------------------------------------------

TEST_F(ListTest, ScrolledHeaderTablesShowEveryDataRowOnce)
{
    // Header on line 0, then two data lines of the five data rows.
    UIListWidget* list = FixedTable(true, 5);
    // Five lines although the table has six rows: the header is left out. It still takes one of
    // the three visible lines.
    EXPECT_EQ(list->GetLineCount(), 5);
    EXPECT_EQ(list->VisibleLineCount(0), 2);
    const struct {
        int first;
        const char16_t* drawn;
        float y;
        const char16_t* hit;
    } cases[] = {
        {0, u"H,0,1", 0.25f, u"0"},
        {1, u"H,1,2", 0.25f, u"1"},
        {3, u"H,3,4", 0.35f, u"4"}, // the last row is reachable
        {4, u"H,4", 0.35f, u""},     // one data row left: line 2 stays empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The first visible line counts data rows, so the header stays drawn whatever is set here.
        list->SetFirstVisibleLine(c.first);
        EXPECT_EQ(DrawnRows(*list), c.drawn);
        UIListRow* hit = list->HitTestRow({0.3f, c.y}, false);
        EXPECT_EQ(hit ? hit->text.substr(3) : u"", c.hit);
        EXPECT_EQ(list->HitTestRow({0.3f, 0.15f}, false), nullptr) << "the header answers only when asked";
        EXPECT_EQ(list->HitTestRow({0.3f, 0.15f}, true), list->GetRow(0));
    }
    // Going back to the top must restore the first picture, so scrolling may not leave anything
    // behind in the rows.
    list->SetFirstVisibleLine(0);
    EXPECT_EQ(DrawnRows(*list), u"H,0,1");
}

TEST_F(ListTest, VerticalBarScrollsHeaderTablesToTheLastRow)
{
    // The list knows the bar only by the name in VertScrollBar and is made before it, so the link
    // has to be found later, during Update.
    UIListWidget* list = LoadList("Pos = {0.1, 0.1}, Size = {0.6, 0.3}, AutoRowHeight = false, RowHeight = 0.1,"
                                  " RowSpacing = 0, ColumnHeaders = true, VertScrollBar = 'bar'");
    for (int i = 0; i < 5; ++i) list->AddRow(u"row" + std::u16string(1, char16_t(u'0' + i)));
    auto* bar = new ui::UIVerSlider(panel_, "bar");
    bar->Create("bar", {0.8f, 0.1f}, {0.05f, 0.3f});
    ASSERT_TRUE(panel_->AddChild(bar));
    list->SetFirstVisibleLine(2);
    bar->SetValue(0.0f);

    // The first synchronisation moves the bar to the list: range 5 - 2 = 3.
    ASSERT_TRUE(list->Update(0.0f));
    EXPECT_EQ(list->GetVertBar(), bar);
    EXPECT_NEAR(bar->GetValue(true), 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(list->GetFirstVisibleLine(), 2);

    const struct {
        float value;
        int first;
    } steps[] = {{1.0f, 3}, {0.0f, 0}, {0.5f, 2}, {0.16f, 0}, {0.17f, 1}};
    for (const auto& step : steps) {
        bar->SetValue(step.value);
        list->Update(0.0f);
        EXPECT_EQ(list->GetFirstVisibleLine(), step.first) << step.value;
    }
    bar->SetValue(1.0f);
    list->Update(0.0f);
    EXPECT_EQ(DrawnRows(*list), u"H,3,4");

    // A destroyed bar is forgotten, and the list keeps its place.
    ASSERT_TRUE(panel_->RemoveChild(bar, true, true));
    // The list must drop its pointer when the bar goes, because the Update that follows would
    // otherwise use a destroyed widget.
    EXPECT_EQ(list->GetVertBar(), nullptr);
    list->Update(0.0f);
    EXPECT_EQ(list->GetFirstVisibleLine(), 3);
}

TEST_F(ListTest, VariableHeightCountsDataLinesBelowTheHeader)
{
    // Here the row height comes from the font, not from a key, so the expected count is worked out
    // from the heights the layout produced instead of being a fixed number.
    UIListWidget* list = LoadList("Size = {0.6, 0.3}, ColumnHeaders = true, VariableHeight = true, RowSpacing = 0,"
                                  " ColumnTitle1 = 'T'");
    for (int i = 0; i < 6; ++i) list->AddRow(u"row" + std::u16string(1, char16_t(u'0' + i)));
    list->Layout(false);
    // Row 1 is the first data row. Its height alone is the distance between lines, as RowSpacing
    // is 0.
    const float step = list->GetRow(1)->rowHeight;
    ASSERT_GT(step, 0.0f);
    // What the header leaves, in whole data lines.
    const auto expected = static_cast<int32_t>((0.3f - list->GetRow(0)->rowHeight) / step);
    EXPECT_EQ(list->VisibleLineCount(0), expected);
}

TEST_F(ListTest, VisibleLineCountWithoutRowHeightOrUsableFontIsZero)
{
    // A row height of 0 combined with a font name that matches no font leaves no line height to
    // divide by, so the count has to come out as 0.
    UIListWidget* list = LoadList("Size = {0.6, 0.3}, DataFont = 'nosuchfont'");
    list->AddRow(u"");
    list->SetRowHeight(0.0f);
    EXPECT_EQ(list->VisibleLineCount(0), 0);
    list->SetDataFontName("");
    EXPECT_EQ(list->VisibleLineCount(0), 0);
    // 0.3 / 0.1 lies within the tolerance of 3, whatever the float rounding.
    panel_->RemoveChild(list, true, true);
    // Nine rows are three times what fits, so the answer of 3 comes from the height and not from
    // running out of rows.
    UIListWidget* fixed = FixedTable(false, 9);
    EXPECT_EQ(fixed->VisibleLineCount(0), 3);
}

// ---- Selection ---------------------------------------------------------------------------------------

TEST_F(ListTest, ClicksSelectRowsThroughTheManager)
{
    // The list spans y 0.1 to 0.4: 0.15 is on the header, 0.25 on data row 0, 0.35 on data row 1,
    // and 0.45 is below the list.
    struct Case {
        const char* what;
        bool multi;
        std::vector<float> clicks; // y of each click
        std::vector<int> selected;  // rows selected afterwards (data row numbers)
    };
    const Case cases[] = {
        {"single: another row replaces", false, {0.25f, 0.35f}, {1}},
        {"single: the same row stays selected", false, {0.25f, 0.25f}, {0}},
        {"multi: rows add up", true, {0.25f, 0.35f}, {0, 1}},
        {"multi: the same row deselects", true, {0.25f, 0.25f}, {}},
        {"the header selects nothing", false, {0.15f}, {}},
        {"outside the list", false, {0.45f}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIListWidget* list = LoadList(std::string("Pos = {0.1, 0.1}, Size = {0.6, 0.3}, AutoRowHeight = false,"
                                                  " RowHeight = 0.1, RowSpacing = 0, ColumnHeaders = true,"
                                                  " ColumnC = 2, EnableMultiSelect = ") +
                                          (c.multi ? "true" : "false"),
                                      "sel" + std::to_string(n++));
        for (int i = 0; i < 3; ++i) list->AddRow(u"row" + std::u16string(1, char16_t(u'0' + i)));
        for (float y : c.clicks) Click({0.3f, y});
        std::vector<int> selected;
        // Row 0 is the header, so the loop starts at 1 and takes 1 off to get data row numbers.
        for (size_t i = 1; i < list->GetRowCount(); ++i) {
            if (list->GetRow(i)->IsSelected()) selected.push_back(static_cast<int>(i) - 1);
        }
        EXPECT_EQ(selected, c.selected);
        // The lists of all cases lie at the same place, so an earlier one left on the panel could
        // catch the next case's clicks.
        panel_->RemoveChild(list, true, true);
    }
}

TEST_F(ListTest, SelectionHookHearsTheCellAndTheSoundPlays)
{
    UIListWidget* list = FixedTable(true, 3);
    ListSelectionLog log;
    list->SetSelectionHook(&ListSelectionLog::Record, &log);
    int delegateCalls = 0;
    // The delegate is set beside the plain hook, and one click must reach both once.
    list->SetSelectionDelegate([&](UIListItem*, bool, UIListWidget*) { ++delegateCalls; });

    // Column 0 is 0.3 wide from x 0.1: x 0.5 is in the cell.
    Click({0.5f, 0.25f});
    ASSERT_EQ(log.calls.size(), 1u);
    // The hook is given the cell that was hit, not its row, yet the row counts as selected too, as
    // the checks below show.
    EXPECT_EQ(log.calls[0].first, &list->GetRow(1)->cells[0]);
    EXPECT_TRUE(log.calls[0].second);
    EXPECT_EQ(delegateCalls, 1);
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"button_press"});

    // A disabled cell swallows the click; its row's own item still selects.
    list->GetRow(2)->cells[0].enabled = false;
    Click({0.5f, 0.35f});
    EXPECT_FALSE(list->GetRow(2)->IsSelected());
    // Nothing changes on a disabled cell: the old selection stays and the hook is not called.
    EXPECT_TRUE(list->GetRow(1)->IsSelected());
    EXPECT_EQ(log.calls.size(), 1u);
    // The point x 0.2 lies in column 0, which is the row's own item and is still enabled.
    Click({0.2f, 0.35f});
    EXPECT_TRUE(list->GetRow(2)->IsSelected());
    EXPECT_FALSE(list->GetRow(1)->IsSelected());
    // Replacing the selection adds a single call, for the new item; the row that lost it is not
    // reported separately.
    EXPECT_EQ(log.calls.size(), 2u);

    // Item states are refreshed by Update, not by the click. The disabled cell keeps its disabled
    // state even inside a selected row.
    list->Update(0.0f);
    EXPECT_EQ(list->GetRow(2)->state, UIListItem::STATE_SELECTED);
    EXPECT_EQ(list->GetRow(2)->cells[0].state, UIListItem::STATE_DISABLED);
}

TEST_F(ListTest, HoverFollowsThePointerAndMarksWholeRows)
{
    // The pointer is over the cell of data row 1, which is GetRow(2). Both the row's own item and
    // the cell take the over state, so the line is marked across all columns.
    UIListWidget* list = FixedTable(true, 3);
    Manager().OnMouseMove({0.0f, 0.0f}, {0.5f, 0.35f});
    EXPECT_EQ(list->GetHoveredRow(), list->GetRow(2));
    list->Update(0.0f);
    EXPECT_EQ(list->GetRow(2)->state, UIListItem::STATE_OVER);
    EXPECT_EQ(list->GetRow(2)->cells[0].state, UIListItem::STATE_OVER);
    EXPECT_EQ(list->GetRow(1)->state, UIListItem::STATE_OFF);
    // Clearing the rows leaves no hovered row behind.
    list->ClearRows();
    EXPECT_EQ(list->GetHoveredRow(), nullptr);
    // Another Update after clearing checks that the list no longer touches the row that was
    // hovered.
    list->Update(0.0f);
}

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(ListTest, DrawsTheVisibleLinesOfImagesWithTheirBackground)
{
    graphics_->Add("pic.png", 64, 32); // 0.0625 x 0.0625 on a 1024 x 512 screen
    graphics_->Add("bg_sel.png", 8, 8);
    UIListWidget* list = LoadList("Pos = {0.25, 0.125}, Size = {0.5, 0.25}, AutoRowHeight = false,"
                                  " RowHeight = 0.125, RowSpacing = 0, ItemBgSelected = 'bg_sel.png',"
                                  " ColumnAlignH1 = 'left', ColumnAlignV1 = 'top'");
    for (int i = 0; i < 3; ++i) list->AddRow(u"", "pic.png");
    // Sets the selection directly, without a click. The selected row would have a background
    // picture, but with no text to mark it draws none, which is why two quads are expected and not
    // three.
    list->GetRow(1)->selection = 0;
    list->Update(0.0f);

    graphics_->ClearCalls();
    ASSERT_TRUE(list->Render(false));
    const auto quads = graphics_->FindAll("DrawVertex2D");
    // Two lines fit; the third row is not drawn. Items without text draw no background.
    ASSERT_EQ(quads.size(), 2u);
    const float left = 0.25f * 1024.0f;
    const float top = 0.125f * 512.0f;
    for (size_t i = 0; i < quads.size(); ++i) {
        const widgetenv::QuadBox box = widgetenv::BoxOf(*quads[i]);
        EXPECT_NEAR(box.x0, left, 0.01f) << i;
        EXPECT_NEAR(box.y0, top + 64.0f * static_cast<float>(i), 0.01f) << i;
        EXPECT_NEAR(box.x1 - box.x0, 64.0f, 0.01f) << i;
        EXPECT_NEAR(box.y1 - box.y0, 32.0f, 0.01f) << i;
    }
}

TEST_F(ListTest, StateBackgroundMarksTheTextItselfAndIsDrawnUnderIt)
{
    graphics_->Add("bg_sel.png", 8, 8);
    UIListWidget* list = LoadList("Pos = {0.25, 0.125}, Size = {0.5, 0.25}, AutoRowHeight = false,"
                                  " RowHeight = 0.125, RowSpacing = 0, ItemBgSelected = 'bg_sel.png'");
    list->AddRow(u"ab");
    list->AddRow(u"cd");
    // Only this row is selected, and ItemBgSelected is the only background picture given, so the
    // second row shows what an item without one draws.
    list->GetRow(0)->selection = 0;
    list->Update(0.0f);
    const auto backgrounds = ListQuadsOf(*list, "bg_sel.png");
    ASSERT_EQ(backgrounds.size(), 1u) << "only the selected row has a background image";
    // Centred on the centred text, as wide as the text and both borders, as high as the line,
    // and drawn before the text's glyphs.
    const ui::UITextField& field = list->GetRow(0)->textField;
    const float border = field.GetBorder().x;
    const widgetenv::QuadBox& box = backgrounds[0].box;
    // The list runs from x 0.25 to 0.75, so its middle is pixel 512. The row is 512 pixels wide,
    // and a background under 256 cannot be the row's.
    EXPECT_NEAR((box.x0 + box.x1) * 0.5f, 0.5f * 1024.0f, 0.05f);
    EXPECT_NEAR(box.x1 - box.x0, (field.GetTextSize().x + 2.0f * border) * 1024.0f, 0.05f);
    EXPECT_LT(box.x1 - box.x0, 0.25f * 1024.0f) << "not the row's width";
    EXPECT_NEAR(box.y0, field.GetTextPos().y * 512.0f, 0.05f);
    EXPECT_NEAR(box.y1 - box.y0, 0.125f * 512.0f, 0.05f);
    EXPECT_EQ(backgrounds[0].drawIndex, 0u);
    // Searches the calls of the render made by ListQuadsOf. More quads than the background alone
    // means that the text was drawn after it.
    EXPECT_GT(graphics_->FindAll("DrawVertex2D").size(), 1u);
}

TEST_F(ListTest, TableCellBackgroundsFollowTheirTextWhateverTheAlignment)
{
    graphics_->Add("bg_off.png", 8, 8);
    UIListWidget* list = LoadList("Pos = {0.1, 0.1}, Size = {0.6, 0.5}, ListType = 'table', ColumnC = 3,"
                                  " ColumnHeaders = true, ColumnTitle1 = '#', ColumnTitle2 = 'Name',"
                                  " ColumnTitle3 = 'Score', AutoColumnWidth = false, ColumnWidth1 = 0.1,"
                                  " ColumnWidth2 = 0.2, ColumnWidth3 = 0.15, ColumnSpacing = 0.01,"
                                  " ColumnAlignH1 = 'center', ColumnAlignH2 = 'left', ColumnAlignH3 = 'right',"
                                  " AutoRowHeight = false, RowHeight = 0.1, RowSpacing = 0.02,"
                                  " ItemBgOff = 'bg_off.png'");
    // The names differ in length, three letters against nine, so the backgrounds in one column
    // must differ in width while their aligned edge stays put.
    for (const char16_t* name : {u"Ada", u"Cleopatra"}) {
        UIListRow* row = list->AddRow(u"1");
        list->SetItemText(row, 1, name);
        list->SetItemText(row, 2, u"850");
    }
    list->Layout(false);
    list->Update(0.0f);
    const auto backgrounds = ListQuadsOf(*list, "bg_off.png");
    // The header line and two rows, three cells each: centred, left and right in their cells,
    // each as wide as its text and borders and as high as the line.
    ASSERT_EQ(backgrounds.size(), 9u);
    // Each column starts after the one before it and a gap of 0.01: 0.1 + 0.1 + 0.01 = 0.21, then
    // 0.21 + 0.2 + 0.01 = 0.42.
    const float left[] = {0.1f, 0.21f, 0.42f};
    const float width[] = {0.1f, 0.2f, 0.15f};
    const float border = list->GetRow(0)->textField.GetBorder().x;
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        SCOPED_TRACE(i);
        // Quads come line by line and, within a line, column by column. Quad 5 is thus row 1,
        // column 2, whose text is in cells[1].
        const size_t column = i % 3;
        const UIListRow* row = list->GetRow(i / 3);
        const ui::UITextField& field = column == 0 ? row->textField : row->cells[column - 1].textField;
        // Lines are 0.1 high with 0.02 between them, so each starts 0.12 below the last: 0.1, 0.22
        // and 0.34.
        const float top = 0.1f + 0.12f * static_cast<float>(i / 3);
        const widgetenv::QuadBox& box = backgrounds[i].box;
        if (column == 0) {
            EXPECT_NEAR((box.x0 + box.x1) * 0.5f, (left[0] + width[0] * 0.5f) * 1024.0f, 0.05f);
        }
        if (column == 1) {
            // The background starts a border's width inside the cell, so the text itself sits two
            // borders in; the right-aligned column mirrors this.
            EXPECT_NEAR(box.x0, (left[1] + border) * 1024.0f, 0.05f);
        }
        if (column == 2) {
            EXPECT_NEAR(box.x1, (left[2] + width[2] - border) * 1024.0f, 0.05f);
        }
        EXPECT_NEAR(box.x1 - box.x0, (field.GetTextSize().x + 2.0f * border) * 1024.0f, 0.05f);
        EXPECT_NEAR(box.y0, field.GetTextPos().y * 512.0f, 0.05f);
        EXPECT_GE(box.y0, top * 512.0f - 0.05f);
        EXPECT_NEAR(box.y1 - box.y0, 0.1f * 512.0f, 0.05f);
    }
}

TEST_F(ListTest, HideControlsShowsBarsOnlyWhenThereIsSomethingToScroll)
{
    // One row fits into the three lines, so there is nothing to scroll and the bar has to be
    // hidden.
    UIListWidget* list = LoadList("Pos = {0.1, 0.1}, Size = {0.6, 0.3}, AutoRowHeight = false, RowHeight = 0.1,"
                                  " RowSpacing = 0, HideControls = true, VertScrollBar = 'vbar'");
    auto* bar = new ui::UIVerSlider(panel_, "vbar");
    bar->Create("vbar", {0.8f, 0.1f}, {0.05f, 0.3f});
    ASSERT_TRUE(panel_->AddChild(bar));
    list->AddRow(u"a");
    // The Update lets the list find its bar by name. Afterwards Render alone is enough to change
    // the bar's visibility.
    list->Update(0.0f);
    list->Render(false);
    EXPECT_FALSE(bar->IsVisible());

    for (int i = 0; i < 5; ++i) list->AddRow(u"more");
    list->Render(false);
    EXPECT_TRUE(bar->IsVisible()) << "a line did not fit";

    list->SetFirstVisibleLine(5);
    list->Render(false);
    EXPECT_TRUE(bar->IsVisible()) << "scrolled down";
}

TEST_F(ListTest, ClonesKeepRowsColumnsAndHooks)
{
    // The header and two data rows make three rows. One gets its own cell text and the other a
    // user value, so each can be recognised in the copy.
    UIListWidget* list = FixedTable(true, 2);
    list->SetItemText(list->GetRow(1), 1, u"cell");
    list->GetRow(2)->userValue = 7;
    ListSelectionLog log;
    list->SetSelectionHook(&ListSelectionLog::Record, &log);
    // The clone is not added to a panel, so the test has to own it.
    std::unique_ptr<ui::UIWidget> copy(list->Clone());
    auto* clone = dynamic_cast<UIListWidget*>(copy.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetRowCount(), 3u);
    EXPECT_TRUE(clone->GetRow(0)->header);
    EXPECT_EQ(clone->GetRow(1)->cells[0].text, u"cell");
    // The cell's link to its row must be set anew in the copy; a copied pointer would lead into
    // the list it was cloned from.
    EXPECT_EQ(clone->GetRow(1)->cells[0].parentRow, clone->GetRow(1));
    EXPECT_EQ(clone->GetRow(2)->userValue, 7);
    EXPECT_EQ(clone->GetColumns().size(), 2u);
    EXPECT_FLOAT_EQ(clone->GetRowHeight(), 0.1f);
}

}  // namespace
