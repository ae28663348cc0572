#include "platform/render/layer_cache.h"
#include "platform/render/software_renderer.h"

#include <gtest/gtest.h>
#include <vector>

namespace kast {
namespace {

// Coloured squares in a row, each an item of the run.
struct Squares {
    Squares(int count, float spacing, Color color) {
        for (int i = 0; i < count; ++i) {
            squares.push_back({static_cast<float>(i) * spacing, color});
        }
    }

    struct Square {
        float x = 0.0f;
        Color color;
        bool still = true;
    };
    std::vector<Square> squares;
    std::vector<LayerCache::Item> items;
    int drawn = 0; // draws asked for since the last frame began

    void Frame(LayerCache& cache, Renderer& renderer, LayerCache::Outcome* outcome = nullptr) {
        items.clear();
        for (size_t i = 0; i < squares.size(); ++i) {
            const Square& s = squares[i];
            uint64_t key = static_cast<uint64_t>(s.x * 1000.0f) ^ (Rgba8::From(s.color).r << 8);
            items.push_back({i + 1, s.still, key, {s.x, 10.0f, 20.0f, 20.0f}});
        }
        drawn = 0;
        renderer.BeginFrame(Color::Hex(0x000000));
        LayerCache::Outcome o = cache.Draw(renderer, items, Color::Hex(0x000000), [&](size_t i) {
            ++drawn;
            renderer.FillRect(squares[i].x, 10.0f, 20.0f, 20.0f, squares[i].color);
        });
        renderer.EndFrame();
        if (outcome != nullptr) {
            *outcome = o;
        }
    }
};

TEST(LayerCache, AStillRunIsDrawnOnceAndThenServedAndAChangeIsMended) {
    auto renderer = SoftwareRenderer::Create(200, 40);
    LayerCache cache;
    Squares scene(6, 30.0f, Color::Hex(0x2040FF));
    LayerCache::Outcome outcome{};
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Direct) << "nothing has been seen twice yet";
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Rebuilt);
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Served);
    EXPECT_EQ(scene.drawn, 0) << "a served frame draws nothing of its own";

    // One square turns red: it leaves the picture, which is mended around it.
    scene.squares[2].color = Color::Hex(0xFF0000);
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Mended);
    EXPECT_EQ(renderer->ReadPixels().At(70, 20), Rgba8::From(Color::Hex(0xFF0000)));
    EXPECT_EQ(renderer->ReadPixels().At(100, 20), Rgba8::From(Color::Hex(0x2040FF)));
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(renderer->ReadPixels().At(70, 20), Rgba8::From(Color::Hex(0xFF0000)));

    // A square that never says what it draws is drawn every frame, and only it (the red one, which
    // changed after a short while of the same, has held long enough to go back into the picture).
    scene.squares[4].still = false;
    for (int i = 0; i < 10; ++i) {
        scene.Frame(cache, *renderer, &outcome);
    }
    EXPECT_EQ(outcome, LayerCache::Outcome::Served);
    EXPECT_EQ(scene.drawn, 1);
    EXPECT_EQ(renderer->ReadPixels().At(130, 20), Rgba8::From(Color::Hex(0x2040FF)));
}

TEST(LayerCache, EverythingMovingIsDrawnDirectlyAndAnotherRendererLeavesThePictureAlone) {
    auto renderer = SoftwareRenderer::Create(200, 40);
    LayerCache cache;
    Squares scene(4, 40.0f, Color::Hex(0x30C050));
    LayerCache::Outcome outcome{};
    for (int frame = 0; frame < 5; ++frame) {
        for (Squares::Square& s : scene.squares) {
            s.x += 1.0f; // a camera pan: every item changes every frame
        }
        scene.Frame(cache, *renderer, &outcome);
        EXPECT_EQ(outcome, LayerCache::Outcome::Direct);
        EXPECT_EQ(scene.drawn, 4);
    }
    // Once the pan stops, the squares go into a picture when they have held a while.
    for (int frame = 0; frame < 12; ++frame) {
        scene.Frame(cache, *renderer, &outcome);
    }
    EXPECT_EQ(outcome, LayerCache::Outcome::Served);

    // A capture on another renderer draws everything, and the picture is still there afterwards.
    auto capture = SoftwareRenderer::Create(200, 40);
    scene.Frame(cache, *capture, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Direct);
    EXPECT_EQ(capture->ReadPixels().rgba, renderer->ReadPixels().rgba);
    scene.Frame(cache, *renderer, &outcome);
    EXPECT_EQ(outcome, LayerCache::Outcome::Served);
}

TEST(LayerCache, AStillItemOverAStirringOneKeepsAPictureOfItsOwnAboveIt) {
    // Overlapping squares: the middle one pulses, the ones on either side of it keep still.
    Squares scene(3, 15.0f, Color::Hex(0x2040FF));
    scene.squares[1].color = Color::Hex(0xFF2020, 0.5f);
    scene.squares[2].color = Color::Hex(0x20FF40, 0.7f);
    scene.squares[1].still = false;
    auto straight = SoftwareRenderer::Create(80, 40);
    LayerCache uncached(1);
    scene.Frame(uncached, *straight); // a first frame is drawn directly: the truth

    for (size_t pictures : {size_t{1}, size_t{2}}) {
        auto renderer = SoftwareRenderer::Create(80, 40);
        LayerCache cache(pictures);
        LayerCache::Outcome outcome{};
        for (int frame = 0; frame < 4; ++frame) {
            scene.Frame(cache, *renderer, &outcome);
        }
        EXPECT_EQ(outcome, LayerCache::Outcome::Served);
        EXPECT_EQ(scene.drawn, pictures == 1 ? 2 : 1) << "with " << pictures << " pictures";
        EXPECT_EQ(renderer->ReadPixels().rgba, straight->ReadPixels().rgba)
            << "with " << pictures << " pictures";
    }
}

TEST(LayerCache, AClearLayerComposesTranslucencyAndLightAsDrawingItWould) {
    // The same translucent and additive shapes over a striped background: once through a clear
    // layer laid over it, once drawn straight onto it.
    auto layered = SoftwareRenderer::Create(64, 64);
    auto straight = SoftwareRenderer::Create(64, 64);
    auto background = [](Renderer& r) {
        r.BeginFrame(Color::Hex(0x203040));
        r.FillRect(0, 0, 32, 64, Color::Hex(0xC08020));
    };
    auto shapes = [](Renderer& r) {
        r.FillCircle({32, 32}, 20, Color::Hex(0x40A0FF, 0.6f));
        r.SetBlendMode(BlendMode::Additive);
        r.FillSoftCircle({24, 24}, 16, Color::Hex(0xFF6020, 0.8f), Color::Hex(0xFF6020, 0.0f));
        r.SetBlendMode(BlendMode::Normal);
        r.FillRect(10, 40, 44, 8, Color::Hex(0xFFFFFF, 0.3f));
    };
    background(*straight);
    shapes(*straight);
    straight->EndFrame();

    background(*layered);
    Renderer::LayerId layer = layered->CreateLayer();
    ASSERT_NE(layer, 0u);
    ASSERT_TRUE(layered->BeginLayer(layer, std::nullopt));
    shapes(*layered);
    layered->EndLayer();
    ASSERT_TRUE(layered->DrawLayer(layer, {0, 0, 64, 64}));
    layered->EndFrame();

    const PixelBuffer a = layered->ReadPixels();
    const PixelBuffer b = straight->ReadPixels();
    int off = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        off += std::abs(a.rgba[i] - b.rgba[i]) > 2 ? 1 : 0;
    }
    EXPECT_EQ(off, 0);
}

} // namespace
} // namespace kast
