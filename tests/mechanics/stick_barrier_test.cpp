/*
 * Drives pins through taps, direct calls to MoveStickBarrie() and edited fields, and watches how
 * they travel, turn back and retire. beginMove marks a pin in motion and moveBack one whose way
 * leads home; a free pin resting at its end keeps moveBack set for the next pull. A directional
 * pin that leaves the view during play is deactivated and dropped from the level's lstAllStick.
 * The fixture cases share one level file, while the authoring tests at the end build single pins
 * without it.
 */
#include "mechanics/head_stick.h"
#include "mechanics/stick_barrier.h"
#include "mech_rig.h"
#include "platform/core/time.h"

#include <algorithm>

namespace kast {
namespace {

using testing::MechScene;
using MT = StickBarrier::MOVETYPE;

class StickBarrierTest : public MechScene {
protected:
    void SetUp() override { Open("levels/fixtures/mech_pins.json"); }
    StickBarrier& Pin(const char* name) { return Get<StickBarrier>(name); }
    // Matches by object identity, so another pin with the same name or settings does not count as
    // this one.
    bool Listed(const StickBarrier& pin) {
        const auto& list = gm().mapLevel->lstAllStick;
        return std::any_of(list.begin(), list.end(), [&pin](const Ref<StickBarrier>& r) { return r.Get() == &pin; });
    }
};

TEST_F(StickBarrierTest, DirectionalPinFliesAtConstantSpeedAndRetiresOffScreen) {
    StickBarrier& flyer = Pin("flyer");
    ASSERT_EQ(flyer._moveType, MT::LEFT);
    ASSERT_TRUE(Listed(flyer));
    EXPECT_EQ(flyer.vStartPos, (Vec2{0.0f, 3.0f})); // recorded on its first frame
    h.Tap({0.0f, 3.0f});
    ASSERT_TRUE(flyer.beginMove);
    RigidBody2D& body = *flyer._rig2D;
    int frames = 0;
    // The frame cap ends the loop if the pin never retires. At 6 units a second it needs under
    // half a second to cover the 2.8 units checked below.
    while (flyer.gameObject().activeSelf() && frames < 120) {
        EXPECT_NEAR(body.velocity().x, -6.0f, 1e-4f);
        EXPECT_NEAR(body.velocity().y, 0.0f, 1e-4f);
        h.Frames(1);
        ++frames;
    }
    EXPECT_FALSE(flyer.gameObject().activeSelf()) << "still flying after " << frames << " frames";
    EXPECT_LT(flyer.transform().position().x, -2.8f);
    EXPECT_FALSE(Listed(flyer));
}

TEST_F(StickBarrierTest, FreePinTakes143StepsToReachItsEndThenGoesBackOnTheNextPull) {
    StickBarrier& free = Pin("free");
    ASSERT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
    free.beginMove = true;
    const Vec2 end = free.vEndPos;
    int steps = 0;
    // Calling the step directly counts moves without running frames. The loop ends once the pin is
    // within tolerance, but beginMove is still set then, because arrival is noticed by the
    // following call. At 0.02 s a step, 143 steps are 2.86 s of travel.
    while (Vec2::Distance(free.transform().localPosition(), end) > StickBarrier::kLocalTolerance && steps < 1000) {
        free.MoveStickBarrie();
        ++steps;
    }
    EXPECT_EQ(steps, 143);
    EXPECT_TRUE(free.beginMove);
    free.MoveStickBarrie(); // the step that sees it has arrived
    EXPECT_FALSE(free.beginMove);
    EXPECT_TRUE(free.moveBack); // rests at its end; the next pull takes it home
    h.Tap(free.transform().position());
    EXPECT_TRUE(free.beginMove);
    // Four seconds exceed the 2.86 s of the outward trip, leaving time for the whole way home.
    h.Run(4.0f);
    EXPECT_FALSE(free.beginMove);
    EXPECT_FALSE(free.moveBack);
    EXPECT_EQ(free.transform().localPosition(), free.vStartPos);
    EXPECT_TRUE(free.gameObject().activeSelf());
}

TEST_F(StickBarrierTest, FreePinInWorldUnitsStopsWithinItsTolerance) {
    StickBarrier& free = Pin("free");
    // This flag makes vEndPos a world position, and the stop is judged by kWorldTolerance instead
    // of kLocalTolerance.
    free.isMove2Pos = true;
    free.vEndPos = {-0.5f, 1.5f}; // the level sits at the origin: world and local agree
    free.beginMove = true;
    h.Run(4.0f);
    EXPECT_FALSE(free.beginMove);
    EXPECT_TRUE(free.moveBack);
    const float d = Vec2::Distance(free.transform().position(), free.vEndPos);
    EXPECT_LE(d, StickBarrier::kWorldTolerance);
    EXPECT_GT(d, 0.0f); // world motion keeps where it stopped
    EXPECT_EQ(free._rig2D->velocity(), Vec2{});
}

TEST_F(StickBarrierTest, PinTurnedBackByAnotherPinsHeadReturnsExactlyToItsStart) {
    StickBarrier& runner = Pin("runner");
    StickBarrier& blocker = Pin("blocker");
    const Vec2 start = runner.vStartPos;
    h.Tap(start);
    // Waiting on moveBack catches the moment of the turn; the second wait below catches the end of
    // the trip home, when beginMove clears.
    ASSERT_TRUE(h.driver().RunUntil([&] { return runner.moveBack; }, 2.0f));
    EXPECT_EQ(Played("acFoundOtherStick"), 1);
    EXPECT_GT(runner.transform().position().x, start.x + 1.0f); // it got as far as the blocker
    ASSERT_TRUE(h.driver().RunUntil([&] { return !runner.beginMove; }, 5.0f));
    EXPECT_FALSE(runner.moveBack);
    // Compared exactly, not within a tolerance: the return trip must end on the recorded start, so
    // repeated pulls cannot make the pin creep.
    EXPECT_EQ(runner.transform().localPosition(), start);
    EXPECT_TRUE(runner.gameObject().activeSelf());
    EXPECT_FALSE(blocker.beginMove);
    // Ready to be pulled again, and turned back again.
    h.Tap(start);
    EXPECT_TRUE(runner.beginMove);
    EXPECT_TRUE(h.driver().RunUntil([&] { return runner.moveBack; }, 2.0f));
}

TEST_F(StickBarrierTest, HeadIgnoresContactsWhenToldToOrWhenItsPinRests) {
    StickBarrier& runner = Pin("runner");
    // Set before the tap, so the head already ignores contacts when the runner reaches the
    // blocker.
    Get<HeadStick>("runner/Head").continueDetect = true;
    h.Tap(runner.vStartPos);
    h.Run(1.5f);
    EXPECT_FALSE(runner.moveBack);
    EXPECT_FALSE(runner.gameObject().activeSelf()); // flew through the blocker and off the screen
    EXPECT_EQ(Played("acFoundOtherStick"), 0);

    // A resting pin whose head is pushed into another pin stays put.
    StickBarrier& first = Pin("first");
    first.transform().SetPosition({0.6f, -1.6f}); // its head now sits in "second"
    h.Run(0.2f);
    EXPECT_FALSE(first.moveBack);
    EXPECT_FALSE(first.beginMove);
}

TEST_F(StickBarrierTest, PinLeavingTheViewStaysOutsidePlayOrWhileMovingBack) {
    StickBarrier& flyer = Pin("flyer");
    for (GS state : {GS::BEGIN, GS::WIN, GS::LOSE}) {
        SCOPED_TRACE(static_cast<int>(state));
        // Each state needs a fresh departure: the pin is put back and given a frame in view, then
        // flies out again. Clearing beginMove at the end of the round keeps it still while it is
        // repositioned.
        flyer.transform().SetLocalPosition(flyer.vStartPos);
        h.Frames(1); // seen again
        gm().gameState = state;
        flyer.beginMove = true;
        h.Run(1.0f);
        EXPECT_LT(flyer.transform().position().x, -3.0f);
        EXPECT_TRUE(flyer.gameObject().activeSelf());
        EXPECT_TRUE(Listed(flyer));
        flyer.beginMove = false;
    }
    // In play, but on its way home: a pin whisked out of view while moving back is not retired.
    gm().gameState = GS::PLAYING;
    flyer.transform().SetLocalPosition(flyer.vStartPos);
    h.Frames(1);
    // Drops the speed left from the earlier flights, so the jump to x = -4 is what takes the pin
    // out of view. From there it has 4 units to travel home.
    flyer._rig2D->SetVelocity({});
    flyer.beginMove = true;
    flyer.moveBack = true;
    flyer.transform().SetLocalPosition({-4.0f, 3.0f});
    h.Frames(2);
    EXPECT_TRUE(flyer.gameObject().activeSelf());
    EXPECT_TRUE(Listed(flyer));
    h.Run(4.0f);
    EXPECT_EQ(flyer.transform().localPosition(), flyer.vStartPos);
}

TEST(StickBarrierAuthoring, SpeedThatIsNotPositiveFallsBackToTheDefault) {
    GameHarness h;
    for (float bad : {0.0f, -3.0f}) {
        // The bad speed goes in through the JSON and is read back without running a frame, so the
        // fallback must happen while the object is built.
        SceneObject* o = h.Build(R"({"name": "Bad", "components": [{"type": "StickBarrier", "moveSpeed": )" +
                                 std::to_string(bad) + "}]}");
        ASSERT_NE(o, nullptr);
        EXPECT_FLOAT_EQ(o->GetComponent<StickBarrier>()->moveSpeed, StickBarrier::kDefaultSpeed);
    }
}

TEST(StickBarrierAuthoring, SavedPositionsPutThePinBackAtItsStart) {
    GameHarness h;
    SceneObject* o = h.Spawn("mechanics/pin_short", {1.0f, 2.0f});
    ASSERT_NE(o, nullptr);
    auto* pin = o->GetComponent<StickBarrier>();
    pin->_moveType = MT::FREE;
    o->transform.SetLocalPosition({3.0f, 2.0f});
    pin->SaveEndPos(); // no start yet: the end becomes the start as well
    EXPECT_EQ(pin->vEndPos, (Vec2{3.0f, 2.0f}));
    EXPECT_EQ(pin->vStartPos, (Vec2{3.0f, 2.0f}));
    o->transform.SetLocalPosition({1.0f, 2.0f});
    pin->SaveStartPos();
    o->transform.SetLocalPosition({2.0f, 2.0f});
    // With a start already saved, recording the end also moves the object back: it stands at x = 2
    // when saved and at x = 1 afterwards.
    pin->SaveEndPos();
    EXPECT_EQ(pin->vEndPos, (Vec2{2.0f, 2.0f}));
    EXPECT_EQ(o->transform.localPosition(), (Vec2{1.0f, 2.0f}));
}

} // namespace
} // namespace kast
