/*
 * Draws into real SDL windows and checks the result by reading pixels back, so these tests need a
 * display and stop at once when no renderer can be made. The tests cover plain drawing, following
 * a resize, layers that must match direct drawing, and a game level drawn from its layers. Two of
 * them also count the frames shown, to prove that an unchanged picture is not presented again.
 * Pixels are read after EndFrame, and window events are drained between frames so that the window
 * can settle.
 */
#include "game/game_manager.h"
#include "platform/app/driver.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/sdl_window_renderer.h"
#include "platform/render/software_window_renderer.h"
#include "support/game_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace kast {
namespace {

// Pixels of the frame that match `color` within a small tolerance.
int CountColor(const PixelBuffer& pixels, Color color) {
    Rgba8 want = Rgba8::From(color);
    int n = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            Rgba8 p = pixels.At(x, y);
            // The channels are bytes that widen to int before the subtraction, so a negative
            // difference doesn't wrap. A red of 0x2D matches a wanted 0x2A, 0x2E doesn't; alpha is
            // not compared.
            n += std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3
                     ? 1
                     : 0;
        }
    }
    return n;
}

TEST(SdlWindowRenderer, DrawsFramesIntoARealWindowAndReadsThemBack) {
    std::unique_ptr<SdlWindowRenderer> renderer = SdlWindowRenderer::Create(360, 640, "Kast renderer test");
    ASSERT_NE(renderer, nullptr) << "needs a display: run under xvfb-run";
    ASSERT_NE(renderer->Window(), nullptr);
    // The size is in pixels while the window was asked for in points, so a dense display may give
    // more than 360 by 640.
    EXPECT_GE(renderer->Width(), 360);
    EXPECT_GE(renderer->Height(), 640);
    EXPECT_GE(renderer->PixelsPerPoint(), 1.0f);

    const Color sky = Color::Hex(0x2A3F6B);
    const Color lava = Color::Hex(0xFF5A1F);
    const Color water = Color::Hex(0x2E9BFF);
    PixelBuffer frame;
    for (int i = 0; i < 5; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        float w = static_cast<float>(renderer->Width());
        float h = static_cast<float>(renderer->Height());
        renderer->BeginFrame(sky);
        renderer->FillRect(0, h * 0.8f, w, h * 0.2f, lava);
        renderer->FillCircle({w * 0.5f, h * 0.4f}, w * 0.2f, water);
        renderer->FillRoundedRect(w * 0.1f, h * 0.05f, w * 0.8f, h * 0.08f, 16, Color::Hex(0xFFFFFF, 0.8f));
        // The right end of the pin climbs 10 pixels a pass, so successive frames differ; by the
        // last one it is 40 higher than at first.
        const std::vector<Vec2> pin = {{w * 0.1f, h * 0.65f},
                                       {w * 0.9f, h * 0.65f - static_cast<float>(i) * 10}};
        renderer->LineStrip(pin, 12, Color::Hex(0xC0C0C0));
        renderer->SetBlendMode(BlendMode::Additive);
        renderer->FillSoftCircle({w * 0.5f, h * 0.4f}, w * 0.3f, Color::Hex(0xFFFFFF, 0.5f),
                                 Color::Hex(0xFFFFFF, 0));
        // Back to normal blending before the label: black added to what is there changes nothing,
        // so the text would not show.
        renderer->SetBlendMode(BlendMode::Normal);
        renderer->DrawText("Level 1", w * 0.5f, h * 0.09f, 32, Color::Hex(0x000000), HAlign::Center,
                           VAlign::Middle);
        renderer->EndFrame();
        // Each pass overwrites the last, so the checks below look at the fifth frame only.
        frame = renderer->ReadPixels();
    }

    ASSERT_EQ(frame.width, renderer->Width());
    ASSERT_EQ(frame.height, renderer->Height());
    std::set<uint32_t> colours;
    for (int y = 0; y < frame.height; y += 4) {
        for (int x = 0; x < frame.width; x += 4) {
            Rgba8 p = frame.At(x, y);
            // Packs red, green and blue into one number so the set counts distinct colours.
            // Sampling each fourth column and row keeps it small: 90 by 160 samples for a 360 by
            // 640 frame.
            colours.insert(static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b);
        }
    }
    EXPECT_GT(colours.size(), 5u) << "the frame is not all one colour";
    const int area = frame.width * frame.height;
    EXPECT_GT(CountColor(frame, sky), area / 5);
    // The lava band fills the lowest fifth of the frame; asking for a sixth leaves room for
    // rounding at its edge.
    EXPECT_GT(CountColor(frame, lava), area / 6);
    EXPECT_EQ(frame.At(frame.width / 2, frame.height * 9 / 10), Rgba8::From(lava));
    // Two pixels from the left edge lies outside the circles and the panel, which starts at a
    // tenth of the width, so plain sky must be there.
    EXPECT_EQ(frame.At(2, frame.height / 4), Rgba8::From(sky));
}

