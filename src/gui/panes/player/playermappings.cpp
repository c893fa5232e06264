/*
 * Maps slider positions and times to engine values and display texts, using a rate table and
 * snprintf into fixed buffers, with no state.
 */
#include "gui/panes/player/playermappings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace playermappings {
namespace {

// Indexed by position minus kSpeedMinimum, one entry for each of positions 1 to 7.
constexpr float kRates[] = {0.1f, 0.25f, 0.5f, 1.0f, 1.25f, 1.5f, 2.0f};
constexpr double kKilometresPerMile = 1.609344;
constexpr double kStandingSpeedKmh = 4.0;
constexpr double kLargestShownSpeed = 999.9;

std::string Format(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string FormatClock(int hours, int minutes, int seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", hours, minutes, seconds);
    return buffer;
}

}  // namespace

float RateForSpeedPosition(int position) {
    // Clamping first keeps the index inside the table: 9 becomes 7 and gives 2.0, and 0 becomes 1
    // and gives 0.1.
    return kRates[std::clamp(position, kSpeedMinimum, kSpeedMaximum) - kSpeedMinimum];
}

std::string RateText(float rate) {
    return Format("%.2f", rate) + " x";
}

float BrightnessForPosition(int position) {
    // Position 75 gives 1.5, and 0 gives 0.
    return static_cast<float>(position / 50.0);
}

std::string ClockText(std::int32_t seconds) {
    // Seconds 90061 are 25 h, 1 min and 1 s, and the hours wrap modulo 24, giving "01:01:01".
    return FormatClock(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

std::string WallClockText(const DateTime& created, std::int32_t seconds) {
    using namespace std::chrono;
    const year_month_day date{year(created.year), month(static_cast<unsigned>(created.month)),
                              day(static_cast<unsigned>(created.day))};
    const bool validTime = created.hour >= 0 && created.hour < 24 && created.minute >= 0 &&
                           created.minute < 60 && created.second >= 0 && created.second < 60;
    // An impossible date such as February 30, or an out-of-range time field, yields "-01:-01:-01".
    if (!date.ok() || !validTime) {
        return FormatClock(-1, -1, -1);
    }
    const auto time = hours(created.hour) + minutes(created.minute) +
                      std::chrono::seconds(created.second) + std::chrono::seconds(seconds);
    // Taking the time modulo one day wraps past midnight: 23:59:50 plus 15 s gives 00:00:05.
    const hh_mm_ss clock(time % days(1));
    return FormatClock(static_cast<int>(clock.hours().count()),
                       static_cast<int>(clock.minutes().count()),
                       static_cast<int>(clock.seconds().count()));
}

std::string VehicleSpeedText(double speedKmh, SpeedUnit unit) {
    // Readings at or below 4 km/h show as 0, so 4.0 gives "0.0" while 4.1 gives "4.1". In miles
    // per hour, 100 km/h gives "62.1", and 2000 km/h is capped to "999.9".
    double speed = speedKmh > kStandingSpeedKmh ? speedKmh : 0.0;
    if (unit == SpeedUnit::MilesPerHour) {
        speed /= kKilometresPerMile;
    }
    return Format("%.1f", std::min(speed, kLargestShownSpeed));
}

}  // namespace playermappings
