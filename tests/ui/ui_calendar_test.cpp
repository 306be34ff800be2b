// The calendar on fixed dates: its range and first shown day, today's highlight, even and odd
// month cells, the day numbers it queues, the weekday header, a weeks count from the file, and
// its .ui keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/str_man.h"
#include "graphics/image.h"
#include "support/draw_box.h"
#include "support/test_support.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/ui_calendar.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using widgetenv::BoxOf;
using widgetenv::QuadBox;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UICalendar;
using ui::UIWidget;

// Day numbers (days since 1 January 1970).
constexpr int64_t kWed16Dec2026 = 20803;
// The Monday of that same week. Three weeks earlier is 20801 - 21 = 20780, the Monday that opens a
// four-week grid with this week in its last row.
constexpr int64_t kMon14Dec2026 = 20801;
constexpr int64_t kSun13Dec2026 = 20800;
constexpr int64_t kMon23Nov2026 = 20780;
// Three weeks after the first date, so its grid opens on 14 December and crosses into the new
// year.
constexpr int64_t kWed6Jan2027 = 20824;

// Widgets measure in fractions of the screen and the recorded quads are in pixels; these sizes
// convert between the two and must match the screen the environment sets up.
constexpr float kCalendarScreenW = 1024.0f;
constexpr float kCalendarScreenH = 512.0f;

// Records the texts the font manager draws from its queue.
class CalendarTextFont : public FakeFont {
public:
    // Text and colour are stored in step, so an index means the same draw in both lists. The call
    // is then passed on to the fake font, whose bounding box one of the tests reads. The using
    // line below keeps the base's other overloads visible, which this override would hide.
    void DrawText(const std::string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                  num::ColorARGB colour, int32_t spare = 0) override
    {
        queued.push_back(text);
        colours.push_back(colour);
        FakeFont::DrawText(text, position, size, flags, colour, spare);
    }
    using FakeFont::DrawText;

    std::vector<std::string> queued;
    std::vector<num::ColorARGB> colours;
};

// Fixes the date, the font and the pictures, and offers helpers that load a calendar and pick its
// quads out of the recorded calls by picture.
class CalendarTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        for (const char* name : {"weekday.png", "even.png", "odd.png", "today.png"}) graphics_->Add(name, 64, 64);
        FontManager::GetInstance().SetDefaultFont(&font_);
        // The date has to be fixed before a test makes a calendar, because the constructor already
        // works out its range from today.
        UseToday(kWed16Dec2026);
    }
    void TearDown() override
    {
        // The date source, the default font and the text table are shared beyond this fixture, so
        // each is put back here. The font pointer in particular would otherwise outlive font_.
        UICalendar::SetTodaySource(nullptr);
        FontManager::GetInstance().SetDefaultFont(nullptr);
        lang::StrMan::ResetForTests();
        WidgetEnv::TearDown();
    }

    static void UseToday(int64_t day)
    {
        // The day is captured by value, so the source stays valid after this call returns. A later
        // call replaces it, also for calendars that already exist.
        UICalendar::SetTodaySource([day] { return day; });
    }

    // Cells of 0.1 x 0.1: seven across 0.7, and 4 weeks + 0.8 rows down 0.48.
    std::unique_ptr<UICalendar> LoadCalendar(const std::string& extra)
    {
        // The extra entries come last in the table. An empty string is fine, since Lua accepts the
        // trailing comma.
        const std::string text = "W = { Name = 'cal', Pos = {0.1, 0.2}, Size = {0.7, 0.48}, " + extra + " }";
        LuaChunk chunk(text);
        EXPECT_TRUE(chunk.Ok()) << text;
        // There is no parent, so the test owns the calendar through the pointer it gets back.
        auto calendar = std::make_unique<UICalendar>(nullptr, "cal");
        EXPECT_TRUE(calendar->Load(chunk.W()));
        return calendar;
    }
    std::unique_ptr<UICalendar> LoadWithImages(const std::string& extra = "")
    {
        // The picture entries end in a comma, so further entries can follow them directly.
        return LoadCalendar("WeekDayCellImage = 'weekday.png', EvenMonthCellImage = 'even.png', "
                            "OddMonthCellImage = 'odd.png', CurDayHightlightImage = 'today.png', " +
                            extra);
    }

    // Renders and gives the quads drawn with the picture.
    std::vector<QuadBox> RenderAndFind(UICalendar& calendar, const std::string& image)
    {
        // Calls and texts of earlier renders are dropped first, so the result and font_ describe
        // this one render. The calls stay recorded afterwards, and QuadsOf can look for another
        // picture without rendering again.
        graphics_->ClearCalls();
        font_.queued.clear();
        font_.colours.clear();
        EXPECT_TRUE(calendar.Render(false));
        return QuadsOf(image);
    }
    std::vector<QuadBox> QuadsOf(const std::string& image) const
    {
        // Walks the calls in order and remembers the last bound picture, so the quads come out in
        // drawing order. The name asked for must not be empty: an empty name would match the quads
        // drawn with nothing bound.
        std::vector<QuadBox> out;
        std::string bound;
        for (const auto& call : graphics_->GetCalls()) {
            if (call.name == "SetTexture") {
                const auto* picture = static_cast<const Image*>(call.object);
                // Binding no texture counts as an empty name.
                bound = picture ? picture->GetName() : std::string();
            } else if (call.name == "DrawVertex2D") {
                // Every sprite binds its picture; the glyph quads of the texts bind none here.
                if (bound == image) out.push_back(BoxOf(call));
                // Forgets the picture after one quad. Without this, a glyph quad that follows a
                // cell would be counted as one more quad of that cell's picture.
                bound.clear();
            }
        }
        return out;
    }

    CalendarTextFont font_;
};

