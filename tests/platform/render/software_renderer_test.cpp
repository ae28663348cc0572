/*
 * Checks SoftwareRenderer by drawing shapes and text at fixed pixel positions, reading the frame
 * back and comparing colours. The SurfaceRenderer fixture makes a 200 by 200 renderer with a frame
 * already begun; the test body draws, and Finish ends the frame and returns its pixels. FindInk
 * reduces a picture to the box around its drawn pixels, for tests where single probes are not
 * enough. Coordinates are in pixels with y running down, so a smaller y is higher up. The last two
 * tests do without the fixture because they need renderers of other sizes.
 */
#include "platform/core/log.h"
#include "platform/render/software_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kast {

namespace {

const Color kClear = Color::Hex(0x102030);
const Color kRed = Color::Hex(0xFF0000);
const Color kGreen = Color::Hex(0x00FF00);
const Color kBlue = Color::Hex(0x0000FF);

// Compares channel by channel, alpha included, so one channel too far off is enough to fail. The
// channels are widened to int before the subtraction, so a negative difference does not wrap
// round.
bool Near(Rgba8 a, Rgba8 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// Bounding box of every pixel that differs from the clear colour.
struct Ink {
    // The start values are chosen so that the first pixel found replaces all four limits. With no
    // ink the count is 0, the minima stay huge and the maxima stay -1, so the limits mean
    // something only when count is above 0.
    int count = 0;
    int minX = 1 << 30;
    int minY = 1 << 30;
    int maxX = -1;
    int maxY = -1;
};

Ink FindInk(const PixelBuffer& pixels, Color clear) {
    Ink ink;
    Rgba8 background = Rgba8::From(clear);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // The tolerance of 8 leaves out pixels that a soft edge has barely tinted, so the box
            // holds visible ink only.
            if (!Near(pixels.At(x, y), background, 8)) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxX = std::max(ink.maxX, x);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

// Filled by CaptureLog, which is a plain function and has no object to store lines in. A test
// clears it before use, as it lives on between tests.
std::vector<std::string> g_logged;
void CaptureLog(log::Level level, std::string_view text) {
    if (level != log::Level::Info) {
        // The text is copied into a string, since a view may not outlive the call.
        g_logged.emplace_back(text);
    }
}

class SurfaceRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = SoftwareRenderer::Create(200, 200);
        // A fatal failure here keeps the test body from running, so no test goes on with a null
        // renderer.
        ASSERT_NE(renderer, nullptr);
        renderer->BeginFrame(kClear);
    }
    // Ends the frame and reads it back.
    PixelBuffer Finish() {
        renderer->EndFrame();
        return renderer->ReadPixels();
    }
    Rgba8 clear = Rgba8::From(kClear);
    std::unique_ptr<SoftwareRenderer> renderer;
};

TEST_F(SurfaceRenderer, HasItsSizeAndClearsToTheColour) {
    EXPECT_EQ(renderer->Width(), 200);
    EXPECT_EQ(renderer->Height(), 200);
    PixelBuffer pixels = Finish();
    ASSERT_EQ(pixels.width, 200);
    ASSERT_EQ(pixels.height, 200);
    EXPECT_EQ(FindInk(pixels, kClear).count, 0);
    EXPECT_EQ(pixels.At(0, 0), clear);
    EXPECT_EQ(pixels.At(199, 199), clear);
}

TEST_F(SurfaceRenderer, FilledCircleCoversItsDiscOnly) {
    renderer->FillCircle({100, 100}, 40, kRed);
    PixelBuffer pixels = Finish();
    EXPECT_EQ(pixels.At(100, 100), Rgba8::From(kRed));
    // 37 is 3 pixels within the radius of 40 and 43 is 3 pixels beyond it, which leaves the
    // blended rim out of these exact comparisons.
    EXPECT_EQ(pixels.At(100 + 37, 100), Rgba8::From(kRed));
    EXPECT_EQ(pixels.At(100, 100 - 37), Rgba8::From(kRed));
    EXPECT_EQ(pixels.At(100 + 30, 100 + 30), clear); // outside: 42 px from the centre
    EXPECT_EQ(pixels.At(100 + 43, 100), clear);
    EXPECT_EQ(pixels.At(5, 5), clear);
}

TEST_F(SurfaceRenderer, ConcavePolygonLeavesItsNotchEmpty) {
    // An L: a tall bar on the left and a foot along the bottom.
    const std::vector<Vec2> l = {{20, 20}, {60, 20}, {60, 140}, {180, 140}, {180, 180}, {20, 180}};
    renderer->FillPolygon(l, kGreen);
    PixelBuffer pixels = Finish();
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{40, 30}, {40, 100}, {40, 170}, {100, 160}, {175, 175}}) {
        EXPECT_EQ(pixels.At(x, y), Rgba8::From(kGreen)) << x << "," << y;
    }
    // The first three points lie in the notch, the last two outside the whole outline. Simply
    // fanning triangles out from the first corner would include (20, 20), (60, 140), (180, 140),
    // which at y 130 spans about x 57..167 and would paint (65, 130).
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{100, 60}, {170, 30}, {65, 130}, {10, 100}, {100, 190}}) {
        EXPECT_EQ(pixels.At(x, y), clear) << x << "," << y;
    }
}

