#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::CallLog;
using test::UIWorld;

TEST(Slider, FollowsThePointerAndTellsItsBindings) {
    UIWorld ui;
    SceneObject& bar = ui.AddWidget("Slider", {0, 0}, {400, 40});
    auto* log = bar.AddComponent<CallLog>();
    auto* fill = ui.AddWidget("Fill", {0, 0}, {400, 40}, &bar).AddComponent<Image>();
    SceneObject& handle = ui.AddWidget("Handle", {0, 0}, {50, 50}, &bar);
    handle.AddComponent<Image>()->shape = Image::Shape::Circle;
    auto* slider = bar.AddComponent<Slider>();
    slider->maxValue = 10.0f;
    slider->wholeNumbers = true;
    slider->fillImage = fill;
    slider->handle = handle.GetComponent<Widget>();
    slider->onValueChanged.push_back({nullptr, "Say", ""});

    ui.Down({100, 0}); // three quarters along: 7.5, rounded
    ui.Frame();
    EXPECT_FLOAT_EQ(slider->value, 8.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.8f);
    EXPECT_FLOAT_EQ(handle.transform.localPosition().x, 120.0f);
    ui.Move({900, 300}); // far past the end, off the bar: the drag keeps it
    ui.Frame();
    ui.Up({900, 300});
    ui.Frame();
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"Say:8", "Say:10"}));

    // Code may set the value directly (a loading bar); the look follows by the end of the frame.
    slider->value = 5.0f;
    ui.Frame();
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
    EXPECT_EQ(log->calls.size(), 2u);

    slider->interactable = false;
    ui.Tap({-200, 0});
    EXPECT_FLOAT_EQ(slider->value, 5.0f);
}

} // namespace
} // namespace kast