// The cell's top-left corner in pixels: column c, week row r (the header is row 0, 0.08 high).
Vec2 CalendarCellPixels(int column, int row)
{
    // Holds for the position and size LoadCalendar writes and for four weeks. Column 2 in row 4 is
    // x (0.1 + 0.2) * 1024 = 307.2 and y (0.2 + 0.08 + 0.3) * 512 = 296.96.
    return {(0.1f + 0.1f * static_cast<float>(column)) * kCalendarScreenW,
            (0.2f + (row > 0 ? 0.08f + 0.1f * static_cast<float>(row - 1) : 0.0f)) * kCalendarScreenH};
}

TEST_F(CalendarTest, ConstructedForFourWeeksEndingWithTodaysWeek)
{
    // Nothing is loaded here, so the range and the weeks count are the constructor's own.
    UICalendar calendar(nullptr, "cal");
    EXPECT_EQ(calendar.GetKind(), UIWidget::KIND_CALENDAR);
    EXPECT_STREQ(UIWidget::GetKindName(calendar.GetKind()), "calendar");
    EXPECT_EQ(calendar.GetWeeksCount(), 4);
    // today - 60 is Saturday 17 October: its week starts on Monday 12 October.
    EXPECT_EQ(calendar.GetFirstDay(), kWed16Dec2026 - 60 - 5);
    // today + 30 is Friday 15 January: its week starts on Monday 11 January.
    EXPECT_EQ(calendar.GetLastDay(), kWed16Dec2026 + 30 - 4);
    // The grid opens three weeks before this week's Monday, not at the start of the range, which
    // reaches back to October.
    EXPECT_EQ(calendar.GetFirstShownDay(), kMon23Nov2026);

    ui::WidgetMaker maker = ui::FindWidgetMaker("calendar");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<UIWidget> made(maker(nullptr));
    // The cast checks the made object's real type rather than the kind it reports.
    EXPECT_NE(dynamic_cast<UICalendar*>(made.get()), nullptr);
}

