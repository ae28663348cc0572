#include "platform/services/timed_worker.h"

#include <utility>

namespace kast {

TimedWorker::TimedWorker() : m_thread([this] { Run(); }) {}

TimedWorker::~TimedWorker() {
    Stop();
}

void TimedWorker::Post(Job job, std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || !job) {
            return;
        }
        m_jobs.push({Clock::now() + delay, m_posted++, std::move(job)});
    }
    m_wake.notify_one();
}

void TimedWorker::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        if (OnWorkerThread()) {
            m_thread.detach(); // a job that stops its own worker: it ends after this job
        } else {
            m_thread.join();
        }
    }
    std::lock_guard lock(m_mutex);
    m_jobs = {};
}

void TimedWorker::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_jobs.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // A copy: a job posted while this waits may move the queue's storage.
        const Clock::time_point due = m_jobs.top().due;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Job job = std::move(const_cast<Entry&>(m_jobs.top()).job);
        m_jobs.pop();
        lock.unlock();
        job();
        job = nullptr; // its captures go outside the lock too
        lock.lock();
    }
}

} // namespace kast
