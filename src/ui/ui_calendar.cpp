#include "ui/ui_calendar.h"

#include <array>
#include <utility>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/timeanddate.h"
#include "core/write_lua.h"
#include "text/font_manager.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// More weeks than any screen can show; bounds the drawing loops against a broken file.
constexpr int32_t kCalendarMaxWeeks = 520;

// Height of the weekday header in week rows: the cell height H / (weeks + 0.8) leaves it this
// much. The weeks start below it; raising them by a fixed 0.05 of the screen would lay the first
// week over the header of any calendar whose rows are less than that high.
constexpr float kCalendarHeaderRows = 0.8f;

constexpr std::array<const char16_t*, 7> kCalendarWeekdayKeys = {
    u"WEEKDAY_SUNDAY",   u"WEEKDAY_MONDAY", u"WEEKDAY_TUESDAY",  u"WEEKDAY_WEDNESDAY",
    u"WEEKDAY_THURSDAY", u"WEEKDAY_FRIDAY", u"WEEKDAY_SATURDAY",
};

UICalendar::TodaySource& CalendarTodaySource()
{
    static UICalendar::TodaySource source;
    return source;
}

} // namespace

void UICalendar::SetTodaySource(TodaySource source)
{
    CalendarTodaySource() = std::move(source);
}

int64_t UICalendar::Today()
{
    const TodaySource& source = CalendarTodaySource();
    return source ? source() : util::TimeAndDate::TodayLocalDay();
}

UICalendar::UICalendar(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_CALENDAR;
    const int64_t today = Today();
    SetRange(today - 60, today + 30, false);
}

UICalendar::~UICalendar() = default;

void UICalendar::StyleLabels()
{
    for (UITextField& label : labels_) {
        label.SetColor(textField_.GetColor());
        label.SetFont(textField_.GetFontName());
        label.SetHJust("center");
        label.SetVJust("center");
        label.SetEditable(false);
        label.SetOwner(this);
        label.Refresh();
    }
}

void UICalendar::SetRange(int64_t first, int64_t last, bool sundayFirst)
{
    firstDay_ = util::TimeAndDate::StartOfWeek(first, sundayFirst);
    lastDay_ = util::TimeAndDate::StartOfWeek(last, sundayFirst);
    const int64_t weeks = weeksCount_;
    if ((lastDay_ - firstDay_) / 7 + 1 < weeks) lastDay_ = firstDay_ + 7 * weeks - 7;

    // Today's week is the last row of the grid.
    const int64_t thisWeek = util::TimeAndDate::StartOfWeek(Today(), sundayFirst);
    offset_ = thisWeek + 7 - 7 * weeks - firstDay_;
    if (offset_ < 0) offset_ = 0;

    StyleLabels();
    for (size_t column = 0; column < labels_.size(); ++column) {
        const size_t key = sundayFirst ? column : (column + 1) % kCalendarWeekdayKeys.size();
        labels_[column].SetText(kCalendarWeekdayKeys[key]);
    }
}

void UICalendar::SetCellImage(TrSprite& sprite, const std::string& name)
{
    if (name.empty()) return;
    // The whole picture: the image's own rectangle, never the padding of its texture.
    sprite.SetImage(name);
}

bool UICalendar::Load(const script::LuaObject& table)
{
    if (!UIWidget::Load(table)) return false;
    const int32_t weeks = SH::GetTableInt(table, "WeeksCount", kDefaultWeeks);
    if (weeks < 1 || weeks > kCalendarMaxWeeks) {
        LOG_MSG(MSG_ERROR) << "Calendar " << name_ << ": WeeksCount " << weeks << " is outside 1.."
                           << kCalendarMaxWeeks << ", using " << kDefaultWeeks;
        weeksCount_ = kDefaultWeeks;
    } else {
        weeksCount_ = weeks;
    }
    SetCellImage(weekdayCell_, SH::GetTableString(table, "WeekDayCellImage", ""));
    SetCellImage(evenCell_, SH::GetTableString(table, "EvenMonthCellImage", ""));
    SetCellImage(oddCell_, SH::GetTableString(table, "OddMonthCellImage", ""));
    SetCellImage(highlight_, SH::GetTableString(table, "CurDayHightlightImage", ""));
    // The weekday names take the loaded font and text colour (the range stays as built): names
    // styled only at construction would keep the default font the file replaces.
    StyleLabels();
    return true;
}

