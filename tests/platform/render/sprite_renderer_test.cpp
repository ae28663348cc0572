/*
 * Renders a single SpriteRenderer in a scene and samples the picture at world positions to check
 * its placement, size, mirroring and tint. AddCornerSprite puts a lopsided picture into
 * SpriteLibrary, and the component refers to it only by name, so each test adds the picture before
 * it renders.
 */
#include "platform/render/render_test_scene.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using render_test::Describe;
using render_test::Near;
using render_test::RenderScene;

const Color kPaint = Color::Hex(0xF0C020);

// A picture painted only in its top-right quarter, so every mirroring shows.
void AddCornerSprite() {
    VectorSprite sprite;
    sprite.name = "test_corner";
    sprite.size = {2, 2};
    ShapeAttachment corner;
    corner.type = ShapeAttachment::Type::Rect;
    // A centre of 0.5 and a side of 1 cover 0 to 1 on both axes, one quarter of a box that runs
    // from -1 to 1.
    corner.center = {0.5f, 0.5f};
    corner.size = {1, 1};
    corner.fill = kPaint;
    sprite.shapes = {corner};
    SpriteLibrary::Add(sprite);
}

TEST(SpriteRenderer, DrawsItsBoxAtTheObjectAndFlipsAboutIt) {
    AddCornerSprite();
    struct Case {
        const char* name;
        bool flipX;
        bool flipY;
        Vec2 painted; // a point of the painted quarter, relative to the object
    };
    const Case cases[] = {
        {"as authored", false, false, {1, 1}},
        {"flipped in x", true, false, {-1, 1}},
        {"flipped in y", false, true, {1, -1}},
        {"flipped both ways", true, true, {-1, -1}},
    };
    // Away from the origin on both axes, so a flip about the world's origin instead of the object
    // would put the paint in the wrong place.
    const Vec2 at{0.5f, -1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene scene;
        SceneObject& o = scene.world.CreateObject("icon");
        o.transform.SetPosition(at);
        auto* sprite = o.AddComponent<SpriteRenderer>();
        sprite->sprite = "test_corner";
        sprite->size = {4, 4}; // twice the authored box: the painted quarter is 2 x 2
        sprite->flipX = c.flipX;
        sprite->flipY = c.flipY;
        scene.Render();
        // The centres of all four quarters are sampled, so paint left behind in the old quarter
        // fails as surely as paint missing from the new one.
        for (Vec2 q : {Vec2{1, 1}, Vec2{-1, 1}, Vec2{1, -1}, Vec2{-1, -1}}) {
            Rgba8 p = scene.At(at + q);
            if (q == c.painted) {
                EXPECT_TRUE(Near(p, kPaint)) << q.x << ", " << q.y << ": " << Describe(p);
            } else {
                EXPECT_TRUE(RenderScene::IsBackground(p)) << q.x << ", " << q.y << ": " << Describe(p);
            }
        }
        Bounds b = sprite->WorldBounds();
        // Half the size of 4 lies on each side of the object, whichever way it is flipped: min x
        // is 0.5 - 2 = -1.5 and max y is -1 + 2 = 1.
        EXPECT_NEAR(b.min.x, at.x - 2, 1e-4f);
        EXPECT_NEAR(b.max.y, at.y + 2, 1e-4f);
    }
}

TEST(SpriteRenderer, TintMultipliesAndAnUnknownNameDrawsNothing) {
    AddCornerSprite();
    RenderScene scene;
    auto* sprite = scene.world.CreateObject("icon").AddComponent<SpriteRenderer>();
    sprite->sprite = "test_corner";
    sprite->color = Color{1, 0.5f, 0, 1};
    scene.Render();
    // Without a size the sprite keeps its authored 2 x 2 box.
    EXPECT_TRUE(Near(scene.At({0.5f, 0.5f}), Color{kPaint.r, kPaint.g * 0.5f, 0, 1}, 3))
        << Describe(scene.At({0.5f, 0.5f}));
    // The authored box ends at x = 1, so 1.2 is just outside it.
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({1.2f, 0.5f})));
    // Capturing starts after the good render, so the message can only come from the unknown name.
    render_test::LogCapture log;
    sprite->sprite = "test_not_there";
    scene.Render();
    EXPECT_EQ(scene.InkCount(), 0);
    EXPECT_TRUE(log.Mentions("test_not_there"));
}

} // namespace
} // namespace kast
