#pragma once

#include <cstddef>
#include <functional>

namespace kast {

// How work done on other threads gets back to the game. Outside services (the ad network, the
// analytics and remote configuration workers) report on threads of their own; whatever they want
// the game to see is posted here and runs on the main thread when the world drains the queue, once
// a frame before Update. Tasks run in the order they were posted; a task posted while the queue
// drains waits for the next frame, so a service that keeps answering never stalls a frame.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // From any thread.
    static void Post(Task task);
    // Main thread: runs every task posted before the call began; returns how many ran.
    static size_t Drain();
    // Tasks waiting for the next drain.
    static size_t Pending();
    // Drops every waiting task (the world that would have run them is gone).
    static void Clear();

    // The thread that runs the game; the world binds the thread it is created on.
    static void BindToCurrentThread();
    static bool OnMainThread();
};

} // namespace kast
