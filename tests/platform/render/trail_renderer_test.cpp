#include "platform/render/render_test_scene.h"
#include "platform/render/trail_renderer.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using render_test::Describe;
using render_test::RenderScene;

constexpr float kFrame = 1.0f / 60.0f;

TrailRenderer* AddTrail(RenderScene& scene, Vec2 at) {
    SceneObject& o = scene.world.CreateObject("Mouse Trail");
    o.transform.SetPosition(at);
    auto* trail = o.AddComponent<TrailRenderer>();
    trail->minVertexDistance = 0.01f;
    return trail;
}

// Moves the trail's object by `step` a frame for `frames` frames.
void Sweep(RenderScene& scene, TrailRenderer& trail, Vec2 step, int frames) {
    for (int i = 0; i < frames; ++i) {
        trail.transform().Translate(step);
        scene.world.Frame(kFrame);
    }
}

TEST(TrailRenderer, ForgetsPointsOlderThanItsTime) {
    RenderScene scene;
    TrailRenderer* trail = AddTrail(scene, {-4, 0});
    trail->time = 0.25f;
    Sweep(scene, *trail, {0.05f, 0}, 60);
    // A point a frame, each living a quarter second: fifteen of them, the oldest 0.25 s behind.
    EXPECT_GE(trail->positionCount(), 14);
    EXPECT_LE(trail->positionCount(), 16);
    float head = trail->transform().position().x;
    EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).x, head, 1e-4f);
    EXPECT_GE(trail->GetPosition(0).x, head - 0.05f * 16 - 1e-4f);
    // Standing still, it shrinks away to the one point where it stands.
    scene.world.RunFor(0.3f, kFrame);
    EXPECT_EQ(trail->positionCount(), 1);
    // A time of zero or less keeps nothing, as when a trail is reset by a negative time.
    trail->time = -1.0f;
    scene.world.Frame(kFrame);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailRenderer, ClearStartsAfreshAndNotEmittingAddsNothing) {
    RenderScene scene;
    TrailRenderer* trail = AddTrail(scene, {0, 0});
    trail->time = 1.0f;
    Sweep(scene, *trail, {0.05f, 0}, 20);
    ASSERT_GT(trail->positionCount(), 10);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->transform().SetPosition({3, 3});
    scene.world.Frame(kFrame);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), (Vec2{3, 3}));

    trail->emitting = false;
    Sweep(scene, *trail, {0, -0.05f}, 30);
    EXPECT_EQ(trail->positionCount(), 1);
    scene.world.RunFor(1.1f, kFrame);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailRenderer, KeepsAPointOnlyAfterMovingItsMinimumDistance) {
    RenderScene scene;
    TrailRenderer* trail = AddTrail(scene, {0, 0});
    trail->time = 10.0f;
    trail->minVertexDistance = 0.1f;
    Sweep(scene, *trail, {0.01f, 0}, 100);
    // One metre in hundredths: a point every tenth, plus the first.
    EXPECT_GE(trail->positionCount(), 10);
    EXPECT_LE(trail->positionCount(), 11);
    for (int i = 1; i < trail->positionCount(); ++i) {
        EXPECT_GE(Vec2::Distance(trail->GetPosition(i), trail->GetPosition(i - 1)), 0.1f - 1e-4f);
    }
}

TEST(TrailRenderer, DrawsARibbonThatTapersAndFadesTowardsItsTail) {
    RenderScene scene;
    TrailRenderer* trail = AddTrail(scene, {-2, 0});
    trail->time = 0.5f;
    trail->startWidth = 0.6f;
    trail->endWidth = 0.0f;
    trail->startColor = Color::Hex(0xFF0000);
    trail->endColor = Color::Hex(0xFF0000, 0.0f);
    trail->numCapVertices = 3;
    Sweep(scene, *trail, {4.0f / 30.0f, 0}, 30); // from -2 to 2 in half a second
    scene.Render();
    // Near the head: full width, full colour; an off-centre point is still covered.
    Rgba8 head = scene.At({1.7f, 0.2f});
    EXPECT_GT(head.r, 150) << Describe(head);
    // Near the tail the ribbon is thin and faint: the same offset misses it.
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({-1.6f, 0.2f})));
    Rgba8 middle = scene.At({0, 0});
    EXPECT_GT(middle.r, 20);
    EXPECT_LT(middle.r, head.r);
    // The round cap reaches past the head, no further than half the width.
    EXPECT_FALSE(RenderScene::IsBackground(scene.At({2.2f, 0})));
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({2.4f, 0})));
    Bounds b = trail->WorldBounds();
    EXPECT_LE(b.min.x, -1.5f);
    EXPECT_GE(b.max.x, 2.0f);
}

} // namespace
} // namespace kast