TEST_F(SurfaceRenderer, WideLineCoversItsPath) {
    const std::vector<Vec2> path = {{20, 20}, {180, 100}, {40, 180}};
    renderer->LineStrip(path, 10, kBlue);
    PixelBuffer pixels = Finish();
    for (size_t s = 0; s + 1 < path.size(); ++s) {
        // Swapping the parts of the direction and negating one gives the perpendicular: (160, 80)
        // becomes (-80, 160), or about (-0.45, 0.89) at length 1.
        Vec2 normal = Vec2{-(path[s + 1] - path[s]).y, (path[s + 1] - path[s]).x}.Normalized();
        // Sampled clear of the square-cut ends, where a point half a pixel out is off the line.
        for (float t = 0.05f; t <= 0.96f; t += 0.05f) {
            Vec2 p = Vec2::Lerp(path[s], path[s + 1], t);
            // The line is 10 wide and reaches 5 to each side, so 3.5 stays 1.5 pixels short of the
            // blended edge.
            for (float side : {-3.5f, 0.0f, 3.5f}) {
                Vec2 q = p + normal * side;
                EXPECT_EQ(pixels.At(static_cast<int>(q.x), static_cast<int>(q.y)), Rgba8::From(kBlue))
                    << q.x << "," << q.y;
            }
        }
    }
    // This point lies in the mouth of the bend, where at x 100 the two segments pass at about y 60
    // and y 146. It would be painted if the path were filled as a shape.
    EXPECT_EQ(pixels.At(100, 100), clear);
    EXPECT_EQ(pixels.At(100, 40), clear);
}

TEST_F(SurfaceRenderer, TranslucentLineIsEvenWhereSegmentsMeet) {
    const std::vector<Vec2> path = {{30, 40}, {160, 40}, {160, 170}};
    renderer->LineStrip(path, 20, kRed.WithAlpha(0.5f));
    PixelBuffer pixels = Finish();
    Rgba8 middle = pixels.At(95, 40);
    EXPECT_NE(middle, clear);
    // Just inside the bend both segments would cover the pixel if their quads overlapped.
    EXPECT_TRUE(Near(pixels.At(153, 47), middle)) << testing::PrintToString(pixels.At(153, 47));
    // The outer corner is rounded: the join covers it along the arc, not at the square corner.
    EXPECT_TRUE(Near(pixels.At(166, 34), middle));
    EXPECT_EQ(pixels.At(169, 31), clear);
}

