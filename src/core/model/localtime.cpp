/*
 * Converts local calendar times to second counts and back, using the std::chrono civil calendar
 * with day 0 at 1970-01-01.
 */
#include "core/model/localtime.h"

#include <chrono>

std::int64_t ToLocalSeconds(const DateTime& time) {
    using namespace std::chrono;
    const sys_days day{year{time.year} / time.month / time.day};
    return day.time_since_epoch().count() * std::int64_t{86400} + time.hour * std::int64_t{3600} +
           time.minute * std::int64_t{60} + time.second;
}

DateTime FromLocalSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    // Floor division for negative counts: -1 gives day -1 (1969-12-31) and 86399 s within it
    // (23:59:59), where plain division would round to day 0.
    const std::int64_t dayCount = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t within = seconds - dayCount * 86400;
    const year_month_day date{sys_days{days{dayCount}}};
    return {static_cast<int>(date.year()),
            static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
            static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
            static_cast<std::int32_t>(within / 3600),
            static_cast<std::int32_t>(within % 3600 / 60),
            static_cast<std::int32_t>(within % 60)};
}
