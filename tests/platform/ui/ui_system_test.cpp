#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::CallLog;
using test::UIWorld;

TEST(UISystem, APressTheUITakesIsConsumedUntilItsRelease) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, -300}, {200, 100});
    b.AddComponent<Button>();

    ui.Down({0, -300});
    ui.world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ui.ui().ConsumedPointer());
    Input::EndFrame();
    ui.world.Frame(1.0f / 60.0f); // held
    EXPECT_TRUE(ui.ui().ConsumedPointer());
    Input::EndFrame();
    ui.Up({0, 400}); // released elsewhere: still the UI's press
    ui.world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ui.ui().ConsumedPointer());
    Input::EndFrame();
    ui.world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ui.ui().ConsumedPointer());
    Input::EndFrame();

    // A press on empty screen belongs to the game, all the way to its release over the button.
    ui.Down({0, 400});
    ui.world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ui.ui().ConsumedPointer());
    Input::EndFrame();
    ui.Up({0, -300});
    ui.world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ui.ui().ConsumedPointer());
    Input::EndFrame();
}

// The game's touch input asks during its Update, before the UI has had its LateFrame.
class TouchProbe : public Component {
public:
    std::vector<bool> pressesTaken;
    void Update(float) override {
        if (Input::GetMouseButtonDown()) {
            pressesTaken.push_back(UISystem::Of(world()).ConsumedPointer());
        }
    }
};

TEST(UISystem, GameCodeAskingInUpdateSeesWhatTheUITook) {
    UIWorld ui;
    auto* probe = ui.world.CreateObject("TouchInput").AddComponent<TouchProbe>();
    SceneObject& panel = ui.AddWidget("Panel", {0, 0}, {400, 400});
    panel.AddComponent<Image>();
    SceneObject& label = ui.AddWidget("Level", {0, 500}, {400, 100});
    label.AddComponent<Text>()->text = "LEVEL 1";

    ui.Tap({0, 0});    // the panel blocks
    ui.Tap({0, 500});  // a label does not
    ui.Tap({0, -500}); // nothing there
    EXPECT_EQ(probe->pressesTaken, (std::vector<bool>{true, false, false}));
}

TEST(UISystem, TopmostBlockingWidgetTakesThePress) {
    UIWorld ui;
    SceneObject& under = ui.AddWidget("Under", {0, 0}, {300, 300});
    auto* underLog = under.AddComponent<CallLog>();
    under.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});
    SceneObject& over = ui.AddWidget("Over", {100, 0}, {300, 300});
    auto* overLog = over.AddComponent<CallLog>();
    over.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});

    ui.Tap({50, 0}); // both cover it; the later sibling draws on top
    EXPECT_TRUE(underLog->calls.empty());
    EXPECT_EQ(overLog->calls.size(), 1u);
    ui.Tap({-100, 0}); // only the first
    EXPECT_EQ(underLog->calls.size(), 1u);

    // A popup panel over both swallows presses, even where it has no control.
    SceneObject& popup = ui.AddWidget("Popup", {0, 0}, {720, 1280});
    popup.AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    ui.Tap({50, 0});
    EXPECT_EQ(overLog->calls.size(), 1u);
    EXPECT_EQ(ui.ui().HitTest(ui.ScreenOf({50, 0})), popup.GetComponent<Widget>());

    // Faded out or closed to nothing, it no longer blocks.
    popup.GetComponent<Widget>()->alpha = 0.0f;
    ui.Tap({50, 0});
    EXPECT_EQ(overLog->calls.size(), 2u);
    popup.GetComponent<Widget>()->alpha = 1.0f;
    popup.transform.SetLocalScale({0, 0});
    ui.Tap({50, 0});
    EXPECT_EQ(overLog->calls.size(), 3u);
}

TEST(UISystem, AChildInsideAButtonPassesThePressToIt) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, 0}, {300, 120});
    auto* log = b.AddComponent<CallLog>();
    b.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});
    SceneObject& icon = ui.AddWidget("Icon", {-100, 0}, {80, 80}, &b);
    icon.AddComponent<Image>();
    ui.Tap({-100, 0});
    EXPECT_EQ(log->calls.size(), 1u);
}

TEST(UISystem, HigherSortOrderCanvasIsOnTop) {
    UIWorld ui;
    SceneObject& b = ui.AddWidget("Btn", {0, 0}, {300, 300});
    auto* log = b.AddComponent<CallLog>();
    b.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});
    SceneObject& cover = ui.world.CreateObject("Cover");
    auto* top = cover.AddComponent<Canvas>();
    top->sortOrder = 10;
    SceneObject& blocker = ui.world.CreateObject("Blocker", &cover.transform);
    blocker.AddComponent<Widget>()->size = {720, 1280};
    blocker.AddComponent<Image>();
    ui.Tap({0, 0});
    EXPECT_TRUE(log->calls.empty());
    top->sortOrder = -10;
    ui.Tap({0, 0});
    EXPECT_EQ(log->calls.size(), 1u);
}

} // namespace
} // namespace kast
