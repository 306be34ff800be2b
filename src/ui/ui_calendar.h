// A month-style calendar grid: a header row of the seven localised weekday names and week rows
// of day cells below it, together filling the widget. Cells alternate their background between
// even and odd months and show the day of the month; today's cell gets a highlight. The grid
// always ends with the week holding today. Days are whole-day numbers (util::TimeAndDate).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/math_vector.h"
#include "ui/ui_text_field.h"
#include "ui/ui_trsprite.h"
#include "ui/ui_widget.h"

namespace ui {

class UICalendar : public UIWidget {
public:
    // Called for every day cell while drawing: cell position, cell size, day number.
    using DayHook = std::function<void(const math::Vec2& position, const math::Vec2& cellSize, int64_t day)>;
    // Where today's day number comes from; tests install a fixed date.
    using TodaySource = std::function<int64_t()>;

    static constexpr int32_t kDefaultWeeks = 4;

    // Null restores the local clock. Affects calendars built afterwards and every draw.
    static void SetTodaySource(TodaySource source);
    static int64_t Today();

    UICalendar(UIWidget* parent, const std::string& name);
    ~UICalendar() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RefreshFont() override;
    // The weekday names are looked up again in the current language.
    void RefreshText() override;

    // The range from the week holding first to the week holding last (at least weeks count
    // weeks), and the weekday labels, Sunday or Monday first.
    void SetRange(int64_t first, int64_t last, bool sundayFirst);

    void SetDayHook(DayHook hook) { dayHook_ = std::move(hook); }
    int32_t GetWeeksCount() const { return weeksCount_; }
    int64_t GetFirstDay() const { return firstDay_; }
    int64_t GetLastDay() const { return lastDay_; }
    int64_t GetOffset() const { return offset_; }
    // The first day shown in the grid.
    int64_t GetFirstShownDay() const { return firstDay_ + offset_; }
    UITextField& GetWeekdayLabel(int32_t column) { return labels_[static_cast<size_t>(column) % labels_.size()]; }
    TrSprite& GetWeekdayCellSprite() { return weekdayCell_; }
    TrSprite& GetEvenMonthSprite() { return evenCell_; }
    TrSprite& GetOddMonthSprite() { return oddCell_; }
    TrSprite& GetHighlightSprite() { return highlight_; }

private:
    // Font, colour and alignment of the weekday names from the widget's text field.
    void StyleLabels();
    void SetCellImage(TrSprite& sprite, const std::string& name);
    void DrawCell(TrSprite& sprite, const math::Vec2& position, const math::Vec2& cell);

    int32_t weeksCount_ = kDefaultWeeks;
    int64_t firstDay_ = 0;
    int64_t lastDay_ = 0;
    int64_t offset_ = 0;
    std::array<UITextField, 7> labels_;
    TrSprite weekdayCell_;
    TrSprite evenCell_;
    TrSprite oddCell_;
    TrSprite highlight_;
    DayHook dayHook_;
};

} // namespace ui