TEST_F(SurfaceRenderer, RoundedRectHasRoundCorners) {
    renderer->FillRoundedRect(20, 20, 160, 100, 30, kGreen);
    PixelBuffer pixels = Finish();
    // The corner's arc is centred on (50, 50) with radius 30. (22, 22) is about 40 away and so
    // outside, while (35, 35) is about 21 away and filled. The probes at (100, 22) and (22, 70)
    // are on the straight sides, where the fill comes right up to the edge.
    EXPECT_EQ(pixels.At(22, 22), clear);
    EXPECT_EQ(pixels.At(177, 117), clear);
    EXPECT_EQ(pixels.At(100, 22), Rgba8::From(kGreen));
    EXPECT_EQ(pixels.At(22, 70), Rgba8::From(kGreen));
    EXPECT_EQ(pixels.At(35, 35), Rgba8::From(kGreen));
}

TEST_F(SurfaceRenderer, SoftCircleFadesFromCentreToRim) {
    // Starts the frame again on black, so that the red channel alone shows how strong the white
    // circle is.
    renderer->BeginFrame(Color::Hex(0x000000));
    renderer->FillSoftCircle({100, 100}, 50, Color::Hex(0xFFFFFF), Color::Hex(0xFFFFFF, 0.0f));
    PixelBuffer pixels = Finish();
    int centre = pixels.At(100, 100).r;
    int half = pixels.At(125, 100).r;
    int rim = pixels.At(147, 100).r;
    EXPECT_GE(centre, 245);
    EXPECT_GT(centre, half);
    EXPECT_GT(half, rim);
    // Half way out, at 25 of 50 pixels, an even fade leaves half of 255, about 128. At 47 pixels
    // it leaves 3/50 of 255, about 15, which is under the limit of 20 for the rim.
    EXPECT_NEAR(half, 128, 20);
    EXPECT_LE(rim, 20);
    EXPECT_EQ(pixels.At(160, 100).r, 0);
}

TEST_F(SurfaceRenderer, TrianglesBlendTheirVertexColours) {
    // Red on the left and blue on the right, so the colour changes only with x. At x 10 about 5%
    // of the way is done, which leaves red near 242 and blue near 13.
    const ColorVertex quad[] = {{{0, 0}, kRed}, {{200, 0}, kBlue}, {{200, 200}, kBlue}, {{0, 200}, kRed}};
    // Two triangles share the diagonal from vertex 0 to vertex 2, and the middle probe sits on it,
    // where a gap or a double blend would show.
    const int indices[] = {0, 1, 2, 0, 2, 3};
    renderer->FillTriangles(quad, indices);
    PixelBuffer pixels = Finish();
    Rgba8 left = pixels.At(10, 100);
    Rgba8 mid = pixels.At(100, 100);
    Rgba8 right = pixels.At(190, 100);
    EXPECT_GT(left.r, 220);
    EXPECT_LT(left.b, 35);
    EXPECT_GT(right.b, 220);
    EXPECT_LT(right.r, 35);
    EXPECT_NEAR(mid.r, 128, 12);
    EXPECT_NEAR(mid.b, 128, 12);

    // Without indices the vertices go three at a time; a dangling pair is ignored.
    renderer->BeginFrame(kClear);
    const ColorVertex loose[] = {
        {{0, 0}, kGreen}, {{100, 0}, kGreen}, {{0, 100}, kGreen}, {{150, 150}, kRed}, {{199, 199}, kRed}};
    renderer->FillTriangles(loose, {});
    pixels = Finish();
    EXPECT_EQ(pixels.At(20, 20), Rgba8::From(kGreen));
    // The triangle ends at x 100, so ink further right could only come from the two spare
    // vertices.
    EXPECT_LT(FindInk(pixels, kClear).maxX, 100);
    EXPECT_EQ(pixels.At(175, 175), clear);

    // An index past the vertices is refused, in either blend mode, without touching memory.
    const int broken[] = {0, 1, 7};
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Additive}) {
        renderer->BeginFrame(kClear);
        // The mode has to be set after BeginFrame, which puts it back to Normal.
        renderer->SetBlendMode(mode);
        renderer->FillTriangles(quad, broken);
        EXPECT_EQ(FindInk(Finish(), kClear).count, 0);
    }
}