TEST_F(CalendarTest, RangeStartsOnTheWeekStartAndEndsWithTodaysWeek)
{
    // The first three values after the label go into SetRange; the last three are the days
    // expected back. Both ends of the range are expected to be moved back to the start of their
    // week.
    struct Case {
        const char* label;
        int64_t first;
        int64_t last;
        bool sundayFirst;
        int64_t firstDay;
        int64_t lastDay;
        int64_t firstShown;
    };
    const Case cases[] = {
        // Three weeks before this week's Monday.
        {"monday first", kWed16Dec2026 - 60, kWed16Dec2026 + 30, false, kMon14Dec2026 - 63, kMon14Dec2026 + 28,
         kMon23Nov2026},
        {"sunday first", kWed16Dec2026 - 60, kWed16Dec2026 + 30, true, kSun13Dec2026 - 63, kSun13Dec2026 + 28,
         kSun13Dec2026 - 21},
        // A short range grows to four weeks.
        {"short", kWed16Dec2026, kWed16Dec2026, false, kMon14Dec2026, kMon14Dec2026 + 21, kMon14Dec2026},
        // A range that begins after the grid's start: the offset stops at 0.
        {"late start", kWed16Dec2026 - 7, kWed16Dec2026 + 60, false, kMon14Dec2026 - 7, kMon14Dec2026 + 56,
         kMon14Dec2026 - 7},
        {"starts on monday", kMon14Dec2026 - 21, kMon14Dec2026, false, kMon14Dec2026 - 21, kMon14Dec2026,
         kMon14Dec2026 - 21},
    };
    // In the short case both ends fall in the week of 14 December, and the last week start is
    // moved on to 14 December + 21 so that four rows have days. In the late case the grid would
    // open on 23 November, but the range begins on 7 December, so it opens there and today lands
    // in the second row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UICalendar calendar(nullptr, "cal");
        // Replaces the range the constructor set up, with the date source still giving 16
        // December.
        calendar.SetRange(c.first, c.last, c.sundayFirst);
        EXPECT_EQ(calendar.GetFirstDay(), c.firstDay);
        EXPECT_EQ(calendar.GetLastDay(), c.lastDay);
        EXPECT_EQ(calendar.GetFirstShownDay(), c.firstShown);
    }
}

TEST_F(CalendarTest, HighlightSitsOnTodayInTheLastRow)
{
    struct Case {
        const char* label;
        int64_t today;
        bool sundayFirst;
        // Just the column varies; with these ranges today's week is the fourth row each time.
        int column;
    };
    const Case cases[] = {
        {"wednesday", kWed16Dec2026, false, 2},
        {"monday", kMon14Dec2026, false, 0},
        {"sunday", kMon14Dec2026 + 6, false, 6},
        {"wednesday, sunday first", kWed16Dec2026, true, 3},
        {"sunday, sunday first", kSun13Dec2026, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Must come before the load, which builds the range around this day.
        UseToday(c.today);
        auto calendar = LoadWithImages();
        // Monday is the default first day, so just the Sunday cases set a range. It spans the same
        // 60 days back and 30 ahead as the constructor's.
        if (c.sundayFirst) calendar->SetRange(c.today - 60, c.today + 30, true);
        const auto marks = RenderAndFind(*calendar, "today.png");
        ASSERT_EQ(marks.size(), 1u);
        // Wednesday is column 2 in a week from Monday and column 3 in a week from Sunday; Sunday
        // itself moves from column 6 to column 0.
        const Vec2 corner = CalendarCellPixels(c.column, 4);
        EXPECT_NEAR(marks[0].x0, corner.x, 1e-2f);
        EXPECT_NEAR(marks[0].y0, corner.y, 1e-2f);
        EXPECT_NEAR(marks[0].x1 - marks[0].x0, 0.1f * kCalendarScreenW, 1e-2f);
        EXPECT_NEAR(marks[0].y1 - marks[0].y0, 0.1f * kCalendarScreenH, 1e-2f);
        EXPECT_TRUE(calendar->GetHighlightSprite().IsVisible());
    }
}

TEST_F(CalendarTest, HighlightMovesWithTheDateAndLeavesTheGrid)
{
    // The range is laid out for 16 December here and is not set again; each render below asks for
    // today anew.
    auto calendar = LoadWithImages();
    UseToday(kWed16Dec2026 + 1); // past midnight: the range stays, the highlight moves on
    auto marks = RenderAndFind(*calendar, "today.png");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].x0, CalendarCellPixels(3, 4).x, 1e-2f);

    UseToday(kMon14Dec2026 + 7); // the grid's last day was yesterday
    // The grid runs from 23 November to 20 December, so 21 December has no cell and no mark is
    // drawn.
    EXPECT_TRUE(RenderAndFind(*calendar, "today.png").empty());
    EXPECT_FALSE(calendar->GetHighlightSprite().IsVisible());

    UseToday(kMon23Nov2026); // the first cell
    marks = RenderAndFind(*calendar, "today.png");
    ASSERT_EQ(marks.size(), 1u);
    // Row 1 is the first week, since row 0 is the header.
    EXPECT_NEAR(marks[0].y0, CalendarCellPixels(0, 1).y, 1e-2f);
}

