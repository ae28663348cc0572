/*
 * Checks what ShapeRenderer draws by rendering small scenes and reading single points back in
 * world units. AddBox puts an object with a shape into a RenderScene, the test sets the fields it
 * is about and calls Render, and At then reads the finished picture. Settings must be in place
 * before Render, because At looks only at the picture already drawn. Probe points stay a little
 * off the exact edges, where a pixel may mix two colours. Each test or case builds its own scene,
 * so objects from one cannot show up in another.
 */
#include "platform/render/render_test_scene.h"
#include "platform/render/shape_renderer.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using render_test::Describe;
using render_test::Near;
using render_test::RenderScene;

const Color kRed = Color::Hex(0xE03020);
const Color kBlue = Color::Hex(0x2050E0);

// The position goes to the object's transform while size and colour go to the shape, so a test can
// later turn or scale the object without touching the shape. The returned component belongs to an
// object in the scene's world, so callers do not delete it.
ShapeRenderer* AddBox(RenderScene& scene, Vec2 at, Vec2 size, Color color) {
    SceneObject& o = scene.world.CreateObject("box");
    o.transform.SetPosition(at);
    auto* shape = o.AddComponent<ShapeRenderer>();
    shape->size = size;
    shape->color = color;
    return shape;
}

struct PlacedBox {
    const char* name;
    Vec2 position;
    float rotation;
    Vec2 scale;
    Vec2 size;
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

TEST(ShapeRenderer, BoxCoversWhereItsTransformPutsItAndNothingElse) {
    // The first box is 2 by 1, doubled in height and centred on (1, -1), so it covers x 0..2 and y
    // -2..0. The second, turned upright, covers x -0.25..0.25 and y -1..1, and (0.9, 0) would be
    // covered only if the turn were ignored. The third has its corners 0.707 from the centre along
    // the axes: (-1, 2.6) is inside, while (-0.55, 2.45), inside an unturned square, is now
    // outside.
    const PlacedBox cases[] = {
        {"moved and stretched",
         {1, -1},
         0,
         {1, 2},
         {2, 1},
         {{0.15f, -0.15f}, {1.85f, -1.85f}, {1, -1}},
         {{-0.15f, -1}, {2.15f, -1}, {1, 0.15f}, {1, -2.15f}}},
        {"a quarter turn",
         {0, 0},
         90,
         {1, 1},
         {2, 0.5f},
         {{0, 0.9f}, {0, -0.9f}, {0.2f, 0}},
         {{0.35f, 0}, {-0.35f, 0}, {0, 1.15f}, {0.9f, 0}}},
        {"turned 45 degrees",
         {-1, 2},
         45,
         {1, 1},
         {1, 1},
         {{-1, 2.6f}, {-1.6f, 2}},
         {{-0.55f, 2.45f}, {-1.45f, 1.55f}}},
    };
    for (const PlacedBox& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene scene;
        ShapeRenderer* box = AddBox(scene, c.position, c.size, kRed);
        box->transform().SetLocalRotation(c.rotation);
        box->transform().SetLocalScale(c.scale);
        scene.Render();
        for (Vec2 p : c.inside) {
            EXPECT_TRUE(Near(scene.At(p), kRed))
                << "at " << p.x << ", " << p.y << ": " << Describe(scene.At(p));
        }
        for (Vec2 p : c.outside) {
            EXPECT_TRUE(RenderScene::IsBackground(scene.At(p))) << "at " << p.x << ", " << p.y;
        }
        // Its bounds hold every point it covers, for visibility.
        Bounds bounds = box->WorldBounds();
        for (Vec2 p : c.inside) {
            EXPECT_TRUE(bounds.Contains(p));
        }
    }
}

// The fields ending in A and B set up two overlapping boxes, and aShows tells whether the red one,
// A, must be on top in the overlap.
struct Overlap {
    const char* name;
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    bool aShows; // A is made first
};

TEST(ShapeRenderer, SortingLayerThenOrderThenCreationDecideWhatShows) {
    const Overlap cases[] = {
        {"same layer and order: the later one", "Default", 0, "Default", 0, false},
        {"a higher order in the same layer", "Default", 5, "Default", 0, true},
        {"a later layer beats any order", "Foreground", -10, "Default", 10, true},
        {"an earlier layer loses to a later one", "Background", 10, "Level", -5, false},
        {"unknown layers sort as Default", "NoSuchLayer", 1, "Default", 0, true},
    };
    for (const Overlap& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene scene;
        ShapeRenderer* a = AddBox(scene, {0, 0}, {2, 2}, kRed);
        // Red covers x -1..1 and blue x -0.5..1.5. Both cover the probe at 0.5, only red covers
        // -0.8 and only blue covers 1.3. Red must be created first, since the case with equal
        // layer and order relies on the later box winning.
        ShapeRenderer* b = AddBox(scene, {0.5f, 0}, {2, 2}, kBlue);
        a->sortingLayer = c.layerA;
        a->orderInLayer = c.orderA;
        b->sortingLayer = c.layerB;
        b->orderInLayer = c.orderB;
        scene.Render();
        EXPECT_TRUE(Near(scene.At({0.5f, 0}), c.aShows ? kRed : kBlue)) << Describe(scene.At({0.5f, 0}));
        // Where they do not overlap each keeps its own colour.
        EXPECT_TRUE(Near(scene.At({-0.8f, 0}), kRed));
        EXPECT_TRUE(Near(scene.At({1.3f, 0}), kBlue));
    }
}

TEST(ShapeRenderer, GradientRunsFromBottomColourToTopColour) {
    RenderScene scene;
    ShapeRenderer* wall = AddBox(scene, {0, 0}, {2, 4}, kRed);
    wall->gradient = true;
    wall->topColor = Color::Hex(0xFFFFFF);
    wall->bottomColor = Color::Hex(0x000080);
    wall->transform().SetLocalRotation(180.0f); // the gradient belongs to the shape, not to the screen
    scene.Render();
    // Turned upside down: its top colour is now at the bottom of the screen.
    EXPECT_TRUE(Near(scene.At({0, -1.95f}), Color::Hex(0xFFFFFF), 12)) << Describe(scene.At({0, -1.95f}));
    // The wall reaches y 2, so 1.95 is about 1% of its height away from the end of the gradient.
    // The tolerance of 12 allows for that small step towards the other colour.
    EXPECT_TRUE(Near(scene.At({0, 1.95f}), Color::Hex(0x000080), 12)) << Describe(scene.At({0, 1.95f}));
    EXPECT_TRUE(Near(scene.At({0, 0}), Color::Lerp(Color::Hex(0x000080), Color::Hex(0xFFFFFF), 0.5f), 14))
        << Describe(scene.At({0, 0}));
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({0, 2.15f})));
    // Changed shape, changed picture: nothing of the last drawing is kept.
    wall->size = {2, 5};
    wall->topColor = Color::Hex(0x00FF00);
    scene.Render();
    // The wall now ends at y -2.5. This point was outside the old wall, which ended at -2, so it
    // turns green only if both the new size and the new colour are used.
    EXPECT_TRUE(Near(scene.At({0, -2.45f}), Color::Hex(0x00FF00), 12)) << Describe(scene.At({0, -2.45f}));
}

