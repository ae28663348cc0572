/*
 * Checks how work moves between threads. Tasks posted to the main-thread queue wait there until
 * the main thread runs a frame of its World, and jobs given to a timed worker run away from that
 * thread once they fall due. Building a World comes first in these tests, since it decides which
 * thread counts as the main one.
 */
#include "platform/core/world.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/timed_worker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace kast {
namespace {

TEST(MainThreadQueue, WorkFromOtherThreadsRunsOnTheMainThreadInTheNextFrame) {
    World world;
    std::vector<int> ran;
    bool onMain = true;
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) {
            MainThreadQueue::Post([&ran, &onMain, i] {
                ran.push_back(i);
                onMain = onMain && MainThreadQueue::OnMainThread();
            });
        }
    });
    // Joining first means the three posts are complete, so an empty list proves they were held
    // back and not merely late.
    other.join();
    EXPECT_TRUE(ran.empty());
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);

    // A task that posts again leaves its follower for the next frame.
    MainThreadQueue::Post([&ran] {
        MainThreadQueue::Post([&ran] { ran.push_back(4); });
        ran.push_back(3);
    });
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran.back(), 3);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran.back(), 4);
}

TEST(MainThreadQueue, WhatAWorldLeavesBehindIsDropped) {
    int ran = 0;
    {
        World world;
        // The counter outlives both worlds, so a task wrongly carried over would show as 1.
        MainThreadQueue::Post([&ran] { ++ran; });
    }
    World next;
    next.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran, 0);
}

TEST(TimedWorker, JobsRunByTheirDueTimeThenInTheOrderPosted) {
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<bool> workerThread{true};
    auto note = [&](const char* what) {
        // The job copies the pointer because the parameter is gone once note returns.
        return [&, what] {
            std::lock_guard lock(mutex);
            order.emplace_back(what);
            workerThread = workerThread && !MainThreadQueue::OnMainThread();
        };
    };
    {
        World world; // binds this thread as the main one
        TimedWorker worker;
        worker.Post(note("late"), std::chrono::milliseconds(30));
        worker.Post(note("first"));
        worker.Post(note("second"));
        worker.Post(note("never"), std::chrono::seconds(30));
        auto done = [&] {
            std::lock_guard lock(mutex);
            return order.size() == 3;
        };
        // Waits at least two seconds in total, far short of the 30 that "never" needs.
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } // stopping drops what is not due
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_TRUE(workerThread);
}

} // namespace
} // namespace kast
