#include "platform/render/frame_damage.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

constexpr int T = FrameDamage::kTile;

TEST(FrameDamage, MarkedTilesComeBackAsFewRectanglesInsideTheFrame) {
    FrameDamage d;
    d.Reset(T * 4 + 10, T * 3); // a last column of tiles only 10 pixels wide
    EXPECT_TRUE(d.Empty());
    EXPECT_TRUE(d.Rects().empty());
    d.Mark({-50, -50, -1, -1}); // outside
    EXPECT_TRUE(d.Empty());

    d.Mark({5, 5, 6, 6});                      // one tile at the top left
    d.Mark({T * 4 + 2, T, T * 4 + 3, T * 3}); // the narrow column, two rows down
    d.Mark({T, T + 1, T * 2 + 1, T + 2});     // two tiles in the middle row
    const std::vector<PixelRect> rects = d.Rects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (PixelRect{0, 0, T, T}));
    EXPECT_EQ(rects[1], (PixelRect{T, T, T * 3, T * 2}));
    EXPECT_EQ(rects[2], (PixelRect{T * 4, T, T * 4 + 10, T * 3})) << "joined down, cut to the frame";

    d.MarkAll();
    ASSERT_EQ(d.Rects().size(), 1u);
    EXPECT_EQ(d.Rects()[0], (PixelRect{0, 0, T * 4 + 10, T * 3}));
}

} // namespace
} // namespace kast
