#include "support/crash_harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kast {

namespace {

// One message on the pipe: a kind and a number, written whole (far below PIPE_BUF).
struct Message {
    char kind; // 'R' ready, 'S' step
    int32_t step;
};

class PipeReporter final : public CrashReporter {
public:
    explicit PipeReporter(int fd) : m_fd(fd) {}
    void Ready() override { Send({'R', 0}); }
    void Step(int n) override { Send({'S', n}); }

private:
    void Send(Message m) {
        ssize_t written;
        do {
            written = write(m_fd, &m, sizeof m);
        } while (written < 0 && errno == EINTR);
    }
    int m_fd;
};

// Reads one whole message; false at the end of the pipe or after `timeoutMs` without one.
bool ReadMessage(int fd, Message& m, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    ssize_t got;
    do {
        got = read(fd, &m, sizeof m);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof m);
}

} // namespace

CrashHarness::Round CrashHarness::Run(int maxKillMicros, const std::function<void(CrashReporter&)>& work) {
    Round round;
    int fds[2];
    if (pipe(fds) != 0) {
        return round;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        PipeReporter reporter(fds[1]);
        work(reporter);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return round;
    }
    std::uniform_int_distribution<int> delay(0, std::max(0, maxKillMicros));
    round.killAfterMicros = delay(m_random);

    Message m{};
    round.ready = ReadMessage(fds[0], m, 5000) && m.kind == 'R';
    if (round.ready) {
        usleep(static_cast<useconds_t>(round.killAfterMicros));
    }
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    round.finished = WIFEXITED(status);
    // The child is gone: what it wrote is all in the pipe, up to its end.
    while (ReadMessage(fds[0], m, 0)) {
        if (m.kind == 'S') {
            round.lastStep = m.step;
        }
    }
    close(fds[0]);
    return round;
}

} // namespace kast