TEST_F(CalendarTest, EvenMonthsAndOddMonthsAlternateCellImages)
{
    // Months count from zero, so November (10) and January (0) take the even picture and December
    // (11) the odd one.
    struct Case {
        const char* label;
        int64_t today;
        size_t even;
        size_t odd;
    };
    const Case cases[] = {
        // 23 November (month 10) .. 20 December (month 11).
        {"november into december", kWed16Dec2026, 8u, 20u},
        // 14 December .. 10 January (month 0).
        {"december into january", kWed6Jan2027, 10u, 18u},
    };
    // The first grid has 23 to 30 November, 8 cells, and 1 to 20 December, 20 cells. The second
    // has 14 to 31 December, 18 cells, and 1 to 10 January, 10 cells. Each pair adds up to the 28
    // cells of four weeks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseToday(c.today);
        auto calendar = LoadWithImages();
        EXPECT_EQ(RenderAndFind(*calendar, "even.png").size(), c.even);
        // Looks through the calls of the render just made; no second render is needed.
        EXPECT_EQ(QuadsOf("odd.png").size(), c.odd);
    }
    // The first cell of the December-January grid: 14 December, odd, in the widget's colour.
    auto calendar = LoadWithImages("Color = {0.5, 1, 1, 1}");
    // Today is still 6 January from the last case of the loop. Quads come in drawing order, so the
    // first odd one is the grid's first cell.
    const auto odd = RenderAndFind(*calendar, "odd.png");
    ASSERT_FALSE(odd.empty());
    EXPECT_NEAR(odd[0].x0, CalendarCellPixels(0, 1).x, 1e-2f);
    EXPECT_NEAR(odd[0].y0, CalendarCellPixels(0, 1).y, 1e-2f);
    EXPECT_EQ(odd[0].colour, calendar->GetColor());
}

TEST_F(CalendarTest, DayNumbersAreQueuedWithoutLeadingZerosInWhite)
{
    // The text colour is red so that the white expected below cannot simply be that setting.
    auto calendar = LoadCalendar("TextColor = {1, 0, 0, 1}");
    std::vector<int64_t> hooked;
    std::vector<Vec2> hookedAt;
    // The hook runs once per day cell during a render, with the cell's corner and size in screen
    // fractions. It holds references to the two lists, so the calendar must not render after they
    // are gone.
    calendar->SetDayHook([&](const Vec2& position, const Vec2& cell, int64_t day) {
        hooked.push_back(day);
        hookedAt.push_back(position);
        EXPECT_NEAR(cell.x, 0.1f, 1e-6f);
        EXPECT_NEAR(cell.y, 0.1f, 1e-6f);
    });
    graphics_->ClearCalls();
    ASSERT_TRUE(calendar->Render(false));

    std::vector<std::string> want;
    // The 28 days in cell order: 23 to 30 November, then 1 to 20 December. Single digits stand
    // without a zero in front.
    for (int day = 23; day <= 30; ++day) want.push_back(std::to_string(day));
    for (int day = 1; day <= 20; ++day) want.push_back(std::to_string(day));
    // Fatal, because the next line takes the first 28 entries. More may follow them, as the
    // calendar queues other texts too.
    ASSERT_GE(font_.queued.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(font_.queued.begin(), font_.queued.begin() + 28), want);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(font_.colours[i], 0xFFFFFFFFu) << i;

    ASSERT_EQ(hooked.size(), 28u);
    EXPECT_EQ(hooked.front(), kMon23Nov2026);
    EXPECT_EQ(hooked.back(), kMon23Nov2026 + 27);
    // Index 8 is one full week and one day on: x is 0.1 + 0.1, and y is 0.2 + 0.08 for the header
    // + 0.1 for the first week.
    EXPECT_NEAR(hookedAt[8].x, 0.2f, 1e-6f);  // 1 December: second column, second week
    EXPECT_NEAR(hookedAt[8].y, 0.38f, 1e-6f);
    // Without pictures nothing but text is drawn.
    EXPECT_TRUE(QuadsOf("even.png").empty());
    EXPECT_TRUE(QuadsOf("today.png").empty());
}

