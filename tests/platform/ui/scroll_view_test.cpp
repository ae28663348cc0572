#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::CallLog;
using test::UIWorld;

// A 400x300 viewport at the canvas centre over a 400x1000 list: 700 units to scroll.
struct ListScene {
    UIWorld ui;
    ScrollView* scroll = nullptr;
    Widget* content = nullptr;
    CallLog* rowLog = nullptr;

    ListScene() {
        SceneObject& view = ui.AddWidget("Scroll", {0, 0}, {400, 300});
        view.AddComponent<Image>();
        scroll = view.AddComponent<ScrollView>();
        SceneObject& list = ui.AddWidget("Content", {0, 150}, {400, 1000}, &view);
        content = list.GetComponent<Widget>();
        content->pivot = {0.5f, 1.0f};
        scroll->content = content;
        // A row button 100 units below the list's top.
        SceneObject& row = ui.AddWidget("Row", {0, -100}, {380, 80}, &list);
        rowLog = row.AddComponent<CallLog>();
        row.AddComponent<Button>()->onClick.push_back({nullptr, "Ping", ""});
        ui.Frame();
    }
    float ContentY() const { return content->transform().localPosition().y; }
};

TEST(ScrollView, StartsAtTheTopAndFollowsADrag) {
    ListScene s;
    s.scroll->inertia = false;
    EXPECT_FLOAT_EQ(s.scroll->ScrollRange(), 700.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);

    s.ui.Drag({0, -100}, {0, 250}, 10); // finger up 350: the list moves up half its range
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_NEAR(s.ContentY(), 150.0f + 350.0f, 1e-3f);
    s.ui.Frames(30);
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0.5f, 1e-4f) << "no coasting without inertia";
}

TEST(ScrollView, PulledPastAnEndItStretchesThenSpringsBack) {
    ListScene s;
    s.ui.Down({0, -140});
    s.ui.Frame();
    for (int i = 1; i <= 20; ++i) {
        s.ui.Move({0, -140 + 100.0f * static_cast<float>(i)}); // 2000 up: far past the bottom end
        s.ui.Frame();
    }
    float pulled = s.scroll->offset();
    EXPECT_GT(pulled, 700.0f);
    EXPECT_LT(pulled, 700.0f + 300.0f) << "stretch stays under a viewport";
    s.ui.Up({0, 1860});
    s.ui.Frames(90);
    EXPECT_FLOAT_EQ(s.scroll->offset(), 700.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 0.0f);

    s.ui.Drag({0, 140}, {0, -1400}, 8); // and past the top
    s.ui.Frames(90);
    EXPECT_FLOAT_EQ(s.scroll->offset(), 0.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);
}

TEST(ScrollView, AFlickCoastsAndComesToRestInside) {
    ListScene s;
    s.ui.Drag({0, -100}, {0, 50}, 3); // fast
    float atRelease = s.scroll->offset();
    s.ui.Frames(5);
    EXPECT_GT(s.scroll->offset(), atRelease + 10.0f);
    s.ui.Frames(300);
    EXPECT_EQ(s.scroll->velocity(), 0.0f);
    EXPECT_GE(s.scroll->offset(), 0.0f);
    EXPECT_LE(s.scroll->offset(), 700.0f);
}

TEST(ScrollView, SettingThePositionMovesTheContent) {
    ListScene s;
    s.scroll->SetVerticalNormalizedPosition(0.0f); // the bottom end of the list
    EXPECT_NEAR(s.ContentY(), 850.0f, 1e-3f);
    s.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(s.ContentY(), 150.0f + 525.0f, 1e-3f);
    s.scroll->SetVerticalNormalizedPosition(7.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(s.ContentY(), 150.0f, 1e-3f);
}

TEST(ScrollView, ADragFromARowScrollsInsteadOfClicking) {
    ListScene s;
    s.scroll->inertia = false;
    s.ui.Drag({0, 50}, {0, 110}, 5); // starts on the row (at y 50 while at the top)
    EXPECT_TRUE(s.rowLog->calls.empty());
    EXPECT_NEAR(s.scroll->offset(), 60.0f, 1e-3f);

    s.ui.Tap({0, 110}); // the row is now there; a tap clicks it
    EXPECT_EQ(s.rowLog->calls.size(), 1u);
}

TEST(ScrollView, RowsScrolledOutOfTheViewportTakeNoPresses) {
    ListScene s;
    s.scroll->SetVerticalNormalizedPosition(0.5f); // the row sits 300 above the viewport's top
    s.ui.Frame();
    Bounds row = s.rowLog->GetComponent<Widget>()->RectInCanvas();
    ASSERT_GT(row.min.y, 150.0f);
    s.ui.Tap(row.Center());
    EXPECT_TRUE(s.rowLog->calls.empty());
    EXPECT_EQ(s.ui.ui().HitTest(s.ui.ScreenOf(row.Center())), nullptr);
}

} // namespace
} // namespace kast
