/*
 * Drives buttons with simulated pointer presses, moves and releases, and checks which handlers run
 * and how the button looks. UIWorld supplies the scene and the pointer, and a CallLog component
 * records the messages that onClick entries deliver, in order. Input takes effect as frames are
 * run, so the checks come after Frame or Frames.
 */
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::CallLog;
using test::UIWorld;

struct ClickCase {
    const char* name;
    bool interactable;
    Vec2 releaseAt; // canvas units; the button spans -100..100 x -50..50 around (0, 200)
    int clicks;
};

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClicks, FireOnceOnReleaseInsideWhileInteractable) {
    const ClickCase& c = GetParam();
    UIWorld ui;
    SceneObject& receiver = ui.world.CreateObject("GameManager");
    auto* log = receiver.AddComponent<CallLog>();
    SceneObject& b = ui.AddWidget("BtnNext", {0, 200}, {200, 100});
    b.AddComponent<Image>();
    auto* button = b.AddComponent<Button>();
    button->interactable = c.interactable;
    // An entry names a target, a method and an argument. The log shows the argument after a colon,
    // as in "Say:x3", and nothing extra when it is empty.
    button->onClick.push_back({&receiver, "Ping", ""});
    button->onClick.push_back({&receiver, "Say", "x3"});

    ui.Down({10, 210});
    ui.Frames(3);
    EXPECT_TRUE(log->calls.empty()) << "a press alone never clicks";
    // With the button centred on (0, 200), (-90, 160) is still inside it, while (0, 300) lies 50
    // units above its top edge at 250.
    ui.Move(c.releaseAt);
    ui.Frame();
    ui.Up(c.releaseAt);
    // The additional frames would expose a click that fires again after the release.
    ui.Frames(5);

    std::vector<std::string> expected;
    for (int i = 0; i < c.clicks; ++i) {
        expected.insert(expected.end(), {"Ping", "Say:x3"});
    }
    EXPECT_EQ(log->calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Button, ButtonClicks,
                         ::testing::Values(ClickCase{"inside", true, {-90, 160}, 1},
                                           ClickCase{"outside", true, {0, 300}, 0},
                                           ClickCase{"notInteractable", false, {0, 200}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Button, TapWithinOneFrameClicksOnce) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, 0}, {200, 100});
    auto* log = b.AddComponent<CallLog>();
    auto* button = b.AddComponent<Button>();
    button->onClick.push_back({nullptr, "Ping", ""}); // no target: the button's own object
    int listened = 0;
    button->AddListener([&listened] { ++listened; });

    // No frame is run between press and release, so the click must not depend on the button having
    // been seen held.
    ui.Down({0, 0});
    ui.Up({0, 0});
    ui.Frames(3);
    EXPECT_EQ(log->calls, std::vector<std::string>{"Ping"});
    EXPECT_EQ(listened, 1);
}

TEST(Button, HeldLooksPressedAndDisabledLooksDimmed) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, 0}, {200, 100});
    auto* button = b.AddComponent<Button>();

    ui.Down({0, 0});
    // Ten frames give the pressed look time to reach its final scale before it is measured.
    ui.Frames(10);
    UILook held;
    button->AdjustLook(held);
    EXPECT_NEAR(held.scale, 0.92f, 1e-4f);
    EXPECT_LT(held.tint.r, 0.9f);

    ui.Up({0, 0});
    ui.Frames(10);
    UILook rest;
    button->AdjustLook(rest);
    EXPECT_FLOAT_EQ(rest.scale, 1.0f);
    EXPECT_FLOAT_EQ(rest.tint.r, 1.0f);

    button->SetInteractable(false);
    // No frame is run after SetInteractable, so the dimming has to show at once.
    UILook dimmed;
    button->AdjustLook(dimmed);
    EXPECT_LT(dimmed.tint.r, 0.7f);
    EXPECT_LT(dimmed.tint.a, 1.0f);
}

TEST(Button, AReleaseAfterTheButtonWasHiddenDoesNotClick) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, 0}, {200, 100});
    auto* log = b.AddComponent<CallLog>();
    b.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});
    ui.Down({0, 0});
    ui.Frame();
    b.SetActive(false);
    // This frame runs while the button is hidden, which is where the press has to be forgotten.
    // Showing the button again must not revive it, although the release lands on the same spot.
    ui.Frame();
    b.SetActive(true);
    ui.Up({0, 0});
    ui.Frames(2);
    EXPECT_TRUE(log->calls.empty());
}

} // namespace
} // namespace kast
