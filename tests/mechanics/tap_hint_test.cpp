/*
 * Checks the hand that shows a player what to touch: where it rests, how it moves and when it
 * disappears. A hint finds its target by the name in its pin field, which may be a pin or a rope,
 * and Pointing() tells whether it has one. The cases compare the hand's path with that target over
 * a run of frames, then change the level and expect the hint to deactivate itself. The
 * parameterised suite runs one such check for several ways of ending it.
 */
#include "mech_rig.h"
#include "mechanics/stick_barrier.h"
#include "mechanics/tap_hint.h"
#include "platform/physics/collider_2d.h"

#include <algorithm>
#include <functional>
#include <string>

namespace kast {
namespace {

using testing::MechScene;

// The members are made public because the GoneCase lambdas and Centre() take the fixture from
// outside the class and could not reach protected ones.
class TapHintTest : public MechScene {
public:
    // What the cases below act through.
    using MechScene::Find;
    using MechScene::gm;
    using MechScene::h;

protected:
    TapHint& Hint() { return Get<TapHint>("Hint"); }
};

TEST_F(TapHintTest, RestsOnItsPinAndTapsIt) {
    Open("levels/fixtures/mech_hint.json");
    TapHint& hint = Hint();
    ASSERT_TRUE(hint.Pointing());
    const Vec2 pin = Find("left").GetComponent<Collider2D>()->bounds().Center();
    EXPECT_LT(Vec2::Distance(hint.transform().position(), pin), 1e-3f);
    // Over a tap the fingertip comes down onto the pin and lifts off again, never far.
    float nearest = 1.0f;
    // The two extremes start at the wrong ends, nearest at 1 and farthest at 0, so the first
    // samples replace them.
    float farthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        h.Frames(1);
        const float d = Vec2::Distance(hint.hand->position(), pin);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_LT(nearest, 0.02f);
    EXPECT_GT(farthest, 0.05f);
    EXPECT_LT(farthest, 0.2f);
    EXPECT_TRUE(hint.gameObject().activeSelf());
}

struct GoneCase {
    const char* name;
    std::function<void(TapHintTest&)> act;
};

class TapHintGone : public TapHintTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(TapHintGone, ForGoodOnceAnyPinMovesOrTheLevelIsDecided) {
    Open("levels/fixtures/mech_hint.json");
    TapHint& hint = Hint();
    h.Frames(10);
    ASSERT_TRUE(hint.gameObject().activeSelf());
    GetParam().act(*this);
    h.Frames(2);
    EXPECT_FALSE(hint.gameObject().activeSelf());
    EXPECT_FALSE(hint.Pointing());
    // The extra 30 frames show that the hint does not come back after hiding.
    h.Frames(30);
    EXPECT_FALSE(hint.gameObject().activeSelf());
}

// Aims at the middle of the collider, which need not be the object's own position.
Vec2 Centre(TapHintTest& t, const char* pin) {
    return t.Find(pin).GetComponent<Collider2D>()->bounds().Center();
}

INSTANTIATE_TEST_SUITE_P(
    Hint, TapHintGone,
    ::testing::Values(GoneCase{"itsOwnPinPulled", [](TapHintTest& t) { t.h.Tap(Centre(t, "left")); }},
                      GoneCase{"anotherPinPulled", [](TapHintTest& t) { t.h.Tap(Centre(t, "right")); }},
                      GoneCase{"anotherPinGone", [](TapHintTest& t) { t.Find("right").SetActive(false); }},
                      GoneCase{"levelLost",
                               [](TapHintTest& t) { t.gm().gameState = GameManager::GAMESTATE::LOSE; }}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// A hint naming no pin of the level never shows.
TEST_F(TapHintTest, NamingNoPinOfTheLevelStaysHidden) {
    Open("levels/fixtures/mech_hint.json");
    SceneObject& stray = h.world().CreateObject("StrayHint");
    stray.transform.SetParent(root != nullptr ? &root->transform : nullptr);
    stray.AddComponent<TapHint>()->pin = "nowhere";
    h.Frames(2);
    EXPECT_FALSE(stray.activeSelf());
    EXPECT_FALSE(stray.GetComponent<TapHint>()->Pointing());
}

// Named a rope, the hand sweeps across its middle the way a cut goes, with no ring, and goes once
// any rope is cut.
TEST_F(TapHintTest, SweepsAcrossARopeUntilOneIsCut) {
    Open("levels/fixtures/mech_ropes.json");
    SceneObject* made = h.Spawn("mechanics/tap_hint");
    ASSERT_NE(made, nullptr);
    made->transform.SetParent(&root->transform);
    TapHint& hint = *made->GetComponent<TapHint>();
    // Named before the first frame runs, so the hint looks for the rope from the start.
    hint.pin = "ropeA";
    h.Frames(1);
    ASSERT_TRUE(hint.Pointing());
    EXPECT_FALSE(hint.ring->gameObject().activeSelf());
    const float ropeX = Find("ropeA").transform.position().x;
    float left = 10.0f;
    float right = -10.0f;
    for (int i = 0; i < 90; ++i) {
        h.Frames(1);
        const Vec2 p = hint.hand->position();
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        // The sweep is level: the height may stray 0.05 while x must pass 0.3 beyond the rope on
        // both sides.
        EXPECT_NEAR(p.y, hint.transform().position().y, 0.05f);
    }
    EXPECT_LT(left, ropeX - 0.3f);
    EXPECT_GT(right, ropeX + 0.3f);
    // Switching off the segments stands for a cut. It is done to ropeB while the hint names ropeA,
    // which proves that any rope will do.
    for (Transform* seg : Find("ropeB/Segments").transform.children()) {
        seg->gameObject().SetActive(false);
    }
    h.Frames(2);
    EXPECT_FALSE(made->activeSelf());
}

} // namespace
} // namespace kast