TEST_F(CalendarTest, WeekRowsFollowTheHeaderAndFillTheWidget)
{
    // Short rows (the menu's calendar: 0.2 high for four weeks) and tall ones.
    struct Case {
        // The size is Lua text and the height repeats its second number for the arithmetic; keep
        // the two equal.
        const char* size;
        float height;
        int weeks;
    };
    const Case cases[] = {{"0.3, 0.2", 0.2f, 4}, {"0.7, 0.48", 0.48f, 4}, {"0.7, 0.9", 0.9f, 2}, {"0.3, 0.1", 0.1f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The table then holds two Size entries. The one given here stands after the one
        // LoadCalendar writes, and the test relies on it being the size in force.
        auto calendar = LoadWithImages(std::string("Size = {") + c.size + "}, WeeksCount = " + std::to_string(c.weeks));
        std::vector<Vec2> at;
        Vec2 cell;
        // Keeps the corner of each cell, and the size of the last one, which serves for all rows
        // because the steps between rows are checked against it.
        calendar->SetDayHook([&](const Vec2& position, const Vec2& size, int64_t) {
            at.push_back(position);
            cell = size;
        });
        // This render also runs the hook, which fills the list used below.
        const auto header = RenderAndFind(*calendar, "weekday.png");
        ASSERT_EQ(header.size(), 7u);
        ASSERT_EQ(at.size(), static_cast<size_t>(7 * c.weeks));
        // The header's height is read from its drawn quad instead of being assumed, so the checks
        // hold for each size in the table.
        const float headerBottom = header[0].y1 / kCalendarScreenH;
        EXPECT_NEAR(header[0].y0 / kCalendarScreenH, 0.2f, 1e-4f);
        EXPECT_NEAR(at.front().y, headerBottom, 1e-4f) << "the first week starts under the header";
        // Seven entries further on is the same column one week later, so the step between them
        // must be one row.
        for (size_t i = 7; i < at.size(); i += 7) EXPECT_NEAR(at[i].y - at[i - 7].y, cell.y, 1e-5f) << i;
        // Together with the two checks above, this means that the header and the weeks fill the
        // height without gap or overlap.
        EXPECT_NEAR(at.back().y + cell.y, 0.2f + c.height, 1e-4f) << "the last week ends on the bottom edge";
        // The weekday names are centred in the header, not on the first week.
        const ui::UITextField& label = calendar->GetWeekdayLabel(0);
        // The middle is measured between the widget's top edge and the header's bottom. For the
        // 0.48 high calendar that is (0.2 + 0.28) / 2 = 0.24.
        EXPECT_NEAR(label.GetAreaOrigin().y + label.GetAreaSize().y * 0.5f + label.GetBorder().y,
                    (0.2f + headerBottom) * 0.5f, 1e-4f);
    }
}

TEST_F(CalendarTest, HeaderShowsLocalisedWeekdaysOverWeekdayCells)
{
    // The table is filled before the calendar is made, because its labels look their names up then
    // and not at drawing time.
    lang::StrMan& table = lang::StrMan::GetInstance();
    const char* keys[] = {"WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY", "WEEKDAY_THURSDAY",
                          "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY", "WEEKDAY_SUNDAY"};
    const char16_t* names[] = {u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"Su"};
    for (int i = 0; i < 7; ++i) table.AddText(keys[i], names[i]);

    auto calendar = LoadWithImages("TextColor = {0, 0, 1, 1}");
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        ui::UITextField& label = calendar->GetWeekdayLabel(column);
        // The key is widened character by character, which works because the keys are plain ASCII.
        // The label keeps the key as its source beside the translated text, and so can be
        // translated again later.
        EXPECT_EQ(label.GetSourceText(), std::u16string(keys[column], keys[column] + std::strlen(keys[column])));
        EXPECT_EQ(label.GetText(), names[column]);
        EXPECT_FALSE(label.IsEditable());
        EXPECT_EQ(label.GetOwner(), calendar.get());
        // The labels take the calendar's text colour, unlike the day numbers, which stay white.
        EXPECT_EQ(label.GetColor(), calendar->GetTextField().GetColor());
    }
    // A week that starts on Sunday turns the names round by one column: Sunday comes first and
    // Saturday last.
    calendar->SetRange(kWed16Dec2026 - 60, kWed16Dec2026 + 30, true);
    EXPECT_EQ(calendar->GetWeekdayLabel(0).GetText(), u"Su");
    EXPECT_EQ(calendar->GetWeekdayLabel(6).GetText(), u"Sa");

    const auto cells = RenderAndFind(*calendar, "weekday.png");
    ASSERT_EQ(cells.size(), 7u);
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        const Vec2 corner = CalendarCellPixels(column, 0);
        EXPECT_NEAR(cells[static_cast<size_t>(column)].x0, corner.x, 1e-2f);
        EXPECT_NEAR(cells[static_cast<size_t>(column)].y0, corner.y, 1e-2f);
        // A header cell reaches down to the top of the first week: 0.08 of 512, about 41 pixels.
        EXPECT_NEAR(cells[static_cast<size_t>(column)].y1, CalendarCellPixels(column, 1).y, 1e-2f);
        const ui::UITextField& label = calendar->GetWeekdayLabel(column);
        EXPECT_NEAR(label.GetAreaOrigin().y, 0.2f, 1e-6f);
    }
}

