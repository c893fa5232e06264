#pragma once

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// A waiting time, stretched by KORVANE_TEST_TIMEOUT_SCALE for slow runs (sanitizers).
inline int Timeout(int milliseconds) {
    const char* scale = std::getenv("KORVANE_TEST_TIMEOUT_SCALE");
    const int factor = scale != nullptr ? std::atoi(scale) : 1;
    return milliseconds * std::max(factor, 1);
}

}  // namespace testsupport
