#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/input_script.h"
#include "platform/core/world.h"

namespace kast::level_tool {

// Runs `work` in a forked copy of this process and returns what it wrote. The copy starts from
// the state this process had at the fork and ends with it, so a play leaves nothing behind and
// every play starts as a fresh `kast` process would. `ok` is false when the copy crashed.
std::string RunInChild(const std::function<std::string()>& work, bool* ok = nullptr);

// Runs jobs in forked copies, at most `parallel` at a time, and hands each result back in job
// order through `done` as soon as it and every job before it have finished.
void RunInChildren(const std::vector<std::function<std::string()>>& jobs, int parallel,
                   const std::function<void(size_t index, const std::string& result, bool ok)>& done);

// How many plays may run side by side on this machine.
int DefaultParallelism();

// What a headless play of one level ended with.
struct PlayResult {
    enum class Outcome { None, Win, Lose };
    Outcome outcome = Outcome::None;
    double decidedAt = -1.0; // game seconds at which the game state left PLAYING, -1 if it never did
    double seconds = 0.0;    // game seconds played
};

const char* OutcomeName(PlayResult::Outcome outcome);
// How the level being played stands now: the end-of-level panel's look, or before it shows, a
// game state of WIN or LOSE; None while it is undecided (or no level is played).
PlayResult::Outcome CurrentOutcome();

// The game set up exactly as `kast --headless --level N` sets it up: an empty in-memory store,
// every component registered, seed 1, the play scene loaded at that level. Call once per
// process (in a forked copy): the game keeps its state in statics.
class HeadlessGame {
public:
    explicit HeadlessGame(int levelNumber, uint64_t seed = 1, int width = 540, int height = 960);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool loaded() const { return m_loaded; }
    // The game's world, for a caller that runs the frames itself (the editor's play).
    World& world();
    // Plays the script as `kast --headless` does; stops when the end-of-level panel shows or
    // `seconds` have passed.
    PlayResult Play(const InputScript& script, float seconds);
    // Plays `seconds` offscreen and writes the last frame to a PNG.
    bool Screenshot(const std::string& path, float seconds);

    struct Impl;

private:
    Impl* m_impl = nullptr;
    bool m_loaded = false;
};

} // namespace kast::level_tool