TEST_F(CalendarTest, CellPicturesShowWholeWithoutTheirTexturePadding)
{
    // 32 x 24 pixels in a 32 x 32 texture: the padding is the texture's bottom quarter.
    for (const char* name : {"weekday.png", "even.png", "odd.png", "today.png"}) graphics_->Add(name, 32, 32, 32, 24);
    // Loaded after the pictures were added again under the same names, so the sprites take up the
    // padded ones.
    auto calendar = LoadWithImages();
    for (const char* name : {"weekday.png", "even.png", "today.png"}) {
        SCOPED_TRACE(name);
        const auto cells = RenderAndFind(*calendar, name);
        ASSERT_FALSE(cells.empty());
        // The width is used in full, 32 / 32 = 1, and the height up to 24 / 32 = 0.75. A higher
        // value would stretch the empty strip into the cell.
        testsupport::ExpectTextureRect(cells, 1.0f, 0.75f);
    }
}

TEST_F(CalendarTest, WeekdayNamesFollowALanguageChange)
{
    // Just three of the seven names are given; these are the ones the test reads.
    lang::StrMan::GetInstance().AddText("WEEKDAY_MONDAY", u"Mo");
    lang::StrMan::GetInstance().AddText("WEEKDAY_TUESDAY", u"Tu");
    lang::StrMan::GetInstance().AddText("WEEKDAY_SUNDAY", u"Su");
    auto panel = std::make_unique<UIWidget>(nullptr, "panel");
    // The calendar is a child of a panel because the refresh is sent to the panel and has to
    // travel down from there.
    auto* calendar = new UICalendar(panel.get(), "cal");
    ASSERT_TRUE(panel->AddChild(calendar));
    // Fatal, since the change of language proves nothing unless the first name was there.
    ASSERT_EQ(calendar->GetWeekdayLabel(0).GetText(), u"Mo");

    // The other language's table replaces the first; the panel is told to refresh its texts.
    lang::StrMan::ResetForTests();
    lang::StrMan::GetInstance().AddText("WEEKDAY_MONDAY", u"Montag");
    lang::StrMan::GetInstance().AddText("WEEKDAY_SUNDAY", u"Sonntag");
    // Each label looks its stored key up again in the table that is current now.
    panel->RefreshText();
    EXPECT_EQ(calendar->GetWeekdayLabel(0).GetText(), u"Montag");
    EXPECT_EQ(calendar->GetWeekdayLabel(6).GetText(), u"Sonntag");
    // A key the new table lacks shows as the key, not as the old language's name.
    EXPECT_EQ(calendar->GetWeekdayLabel(1).GetText(), u"WEEKDAY_TUESDAY");
}

