#include "platform/app/frame_pacer.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

// A scene that asks for a calm rate gets it only once nobody has touched the screen for a while;
// a touch brings the display's rate back at once, and a calm rate never beats the display's.
TEST(FramePacer, DrawsCalmlyOnlyAfterAWhileUntouched) {
    FramePacer pacer(60.0);
    const double frame = 1.0 / 60.0;
    auto run = [&](double seconds, bool touched, double calmHz) {
        for (double t = 0.0; t < seconds; t += pacer.Period()) {
            pacer.Pace(pacer.Period(), touched, calmHz);
        }
    };
    run(FramePacer::kAwakeSeconds * 0.9, false, 30.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), frame) << "too soon after the start";
    run(FramePacer::kAwakeSeconds * 0.2, false, 30.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), 1.0 / 30.0);
    pacer.Pace(pacer.Period(), true, 30.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), frame) << "a touch wakes it";
    run(FramePacer::kAwakeSeconds * 1.5, false, 0.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), frame) << "a scene that asks for nothing";
    pacer.Pace(frame, false, 120.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), frame) << "never faster than the display";
    pacer.Pace(frame, false, 30.0);
    pacer.SetRate(50.0);
    EXPECT_DOUBLE_EQ(pacer.Period(), 1.0 / 50.0);
}

} // namespace
} // namespace kast
