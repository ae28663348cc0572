#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kast::testing {

// Crash safety, tried as a phone's system tries it: a child process plays against a preference
// file while the parent kills it (SIGKILL, nothing flushed, no handler runs) at a random moment;
// then the parent opens the file and judges what the child left, and the next child carries on
// from there, as the game restarted would. Any state the judge finds is one the child must have
// committed whole.
//
//   KillReport report = RunKills(path, {.kills = 200},
//       [](const std::string& path, const std::function<void()>& ready) {
//           ... open the store, load, ready(); then play and save forever ...
//       },
//       [](const std::string& path) -> std::string { ... "" when sound, else what is wrong ... });
struct KillPlan {
    int kills = 200;
    // How long after the child says it is ready it is killed, drawn uniformly.
    std::chrono::microseconds shortest{200};
    std::chrono::microseconds longest{15000};
    uint64_t seed = 1;
    std::chrono::milliseconds readyWithin{10000}; // a child not ready by then is a fault
};

struct KillReport {
    int kills = 0;    // children killed while they played
    int ended = 0;    // children that ended before their kill (a fault unless the child means to)
    std::vector<std::string> faults; // "kill 17: what the judge found"
    double seconds = 0.0;

    std::string Summary() const;
};

// `child(path, ready)` runs in a fresh process and should not return: it calls `ready()` once it
// has opened the store and loaded, then plays and saves until it is killed. `judge(path)` runs
// in this process after each kill and returns "" when the file holds a state the game committed.
using KillChild = std::function<void(const std::string& path, const std::function<void()>& ready)>;
using KillJudge = std::function<std::string(const std::string& path)>;
KillReport RunKills(const std::string& path, const KillPlan& plan, const KillChild& child, const KillJudge& judge);

} // namespace kast::testing
