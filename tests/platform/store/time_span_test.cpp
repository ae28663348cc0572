/*
 * Checks TimeSpan together with the DateTime arithmetic that produces it. Differences of dates are
 * compared with known spans across day, month and year ends, then added back to return to the
 * starting dates. The remaining tests build spans directly and check their signed parts, totals
 * and rounding.
 */
#include "platform/store/date_time.h"
#include "platform/store/time_span.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

TEST(TimeSpan, AcrossADayBoundary) {
    // The three-part constructor takes hours, minutes and seconds, so the expected span is twenty
    // minutes.
    const TimeSpan span = DateTime(2024, 3, 6, 0, 10) - DateTime(2024, 3, 5, 23, 50);
    EXPECT_EQ(span, TimeSpan(0, 20, 0));
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), 20.0);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 1200.0);
    EXPECT_EQ(span.Days(), 0);
    EXPECT_EQ(span.Minutes(), 20);
}

TEST(TimeSpan, AcrossMonthAndYearBoundaries) {
    struct Case {
        DateTime from;
        DateTime to;
        double days;
    };
    // The same dates give 2 days in 2024 but 1 in 2023, because of 29 February. 1.0 / 86400.0 is
    // one second as a fraction of a day.
    const Case cases[] = {
        {DateTime(2024, 2, 28, 12), DateTime(2024, 3, 1, 12), 2.0}, // leap February
        {DateTime(2023, 2, 28, 12), DateTime(2023, 3, 1, 12), 1.0},
        {DateTime(2024, 4, 30, 18), DateTime(2024, 5, 1, 6), 0.5},
        {DateTime(2024, 12, 31, 23, 59, 59), DateTime(2025, 1, 1), 1.0 / 86400.0},
        {DateTime(2024, 1, 1), DateTime(2025, 1, 1), 366.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.Format("yyyy-MM-dd HH:mm:ss"));
        const TimeSpan span = c.to - c.from;
        EXPECT_DOUBLE_EQ(span.TotalDays(), c.days);
        EXPECT_DOUBLE_EQ(span.TotalHours(), c.days * 24.0);
        EXPECT_EQ(c.from + span, c.to);
        EXPECT_EQ(c.to - span, c.from);
        EXPECT_EQ(c.from.AddDays(c.days), c.to);
    }
}

TEST(TimeSpan, ComponentsTruncateTowardZeroAndKeepTheSign) {
    // 95 minutes carry over into 1 hour and 35 minutes, while TotalMinutes keeps all 95.
    const TimeSpan late = TimeSpan(0, 95, 30) + TimeSpan::FromMilliseconds(250);
    EXPECT_EQ(late.Hours(), 1);
    EXPECT_EQ(late.Minutes(), 35);
    EXPECT_EQ(late.Seconds(), 30);
    EXPECT_EQ(late.Milliseconds(), 250);
    EXPECT_EQ(static_cast<int>(late.TotalMinutes()), 95);

    const TimeSpan early = -late; // a start time that lies in the future
    // Rounding down would give -2 hours here; truncation gives -1, so the parts mirror those of
    // the positive span.
    EXPECT_EQ(early.Hours(), -1);
    EXPECT_EQ(early.Minutes(), -35);
    EXPECT_EQ(early.Seconds(), -30);
    EXPECT_EQ(static_cast<int>(early.TotalMinutes()), -95);

    const TimeSpan days = TimeSpan(2, 3, 4, 5, 6);
    EXPECT_EQ(days.Days(), 2);
    EXPECT_EQ(days.Hours(), 3);
    EXPECT_EQ(days.Minutes(), 4);
    EXPECT_EQ(days.Seconds(), 5);
    EXPECT_EQ(days.Milliseconds(), 6);

    // The refill countdown: the period minus what has passed.
    const TimeSpan left = TimeSpan(0, 29, 59) - TimeSpan(0, 24, 50);
    EXPECT_EQ(left.Minutes(), 5);
    EXPECT_EQ(left.Seconds(), 9);
}

TEST(TimeSpan, FromFractionalUnitsRoundsToTheMillisecond) {
    EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
    EXPECT_EQ(TimeSpan::FromHours(-0.5), -TimeSpan(0, 30, 0));
    EXPECT_EQ(TimeSpan::FromDays(1), TimeSpan(24, 0, 0));
    // 0.4 ms rounds to zero and 0.6 ms to one whole millisecond.
    EXPECT_EQ(TimeSpan::FromSeconds(0.0004), TimeSpan());
    EXPECT_EQ(TimeSpan::FromSeconds(0.0006).TotalMillisecondsExact(), 1);
    // A value far beyond the range gives a zero span instead of overflowing.
    EXPECT_EQ(TimeSpan::FromSeconds(1e300), TimeSpan());
}

} // namespace
} // namespace kast
