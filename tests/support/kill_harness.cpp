/*
 * Puts one file through round after round of fork, wait, kill and judge, and tallies how the
 * children ended. A child reports that it is ready with one byte on a pipe; the parent then sleeps
 * for a random time, sends SIGKILL and reaps the child before the judge opens the file. Nothing
 * resets the file between rounds, and a failed pipe or fork ends the run with a fault.
 */
#include "support/kill_harness.h"

#include <csignal>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kast::testing {

std::string KillReport::Summary() const {
    std::ostringstream out;
    out << kills << " kills, " << ended << " children ended early, " << faults.size() << " faults, " << seconds
        << " s";
    return out.str();
}

namespace {

// Waits for the child's byte on `fd`; false when none came in time.
bool WaitReady(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) {
        return false;
    }
    char byte = 0;
    // A child that exits without a word closes the pipe, so poll wakes early and read returns 0,
    // which counts as not ready.
    return read(fd, &byte, 1) == 1;
}

} // namespace

KillReport RunKills(const std::string& path, const KillPlan& plan, const KillChild& child, const KillJudge& judge) {
    KillReport report;
    std::mt19937_64 random(plan.seed);
    // The distribution needs shortest to be no greater than longest. The same seed gives the same
    // sequence of delays.
    std::uniform_int_distribution<int64_t> delay(plan.shortest.count(), plan.longest.count());
    const auto began = std::chrono::steady_clock::now();
    for (int k = 1; k <= plan.kills; ++k) {
        const std::string name = "kill " + std::to_string(k) + ": ";
        int pipefd[2];
        if (pipe(pipefd) != 0) {
            report.faults.push_back(name + "no pipe");
            break;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            report.faults.push_back(name + "no fork");
            break;
        }
        if (pid == 0) {
            close(pipefd[0]);
            const int out = pipefd[1];
            child(path, [out] {
                const char byte = 1;
                (void)!write(out, &byte, 1);
            });
            _exit(0);
        }
        close(pipefd[1]);
        const bool ready = WaitReady(pipefd[0], plan.readyWithin);
        close(pipefd[0]);
        if (ready) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // The wait status decides, since kill also succeeds on a child that has exited but is not
        // yet reaped. A child killed for being late to get ready counts here as well as in the
        // faults.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++report.kills;
        } else {
            ++report.ended;
        }
        if (!ready) {
            report.faults.push_back(name + "the child was not ready in time");
            continue;
        }
        if (std::string fault = judge(path); !fault.empty()) {
            report.faults.push_back(name + fault);
        }
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return report;
}

} // namespace kast::testing