bool UICalendar::SaveProperties(script::WriteLua& writer)
{
    // A saved calendar carries no off-state image of its own.
    writer.WriteString("MouseOff", "");
    writer.WriteString("WeekDayCellImage", weekdayCell_.GetImageName());
    writer.WriteString("EvenMonthCellImage", evenCell_.GetImageName());
    writer.WriteString("OddMonthCellImage", oddCell_.GetImageName());
    writer.WriteString("CurDayHightlightImage", highlight_.GetImageName());
    return true;
}

bool UICalendar::Update(float dt)
{
    UIWidget::Update(dt);
    return true;
}

void UICalendar::RefreshFont()
{
    UIWidget::RefreshFont();
    for (UITextField& label : labels_) label.SetFont(label.GetFontName());
}

void UICalendar::RefreshText()
{
    UIWidget::RefreshText();
    for (UITextField& label : labels_) label.Refresh();
}

void UICalendar::DrawCell(TrSprite& sprite, const math::Vec2& position, const math::Vec2& cell)
{
    sprite.SetCentered(position + cell * 0.5f, cell * 0.5f);
    sprite.SetColor(colour_);
    sprite.MapCorners(renderOffset_, renderZoom_);
    sprite.Draw();
}

bool UICalendar::Render(bool force)
{
    if (!UIWidget::Render(force)) return false;

    // The header row is 0.8 of a week row high and the week rows follow it, so the grid fills
    // the widget whatever its height; a fixed raise of the week rows would push the first week
    // onto the header once the rows are short.
    const math::Vec2 origin = screenPos_;
    const math::Vec2 cell{size_.x / 7.0f, size_.y / (static_cast<float>(weeksCount_) + kCalendarHeaderRows)};
    const math::Vec2 headerCell{cell.x, cell.y * kCalendarHeaderRows};
    const int32_t cellCount = 7 * weeksCount_;
    const int64_t firstShown = firstDay_ + offset_;
    auto cellPosition = [&](int32_t i) {
        const float column = static_cast<float>(i % 7);
        const float row = static_cast<float>(i / 7);
        return math::Vec2{origin.x + column * cell.x, origin.y + headerCell.y + row * cell.y};
    };

    FontManager& fonts = FontManager::GetInstance();
    for (int32_t i = 0; i < cellCount; ++i) {
        const math::Vec2 p = cellPosition(i);
        const int64_t day = firstShown + i;
        const bool even = util::TimeAndDate::Month(day) % 2 == 0;
        evenCell_.SetVisible(even);
        oddCell_.SetVisible(!even);
        DrawCell(even ? evenCell_ : oddCell_, p, cell);

        const std::string text = num::FormatThousands(util::TimeAndDate::DayOfMonth(day), false);
        fonts.currentColour = 0xFFFFFFFFu;
        const math::Vec2 at{p.x + 0.225f * cell.x, p.y + 0.15f * cell.y};
        fonts.PrintfCenteredFont(textField_.GetFont(), (at - renderOffset_) * renderZoom_, "%s", text.c_str());
    }

    const int64_t k = Today() - firstShown;
    if (k >= 0 && k < cellCount) {
        highlight_.SetVisible(true);
        DrawCell(highlight_, cellPosition(static_cast<int32_t>(k)), cell);
    } else {
        highlight_.SetVisible(false);
    }

    if (dayHook_) {
        for (int32_t i = 0; i < cellCount; ++i) dayHook_(cellPosition(i), cell, firstShown + i);
    }
    fonts.RenderCache();

    for (int32_t column = 0; column < 7; ++column) {
        const math::Vec2 p{origin.x + static_cast<float>(column) * cell.x, origin.y};
        weekdayCell_.SetVisible(true);
        DrawCell(weekdayCell_, p, headerCell);
        UITextField& label = labels_[static_cast<size_t>(column)];
        label.SetArea(p, headerCell);
        label.Render(renderOffset_, renderZoom_);
    }
    fonts.RenderCache();
    return true;
}

} // namespace ui