TEST(SdlWindowRenderer, FollowsTheWindowWhenItIsResized) {
    std::unique_ptr<SdlWindowRenderer> renderer = SdlWindowRenderer::Create(360, 640, "Kast resize test");
    ASSERT_NE(renderer, nullptr) << "needs a display: run under xvfb-run";
    const float scale = renderer->PixelsPerPoint();
    // SDL takes the size in points, while Width() and Height() report pixels: at a scale of 2, a
    // width of 300 is awaited as 600.
    SDL_SetWindowSize(renderer->Window(), 300, 500);
    // The window system applies the size asynchronously; give it a few frames.
    for (int i = 0; i < 30 && renderer->Width() != static_cast<int>(300 * scale); ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        renderer->BeginFrame(Color::Hex(0x000000));
        renderer->EndFrame();
        SDL_Delay(10);
    }
    // The loop also ends when its 30 tries run out, so the size has to be asserted here. It waited
    // for the width alone; the height is checked on its own.
    ASSERT_EQ(renderer->Width(), static_cast<int>(300 * scale));
    ASSERT_EQ(renderer->Height(), static_cast<int>(500 * scale));

    renderer->BeginFrame(Color::Hex(0x000000));
    float w = static_cast<float>(renderer->Width());
    float h = static_cast<float>(renderer->Height());
    // A white square in the corner of the new size. At 300 by 500 it covers x 290 to 299 and y 490
    // to 499, so (298, 498) must be white and (280, 498) still black. Drawing that kept the old
    // size would miss these spots.
    renderer->FillRect(w - 10, h - 10, 10, 10, Color::Hex(0xFFFFFF));
    renderer->EndFrame();
    PixelBuffer frame = renderer->ReadPixels();
    ASSERT_EQ(frame.width, renderer->Width());
    ASSERT_EQ(frame.height, renderer->Height());
    EXPECT_EQ(frame.At(frame.width - 2, frame.height - 2), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(frame.At(frame.width - 20, frame.height - 2), (Rgba8{0, 0, 0, 255}));
}

// Pumps the window's events, so that it settles before a frame is looked at.
void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
}

TEST(SdlWindowRenderer, LayersComposeAsDrawingWouldAndAFrameOfTheSameLayersIsNotShownAgain) {
    std::unique_ptr<SdlWindowRenderer> renderer = SdlWindowRenderer::Create(200, 200, "Kast layer test");
    ASSERT_NE(renderer, nullptr) << "needs a display: run under xvfb-run";
    // The same shapes are drawn straight, into a layer, or directly as a fallback, so a difference
    // can only come from the layering. They leave the blend mode at normal for whatever is drawn
    // next.
    auto shapes = [](Renderer& r) {
        r.FillCircle({100, 100}, 60, Color::Hex(0x40A0FF, 0.6f));
        r.SetBlendMode(BlendMode::Additive);
        r.FillSoftCircle({80, 80}, 50, Color::Hex(0xFF6020, 0.8f), Color::Hex(0xFF6020, 0.0f));
        r.SetBlendMode(BlendMode::Normal);
    };
    // Begins the frame itself, so the caller must end it, and it can't be reused inside a layer,
    // where the rectangle is repeated by hand.
    auto background = [](Renderer& r) {
        r.BeginFrame(Color::Hex(0x203040));
        r.FillRect(0, 0, 100, 200, Color::Hex(0xC08020));
    };
    Pump();
    background(*renderer);
    shapes(*renderer);
    renderer->EndFrame();
    // The reference picture, drawn without layers, that the layered frame is compared with.
    const PixelBuffer straight = renderer->ReadPixels();

    const Renderer::LayerId backdrop = renderer->CreateLayer();
    const Renderer::LayerId overlay = renderer->CreateLayer();
    ASSERT_NE(backdrop, 0u);
    const ScreenRect all{0, 0, static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())};
    // The background as an opaque layer, the shapes as a clear one over it.
    renderer->BeginFrame(Color::Hex(0x203040));
    ASSERT_TRUE(renderer->BeginLayer(backdrop, Color::Hex(0x203040)));
    renderer->FillRect(0, 0, 100, 200, Color::Hex(0xC08020));
    renderer->EndLayer();
    // No clear colour asks for a transparent layer. The renderer may decline by returning false,
    // and then EndLayer must not be called.
    const bool translucent = renderer->BeginLayer(overlay, std::nullopt);
    if (translucent) {
        shapes(*renderer);
        renderer->EndLayer();
    }
    // Order matters: the backdrop is opaque and would cover the shapes if it came second.
    ASSERT_TRUE(renderer->DrawLayer(backdrop, all));
    if (translucent) {
        ASSERT_TRUE(renderer->DrawLayer(overlay, all));
    } else {
        shapes(*renderer); // a renderer without premultiplied blending draws these directly
    }
    renderer->EndFrame();
    const PixelBuffer layered = renderer->ReadPixels();
    ASSERT_EQ(layered.rgba.size(), straight.rgba.size());
    int off = 0;
    for (size_t i = 0; i < layered.rgba.size(); ++i) {
        // Compares byte by byte, alpha included; a difference of up to 3 is allowed as rounding
        // between the two ways of blending.
        off += std::abs(layered.rgba[i] - straight.rgba[i]) > 3 ? 1 : 0;
    }
    EXPECT_EQ(off, 0);

    // The same layers again: nothing new to show.
    const int shown = renderer->ShownFrames();
    for (int i = 0; i < 3; ++i) {
        Pump();
        renderer->BeginFrame(Color::Hex(0x203040));
        renderer->DrawLayer(backdrop, all);
        if (translucent) {
            renderer->DrawLayer(overlay, all);
        }
        renderer->EndFrame();
    }
    EXPECT_EQ(renderer->ShownFrames(), shown);
    EXPECT_EQ(renderer->ReadPixels().rgba, layered.rgba) << "the picture kept is the frame";
    // Something drawn of its own is shown.
    renderer->BeginFrame(Color::Hex(0x203040));
    renderer->DrawLayer(backdrop, all);
    renderer->FillRect(150, 150, 20, 20, Color::Hex(0xFFFFFF));
    renderer->EndFrame();
    EXPECT_EQ(renderer->ShownFrames(), shown + 1);
    // The middle of the square, which spans 150 to 170 both ways and lies clear of the circles.
    EXPECT_EQ(renderer->ReadPixels().At(160, 160), (Rgba8{255, 255, 255, 255}));
}

