/*
 * Builds the catalogue row of one recording from its descriptor. MakeRecordingRow copies what the
 * name and creation time give; for a read recording it adds the trip measures, the fixes of
 * ThinnedFixes and the events of RecordingEvents. ThinnedFixes asks GetGpsSampleAt once per
 * playback second and keeps each distinct fix once. RecordingEvents turns the G-sensor magnitudes
 * into an Event recording's own event and the jolts of FindGSensorEvents, each placed by EventAt
 * at the fix shown at that moment. TypeName and TypeFromName share one table of names.
 */
#include "core/catalogue/recordingrow.h"

#include "core/catalogue/gsensorevents.h"
#include "core/model/localtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace catalogue {
namespace {

// The playback second of each G-sensor sample: the times the metadata read gave them, or the
// same even spread when they are missing.
double SampleTime(const CRecordingInfo& recording, std::size_t index) {
    // Given times are used only when there is one per sample. Otherwise sample i of n sits at
    // duration × (i + 1) / n, so of 4 samples over 8 seconds the first is at 2 s and the last at 8
    // s.
    if (recording.gSensorTimes.size() == recording.gSensorSamples.size()) {
        return recording.gSensorTimes[index];
    }
    const double count = static_cast<double>(recording.gSensorSamples.size());
    return recording.durationSeconds * static_cast<double>(index + 1) / count;
}

EventRow EventAt(const CRecordingInfo& recording, const char* kind, double offset) {
    EventRow event{kind, offset};
    // Only a sample that IsFix gives the event a place; a speed that is not finite or is negative
    // stays unset.
    if (const GpsSample* fix = recording.GetGpsSampleAt(offset); fix && fix->IsFix()) {
        event.latitude = fix->latitude;
        event.longitude = fix->longitude;
        if (std::isfinite(fix->speedKmh) && fix->speedKmh >= 0.0) {
            event.speedKmh = fix->speedKmh;
        }
    }
    return event;
}

constexpr std::pair<RecordingType, const char*> kTypeNames[] = {
    {RecordingType::Event, "Event"},     {RecordingType::Always, "Always"},
    {RecordingType::Parking, "Parking"}, {RecordingType::ParkingMotion, "ParkingMotion"},
    {RecordingType::Unknown, "Unknown"},
};

}  // namespace

const char* TypeName(RecordingType type) {
    for (const auto& [known, name] : kTypeNames) {
        if (known == type) {
            return name;
        }
    }
    // A value missing from the table is named like Unknown.
    return "Unknown";
}

RecordingType TypeFromName(std::string_view name) {
    for (const auto& [type, known] : kTypeNames) {
        // Comparing both ranges compares their lengths too, so "Park" does not match "Parking";
        // letters match in either case.
        if (std::equal(name.begin(), name.end(), known, known + std::strlen(known),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return type;
        }
    }
    return RecordingType::Unknown;
}

std::vector<FixRow> ThinnedFixes(const CRecordingInfo& recording) {
    std::vector<FixRow> fixes;
    if (recording.gpsSamples.empty()) {
        return fixes;
    }
    // Tagged fixes come several a second over the duration; untagged ones one a second each.
    const std::size_t seconds =
        recording.tagged ? std::max<std::size_t>(
                               static_cast<std::size_t>(std::max(recording.durationSeconds, 0)), 1)
                         : recording.gpsSamples.size();
    const GpsSample* previous = nullptr;
    // A second whose shown sample is the one shown the second before adds nothing.
    for (std::size_t second = 0; second < seconds; ++second) {
        const GpsSample* fix = recording.GetGpsSampleAt(static_cast<double>(second));
        // Pointers are compared, not positions: two samples with equal coordinates are both kept,
        // while one sample shown for several seconds is kept once.
        if (fix == previous) {
            if (fix == &recording.gpsSamples.back()) {
                break;  // every later second shows the last fix too
            }
            continue;
        }
        previous = fix;
        // A sample without a fix still becomes `previous`, so the next fix is stored at the first
        // second it is shown. A non-finite speed is stored as 0, and a negative one is clamped to
        // 0.
        if (fix->IsFix()) {
            fixes.push_back({static_cast<double>(second), fix->latitude, fix->longitude,
                             std::isfinite(fix->speedKmh) ? std::max(fix->speedKmh, 0.0) : 0.0});
        }
    }
    return fixes;
}

std::vector<EventRow> RecordingEvents(const CRecordingInfo& recording, double thresholdG) {
    std::vector<double> magnitudes;
    magnitudes.reserve(recording.gSensorSamples.size());
    for (const GSensorSample& sample : recording.gSensorSamples) {
        magnitudes.push_back(Magnitude(sample));
    }
    std::vector<EventRow> events;
    if (recording.type == RecordingType::Event) {
        const auto peak = std::max_element(magnitudes.begin(), magnitudes.end());
        // With no samples the event sits at offset 0 with no peak. Otherwise it sits at the first
        // largest magnitude, and its aboveMedianG uses the same median as FindGSensorEvents.
        if (peak == magnitudes.end()) {
            events.push_back(EventAt(recording, kEventRecordingKind, 0.0));
        } else {
            const auto index = static_cast<std::size_t>(peak - magnitudes.begin());
            EventRow event = EventAt(recording, kEventRecordingKind, SampleTime(recording, index));
            event.peakG = *peak;
            event.aboveMedianG = *peak - Median(magnitudes);
            events.push_back(std::move(event));
        }
    }
    // The jolts follow the recording's own event. An Event recording's peak may therefore appear
    // twice with the same values, once under each kind.
    for (const GSensorEvent& jolt : FindGSensorEvents(magnitudes, thresholdG)) {
        EventRow event = EventAt(recording, kGSensorEventKind, SampleTime(recording, jolt.peak));
        event.peakG = jolt.peakG;
        event.aboveMedianG = jolt.aboveMedianG;
        events.push_back(std::move(event));
    }
    return events;
}

RecordingRow MakeRecordingRow(const CRecordingInfo& recording, bool read, double thresholdG) {
    RecordingRow row;
    row.path = recording.path;
    row.name = recording.fileName;
    row.type = recording.type;
    row.start = ToLocalSeconds(recording.createdTime);
    // An unread recording is marked damaged, with zero duration and channels and no fixes. An
    // Event recording still gets an event of its kind, at offset 0 with no place, so a search by
    // that kind lists it.
    if (!read) {
        row.damaged = true;
        if (recording.type == RecordingType::Event) {
            row.events.push_back({kEventRecordingKind});
        }
        return row;
    }
    row.durationSeconds = recording.durationSeconds;
    row.channels = recording.videoTrackCount;
    row.measures = trips::MeasureRecording(recording);
    row.fixes = ThinnedFixes(recording);
    row.events = RecordingEvents(recording, thresholdG);
    return row;
}

}  // namespace catalogue
