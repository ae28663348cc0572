/*
 * Pins down the calendar type: text patterns in both directions, field overflow, calendar facts
 * and arithmetic. Formatting and parsing share one pattern language, so the first test sends every
 * value out and back, while the next two cover text that doesn't fit and patterns that aren't
 * supported. The remaining tests work on values directly, with results held between the first
 * instant of year 1 and the last millisecond of 9999.
 */
#include "platform/store/date_time.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using Kind = DateTime::Kind;

// One value and its text under a pattern, used in both directions, so the value may hold nothing
// that the pattern doesn't write.
struct PatternCase {
    const char* pattern;
    DateTime value;
    const char* text;
};

TEST(DateTime, FormatsAndParsesBackThroughEachPattern) {
    // The d_M values use year 1 because that is what parsing fills in for a missing year.
    // Two-digit years split between 49 and 50: "49" reads as 2049 and "50" as 1950. A single f
    // writes tenths, so 500 milliseconds become "5".
    const PatternCase cases[] = {
        {DateTime::UniversalSortablePattern.data(), DateTime(2024, 3, 5, 14, 7, 9, 0, Kind::Utc),
         "2024-03-05 14:07:09Z"},
        {DateTime::UniversalSortablePattern.data(), DateTime(1999, 12, 31, 0, 0, 0, 0, Kind::Utc),
         "1999-12-31 00:00:00Z"},
        {"yyyy-MM-dd HH:mm:ssZ", DateTime(2024, 11, 25, 23, 59, 59, 0, Kind::Utc), "2024-11-25 23:59:59Z"},
        {"d_M", DateTime(1, 3, 5), "5_3"},
        {"d_M", DateTime(1, 12, 25), "25_12"},
        {"MM/dd/yyyy HH:mm:ss", DateTime(2024, 2, 29, 8, 5, 3), "02/29/2024 08:05:03"},
        {"M/d/yyyy H:m:s", DateTime(2024, 7, 9, 8, 5, 3), "7/9/2024 8:5:3"},
        {"yyyy-MM-dd'T'HH:mm:ss.fff", DateTime(2024, 7, 9, 8, 5, 3, 42), "2024-07-09T08:05:03.042"},
        {"yyyyMMdd\\_HHmm f", DateTime(2031, 1, 2, 3, 4, 0, 500), "20310102_0304 5"},
        {"dd.MM.yy", DateTime(2049, 1, 2), "02.01.49"},
        {"dd.MM.yy", DateTime(1950, 1, 2), "02.01.50"},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(c.value.Format(c.pattern), c.text);
        DateTime parsed;
        // Fatal on failure, since the checks below mean nothing without a parsed value.
        ASSERT_TRUE(DateTime::TryParseExact(c.text, c.pattern, c.value.GetKind(), parsed));
        EXPECT_EQ(parsed, c.value);
        // Equality looks at the reading and not at the kind, so the kind needs its own check.
        EXPECT_EQ(parsed.GetKind(), c.value.GetKind());
    }
}

TEST(DateTime, RejectsTextThatDoesNotFitThePattern) {
    const std::string pattern(DateTime::UniversalSortablePattern);
    const char* const bad[] = {
        "",
        "2024-03-05 14:07:09",      // no Z
        "2024-03-05 14:07:09Zx",    // trailing text
        " 2024-03-05 14:07:09Z",    // leading space
        "2024-3-05 14:07:09Z",      // one-digit month for MM
        "24-03-05 14:07:09Z",       // short year
        "2024-03-05T14:07:09Z",     // wrong separator
        "2024-02-30 00:00:00Z",     // no such day
        "2023-02-29 00:00:00Z",     // not a leap year
        "2024-04-31 00:00:00Z",     // April has 30 days
        "2024-13-01 00:00:00Z",     // month
        "2024-00-10 00:00:00Z",     // month
        "0000-01-01 00:00:00Z",     // year zero
        "2024-03-05 24:00:00Z",     // hour
        "2024-03-05 14:60:00Z",     // minute
        "2024-03-05 14:07:60Z",     // second
        "2024-03-05 14:07:9Z",      // one-digit second for ss
        "2024-03-05 14:07:-9Z",     // sign
        "2024-03-05 14:07:09z",     // literal is case-sensitive
        "２０２４-03-05 14:07:09Z", // non-ASCII digits
        "garbage",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A recognisable start value, so that any write by a failed parse would show.
        DateTime out(2000, 1, 1);
        EXPECT_FALSE(DateTime::TryParseExact(text, pattern, Kind::Utc, out));
        EXPECT_EQ(out, DateTime(2000, 1, 1)); // untouched
    }
    DateTime out;
    EXPECT_FALSE(DateTime::TryParseExact("5_3_", "d_M", Kind::Local, out));
    // A single d takes at most two digits: after "12" the pattern wants an underscore but meets
    // "3".
    EXPECT_FALSE(DateTime::TryParseExact("123_3", "d_M", Kind::Local, out));
    EXPECT_FALSE(DateTime::TryParseExact("05 06", "dd dd", Kind::Local, out)); // one field, two values
}