// A level as the window draws it, from its cached layers, frame after frame while a pin flies
// out, against the same moments drawn afresh in a second window.
TEST(SdlWindowRenderer, ALevelDrawnFromItsLayersLooksAsDrawnAfresh) {
    GameHarness h;
    std::unique_ptr<SdlWindowRenderer> cached = SdlWindowRenderer::Create(180, 320, "Kast cached");
    std::unique_ptr<SdlWindowRenderer> fresh = SdlWindowRenderer::Create(180, 320, "Kast fresh");
    ASSERT_NE(cached, nullptr) << "needs a display: run under xvfb-run";
    ASSERT_NE(fresh, nullptr);
    // The two pictures are compared byte by byte, which only makes sense at one size.
    ASSERT_EQ(cached->Width(), fresh->Width());
    // Set before the scene loads, so that it starts with the size it will be drawn at.
    Screen::width = cached->Width();
    Screen::height = cached->Height();
    ASSERT_TRUE(h.LoadScene("MainGame"));
    // Draws the world as it stands without advancing it, so both windows can show the same moment.
    auto draw = [&h](Renderer& r) {
        r.BeginFrame(Camera::main()->backgroundColor);
        h.world().Render(r);
        r.EndFrame();
    };
    for (int frame = 0; frame < 150; ++frame) {
        Pump();
        // Input is given before the step that should see it: the pointer is down for the steps of
        // frames 70 and 71 and up from 72 on.
        if (frame == 70) {
            Input::PointerDown(Driver::WorldToScreen({-1.25f, -0.55f}));
        } else if (frame == 72) {
            Input::PointerUp(Driver::WorldToScreen({-1.25f, -0.55f}));
        }
        h.Frames(1);
        draw(*cached);
        // One moment before the pull, one 18 frames after the release, and the last frame. The
        // second window draws only at these three, while the first has drawn each frame up to
        // then.
        if (frame == 60 || frame == 90 || frame == 149) {
            SCOPED_TRACE(frame);
            draw(*fresh);
            const PixelBuffer a = cached->ReadPixels();
            const PixelBuffer b = fresh->ReadPixels();
            ASSERT_EQ(a.rgba.size(), b.rgba.size());
            int off = 0;
            // Steps a whole pixel of four bytes at a time, so a pixel counts once however many of
            // its channels differ; alpha is left out.
            for (size_t i = 0; i < a.rgba.size(); i += 4) {
                off += std::abs(a.rgba[i] - b.rgba[i]) > 3 || std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 3 ||
                               std::abs(a.rgba[i + 2] - b.rgba[i + 2]) > 3
                           ? 1
                           : 0;
            }
            EXPECT_EQ(off, 0) << "pixels that differ";
        }
    }
}

