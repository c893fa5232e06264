#pragma once

#include "core/model/recordinginfo.h"

#include <cstdint>
#include <optional>

// What a recording holds at one playback position: the time played, and the GPS fix and the
// G-sensor sample that belong to it. Every readout of playback (the map, the graph, the speed
// display, the time labels, the information lines of a capture or report) takes its values from
// here, so they all show the same moment.
struct Moment {
    float position = 0.0f;    // fraction 0..1 of the recording's length
    double seconds = 0.0;     // playback time: position × durationSeconds, in single precision
    std::int32_t second = 0;  // the whole second of it, for the time labels
    std::optional<GpsSample> gps;          // absent when the recording has no GPS samples
    std::optional<GSensorSample> gSensor;  // absent when it has no G-sensor samples
};

// The moment at `position` of `recording`. The product position × duration is taken in single
// precision, as the engine reports positions in it.
Moment MomentAt(const CRecordingInfo& recording, float position);
