#pragma once

#include <string>

#include "platform/core/math.h"

namespace kast {

enum class Key { Space, Escape, Back, Enter, Left, Right, Up, Down, F12 };

// The primary pointer (mouse button 0 or the first finger) and a few keys, as seen this frame.
// The app feeds it from SDL events; tests and the headless runner feed it directly.
// Screen positions are in pixels with the origin at the BOTTOM left, y up, like the camera expects.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0); // went down this frame
    static bool GetMouseButton(int button = 0);     // held
    static bool GetMouseButtonUp(int button = 0);   // went up this frame
    static Vec2 mousePosition();
    static bool GetKeyDown(Key key);
    static bool anyKeyDown();

    // Feeding: a press, a move and a release may all arrive within one frame.
    static void PointerDown(Vec2 screen);
    static void PointerMove(Vec2 screen);
    static void PointerUp(Vec2 screen);
    static void KeyDown(Key key);
    // Called by the app at the end of each frame: this frame's edges are forgotten.
    static void EndFrame();
    static void Reset();
};

// The size of the screen in pixels (the window's drawable size, or the offscreen target's).
struct Screen {
    static int width;
    static int height;
    // Frames a second a window draws the scene at while nobody touches it, for scenes whose only
    // motion is a slow idle animation (a menu); 0 keeps the display's rate.
    static int calmFrameRate;
};

} // namespace kast
