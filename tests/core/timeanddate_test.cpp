/*
 * Checks conversions between time stamps, day numbers counted from 1 January 1970, calendar fields
 * and date text. Calendar and week functions take a day number alone, while the step from a stamp
 * to a day depends on the time zone of the process. The fixture therefore starts each test in UTC
 * and captures the log, which is where a refused stamp is reported.
 */
#include "core/log.h"
#include "core/timeanddate.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using util::Logger;
using util::TimeAndDate;

namespace {

std::string g_timeanddateLog;

void CaptureTimeanddateLog(const char* text)
{
    g_timeanddateLog += text;
}

void SetZone(const char* zone)
{
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; changing the variable alone may leave the earlier zone in
    // use.
    tzset();
}

class TimeAndDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown does not restore the zone, so a test that switches zones relies on the next
        // SetUp to undo it.
        SetZone("UTC0");
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToConsole);
        Logger::GetInstance().consoleHook = CaptureTimeanddateLog;
        Logger::GetInstance().Init(dir.File("zel.log"), false);
        g_timeanddateLog.clear();
    }
    void TearDown() override { Logger::GetInstance().ResetForTests(); }
    testsupport::TempDir dir;
};

TEST_F(TimeAndDateTest, CalendarFieldsAndFormatting)
{
    const struct {
        int64_t day;
        // Months count from 0 but days of the month from 1. Day 59 follows the 31 + 28 days of
        // January and February 1970, so it gives month 2 and day 1, printed as "3/1/1970".
        int32_t month;
        int32_t dayOfMonth;
        const char* monthFirst; // with "/"
        const char* dayFirst;   // with "."
    } cases[] = {
        {0, 0, 1, "1/1/1970", "1.1.1970"},
        {59, 2, 1, "3/1/1970", "1.3.1970"},          // 1970 is not a leap year
        {24855, 0, 19, "1/19/2038", "19.1.2038"},    // the last day a 32-bit stamp reaches
        {25626, 1, 29, "2/29/2040", "29.2.2040"},
        {47846, 11, 31, "12/31/2100", "31.12.2100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeAndDate::Month(c.day), c.month) << c.day;
        EXPECT_EQ(TimeAndDate::DayOfMonth(c.day), c.dayOfMonth) << c.day;
        // The old text must be replaced, not appended to; the second call below reuses the string
        // for the same reason.
        std::string text = "old";
        TimeAndDate::FormatDate(c.day, text, true, "/");
        EXPECT_EQ(text, c.monthFirst);
        TimeAndDate::FormatDate(c.day, text, false, ".");
        EXPECT_EQ(text, c.dayFirst);
    }
}

TEST_F(TimeAndDateTest, StartOfWeek)
{
    // Day 3 (4 January 1970) was a Sunday; day 25763 (15 July 2040) is one too.
    const struct {
        // Starts of weeks may be negative, so the step back must not round towards zero. Day 0 is
        // a Thursday: four days back is Sunday -4, three days back is Monday -3.
        int64_t day;
        int64_t sundayFirst;
        int64_t mondayFirst;
    } cases[] = {
        {3, 3, -3},         // Sunday: itself, or six days back
        {4, 3, 4},          // Monday
        {9, 3, 4},          // Saturday
        {0, -4, -3},        // Thursday
        {25763, 25763, 25757},
        {25764, 25763, 25764},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeAndDate::StartOfWeek(c.day, true), c.sundayFirst) << c.day;
        EXPECT_EQ(TimeAndDate::StartOfWeek(c.day, false), c.mondayFirst) << c.day;
    }
}

TEST_F(TimeAndDateTest, LocalDayFromTimeStamp)
{
    // In these zone strings a minus sign means east of Greenwich. For JST-9, 54000 + 32400 seconds
    // is exactly 86400, so day 1 begins. In the summer rows the offset is two hours; adding only
    // the standard hour would give 23:30 and the day before.
    const struct {
        const char* zone;
        int64_t stamp;
        int64_t day;
    } cases[] = {
        {"UTC0", 0, 0},
        {"UTC0", 86399, 0},
        {"UTC0", 86400, 1},
        {"UTC0", 2214129600LL, 25626},        // 29 February 2040, noon: past the 32-bit range
        {"JST-9", 15 * 3600, 1},              // 15:00 UTC is already the next day in Tokyo
        {"EST5EDT,M3.2.0,M11.1.0", 86400 + 3 * 3600, 0}, // still 1 January in New York
        // 00:30 summer time on 15 July (22:30 UTC the day before): the whole offset counts.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1720996200LL, 19919},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2225917800LL, 25763},
    };
    for (const auto& c : cases) {
        SetZone(c.zone);
        EXPECT_EQ(TimeAndDate::LocalDayFromTimeStamp(c.stamp), c.day) << c.zone << " " << c.stamp;
    }
}

TEST_F(TimeAndDateTest, UnconvertibleInputGivesDefaults)
{
    // The result 0 is also a valid day, so the log line is what tells a failure from 1 January
    // 1970.
    EXPECT_EQ(TimeAndDate::LocalDayFromTimeStamp(std::numeric_limits<int64_t>::max()), 0);
    EXPECT_NE(g_timeanddateLog.find("Invalid timestamp in TimeAndDate::LocalDayFromTimeStamp"), std::string::npos);

    const int64_t huge = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(TimeAndDate::Month(huge), 0);
    EXPECT_EQ(TimeAndDate::DayOfMonth(-huge), 1);
    // The fallback differs here: the day comes back unchanged, while the calendar functions fall
    // back to the fields of 1 January 1970.
    EXPECT_EQ(TimeAndDate::StartOfWeek(huge, true), huge);
    std::string text;
    TimeAndDate::FormatDate(huge, text, true, "/");
    EXPECT_EQ(text, "1/1/1970");
}

TEST_F(TimeAndDateTest, TodayIsAfterThisCodeWasWritten)
{
    // 1 January 2024 is day 19723.
    EXPECT_GT(TimeAndDate::TodayLocalDay(), 19723);
}

} // namespace
