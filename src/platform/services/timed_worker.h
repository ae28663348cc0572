#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace kast {

// One background thread that runs jobs when they fall due, in the order of their due time and,
// for the same time, in the order they were posted. The ad network finishes its loads here after
// their latency and raises its events from here; remote configuration fetches here.
class TimedWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;

    TimedWorker();
    // Stops: jobs not yet due are dropped, a running one is waited for.
    ~TimedWorker();
    TimedWorker(const TimedWorker&) = delete;
    TimedWorker& operator=(const TimedWorker&) = delete;

    // From any thread. After Stop, jobs are dropped.
    void Post(Job job, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void Stop();
    bool OnWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Entry {
        Clock::time_point due;
        uint64_t order;
        Job job;
        // The earliest first in a priority queue, which puts its greatest on top.
        bool operator<(const Entry& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Entry> m_jobs;
    uint64_t m_posted = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kast