TEST(DateTime, UnsupportedPatternsFormatNothingAndParseNothing) {
    testing::LogCapture log;
    const DateTime value(2024, 3, 5, 14, 7, 9);
    // Twelve-hour and AM/PM fields, zone offsets, month and day names, an unclosed quote and a
    // backslash with nothing after it. Each makes the whole pattern unusable, so Format gives an
    // empty string and not a partial text.
    for (const char* pattern :
         {"hh:mm tt", "yyyy-MM-ddTHH:mm:sszzz", "dd MMM yyyy", "ddd", "'open", "HH\\"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(value.Format(pattern), "");
        DateTime out;
        EXPECT_FALSE(DateTime::TryParseExact(value.Format("HH:mm"), pattern, Kind::Local, out));
    }
    EXPECT_TRUE(log.Has(log::Level::Error, {"hh:mm tt"}));
}

TEST(DateTime, FieldsCarryAndTheRangeIsClamped) {
    EXPECT_EQ(DateTime(2024, 1, 32), DateTime(2024, 2, 1));
    // Minute -1 borrows from the hour and then from the day, landing on 29 February as 2024 is a
    // leap year.
    EXPECT_EQ(DateTime(2024, 3, 1, 0, -1), DateTime(2024, 2, 29, 23, 59));
    EXPECT_EQ(DateTime(2024, 13, 1), DateTime(2025, 1, 1));
    // Month 0 is the month before January, so the year steps back as well.
    EXPECT_EQ(DateTime(2024, 0, 1), DateTime(2023, 12, 1));
    const DateTime last(9999, 12, 31, 23, 59, 59, 999);
    EXPECT_EQ(last.AddDays(1), last);
    EXPECT_EQ(DateTime(1, 1, 1).AddSeconds(-1), DateTime(1, 1, 1));
    // The extreme spans can't simply be added to a reading, as the sum could leave the 64-bit
    // range. They must end at the nearest limit and not wrap round.
    EXPECT_EQ(DateTime(1, 1, 1).Add(TimeSpan::FromMilliseconds(INT64_MIN)), DateTime(1, 1, 1));
    EXPECT_EQ(DateTime(1, 1, 1).Add(TimeSpan::FromMilliseconds(INT64_MAX)), last);
}

TEST(DateTime, CalendarParts) {
    const DateTime value(2024, 12, 31, 18, 30, 15, 250, Kind::Utc);
    EXPECT_EQ(value.Year(), 2024);
    EXPECT_EQ(value.Month(), 12);
    EXPECT_EQ(value.Day(), 31);
    EXPECT_EQ(value.Hour(), 18);
    EXPECT_EQ(value.Minute(), 30);
    EXPECT_EQ(value.Second(), 15);
    EXPECT_EQ(value.Millisecond(), 250);
    EXPECT_EQ(value.DayOfYear(), 366);
    EXPECT_EQ(DateTime(2023, 12, 31).DayOfYear(), 365);
    // 31 days of January, 29 of February and 1 of March make 61.
    EXPECT_EQ(DateTime(2024, 3, 1).DayOfYear(), 61);
    // Days count from Sunday as 0, which makes Tuesday 2 and Saturday 6.
    EXPECT_EQ(DateTime(2024, 3, 5).DayOfWeek(), 2); // a Tuesday
    EXPECT_EQ(DateTime(2000, 1, 1).DayOfWeek(), 6); // a Saturday
    EXPECT_EQ(value.Date(), DateTime(2024, 12, 31));
    EXPECT_EQ(value.Date().GetKind(), Kind::Utc);
    EXPECT_EQ(value.TimeOfDay(), TimeSpan(0, 18, 30, 15, 250));
    // Century years are leap years only when 400 divides them: 2000 is one, 1900 is not.
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    // A month outside 1 to 12 has no days, so the answer is 0 and not an error.
    EXPECT_EQ(DateTime::DaysInMonth(2024, 13), 0);
}

TEST(DateTime, DaysBetweenCountsCalendarDates) {
    // Two minutes apart, but midnight lies between them, so the count is 1. The next pair is
    // almost a full day apart and gives 0.
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2024, 7, 9, 23, 59), DateTime(2024, 7, 10, 0, 1)), 1);
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2024, 7, 9, 0, 0), DateTime(2024, 7, 9, 23, 59)), 0);
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2024, 2, 28), DateTime(2024, 3, 1)), 2);
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2023, 2, 28), DateTime(2023, 3, 1)), 1);
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2024, 12, 31), DateTime(2025, 1, 1)), 1);
    // An earlier second date gives a negative count. No 29 February falls between these two, hence
    // 365.
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2025, 7, 9), DateTime(2024, 7, 9)), -365);
}

TEST(DateTime, OrdersByTheReading) {
    const DateTime a(2024, 3, 5, 14, 7, 9, 0, Kind::Utc);
    EXPECT_LT(a, a.AddSeconds(1));
    EXPECT_GT(a, a - TimeSpan::FromMilliseconds(1));
    EXPECT_EQ(a.AddMinutes(90) - a, TimeSpan(1, 30, 0));
    // 14:07:09 plus 29:59 carries from seconds into minutes and gives 14:37:08.
    EXPECT_EQ((a + TimeSpan(0, 29, 59)).Format("HH:mm:ss"), "14:37:08");
}

} // namespace
} // namespace kast
