/*
 * Checks that the shared clock is the system's until a test installs its own, and that passing
 * null brings the system clock back.
 */
#include "platform/store/clocks.h"
#include "platform/store/fake_clock.h"
#include "platform/store/system_clock.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

TEST(Clocks, TheSystemClockServesUntilAnotherIsInstalled) {
    Clocks::Use(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clocks::Get()), nullptr);

    auto owned = std::make_unique<FakeClock>(DateTime(2024, 3, 5, 14, 7, 9, 0, DateTime::Kind::Utc));
    // Taken before the move: ownership passes to Clocks, but the object stays at its address, so
    // the test can still advance it.
    FakeClock& fake = *owned;
    Clocks::Use(std::move(owned));
    EXPECT_EQ(&Clocks::Get(), &fake);
    fake.Advance(TimeSpan(0, 0, 1));
    EXPECT_EQ(Clocks::NowUtc(), DateTime(2024, 3, 5, 14, 7, 10));
    EXPECT_EQ(Clocks::NowLocal(), DateTime(2024, 3, 5, 14, 7, 10));

    Clocks::Use(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clocks::Get()), nullptr);
}

} // namespace
} // namespace kast
