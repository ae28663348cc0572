#pragma once

#include <cstddef>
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
    // What a script may hold: far more than any play, and little enough that a stray file (a
    // device, a log, a folder) is refused rather than read without end.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::size_t kMaxActions = 20000;
    static constexpr float kMaxSeconds = 3600.0f; // times and durations
    static constexpr float kMaxCoordinate = 1000.0f; // world units either side of the centre

    std::vector<InputAction> actions; // sorted by time

    // False (with `error` naming the line) on anything it cannot read or that lies past the
    // limits above; nothing is half-taken.
    static bool Parse(const std::string& text, InputScript& out, std::string& error);
    // Only a plain file of at most kMaxBytes is read.
    static bool Load(const std::string& path, InputScript& out, std::string& error);
    std::string ToText() const;
};

} // namespace kast