// Pixels of the pattern (neither the surface colour nor the background), inside and outside a
// world box; edge pixels (half a pixel either way) count as inside.
std::pair<int, int> CountPattern(const RenderScene& scene, Color surface, Bounds box) {
    int inside = 0;
    int outside = 0;
    // The camera's matrix maps world to pixels; its inverse places each odd pixel back in the
    // world, where it can be compared with the box.
    Affine2 toWorld = scene.camera->WorldToPixelMatrix(RenderScene::kWidth, RenderScene::kHeight).Inverse();
    for (int y = 0; y < scene.pixels.height; ++y) {
        for (int x = 0; x < scene.pixels.width; ++x) {
            Rgba8 p = scene.pixels.At(x, y);
            if (!Near(p, surface, 3) && !RenderScene::IsBackground(p)) {
                // Adding 0.5 takes the centre of the pixel rather than its corner, which would
                // shift each position by half a pixel.
                Vec2 w = toWorld.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                Bounds edge{box.min - Vec2{0.05f, 0.05f}, box.max + Vec2{0.05f, 0.05f}};
                (edge.Contains(w) ? inside : outside) += 1;
            }
        }
    }
    return {inside, outside};
}

TEST(ShapeRenderer, PatternsStayInsideTheShapeAndFollowTheirSeed) {
    struct Case {
        const char* name;
        ShapeRenderer::Kind kind;
        ShapeRenderer::Pattern pattern;
        Vec2 notInShape; // inside the box around the shape, outside the shape
    };
    // Each last point tests for paint beyond the outline: (0, 1.6) is just above the wall's top at
    // 1.5, (0, 1) is in the notch that dips to (0, 0), and (1.1, 1.4) is about 1.78 from the
    // centre of a circle of radius 1.2.
    const Case cases[] = {
        {"brick wall", ShapeRenderer::Kind::Box, ShapeRenderer::Pattern::Brick, {0, 1.6f}},
        {"brick on a concave outline",
         ShapeRenderer::Kind::Polygon,
         ShapeRenderer::Pattern::Brick,
         {0, 1.0f}},
        {"rock flecks", ShapeRenderer::Kind::Circle, ShapeRenderer::Pattern::Speckle, {1.1f, 1.4f}},
    };
    const Bounds box{{-1.2f, -1.5f}, {1.2f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws the case from nothing with the given seed and returns a copy of the picture's
        // bytes, which stays valid after the scene is gone. Radius and points are set for every
        // kind, so one setup serves all three cases.
        auto draw = [&](int seed) {
            RenderScene scene;
            ShapeRenderer* wall = AddBox(scene, {0, 0}, {2.4f, 3}, kRed);
            wall->kind = c.kind;
            wall->radius = 1.2f;
            wall->points = {{-1.2f, -1.5f}, {1.2f, -1.5f}, {1.2f, 1.5f}, {0, 0}, {-1.2f, 1.5f}};
            wall->pattern = c.pattern;
            wall->patternColor = Color::Hex(0x20FF20);
            wall->patternScale = 0.3f;
            wall->seed = seed;
            scene.Render();
            auto [inside, outside] = CountPattern(scene, kRed, box);
            EXPECT_GT(inside, 40);
            EXPECT_EQ(outside, 0);
            // CountPattern knows only the box around the shape, so it would count paint in the
            // polygon's notch as inside. This probe covers that gap.
            EXPECT_TRUE(RenderScene::IsBackground(scene.At(c.notInShape)));
            return scene.pixels.rgba;
        };
        std::vector<uint8_t> first = draw(3);
        // Equal seeds must give the same bytes in two separate scenes, and another seed must
        // change the picture.
        EXPECT_EQ(draw(3), first);
        EXPECT_NE(draw(4), first);
    }
}

TEST(ShapeRenderer, GlowLightsAroundTheShapeAndWidensItsBounds) {
    RenderScene scene;
    ShapeRenderer* lava = AddBox(scene, {0, 0}, {1, 1}, Color::Hex(0xFF5A1F));
    lava->kind = ShapeRenderer::Kind::Circle;
    lava->radius = 0.5f;
    // Taken before the glow is set, to compare with the bounds afterwards.
    Bounds plain = lava->WorldBounds();
    lava->glowColor = Color::Hex(0xFF5A1F, 0.8f);
    lava->glowRadius = 1.5f;
    scene.Render();
    Rgba8 halo = scene.At({0.8f, 0});
    EXPECT_FALSE(RenderScene::IsBackground(halo));
    EXPECT_GT(halo.r, halo.b);
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({1.6f, 0})));
    Bounds lit = lava->WorldBounds();
    EXPECT_NEAR(plain.max.x, 0.5f, 1e-4f);
    // The glow radius is measured from the centre, not added to the circle's own: the bounds end
    // at 1.5, not at 0.5 + 1.5 = 2. The background probe at 1.6 agrees with this.
    EXPECT_NEAR(lit.max.x, 1.5f, 1e-4f);
    EXPECT_NEAR(lit.min.y, -1.5f, 1e-4f);
}

