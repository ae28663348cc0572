/*
 * Checks a clock that moves only when told to. It can be advanced, set back or set outright, and
 * its local time is the UTC reading plus an offset, which is zero unless given.
 */
#include "platform/store/fake_clock.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using Kind = DateTime::Kind;

TEST(FakeClock, StandsStillUntilMoved) {
    FakeClock clock(DateTime(2024, 7, 9, 22, 30, 0, 0, Kind::Utc));
    EXPECT_EQ(clock.NowUtc(), DateTime(2024, 7, 9, 22, 30));
    EXPECT_EQ(clock.NowUtc().GetKind(), Kind::Utc);
    EXPECT_EQ(clock.NowLocal(), clock.NowUtc());
    EXPECT_EQ(clock.NowLocal().GetKind(), Kind::Local);

    clock.Advance(TimeSpan(0, 29, 59));
    EXPECT_EQ(clock.NowUtc(), DateTime(2024, 7, 9, 22, 59, 59));
    // 40 minutes back from 22:59:59 is 22:19:59, so time need not run forward.
    clock.Advance(-TimeSpan(0, 40, 0)); // set back
    EXPECT_EQ(clock.NowUtc(), DateTime(2024, 7, 9, 22, 19, 59));
}

TEST(FakeClock, LocalTimeIsUtcPlusTheOffset) {
    // Seven hours ahead of UTC, the local date turns before the UTC one.
    FakeClock clock(DateTime(2024, 7, 9, 16, 59, 0, 0, Kind::Utc), TimeSpan(7, 0, 0));
    EXPECT_EQ(clock.NowLocal(), DateTime(2024, 7, 9, 23, 59));
    clock.Advance(TimeSpan(0, 2, 0));
    // Local time is now 00:01 on the 10th, while UTC is 17:01 on the 9th.
    EXPECT_EQ(clock.NowLocal().Format("d_M"), "10_7");
    EXPECT_EQ(clock.NowUtc().Format("d_M"), "9_7");

    // A local setting is read through the offset.
    clock.Set(DateTime(2024, 7, 10, 0, 30, 0, 0, Kind::Local));
    EXPECT_EQ(clock.NowUtc(), DateTime(2024, 7, 9, 17, 30));
    EXPECT_EQ(clock.NowUtc().GetKind(), Kind::Utc);

    // A new offset leaves the UTC instant alone and shifts just the local reading: 17:30 less five
    // hours is 12:30.
    clock.SetLocalOffset(-TimeSpan(5, 0, 0));
    EXPECT_EQ(clock.NowUtc(), DateTime(2024, 7, 9, 17, 30));
    EXPECT_EQ(clock.NowLocal(), DateTime(2024, 7, 9, 12, 30));
}

} // namespace
} // namespace kast
