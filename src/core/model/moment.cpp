/*
 * Builds the Moment of one playback position from the recording's duration and its two sample
 * lookups.
 */
#include "core/model/moment.h"

Moment MomentAt(const CRecordingInfo& recording, float position) {
    Moment moment;
    moment.position = position;
    // Multiplied in float: position 0.5 of 61 s gives 30.5 s and whole second 30.
    const float seconds = static_cast<float>(recording.durationSeconds) * position;
    moment.seconds = seconds;
    moment.second = static_cast<std::int32_t>(seconds);
    if (const GpsSample* fix = recording.GetGpsSampleAt(seconds)) {
        moment.gps = *fix;
    }
    if (const GSensorSample* sample = recording.GetGSensorSampleAt(seconds)) {
        moment.gSensor = *sample;
    }
    return moment;
}
