/*
 * Checks Image by drawing to an off-screen surface and reading the pixels back. The fill tests
 * compare the red area of a partly filled image with that of the full one, and look at which half
 * it occupies. The later tests cover alpha inherited from a parent and the reuse of a finished
 * drawing, for which a component of their own counts its Draw calls. The 360 by 640 surface shows
 * the canvas at half scale, with the canvas centre at pixel (180, 320).
 */
#include "platform/render/draw_hash.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "ui_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kast {
namespace {

// Counts red pixels and where they lie.
struct Ink {
    int count = 0;
    // The bounds start crossed, so the first red pixel sets all four. If no pixel is red they stay
    // that way, with the maximum below the minimum.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink RedInk(const PixelBuffer& pixels) {
    Ink ink;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            Rgba8 p = pixels.At(x, y);
            // The limits let in edge pixels that are blended with the black background, as long as
            // they are more than half red.
            if (p.r > 128 && p.g < 64 && p.b < 64) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

struct FillCase {
    const char* name;
    Image::Shape shape;
    Image::FillMethod method;
    int origin;
    float amount;
    float share; // of the full picture's pixels
    // Which half holds the ink, in pixels of the 200x200 picture at (80..280, 220..420): 0 any.
    int side; // 1 left, 2 right, 3 top, 4 bottom
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, ShowsItsShareOfThePicture) {
    const FillCase& c = GetParam();
    auto renderer = CreateRenderer(RendererKind::Surface, 360, 640, "");
    ASSERT_NE(renderer, nullptr);
    test::UIWorld ui(360, 640); // half a pixel per canvas unit
    auto* image = ui.AddWidget("Bar", {0, 0}, {400, 400}).AddComponent<Image>();
    image->color = Color::Hex(0xFF0000);
    image->shape = c.shape;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;

    // Clears to black, renders the whole scene and measures the red, so that successive calls
    // differ only by what was changed on the image in between.
    auto draw = [&] {
        renderer->BeginFrame(Color::Hex(0x000000));
        ui.world.Render(*renderer);
        return RedInk(renderer->ReadPixels());
    };
    image->fillAmount = 1.0f;
    Ink full = draw();
    // Makes sure the full picture was really drawn before its pixel count is used as the divisor
    // below.
    ASSERT_GT(full.count, 1000);
    image->fillAmount = c.amount;
    Ink part = draw();
    // Measuring against the shape's own full area lets one expected share serve rectangles,
    // rounded rectangles and circles alike.
    EXPECT_NEAR(static_cast<float>(part.count) / static_cast<float>(full.count), c.share, 0.02f);
    // The picture's centre is at (180, 320); each limit allows one pixel beyond it for the edge of
    // the fill.
    switch (c.side) {
    case 1:
        EXPECT_LE(part.maxX, 181);
        break;
    case 2:
        EXPECT_GE(part.minX, 179);
        break;
    case 3:
        EXPECT_LE(part.maxY, 321);
        break;
    case 4:
        EXPECT_GE(part.minY, 319);
        break;
    default:
        break;
    }
}

using S = Image::Shape;
using M = Image::FillMethod;
// Amounts outside 0 to 1 are clamped: 3.0 shows the full picture and -1.0 none of it. The radial
// fill turns clockwise, so half a turn starting from the bottom covers the left half.
INSTANTIATE_TEST_SUITE_P(
    Image, ImageFill,
    ::testing::Values(FillCase{"halfFromLeft", S::Rect, M::Horizontal, 0, 0.5f, 0.5f, 1},
                      FillCase{"halfFromRight", S::Rect, M::Horizontal, 1, 0.5f, 0.5f, 2},
                      FillCase{"halfFromBottom", S::Rect, M::Vertical, 0, 0.5f, 0.5f, 4},
                      FillCase{"halfFromTop", S::RoundedRect, M::Vertical, 1, 0.5f, 0.5f, 3},
                      FillCase{"radialHalfFromBottom", S::Rect, M::Radial360, 0, 0.5f, 0.5f, 1},
                      FillCase{"radialQuarterCircle", S::Circle, M::Radial360, 2, 0.25f, 0.25f, 0},
                      FillCase{"radialThreeQuarters", S::Circle, M::Radial360, 0, 0.75f, 0.75f, 0},
                      FillCase{"clampedAbove", S::Rect, M::Horizontal, 0, 3.0f, 1.0f, 0},
                      FillCase{"nothing", S::Rect, M::Horizontal, 0, -1.0f, 0.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Image, GroupAlphaFadesTheSubtree) {
    auto renderer = CreateRenderer(RendererKind::Surface, 360, 640, "");
    ASSERT_NE(renderer, nullptr);
    test::UIWorld ui(360, 640);
    SceneObject& panel = ui.AddWidget("Panel", {0, 0}, {400, 400});
    SceneObject& dot = ui.AddWidget("Dot", {0, 0}, {100, 100}, &panel);
    dot.AddComponent<Image>()->color = Color::Hex(0xFF0000);
    // The alpha is set on the parent, while the image sits on its child. Half of 255 over black
    // gives about 128.
    panel.GetComponent<Widget>()->alpha = 0.5f;
    renderer->BeginFrame(Color::Hex(0x000000));
    ui.world.Render(*renderer);
    Rgba8 p = renderer->ReadPixels().At(180, 320);
    EXPECT_NEAR(p.r, 128, 3);
}

// A square that says what it draws from and counts how often it is shaped.
class CountedSquare : public UIComponent {
public:
    Color color = Color::Hex(0xFF0000);
    int shaped = 0;
    void Draw(const UIDrawContext& ctx) override {
        ++shaped;
        // Canvas y runs up and pixel y runs down, so the two corners swap vertically. Taking the
        // minimum and the absolute difference gives FillRect a top left corner and a positive
        // size.
        const Vec2 a = ctx.ToPixels({-50, -50});
        const Vec2 b = ctx.ToPixels({50, 50});
        ctx.renderer->FillRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y),
                               ctx.Apply(color));
    }
    bool DrawKey(DrawHash& key) const override {
        // The key must contain whatever of its own the component draws from; without the colour, a
        // change of colour would leave the old picture on screen. Place, size and alpha are not
        // added here, yet the test below expects changes to them to be noticed too.
        key.Colour(color);
        return true;
    }
};

TEST(Image, AStillDrawingIsKeptUntilWhatItDrawsFromChanges) {
    auto renderer = CreateRenderer(RendererKind::Surface, 360, 640, "");
    ASSERT_NE(renderer, nullptr);
    test::UIWorld ui(360, 640);
    SceneObject& panel = ui.AddWidget("Panel", {0, 0}, {400, 400});
    SceneObject& dot = ui.AddWidget("Dot", {0, 0}, {100, 100}, &panel);
    auto* square = dot.AddComponent<CountedSquare>();
    auto frame = [&] {
        renderer->BeginFrame(Color::Hex(0x000000));
        ui.world.Render(*renderer);
        renderer->EndFrame();
        return renderer->ReadPixels();
    };
    frame();
    frame();
    EXPECT_EQ(frame().At(180, 320), Rgba8::From(Color::Hex(0xFF0000)));
    // Three frames were rendered but Draw ran once: the later frames reused the first drawing and
    // still showed the right colour.
    EXPECT_EQ(square->shaped, 1);

    // Its own colour, its place, its size and the subtree's alpha each shape it anew.
    square->color = Color::Hex(0x00FF00);
    EXPECT_EQ(frame().At(180, 320), Rgba8::From(Color::Hex(0x00FF00)));
    EXPECT_EQ(square->shaped, 2);
    // 100 canvas units are 50 pixels, so the centre moves from x = 180 to 230. The square reaches
    // 25 pixels to each side, which leaves pixel 180 black again.
    dot.transform.SetLocalPosition({100, 0});
    PixelBuffer moved = frame();
    EXPECT_EQ(moved.At(230, 320), Rgba8::From(Color::Hex(0x00FF00)));
    EXPECT_EQ(moved.At(180, 320), Rgba8::From(Color::Hex(0x000000)));
    EXPECT_EQ(square->shaped, 3);
    // CountedSquare draws the same square whatever the widget's size, so a new size counts as a
    // change even if the picture stays the same.
    dot.GetComponent<Widget>()->size = {120, 100};
    frame();
    EXPECT_EQ(square->shaped, 4);
    panel.GetComponent<Widget>()->alpha = 0.5f;
    EXPECT_NEAR(frame().At(230, 320).g, 128, 3);
    EXPECT_EQ(square->shaped, 5);
    // Another frame without a change shows that the faded drawing is kept as well, not shaped anew
    // while alpha is below 1.
    frame();
    EXPECT_EQ(square->shaped, 5);

    // Hidden for a frame, its drawing is let go; shown again, it is shaped again.
    dot.SetActive(false);
    frame();
    dot.SetActive(true);
    frame();
    // Two frames add just one call: none while hidden and one on return, although nothing the
    // square draws from has changed.
    EXPECT_EQ(square->shaped, 6);
}

} // namespace
} // namespace kast
