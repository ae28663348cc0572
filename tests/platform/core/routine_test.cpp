/*
 * Checks when a component's routines resume and end, and which values the random generator may
 * draw. Sequencer's routines append to marks at chosen points, so a test reads order and timing
 * straight from that vector. StartRoutine runs a routine up to its first wait at once, and the
 * tests then carry it on by calling World::Frame or RunFor. Routines belong to the component that
 * started them, so several tests switch off or destroy its object halfway.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace kast {
namespace {

class Sequencer : public Component {
public:
    std::vector<double> marks; // game time at each step of the sequence

    Routine WaitThenMark(float seconds) {
        co_await WaitSeconds{seconds};
        marks.push_back(Time::time);
        co_await WaitSeconds{seconds};
        marks.push_back(Time::time);
    }
    // The negative values stand apart from the two game times that the inner routine records
    // between them.
    Routine Nested() {
        marks.push_back(-1);
        co_await WaitThenMark(0.1f);
        marks.push_back(-2);
    }
    Routine MarkEveryFrame() {
        for (;;) {
            marks.push_back(Time::time);
            co_await NextFrame{};
        }
    }
    Routine DeactivateSelf() {
        co_await NextFrame{};
        gameObject().SetActive(false);
        marks.push_back(1); // still runs to the next wait: the frame stays valid
        co_await NextFrame{};
        marks.push_back(2); // never reached
    }
};

constexpr float kFrame = 1.0f / 60.0f;

TEST(Routine, WaitEndsOnTheFrameItsTimeIsReached) {
    World world;
    auto* s = world.CreateObject("s").AddComponent<Sequencer>();
    s->StartRoutine(s->WaitThenMark(0.5f));
    int frames = 0;
    while (s->marks.empty() && frames < 100) {
        world.Frame(kFrame);
        ++frames;
    }
    // 0.5 s at 1/60 s a frame is 30 frames. Rounding in the summed time must not push the end to
    // frame 31.
    EXPECT_EQ(frames, 30);
    world.RunFor(0.5f);
    ASSERT_EQ(s->marks.size(), 2u);
    EXPECT_NEAR(s->marks[1] - s->marks[0], 0.5, 1e-4);
    EXPECT_EQ(s->RunningRoutines(), 0);
}

TEST(Routine, ZeroWaitStillLastsAFrame) {
    World world;
    auto* s = world.CreateObject("s").AddComponent<Sequencer>();
    s->StartRoutine(s->WaitThenMark(0.0f));
    // Both waits are zero, yet each costs a frame: no mark after the start, one after the first
    // frame, two after the second.
    EXPECT_TRUE(s->marks.empty());
    world.Frame(kFrame);
    EXPECT_EQ(s->marks.size(), 1u);
    world.Frame(kFrame);
    EXPECT_EQ(s->marks.size(), 2u);
}

TEST(Routine, NestedSequenceRunsToItsEndBeforeTheCallerGoesOn) {
    World world;
    auto* s = world.CreateObject("s").AddComponent<Sequencer>();
    s->StartRoutine(s->Nested());
    EXPECT_EQ(s->marks, std::vector<double>{-1});
    world.RunFor(0.25f);
    // The four marks are -1, two game times and -2. The inner waits need about 0.2 s together,
    // which the 0.25 s run covers.
    ASSERT_EQ(s->marks.size(), 4u);
    EXPECT_EQ(s->marks.back(), -2);
}

TEST(Routine, EndsWithItsObject) {
    World world;
    SceneObject& o = world.CreateObject("s");
    auto* s = o.AddComponent<Sequencer>();
    s->StartRoutine(s->MarkEveryFrame());
    world.Frame(kFrame);
    size_t before = s->marks.size();
    o.SetActive(false);
    world.Frame(kFrame);
    EXPECT_EQ(s->marks.size(), before);
    o.SetActive(true); // coming back does not resume it
    world.Frame(kFrame);
    EXPECT_EQ(s->marks.size(), before);
    EXPECT_EQ(s->RunningRoutines(), 0);

    // Starting on an inactive object is refused.
    o.SetActive(false);
    // A refused start returns 0 as its id.
    EXPECT_EQ(s->StartRoutine(s->MarkEveryFrame()), 0u);
}

TEST(Routine, SequenceThatDeactivatesItsOwnObjectStopsSafely) {
    World world;
    auto* s = world.CreateObject("s").AddComponent<Sequencer>();
    s->StartRoutine(s->DeactivateSelf());
    world.RunFor(0.1f);
    EXPECT_EQ(s->marks, std::vector<double>{1});
}

TEST(Routine, DestroyedWithItsObject) {
    World world;
    SceneObject& o = world.CreateObject("s");
    auto* s = o.AddComponent<Sequencer>();
    s->StartRoutine(s->MarkEveryFrame());
    world.Destroy(o);
    world.Frame(kFrame);
    world.Frame(kFrame); // nothing resumes a destroyed component
    EXPECT_TRUE(world.objects().empty());
}

TEST(Random, DrawRules) {
    Random::InitState(7);
    int hits = 0;
    bool sawMax = false;
    bool sawMin = false;
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 100); // the upper bound is excluded
        hits += v <= 10 ? 1 : 0;
        float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        // The upper bound of whole numbers is excluded, so 5 to 6 can give only 5. An empty range
        // such as 3 to 3 gives its lower bound.
        sawMax |= Random::Range(5, 6) == 5;
        sawMin |= Random::Range(3, 3) == 3;
    }
    // With a true share of 0.11, the standard deviation over 20000 draws is about 0.002, so the
    // 0.01 margin leaves ample room.
    EXPECT_NEAR(hits / 20000.0, 0.11, 0.01); // 0..10 is 11 values in 100
    EXPECT_TRUE(sawMax);
    EXPECT_TRUE(sawMin);

    Random::InitState(42);
    int a = Random::Range(0, 1000000);
    // The same seed must restart the same sequence, whatever was drawn in between.
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

} // namespace
} // namespace kast
