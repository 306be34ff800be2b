#include "core/timeanddate.h"

#include "core/log.h"

#include <charconv>
#include <ctime>
#include <limits>

namespace util {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Day d is read at 00:00:10 UTC.
constexpr int64_t kDayOffset = 10;
constexpr int64_t kMaxDay = std::numeric_limits<int64_t>::max() / kSecondsPerDay - 1;

// The UTC calendar fields of day d; false (and a log line) when they cannot be computed.
bool DayFields(int64_t day, std::tm& out)
{
    if (day > kMaxDay || day < -kMaxDay) {
        LOG_MSG(MSG_WARNING) << "Invalid day number in TimeAndDate: " << static_cast<long long>(day);
        return false;
    }
    std::time_t moment = static_cast<std::time_t>(day * kSecondsPerDay + kDayOffset);
    if (!gmtime_r(&moment, &out)) {
        LOG_MSG(MSG_WARNING) << "Invalid day number in TimeAndDate: " << static_cast<long long>(day);
        return false;
    }
    return true;
}

void AppendNumber(std::string& out, int64_t value)
{
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, result.ptr);
}

} // namespace

int64_t TimeAndDate::LocalDayFromTimeStamp(int64_t stamp)
{
    std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    std::tm utc{};
    if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc)) {
        LOG_MSG(MSG_WARNING) << "Invalid timestamp in TimeAndDate::LocalDayFromTimeStamp";
        return 0;
    }
    // The UTC fields are read back as local time under the same daylight-saving flag, so the
    // difference is the whole offset of the moment, summer time included.
    utc.tm_isdst = local.tm_isdst;
    int64_t offset = static_cast<int64_t>(std::mktime(&local)) - static_cast<int64_t>(std::mktime(&utc));
    // 64-bit throughout: stamps after January 2038 still give the right day.
    return (stamp + offset) / kSecondsPerDay;
}

int64_t TimeAndDate::TodayLocalDay()
{
    return LocalDayFromTimeStamp(static_cast<int64_t>(std::time(nullptr)));
}

int64_t TimeAndDate::StartOfWeek(int64_t day, bool sundayFirst)
{
    std::tm fields{};
    if (!DayFields(day, fields)) return day;
    int64_t weekday = fields.tm_wday; // Sunday 0 .. Saturday 6
    return sundayFirst ? day - weekday : day - (weekday + 6) % 7;
}

int32_t TimeAndDate::Month(int64_t day)
{
    std::tm fields{};
    return DayFields(day, fields) ? fields.tm_mon : 0;
}

int32_t TimeAndDate::DayOfMonth(int64_t day)
{
    std::tm fields{};
    return DayFields(day, fields) ? fields.tm_mday : 1;
}

void TimeAndDate::FormatDate(int64_t day, std::string& out, bool monthFirst, std::string_view separator)
{
    out.clear();
    std::tm fields{};
    if (!DayFields(day, fields)) {
        fields.tm_mday = 1;
        fields.tm_mon = 0;
        fields.tm_year = 70;
    }
    int64_t first = monthFirst ? fields.tm_mon + 1 : fields.tm_mday;
    int64_t second = monthFirst ? fields.tm_mday : fields.tm_mon + 1;
    AppendNumber(out, first);
    out.append(separator);
    AppendNumber(out, second);
    out.append(separator);
    AppendNumber(out, static_cast<int64_t>(fields.tm_year) + 1900);
}

} // namespace util
