/*
 * Runs the level tool's solver as a child process and collects what it prints. Start writes the
 * level to a scratch copy, spawns the tool with its output on a pipe and hands the pipe to a
 * reader thread. Read parses one JSON object per line and stores results under the mutex, where
 * the getters copy them out while the solver still runs. Each job must be cancelled or joined
 * before the next begins, which Start and the destructor do through Cancel.
 */
#include "editor/solver_job.h"

#include "level_tool/level_source.h"
#include "platform/content/content.h"
#include "platform/content/json_fields.h"

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// POSIX leaves it to the program to declare this; it passes the editor's environment on to the
// solver.
extern char** environ;

namespace kast::editor {

SolverJob::~SolverJob() { Cancel(); }

bool SolverJob::Start(const std::string& sourceText, const std::string& sourceName, const std::string& levelTool,
                      const std::string& scratch) {
    // Joins any earlier reader first, so it cannot write into the results cleared below.
    Cancel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = {};
        m_idle = {};
        m_failure.clear();
    }
    // The copy keeps the source's name, so the solver plays it at the level's own place.
    const std::string copy = (std::filesystem::path(scratch) / std::filesystem::path(sourceName).filename()).string();
    if (!level_tool::WriteTextFile(copy, sourceText)) {
        m_failure = "cannot write the level for the solver to " + copy;
        m_state = State::Failed;
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_failure = "cannot start the solver";
        m_state = State::Failed;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The program and its arguments go as they are: no shell reads a file name.
    std::vector<std::string> args = {levelTool, "solve", "--source", copy, "--progress", "--content", Content::Root()};
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    // The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, levelTool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the reader would never see the end of the pipe after
    // the solver exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        m_failure = "cannot start " + levelTool;
        m_state = State::Failed;
        return false;
    }
    // Set before the thread starts, because Read waits on m_pid and writes the final state, which
    // Running must not overwrite.
    m_pid = pid;
    m_state = State::Running;
    m_reader = std::thread([this, fd = fds[0]] { Read(fd); });
    return true;
}

void SolverJob::Read(int fd) {
    std::string pending;
    char buffer[4096];
    bool finished = false;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // A read can end in the middle of a line, so the tail stays in pending until its newline
        // arrives.
        pending.append(buffer, static_cast<size_t>(n));
        size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            Json line = Json::parse(pending.substr(0, end), nullptr, false);
            pending.erase(0, end + 1);
            // Parsing without exceptions turns a line that is not JSON into a non-object, which is
            // skipped here.
            if (!line.is_object()) {
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (line.contains("progress")) {
                m_result = level_tool::SolveResult::FromJson(line["progress"].dump());
            }
            if (line.contains("result")) {
                m_result = level_tool::SolveResult::FromJson(line["result"].dump());
                const Json& idle = line.value("idle", Json::object());
                m_idle.outcome = idle.value("outcome", std::string("none"));
                m_idle.decidedAt = idle.value("decidedAt", -1.0);
                m_idle.error = idle.value("error", std::string());
                finished = true;
            }
        }
    }
    close(fd);
    int status = 0;
    // Collects the exited child so that it does not stay behind as a zombie, and tries again when
    // a signal interrupts the wait.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (finished) {
        m_state = State::Done;
    } else {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = "the solver stopped without a result (the level does not bake or build)";
        m_state = State::Failed;
    }
}

void SolverJob::Cancel() {
    if (m_pid > 0 && m_state == State::Running) {
        // Its own process group is not ours to end: only the process this job started.
        kill(m_pid, SIGTERM);
    }
    // The reader still needs m_pid for its wait, so the join comes before the reset.
    if (m_reader.joinable()) {
        m_reader.join();
    }
    m_pid = -1;
    if (m_state == State::Running) {
        m_state = State::Idle;
    }
}

level_tool::SolveResult SolverJob::result() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

level_tool::IdleResult SolverJob::idle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_idle;
}

float SolverJob::progress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // No orders known yet means no progress and avoids dividing by zero. With 3 wins and 5 losses
    // out of 20 orders the result is 0.4.
    if (m_result.orders <= 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(m_result.wins + m_result.losses) / static_cast<double>(m_result.orders));
}

std::string SolverJob::failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

} // namespace kast::editor