TEST_F(SurfaceRenderer, AdditiveBlendAddsLight) {
    // Both halves start out red. On the left green is added to give yellow, and blue on top of
    // that gives white. On the right half-strength green is blended the normal way, which mixes to
    // about (128, 128, 0) instead of adding up.
    renderer->FillRect(0, 0, 100, 200, kRed);
    renderer->FillRect(100, 0, 100, 200, kRed);
    renderer->SetBlendMode(BlendMode::Additive);
    EXPECT_EQ(renderer->GetBlendMode(), BlendMode::Additive);
    renderer->FillRect(0, 0, 100, 200, kGreen);
    renderer->FillCircle({50, 150}, 20, kBlue);
    renderer->SetBlendMode(BlendMode::Normal);
    renderer->FillRect(100, 0, 100, 200, kGreen.WithAlpha(0.5f));
    PixelBuffer pixels = Finish();
    EXPECT_EQ(pixels.At(50, 50), Rgba8::From(Color::Hex(0xFFFF00)));
    EXPECT_EQ(pixels.At(50, 150), Rgba8::From(Color::Hex(0xFFFFFF)));
    EXPECT_TRUE(Near(pixels.At(150, 50), Rgba8{128, 128, 0, 255}));

    renderer->BeginFrame(kClear);
    EXPECT_EQ(renderer->GetBlendMode(), BlendMode::Normal);
}

TEST_F(SurfaceRenderer, ClipKeepsDrawingInside) {
    renderer->SetClip({50, 50, 100, 100});
    ASSERT_TRUE(renderer->Clip().has_value());
    renderer->FillRect(0, 0, 200, 200, kRed);
    // Unclipped, this text would leave ink above y 50 and left of x 50, so the limits below also
    // prove that text obeys the clip.
    renderer->DrawText("clipped", 0, 0, 40, kRed);
    PixelBuffer pixels = Finish();
    Ink ink = FindInk(pixels, kClear);
    EXPECT_EQ(ink.minX, 50);
    EXPECT_EQ(ink.minY, 50);
    // The clip is given as position and size: 50 + 100 = 150 is the first column outside, so 149
    // is the last one drawn.
    EXPECT_EQ(ink.maxX, 149);
    EXPECT_EQ(ink.maxY, 149);

    // An empty clip lets nothing through, and the next frame starts unclipped.
    renderer->BeginFrame(kClear);
    // A clip of zero width is still a clip. Taking it for no clip at all would let the whole
    // rectangle through.
    renderer->SetClip({10, 10, 0, 50});
    renderer->FillRect(0, 0, 200, 200, kRed);
    EXPECT_EQ(FindInk(Finish(), kClear).count, 0);
    renderer->BeginFrame(kClear);
    EXPECT_FALSE(renderer->Clip().has_value());
    renderer->FillRect(0, 0, 200, 200, kRed);
    EXPECT_EQ(FindInk(Finish(), kClear).count, 200 * 200);
}

TEST_F(SurfaceRenderer, TextInksInsideItsMeasuredBoxAtTheAnchor) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    // Each case pairs one horizontal with one vertical alignment, so three cases cover all six
    // values used here.
    const Case cases[] = {
        {HAlign::Left, VAlign::Top}, {HAlign::Center, VAlign::Middle}, {HAlign::Right, VAlign::Bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.h));
        renderer->BeginFrame(kClear);
        renderer->DrawText("Kast 42", 100, 100, 24, kRed, c.h, c.v);
        PixelBuffer pixels = Finish();
        TextSize size = renderer->MeasureText("Kast 42", 24);
        Ink ink = FindInk(pixels, kClear);
        // Checked before the limits, because with no ink at all the four edge checks below would
        // pass on the start values of Ink.
        ASSERT_GT(ink.count, 50);
        // The anchor (100, 100) is the left end, the middle or the right end of the measured box.
        // A box 90 wide would start at 100, 55 or 10.
        float left = c.h == HAlign::Left
                         ? 100.0f
                         : (c.h == HAlign::Center ? 100.0f - size.width / 2 : 100.0f - size.width);
        float top = c.v == VAlign::Top
                        ? 100.0f
                        : (c.v == VAlign::Middle ? 100.0f - size.height / 2 : 100.0f - size.height);
        // One pixel of slack on each side allows for soft glyph edges and rounding.
        EXPECT_GE(ink.minX, left - 1);
        EXPECT_LE(ink.maxX, left + size.width + 1);
        EXPECT_GE(ink.minY, top - 1);
        EXPECT_LE(ink.maxY, top + size.height + 1);
        // The ink spans most of the measured width: the box is not just a loose bound.
        EXPECT_GT(ink.maxX - ink.minX, size.width * 0.8f);
    }
}

