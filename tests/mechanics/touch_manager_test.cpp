#include "game/utils.h"
#include "mechanics/object_pooler_manager.h"
#include "mechanics/rope_manager.h"
#include "mechanics/rope_node.h"
#include "mechanics/stick_barrier.h"
#include "mechanics/touch_manager.h"
#include "mech_rig.h"
#include "platform/input/input.h"
#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <vector>

namespace kast {
namespace {

using testing::MechScene;

class TouchManagerTest : public MechScene {
protected:
    void OpenWith(const char* level) {
        Open(level);
        touch = h.world().FindObjectOfType<TouchManager>();
        ASSERT_NE(touch, nullptr);
    }
    bool TrailShown() { return touch->trailTransform && touch->trailTransform->gameObject().activeSelf(); }
    TouchManager* touch = nullptr;
};

TEST_F(TouchManagerTest, TapStartsAPinOnceWhateverTheHoldDoes) {
    OpenWith("levels/fixtures/mech_pins.json");
    StickBarrier& flyer = Get<StickBarrier>("flyer");
    h.driver().Hold({0.0f, 3.0f}, 0.3f);
    EXPECT_TRUE(flyer.beginMove);
    EXPECT_EQ(Played("acMoveStick"), 1);
    EXPECT_EQ(Played("acMoveStickClick"), 0);
    EXPECT_TRUE(std::any_of(gm().mapLevel->lstAllStick.begin(), gm().mapLevel->lstAllStick.end(),
                            [&flyer](const Ref<StickBarrier>& r) { return r.Get() == &flyer; }))
        << "a directional pin leaves the list only when it has left the screen";
    EXPECT_FALSE(TrailShown()); // no rope manager: no trail
}

TEST_F(TouchManagerTest, FastSwipeOverTwoPinsStartsOnlyTheFirst) {
    OpenWith("levels/fixtures/mech_pins.json");
    h.Swipe({-1.5f, -2.5f}, {1.5f, -2.5f}, 0.0f); // press, one move across both, release
    EXPECT_TRUE(Get<StickBarrier>("first").beginMove);
    EXPECT_FALSE(Get<StickBarrier>("second").beginMove);
    EXPECT_EQ(Played("acMoveStick"), 1);
}

TEST_F(TouchManagerTest, FreePinLeavesTheKeyListAtItsFirstTouch) {
    OpenWith("levels/fixtures/mech_pins.json");
    StickBarrier& free = Get<StickBarrier>("free");
    ASSERT_EQ(gm().mapLevel->lstAllStick.size(), 2u);
    h.Tap(free.transform().position());
    EXPECT_TRUE(free.beginMove);
    EXPECT_LT(Vec2::Distance(free.transform().localPosition(), free.vStartPos), 0.2f); // barely moved
    ASSERT_EQ(gm().mapLevel->lstAllStick.size(), 1u);
    EXPECT_EQ(gm().mapLevel->lstAllStick[0]->name(), "flyer");
    EXPECT_EQ(Played("acMoveStickClick"), 1);
}

TEST_F(TouchManagerTest, TouchesOutsidePlayDoNothing) {
    OpenWith("levels/fixtures/mech_ropes.json");
    for (GS state : {GS::BEGIN, GS::WIN, GS::LOSE}) {
        gm().gameState = state;
        h.Swipe({-2.0f, 2.2f}, {2.0f, 2.2f}, 0.2f);
        EXPECT_FALSE(touch->cutOn);
        EXPECT_FALSE(TrailShown());
    }
    EXPECT_EQ(Played("acCutRope"), 0);
    for (RopeNode* node : root->GetComponentsInChildren<RopeNode>()) {
        EXPECT_TRUE(node->gameObject().activeSelf());
    }
}

TEST_F(TouchManagerTest, SwipeAcrossARopeCutsEverySegmentOfThatRopeOnly) {
    OpenWith("levels/fixtures/mech_ropes.json");
    EXPECT_TRUE(gm().canUseTrail); // the rope manager asks for the trail
    SceneObject& weightA = Find("ropeA/Weight");
    h.Run(0.5f);
    const float hung = weightA.transform.position().y;
    // Begins left of the rope and ends between the two ropes.
    Input::PointerDown(Driver::WorldToScreen({-2.2f, 2.2f}));
    h.Frames(1);
    for (int i = 1; i <= 6; ++i) {
        Input::PointerMove(Driver::WorldToScreen({-2.2f + 0.3f * static_cast<float>(i), 2.2f}));
        h.Frames(1);
    }
    EXPECT_TRUE(TrailShown());
    Input::PointerUp(Driver::WorldToScreen({-0.4f, 2.2f}));
    h.Frames(1);
    EXPECT_FALSE(TrailShown()); // cleared and hidden on release
    EXPECT_EQ(Played("acCutRope"), 1);
    for (Transform* seg : Find("ropeA/Segments").transform.children()) {
        EXPECT_FALSE(seg->gameObject().activeSelf()) << seg->gameObject().name;
    }
    for (Transform* seg : Find("ropeB/Segments").transform.children()) {
        EXPECT_TRUE(seg->gameObject().activeSelf()) << seg->gameObject().name;
    }
    h.Run(0.5f);
    EXPECT_LT(weightA.transform.position().y, hung - 0.5f); // nothing holds it now
    EXPECT_GT(Find("ropeB/Weight").transform.position().y, hung - 0.1f);
}

TEST_F(TouchManagerTest, RopeRemovedByNumberGoesHalfASecondLater) {
    OpenWith("levels/fixtures/mech_ropes.json");
    ASSERT_NE(RopeManager::Instance, nullptr);
    RopeManager::Instance->UnUseRope(1);
    h.Run(0.4f);
    EXPECT_TRUE(Find("ropeB/Segments/Segment0").activeSelf());
    h.Run(0.2f);
    for (Transform* seg : Find("ropeB/Segments").transform.children()) {
        EXPECT_FALSE(seg->gameObject().activeSelf());
        EXPECT_FALSE(seg->gameObject().GetComponent<RopeNode>()->hingeJoin2D->enabled());
    }
    EXPECT_TRUE(Find("ropeA/Segments/Segment0").activeSelf());
}

TEST(RopeManager, LevelWithoutRopesKeepsTheTrailSetting) {
    testing::FakeServices services;
    GameHarness h;
    testing::PlayRig::Install(h.world(), testing::PlayRig::Options{.isTest = true});
    ASSERT_NE(h.Spawn("levels/fixtures/mech_pins.json"), nullptr);
    h.Frames(2);
    EXPECT_FALSE(GameManager::Instance->canUseTrail);
}

} // namespace
} // namespace kast

