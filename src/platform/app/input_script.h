#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kast {

// Timed touches for headless play, one per line, in world units:
//   # comment
//   <seconds> tap <x> <y>
//   <seconds> swipe <x1> <y1> <x2> <y2> [<duration seconds, default 0.15>]
//   <seconds> hold <x> <y> <duration seconds>
// Times are seconds of game time from the start of the level; lines may come in any order.
struct InputAction {
    enum class Kind { Tap, Swipe, Hold };
    Kind kind = Kind::Tap;
    float time = 0.0f;
    Vec2 from;
    Vec2 to;
    float duration = 0.0f;
};

struct InputScript {
    std::vector<InputAction> actions; // sorted by time

    // False (with `error` naming the line) on anything it cannot read; nothing is half-taken.
    static bool Parse(const std::string& text, InputScript& out, std::string& error);
    static bool Load(const std::string& path, InputScript& out, std::string& error);
    std::string ToText() const;
};

} // namespace kast
