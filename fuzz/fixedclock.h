#pragma once

#include <ctime>

// The local clock the settings file fuzzing reads: fixed, so that the fallbacks of the clock
// fields are the same in every run and in the seeds.
inline std::tm FixedLocalTime() {
    std::tm time{};
    time.tm_year = 124;
    time.tm_mon = 2;
    time.tm_mday = 3;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    return time;
}
