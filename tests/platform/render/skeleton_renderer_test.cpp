#include "platform/render/render_test_scene.h"
#include "platform/render/skeleton_renderer.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using render_test::ContentRoot;
using render_test::Describe;
using render_test::LogCapture;
using render_test::Near;
using render_test::RenderScene;

// The fixture figure: a blue torso over the root (x -0.2..0.2, y 0.4..1.0 in its setup pose), and
// a hand off to its right at (0.2, 1.6).
const Color kTorso = Color::Hex(0x3366CC);

class SkeletonRendererTest : public ::testing::Test {
protected:
    SkeletonRendererTest() : root(KAST_TEST_FIXTURES) { SkeletonRenderer::ClearCache(); }
    ~SkeletonRendererTest() override { SkeletonRenderer::ClearCache(); }

    SkeletonRenderer* AddFigure(Vec2 at, const std::string& file = "anim/figure.json") {
        SceneObject& o = scene.world.CreateObject("figure");
        o.transform.SetPosition(at);
        auto* sk = o.AddComponent<SkeletonRenderer>();
        sk->skeletonFile = file;
        return sk;
    }
    static Vec2 Hand(SkeletonRenderer& sk) { return sk.skeleton().FindBone("hand")->WorldPosition(); }

    ContentRoot root;
    RenderScene scene;
};

TEST_F(SkeletonRendererTest, FollowsItsObjectAndMirrorsWithItsFacing) {
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 objectScale;
        float facing; // the skeleton's own scaleX
        Vec2 hand;
        Vec2 torso; // a point on the torso, world units
    };
    const Case cases[] = {
        {"at its object", {1, -2}, {1, 1}, 1, {1.2f, -0.4f}, {1.1f, -1.3f}},
        {"facing left", {1, -2}, {1, 1}, -1, {0.8f, -0.4f}, {0.9f, -1.3f}},
        {"object twice as big", {-1, -3}, {2, 2}, 1, {-0.6f, 0.2f}, {-0.7f, -1.6f}},
        {"big and facing left", {-1, -3}, {2, 2}, -1, {-1.4f, 0.2f}, {-1.3f, -1.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonRenderer* sk = AddFigure({0, 0});
        ASSERT_TRUE(sk->HasData());
        sk->transform().SetPosition(c.position);
        sk->transform().SetLocalScale(c.objectScale);
        sk->skeleton().scaleX = c.facing;
        scene.world.Frame(1.0f / 60.0f);
        Vec2 hand = Hand(*sk);
        EXPECT_NEAR(hand.x, c.hand.x, 1e-4f);
        EXPECT_NEAR(hand.y, c.hand.y, 1e-4f);
        // The facing stays what game code set; the object's size is not folded into it.
        EXPECT_EQ(sk->skeleton().scaleX, c.facing);
        scene.Render();
        EXPECT_TRUE(Near(scene.At(c.torso), kTorso)) << Describe(scene.At(c.torso));
        // The hand shows where its bone is, and nothing shows at its mirror image across the object.
        EXPECT_FALSE(RenderScene::IsBackground(scene.At(c.hand)));
        EXPECT_TRUE(RenderScene::IsBackground(scene.At({2 * c.position.x - c.hand.x, c.hand.y})));
        Bounds b = sk->WorldBounds();
        EXPECT_TRUE(b.Contains(c.torso));
        EXPECT_TRUE(b.Contains(c.hand));
        scene.world.Destroy(sk->gameObject());
        scene.world.Frame(1.0f / 60.0f);
    }
}

TEST_F(SkeletonRendererTest, PlaysItsStartAnimationAtItsTimeScale) {
    for (float timeScale : {1.0f, 2.0f}) {
        SCOPED_TRACE(timeScale);
        SkeletonRenderer* sk = AddFigure({0, 0});
        sk->startAnimation = "open"; // a one-shot of 0.5 s that swings the arm down to the right
        sk->loop = false;
        sk->timeScale = timeScale;
        int completions = 0;
        sk->state().AddCompleteListener([&](TrackEntry&) { ++completions; });
        EXPECT_EQ(sk->state().CurrentName(0), "open");
        scene.world.RunFor(0.5f / timeScale - 0.05f);
        EXPECT_EQ(completions, 0);
        scene.world.RunFor(0.1f);
        EXPECT_EQ(completions, 1);
        Vec2 hand = Hand(*sk);
        EXPECT_NEAR(hand.x, 1.2f, 1e-3f);
        EXPECT_NEAR(hand.y, 0.6f, 1e-3f);
        scene.world.Destroy(sk->gameObject());
        scene.world.Frame(1.0f / 60.0f);
    }
}

TEST_F(SkeletonRendererTest, SharesDataByPathAndSurvivesBadFiles) {
    SkeletonRenderer* a = AddFigure({-1, 0});
    SkeletonRenderer* b = AddFigure({1, 0});
    EXPECT_EQ(a->skeleton().SharedData(), b->skeleton().SharedData());
    // A skin and a start animation the file lacks are reported; the figure still shows.
    b->skin = "no_such_skin";
    LogCapture log;
    b->SetSkeletonFile("anim/figure.json");
    EXPECT_TRUE(log.Mentions("no_such_skin"));
    for (const char* bad :
         {"anim/missing.json", "anim/broken_parent.json", "../fixtures/anim/figure.json", ""}) {
        SCOPED_TRACE(bad);
        LogCapture::Lines().clear();
        SkeletonRenderer* sk = AddFigure({0, -3}, bad);
        scene.world.Frame(1.0f / 60.0f);
        EXPECT_FALSE(sk->HasData());
        EXPECT_FALSE(LogCapture::Lines().empty());
        Bounds box = sk->WorldBounds();
        EXPECT_EQ(box.min, (Vec2{0, -3}));
        EXPECT_EQ(box.max, (Vec2{0, -3}));
    }
    scene.Render();
    EXPECT_TRUE(Near(scene.At({-1, 0.7f}), kTorso));
    EXPECT_TRUE(RenderScene::IsBackground(scene.At({0, -2.5f})));
}

} // namespace
} // namespace kast