TEST_F(SurfaceRenderer, TextTakesItsColour) {
    renderer->BeginFrame(Color::Hex(0x000000));
    renderer->DrawText("MMMM", 10, 10, 40, kGreen, HAlign::Left, VAlign::Top, true);
    PixelBuffer pixels = Finish();
    int solid = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            Rgba8 p = pixels.At(x, y);
            // On black, pure green text can raise only the green channel. Red or blue would mean
            // that the glyphs carry a colour of their own.
            EXPECT_LE(p.r, 1);
            EXPECT_LE(p.b, 1);
            solid += p.g > 240 ? 1 : 0;
        }
    }
    // Soft edges stay below 240, so this count asks for strokes that reach the full colour and not
    // just a faint tint.
    EXPECT_GT(solid, 200);
}

TEST_F(SurfaceRenderer, MeasureTextGrowsWithLengthSizeLinesAndWeight) {
    TextSize one = renderer->MeasureText("coin", 30);
    TextSize two = renderer->MeasureText("coincoin", 30);
    EXPECT_GT(one.width, 0.0f);
    // Twice the letters should take twice the width; 2 pixels are allowed for rounding and for the
    // spacing where the two words meet.
    EXPECT_NEAR(two.width, one.width * 2, 2.0f);
    EXPECT_FLOAT_EQ(two.height, one.height);
    EXPECT_GT(one.height, 30.0f);
    EXPECT_LT(one.height, 45.0f);

    EXPECT_GT(renderer->MeasureText("coin", 30, true).width, one.width);
    TextSize lines = renderer->MeasureText("coin\ncoincoin", 30);
    // The width of several lines is that of the widest, here the second, and not their sum.
    EXPECT_FLOAT_EQ(lines.width, two.width);
    EXPECT_GT(lines.height, one.height * 1.8f);

    // Sizes between the rasterised ones scale smoothly with the size asked for.
    for (float size : {10.0f, 23.0f, 37.5f, 61.0f, 97.3f}) {
        SCOPED_TRACE(size);
        // Width divided by size should come out nearly the same at each size, so a measurement
        // that jumped to the nearest rasterised size would stand out against the one taken at 50.
        float perPixel = renderer->MeasureText("Level 12", size).width / size;
        EXPECT_NEAR(perPixel, renderer->MeasureText("Level 12", 50).width / 50.0f, 0.35f);
    }
    EXPECT_EQ(renderer->MeasureText("", 30).width, 0.0f);
    EXPECT_EQ(renderer->MeasureText("coin", 0).width, 0.0f);
}

TEST_F(SurfaceRenderer, RepeatedLabelsAreRasterisedOnceAndTheCacheStaysBounded) {
    for (int frame = 0; frame < 50; ++frame) {
        renderer->BeginFrame(kClear);
        renderer->DrawText("Score\n1200", 10, 10, 20, kRed);
        renderer->EndFrame();
    }
    // The label is cached line by line, so its two lines make two entries. One entry for each
    // frame and line would have made 100.
    EXPECT_EQ(renderer->CachedTextLines(), 2u);

    // Draws 1500 different texts, far more than the cache may hold. The upper limit proves that
    // old lines are dropped, and the lower one that dropping them does not empty the cache nearly
    // completely.
    for (int frame = 0; frame < 1500; ++frame) {
        renderer->DrawText(std::to_string(frame), 10, 10, 20, kRed);
    }
    EXPECT_LE(renderer->CachedTextLines(), 512u);
    EXPECT_GE(renderer->CachedTextLines(), 256u);
}

