/*
 * Checks how AnimationState turns elapsed time into callbacks and bone poses, using one figure
 * loaded from disk. The fixture shares that data between a skeleton and an animation state: Run
 * moves the state on in fixed steps, the listeners add a line of text per callback, and Posed
 * applies the state to the skeleton so a bone or slot can be read back. Listeners are added before
 * the first SetAnimation, so its start is recorded too. Tests that walk through a table of cases
 * build a new state for each one, so no track or mix setting carries over.
 */
#include "platform/anim/animation_state.h"
#include "platform/anim/skeleton.h"
#include "platform/core/log.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kast {
namespace {

using Lines = std::vector<std::string>;

// Global because the log sink is installed as a plain function pointer, which cannot capture a
// test's own list. It outlives each test, so a test has to clear it before use.
std::vector<std::string> g_logLines;
void CatchLog(log::Level, std::string_view text) {
    g_logLines.emplace_back(text);
}

// Uses EXPECT because the ASSERT macros need a void function. A failed load is therefore reported
// and null is still returned to the caller.
std::shared_ptr<const SkeletonData> LoadFigure() {
    std::string error;
    auto data = SkeletonData::LoadFile(std::string(KAST_TEST_FIXTURES) + "/anim/figure.json", &error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

// The figure's arm is set up at 90 degrees; "raise" turns it to 150, "lower" to 30, "open" from
// 90 to 0 over half a second.
class AnimationStateTest : public testing::Test {
protected:
    // Must stay the first member: skeleton and state are initialised from it, and members are
    // built in order of declaration.
    std::shared_ptr<const SkeletonData> data = LoadFigure();
    Skeleton skeleton{data};
    AnimationState state{data};
    Lines calls; // what the callbacks saw, in order
    float clock = 0.0f;

    // Starts and ends are optional so that tests of the passes can compare against lists that hold
    // just events and completions.
    void Listen(bool withStartAndEnd) {
        if (withStartAndEnd) {
            state.AddStartListener([this](TrackEntry& e) { calls.push_back("start:" + e.Name()); });
            state.AddEndListener([this](TrackEntry& e) { calls.push_back("end:" + e.Name()); });
        }
        state.AddCompleteListener([this](TrackEntry& e) { calls.push_back("complete:" + e.Name()); });
        state.AddEventListener([this](TrackEntry& e, const SkeletonEvent& event) {
            std::string line = "event:" + e.Name() + ":" + event.name;
            // Zero is left out of the line, so a walk event reads "event:walk:mid" while the
            // attack's hit, which carries 3, reads "event:attack:hit:3".
            if (event.intValue != 0) {
                line += ":" + std::to_string(event.intValue);
            }
            calls.push_back(line);
        });
    }

    void Run(float dt, int steps) {
        for (int i = 0; i < steps; ++i) {
            state.Update(dt);
            clock += dt;
        }
    }

    // Apply writes the bones' local values and the slots; world transforms are then refreshed from
    // them. The shared skeleton stays posed afterwards, so a test may read other bones directly.
    Skeleton& Posed() {
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        return skeleton;
    }
    float Arm() { return Posed().FindBone("arm")->rotation; }
    const std::string& Eyes() { return Posed().FindSlot("eyes")->AttachmentName(); }
};

struct StepCase {
    const char* animation;
    bool loop;
    float dt;
    int steps;
    Lines expected;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.animation << (c.loop ? " looped" : " once") << ", " << c.steps << " steps of " << c.dt << " s";
}

class AnimationStateSteps : public AnimationStateTest, public testing::WithParamInterface<StepCase> {};

// Events fire once per pass at their time (at 0 and at the very end too), completions at each loop
// end or once for a one-shot, the same whether the step is a frame or longer than the animation.
TEST_P(AnimationStateSteps, FiresEventsAndCompletionsOncePerPass) {
    const StepCase& c = GetParam();
    Listen(false);
    ASSERT_NE(state.SetAnimation(0, c.animation, c.loop), nullptr);
    Run(c.dt, c.steps);
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(state.CurrentName(0), c.animation);
    // Holds for a loop too: after 2.75 s the walk is in its third pass, yet it has completed
    // before.
    EXPECT_TRUE(state.GetCurrent(0)->IsComplete());
}

// 2.75 s of the one-second walk: two full passes, then a third that is past its middle but short
// of its end.
const Lines kWalkLooped = {"event:walk:start", "event:walk:mid", "event:walk:end", "complete:walk",
                           "event:walk:start", "event:walk:mid", "event:walk:end", "complete:walk",
                           "event:walk:start", "event:walk:mid"};
const Lines kWalkOnce = {"event:walk:start", "event:walk:mid", "event:walk:end", "complete:walk"};
const Lines kOpenOnce = {"event:open:pop", "complete:open"};

// The three looped walks all cover 2.75 s (165 / 60, 2 x 1.375 and 1 x 2.75), so they must give
// the same list. The one-shots run well past their end to show that nothing fires twice.
INSTANTIATE_TEST_SUITE_P(
    Steps, AnimationStateSteps,
    testing::Values(
        StepCase{"walk", true, 1.0f / 60.0f, 165, kWalkLooped},
        StepCase{"walk", true, 1.375f, 2, kWalkLooped}, StepCase{"walk", true, 2.75f, 1, kWalkLooped},
        StepCase{"walk", false, 1.0f / 60.0f, 180, kWalkOnce}, StepCase{"walk", false, 3.0f, 1, kWalkOnce},
        StepCase{"open", false, 1.0f / 60.0f, 120, kOpenOnce}, StepCase{"open", false, 5.0f, 1, kOpenOnce},
        StepCase{"attack", false, 0.1f, 10, {"event:attack:hit:3", "complete:attack"}}),
    [](const testing::TestParamInfo<StepCase>& info) {
        // The index keeps names unique, which GoogleTest requires: the walk cases become
        // walkLoop0, walkLoop1, walkLoop2, walkOnce3 and walkOnce4.
        return std::string(info.param.animation) + (info.param.loop ? "Loop" : "Once") +
               std::to_string(info.index);
    });

// Halfway through its 0.5 s "open" has the arm at 45, and at the end at 0. Another 1.5 s changes
// nothing, and AnimationTime stays at 0.5.
TEST_F(AnimationStateTest, OneShotHoldsItsLastPose) {
    EXPECT_FLOAT_EQ(Arm(), 90.0f); // nothing set: the setup pose
    state.SetAnimation(0, "open", false);
    Run(0.25f, 1);
    EXPECT_NEAR(Arm(), 45.0f, 1e-4f);
    Run(0.25f, 1);
    EXPECT_NEAR(Arm(), 0.0f, 1e-4f);
    Run(1.0f / 60.0f, 90);
    EXPECT_NEAR(Arm(), 0.0f, 1e-4f);
    EXPECT_EQ(state.CurrentName(0), "open");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->AnimationTime(), 0.5f);
}

// The listener from Listen is added first, so "complete:open" is noted before the second one
// replaces the animation. The new start is expected before the old end.
TEST_F(AnimationStateTest, CallbacksMaySetAnimations) {
    Listen(true);
    state.AddCompleteListener([this](TrackEntry& e) {
        if (e.Name() == "open") {
            state.SetAnimation(0, "victory", true);
        }
    });
    state.SetAnimation(0, "open", false);
    Run(1.0f / 60.0f, 60);
    EXPECT_EQ(state.CurrentName(0), "victory");
    EXPECT_EQ(calls, (Lines{"start:open", "event:open:pop", "complete:open", "start:victory", "end:open"}));
    // One second was run and "open" took half of it. The margin of one and a half frames allows
    // for the switch falling on a step.
    EXPECT_NEAR(state.GetCurrent(0)->TrackTime(), 0.5f, 1.5f / 60.0f);
}

// The first completion swaps the walk out in the middle of a long step. The two further full
// passes must not report, and the 2.5 s left over must not fire the pop of "open" either.
TEST_F(AnimationStateTest, ReplacingFromACallbackDropsTheRestOfTheOldPasses) {
    Listen(false);
    int walkCompletions = 0;
    state.AddCompleteListener([&](TrackEntry& e) {
        if (e.Name() == "walk" && ++walkCompletions == 1) {
            state.SetAnimation(0, "open", false);
        }
    });
    state.SetAnimation(0, "walk", true);
    Run(3.5f, 1); // three and a half passes in one step
    EXPECT_EQ(walkCompletions, 1);
    EXPECT_EQ(calls, kWalkOnce);
    EXPECT_EQ(state.CurrentName(0), "open");
    // 0.3 s is short of the 0.5 s "open" lasts, so the pop is the last call and no completion
    // follows it.
    Run(0.3f, 1);
    EXPECT_EQ(calls.back(), "event:open:pop");
}

// The arm goes from 150 back to its setup 90 over 0.2 s: 120 at 0.1 s, and 90 once 0.25 s have
// passed. The name reads the same during and after the fade; GetCurrent turning null is what shows
// that the track was freed.
TEST_F(AnimationStateTest, EmptyAnimationFadesTheTrackOut) {
    Listen(true);
    state.SetAnimation(0, "raise", true);
    Run(0.5f, 1);
    EXPECT_NEAR(Arm(), 150.0f, 1e-4f);
    ASSERT_NE(state.SetEmptyAnimation(0, 0.2f), nullptr);
    EXPECT_EQ(state.CurrentName(0), "");
    Run(0.1f, 1);
    EXPECT_NEAR(Arm(), 120.0f, 1e-3f);
    Run(0.15f, 1);
    EXPECT_NEAR(Arm(), 90.0f, 1e-4f);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.CurrentName(0), "");
    EXPECT_EQ(calls, (Lines{"start:raise", "start:", "end:raise", "end:"}));
}

// The arm blends linearly from 150 to 30. With a mix of 0.4 s, 0.3 s is three quarters of the way:
// 150 - 0.75 x 120 = 60.
TEST_F(AnimationStateTest, NewAnimationCrossfadesOverTheMixTime) {
    struct Case {
        float pairMix; // < 0: the default 0.1 s
        float after;
        float arm;
    };
    const Case cases[] = {{-1.0f, 0.05f, 90.0f}, {-1.0f, 0.1f, 30.0f}, {0.4f, 0.2f, 90.0f},
                          {0.4f, 0.3f, 60.0f},   {0.4f, 0.4f, 30.0f},  {0.0f, 0.01f, 30.0f}};
    for (const Case& c : cases) {
        AnimationState fresh(data);
        // Zero is a real setting, an instant switch, so only negative values leave the default in
        // place.
        if (c.pairMix >= 0.0f) {
            fresh.SetMix("raise", "lower", c.pairMix);
        }
        fresh.SetAnimation(0, "raise", true);
        fresh.Update(0.5f);
        fresh.SetAnimation(0, "lower", true);
        fresh.Update(c.after);
        fresh.Apply(skeleton);
        EXPECT_NEAR(skeleton.FindBone("arm")->rotation, c.arm, 1e-3f) << c.pairMix << " after " << c.after;
    }
}

TEST_F(AnimationStateTest, HigherTrackOverridesOnlyWhatItKeys) {
    state.SetAnimation(0, "walk", true);
    state.SetAnimation(1, "blink", false);
    Run(0.05f, 1);
    EXPECT_EQ(Eyes(), "eyes_shut"); // track 0 keys the eyes open; the blink wins
    // Eyes() has just applied both tracks, so the skeleton can be read without posing it again.
    EXPECT_NEAR(skeleton.FindBone("body")->rotation, 1.0f, 1e-4f); // the walk still turns the body
    EXPECT_EQ(skeleton.Slots()[data->SlotIndex("eyes")].Attachment()->type, ShapeAttachment::Type::Line);
    Run(0.1f, 1);
    EXPECT_EQ(Eyes(), "eyes_open");

    // A blink on an open-eyed frame, then the track emptied: the walk alone decides again.
    state.SetAnimation(1, "blink", false);
    Run(0.05f, 1);
    EXPECT_EQ(Eyes(), "eyes_shut");
    state.SetEmptyAnimation(1, 0.2f);
    Run(0.25f, 1);
    EXPECT_EQ(Eyes(), "eyes_open");
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    EXPECT_EQ(state.CurrentName(0), "walk");
}

// A delay of 0 waits for the end of "open", a positive one counts from its start, and a negative
// one counts back from its end: 0.5 - 0.1 = 0.4 s. Doubling timeScale halves the wait to 0.25 s.
TEST_F(AnimationStateTest, QueuedAnimationTakesOverWhenThePreviousEnds) {
    struct Case {
        float timeScale;
        float delay;
        float startsAt; // seconds of game time
    };
    const Case cases[] = {{1.0f, 0.0f, 0.5f}, {2.0f, 0.0f, 0.25f}, {1.0f, 0.2f, 0.2f}, {1.0f, -0.1f, 0.4f}};
    for (const Case& c : cases) {
        AnimationState queue(data);
        queue.timeScale = c.timeScale;
        Lines order;
        float now = 0.0f;
        float started = -1.0f;
        queue.AddStartListener([&](TrackEntry& e) {
            order.push_back("start:" + e.Name());
            if (e.Name() == "victory") {
                started = now;
            }
        });
        queue.AddCompleteListener([&](TrackEntry& e) { order.push_back("complete:" + e.Name()); });
        queue.SetAnimation(0, "open", false);
        ASSERT_NE(queue.AddAnimation(0, "victory", true, c.delay), nullptr);
        EXPECT_EQ(queue.CurrentName(0), "open");
        for (int i = 0; i < 60; ++i) {
            // Moved on before Update, so a start fired inside it is stamped with the end of that
            // frame; hence the tolerance of just over one frame.
            now += 1.0f / 60.0f;
            queue.Update(1.0f / 60.0f);
        }
        EXPECT_EQ(queue.CurrentName(0), "victory");
        EXPECT_NEAR(started, c.startsAt, 1.01f / 60.0f) << c.timeScale << " " << c.delay;
        // A one-shot cut short never completes; one that reaches its end completes before the next starts.
        order.resize(std::min<size_t>(order.size(), 3));
        bool completedFirst = order == Lines{"start:open", "complete:open", "start:victory"};
        // startsAt times timeScale is how far "open" had played: 0.5, 0.5, 0.2 and 0.4 s. Only the
        // first two reach its full length.
        EXPECT_EQ(completedFirst, c.startsAt * c.timeScale >= 0.5f) << c.timeScale << " " << c.delay;
    }
}

// Each refused call returns null and logs one line, three in all, and the walk keeps playing.
// Asking about a track that was never used is allowed and logs nothing here.
TEST_F(AnimationStateTest, UnknownAnimationIsLoggedAndLeavesTheTrackAlone) {
    state.SetAnimation(0, "walk", true);
    g_logLines.clear();
    log::SetSink(&CatchLog);
    EXPECT_EQ(state.SetAnimation(0, "dance", false), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "dance", false, 0.0f), nullptr);
    EXPECT_EQ(state.SetAnimation(-1, "walk", false), nullptr);
    // Restored before the ASSERT below, which leaves the test on failure and would otherwise keep
    // the sink installed for later tests.
    log::SetSink(nullptr);
    ASSERT_EQ(g_logLines.size(), 3u);
    EXPECT_NE(g_logLines[0].find("\"dance\""), std::string::npos) << g_logLines[0];
    EXPECT_EQ(state.CurrentName(0), "walk");
    EXPECT_EQ(state.CurrentName(5), "");
    EXPECT_EQ(state.GetCurrent(5), nullptr);
}

} // namespace
} // namespace kast
