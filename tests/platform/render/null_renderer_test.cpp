/*
 * Pins down what tests drawing into NullRenderer may rely on: calls are counted by kind,
 * BeginFrame resets the state of the frame, reading back gives the clear colour at the current
 * size, and text has a size without a font. Each test makes its own renderer, so no count or state
 * passes between them.
 */
#include "platform/render/null_renderer.h"

#include <gtest/gtest.h>
#include <vector>

namespace kast {
namespace {

TEST(NullRenderer, CountsEachKindOfCall) {
    NullRenderer renderer(360, 640);
    const std::vector<Vec2> points = {{0, 0}, {10, 0}, {0, 10}};
    const ColorVertex vertices[] = {{{0, 0}, {}}, {{1, 0}, {}}, {{0, 1}, {}}};
    Color c;

    renderer.BeginFrame(c);
    renderer.FillPolygon(points, c);
    renderer.FillPolygon(points, c);
    renderer.FillCircle({5, 5}, 3, c);
    renderer.FillSoftCircle({5, 5}, 3, c, c);
    renderer.FillRect(0, 0, 1, 1, c);
    renderer.FillRoundedRect(0, 0, 10, 10, 2, c);
    renderer.LineStrip(points, 2, c);
    renderer.LineStrip(points, 2, c, true);
    renderer.LineStrip(points, 2, c);
    // The index list is empty, yet the call must still count: the counters follow calls, not
    // triangles.
    renderer.FillTriangles(vertices, {});
    renderer.DrawText("hello", 0, 0, 20, c);
    renderer.MeasureText("hello", 20);
    renderer.SetClip({0, 0, 5, 5});
    renderer.SetBlendMode(BlendMode::Additive);
    renderer.EndFrame();

    const std::pair<NullRenderer::Call, int> expected[] = {
        {NullRenderer::Call::BeginFrame, 1},      {NullRenderer::Call::EndFrame, 1},
        {NullRenderer::Call::FillPolygon, 2},     {NullRenderer::Call::FillCircle, 1},
        {NullRenderer::Call::FillSoftCircle, 1},  {NullRenderer::Call::FillRect, 1},
        {NullRenderer::Call::FillRoundedRect, 1}, {NullRenderer::Call::LineStrip, 3},
        {NullRenderer::Call::FillTriangles, 1},   {NullRenderer::Call::DrawText, 1},
        {NullRenderer::Call::MeasureText, 1},     {NullRenderer::Call::SetClip, 1},
        {NullRenderer::Call::SetBlendMode, 1},    {NullRenderer::Call::ReadPixels, 0},
    };
    for (auto [call, count] : expected) {
        EXPECT_EQ(renderer.Count(call), count) << static_cast<int>(call);
    }
    // Drawing calls only: 2 polygons, 1 circle, 1 soft circle, 1 rectangle, 1 rounded rectangle, 3
    // strips, 1 triangle list and 1 text make 11. Measuring, clip, blend mode and the frame's
    // begin and end stay out of the sum.
    EXPECT_EQ(renderer.DrawCount(), 11);

    renderer.ResetCounts();
    EXPECT_EQ(renderer.DrawCount(), 0);
    EXPECT_EQ(renderer.Count(NullRenderer::Call::BeginFrame), 0);
}

TEST(NullRenderer, FrameStartsCleanAndKeepsTheFramesTexts) {
    NullRenderer renderer;
    EXPECT_EQ(renderer.Width(), 720);
    EXPECT_EQ(renderer.Height(), 1280);
    renderer.BeginFrame({});
    renderer.DrawText("Level 3", 0, 0, 20, {});
    renderer.DrawText("100", 0, 0, 20, {});
    renderer.SetClip({1, 2, 3, 4});
    renderer.SetBlendMode(BlendMode::Additive);
    EXPECT_EQ(renderer.FrameTexts(), (std::vector<std::string>{"Level 3", "100"}));
    EXPECT_EQ(renderer.Clip(), (ScreenRect{1, 2, 3, 4}));

    // The second frame must drop the texts, clip and blend mode left by the first.
    renderer.BeginFrame({});
    EXPECT_TRUE(renderer.FrameTexts().empty());
    EXPECT_FALSE(renderer.Clip().has_value());
    EXPECT_EQ(renderer.GetBlendMode(), BlendMode::Normal);
}

TEST(NullRenderer, ReadsBackTheClearColourAtItsSize) {
    NullRenderer renderer(4, 3);
    renderer.BeginFrame(Color::Hex(0x336699));
    // White over the whole 4 x 3 surface must leave no trace: the last pixel below still reads as
    // the clear colour.
    renderer.FillRect(0, 0, 4, 3, Color::Hex(0xFFFFFF));
    PixelBuffer pixels = renderer.ReadPixels();
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 3);
    EXPECT_EQ(pixels.At(3, 2), (Rgba8{0x33, 0x66, 0x99, 0xFF}));

    renderer.Resize(8, 2);
    EXPECT_EQ(renderer.Width(), 8);
    // No frame is begun after Resize, so the buffer must follow the new size at once: 8 * 2 pixels
    // of 4 bytes are 64.
    EXPECT_EQ(renderer.ReadPixels().rgba.size(), 8u * 2u * 4u);
}

TEST(NullRenderer, MeasuresTextWithoutAFont) {
    NullRenderer renderer;
    TextSize short_ = renderer.MeasureText("ab", 20);
    TextSize long_ = renderer.MeasureText("abcd", 20);
    EXPECT_GT(short_.width, 0.0f);
    EXPECT_FLOAT_EQ(long_.width, short_.width * 2);
    EXPECT_GT(renderer.MeasureText("ab\ncd", 20).height, short_.height * 1.5f);
}

} // namespace
} // namespace kast
