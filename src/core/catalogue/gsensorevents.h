#pragma once

#include "core/model/recordinginfo.h"

#include <cstddef>
#include <span>
#include <vector>

// The G-sensor events of a recording: the moments its acceleration stands out from its usual
// level. Pure functions: any thread, no I/O.
namespace catalogue {

// How far above the recording's median magnitude a sample must be to make an event, in g.
inline constexpr double kDefaultEventThresholdG = 0.4;

// The length of the acceleration vector of a sample's shown axes (x, y, z), in g.
double Magnitude(const GSensorSample& sample);

// The median of the values that are numbers (the mean of the middle two for an even count);
// 0 when there is none.
double Median(std::vector<double> values);

struct GSensorEvent {
    std::size_t peak = 0;       // the index of the largest magnitude of the event (the first such)
    double peakG = 0.0;         // that magnitude
    double aboveMedianG = 0.0;  // how far it is above the recording's median
};

// Every run of consecutive samples whose magnitude is above the median of all of them plus
// `thresholdG` is one event, at its peak. Samples that are no number neither count towards the
// median nor belong to an event, and end a run.
std::vector<GSensorEvent> FindGSensorEvents(std::span<const double> magnitudes, double thresholdG);

}  // namespace catalogue
