/*
 * Runs functions in forked copies of the process and plays a level without a window. RunInChildren
 * starts copies through Spawn, polls their pipes, gathers output with Drain, and takes the exit
 * status with Reap once a pipe closes. HeadlessGame builds the app, loads the play scene in its
 * constructor, and Play then runs frames until its stop test or the time limit ends them. The
 * play's state sits in statics such as GameManager::Instance, which is why CurrentOutcome needs no
 * argument.
 */
#include "level_tool/game_process.h"

#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/utils.h"
#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <thread>

namespace kast::level_tool {

namespace {

// The parent's side of one copy: `fd` is the read end of its pipe, `index` its job's place in the
// list, and `out` the text gathered so far.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    size_t index = 0;
    std::string out;
};

// Forks one copy that runs `work` and writes its result into a pipe; the copy never returns.
bool Spawn(const std::function<std::string()>& work, Child& child) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        std::string result = work();
        const char* p = result.data();
        size_t left = result.size();
        // A write may take only part of the data, so the loop moves on by what was accepted. Any
        // failure but an interruption exits with 3, which Reap turns into false.
        while (left > 0) {
            ssize_t n = write(fds[1], p, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                _exit(3);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        close(fds[1]);
        std::fflush(stderr);
        _exit(0); // no destructors: the copy's world dies with it
    }
    // While the parent held this write end, its reads would never reach end of file. Closing it
    // before the next Spawn also keeps it out of later copies.
    close(fds[1]);
    child.pid = pid;
    child.fd = fds[0];
    return true;
}

// Reads what the copy can give now; false once the pipe is closed.
bool Drain(Child& child) {
    // One successful read per call: the pipe blocks when empty, so a second read could stall the
    // parent while other copies wait. The caller comes back after the next poll.
    char buffer[65536];
    for (;;) {
        ssize_t n = read(child.fd, buffer, sizeof buffer);
        if (n > 0) {
            child.out.append(buffer, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// Call once per copy, after Drain returned false. A copy ended by a signal counts as failed, just
// like a nonzero exit code.
bool Reap(Child& child) {
    close(child.fd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string RunInChild(const std::function<std::string()>& work, bool* ok) {
    std::string result;
    bool good = false;
    RunInChildren({work}, 1, [&](size_t, const std::string& r, bool k) {
        result = r;
        good = k;
    });
    if (ok != nullptr) {
        *ok = good;
    }
    return result;
}

void RunInChildren(const std::vector<std::function<std::string()>>& jobs, int parallel,
                   const std::function<void(size_t, const std::string&, bool)>& done) {
    parallel = std::max(1, parallel);
    std::vector<Child> running;
    // Results that came in ahead of their turn, keyed by job index. If job 2 ends before job 1, it
    // waits here until job 1 has been handed over.
    std::map<size_t, std::pair<std::string, bool>> finished;
    size_t next = 0;
    size_t handed = 0;
    while (handed < jobs.size()) {
        while (static_cast<int>(running.size()) < parallel && next < jobs.size()) {
            Child c;
            c.index = next;
            if (Spawn(jobs[next], c)) {
                running.push_back(std::move(c));
            } else {
                // A failed start is filed as a finished job; otherwise the hand-over would wait at
                // this index forever.
                finished[next] = {std::string(), false};
            }
            ++next;
        }
        if (!running.empty()) {
            std::vector<pollfd> fds;
            for (const Child& c : running) {
                fds.push_back({c.fd, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                break;
            }
            // Goes backwards because erasing entry i shifts only the entries after it, so the
            // lower indices still match `fds`.
            for (size_t i = running.size(); i-- > 0;) {
                // A closed pipe can show up as a hang-up without POLLIN, so any event leads to
                // Drain, which then sees the end.
                if (fds[i].revents == 0) {
                    continue;
                }
                if (!Drain(running[i])) {
                    bool ok = Reap(running[i]);
                    finished[running[i].index] = {std::move(running[i].out), ok};
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        while (finished.count(handed) != 0) {
            auto node = finished.extract(handed);
            done(handed, node.mapped().first, node.mapped().second);
            ++handed;
        }
    }
}

int DefaultParallelism() {
    // The standard lets this return 0 when the count is unknown.
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 4 : static_cast<int>(n);
}

const char* OutcomeName(PlayResult::Outcome outcome) {
    switch (outcome) {
    case PlayResult::Outcome::Win:
        return "win";
    case PlayResult::Outcome::Lose:
        return "lose";
    case PlayResult::Outcome::None:
        break;
    }
    return "none";
}

PlayResult::Outcome CurrentOutcome() {
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr) {
        return PlayResult::Outcome::None;
    }
    switch (gm->panelLook()) {
    case GameManager::PanelLook::Win:
        return PlayResult::Outcome::Win;
    case GameManager::PanelLook::Lose:
        return PlayResult::Outcome::Lose;
    case GameManager::PanelLook::None:
        break;
    }
    if (gm->gameState == GameManager::GAMESTATE::WIN) {
        return PlayResult::Outcome::Win;
    }
    if (gm->gameState == GameManager::GAMESTATE::LOSE) {
        return PlayResult::Outcome::Lose;
    }
    return PlayResult::Outcome::None;
}

struct HeadlessGame::Impl {
    std::unique_ptr<App> app;
};

HeadlessGame::HeadlessGame(int levelNumber, uint64_t seed, int width, int height) : m_impl(new Impl) {
    // The same steps, in the same order, as the game's own headless start.
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    RegisterEngineComponents();
    RegisterGameComponents();
    AppOptions options;
    options.headless = true;
    options.level = levelNumber;
    options.seed = seed;
    options.width = width;
    options.height = height;
    m_impl->app = std::make_unique<App>(options);
    Content::InstallSceneLoader(m_impl->app->world());
    Utils::LoadGameData();
    // Levels count from zero here, so level 12 is passed as 11. It is set before the scene loads.
    GameManager::SetLevelToPlay(levelNumber - 1);
    m_loaded = m_impl->app->world().LoadSceneNow(GameManager::kPlayScene);
}

// Defined here because Impl is only declared in the header and must be complete to be deleted.
HeadlessGame::~HeadlessGame() { delete m_impl; }

PlayResult HeadlessGame::Play(const InputScript& script, float seconds) {
    PlayResult result;
    double start = Time::time;
    // The first decided frame fixes `decidedAt`, but the play runs on until the panel shows. A
    // start at 0.5 and a win at 12.0 give 11.5.
    auto stop = [&result, start] {
        GameManager* gm = GameManager::Instance;
        if (gm == nullptr) {
            return false;
        }
        bool decided = gm->gameState == GameManager::GAMESTATE::WIN || gm->gameState == GameManager::GAMESTATE::LOSE;
        if (decided && result.decidedAt < 0) {
            result.decidedAt = Time::time - start;
        }
        return gm->PanelShowing();
    };
    m_impl->app->RunHeadless(script.actions.empty() ? nullptr : &script, seconds, stop);
    result.seconds = Time::time - start;
    result.outcome = CurrentOutcome();
    return result;
}

World& HeadlessGame::world() { return m_impl->app->world(); }

bool HeadlessGame::Screenshot(const std::string& path, float seconds) {
    return m_impl->app->RunScreenshot(path, seconds);
}

} // namespace kast::level_tool
