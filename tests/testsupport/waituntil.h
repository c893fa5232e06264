#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Polls `condition` until it holds or `limit` has passed; its last result. For tests that wait
// on another process, where no event tells them that it is done.
template <typename Condition>
bool WaitUntil(Condition condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
