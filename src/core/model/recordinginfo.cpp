/*
 * Implements the recording descriptor: the date, time and type texts, calendar arithmetic on
 * DateTime, and the lookups of GPS and G-sensor samples for a playback time. BuildGSensorTimes
 * must run after the G-sensor samples are filled, because GetGSensorSampleAt searches gSensorTimes
 * and returns null while its size differs from gSensorSamples'.
 */
#include "core/model/recordinginfo.h"

#include "core/base/usertexts.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

bool GpsSample::IsGpsFix(double latitude, double longitude) {
    // NaN fails every comparison, so it leaves inRange false.
    const bool inRange = std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
    const bool unfilled = latitude == -1.0 && longitude == -1.0;
    const bool noFix = latitude == 0.0 && longitude == 0.0;
    return inRange && !unfilled && !noFix;  // false for not-a-number too
}

DateTime AddSeconds(const DateTime& time, std::int64_t seconds) {
    using namespace std::chrono;
    const sys_days day = year{time.year} / time.month / time.day;
    const sys_seconds moved = day + hours(time.hour) + minutes(time.minute) +
                              std::chrono::seconds(time.second) + std::chrono::seconds(seconds);
    // floor rather than truncation, so that a time before 1970 lands on the earlier day with a
    // positive clock time.
    const sys_days movedDay = floor<days>(moved);
    const year_month_day date{movedDay};
    const hh_mm_ss clock{moved - movedDay};
    return {static_cast<int>(date.year()),
            static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
            static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
            static_cast<std::int32_t>(clock.hours().count()),
            static_cast<std::int32_t>(clock.minutes().count()),
            static_cast<std::int32_t>(clock.seconds().count())};
}

namespace {

// The type texts of the string table; ParkingMotion has a Korean text only.
std::optional<TextId> TypeTextId(RecordingType type) {
    switch (type) {
        case RecordingType::Event:
            return TextId::Event;
        case RecordingType::Always:
            return TextId::Always;
        case RecordingType::Parking:
            return TextId::Parking;
        case RecordingType::ParkingMotion:
            return TextId::ParkingMotion;
        case RecordingType::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

CRecordingInfo::CRecordingInfo(DateTime created, RecordingType recordingType, std::string fullPath,
                               std::string name)
    : createdTime(created),
      path(std::move(fullPath)),
      fileName(std::move(name)),
      type(recordingType) {
    char buffer[64];
    // The date fields are padded to two digits: 2012, 3, 5 gives "2012-03-05".
    std::snprintf(buffer, sizeof buffer, "%d-%.2d-%.2d", created.year, created.month, created.day);
    dateText = buffer;
    std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", created.hour, created.minute,
                  created.second);
    timeText = buffer;
}

std::string CRecordingInfo::GetTypeText() const {
    if (type == RecordingType::Unknown) {
        return "Unknown";
    }
    const std::optional<TextId> id = TypeTextId(type);
    return id ? usertexts::Text(*id) : std::string();
}

std::string CRecordingInfo::GetEnglishTypeText() const {
    switch (type) {
        case RecordingType::ParkingMotion:
            return "ParkingMotion";
        case RecordingType::Unknown:
            return "Unknown";
        default:
            // Only Event, Always and Parking reach this branch, and each has a text id, so
            // dereferencing is sound here.
            return usertexts::Text(*TypeTextId(type), usertexts::Language::English);
    }
}

const GpsSample* CRecordingInfo::GetGpsSampleAt(double seconds) const {
    const std::size_t count = gpsSamples.size();
    if (count == 0) {
        return nullptr;
    }
    // Seconds before the start count as the first second; NaN too.
    const double wholeSeconds = seconds > 0.0 ? std::trunc(seconds) : 0.0;
    double index = wholeSeconds;
    if (tagged) {
        // Tagged recordings carry a whole number of fixes per second. A recording without a
        // duration has no known rate: every lookup answers its first fix.
        const std::size_t perSecond = durationSeconds > 0 ? count / durationSeconds : 0;
        index = static_cast<double>(perSecond) * wholeSeconds;
    }
    const std::size_t last = count - 1;
    // Indices at or past the end answer the last sample; comparing as double avoids converting a
    // value too large for size_t.
    return &gpsSamples[index >= static_cast<double>(last) ? last : static_cast<std::size_t>(index)];
}

const GSensorSample* CRecordingInfo::GetGSensorSampleAt(double seconds) const {
    if (gSensorTimes.empty() || gSensorTimes.size() != gSensorSamples.size()) {
        return nullptr;
    }
    std::size_t lo = 0;
    std::size_t hi = gSensorTimes.size() - 1;
    while (true) {
        // Binary search that keeps lo at or below the time and hi at or above it; it stops when a
        // step would no longer move either bound.
        const std::size_t mid = (lo + hi) / 2;
        const double d = gSensorTimes[mid] - seconds;
        if (d == 0.0) {
            return &gSensorSamples[mid];
        }
        if (d > 0.0 && hi != mid) {
            hi = mid;
        } else if (d < 0.0 && lo != mid) {
            lo = mid;
        } else {
            break;  // also leaves on NaN, which compares false both ways
        }
    }
    // Ties go to the earlier sample: times 1, 2, 3 and a time of 2.5 end with lo at 2 and hi at 3,
    // and the sample at 2 is returned.
    const bool lower = std::abs(gSensorTimes[lo] - seconds) <= std::abs(gSensorTimes[hi] - seconds);
    return &gSensorSamples[lower ? lo : hi];
}

void CRecordingInfo::ClearSamples() {
    gSensorSamples.clear();
    gSensorTimes.clear();
    gpsSamples.clear();
    gpsUtcSeconds.clear();
}

void CRecordingInfo::BuildGSensorTimes() {
    gSensorTimes.clear();
    const std::size_t count = gSensorSamples.size();
    if (count == 0) {
        return;
    }
    // Example: 60 s and 600 samples give a step of 0.1 and times 0.1, 0.2 and so on up to about
    // 60.0; a duration of 0 puts every sample at 0.
    const double step = static_cast<double>(durationSeconds) / static_cast<double>(count);
    gSensorTimes.reserve(count);
    double time = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        time += step;
        gSensorTimes.push_back(time);
    }
}
