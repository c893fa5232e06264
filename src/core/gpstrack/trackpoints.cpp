/*
 * Turns a recording's GPS samples into timed points and supplies the text forms that the format
 * writers share. TrackPoints times each sample from its index and the recording's sample rate, and
 * MiddlePoint chooses among those points. IsoTime, FormatNumber and XmlSafeText produce the times,
 * numbers and names that the writers put into their documents.
 */
#include "core/gpstrack/trackpoints.h"

#include "core/base/utf8text.h"
#include "core/gpstrack/gpstrack.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gpstrack {

std::vector<TrackPoint> TrackPoints(const CRecordingInfo& recording) {
    std::size_t perSecond = 1;
    // The rate is the sample count divided by the duration, rounded down and at least one: 600
    // samples in 60 s give 10 a second. An untagged recording or a zero duration keeps 1.
    if (recording.tagged && recording.durationSeconds > 0) {
        perSecond = std::max<std::size_t>(
            1, recording.gpsSamples.size() / static_cast<std::size_t>(recording.durationSeconds));
    }
    std::vector<TrackPoint> points;
    for (std::size_t k = 0; k < recording.gpsSamples.size(); ++k) {
        const GpsSample& fix = recording.gpsSamples[k];
        if (!fix.IsFix()) {
            continue;
        }
        // k counts every sample, fix or not, so a skipped sample still moves later times along: at
        // 10 a second, sample 25 is at 2500 ms.
        points.push_back({fix.latitude, fix.longitude, fix.speedKmh,
                          static_cast<std::int64_t>(k * 1000 / perSecond)});
    }
    return points;
}

std::optional<TrackPoint> MiddlePoint(const CRecordingInfo& recording) {
    // Half the duration in milliseconds, so 60 s gives 30000; the strict comparison keeps the
    // earlier of two equally near points.
    const std::int64_t middle = std::int64_t{recording.durationSeconds} * 500;
    std::optional<TrackPoint> nearest;
    for (const TrackPoint& point : TrackPoints(recording)) {
        if (!nearest ||
            std::llabs(point.offsetMs - middle) < std::llabs(nearest->offsetMs - middle)) {
            nearest = point;
        }
    }
    return nearest;
}

std::string IsoTime(const DateTime& start, std::int64_t milliseconds, std::string_view zone) {
    using namespace std::chrono;
    const local_days day{year{start.year} / start.month / start.day};
    const auto time = day + hours(start.hour) + minutes(start.minute) + seconds(start.second) +
                      std::chrono::milliseconds(milliseconds);
    // Milliseconds past midnight roll into the next day: 23:59:59 plus 1500 ms gives the following
    // date at 00:00:00.500.
    const auto wholeDay = floor<days>(time);
    const year_month_day date{wholeDay};
    const hh_mm_ss clock{floor<std::chrono::milliseconds>(time - wholeDay)};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    std::string result = text;
    if (const auto fraction = clock.subseconds().count(); fraction != 0) {
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(fraction));
        result += text;
    }
    return result + std::string(zone);
}

std::string FormatNumber(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string XmlSafeText(std::string_view text) {
    std::string safe;
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8text::Decode(text, code);
        const bool allowed = length != 0 && (code >= 0x20 || code == '\t' || code == '\n') &&
                             code != 0xFFFE && code != 0xFFFF;
        if (allowed) {
            safe.append(text.substr(0, length));
        } else {
            safe += "\xEF\xBF\xBD";
        }
        // An undecodable byte gives length 0 and is passed over one byte at a time, so each
        // becomes its own U+FFFD. A carriage return is below 0x20 and is replaced too.
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return safe;
}

}  // namespace gpstrack
