#pragma once

#include <string>

namespace kast::level_tool {

// What a level does while nobody touches it. A player looks before acting, so a level must not
// be decided in its first seconds on its own: `outcome` "none" passes, "win" or "lose" says it
// ended by itself, `decidedAt` seconds after play began.
struct IdleResult {
    std::string outcome = "none";
    double decidedAt = -1.0;
    std::string error;

    bool Passes() const { return error.empty() && outcome == "none"; }
};

constexpr float kIdleSeconds = 30.0f;

// Plays level N untouched for `seconds` in a fresh copy of this process.
IdleResult IdleCheck(int levelNumber, float seconds = kIdleSeconds);

} // namespace kast::level_tool