TEST_F(SurfaceRenderer, MissingFontDrawsNoTextAndSaysSo) {
    g_logged.clear();
    // Installed before the fonts are switched, so that an error reported at that moment is caught
    // too.
    log::SetSink(&CaptureLog);
    renderer->UseFontDirectories({"/nonexistent/fonts"});
    renderer->BeginFrame(kClear);
    for (int frame = 0; frame < 3; ++frame) {
        renderer->DrawText("Play", 10, 10, 30, kRed);
        renderer->DrawText("Play", 10, 60, 30, kRed, HAlign::Left, VAlign::Top, true);
    }
    TextSize size = renderer->MeasureText("Play", 30);
    renderer->FillCircle({150, 150}, 10, kRed);
    PixelBuffer pixels = Finish();
    // Taken out again so that later tests do not go on writing into g_logged.
    log::SetSink(nullptr);

    // The circle's top is at 150 - 10 = 140, while text would start near y 10 and y 60. The same
    // check shows that shapes are still drawn when text cannot be.
    EXPECT_EQ(FindInk(pixels, kClear).minY, 140); // only the circle
    EXPECT_GT(size.width, 0.0f);                  // layout still gets a size
    int errors = 0;
    for (const std::string& line : g_logged) {
        // Counts only messages with exactly this file name, so an error that names a different
        // font file does not add to the total.
        errors += line.find("DejaVuSans.ttf") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(errors, 1) << "one error, not one per frame";
}

TEST_F(SurfaceRenderer, ReadPixelsKeepsTheFinishedFrameAndSavePngWritesIt) {
    renderer->FillRect(10, 20, 30, 40, kGreen);
    renderer->FillCircle({150, 150}, 20, Color::Hex(0xFF8000, 0.5f));
    // Read while the frame is still open; the comparison below requires that ending the frame
    // changes nothing in the picture.
    PixelBuffer before = renderer->ReadPixels();
    PixelBuffer after = Finish();
    EXPECT_EQ(before.rgba, after.rgba);

    std::string path = (std::filesystem::temp_directory_path() / "kast_render_test_frame.png").string();
    // A file left over from an earlier run could otherwise be loaded in place of the one SavePng
    // should write.
    std::remove(path.c_str());
    ASSERT_TRUE(renderer->SavePng(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Fixes the byte order as red, green, blue, alpha on every machine, whatever layout the loader
    // chose. The result is a new surface, so the loaded one can be freed straight away.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 200);
    EXPECT_EQ(rgba->h, 200);
    auto pixel = [rgba](int x, int y) {
        // Rows are stepped by pitch and not by width times 4, since SDL may pad each row. The
        // lambda reads the surface directly, so it must not be called after the surface is freed.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(20, 30), Rgba8::From(kGreen));
    // This pixel is a blend of half-strength orange and the background, so it is compared with the
    // picture read back and not with a named colour.
    EXPECT_EQ(pixel(150, 150), after.At(150, 150));
    EXPECT_EQ(pixel(100, 100), clear);
    SDL_FreeSurface(rgba);
    std::remove(path.c_str());

    EXPECT_FALSE(renderer->SavePng("/nonexistent/folder/frame.png"));
}

// A frame is kept from one to the next and drawn again only where it changed: the same frame again
// draws nothing, a moved square and a mended corner of a layer draw a few tiles, and each frame
// still comes out as a renderer drawing it afresh would have it.
TEST(SurfaceRendererKeptFrame, IsDrawnAgainOnlyWhereItChanged) {
    // Lives through all the steps, as each one is measured against the frame before it. The order
    // of the steps therefore matters.
    auto kept = SoftwareRenderer::Create(320, 320);
    ASSERT_NE(kept, nullptr);
    const Renderer::LayerId backdrop = kept->CreateLayer();
    // The frame lambda below uses 0 to mean that there is no layer, so a real layer must not have
    // that number.
    ASSERT_NE(backdrop, 0u);
    const ScreenRect all{0, 0, 320, 320};
    auto drawBackdrop = [&](Renderer& r, Renderer::LayerId layer, std::optional<ScreenRect> mend, Color corner) {
        // Drawing and EndLayer happen only if BeginLayer agrees. A mend issues the same drawing
        // calls as the first time and limits them to the given rectangle, here the 40 by 40
        // corner.
        if (r.BeginLayer(layer, kClear, mend)) {
            r.FillRect(0, 0, 160, 320, kBlue);
            r.FillRect(280, 280, 40, 40, corner);
            r.EndLayer();
        }
    };
    drawBackdrop(*kept, backdrop, std::nullopt, kGreen);
    struct Step {
        float squareX;
        bool mendCorner;
        int64_t mostRedrawn; // pixels
        const char* what;
    };
    // The limits are 320 * 320 = 102400 pixels for the first frame, none for an unchanged one, and
    // four tiles for a small change. When the square moves, those four must cover both the place
    // it left and the place it went to.
    const Step steps[] = {{20, false, 320 * 320, "the first frame, whole"},
                          {20, false, 0, "the same again"},
                          {60, false, 4 * FrameDamage::kTile * FrameDamage::kTile, "the square moved"},
                          {60, true, 4 * FrameDamage::kTile * FrameDamage::kTile, "a corner of the layer mended"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.mendCorner) {
            drawBackdrop(*kept, backdrop, ScreenRect{280, 280, 40, 40}, kRed);
        }
        auto frame = [&](Renderer& r, Renderer::LayerId layer) {
            r.BeginFrame(kClear);
            if (layer != 0) {
                r.DrawLayer(layer, all);
            } else {
                // The fresh renderer has no layer, so it paints the backdrop directly. These two
                // rectangles must match those in drawBackdrop, including the corner's colour after
                // the mend, or the comparison fails for no good reason.
                r.FillRect(0, 0, 160, 320, kBlue);
                r.FillRect(280, 280, 40, 40, step.mendCorner ? kRed : kGreen);
            }
            // Being half transparent, the square would come out too bright if it were drawn over
            // its old self without the backdrop being restored first.
            r.FillRect(step.squareX, 100, 20, 20, Color::Hex(0xFFFFFF, 0.5f));
            r.DrawText("kept", 200, 20, 24, kRed);
            r.EndFrame();
        };
        // RedrawnPixels is a running total, so the cost of one frame is the difference taken
        // around it.
        const int64_t before = kept->RedrawnPixels();
        frame(*kept, backdrop);
        EXPECT_LE(kept->RedrawnPixels() - before, step.mostRedrawn);
        auto fresh = SoftwareRenderer::Create(320, 320);
        frame(*fresh, 0);
        const PixelBuffer a = kept->ReadPixels();
        const PixelBuffer b = fresh->ReadPixels();
        // Must hold before the loop, which uses one index for both buffers.
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        int off = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            off += std::abs(a.rgba[i] - b.rgba[i]) > 2 ? 1 : 0;
        }
        EXPECT_EQ(off, 0) << "bytes that differ from the frame drawn afresh";
    }
}

TEST(SurfaceRendererCreate, RejectsSizesWithNoPixels) {
    // A zero or negative side gives a null pointer, which callers have to check for.
    EXPECT_EQ(SoftwareRenderer::Create(0, 100), nullptr);
    EXPECT_EQ(SoftwareRenderer::Create(100, -1), nullptr);
    std::unique_ptr<Renderer> made = CreateRenderer(RendererKind::Surface, 64, 32, "unused");
    ASSERT_NE(made, nullptr);
    // Width and height differ, so swapping them on the way through the factory would be noticed.
    EXPECT_EQ(made->Width(), 64);
    EXPECT_EQ(made->Height(), 32);
    made = CreateRenderer(RendererKind::Null, 64, 32, "unused");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "null");
}

} // namespace
} // namespace kast
