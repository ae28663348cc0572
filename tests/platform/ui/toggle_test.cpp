/*
 * Taps a toggle through the simulated pointer and checks that its value, its checkmark object's
 * active state and its bindings change together, and that a toggle set non-interactable keeps its
 * value.
 */
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::CallLog;
using test::UIWorld;

TEST(Toggle, AClickFlipsItShowsTheMarkAndTellsTheBindings) {
    UIWorld ui;
    SceneObject& sw = ui.AddWidget("Sound", {0, 0}, {120, 60});
    sw.AddComponent<Image>();
    auto* log = sw.AddComponent<CallLog>();
    SceneObject& mark = ui.AddWidget("On", {0, 0}, {40, 40}, &sw);
    auto* toggle = sw.AddComponent<Toggle>();
    toggle->checkmark = &mark;
    toggle->onValueChanged.push_back({nullptr, "Say", ""});
    // This frame runs before any tap, so the hidden mark reflects the toggle's starting off state,
    // not a click.
    ui.Frame();
    EXPECT_FALSE(mark.activeSelf());

    ui.Tap({0, 0});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(mark.activeSelf());
    ui.Tap({30, 10}); // on the mark: still the toggle's press
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"Say:true", "Say:false"}));

    toggle->interactable = false;
    ui.Tap({0, 0});
    EXPECT_FALSE(toggle->isOn);
}

} // namespace
} // namespace kast