TEST_F(CalendarTest, CellsLabelsAndDayNumbersFollowTheRenderOffsetAndZoom)
{
    auto calendar = LoadWithImages();
    std::vector<std::vector<QuadBox>> plainCells;
    const char* images[] = {"weekday.png", "even.png", "odd.png", "today.png"};
    // Each pass renders once, so afterwards font_ holds the texts of one render, the last.
    for (const char* image : images) plainCells.push_back(RenderAndFind(*calendar, image));
    const std::vector<std::string> plainTexts = font_.queued;
    const Vec2 plainLabel = calendar->GetWeekdayLabel(3).GetAreaOrigin();
    // The box belongs to the last text drawn. Its numbers are copied at once, because each later
    // render draws texts again.
    const float* box = font_.GetBoundingBox();
    const Vec2 plainLastText{box[0], box[1]};

    for (const testsupport::RenderTransformCase& c : testsupport::kRenderTransformCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y << " zoom " << c.zoom);
        // Set once for the four renders that follow: the calendar keeps the transform from one
        // render to the next.
        calendar->SetRenderTransform(c.offset, c.zoom);
        for (size_t n = 0; n < std::size(images); ++n) {
            SCOPED_TRACE(images[n]);
            const std::vector<QuadBox> moved = RenderAndFind(*calendar, images[n]);
            ASSERT_EQ(moved.size(), plainCells[n].size());
            for (size_t i = 0; i < moved.size(); ++i) {
                const QuadBox& was = plainCells[n][i];
                // The offset is taken off first, then the zoom scales about the screen's top-left
                // corner. With an offset of 0.1 and a zoom of 2, an edge at 307.2 pixels goes to
                // (307.2 - 102.4) * 2 = 409.6.
                EXPECT_NEAR(moved[i].x0, (was.x0 - c.offset.x * kCalendarScreenW) * c.zoom, 1e-2f);
                EXPECT_NEAR(moved[i].y0, (was.y0 - c.offset.y * kCalendarScreenH) * c.zoom, 1e-2f);
                EXPECT_NEAR(moved[i].x1, (was.x1 - c.offset.x * kCalendarScreenW) * c.zoom, 1e-2f);
                EXPECT_NEAR(moved[i].y1, (was.y1 - c.offset.y * kCalendarScreenH) * c.zoom, 1e-2f);
            }
        }
        EXPECT_EQ(font_.queued, plainTexts);
        // The labels keep their boxes in screen units and are drawn through the transform: at
        // zoom 1 the last text drawn moves by the offset.
        EXPECT_NEAR(calendar->GetWeekdayLabel(3).GetAreaOrigin().x, plainLabel.x, 1e-6f);
        // The text's box is compared just where the zoom leaves its size alone; the half pixel
        // allows for rounding.
        if (c.zoom == 1.0f) {
            EXPECT_NEAR(font_.GetBoundingBox()[0], plainLastText.x - c.offset.x * kCalendarScreenW, 0.5f);
            EXPECT_NEAR(font_.GetBoundingBox()[1], plainLastText.y - c.offset.y * kCalendarScreenH, 0.5f);
        }
    }
}

