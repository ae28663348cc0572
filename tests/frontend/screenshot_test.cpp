/*
 * Pins the capture file name: seconds with two decimals, so 12.345 gives shot_12.35.png.
 */
#include <gtest/gtest.h>

#include "frontend/screenshot.h"

namespace kast {
namespace {

TEST(Screenshot, NamesCapturesByTheTimeSinceStart) {
    EXPECT_EQ(screenshot::FileName(0.0), "shot_0.00.png");
    EXPECT_EQ(screenshot::FileName(12.345), "shot_12.35.png");
}

} // namespace
} // namespace kast
