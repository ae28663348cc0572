/*
 * Hands tasks from other threads to the main thread through one list guarded by a mutex. Post
 * appends to it, and Drain takes the whole list at once and runs it in order. An atomic count
 * mirrors the list's size, so a frame with nothing to do costs a single read.
 */
#include "platform/services/main_thread_queue.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kast {

namespace {
std::mutex g_mutex;
std::vector<MainThreadQueue::Task> g_tasks;
std::atomic<size_t> g_pending{0}; // lets an empty frame skip the lock
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
} // namespace

void MainThreadQueue::Post(Task task) {
    if (!task) {
        return;
    }
    std::lock_guard lock(g_mutex);
    g_tasks.push_back(std::move(task));
    g_pending = g_tasks.size();
}

size_t MainThreadQueue::Drain() {
    if (g_pending.load() == 0) {
        return 0;
    }
    std::vector<Task> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the list out frees the lock before the tasks run, so a task may itself call Post;
        // what it posts lands in the emptied list.
        batch.swap(g_tasks);
        g_pending = 0;
    }
    for (Task& task : batch) {
        task();
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() {
    return g_pending.load();
}

void MainThreadQueue::Clear() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(g_mutex);
        dropped.swap(g_tasks);
        g_pending = 0;
    }
    // Destroyed outside the lock: a task's captures may post again as they go.
}

void MainThreadQueue::BindToCurrentThread() {
    g_mainThread = std::this_thread::get_id();
}

bool MainThreadQueue::OnMainThread() {
    return std::this_thread::get_id() == g_mainThread.load();
}

} // namespace kast
