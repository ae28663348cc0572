#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

#include "level_tool/idle_check.h"
#include "level_tool/solve.h"

namespace kast::editor {

// The solver working on the level open in the editor, in the background: a `kast-level solve
// --source` process of its own is handed a copy of the document (unsaved edits included) and
// reports after every play; the editor keeps drawing and editing meanwhile. Each play runs in a
// fresh process, as every solve does, so a level that crashes the game cannot take the editor
// with it.
class SolverJob {
public:
    enum class State { Idle, Running, Done, Failed };

    ~SolverJob();

    // Starts solving the source text (a level source document); a running search is stopped first.
    // `levelTool` is the kast-level program; `scratch` a folder for the copy.
    bool Start(const std::string& sourceText, const std::string& sourceName, const std::string& levelTool,
               const std::string& scratch);
    // Stops a running search (its process is ended).
    void Cancel();

    State state() const { return m_state.load(); }
    // The counts so far while running; the whole result once done.
    level_tool::SolveResult result() const;
    level_tool::IdleResult idle() const;
    // Share of the orders counted, 0 to 1.
    float progress() const;
    // What went wrong when Failed (the tool's own words).
    std::string failure() const;

private:
    void Read(int fd);

    std::atomic<State> m_state{State::Idle};
    mutable std::mutex m_mutex;
    level_tool::SolveResult m_result;
    level_tool::IdleResult m_idle;
    std::string m_failure;
    std::thread m_reader;
    pid_t m_pid = -1;
};

} // namespace kast::editor