TEST(ShapeRenderer, OutlineDrawsOnTheEdgeInItsOwnColour) {
    const Color edge = Color::Hex(0x10E0E0);
    for (auto kind : {ShapeRenderer::Kind::Box, ShapeRenderer::Kind::Circle, ShapeRenderer::Kind::Capsule}) {
        SCOPED_TRACE(static_cast<int>(kind));
        RenderScene scene;
        ShapeRenderer* s = AddBox(scene, {0, 0}, {2, 2}, kRed);
        s->kind = kind;
        // With a size of 2 by 2 and a radius of 1, the edge is expected at distance 1 along both
        // axes for each kind, so the same probes serve all three.
        s->radius = 1.0f;
        s->outlineColor = edge;
        s->outlineWidth = 0.2f;
        scene.Render();
        EXPECT_TRUE(Near(scene.At({0, 0}), kRed));
        // At 0.97 the probe is just within the edge, so an outline lying wholly outside the shape
        // would fail here.
        EXPECT_TRUE(Near(scene.At({0.97f, 0}), edge)) << Describe(scene.At({0.97f, 0}));
        EXPECT_TRUE(Near(scene.At({0, -0.97f}), edge)) << Describe(scene.At({0, -0.97f}));
        EXPECT_TRUE(RenderScene::IsBackground(scene.At({1.2f, 0})));
    }
}

} // namespace
} // namespace kast