namespace kast {
namespace {

// The authored play scene carries the input handler and the pools: a pin of a level from the
// catalogue can be pulled out and retired.
TEST(MainGameScene, PinsOfTheLevelCanBePulledOut) {
    testing::FakeServices services;
    GameHarness h;
    Utils::LEVEL_INDEX = 0;
    ASSERT_TRUE(h.LoadScene("MainGame"));
    ASSERT_NE(GameManager::Instance, nullptr);
    GameManager::Instance->levelConfig = "levels/fixtures/mech_catalogue.json";
    h.Frames(1);
    ASSERT_NE(ObjectPoolerManager::Instance, nullptr);
    ASSERT_NE(h.world().FindObjectOfType<TouchManager>(), nullptr);
    ASSERT_TRUE(GameManager::Instance->mapLevel);
    // Play begins when the loading cover has faded.
    ASSERT_TRUE(h.driver().RunUntil(
        [] { return GameManager::Instance->gameState == GameManager::GAMESTATE::PLAYING; }, 5.0f));
    const size_t keys = GameManager::Instance->mapLevel->lstAllStick.size();
    ASSERT_EQ(keys, 2u);
    h.Tap({0.0f, 3.0f});
    h.Run(1.5f);
    EXPECT_EQ(GameManager::Instance->mapLevel->lstAllStick.size(), keys - 1);
}

} // namespace
} // namespace kast

namespace kast {
namespace {

// The gold ring at a pin's end is the handle a player reaches for: a touch on it, off the bar,
// pulls the pin; a touch just past it does not.
TEST(MainGameScene, EachPinOfLevel1IsPulledByItsRing) {
    for (size_t pinIndex = 0; pinIndex < 2; ++pinIndex) {
        testing::FakeServices services;
        GameHarness h;
        Utils::LEVEL_INDEX = 0; // level 1 of the game's own catalogue
        ASSERT_TRUE(h.LoadScene("MainGame"));
        ASSERT_TRUE(h.driver().RunUntil(
            [] { return GameManager::Instance->gameState == GameManager::GAMESTATE::PLAYING; }, 5.0f));
        std::vector<StickBarrier*> pins = h.world().FindObjectsOfType<StickBarrier>();
        ASSERT_EQ(pins.size(), 2u);
        StickBarrier& pin = *pins[pinIndex];
        SceneObject* ring = nullptr;
        for (Transform* child : pin.transform().children()) {
            ring = child->gameObject().name == "Ring" ? &child->gameObject() : ring;
        }
        ASSERT_NE(ring, nullptr) << pin.name();
        // On the ring's rim above the bar: the bar is 0.18 thick, the ring's rim 0.13 out.
        const Vec2 centre = ring->transform.position();
        const Vec2 across = Vec2{0.0f, 1.0f};
        h.Tap(centre + across * 0.32f); // past the ring: nothing
        EXPECT_FALSE(pin.beginMove) << pin.name();
        h.Tap(centre + across * 0.15f);
        EXPECT_TRUE(pin.beginMove) << pin.name();
        for (StickBarrier* other : pins) {
            EXPECT_EQ(other->beginMove, other == &pin) << other->name();
        }
    }
}

// Without a sound manager the pin still starts, silently, and a free pin still stops holding the hero.
class SilentTouchTest : public testing::MechScene {};

TEST_F(SilentTouchTest, FreePinLeavesTheKeyListWithoutASoundManager) {
    Open("levels/fixtures/mech_pins.json", false);
    ASSERT_EQ(SoundManager::Instance, nullptr);
    StickBarrier& free = Get<StickBarrier>("free");
    h.Tap(free.transform().position());
    EXPECT_TRUE(free.beginMove);
    ASSERT_EQ(gm().mapLevel->lstAllStick.size(), 1u);
    EXPECT_EQ(h.audio().Played().size(), 0u);
}

} // namespace
} // namespace kast
