#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace kast {

// What a piece of work tells the one who watches it: that it is set up, and how many of its
// changes are stored for good. The crash harness carries it through a pipe from a child process;
// a replay of the same work in the parent records it instead.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Set up; the work proper starts now.
    virtual void Ready() = 0;
    // The `n`-th change is stored (n counts from 1).
    virtual void Step(int n) = 0;
};

// Kills a child process with SIGKILL at a random moment while it works, to find out whether what
// it stored survives whole. The child runs the work, which sets itself up, calls Ready, then makes
// change after change, calling Step(n) once the n-th is stored, and never returns on its own (or
// returns when it has nothing left to do). The parent waits for Ready, lets it work for a random
// time, kills it, and hands back the last step it heard of: after the kill the store must hold
// that step's state, or the next one's if the kill fell between storing a change and reporting it.
//
// The child is a fork of the test process: it must not touch what the parent holds open (open
// the store afresh inside the work) and it ends with _exit, running no destructors. Warm up in
// the parent whatever is costly to build once (content caches, synthesised sounds), so that every
// child inherits it.
class CrashHarness {
public:
    struct Round {
        bool ready = false;    // the child got through its set-up before the kill
        bool finished = false; // it returned before the kill came
        int lastStep = 0;      // the last Step heard; 0 for none
        int killAfterMicros = 0;
    };

    explicit CrashHarness(uint64_t seed) : m_random(seed) {}

    // Forks, runs `work` in the child, and kills it at a moment drawn uniformly between 0 and
    // `maxKillMicros` after it is ready. A child that is not ready within a few seconds is
    // killed and reported as not ready.
    Round Run(int maxKillMicros, const std::function<void(CrashReporter&)>& work);

private:
    std::mt19937_64 m_random;
};

} // namespace kast
