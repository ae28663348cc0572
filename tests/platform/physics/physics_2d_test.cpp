/*
 * Checks line casts, raycasts and overlap queries against one row of three unit blocks. The
 * fixture builds the row before each test and keeps raw collider pointers, which the tests compare
 * with what a query returns. No frame is stepped before the first query, so colliders must be
 * findable as soon as they are added. The last test does step the world, to see a stored hit turn
 * empty.
 */
#include "physics_test_support.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

// Three blocks on the x axis: A at 2 (layer 3), B at 4, and a trigger T at 6, each 1 wide.
class Physics2DTest : public PhysicsTest {
protected:
    void SetUp() override {
        SceneObject& a = Object("A", {2.0f, 0.0f});
        a.tag = "StickBarrie";
        // B and T stay on the default layer 0, so a mask can pick out or leave out A alone.
        a.SetLayer(3);
        m_a = Box(a, {1.0f, 1.0f});
        m_b = Box(Object("B", {4.0f, 0.0f}), {1.0f, 1.0f});
        m_t = Box(Object("T", {6.0f, 0.0f}), {1.0f, 1.0f}, true);
    }
    Collider2D* m_a = nullptr;
    Collider2D* m_b = nullptr;
    Collider2D* m_t = nullptr;
};

TEST_F(Physics2DTest, LineCastReportsTheContainingThenTheClosestCollider) {
    const int notA = LayerMask::All & ~LayerMask::Of(3);
    struct Case {
        const char* name;
        Vec2 from;
        Vec2 to;
        int mask;
        char expected; // 'A', 'B', 'T', or 0 for no hit
        float distance;
        Vec2 normal;
    };
    // Seen from the left the near faces lie at 1.5, 3.5 and 5.5. A cast from 0 meets A after 1.5,
    // and one from 9 meets T's right face at 6.5 after 2.5. A cast starting inside a block reports
    // distance 0 and a normal against its direction; a single point has no direction, so its
    // normal is zero.
    const Case cases[] = {
        {"point inside", {2.2f, 0.1f}, {2.2f, 0.1f}, LayerMask::All, 'A', 0.0f, {}},
        {"starts inside", {2.2f, 0.0f}, {9.0f, 0.0f}, LayerMask::All, 'A', 0.0f, {-1.0f, 0.0f}},
        {"closest of several", {0.0f, 0.0f}, {9.0f, 0.0f}, LayerMask::All, 'A', 1.5f, {-1.0f, 0.0f}},
        {"from the other side", {9.0f, 0.0f}, {0.0f, 0.0f}, LayerMask::All, 'T', 2.5f, {1.0f, 0.0f}},
        {"masked out", {0.0f, 0.0f}, {9.0f, 0.0f}, notA, 'B', 3.5f, {-1.0f, 0.0f}},
        {"point inside, masked out", {2.2f, 0.1f}, {2.2f, 0.1f}, notA, 0, 0.0f, {}},
        {"trigger", {5.0f, 0.0f}, {9.0f, 0.0f}, LayerMask::All, 'T', 0.5f, {-1.0f, 0.0f}},
        {"short of everything", {0.0f, 0.0f}, {1.0f, 0.0f}, LayerMask::All, 0, 0.0f, {}},
        {"point outside", {3.0f, 0.0f}, {3.0f, 0.0f}, LayerMask::All, 0, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CastHit hit = Physics2D::LineCast(c.from, c.to, c.mask);
        Collider2D* expected = c.expected == 'A'   ? m_a
                               : c.expected == 'B' ? m_b
                               : c.expected == 'T' ? m_t
                                                   : nullptr;
        EXPECT_EQ(hit.collider.Get(), expected);
        EXPECT_EQ(static_cast<bool>(hit), expected != nullptr);
        if (expected == nullptr) {
            EXPECT_EQ(hit.tag(), "");
            EXPECT_EQ(hit.name(), "");
            continue;
        }
        EXPECT_EQ(hit.name(), expected->gameObject().name);
        EXPECT_EQ(hit.tag(), expected->gameObject().tag);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        const float length = (c.to - c.from).Length();
        // From 0 to 9 with a hit at 1.5 the fraction is 1.5 / 9, about 0.167. A point has length
        // 0, so the division is skipped.
        EXPECT_NEAR(hit.fraction, length > 0.0f ? c.distance / length : 0.0f, 0.01f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    }
}

TEST_F(Physics2DTest, RaycastGoesAlongADirectionForADistance) {
    // A's near face is at 1.5: a reach of 2 gets there, a reach of 1 does not.
    EXPECT_EQ(Physics2D::Raycast({0.0f, 0.0f}, {5.0f, 0.0f}, 2.0f).collider.Get(), m_a);
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f));
    EXPECT_EQ(Physics2D::Raycast({4.0f, 3.0f}, {0.0f, -1.0f}).collider.Get(), m_b);
    EXPECT_NEAR(Physics2D::Raycast({4.0f, 3.0f}, {0.0f, -1.0f}).point.y, 0.5f, 1e-3f);
}

TEST_F(Physics2DTest, OverlapCircleHonoursTheMask) {
    // The disc at 3 reaches both A (to 2.5) and B (from 3.5).
    EXPECT_EQ(Physics2D::OverlapCircle({3.0f, 0.0f}, 0.6f, LayerMask::Of(3)), m_a);
    EXPECT_EQ(Physics2D::OverlapCircle({3.0f, 0.0f}, 0.6f, LayerMask::Of(0)), m_b);
    EXPECT_EQ(Physics2D::OverlapCircle({3.0f, 0.0f}, 0.6f, LayerMask::Of({1, 2})), nullptr);
    // This disc spans 2.6 to 3.4 and fits in the gap between A and B.
    EXPECT_EQ(Physics2D::OverlapCircle({3.0f, 0.0f}, 0.4f), nullptr);
    auto all = Physics2D::OverlapCircleAll({3.0f, 0.0f}, 0.6f);
    EXPECT_EQ(all.size(), 2u);
    // The disc's lowest point is 0.45, just under T's top at 0.5, and triggers count as overlaps.
    EXPECT_EQ(Physics2D::OverlapCircle({6.0f, 0.9f}, 0.45f), m_t);
    EXPECT_EQ(Physics2D::OverlapPoint({4.4f, -0.4f}), m_b);
}

TEST_F(Physics2DTest, AKeptHitReadsAsNoneOnceItsColliderIsDestroyed) {
    CastHit hit = Physics2D::LineCast({0.0f, 0.0f}, {9.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.tag(), "StickBarrie");
    // m_a is a raw pointer and must not be used after this; the stored hit has to notice the loss
    // by itself.
    world.Destroy(m_a->gameObject());
    Step();
    EXPECT_FALSE(hit);
    EXPECT_EQ(hit.tag(), "");
    EXPECT_EQ(Physics2D::LineCast({0.0f, 0.0f}, {9.0f, 0.0f}).collider.Get(), m_b);
}

} // namespace
} // namespace kast::physics_test