TEST_F(CalendarTest, WeeksCountFromTheFileAddsRowsAfterTodaysWeek)
{
    auto calendar = LoadWithImages("WeeksCount = 6");
    EXPECT_EQ(calendar->GetWeeksCount(), 6);
    EXPECT_EQ(calendar->GetFirstShownDay(), kMon23Nov2026); // still computed for four weeks
    // Declared before the render and filled by the hook during it.
    std::vector<int64_t> days;
    calendar->SetDayHook([&](const Vec2&, const Vec2&, int64_t day) { days.push_back(day); });
    const auto marks = RenderAndFind(*calendar, "today.png");
    ASSERT_EQ(days.size(), 42u);
    // Six weeks of seven days from 23 November, so two whole weeks follow the one that holds
    // today.
    EXPECT_EQ(days.back(), kMon23Nov2026 + 41);
    ASSERT_EQ(marks.size(), 1u);
    // Rows are 0.48 / 6.8 high now; today's week is the fourth, under a header of 0.8 rows.
    const float row = 0.48f / 6.8f;
    // The 3.8 is the header's 0.8 and the three weeks above today's. A row is about 0.0706 high,
    // which puts the mark's top at about 0.468 of the screen, or 239.7 pixels.
    EXPECT_NEAR(marks[0].y0, (0.2f + 3.8f * row) * kCalendarScreenH, 1e-2f);
}

TEST_F(CalendarTest, WeeksCountOutsideItsRangeFallsBackToFour)
{
    // Zero, a negative number and one far too large. Each must give four weeks and a log entry
    // that names the key.
    for (const char* count : {"0", "-3", "100000"}) {
        SCOPED_TRACE(count);
        // Opened before the load, which is when the message is written, and anew for each value.
        testsupport::ScopedLogCapture log;
        auto calendar = LoadCalendar(std::string("WeeksCount = ") + count);
        EXPECT_EQ(calendar->GetWeeksCount(), 4);
        EXPECT_TRUE(log.Contains("WeeksCount"));
    }
    // One week is the smallest count accepted, right next to the refused 0.
    auto calendar = LoadCalendar("WeeksCount = 1");
    EXPECT_EQ(calendar->GetWeeksCount(), 1);
}

TEST_F(CalendarTest, SavedKeysAreEscapedAndLeaveTheWeeksCountOut)
{
    // The name itself is cells/"even"\1.png, with two quotes and one backslash. In the chunk below
    // the backslash is doubled once for Lua and once more for C++.
    const std::string odd = "cells/\"even\"\\1.png";
    graphics_->Add(odd, 64, 64);
    LuaChunk chunk("W = { Name = 'cal', Tip = 'tip', WeeksCount = 5, MouseOff = 'weekday.png', "
                   "EvenMonthCellImage = 'cells/\"even\"\\\\1.png', OddMonthCellImage = 'odd.png' }");
    ASSERT_TRUE(chunk.Ok());
    UICalendar calendar(nullptr, "cal");
    ASSERT_TRUE(calendar.Load(chunk.W()));
    // Checks that the load read the name correctly, so that a later mismatch points to the save.
    ASSERT_EQ(calendar.GetEvenMonthSprite().GetImageName(), odd);

    const std::string saved = SaveText(calendar);
    EXPECT_EQ(saved.find("WeeksCount"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Tip"), std::string::npos) << saved;
    LuaChunk again(saved);
    ASSERT_TRUE(again.Ok()) << saved;
    // The key is present but empty, although the loaded table gave it a picture; the fallback
    // "none" would show if it were missing.
    EXPECT_EQ(script::ScriptHelper::GetTableString(again.W(), "MouseOff", "none"), "");
    UICalendar copy(nullptr, "cal");
    ASSERT_TRUE(copy.Load(again.W()));
    EXPECT_EQ(copy.GetEvenMonthSprite().GetImageName(), odd);
    EXPECT_EQ(copy.GetOddMonthSprite().GetImageName(), "odd.png");
    EXPECT_EQ(copy.GetWeekdayCellSprite().GetImageName(), "");
    // The first calendar had 5 weeks. The save leaves that out, so the copy has its default of 4.
    EXPECT_EQ(copy.GetWeeksCount(), 4);
}

} // namespace
