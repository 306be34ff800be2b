// Day numbers for calendar displays: whole days since 1 January 1970.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace util {

class TimeAndDate {
public:
    // The local calendar day of a time stamp (seconds since 1970, UTC); 0 when the stamp
    // cannot be converted.
    static int64_t LocalDayFromTimeStamp(int64_t stamp);
    static int64_t TodayLocalDay();
    // The first day of day's week: Sunday first, or else Monday first.
    static int64_t StartOfWeek(int64_t day, bool sundayFirst);
    // 0..11.
    static int32_t Month(int64_t day);
    // 1..31.
    static int32_t DayOfMonth(int64_t day);
    // "m/d/yyyy" (month first) or "d/m/yyyy" with the given separator.
    static void FormatDate(int64_t day, std::string& out, bool monthFirst, std::string_view separator);
};

} // namespace util
