/*
 * Checks RequestedTask, which runs the callable it was built with each time it is requested.
 * Requests made while a run is in progress never wait for it and collapse into a single further
 * run. Stop waits for the run in progress to end, and any request after it starts nothing.
 */
#include "core/engine/requestedtask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

TEST(RequestedTask, RequestsDuringARunCoalesceIntoOneMoreRun) {
    std::atomic<int> runs{0};
    std::promise<void> started;
    std::promise<void> release;
    std::promise<void> secondRun;
    std::shared_future<void> released = release.get_future().share();
    // The first run blocks on `released`, so the five requests below all arrive while it is still
    // going.
    RequestedTask task([&] {
        const int run = runs.fetch_add(1);
        if (run == 0) {
            started.set_value();
            released.wait();
        } else if (run == 1) {
            secondRun.set_value();
        }
    });
    task.Request();
    started.get_future().wait();
    for (int i = 0; i < 5; ++i) {
        task.Request();  // never waits for the run in progress
    }
    release.set_value();
    // The wait is bounded, so a missing second run fails the test instead of hanging it.
    ASSERT_EQ(secondRun.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    task.Stop();
    // Two runs: the blocked first one, plus one more for all five requests together.
    EXPECT_EQ(runs.load(), 2);
}

TEST(RequestedTask, StopWaitsForTheRunAndLaterRequestsAreIgnored) {
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<int> runs{0};
    RequestedTask task([&] {
        ++runs;
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    task.Request();
    // Spin until the run has begun, so Stop lands inside its 50 ms sleep.
    while (!running) {
        std::this_thread::yield();
    }
    task.Stop();
    // `finished` being true proves that Stop returned only after the run ended.
    EXPECT_TRUE(finished);
    task.Request();
    task.Stop();
    EXPECT_EQ(runs.load(), 1);
}