// Where the display draws on the processor (as a virtual one does), the game's window is drawn by
// the game's own rasteriser; it shows a frame only when it changed and follows the window's size.
TEST(SoftwareWindowRenderer, ShowsOnlyChangedFramesAndFollowsTheWindowWhenItIsResized) {
    std::unique_ptr<Renderer> made = CreateRenderer(RendererKind::Window, 360, 640, "Kast software window");
    ASSERT_NE(made, nullptr) << "needs a display: run under xvfb-run";
    // A borrowed pointer: `made` still owns the renderer and must outlive it. A null result means
    // another kind of renderer was chosen, and the test is skipped.
    auto* renderer = dynamic_cast<SoftwareWindowRenderer*>(made.get());
    if (renderer == nullptr) {
        GTEST_SKIP() << "this display draws with a GPU";
    }
    SDL_Window* window = SDL_GetWindowFromID(renderer->WindowId());
    ASSERT_NE(window, nullptr);
    // Pixels per point, worked out from the width asked for: 720 pixels for 360 points gives 2.
    const float scale = static_cast<float>(renderer->Width()) / 360.0f;
    const Renderer::LayerId backdrop = renderer->CreateLayer();
    ASSERT_NE(backdrop, 0u);
    auto frame = [&](bool ownSquare) {
        Pump();
        const ScreenRect all{0, 0, static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())};
        renderer->BeginFrame(Color::Hex(0x203040));
        // The layer's contents are drawn only when BeginLayer asks for them by returning true;
        // otherwise the picture it holds is used again.
        if (renderer->BeginLayer(backdrop, Color::Hex(0x203040))) {
            renderer->FillRect(0, 0, all.width / 2, all.height, Color::Hex(0xC08020));
            renderer->EndLayer();
        }
        renderer->DrawLayer(backdrop, all);
        if (ownSquare) {
            renderer->FillRect(all.width - 10, all.height - 10, 10, 10, Color::Hex(0xFFFFFF));
        }
        renderer->EndFrame();
    };
    frame(false);
    const int shown = renderer->ShownFrames();
    for (int i = 0; i < 3; ++i) {
        Pump();
        renderer->BeginFrame(Color::Hex(0x203040));
        renderer->DrawLayer(backdrop, {0, 0, static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())});
        renderer->EndFrame();
    }
    EXPECT_EQ(renderer->ShownFrames(), shown) << "the same layers again show nothing new";
    // The count keeps growing, so the cost of one frame is the difference between two readings.
    const int64_t sentBefore = renderer->SentPixels();
    frame(true);
    EXPECT_EQ(renderer->ShownFrames(), shown + 1);
    // Only the square that changed goes to the display, and it lands on the window's surface.
    const int side = static_cast<int>(std::ceil(10.0f * scale)) + 1;
    EXPECT_GT(renderer->SentPixels(), sentBefore);
    // At a scale of 1 the side is 11, so at most 121 pixels may be sent for a square of 100;
    // resending the whole window would far exceed that.
    EXPECT_LE(renderer->SentPixels() - sentBefore, int64_t{side} * side);
    // SDL owns this surface and invalidates it when the window is resized, so it is read before
    // the resize below and not freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // Rows are `pitch` bytes apart, which can be more than the width needs. Alpha is set to 255 so
    // that the comparison rests on colour alone.
    auto surfaceAt = [surface](int x, int y) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                                x * surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        Rgba8 c{};
        SDL_GetRGB(pixel, surface->format, &c.r, &c.g, &c.b);
        c.a = 255;
        return c;
    };
    EXPECT_EQ(surfaceAt(surface->w - 2, surface->h - 2), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(surfaceAt(2, 2), Rgba8::From(Color::Hex(0xC08020)));

    SDL_SetWindowSize(window, 300, 500);
    for (int i = 0; i < 30 && renderer->Width() != static_cast<int>(300 * scale); ++i) {
        frame(true);
        SDL_Delay(10);
    }
    ASSERT_EQ(renderer->Width(), static_cast<int>(300 * scale));
    ASSERT_EQ(renderer->Height(), static_cast<int>(500 * scale));
    // One more frame once both dimensions are known to have settled, so the pixels read belong to
    // the final size.
    frame(true);
    const PixelBuffer pixels = renderer->ReadPixels();
    EXPECT_EQ(pixels.At(pixels.width - 2, pixels.height - 2), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(pixels.At(2, 2), Rgba8::From(Color::Hex(0xC08020))) << "the layer follows the size";
}

} // namespace
} // namespace kast
