/*
 * Composes the text lines shown with a capture: the G-sensor, latitude and longitude lines of a
 * Moment, each its label in the current language followed by values or N/A. It also gives the
 * wall-clock time a recording reaches a given number of seconds after its start.
 */
#include "core/capture/informationlines.h"

#include "core/base/usertexts.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

template <typename... Values>
std::string Format(const char* format, Values... values) {
    // snprintf cuts any longer result to 159 characters.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

InformationLines MakeInformationLines(const Moment& moment) {
    InformationLines lines;
    lines.gSensor = usertexts::Text(TextId::ImpulseGSensor);
    lines.latitude = usertexts::Text(TextId::Latitude);
    lines.longitude = usertexts::Text(TextId::Longitude);
    if (const auto& sample = moment.gSensor) {
        // Each axis is printed with eight decimals; a missing sample shows N/A for all three.
        lines.gSensor += Format(" : X= %.8f, Y= %.8f, Z= %.8f", sample->x, sample->y, sample->z);
    } else {
        lines.gSensor += " : X= N/A, Y= N/A, Z= N/A";
    }
    if (const auto& sample = moment.gps) {
        lines.latitude += Format(" : %.8f", sample->latitude);
        lines.longitude += Format(" : %.8f", sample->longitude);
    } else {
        lines.latitude += " : N/A";
        lines.longitude += " : N/A";
    }
    return lines;
}

std::string MomentText(const DateTime& start, double seconds) {
    using namespace std::chrono;
    const sys_days day = year_month_day(year(start.year), month(static_cast<unsigned>(start.month)),
                                        std::chrono::day(static_cast<unsigned>(start.day)));
    // Beyond a few decades nothing plays; the bound keeps the conversion defined.
    const auto played = seconds > 0 && seconds < 1e9
                            ? std::chrono::seconds(static_cast<long long>(seconds))
                            : std::chrono::seconds(0);
    // Played time is whole seconds only. A start of 2012-5-3 23:59:50 plus 15.7 s gives 23:59:50 +
    // 15 s, which rolls over into the next day.
    const auto moment = day + hours(start.hour) + minutes(start.minute) +
                        std::chrono::seconds(start.second) + played;
    // Flooring to days splits the date from the time of day, and hh_mm_ss breaks the remainder
    // into hours, minutes and seconds.
    const sys_days momentDay = floor<days>(moment);
    const year_month_day date(momentDay);
    const hh_mm_ss clock(moment - momentDay);
    // The result reads like "2012-05-04 00:00:05", with month, day and clock fields padded to two
    // digits.
    return Format("%d-%.2u-%.2u %.2ld:%.2ld:%.2lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
}
