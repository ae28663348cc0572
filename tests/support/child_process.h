#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kast::testing {

// What a program run to its end said and how it ended.
struct ProgramRun {
    int exitCode = -1;  // -1 when it was killed by a signal or ran past its time
    bool timedOut = false;
    std::string out;    // stdout
    std::string err;    // stderr
};

// Runs `program` with `args` (and the environment changed by `env`, "NAME=value" to set,
// "NAME" alone to unset), no standard input, and waits at most `limit` before killing it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace kast::testing
