/*
 * Checks the camera's conversion between screen pixels and world points for several window shapes.
 * The window size is global state in Screen.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace kast {
namespace {

TEST(Camera, ScreenAndWorldRoundTripAtTwoWindowSizes) {
    World world;
    auto* cam = world.CreateObject("cam").AddComponent<Camera>();
    cam->transform().SetPosition({0.5f, -1.0f});
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}, std::pair{1280, 800}}) {
        Screen::width = w;
        Screen::height = h;
        SCOPED_TRACE(w);
        EXPECT_NEAR(cam->viewSize().y, 10.0f, 1e-5f);
        // The view stays 10 units high and its width follows the window: 5.625 at 720 x 1280, 16
        // at 1280 x 800.
        EXPECT_NEAR(cam->viewSize().x, 10.0f * static_cast<float>(w) / static_cast<float>(h), 1e-4f);
        for (Vec2 p : {Vec2{0, 0}, Vec2{2.5f, 4.9f}, Vec2{-2.8f, -3.3f}}) {
            Vec2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-4f);
            EXPECT_NEAR(back.y, p.y, 1e-4f);
        }
        // A round trip would also pass if both directions ignored the camera's position; the
        // centre shows that they use it.
        Vec2 centre = cam->ScreenToWorldPoint({static_cast<float>(w) / 2, static_cast<float>(h) / 2});
        EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.y, -1.0f, 1e-5f);
    }
    Screen::width = 720;
    Screen::height = 1280;
}

} // namespace
} // namespace kast
