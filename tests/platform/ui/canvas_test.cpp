/*
 * Checks how the 720 by 1280 canvas is fitted to screens of other shapes, and how widgets are
 * placed on it. The same mapping is tested as plain arithmetic, through rendered pixels and
 * through pointer hits, since drawing and input must agree. Canvas y runs up from the centre,
 * while renderer pixels run down from the top left corner.
 */
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

struct ScreenCase {
    const char* name;
    float width, height;
    float scale;
    Vec2 topLeft;     // renderer pixels of canvas corner (-360, 640)
    Vec2 bottomRight; // renderer pixels of canvas corner (360, -640)
};

class CanvasFit : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasFit, CornersLandOnTheLetterboxedArea) {
    const ScreenCase& c = GetParam();
    World world;
    auto* canvas = world.CreateObject("Canvas").AddComponent<Canvas>();
    // The scale is the smaller of width / 720 and height / 1280, so the whole canvas fits: 800 by
    // 640 gives 1.11 and 0.5, hence 0.5.
    EXPECT_FLOAT_EQ(canvas->ScaleFor(c.width, c.height), c.scale);
    Vec2 tl = canvas->CanvasToPixels({-360, 640}, c.width, c.height);
    Vec2 br = canvas->CanvasToPixels({360, -640}, c.width, c.height);
    EXPECT_NEAR(tl.x, c.topLeft.x, 1e-3f);
    EXPECT_NEAR(tl.y, c.topLeft.y, 1e-3f);
    EXPECT_NEAR(br.x, c.bottomRight.x, 1e-3f);
    EXPECT_NEAR(br.y, c.bottomRight.y, 1e-3f);
    // Input's screen pixels run bottom-up: the same corner read back from a pointer position.
    Vec2 back = canvas->ScreenToCanvas({tl.x, c.height - tl.y}, c.width, c.height);
    EXPECT_NEAR(back.x, -360.0f, 1e-3f);
    EXPECT_NEAR(back.y, 640.0f, 1e-3f);
}

// The space left over is split evenly between both sides. For smallWide the canvas is 720 * 0.5 =
// 360 pixels wide, and (800 - 360) / 2 = 220 puts it between x = 220 and 580.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasFit,
                         ::testing::Values(ScreenCase{"reference", 720, 1280, 1.0f, {0, 0}, {720, 1280}},
                                           ScreenCase{"phone1080", 1080, 1920, 1.5f, {0, 0}, {1080, 1920}},
                                           ScreenCase{"wide", 1440, 1280, 1.0f, {360, 0}, {1080, 1280}},
                                           ScreenCase{"tall", 720, 1600, 1.0f, {0, 160}, {720, 1440}},
                                           ScreenCase{"smallWide", 800, 640, 0.5f, {220, 0}, {580, 640}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, AWideScreenDrawsOnlyTheCentralColumn) {
    auto renderer = CreateRenderer(RendererKind::Surface, 400, 320, "");
    ASSERT_NE(renderer, nullptr);
    test::UIWorld ui(400, 320);
    ui.AddWidget("Full", {0, 0}, {720, 1280}).AddComponent<Image>()->color = Color::Hex(0xFF0000);
    renderer->BeginFrame(Color::Hex(0x000000));
    ui.world.Render(*renderer);
    PixelBuffer pixels = renderer->ReadPixels();
    // Scale 0.25: a 180-pixel column from x = 110.
    EXPECT_EQ(pixels.At(109, 160).r, 0);
    // The column ends at 110 + 180 = 290. The samples lie just to either side of its edges, which
    // allows for a blended border pixel.
    EXPECT_EQ(pixels.At(111, 160).r, 255);
    EXPECT_EQ(pixels.At(288, 160).r, 255);
    EXPECT_EQ(pixels.At(291, 160).r, 0);
    // At scale 0.25 the canvas is 320 pixels high, so red must reach both the top and the bottom
    // of the screen.
    EXPECT_EQ(pixels.At(200, 1).r, 255);
    EXPECT_EQ(pixels.At(200, 318).r, 255);

    // The pointer maps the same way: the press lands on the image it is drawn over.
    EXPECT_NE(ui.ui().HitTest({200, 160}), nullptr);
    // x = 100 lies in the empty bar left of the column, where nothing can be hit.
    EXPECT_EQ(ui.ui().HitTest({100, 160}), nullptr);
}

TEST(Widget, RectFollowsPivotParentScaleAndRotation) {
    test::UIWorld ui;
    SceneObject& panel = ui.AddWidget("Panel", {100, 50}, {400, 200});
    panel.transform.SetLocalScale({0.5f, 0.5f});
    SceneObject& corner = ui.AddWidget("Corner", {200, 100}, {40, 20}, &panel);
    corner.GetComponent<Widget>()->pivot = {1, 1}; // top right corner sits on the panel's corner
    // The corner's offset (200, 100) is halved by the panel's scale and added to the panel's
    // position (100, 50), giving (200, 100). Its size shrinks to 20 by 10, so the rectangle
    // extends down and left to (180, 90).
    Bounds r = corner.GetComponent<Widget>()->RectInCanvas();
    EXPECT_NEAR(r.max.x, 200.0f, 1e-3f);
    EXPECT_NEAR(r.max.y, 100.0f, 1e-3f);
    EXPECT_NEAR(r.min.x, 180.0f, 1e-3f);
    EXPECT_NEAR(r.min.y, 90.0f, 1e-3f);

    panel.transform.SetLocalRotation(90.0f);
    Widget* w = panel.GetComponent<Widget>();
    // The scaled panel reaches 100 units sideways and 50 up; a quarter turn swaps these. A point
    // 90 above the centre is now inside, and one 90 to the right is outside.
    EXPECT_TRUE(w->Contains({100, 50 + 90})); // the long side now runs up
    EXPECT_FALSE(w->Contains({100 + 90, 50}));
}

} // namespace
} // namespace kast
