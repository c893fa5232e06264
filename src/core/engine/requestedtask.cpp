/*
 * Implements RequestedTask with two flags guarded by one mutex and a condition variable. Request
 * sets requested_, Stop sets stopping_, and the worker clears requested_ before each run, so any
 * number of requests during a run cause exactly one more run.
 */
#include "core/engine/requestedtask.h"

#include <utility>

RequestedTask::RequestedTask(std::function<void()> work)
    : work_(std::move(work)), thread_([this] { Run(); }) {}

RequestedTask::~RequestedTask() {
    Stop();
}

void RequestedTask::Request() {
    {
        std::lock_guard lock(lock_);
        if (stopping_) {
            return;
        }
        requested_ = true;
    }
    wake_.notify_one();
}

void RequestedTask::Stop() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void RequestedTask::Run() {
    std::unique_lock lock(lock_);
    while (true) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        // stopping_ wins over a pending request, so Stop skips a run that has not yet begun.
        if (stopping_) {
            return;
        }
        requested_ = false;
        // Unlocked around the work, so Request and Stop never wait for a run to finish.
        lock.unlock();
        work_();
        lock.lock();
    }
}
