#pragma once

#include "core/model/recordinginfo.h"
#include "core/trips/tripmeasures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the catalogue keeps of one recording, taken from its descriptor once its metadata is
// read: the samples are thinned to what searches need. Pure functions: any thread, no I/O.
namespace catalogue {

// A GPS fix, `offset` seconds into its recording.
struct FixRow {
    double offset = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double speedKmh = 0.0;
};

// What an event row names as its kind.
inline constexpr const char* kEventRecordingKind = "recording";  // an Event recording
inline constexpr const char* kGSensorEventKind = "gsensor";      // a jolt the G-sensor measured

struct EventRow {
    std::string kind;
    double offset = 0.0;             // seconds into its recording
    std::optional<double> latitude;  // the fix at that moment, if there is one
    std::optional<double> longitude;
    std::optional<double> speedKmh;
    std::optional<double> peakG;  // the largest magnitude (of the jolt, or of the recording)
    std::optional<double> aboveMedianG;
};

struct RecordingRow {
    std::string path;
    std::string name;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::string camera;
    RecordingType type = RecordingType::Unknown;
    std::int64_t start = 0;  // local seconds (core/model/localtime.h)
    std::int32_t durationSeconds = 0;
    std::int32_t channels = 0;
    bool damaged = false;   // its metadata could not be read
    bool cutShort = false;  // the file ends inside one of its boxes
    std::string problem;    // why, when damaged
    trips::RecordingMeasures measures;
    std::vector<FixRow> fixes;
    std::vector<EventRow> events;
};

// The English name of a recording type as the catalogue stores it ("Always", "ParkingMotion").
const char* TypeName(RecordingType type);
// The type of such a name, any case; Unknown for any other.
RecordingType TypeFromName(std::string_view name);

// The fixes of a read recording thinned to at most one a second: for each second of playback
// the fix the viewer shows then (CRecordingInfo::GetGpsSampleAt), each fix once, positions only.
std::vector<FixRow> ThinnedFixes(const CRecordingInfo& recording);

// The events of a read recording: an Event recording is one event at its G-sensor peak (its
// start without samples), and every G-sensor event of FindGSensorEvents with `thresholdG` is
// another, each with the fix shown at that moment.
std::vector<EventRow> RecordingEvents(const CRecordingInfo& recording, double thresholdG);

// The row of `recording`: what its name tells and, when `read`, its metadata.
RecordingRow MakeRecordingRow(const CRecordingInfo& recording, bool read, double thresholdG);

}  // namespace catalogue
